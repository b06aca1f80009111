// The user list "usershow".
#include "app/ui/usershow.h"

#include "platform/ui/centre.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kostmo {

// Shows the user names for reading only: no selection is reported, and OK just closes the window.
// Closing also deletes it, so whoever keeps a pointer must notice that. The names come in through
// setNames, which can be called again on an open window.
Usershow::Usershow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("usershow"));
    setWindowTitle(QStringLiteral("Userliste"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command3D1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(240, 220);
}

// Clears first, as addItems appends, and centres the window again on each call.
void Usershow::setNames(const QStringList& names)
{
    m_list->clear();
    m_list->addItems(names);
    centreOnScreen(this);
}

} // namespace kostmo
