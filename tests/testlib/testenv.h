// A program directory in a temporary folder with scripted services, for tests.
#pragma once

#include "app/appcontext.h"
#include "app/ui/kostmoapp.h"
#include "platform/clock.h"
#include "platform/helpviewer.h"
#include "platform/report.h"
#include "platform/scripteddialogs.h"

#include <QTemporaryDir>
#include <memory>

namespace kostmo::test {

struct FoodRow {
    QString name;
    Naehrwerte per100;
    QString category = QStringLiteral("Obst");
    QString unit = QStringLiteral("Stück");
    double usual = 100;
};

class TestEnv {
public:
    explicit TestEnv(QDate today = QDate(2026, 12, 22));
    ~TestEnv();

    QString programDir() const { return m_dir.path() + QLatin1Char('/'); }
    QString iniFile() const { return m_dir.filePath(QStringLiteral("ko20.ini")); }
    QString path(const QString& file) const { return m_dir.filePath(file); }

    ScriptedDialogs dialogs;
    RecordingHelpViewer help;
    RecordingReportEngine reports;
    FixedClock clock;
    Services services() { return Services{dialogs, help, reports, clock}; }

    // Installs the program directory and ko20.ini; `seed` fills kaltab with the shipped foods.
    void install(bool seed = false);
    // A context that has run start-up on the installed files.
    std::unique_ptr<AppContext> startContext();
    // The whole program start (install first, unless done), as the executable runs it.
    std::unique_ptr<KostmoApp> startProgram();

    // Direct writes into the installed databases.
    void addFood(const FoodRow& food);
    void addUser(const QString& name, const Naehrwerte& reference,
                 const QString& activity = QStringLiteral("Leichtarbeiter"), const QString& age = QStringLiteral("30"),
                 const QString& sex = QStringLiteral("weiblich"));
    void setCurrentUser(const QString& name);
    // An intake record of `user` dated `date` ("dd-mm-yy") with 100 kcal.
    void addIntake(const QString& user, const QString& date, const QString& text = QStringLiteral("Apfel  100 g"));
    // Writes a key of ko20.ini.
    void setIni(const QString& section, const QString& key, const QString& value);

private:
    QTemporaryDir m_dir;
    bool m_installed = false;
};

// Reference values used by many tests: 2000 kcal, fat 54, carbohydrates 268, protein 48, ...
Naehrwerte sampleReference();

} // namespace kostmo::test
