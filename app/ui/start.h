// The first-start dialog "start": asks for the first user's name.
#pragma once

#include "app/appcontext.h"

#include <QWidget>
#include <functional>

class QLineEdit;

namespace kostmo {

class Start : public QWidget {
    Q_OBJECT
public:
    // `accepted` runs after a valid name has become the current user (user state 0).
    Start(AppContext& ctx, std::function<void()> accepted, QWidget* parent = nullptr);

    // OK button and Enter in the name field.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_ctx;
    std::function<void()> m_accepted;
    QLineEdit* m_name = nullptr;
};

} // namespace kostmo
