// Finding controls by name and driving them as a person does: clicks, and keys to the focus widget.
#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

class QAbstractButton;

namespace kostmo::test {

// The control `name` below `parent`; a missing one fails the test.
template <typename T>
T* child(const QObject* parent, const QString& name)
{
    T* c = parent ? parent->findChild<T*>(name) : nullptr;
    if (!c)
        ADD_FAILURE() << "no control " << name.toStdString();
    return c;
}
template <typename T>
T* child(const QObject* parent, const char* name)
{
    return child<T>(parent, QString::fromUtf8(name));
}

// A left click on the button.
void click(QAbstractButton* button);
void click(const QObject* parent, const QString& name);
inline void click(const QObject* parent, const char* name)
{
    click(parent, QString::fromUtf8(name));
}
// A left click near the left edge, where an option button or check box has its mark and caption
// (a click in the middle of a wide one hits nothing).
void clickOption(QAbstractButton* button);
void clickOption(const QObject* parent, const QString& name);
inline void clickOption(const QObject* parent, const char* name)
{
    clickOption(parent, QString::fromUtf8(name));
}

// Shows and activates the window of `w` and gives `w` the keyboard focus, as a click into it does.
void focus(QWidget* w);
// The widget that receives the next key press in the window of `w`: the application's focus
// widget when that window is active, else the window's own focus widget.
QWidget* keyTarget(QWidget* w);
// One key press and release at the focus widget of the window of `w`.
void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types `text` key by key at the focus widget; each key goes where the focus is at that moment.
void typeKeys(QWidget* w, const QString& text);
// Focuses the control, selects what it holds and types `text` over it (a text box, line edit or
// editable drop-down list); a multi-line text is replaced and then typed at its end.
void typeInto(QWidget* control, const QString& text);
void typeInto(const QObject* parent, const QString& name, const QString& text);
inline void typeInto(const QObject* parent, const char* name, const QString& text)
{
    typeInto(parent, QString::fromUtf8(name), text);
}

// The text a text control shows: line edit, drop-down list, multi-line text, label.
QString textOf(const QWidget* control);
QString textOf(const QObject* parent, const QString& name);
inline QString textOf(const QObject* parent, const char* name)
{
    return textOf(parent, QString::fromUtf8(name));
}
QStringList itemsOf(const QComboBox* box);

} // namespace kostmo::test
