// The food browser's everyday path with 10,000 foods and 200,000 intake records: opening, a search
// that lists every food, showing a food, typing a quantity and eating.
#include "app/install.h"
#include "app/ui/kostmoapp.h"
#include "app/ui/mainwindow.h"
#include "app/usertables.h"
#include "nutrition/foodsearch.h"
#include "nutrition/kaltab.h"
#include "nutrition/ui/foodbrowser.h"
#include "platform/database.h"
#include "platform/helpviewer.h"
#include "platform/report.h"
#include "platform/scripteddialogs.h"
#include "statistics/statistiktabelle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace kostmo;

namespace {

const char* kWords[] = {"Apfel",  "Birne", "Brot",    "Käse",  "Milch",  "Reis", "Nudeln", "Huhn", "Rind",   "Lachs",
                        "Tomate", "Gurke", "Joghurt", "Quark", "Kuchen", "Saft", "Wurst",  "Ei",   "Bohnen", "Linsen"};
const char* kForms[] = {"roh", "gekocht", "gebraten", "getrocknet", "frisch", "tiefgekühlt", "Vollkorn", "fettarm"};

void fill(const QString& dir, const QDate& today)
{
    auto main = Database::open(dir + QStringLiteral("/diaet.mdb"));
    {
        Transaction tx(*main);
        auto foods = main->openTable(QString::fromLatin1(kaltab::kTable));
        std::mt19937 rng(11);
        for (int i = 0; i < 10000; ++i) {
            foods->addNew();
            foods->setValue(kaltab::Nahrungsmittel,
                            QStringLiteral("%1 %2 %3")
                                .arg(QString::fromUtf8(kWords[rng() % 20]), QString::fromUtf8(kForms[rng() % 8]))
                                .arg(i));
            for (Nutrient n : kAllNutrients)
                foods->setValue(kaltabPosition(n), double(rng() % 5000) / 10.0);
            foods->setValue(kaltab::Kategorie, QStringLiteral("Obst"));
            foods->setValue(kaltab::Einheit, i % 10 ? QStringLiteral("Stück") : QStringLiteral("Liter"));
            foods->setValue(kaltab::Menge, i % 10 ? 150.0 : 0.25);
            foods->update();
        }
        tx.commit();
    }
    auto users = Database::open(dir + QStringLiteral("/kostat.mdb"));
    Transaction tx(*users);
    auto ud = users->openTable(QString::fromLatin1(userdaten::kTable));
    const QStringList names = {QStringLiteral("Anna"), QStringLiteral("Bert"), QStringLiteral("Clara"),
                               QStringLiteral("Dieter"), QStringLiteral("Eva")};
    for (const QString& n : names) {
        ud->addNew();
        ud->setValue(userdaten::Name, n);
        for (Nutrient nut : kAllNutrients)
            ud->setValue(userdatenPosition(nut), 100.0);
        ud->setValue(userdaten::Taetigkeit, QStringLiteral("Leichtarbeiter"));
        ud->setValue(userdaten::Alter, QStringLiteral("30"));
        ud->setValue(userdaten::Geschlecht, QStringLiteral("weiblich"));
        ud->update();
    }
    auto kb = users->openTable(QString::fromLatin1(kobenutzer::kTable));
    kb->addNew();
    kb->setValue(kobenutzer::Name, names[0]);
    kb->update();
    // About eleven years of records, 50 a day; the last day is today.
    auto intake = users->openTable(QString::fromLatin1(statistiktabelle::kTable));
    QDate day = today.addDays(-4000);
    for (int i = 0; i < 200000; ++i) {
        if (i % 50 == 0)
            day = day.addDays(1);
        intake->addNew();
        intake->setValue(statistiktabelle::Nahrungsmittel, QStringLiteral("Speise %1  150 g").arg(i % 300));
        for (Nutrient n : kAllNutrients)
            intake->setValue(statistikPosition(n), 12.5);
        intake->setValue(statistiktabelle::Einheit, QStringLiteral("Stück"));
        intake->setValue(statistiktabelle::Menge, QStringLiteral("150"));
        intake->setValue(statistiktabelle::User, names[i % 5]);
        intake->setValue(statistiktabelle::Datum, day.toString(QStringLiteral("dd-MM-yy")));
        intake->update();
    }
    tx.commit();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double measure(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        QApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("programm"));
    const QString ini = tmp.filePath(QStringLiteral("ko20.ini"));
    QString error;
    if (!installProgram(dir, ini, &error)) {
        std::fprintf(stderr, "install failed: %s\n", qPrintable(error));
        return 1;
    }
    {
        auto main = Database::open(dir + QStringLiteral("/diaet.mdb"));
        main->openRecordset(QString::fromLatin1(kaltab::kTable))->removeAll();
    }
    FixedClock clock(QDate::currentDate());
    fill(dir, clock.today());

    ScriptedDialogs dialogs;
    dialogs.setFailureHandler([](const QString& why) { std::fprintf(stderr, "dialog: %s\n", qPrintable(why)); });
    RecordingHelpViewer help;
    RecordingReportEngine reports;
    auto program = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), ini},
                                    Services{dialogs, help, reports, clock}, &error);
    if (!program || !program->mainWindow()) {
        std::fprintf(stderr, "start failed: %s\n", qPrintable(error));
        return 1;
    }
    MainWindow& main = *program->mainWindow();
    FoodBrowser* browser = nullptr;
    const double open = measure(7, [&] {
        main.closeModule(Module::FoodBrowser);
        browser = dynamic_cast<FoodBrowser*>(main.showModule(Module::FoodBrowser));
    });
    std::printf("open the browser (reference values, today's totals over 200000 records): median %.1f ms\n", open);

    auto* list = browser->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* quantity = browser->findChild<QLineEdit*>(QStringLiteral("Text6"));
    AppContext& ctx = program->context();
    const double query = measure(9, [&] { runFoodSearch(ctx, QString()); });
    std::printf("food search alone, all foods: median %.1f ms\n", query);
    browser->setSearchText(QString());
    const double all = measure(9, [&] { browser->searchByButton(); });
    std::printf("search listing all %d foods and showing the first: median %.1f ms\n", list->count(), all);

    browser->setSearchText(QStringLiteral("käse"));
    const double some = measure(9, [&] { browser->searchByButton(); });
    std::printf("search \"käse\" (%d foods): median %.1f ms\n", list->count(), some);

    browser->setSearchText(QString());
    browser->searchByButton();
    int row = 0;
    const double show = measure(51, [&] { list->setCurrentRow(row = (row + 197) % list->count()); });
    std::printf("show a selected food: median %.2f ms\n", show);

    const double type = measure(51, [&] { quantity->setText(QString::number(row++ % 500)); });
    std::printf("recompute for a typed quantity: median %.3f ms\n", type);

    const double eat = measure(21, [&] { browser->eat(); });
    std::printf("eat (append a record, today's totals again): median %.1f ms\n", eat);
    if (!dialogs.messages().isEmpty())
        std::printf("messages: %s\n", qPrintable(dialogs.messages().join(QStringLiteral(" | "))));
    main.closeModule(Module::FoodBrowser);
    return 0;
}
