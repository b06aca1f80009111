// The about window "Über Kostmo".
#include "app/ui/about.h"

#include "app/about.h"
#include "app/ui/programicon.h"
#include "platform/ui/centre.h"

#include "ui_about.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kostmo {

About::About(QWidget* parent) : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::About>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);

    ui->Picture1->setPixmap(programIcon().pixmap(48, 48));

    // The program name is larger than the window's font, whatever that is.
    QFont big = ui->Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    ui->Label1->setFont(big);

    ui->Label5->setText(QString::fromUtf8(kSeedSourceNote));
    ui->Label6->setText(QString::fromUtf8(kSeedTermsNote));
    connect(ui->Command3D1, &QPushButton::clicked, this, &QWidget::close);

    // Wrapped labels need their height for the chosen width.
    setFixedWidth(440);
    setFixedHeight(ui->layout->totalHeightForWidth(440));
    centreOnScreen(this);
}

About::~About() = default;

} // namespace kostmo
