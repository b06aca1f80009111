// The nutrient window " Nährwerte der Zutaten pro Person".
#include "recipes/ui/rezeptnaehr.h"

#include "platform/numbers.h"
#include "platform/ui/centre.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kostmo {

// Shows one set of nutrient values as a two-column table, caption beside value, with an OK button
// below. The constructor builds everything from the values it is given and keeps no copy, so other
// values need a new window. Moving the pointer over the window or closing it empties the status
// line.
const std::array<const char*, kNutrientCount>& Rezeptnaehr::captions()
{
    // Nutrient order; the calcium caption keeps its trailing blank.
    static const std::array<const char*, kNutrientCount> list = {
        "kcal",         "Fett in g",      "Kohleh. in g",    "Proteine in g",    "Vitamin C in mg", "Vitamin E in mg",
        "Kalium in mg", "Calcium in mg ", "Magnesium in mg", "Cholesterin in mg"};
    return list;
}

Rezeptnaehr::Rezeptnaehr(const Naehrwerte& values, StatusSink status, QWidget* parent)
    : QWidget(parent, Qt::Window), m_status(std::move(status))
{
    setObjectName(QStringLiteral("rezeptnähr"));
    setWindowTitle(QStringLiteral(" Nährwerte der Zutaten pro Person"));
    // Qt deletes the window once it is closed, so it must be created with new and not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, move events arrive only while a mouse button is held.
    setMouseTracking(true);
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(8);
    for (Nutrient n : kAllNutrients) {
        // The index picks both caption and grid row, so captions() must keep the nutrient order:
        // index 3 gives "Proteine in g" in the fourth row.
        const int r = index(n);
        auto* caption = new QLabel(QString::fromUtf8(captions()[size_t(r)]), this);
        caption->setObjectName(QStringLiteral("Caption_%1").arg(r));
        caption->setFrameShape(QFrame::StyledPanel);
        caption->setMinimumWidth(150);
        auto* value = new QLabel(formatNumber(values[n], QStringLiteral("###0.0")), this);
        value->setObjectName(QStringLiteral("Value_%1").arg(r));
        value->setFrameShape(QFrame::StyledPanel);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(90);
        grid->addWidget(caption, r, 0);
        grid->addWidget(value, r, 1);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    // Row kNutrientCount is the first one below the values; the button spans both columns.
    grid->addWidget(ok, kNutrientCount, 0, 1, 2, Qt::AlignHCenter);
    // A window manager cuts a title wider than its window: room for the title in a bold font
    // beside the window icon and three title-bar buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    // Icon and three buttons make four items, each allowed two line heights: a 20 pixel font adds
    // 160 pixels to the title's width.
    setMinimumWidth(title.horizontalAdvance(windowTitle()) + 4 * 2 * title.height());
    // Centring needs the final size, so it comes after the minimum width and the adjustment.
    adjustSize();
    centreOnScreen(this);
}

void Rezeptnaehr::closeEvent(QCloseEvent* event)
{
    if (m_status)
        m_status(QString());
    QWidget::closeEvent(event);
}

void Rezeptnaehr::mouseMoveEvent(QMouseEvent* event)
{
    if (m_status)
        m_status(QString());
    QWidget::mouseMoveEvent(event);
}

} // namespace kostmo
