// Small widget helpers shared by the Meal-Master entry form and record editor.
#pragma once

#include <QString>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kostmo::mmwidgets {

// The box's text with every character as typed (toPlainText() turns non-breaking spaces into
// blanks); paragraph and line separators become line feeds.
QString boxText(const QPlainTextEdit* box);

// A push button named `name` that Enter does not press.
QPushButton* button(QWidget* parent, const QString& name, const QString& text);

} // namespace kostmo::mmwidgets
