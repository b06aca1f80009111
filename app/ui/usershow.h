// The user list "usershow": every user name and an OK button that closes it.
#pragma once

#include <QStringList>
#include <QWidget>

class QListWidget;

namespace kostmo {

class Usershow : public QWidget {
    Q_OBJECT
public:
    explicit Usershow(QWidget* parent = nullptr);
    void setNames(const QStringList& names);

private:
    QListWidget* m_list = nullptr;
};

} // namespace kostmo
