// The settings dialog "Settingss": display units, search and refresh, Meal-Master import.
#pragma once

#include "app/appcontext.h"
#include "core/modulehooks.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QRadioButton;

namespace kostmo {

namespace Ui {
class Settingss;
}

class Settingss : public QWidget {
    Q_OBJECT
public:
    // A separate window; its controls show ctx.settings. Closing it empties the status panel of
    // `main` (when given).
    // `host` is told when the dialog closes; `parent` is the frame it belongs to.
    Settingss(AppContext& ctx, ModuleHost* host, QWidget* parent = nullptr);
    ~Settingss() override;

    // "OK": the controls into ctx.settings and ko20.ini, then close.
    void apply();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppContext& m_ctx;
    ModuleHost* m_host = nullptr;
    QPointer<QWidget> m_frame;
    std::unique_ptr<Ui::Settingss> ui;
    QRadioButton* m_kcal = nullptr;
    QRadioButton* m_kj = nullptr;
    QRadioButton* m_grams = nullptr;
    QRadioButton* m_breadUnits = nullptr;
    QCheckBox* m_autojoker = nullptr;
    QCheckBox* m_autorefresh = nullptr;
    QRadioButton* m_overwrite = nullptr; // "1"
    QRadioButton* m_append = nullptr;    // "2"
    QRadioButton* m_ignore = nullptr;    // "3"
};

} // namespace kostmo
