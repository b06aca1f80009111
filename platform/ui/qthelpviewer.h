// The help viewer: a help window showing the HTML help file.
#pragma once

#include "platform/helpviewer.h"

#include <QPointer>
#include <QTextBrowser>

namespace kostmo {

class QtHelpViewer : public HelpViewer {
public:
    ~QtHelpViewer() override;
    bool showHelp(const QString& file, const QString& anchor) override;
    QTextBrowser* window() const { return m_window.data(); }

private:
    QPointer<QTextBrowser> m_window;
};

} // namespace kostmo
