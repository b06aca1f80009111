// The about window "Über Kostmo": program, version, licence and the source of the food table.
#pragma once

#include <QWidget>
#include <memory>

namespace kostmo {

namespace Ui {
class About;
}

class About : public QWidget {
    Q_OBJECT
public:
    explicit About(QWidget* parent = nullptr);
    ~About() override;

private:
    std::unique_ptr<Ui::About> ui;
};

} // namespace kostmo
