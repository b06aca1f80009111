// The dialog "Zutat" of the record editor.
#include "mealmaster/ui/form1.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kostmo {

// Builds a window-modal row of three buttons and passes the choice on as a signal; the dialog
// itself changes no data.
Form1::Form1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zutat"));
    setWindowModality(Qt::WindowModal);

    auto* row = new QHBoxLayout(this);
    auto add = [this, row](const QString& name, const QString& text, void (Form1::*signal)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, signal] {
            // Hidden before the signal goes out, so a receiver may show the dialog again without
            // this call undoing it.
            hide();
            Q_EMIT(this->*signal)();
        });
    };
    add(QStringLiteral("Command3"), QStringLiteral("Löschen"), &Form1::removeChosen);
    add(QStringLiteral("Command2"), QStringLiteral("Anhängen"), &Form1::appendChosen);
    add(QStringLiteral("Command1"), QStringLiteral("Ändern"), &Form1::changeChosen);
}

} // namespace kostmo
