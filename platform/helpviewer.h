// The help viewer: opens a help file at an anchor.
#pragma once

#include <QString>
#include <QStringList>

namespace kostmo {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Shows `file` (HTML) at `anchor`; false when the file cannot be read.
    virtual bool showHelp(const QString& file, const QString& anchor) = 0;
};

// Records the calls, for tests: each entry is "file#anchor".
class RecordingHelpViewer : public HelpViewer {
public:
    bool showHelp(const QString& file, const QString& anchor) override
    {
        m_calls << file + QLatin1Char('#') + anchor;
        return true;
    }
    const QStringList& calls() const { return m_calls; }

private:
    QStringList m_calls;
};

} // namespace kostmo
