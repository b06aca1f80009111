// The help viewer: a help window showing the HTML help file.
#pragma once

#include "platform/helpviewer.h"

#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

namespace kostmo {

class QtHelpViewer : public HelpViewer {
public:
    ~QtHelpViewer() override;
    bool showHelp(const QString& file, const QString& anchor) override;
    // The help window ("Hilfe") while it is open, and its text.
    QWidget* window() const { return m_window.data(); }
    QTextBrowser* browser() const { return m_browser.data(); }

private:
    QPointer<QWidget> m_window;
    QPointer<QTextBrowser> m_browser;
};

} // namespace kostmo
