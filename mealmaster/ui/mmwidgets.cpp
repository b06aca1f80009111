// Small widget helpers shared by the Meal-Master entry form and record editor.
#include "mealmaster/ui/mmwidgets.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace kostmo::mmwidgets {

QString boxText(const QPlainTextEdit* box)
{
    QString s = box->document()->toRawText();
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return s;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace kostmo::mmwidgets
