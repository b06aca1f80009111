// The about window "Über Kostmo".
#include "app/ui/about.h"

#include "app/about.h"
#include "app/ui/programicon.h"
#include "platform/ui/centre.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kostmo {

About::About(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("Über Kostmo"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(programIcon().pixmap(48, 48));

    auto* name = new QLabel(QStringLiteral("Kostmo"), this);
    name->setObjectName(QStringLiteral("Label1"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);

    auto* version = new QLabel(QStringLiteral("Version 2.0"), this);
    version->setObjectName(QStringLiteral("Label2"));

    auto* description = new QLabel(
        QStringLiteral("Kostmo verwaltet eine Nahrungsmitteltabelle mit zehn Nährwerten, zeichnet auf, was Sie "
                       "essen, und vergleicht Ihre Tagessummen mit Ihren persönlichen Sollwerten. Der "
                       "Nährstoffrechner ermittelt diese Sollwerte aus Geschlecht, Alter und Tätigkeit. Dazu "
                       "kommen Ihre eigenen Rezepte und Rezeptsammlungen im Meal-Master Format."),
        this);
    description->setObjectName(QStringLiteral("Label3"));
    description->setWordWrap(true);

    auto* licence = new QLabel(QStringLiteral("Copyright © 2026 Kostmo-Entwickler. Kostmo steht unter der "
                                              "MIT-Lizenz (siehe die Datei LICENSE)."),
                               this);
    licence->setObjectName(QStringLiteral("Label4"));
    licence->setWordWrap(true);

    auto* source = new QLabel(QString::fromUtf8(kSeedSourceNote), this);
    source->setObjectName(QStringLiteral("Label5"));
    source->setWordWrap(true);
    source->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* terms = new QLabel(QString::fromUtf8(kSeedTermsNote), this);
    terms->setObjectName(QStringLiteral("Label6"));
    terms->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command3D1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);

    auto* head = new QHBoxLayout;
    head->addWidget(picture, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->addWidget(name);
    titles->addWidget(version);
    head->addLayout(titles, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addSpacing(6);
    layout->addWidget(description);
    layout->addWidget(licence);
    layout->addWidget(source);
    layout->addWidget(terms);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // Wrapped labels need their height for the chosen width.
    setFixedWidth(440);
    setFixedHeight(layout->totalHeightForWidth(440));
    centreOnScreen(this);
}

} // namespace kostmo
