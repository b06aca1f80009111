// The help explains the chart, the CSV export and the print preview with the captions the
// windows show.
#include "app/ui/kostmoapp.h"
#include "app/ui/mdiform1.h"
#include "statistics/ui/csvexport.h"
#include "statistics/ui/verlauf.h"
#include "tests/testlib/testenv.h"
#include "tests/testlib/testfiles.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kostmo;

namespace {

// The part of the help from the anchor `name` to the next anchor.
QString helpSection(const char* name)
{
    const QString help = QString::fromUtf8(test::fileBytes(QStringLiteral(":/data/kostmo.hlp")));
    const QString anchor = QStringLiteral("<a name=\"%1\"></a>").arg(QLatin1String(name));
    const qsizetype start = help.indexOf(anchor);
    if (start < 0)
        return {};
    const qsizetype end = help.indexOf(QLatin1String("<a name="), start + anchor.size());
    return help.mid(start, end < 0 ? -1 : end - start).simplified();
}

// A caption as the help quotes it: without the access-key mark, in „…“.
QString quoted(QString caption)
{
    caption.remove(QLatin1Char('&'));
    return u'„' + caption.trimmed() + u'“';
}

// Every caption of buttons and labels of `w`, and the entries of its drop-down lists.
QStringList captionsOf(const QWidget* w)
{
    QStringList captions;
    // Only what the window itself shows, not the calendar that pops up from it.
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (b->window() == w)
            captions << b->text();
    }
    for (const QLabel* l : w->findChildren<QLabel*>()) {
        if (l->window() == w && !l->wordWrap()) // a caption, not a note
            captions << l->text();
    }
    for (const QComboBox* c : w->findChildren<QComboBox*>()) {
        if (c->objectName() == QLatin1String("Combo2")) // the periods; the nutrients are the settings'
            for (int i = 0; i < c->count(); ++i)
                captions << c->itemText(i);
    }
    captions.removeAll(QString());
    return captions;
}

} // namespace

TEST(HelpText, ExplainsChartExportAndPreviewByTheWindowsCaptions)
{
    test::TestEnv env;
    env.install();
    env.addUser(QStringLiteral("Anna"), test::sampleReference());
    env.setCurrentUser(QStringLiteral("Anna"));
    env.dialogs.setAutoConfirmOk(false);
    auto app = env.startProgram();
    ASSERT_TRUE(app && app->mainWindow());
    MDIForm1* main = app->mainWindow();
    main->setEndProgramHandler([] {});

    // The statistics window opens the chart and the export.
    main->findChild<QAction*>(QStringLiteral("stat"))->trigger();
    QWidget* statistik = main->module(Module::Statistics);
    ASSERT_TRUE(statistik);
    const struct {
        const char* button;
        const char* section;
    } opened[] = {{"verlauf", "verlauf"}, {"csvexport", "csvexport"}};
    for (const auto& o : opened) {
        SCOPED_TRACE(o.section);
        const QString section = helpSection(o.section);
        ASSERT_FALSE(section.isEmpty());
        auto* button = statistik->findChild<QPushButton*>(QString::fromLatin1(o.button));
        ASSERT_TRUE(button);
        EXPECT_TRUE(section.contains(quoted(button->text()))) << button->text().toStdString();
        button->click();
        QWidget* window = nullptr;
        for (QWidget* w : statistik->findChildren<QWidget*>()) {
            if (w->isWindow() && (qobject_cast<Verlauf*>(w) || qobject_cast<Csvexport*>(w)) &&
                w->objectName().compare(QLatin1String(o.button), Qt::CaseInsensitive) == 0)
                window = w;
        }
        ASSERT_TRUE(window);
        EXPECT_TRUE(section.contains(quoted(window->windowTitle().section(QLatin1String(" ("), 0, 0))));
        const QStringList captions = captionsOf(window);
        EXPECT_GE(captions.size(), 4);
        for (const QString& caption : captions)
            EXPECT_TRUE(section.contains(quoted(caption))) << caption.toStdString();
        window->close();
    }

    // Every window that prints has the preview, where the help says it is.
    const QString preview = helpSection("druckvorschau");
    ASSERT_FALSE(preview.isEmpty());
    int windows = 0;
    for (const char* command : {"nmdb", "rez", "mmaster"}) {
        SCOPED_TRACE(command);
        main->findChild<QAction*>(QString::fromLatin1(command))->trigger();
        QWidget* module = nullptr;
        for (Module m : {Module::FoodBrowser, Module::RecipeBrowser, Module::MealMaster}) {
            QWidget* w = main->module(m);
            if (w && w->findChild<QAction*>(QStringLiteral("druckvorschau")))
                module = w;
        }
        ASSERT_TRUE(module);
        auto* action = module->findChild<QAction*>(QStringLiteral("druckvorschau"));
        EXPECT_TRUE(preview.contains(quoted(action->text())));
        // In a menu the help names the menu; else it is in the window's menu bar.
        const QList<QObject*> holders = action->associatedObjects();
        for (QObject* o : holders) {
            if (auto* menu = qobject_cast<QMenu*>(o); menu && !menu->title().isEmpty()) {
                EXPECT_TRUE(preview.contains(quoted(menu->title()))) << menu->title().toStdString();
            } else if (qobject_cast<QMenuBar*>(o)) {
                EXPECT_TRUE(preview.contains(QStringLiteral("in der Menüleiste")));
            }
        }
        main->closeModule(Module::FoodBrowser);
        main->closeModule(Module::RecipeBrowser);
        main->closeModule(Module::MealMaster);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++windows;
    }
    EXPECT_EQ(windows, 3);
    EXPECT_TRUE(env.dialogs.shown().empty());
}
