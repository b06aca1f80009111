// The settings dialog: controls from the settings, OK writes them back, Abbrechen changes nothing.
#include "app/ui/mdiform1.h"
#include "app/ui/settingss.h"
#include "platform/profile.h"
#include "tests/testlib/fulldisk.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/testfiles.h"
#include "tests/testlib/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace kostmo;
using kostmo::test::child;
using kostmo::test::click;
using kostmo::test::clickOption;
using kostmo::test::TestEnv;

namespace {

// Raw values for the ini file, in the order that the braced lists of the tests rely on. A nullptr
// stands for a key that is absent, which differs from a key with an empty value.
struct Keys {
    const char* autojoker;
    const char* autorefresh;
    const char* kalorien;
    const char* be;
    const char* importoptionen;
};

// Control names chosen for each setting value.
struct Chosen {
    // The two flags are the states of check controls; the three names below are object names of
    // the buttons expected to be checked, one for each group of options.
    bool autojoker;
    bool refresh;
    const char* energy;
    const char* carbohydrates;
    const char* import;
};

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.install();
        env.addUser(QStringLiteral("Anna"), test::sampleReference());
        env.setCurrentUser(QStringLiteral("Anna"));
    }

    // An ini with the program path and only the given keys (nullptr leaves a key out).
    void writeIni(const Keys& k)
    {
        // Each call replaces the whole file, so the program path has to be written again along
        // with the settings.
        QByteArray ini = "[Programmpfad]\r\nPfad=" + env.programDir().toUtf8() + "\r\n";
        // The section header is written even if its keys are all left out. Kalorien "0" with BE
        // nullptr gives "[Einheiten]", then "Kalorien=0" and no BE line.
        auto section = [&ini](const char* name, std::initializer_list<std::pair<const char*, const char*>> keys) {
            ini += QByteArray("[") + name + "]\r\n";
            for (auto [key, value] : keys)
                if (value)
                    ini += QByteArray(key) + "=" + value + "\r\n";
        };
        section("Allgemeines", {{"Autojoker", k.autojoker}, {"Autorefresh", k.autorefresh}});
        section("Einheiten", {{"Kalorien", k.kalorien}, {"BE", k.be}});
        section("Meal-Master", {{"Importoptionen", k.importoptionen}});
        test::writeFile(env.iniFile(), ini);
    }

    // Starts from the ini file as it is now, so writeIni() has to run first. The dialog is found
    // as a child of the main window and lives no longer than `main`. A nullptr return has already
    // been recorded as a failure, and callers still have to stop on it.
    Settingss* open()
    {
        ctx = env.startContext();
        main = std::make_unique<MDIForm1>(*ctx);
        main->show();
        // A text that is not empty, so that the tests can see it cleared once the dialog closes.
        main->setStatusText(QStringLiteral("Programm Setup"));
        // Through the menu item "Settings".
        auto* item = main->findChild<QAction*>(QStringLiteral("sete"));
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        item->trigger();
        auto* d = main->findChild<Settingss*>(QStringLiteral("Settingss"));
        EXPECT_TRUE(d && d->isVisible() && d->isWindow());
        return d;
    }

    void expectChosen(QWidget* d, const Chosen& c)
    {
        EXPECT_EQ(child<QAbstractButton>(d, "Autojoker")->isChecked(), c.autojoker);
        EXPECT_EQ(child<QAbstractButton>(d, "Refreshanzeige")->isChecked(), c.refresh);
        for (const char* name : {c.energy, c.carbohydrates, c.import})
            EXPECT_TRUE(child<QAbstractButton>(d, name)->isChecked()) << name;
    }

    QString ini(const char* section, const char* key) const
    {
        // The fallback "-" equals no value the tests expect, so a key that was not written cannot
        // pass as a written one.
        return getProfileString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("-"),
                                env.iniFile());
    }

    TestEnv env;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes before the context it was built on, and both go before the environment.
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<MDIForm1> main;
};

} // namespace

TEST_F(SettingsDialogTest, MissingKeysOpenWithPresetsAndOkWritesThem)
{
    writeIni({nullptr, nullptr, nullptr, nullptr, nullptr});
    Settingss* d = open();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->objectName(), QStringLiteral("Settingss"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Kostmo Konfiguration"));
    EXPECT_TRUE(d->isWindow());
    expectChosen(d, {false, false, "Kalorien", "Kohlenhydrate", "Option3D1"});

    // QPointer turns null when the object is destroyed, which makes the deletion visible without
    // touching a dangling pointer.
    QPointer<QWidget> guard(d);
    click(d, "OK");
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(main->statusText(), QString());
    EXPECT_EQ(ini("Allgemeines", "Autorefresh"), QStringLiteral("0"));
    EXPECT_EQ(ini("Allgemeines", "Autojoker"), QStringLiteral("0"));
    EXPECT_EQ(ini("Einheiten", "Kalorien"), QStringLiteral("1"));
    EXPECT_EQ(ini("Einheiten", "BE"), QStringLiteral("0"));
    // The number is not the button's position: Option3D1 stands for 3, Option3D2 for 1 and
    // Option3D3 for 2.
    EXPECT_EQ(ini("Meal-Master", "Importoptionen"), QStringLiteral("3"));
    EXPECT_EQ(ctx->settings.kalorien, QStringLiteral("1"));
    EXPECT_EQ(ctx->settings.be, QStringLiteral("0"));
    EXPECT_EQ(ctx->settings.importoptionen, QStringLiteral("3"));
    EXPECT_EQ(ctx->settings.autojoker, QStringLiteral("0"));
    // Saving must leave keys alone that the dialog does not show.
    EXPECT_EQ(ini("Programmpfad", "Pfad"), env.programDir());
    // No event loop runs here to carry out a deleteLater(), so the pending deletions are delivered
    // by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST_F(SettingsDialogTest, MappingBothWays)
{
    struct Case {
        Keys file;
        Chosen shown;
        // Clicked controls, then the values OK writes in the same order as `file`.
        std::vector<const char*> clicks;
        Keys written;
    };
    // The first case saves without a click and must write back what it read. The second changes
    // every control: Kalorien goes from "1" to "0" through Joule, BE from "0" to "1" through
    // Broteinheiten, and Importoptionen from "2" to "3" through Option3D1. In the third, OK also
    // replaces the unusable values: "ja" becomes "0", "x" becomes "1" and "2" becomes "0",
    // although only Option3D2 was clicked.
    const Case cases[] = {
        {{"1", "0", "0", "1", "1"},
         {true, false, "Joule", "Broteinheiten", "Option3D2"},
         {},
         {"1", "0", "0", "1", "1"}},
        {{"0", "1", "1", "0", "2"},
         {false, true, "Kalorien", "Kohlenhydrate", "Option3D3"},
         {"Autojoker", "Refreshanzeige", "Joule", "Broteinheiten", "Option3D1"},
         {"1", "0", "0", "1", "3"}},
        // Values outside their sets leave the presets.
        {{"ja", "1", "x", "2", "7"},
         {false, true, "Kalorien", "Kohlenhydrate", "Option3D1"},
         {"Option3D2"},
         {"0", "1", "1", "0", "1"}},
    };
    for (const Case& c : cases) {
        // The import value differs in each case, so it is enough to tell which one failed.
        SCOPED_TRACE(c.file.importoptionen);
        writeIni(c.file);
        Settingss* d = open();
        ASSERT_TRUE(d);
        expectChosen(d, c.shown);
        for (const char* name : c.clicks)
            clickOption(d, name);
        click(d, "OK");

        EXPECT_EQ(ini("Allgemeines", "Autojoker"), QString::fromLatin1(c.written.autojoker));
        EXPECT_EQ(ini("Allgemeines", "Autorefresh"), QString::fromLatin1(c.written.autorefresh));
        EXPECT_EQ(ini("Einheiten", "Kalorien"), QString::fromLatin1(c.written.kalorien));
        EXPECT_EQ(ini("Einheiten", "BE"), QString::fromLatin1(c.written.be));
        EXPECT_EQ(ini("Meal-Master", "Importoptionen"), QString::fromLatin1(c.written.importoptionen));
        // The shared state equals what a new start reads.
        const Settings reread = Settings::read(env.iniFile());
        EXPECT_EQ(ctx->settings.autojoker, reread.autojoker);
        EXPECT_EQ(ctx->settings.autorefresh, reread.autorefresh);
        EXPECT_EQ(ctx->settings.kalorien, reread.kalorien);
        EXPECT_EQ(ctx->settings.be, reread.be);
        EXPECT_EQ(ctx->settings.importoptionen, reread.importoptionen);
        // The window was built on *ctx, and the next open() replaces the context before it
        // replaces the window. Ending the window here keeps it from outliving its context.
        main.reset();
    }
}

TEST_F(SettingsDialogTest, CancelChangesNothing)
{
    writeIni({"1", "1", "1", "0", "2"});
    // The bytes are kept rather than the values, so even a rewrite with equal settings but another
    // layout would be noticed.
    const QByteArray before = test::fileBytes(env.iniFile());
    Settingss* d = open();
    ASSERT_TRUE(d);
    // Every setting is moved away from its loaded value, for example import from Option3D3 to
    // Option3D2, so a change that slips through shows up whichever key it concerns.
    for (const char* name : {"Autojoker", "Refreshanzeige", "Joule", "Broteinheiten", "Option3D2"})
        clickOption(d, name);
    click(d, "Command3D1");

    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(main->statusText(), QString());
    EXPECT_EQ(test::fileBytes(env.iniFile()), before);
    EXPECT_EQ(ctx->settings.autojoker, QStringLiteral("1"));
    EXPECT_EQ(ctx->settings.autorefresh, QStringLiteral("1"));
    EXPECT_EQ(ctx->settings.kalorien, QStringLiteral("1"));
    EXPECT_EQ(ctx->settings.be, QStringLiteral("0"));
    EXPECT_EQ(ctx->settings.importoptionen, QStringLiteral("2"));

    // Opened again, it shows the unchanged settings.
    Settingss* again = showSettingsDialog(*main);
    ASSERT_TRUE(again);
    // Reopening builds another dialog instead of showing the hidden one, whose controls still hold
    // the abandoned clicks.
    EXPECT_NE(again, d);
    expectChosen(again, {true, true, "Kalorien", "Kohlenhydrate", "Option3D3"});
}

TEST_F(SettingsDialogTest, FailedWriteIsReported)
{
    writeIni({"1", "1", "1", "0", "3"});
    Settingss* d = open();
    ASSERT_TRUE(d);
    // The settings file can no longer be written.
    ASSERT_TRUE(QFile::remove(env.iniFile()));
    // A directory under the file's name cannot be opened as a file, whatever rights the user
    // running the test has. This happens after open(), because the start itself has to read the
    // settings.
    ASSERT_TRUE(QDir().mkdir(env.iniFile()));
    // The answer is queued before the click, since the message comes up while the click is being
    // handled.
    env.dialogs.answerMessage(MsgResult::Ok);
    click(d, "OK");
    ASSERT_NE(env.dialogs.lastMessage(), nullptr);
    // arg() replaces both %1 markers with the same path.
    EXPECT_EQ(env.dialogs.lastMessage()->text,
              QStringLiteral("Die Einstellungen konnten nicht in %1 gespeichert werden.\n%1 kann nicht gelesen werden.")
                  .arg(env.iniFile()));
    EXPECT_EQ(env.dialogs.lastMessage()->title, QStringLiteral("Fehler"));
    EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);
}

TEST_F(SettingsDialogTest, FullDiskKeepsTheSettingsFile)
{
    test::FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    writeIni({"1", "1", "1", "0", "3"});
    // ko20.ini lives on the disk that fills up.
    const QString onDisk = disk.path(QStringLiteral("ko20.ini"));
    // The disk may be another file system; QFile::rename() then copies the file and removes the
    // original.
    ASSERT_TRUE(QFile::rename(env.iniFile(), onDisk));
    // The program keeps using its usual path, and the link leads its reads and writes to the small
    // disk.
    ASSERT_TRUE(QFile::link(onDisk, env.iniFile()));
    const QByteArray before = test::fileBytes(onDisk);
    Settingss* d = open();
    ASSERT_TRUE(d);
    // The disk is filled only now, so that the start and the opening of the dialog run under
    // normal conditions.
    disk.fill();

    clickOption(d, "Joule");
    env.dialogs.answerMessage(MsgResult::Ok);
    click(d, "OK");
    EXPECT_EQ(test::fileBytes(onDisk), before);
    // A failed save must not leave a partly written file beside the settings either.
    EXPECT_EQ(test::filesIn(disk.path(QString())), QStringList{QStringLiteral("ko20.ini")});
    ASSERT_NE(env.dialogs.lastMessage(), nullptr);
    EXPECT_EQ(env.dialogs.lastMessage()->text.toStdString(),
              QStringLiteral("Die Einstellungen konnten nicht in %1 gespeichert werden.\n%1 kann nicht geschrieben "
                             "werden: Auf dem Datenträger ist kein Platz mehr frei.")
                  .arg(env.iniFile())
                  .toStdString());
    EXPECT_EQ(env.dialogs.lastMessage()->icon, MsgIcon::Stop);

    // The next start reads the old settings.
    main.reset();
    // The window is gone before the context is replaced below, and space is freed so that the new
    // start is not hindered by the full disk.
    disk.unfill();
    ctx = env.startContext();
    ASSERT_TRUE(ctx);
    // Joule would have been stored as "0", so "1" shows that the clicked choice did not reach the
    // file.
    EXPECT_EQ(ctx->settings.kalorien, QStringLiteral("1"));
    EXPECT_EQ(ctx->programDir, env.programDir());
}
