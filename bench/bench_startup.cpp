// Start-up to the main window and the food search, with 10,000 foods and 200,000 intake records.
#include "app/install.h"
#include "app/ui/kostmoapp.h"
#include "app/ui/mainwindow.h"
#include "app/usertables.h"
#include "nutrition/foodsearch.h"
#include "nutrition/kaltab.h"
#include "platform/database.h"
#include "platform/helpviewer.h"
#include "platform/report.h"
#include "platform/scripteddialogs.h"
#include "statistics/statistiktabelle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace kostmo;

namespace {

const char* kWords[] = {"Apfel",  "Birne", "Brot",    "Käse",  "Milch",  "Reis", "Nudeln", "Huhn", "Rind",   "Lachs",
                        "Tomate", "Gurke", "Joghurt", "Quark", "Kuchen", "Saft", "Wurst",  "Ei",   "Bohnen", "Linsen"};
const char* kForms[] = {"roh", "gekocht", "gebraten", "getrocknet", "frisch", "tiefgekühlt", "Vollkorn", "fettarm"};

void fill(const QString& dir)
{
    auto main = Database::open(dir + QStringLiteral("/diaet.mdb"));
    {
        Transaction tx(*main);
        auto foods = main->openTable(QString::fromLatin1(kaltab::kTable));
        std::mt19937 rng(7);
        for (int i = 0; i < 10000; ++i) {
            foods->addNew();
            foods->setValue(kaltab::Nahrungsmittel,
                            QStringLiteral("%1 %2 %3")
                                .arg(QString::fromUtf8(kWords[rng() % 20]), QString::fromUtf8(kForms[rng() % 8]))
                                .arg(i));
            for (int pos : {1, 2, 3, 5, 6, 7, 8, 9, 10, 12})
                foods->setValue(pos, double(rng() % 5000) / 10.0);
            foods->setValue(kaltab::Kategorie, QStringLiteral("Sonstige"));
            foods->setValue(kaltab::Einheit, QStringLiteral("Portion"));
            foods->setValue(kaltab::Menge, 100.0);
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
        for (int pos : {1, 2, 3, 4, 5, 6, 7, 8, 12, 13})
            ud->setValue(pos, 100.0);
        ud->setValue(userdaten::Taetigkeit, QStringLiteral("Leichtarbeiter"));
        ud->setValue(userdaten::Alter, QStringLiteral("30"));
        ud->setValue(userdaten::Geschlecht, QStringLiteral("weiblich"));
        ud->update();
    }
    auto kb = users->openTable(QString::fromLatin1(kobenutzer::kTable));
    kb->addNew();
    kb->setValue(kobenutzer::Name, names[0]);
    kb->update();
    auto intake = users->openTable(QString::fromLatin1(statistiktabelle::kTable));
    QDate day(2015, 1, 1);
    for (int i = 0; i < 200000; ++i) {
        if (i % 50 == 0)
            day = day.addDays(1);
        intake->addNew();
        intake->setValue(statistiktabelle::Nahrungsmittel, QStringLiteral("Speise %1  150 g").arg(i % 300));
        for (int pos : {1, 2, 4, 5, 6, 7, 8, 9, 10, 15})
            intake->setValue(pos, 12.5);
        intake->setValue(statistiktabelle::Einheit, QStringLiteral("Portion"));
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(dir);
    std::printf("data: 10000 foods, 200000 intake records of 5 users (written in %.0f ms)\n",
                double(fillTimer.elapsed()));

    ScriptedDialogs dialogs;
    RecordingHelpViewer help;
    RecordingReportEngine reports;
    SystemClock clock;
    std::vector<double> starts;
    std::unique_ptr<KostmoApp> program;
    for (int run = 0; run < 7; ++run) {
        program.reset();
        QElapsedTimer t;
        t.start();
        program = KostmoApp::start({QStringLiteral("kostmo"), QStringLiteral("--ini"), ini},
                                   Services{dialogs, help, reports, clock}, &error);
        if (!program || !program->mainWindow()) {
            std::fprintf(stderr, "start failed: %s\n", qPrintable(error));
            return 1;
        }
        QApplication::processEvents();
        starts.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("start-up to main window: first %.1f ms, median of %zu %.1f ms (budget 300 ms)\n", starts.front(),
                starts.size(), median(starts));

    AppContext& ctx = program->context();
    struct Query {
        const char* text;
        const char* autojoker;
        const char* sort;
    };
    for (const Query& q :
         {Query{"käse", "1", nullptr}, Query{"brot", "1", "[kcal] desc"}, Query{"", "1", nullptr},
          Query{"", "1", "[Nahrungsmittel] asc"}, Query{"Lachs frisch*", "0", nullptr}, Query{"xyz", "1", nullptr}}) {
        ctx.settings.autojoker = QString::fromLatin1(q.autojoker);
        ctx.foodListSorted = q.sort != nullptr;
        if (q.sort)
            ctx.foodSortClause = QString::fromLatin1(q.sort);
        std::vector<double> times;
        qsizetype hits = 0;
        for (int run = 0; run < 15; ++run) {
            QElapsedTimer t;
            t.start();
            hits = runFoodSearch(ctx, QString::fromUtf8(q.text)).size();
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("food search \"%s\" (Autojoker %s%s%s): %lld hits, median %.2f ms (budget 20 ms)\n", q.text,
                    q.autojoker, q.sort ? ", sorted " : "", q.sort ? q.sort : "", static_cast<long long>(hits),
                    median(times));
    }
    return 0;
}
