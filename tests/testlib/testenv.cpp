// A program directory in a temporary folder with scripted services, for tests.
#include "tests/testlib/testenv.h"

#include "app/install.h"
#include "app/startup.h"
#include "core/usertables.h"
#include "nutrition/kaltab.h"
#include "platform/database.h"
#include "platform/profile.h"
#include "statistics/statistiktabelle.h"

#include <gtest/gtest.h>

namespace kostmo::test {

// Builds an installed program in a temporary folder and lets tests start it or write its databases
// directly. The methods that add records or set the user open diaet.mdb or kostat.mdb there, so
// install must have run before them; startContext and startProgram run it themselves if needed.
// Reasons reported to the dialogs' failure handler are recorded as test failures without ending
// the test.
TestEnv::TestEnv(QDate today) : clock(today)
{
    dialogs.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
}

TestEnv::~TestEnv() = default;

void TestEnv::install(bool seed)
{
    QString error;
    // A failed assertion returns from this method, so m_installed stays false and a later start
    // tries to install again.
    ASSERT_TRUE(installProgram(programDir(), iniFile(), &error)) << error.toStdString();
    // Emptying kaltab lets a test know exactly which foods exist, namely those it adds itself.
    if (!seed) {
        auto db = Database::open(path(QStringLiteral("diaet.mdb")));
        auto all = db->openRecordset(QString::fromLatin1(kaltab::kTable));
        all->removeAll();
    }
    m_installed = true;
}

std::unique_ptr<AppContext> TestEnv::startContext()
{
    // The implied install leaves kaltab empty; a test that wants the shipped foods calls
    // install(true) beforehand.
    if (!m_installed)
        install();
    auto ctx = std::make_unique<AppContext>(services(), iniFile());
    runStartup(*ctx);
    return ctx;
}

std::unique_ptr<KostmoApp> TestEnv::startProgram()
{
    if (!m_installed)
        install();
    QString failure;
    auto app = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), iniFile()}, services(), &failure);
    // EXPECT_TRUE records the failure but goes on, so the caller can receive null and has to check
    // before using the pointer.
    EXPECT_TRUE(app) << failure.toStdString();
    return app;
}

void TestEnv::addFood(const FoodRow& food)
{
    auto db = Database::open(path(QStringLiteral("diaet.mdb")));
    auto t = db->openTable(QString::fromLatin1(kaltab::kTable));
    t->addNew();
    t->setValue(kaltab::Nahrungsmittel, food.name);
    // kaltabPosition maps a nutrient to its column in this table; userdaten has a mapping of its
    // own, userdatenPosition.
    for (Nutrient n : kAllNutrients)
        t->setValue(kaltabPosition(n), food.per100[n]);
    t->setValue(kaltab::Kategorie, food.category);
    t->setValue(kaltab::Einheit, food.unit);
    t->setValue(kaltab::Menge, food.usual);
    t->update();
}

void TestEnv::addUser(const QString& name, const Naehrwerte& reference, const QString& activity, const QString& age,
                      const QString& sex)
{
    auto db = Database::open(path(QStringLiteral("kostat.mdb")));
    auto t = db->openTable(QString::fromLatin1(userdaten::kTable));
    t->addNew();
    t->setValue(userdaten::Name, name);
    for (Nutrient n : kAllNutrients)
        t->setValue(userdatenPosition(n), reference[n]);
    t->setValue(userdaten::Taetigkeit, activity);
    t->setValue(userdaten::Alter, age);
    t->setValue(userdaten::Geschlecht, sex);
    t->update();
}

void TestEnv::addIntake(const QString& user, const QString& date, const QString& text)
{
    auto db = Database::open(path(QStringLiteral("kostat.mdb")));
    auto t = db->openTable(QString::fromLatin1(statistiktabelle::kTable));
    t->addNew();
    t->setValue(statistiktabelle::Nahrungsmittel, text);
    t->setValue(statistiktabelle::Kcal, 100);
    t->setValue(statistiktabelle::User, user);
    // The date is stored as the text given, with no check of its form here.
    t->setValue(statistiktabelle::Datum, date);
    t->update();
}

void TestEnv::setCurrentUser(const QString& name)
{
    auto db = Database::open(path(QStringLiteral("kostat.mdb")));
    auto t = db->openTable(QString::fromLatin1(kobenutzer::kTable));
    // At eof right after opening there is no record to edit, so one is added; otherwise the
    // current one is overwritten. Starting from an empty table, setting "A" and then "B" leaves
    // one record, "B".
    if (t->eof()) {
        t->addNew();
    } else {
        t->edit();
    }
    t->setValue(kobenutzer::Name, name);
    t->update();
}

void TestEnv::setIni(const QString& section, const QString& key, const QString& value)
{
    ASSERT_TRUE(writeProfileString(section, key, value, iniFile()));
}

// Nutrients not assigned here keep whatever a fresh Naehrwerte holds.
Naehrwerte sampleReference()
{
    Naehrwerte r;
    r[Nutrient::Energy] = 2000;
    r[Nutrient::Fat] = 54;
    r[Nutrient::Carbohydrates] = 268;
    r[Nutrient::Protein] = 48;
    r[Nutrient::VitaminC] = 75;
    r[Nutrient::VitaminE] = 12;
    r[Nutrient::Potassium] = 2000;
    r[Nutrient::Calcium] = 900;
    r[Nutrient::Magnesium] = 300;
    r[Nutrient::Cholesterol] = 300;
    return r;
}

} // namespace kostmo::test
