// The category window "Kategorie1": ten buttons, each runs the browser's category search.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

namespace kostmo {

class Kategorie1 : public QWidget {
    Q_OBJECT
public:
    struct Category {
        const char* objectName;
        const char* caption;
        const char* value;
    };
    static const std::array<Category, 10>& categories();

    explicit Kategorie1(QWidget* parent = nullptr);

Q_SIGNALS:
    void chosen(const QString& category);
};

} // namespace kostmo
