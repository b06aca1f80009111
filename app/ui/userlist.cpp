// The switch list "Userlist".
#include "app/ui/userlist.h"

#include "platform/ui/centre.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace kostmo {

// Offers the user names in a small window and reports the chosen one through userChosen. A click
// and an activation, such as by the keyboard, both lead to choose(). The list neither switches the
// user nor closes itself; that is left to the receiver.
Userlist::Userlist(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Userlist"));
    setWindowTitle(QStringLiteral("User wechseln"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    connect(m_list, &QListWidget::itemClicked, this, &Userlist::choose);
    connect(m_list, &QListWidget::itemActivated, this, &Userlist::choose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(240, 180);
}

// Replaces the old names, since addItems alone would append to them.
void Userlist::setNames(const QStringList& names)
{
    m_list->clear();
    m_list->addItems(names);
    centreOnScreen(this);
}

void Userlist::choose(QListWidgetItem* item)
{
    if (item)
        Q_EMIT userChosen(item->text());
}

} // namespace kostmo
