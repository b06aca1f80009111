// The first-start dialog "start".
#include "app/ui/start.h"

#include "app/startup.h"
#include "app/ui/programicon.h"
#include "app/users.h"
#include "core/usertables.h"
#include "platform/dbfailure.h"
#include "platform/ui/centre.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kostmo {

// Builds a window of fixed width that asks for the first user's name and hands control on once
// that name is usable. The button click and the Enter key both end in confirm(), which checks the
// text against the length limit and the user store. An accepted name goes into the shared context
// as the current user with state FirstStart, and the callback given here then runs. After a failed
// check the window stays open for another try, while an empty name closes it without running the
// callback.
Start::Start(AppContext& ctx, std::function<void()> accepted, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ctx(ctx), m_accepted(std::move(accepted))
{
    setObjectName(QStringLiteral("start"));
    setWindowTitle(QStringLiteral("Erster Programmaufruf"));
    // Closing deletes the object, so it has to be created with new, and a plain pointer to it must
    // not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* heading = new QLabel(QStringLiteral("Willkommen bei Kostmo v2.0"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont big = heading->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    heading->setFont(big);

    auto* text = new QLabel(
        QStringLiteral("Tragen Sie bitte Ihren Namen ein. Anschließend gelangen Sie in den Nährstoffrechner, "
                       "der Ihre persönlichen Daten berechnet. Diese Prozedur erfolgt nur beim ersten Aufruf "
                       "des Programms."),
        this);
    text->setObjectName(QStringLiteral("Label2"));
    text->setWordWrap(true);

    auto* pictureLeft = new QLabel(this);
    pictureLeft->setObjectName(QStringLiteral("Picture1"));
    pictureLeft->setPixmap(programIcon().pixmap(48, 48));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1"));
    // Key presses meant for the name field pass through eventFilter() first; that is how Enter
    // reaches confirm().
    m_name->installEventFilter(this);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command3D1"));
    connect(ok, &QPushButton::clicked, this, &Start::confirm);

    auto* top = new QHBoxLayout;
    top->addWidget(pictureLeft, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->addWidget(heading);
    right->addWidget(text);
    top->addLayout(right, 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Name:"), this));
    row->addWidget(m_name, 1);
    row->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(row);
    setFixedWidth(460);
    adjustSize();
    centreOnScreen(this);
}

bool Start::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main Enter key, Key_Enter the one on the keypad. Returning true keeps
        // the key press from the line edit.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            confirm();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Start::confirm()
{
    const QString name = m_name->text();
    if (name.isEmpty()) {
        close();
        return;
    }
    // A name of exactly kMaxNameLength characters still passes.
    if (name.size() > userdaten::kMaxNameLength) {
        showDatabaseError(m_ctx.dialogs(), QStringLiteral("Der Username darf maximal 20 Zeichen lang sein"));
        return;
    }
    const Result<bool> exists = userExists(m_ctx, name);
    // No result means the store gave no answer, which is not the same as a name that is free.
    if (!exists) {
        showDatabaseError(m_ctx.dialogs(), exists.failure());
        return;
    }
    if (exists.value()) {
        showDatabaseError(m_ctx.dialogs(), kUserExistsText);
        return;
    }
    // Both fields are set before m_accepted runs, because the callback takes no arguments and the
    // context carries the name.
    m_ctx.currentUser = name;
    m_ctx.userState = UserState::FirstStart;
    // Show the main window before this one closes, so the program keeps a window.
    if (m_accepted)
        m_accepted();
    close();
}

} // namespace kostmo
