// The dialog "Zutat" of the record editor: delete, append or change the ingredient being edited.
#pragma once

#include <QDialog>

namespace kostmo {

class Form1 : public QDialog {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent);

Q_SIGNALS:
    // "Löschen", "Anhängen", "Ändern"; the dialog hides itself after each.
    void removeChosen();
    void appendChosen();
    void changeChosen();
};

} // namespace kostmo
