// The category window "Kategorie1".
#include "nutrition/ui/kategorie1.h"

#include <QGridLayout>
#include <QPushButton>

namespace kostmo {

// The caption and the search value are separate because they can differ: the button reading
// "Süßwaren" emits "Süsswaren", and "Getreide/Brot" emits "Getreide". The order of the entries
// fixes the button positions.
const std::array<Kategorie1::Category, 10>& Kategorie1::categories()
{
    static const std::array<Category, 10> list = {{
        {"Allesbutton", "Gemüse", "Gemüse"},
        {"Suessbutton", "Süßwaren", "Süsswaren"},
        {"Getränkebutton", "Getränke", "Getränke"},
        {"Milchbutton", "Milchprodukte", "Milchprodukte"},
        {"Obstbutton", "Obst", "Obst"},
        {"Sonsbutton", "Sonstiges", "Sonstiges"},
        {"Brotbutton", "Getreide/Brot", "Getreide"},
        {"Fischbutton", "Fisch", "Fisch"},
        {"Geflügelbutton", "Geflügel", "Geflügel"},
        {"Fleischbutton", "Fleisch", "Fleisch"},
    }};
    return list;
}

Kategorie1::Kategorie1(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Kategorie1"));
    setWindowTitle(QStringLiteral("Kategoriesuche"));
    // Closing the window deletes it, so whoever keeps a pointer to it has to notice when it goes.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    int i = 0;
    for (const Category& c : categories()) {
        auto* b = new QPushButton(QString::fromUtf8(c.caption), this);
        b->setObjectName(QString::fromUtf8(c.objectName));
        b->setMinimumWidth(120);
        // The lambda keeps its own copy of the value, as it runs long after the loop has ended.
        const QString value = QString::fromUtf8(c.value);
        connect(b, &QPushButton::clicked, this, [this, value] { Q_EMIT chosen(value); });
        // Fills column by column with five rows: i = 7 gives row 2, column 1.
        grid->addWidget(b, i % 5, i / 5);
        ++i;
    }
}

} // namespace kostmo
