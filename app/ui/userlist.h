// The switch list "Userlist": every user name; a click chooses the new current user.
#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace kostmo {

class Userlist : public QWidget {
    Q_OBJECT
public:
    explicit Userlist(QWidget* parent = nullptr);
    void setNames(const QStringList& names);

Q_SIGNALS:
    void userChosen(const QString& name);

private:
    void choose(QListWidgetItem* item);

    QListWidget* m_list = nullptr;
};

} // namespace kostmo
