// Finding controls by name and driving them as a person does.
#include "tests/testlib/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

namespace kostmo::test {

// Drives widgets through simulated mouse and key events and reads back what they show. The
// overloads taking a name look the control up with child() and pass it on, so a missing one
// arrives here as null and is stopped by the assertion. Typing first gives the control focus, then
// sends each key to whatever widget holds the focus at that moment.
void click(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

void click(const QObject* parent, const QString& name)
{
    click(child<QAbstractButton>(parent, name));
}

void clickOption(QAbstractButton* button)
{
    ASSERT_TRUE(button);
    // Clicks 8 pixels in, or in the middle when the button is narrower than 16: a width of 10
    // gives x = 5.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(qMin(8, button->width() / 2), button->height() / 2));
}

void clickOption(const QObject* parent, const QString& name)
{
    clickOption(child<QAbstractButton>(parent, name));
}

void focus(QWidget* w)
{
    ASSERT_TRUE(w);
    QWidget* window = w->window();
    if (!window->isVisible())
        window->show();
    QApplication::setActiveWindow(window);
    w->setFocus(Qt::MouseFocusReason);
}

QWidget* keyTarget(QWidget* w)
{
    QWidget* window = w->window();
    QWidget* f = QApplication::focusWidget();
    // Focus in another window does not count; the window's own remembered focus widget is used,
    // and the window itself if it has none.
    if (!f || f->window() != window)
        f = window->focusWidget();
    return f ? f : window;
}

void pressKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(keyTarget(w), key, modifiers);
}

void typeKeys(QWidget* w, const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units, which must be sent together
        // as one key event.
        const int n = text.at(i).isHighSurrogate() ? 2 : 1;
        const QString ch = text.mid(i, n);
        // Looked up again for each character, since a Tab or a handler may have moved the focus.
        QWidget* target = keyTarget(w);
        const char16_t c = ch.at(0).unicode();
        // Only the CR is skipped here; the LF that follows sends the Return.
        if (c == u'\r' && text.mid(i + 1, 1) == u"\n")
            continue; // a CR LF line end is one Return
        if (c == u'\t')
            QTest::keyClick(target, Qt::Key_Tab);
        else if (c == u'\n')
            QTest::keyClick(target, Qt::Key_Return);
        else if (c < 0x80)
            QTest::keyClicks(target, ch);
        else // no key of its own on a test keyboard: arrives as typed text
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, ch, Qt::NoModifier);
        // The loop adds one itself, so this skips just the second half of a surrogate pair.
        i += n - 1;
    }
}

void typeInto(QWidget* control, const QString& text)
{
    ASSERT_TRUE(control);
    focus(control);
    if (auto* p = qobject_cast<QPlainTextEdit*>(control)) {
        p->clear();
    } else if (auto* t = qobject_cast<QTextEdit*>(control)) {
        t->clear();
    } else {
        // Select all of it with the keyboard, as a person replacing the text does.
        pressKey(control, Qt::Key_A, Qt::ControlModifier);
        // Typed text replaces the selection by itself, but empty text sends no key, so the old
        // content has to be deleted.
        if (text.isEmpty())
            pressKey(control, Qt::Key_Delete);
    }
    typeKeys(control, text);
}

void typeInto(const QObject* parent, const QString& name, const QString& text)
{
    typeInto(child<QWidget>(parent, name), text);
}

QString textOf(const QObject* parent, const QString& name)
{
    return textOf(child<QWidget>(parent, name));
}

QString textOf(const QWidget* control)
{
    if (auto* c = qobject_cast<const QComboBox*>(control))
        return c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(control))
        return e->text();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(control))
        return p->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(control))
        return t->toPlainText();
    if (auto* l = qobject_cast<const QLabel*>(control))
        return l->text();
    // A null control ends up here too, because qobject_cast passes null through each test above.
    ADD_FAILURE() << "no text control " << (control ? control->objectName().toStdString() : std::string("(null)"));
    return {};
}

QStringList itemsOf(const QComboBox* box)
{
    QStringList l;
    // A null box gives an empty list.
    for (int i = 0; box && i < box->count(); ++i)
        l << box->itemText(i);
    return l;
}

} // namespace kostmo::test
