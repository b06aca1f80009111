// The run state the windows share: current user, today, program directory, settings, services.
#pragma once

#include "core/naehrwerte.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/helpviewer.h"
#include "platform/report.h"

#include <QString>
#include <QStringList>

namespace kostmo {

enum class UserState { FirstStart = 0, Normal = 1, AddingUser = 2 };

struct Services {
    Dialogs& dialogs;
    HelpViewer& help;
    ReportEngine& reports;
    Clock& clock;
};

class RunState {
public:
    RunState(Services services, QString iniFile);
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    Dialogs& dialogs() const { return m_services.dialogs; }
    HelpViewer& help() const { return m_services.help; }
    ReportEngine& reports() const { return m_services.reports; }
    Clock& clock() const { return m_services.clock; }
    const QString& iniFile() const { return m_iniFile; }

    // Program directory + file name (relative to the current directory when Pfad is empty).
    QString dataPath(const QString& fileName) const;
    // Sets today from the clock ("dd-mm-yy").
    void refreshToday();

    QString currentUser;
    QString today;
    QString programDir;
    Settings settings;
    Naehrwerte reference; // the current user's daily reference values, stored units
    UserState userState = UserState::FirstStart;

    bool foodListSorted = false;
    QString foodSortClause = QStringLiteral("[Nahrungsmittel] asc");

    QString lastMealMaster;
    bool mealMasterResultOpen = false;
    // Meal-Master collections opened in this run (compaction refuses them).
    QStringList mealMasterOpened;

    PrinterChoice printer;

private:
    Services m_services;
    QString m_iniFile;
};

} // namespace kostmo
