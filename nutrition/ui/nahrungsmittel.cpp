// The food browser "Nahrungsmittel".
#include "nutrition/ui/nahrungsmittel.h"

#include "core/usertables.h"
#include "nutrition/foodlistprint.h"
#include "nutrition/foodsearch.h"
#include "nutrition/kaltab.h"
#include "nutrition/ui/childclose.h"
#include "nutrition/ui/kategorie1.h"
#include "nutrition/ui/spinbutton.h"
#include "platform/dbfailure.h"
#include "platform/ui/centre.h"
#include "statistics/statistiktabelle.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kostmo {

namespace {

// Column numbers of the value grid; they must follow the header labels set in the constructor.
enum GridColumn { CaptionColumn = 0, ChosenColumn = 1, SumColumn = 2, ReferenceColumn = 3 };

// One entry of the sort menu. objectName doubles as the key by which choseSort() finds the entry
// again, so it must be unique, upper and lower case included; field is the column name as it goes
// into the sort clause.
struct SortItem {
    const char* objectName;
    const char* caption;
    const char* field; // nullptr: sorting off
    bool ascending;
};

const SortItem kSortItems[] = {
    {"keine", "Keine Sortierung", nullptr, true},
    {"alpha", "Alphabetisch", "Nahrungsmittel", true},
    {"kalauf", "Kalorien/kJ aufsteigend", "kcal", true},
    {"kalab", "Kalorien/kJ absteigend", "kcal", false},
    {"fettauf", "Fett aufsteigend", "Fett in g", true},
    {"fettab", "Fett Absteigend", "Fett in g", false},
    {"cholauf", "Cholesterin aufsteigend", "Cholesterin in mg", true},
    {"cholab", "Cholesterin absteigend", "Cholesterin in mg", false},
    {"kohleauf", "Kohlehydrate/BE aufsteigend", "Kohleh in g", true},
    {"kohleab", "Kohlehydrate/BE absteigend", "Kohleh in g", false},
    {"protauf", "Proteine aufsteigend", "Proteine in g", true},
    {"protab", "Proteine absteigend ", "Proteine in g", false},
    {"VCauf", "Vitamin C aufsteigend", "Vitamin C in mg", true},
    {"vcab", "Vitamin C absteigend", "Vitamin C in mg", false},
    {"veauf", "Vitamin E aufsteigend", "Vitamin E in mg", true},
    {"veab", "Vitamin E absteigend", "Vitamin E in mg", false},
    {"mgauf", "Mg aufsteigend", "Mg in mg", true},
    {"Mgab", "Mg absteigend", "Mg in mg", false},
    {"caauf", "Ca aufsteigend", "Ca in mg", true},
    {"caab", "Ca absteigend", "Ca in mg", false},
    {"kauf", "K aufsteigend", "K in mg", true},
    {"kab", "K absteigend", "K in mg", false},
};

// Row captions of the value grid, in browser order; energy and carbohydrates follow the units.
QString gridCaption(Nutrient n, const DisplayUnits& units)
{
    if (n == Nutrient::Calcium)
        return QStringLiteral("Calcium in mg ");
    return nutrientCaption(n, units);
}

QIcon toolIcon(const QWidget* w, const char* resource, const char* theme, QStyle::StandardPixmap fallback)
{
    // Looks for the icon in three steps: the built-in resource, then the desktop theme, then the
    // style's standard icon, so a button can have a picture even where the first two are missing.
    const QString path = QStringLiteral(":/icons/") + QLatin1String(resource);
    if (QFile::exists(path))
        return QIcon(path);
    return QIcon::fromTheme(QLatin1String(theme), w->style()->standardIcon(fallback));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Browser

// Runs a handler that reads through the user or intake store; a failure is reported.
template <typename F>
void Nahrungsmittel::guarded(F&& handler)
{
    // Needs the kostmo:: prefix: inside the class the plain name would find this member instead of
    // the free function.
    if (const Status done = kostmo::guarded(std::forward<F>(handler)); !done)
        showDatabaseError(m_run.dialogs(), done.failure());
}

void Nahrungsmittel::report(const Status& status)
{
    if (!status)
        showDatabaseError(m_run.dialogs(), status.failure());
}

// Turns a nutrient into its row, the reverse of kBrowserOrder. The callers pass the result
// straight to m_grid->item() and use the item unchecked, so each nutrient must appear in
// kBrowserOrder; -1 would give a null item.
int Nahrungsmittel::gridRow(Nutrient n)
{
    for (int r = 0; r < kNutrientCount; ++r)
        if (kBrowserOrder[r] == n)
            return r;
    return -1;
}

// Builds the window, connects it to the three stores and fills the reference and total columns.
// The list stays empty until the first search. The food on screen is kept in m_shown and
// m_shownRow, apart from the list selection, so emptying the list does not by itself forget it.
Nahrungsmittel::Nahrungsmittel(RunState& run, FoodStore& foods, UserStore& users, IntakeStore& intake, ModuleHost& host,
                               QWidget* parent)
    : QWidget(parent), m_host(host), m_run(run), m_foods(foods), m_users(users), m_intake(intake),
      m_units(m_run.settings.units())
{
    // Shows the busy pointer until the constructor returns, the database reads at its end
    // included.
    BusyPointer busy(m_run.dialogs());
    setObjectName(QStringLiteral("Nahrungsmittel"));
    // The editor saves through the store; the list follows.
    connect(&m_foods, &FoodStore::foodChanged, this, [this](const QString& name) {
        // The list goes in any case, since its names may be out of date. With autorefresh the
        // changed name becomes the search text, so the refill looks for the edited food.
        clearList();
        if (m_run.settings.autorefreshOn()) {
            setSearchText(name);
            refillList();
        }
        focusSearchText();
    });
    connect(&m_foods, &FoodStore::foodAdded, this, [this] {
        // The search text stays, so the new food shows up only if it meets the current search.
        if (m_run.settings.autorefreshOn())
            refillList();
    });
    // The calculator's results become the reference column at once (a manual change does not).
    connect(&m_users, &UserStore::userSaved, this, [this](const QString& name, UserStore::Source source) {
        // User names are compared without regard to case. Results saved for another user do not
        // concern this window.
        if (source != UserStore::Source::Calculated || !m_run.settings.autorefreshOn() ||
            name.compare(m_run.currentUser, Qt::CaseInsensitive) != 0)
            return;
        guarded([this] { refreshReferenceColumn(); });
        // The colours of the totals depend on m_run.reference, so a new reference calls for new
        // marks although the totals are the same.
        markTodayTotals();
    });
    // Eating (here or elsewhere) shows today's totals anew.
    connect(&m_intake, &IntakeStore::intakeAdded, this, [this](const QString& user, const QString& date) {
        // Entries for another user or another day do not count towards the shown totals. eat()
        // refreshes m_run.today before it appends, so its own entry passes this test.
        if (user == m_run.currentUser && date == m_run.today)
            guarded([this] { showTodayTotals(); });
    });
    setWindowTitle(QStringLiteral("Nahrungsmittel"));
    // Lets moves arrive without a pressed button, so mouseMoveEvent() can clear the status hint
    // once the pointer has left a button.
    setMouseTracking(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 6);
    outer->setSpacing(4);
    // Must follow the creation of `outer`: buildMenus() hangs the menu bar into layout(), which is
    // null before that.
    buildMenus();
    outer->addWidget(buildToolbar());

    // Search mask and list.
    auto* searchBox = new QGroupBox(QStringLiteral("Suchmaske"), this);
    auto* searchLayout = new QGridLayout(searchBox);
    m_text1 = new QLineEdit(searchBox);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setMouseTracking(true);
    m_text1->installEventFilter(this);
    m_suchbutton = new QPushButton(QStringLiteral("Suche global"), searchBox);
    m_suchbutton->setObjectName(QStringLiteral("Suchbutton"));
    m_kategorieButton = new QPushButton(QStringLiteral("Suche Kategorie"), searchBox);
    m_kategorieButton->setObjectName(QStringLiteral("Command3D4"));
    searchLayout->addWidget(m_text1, 0, 0, 1, 2);
    searchLayout->addWidget(m_suchbutton, 1, 0);
    searchLayout->addWidget(m_kategorieButton, 1, 1);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Equal row heights and a layout in batches of 200 keep the window responding while a long
    // list is laid out.
    m_list->setUniformItemSizes(true);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    m_list->setMinimumWidth(220);

    auto* left = new QVBoxLayout;
    left->addWidget(searchBox);
    left->addWidget(m_list, 1);

    // Quantities.
    auto* amounts = new QGroupBox(QStringLiteral("Mengenangaben"), this);
    auto* amountLayout = new QGridLayout(amounts);
    m_text6 = new QLineEdit(amounts);
    m_text6->setObjectName(QStringLiteral("Text6"));
    m_text6->setMaximumWidth(90);
    // The amount is stored as typed: no longer than its field in the intake record.
    m_text6->setMaxLength(statistiktabelle::definition().fields[statistiktabelle::Menge].size);
    m_text6->installEventFilter(this);
    m_spin = new SpinButton(amounts);
    m_spin->setObjectName(QStringLiteral("Spin2"));
    m_label6 = new QLabel(amounts);
    m_label6->setObjectName(QStringLiteral("Label6"));
    m_label1 = new QLabel(amounts);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label7 = new QLabel(amounts);
    m_label7->setObjectName(QStringLiteral("Label7"));
    m_label2 = new QLabel(amounts);
    m_label2->setObjectName(QStringLiteral("Label2"));
    amountLayout->addWidget(new QLabel(QStringLiteral("Aktuell"), amounts), 0, 0);
    auto* quantityRow = new QHBoxLayout;
    quantityRow->setSpacing(3);
    quantityRow->addWidget(m_text6);
    quantityRow->addWidget(m_spin);
    quantityRow->addWidget(m_label6);
    quantityRow->addStretch();
    amountLayout->addLayout(quantityRow, 0, 1);
    amountLayout->addWidget(new QLabel(QStringLiteral("Übliche "), amounts), 1, 0);
    auto* usualRow = new QHBoxLayout;
    usualRow->setSpacing(4);
    usualRow->addWidget(m_label1);
    usualRow->addWidget(m_label7);
    usualRow->addStretch();
    amountLayout->addLayout(usualRow, 1, 1);
    amountLayout->addWidget(new QLabel(QStringLiteral("Einheit"), amounts), 2, 0);
    amountLayout->addWidget(m_label2, 2, 1);
    amountLayout->setColumnStretch(1, 1);
    amountLayout->setVerticalSpacing(2);
    amountLayout->setContentsMargins(8, 4, 8, 4);

    // Value grid.
    m_grid = new QTableWidget(kNutrientCount, 4, this);
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Art der Nährstoffe"), QStringLiteral("Gewähltes"),
                                       QStringLiteral("Summe"), QStringLiteral("Sollwerte")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 3);
    // A table widget starts without items, and the column setters write to item(r, c) unchecked,
    // so all cells get one here.
    for (int r = 0; r < kNutrientCount; ++r) {
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem;
            if (c != CaptionColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }

    m_essich = new QPushButton(QStringLiteral("Essen"), this);
    m_essich->setObjectName(QStringLiteral("Essich"));
    m_essich->setIcon(toolIcon(this, "essen.png", "emblem-default", QStyle::SP_DialogApplyButton));
    setStatusHint(m_essich, QStringLiteral("Übernahme des Nahrungsmittels in persönliche Statistik"));
    amountLayout->addWidget(m_essich, 0, 2, 3, 1, Qt::AlignRight | Qt::AlignBottom);

    auto* right = new QVBoxLayout;
    right->addWidget(amounts);
    right->addWidget(m_grid, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addLayout(right, 3);
    outer->addLayout(body, 1);

    connect(m_suchbutton, &QPushButton::clicked, this, &Nahrungsmittel::searchByButton);
    connect(m_kategorieButton, &QPushButton::clicked, this, &Nahrungsmittel::openCategoryWindow);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &Nahrungsmittel::showSelected);
    // Typing, spinning and other unblocked changes of the text all reach recompute() through this
    // one signal.
    connect(m_text6, &QLineEdit::textChanged, this, &Nahrungsmittel::recompute);
    connect(m_spin, &SpinButton::up, this, [this] { spin(true); });
    connect(m_spin, &SpinButton::down, this, [this] { spin(false); });
    connect(m_essich, &QPushButton::clicked, this, &Nahrungsmittel::eat);

    // Opening: sorting off, captions, reference values, today's totals.
    m_run.foodListSorted = false;
    // Holds name order ready as the clause while sorting is off.
    m_run.foodSortClause = QStringLiteral("[Nahrungsmittel] asc");
    for (int r = 0; r < kNutrientCount; ++r)
        m_grid->item(r, CaptionColumn)->setText(gridCaption(kBrowserOrder[r], m_units));
    // After the captions, because the first column is sized to their text.
    fitGrid();
    // Guarded one by one, so a failure here does not stop the totals from being read.
    guarded([this] { refreshReferenceColumn(); });
    guarded([this] { showTodayTotals(); });
}

Nahrungsmittel::~Nahrungsmittel() = default;

void Nahrungsmittel::fitGrid()
{
    // Wide enough for every column and high enough for all ten rows, so nothing scrolls.
    const QFontMetrics fm = m_grid->fontMetrics();
    const int pad = 16;
    m_grid->resizeColumnToContents(CaptionColumn);
    const int value = fm.horizontalAdvance(QStringLiteral("00000,0")) + pad;
    for (int c : {ChosenColumn, SumColumn})
        m_grid->setColumnWidth(c, qMax(value, m_grid->horizontalHeader()->sectionSizeHint(c)));
    // The reference column gets room for a longer decimal part, and as the last section it also
    // takes up whatever width is left over.
    m_grid->setColumnWidth(ReferenceColumn, fm.horizontalAdvance(QStringLiteral("0000,0000000000")) + pad);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame is added for both edges: with a frame of 1 and columns of 100, 70, 70 and 110 the
    // width is 352.
    int width = 2 * m_grid->frameWidth();
    for (int c = 0; c < m_grid->columnCount(); ++c)
        width += m_grid->columnWidth(c);
    const int height = 2 * m_grid->frameWidth() + m_grid->horizontalHeader()->sizeHint().height() +
                       kNutrientCount * m_grid->verticalHeader()->defaultSectionSize();
    m_grid->setMinimumSize(width, height);
}

void Nahrungsmittel::buildMenus()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    layout()->setMenuBar(bar);

    QMenu* sort = bar->addMenu(QStringLiteral("&Sortieren"));
    sort->setObjectName(QStringLiteral("sortieren"));
    m_sortGroup = new QActionGroup(this);
    m_sortGroup->setExclusive(true);
    for (const SortItem& item : kSortItems) {
        QAction* a = sort->addAction(QString::fromUtf8(item.caption));
        a->setObjectName(QString::fromUtf8(item.objectName));
        a->setCheckable(true);
        m_sortGroup->addAction(a);
    }
    // The first entry is "keine". setChecked() does not send triggered, so choseSort() does not
    // run; the constructor sets the matching state in m_run.
    m_sortGroup->actions().constFirst()->setChecked(true);
    connect(m_sortGroup, &QActionGroup::triggered, this, &Nahrungsmittel::choseSort);

    QMenu* records = bar->addMenu(QStringLiteral("&Datensätze"));
    records->setObjectName(QStringLiteral("datensaetze"));
    QAction* edit = records->addAction(QStringLiteral("Nahrungsmittel editieren"));
    edit->setObjectName(QStringLiteral("nmed"));
    connect(edit, &QAction::triggered, this, &Nahrungsmittel::editFood);
    QAction* add = records->addAction(QStringLiteral("Nahrungsmittel hinzufügen"));
    add->setObjectName(QStringLiteral("nmhinzu"));
    connect(add, &QAction::triggered, this, &Nahrungsmittel::addFood);
    QAction* del = records->addAction(QStringLiteral("Nahrungsmittel löschen"));
    del->setObjectName(QStringLiteral("nmlösch"));
    connect(del, &QAction::triggered, this, &Nahrungsmittel::deleteFood);

    QAction* print = bar->addAction(QStringLiteral("D&rucken"));
    print->setObjectName(QStringLiteral("nd"));
    connect(print, &QAction::triggered, this, &Nahrungsmittel::printAtOnce);

    QMenu* help = bar->addMenu(QStringLiteral("Hilfe"));
    help->setObjectName(QStringLiteral("hilfe"));
    QAction* index = help->addAction(QStringLiteral("Index "));
    index->setObjectName(QStringLiteral("helper1"));
    connect(index, &QAction::triggered, this, &Nahrungsmittel::showHelp);

    QAction* preview = bar->addAction(QStringLiteral("Druckvorschau"));
    preview->setObjectName(QStringLiteral("druckvorschau"));
    // A print that fails ends quietly, as printFoodList() says.
    connect(preview, &QAction::triggered, this, [this] { printFoodList(m_run, m_foods, ReportOutput::Preview); });
}

QWidget* Nahrungsmittel::buildToolbar()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Picture1"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // One row of the button table. `command` is a member function without arguments, so connect()
    // can take it straight from the table and the checked flag of clicked is dropped.
    struct Tool {
        const char* name;
        const char* resource;
        const char* theme;
        QStyle::StandardPixmap fallback;
        const char* hint;
        void (Nahrungsmittel::*command)();
    };
    const Tool tools[] = {
        {"Command3D5", "hinzufuegen.png", "list-add", QStyle::SP_FileDialogNewFolder, "Neues Nahrungsmittel eingeben",
         &Nahrungsmittel::addFood},
        {"Command3D1", "editieren.png", "document-properties", QStyle::SP_FileDialogDetailedView,
         "Nahrungsmittel editieren", &Nahrungsmittel::editFood},
        {"Command3D6", "loeschen.png", "edit-delete", QStyle::SP_TrashIcon, "Nahrungsmittel löschen",
         &Nahrungsmittel::deleteFood},
        {"Command3D2", "drucken.png", "document-print", QStyle::SP_DriveFDIcon, "Druckt ausgewählte Nahrungsmittel aus",
         &Nahrungsmittel::printWithSetup},
        {"command3d3", "schliessen.png", "window-close", QStyle::SP_DialogCloseButton,
         "Verlassen der Nahrungsmitteldatenbank", &Nahrungsmittel::closeBrowser},
    };
    for (const Tool& t : tools) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QString::fromUtf8(t.name));
        b->setIcon(toolIcon(this, t.resource, t.theme, t.fallback));
        b->setIconSize(QSize(22, 22));
        b->setAutoRaise(false);
        const QString hint = QString::fromUtf8(t.hint);
        b->setToolTip(hint);
        setStatusHint(b, hint);
        connect(b, &QToolButton::clicked, this, t.command);
        row->addWidget(b);
        // A gap after the delete and print buttons sets the groups apart: editing, printing,
        // closing.
        if (qstrcmp(t.name, "Command3D6") == 0 || qstrcmp(t.name, "Command3D2") == 0)
            row->addSpacing(10);
    }
    row->addStretch();
    return panel;
}

// Stores the hint on the widget itself, where eventFilter() reads it when the pointer enters. A
// further widget needs only this call.
void Nahrungsmittel::setStatusHint(QWidget* w, const QString& text)
{
    w->setProperty("statusHint", text);
    w->installEventFilter(this);
}

// Serves the hinted buttons and the two text boxes. Only the keys it replaces return true; other
// events go on to the widget.
bool Nahrungsmittel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        // Widgets without a hint, such as the search box, give an invalid value and leave the
        // status text alone. The cast holds because the filter is installed on widgets only.
        const QVariant hint = watched->property("statusHint");
        if (hint.isValid() && static_cast<QWidget*>(watched)->isEnabled())
            m_host.setStatusText(hint.toString());
    } else if (event->type() == QEvent::MouseMove && watched == m_text1) {
        // The search box tracks the mouse itself, so a hint left by a button is cleared here for
        // it.
        m_host.setStatusText(QString());
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_text1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            searchByEnter();
            return true;
        }
        if (watched == m_text6 && key->text() == QLatin1String(".")) {
            // The amount is typed in the user's own number format: with a German locale, a point
            // from the number pad turns 1.5 into 1,5. insert() works at the cursor and keeps to
            // the length limit.
            m_text6->insert(QLocale().decimalPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Nahrungsmittel::closeEvent(QCloseEvent* event)
{
    // Takes the category window along and removes a hint that would otherwise stay in the main
    // window.
    if (m_category)
        m_category->close();
    m_host.setStatusText(QString());
    QWidget::closeEvent(event);
}

void Nahrungsmittel::mouseMoveEvent(QMouseEvent* event)
{
    m_host.setStatusText(QString());
    QWidget::mouseMoveEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Hooks

void Nahrungsmittel::setReferenceCell(Nutrient n, const QString& text)
{
    m_grid->item(gridRow(n), ReferenceColumn)->setText(text);
}

// Empties the column first, so that a missing table, a failed read or an unknown user leaves
// blanks rather than old values. Of these three only the failed read is reported.
void Nahrungsmittel::refreshReferenceColumn()
{
    for (int r = 0; r < kNutrientCount; ++r)
        m_grid->item(r, ReferenceColumn)->setText(QString());
    if (!m_users.hasUserTable())
        return;
    const Result<std::optional<RowValues>> found = m_users.findUser(m_run.currentUser);
    if (!found) {
        showDatabaseError(m_run.dialogs(), found.failure());
        return;
    }
    const std::optional<RowValues>& user = found.value();
    if (!user)
        return;
    Naehrwerte reference;
    for (Nutrient n : kAllNutrients)
        reference[n] = user->value(userdatenPosition(n)).toDouble();
    const NutrientTexts texts = referenceTexts(reference, m_units);
    for (Nutrient n : kAllNutrients)
        setReferenceCell(n, texts[index(n)]);
}

// A failed read leaves the column and the last totals as they were. The totals are also kept as
// numbers in m_todayTotals, so they can be marked again without another read.
void Nahrungsmittel::showTodayTotals()
{
    const Result<Naehrwerte> totals = m_intake.totals(m_run.currentUser, m_run.today);
    if (!totals) {
        showDatabaseError(m_run.dialogs(), totals.failure());
        return;
    }
    m_todayTotals = totals.value();
    m_haveTotals = true;
    setColumn(SumColumn, totalTexts(m_todayTotals, m_units));
    markTodayTotals();
}

void Nahrungsmittel::markTodayTotals()
{
    // A saved calculation may arrive after the first read of the totals has failed; there is
    // nothing to colour then.
    if (!m_haveTotals)
        return;
    for (Nutrient n : kAllNutrients) {
        // Compares with the reference in m_run, not with the texts of the reference column.
        const Rgb c = markColour(mark(n, m_todayTotals[n], m_run.reference[n], m_units));
        m_grid->item(gridRow(n), SumColumn)->setForeground(QColor(c.red, c.green, c.blue));
    }
}

// ---------------------------------------------------------------------------------------------
// Search

QString Nahrungsmittel::searchText() const
{
    return m_text1->text();
}

void Nahrungsmittel::setSearchText(const QString& text)
{
    m_text1->setText(text);
}

void Nahrungsmittel::clearList()
{
    // Only the names go: the shown food, its amount and m_shownRow stay, so an edit can still
    // follow. Signals are blocked so that emptying the list does not reach showSelected().
    const QSignalBlocker block(m_list);
    m_list->clear();
}

void Nahrungsmittel::focusSearchText()
{
    m_text1->setFocus();
}

void Nahrungsmittel::fillList(const QStringList& names)
{
    m_list->setUpdatesEnabled(false);
    {
        // Blocked so that filling the list shows no food by itself; callers that want one shown
        // call selectFirstEntry() afterwards.
        const QSignalBlocker block(m_list);
        m_list->clear();
        m_list->addItems(names);
    }
    m_list->setUpdatesEnabled(true);
}

void Nahrungsmittel::selectFirstEntry()
{
    // With single selection the current row is also selected, which sends the signal that shows
    // the food.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void Nahrungsmittel::searchByButton()
{
    report(search(true));
}

void Nahrungsmittel::searchByEnter()
{
    report(search(false));
}

// Runs the search for both the button and the Enter key. The button alone closes the category
// window and switches off Essen after a search without result. Only a database failure is
// returned; an empty result is told to the user here.
Status Nahrungsmittel::search(bool byButton)
{
    if (byButton && m_category)
        m_category->close();
    BusyPointer busy(m_run.dialogs());
    clearList();
    // An earlier search without result may have switched it off.
    m_essich->setEnabled(true);
    const Result<QStringList> found = runFoodSearch(m_run, m_foods, m_text1->text());
    if (!found)
        return found.failure(); // reported once the busy pointer is gone
    fillList(*found);
    if (m_list->count() == 0) {
        m_run.dialogs().message(QStringLiteral("Keinen Datensatz mit passendem Kriterium gefunden"),
                                QStringLiteral("Suchergebnis"), MsgIcon::Information);
        if (byButton)
            m_essich->setEnabled(false);
    } else {
        selectFirstEntry();
    }
    m_text1->setFocus();
    // Selected, so the next search text typed replaces this one at once.
    m_text1->selectAll();
    return {};
}

// The search that follows a change in the store. Unlike search() it says nothing about an empty
// result and leaves the focus where it is.
void Nahrungsmittel::refillList()
{
    clearList();
    m_essich->setEnabled(true);
    const Result<QStringList> found = runFoodSearch(m_run, m_foods, m_text1->text());
    if (!found) {
        showDatabaseError(m_run.dialogs(), found.failure());
        return;
    }
    fillList(*found);
    selectFirstEntry();
}

void Nahrungsmittel::openCategoryWindow()
{
    // The window is made once and shown again as long as it exists.
    if (!m_category) {
        m_category = new Kategorie1(this);
        connect(m_category, &Kategorie1::chosen, this, [this](const QString& value) {
            // A message in categorySearch() may let the user close the window first, so the
            // pointer is tested again before the close.
            categorySearch(value);
            if (m_category)
                m_category->close();
        });
    }
    m_category->show();
    centreOnScreen(m_category);
    m_category->raise();
    m_category->activateWindow();
}

void Nahrungsmittel::categorySearch(const QString& category)
{
    clearList();
    m_essich->setEnabled(true);
    // Joins the name criterion from the search box with the category. No entry is selected
    // afterwards, so the food shown before stays in view.
    const Result<QStringList> names =
        m_foods.categorySearch(foodNameCriterion(m_text1->text(), m_run.settings),
                               Criterion::like(QString::fromLatin1(kaltab::kCategoryField), category));
    if (!names) {
        showDatabaseError(m_run.dialogs(), names.failure());
        return;
    }
    fillList(*names);
    m_text1->setFocus();
    if (names->isEmpty()) {
        m_essich->setEnabled(false);
        m_text1->setFocus();
        m_run.dialogs().message(QStringLiteral("Keinen Datensatz gefunden"), kProgramTitle);
    }
}

// Only sets the order for later searches; the list on screen is not sorted again. "fettab" stores
// a descending clause on the field Fett in g, while "keine" just switches sorting off and leaves
// the last clause in place.
void Nahrungsmittel::choseSort(QAction* action)
{
    for (const SortItem& item : kSortItems) {
        if (action->objectName() != QString::fromUtf8(item.objectName))
            continue;
        if (!item.field) {
            m_run.foodListSorted = false;
        } else {
            m_run.foodListSorted = true;
            m_run.foodSortClause = SortClause{QString::fromUtf8(item.field), item.ascending}.toString();
        }
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Showing a food

void Nahrungsmittel::showSelected()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    showFood(selected.constFirst()->text());
}

// Empties the quantity labels, the amount and the chosen column, and leaves no row for the editor
// or a delete to act on.
void Nahrungsmittel::clearShownFood()
{
    m_shown.reset();
    m_shownRow.reset();
    m_shownRowDeleted = false;
    for (QLabel* l : {m_label1, m_label2, m_label6, m_label7})
        l->clear();
    setChosen(NutrientTexts{});
    const QSignalBlocker block(m_text6);
    m_text6->clear();
}

void Nahrungsmittel::showFood(const QString& name)
{
    // A failed lookup leaves the former food on screen, while a name that is not found clears it.
    const Result<std::optional<RowValues>> found = m_foods.findByName(name);
    if (!found) {
        showDatabaseError(m_run.dialogs(), found.failure());
        return;
    }
    const std::optional<RowValues>& row = *found;
    if (!row) {
        clearShownFood();
        return;
    }
    const ShownFood food = ShownFood::fromRow(*row, m_units);
    m_shown = food;
    m_shownRow = row->id();
    m_shownRowDeleted = false;
    m_label6->setText(food.unitMark());
    m_label7->setText(food.unitMark());
    m_label2->setText(food.unit);
    m_label1->setText(food.usualText);
    // A quantity that is no number must not leave the previous food's values in the column.
    setChosen(NutrientTexts{});
    {
        // Blocked, because recompute() below must run once in either case: setting the same amount
        // again would send no signal, and a different one would compute twice.
        const QSignalBlocker block(m_text6);
        m_text6->setText(m_label1->text());
    }
    recompute();
    // recompute() skips recipes; their column holds the portion values whatever the amount says.
    if (food.recipe)
        setChosen(portionTexts(food));
}

void Nahrungsmittel::recompute()
{
    if (!m_shown || m_shown->recipe)
        return;
    // chosenTexts() gives nothing for an amount that is no number; the column then keeps the
    // values of the last valid amount, which is why eat() checks the text again.
    if (std::optional<NutrientTexts> texts = chosenTexts(*m_shown, m_text6->text()))
        setChosen(*texts);
}

void Nahrungsmittel::spin(bool up)
{
    QString name = m_shown ? m_shown->name : QString();
    // The selected entry goes before the shown food, as the two can differ after a failed lookup.
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty())
        name = selected.constFirst()->text();
    // Without a next amount the text stays. A new one reaches the value column through
    // recompute().
    if (std::optional<QString> next = spinStep(name, m_text6->text(), m_label1->text(), up))
        m_text6->setText(*next);
}

void Nahrungsmittel::setColumn(int column, const NutrientTexts& texts)
{
    // `texts` is indexed by nutrient and the grid is in browser order; gridRow() translates
    // between them.
    for (Nutrient n : kAllNutrients)
        m_grid->item(gridRow(n), column)->setText(texts[index(n)]);
}

void Nahrungsmittel::setChosen(const NutrientTexts& texts)
{
    setColumn(ChosenColumn, texts);
}

// Reads the column back as text, so what eat() records comes from the values the user sees.
NutrientTexts Nahrungsmittel::chosenColumn() const
{
    NutrientTexts texts;
    for (Nutrient n : kAllNutrients)
        texts[index(n)] = m_grid->item(gridRow(n), ChosenColumn)->text();
    return texts;
}

// ---------------------------------------------------------------------------------------------
// Eat, delete, print, editor, help, close

void Nahrungsmittel::eat()
{
    guarded([this] {
        // Comes first, because both the entry and the test in the intakeAdded handler use
        // m_run.today.
        m_run.refreshToday();
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        // Stays empty without a selection or when buildIntakeEntry() gives none; both lead to the
        // same notice.
        std::optional<IntakeEntry> entry;
        if (!selected.isEmpty()) {
            const EatInput input{selected.constFirst()->text(), m_text6->text(), m_label2->text(), chosenColumn()};
            // The shown values belong to the last quantity that was a number: a record with
            // another amount in its text would not agree with them.
            if (storedFromShown(input.shown, m_units) && !eatableQuantity(input.name, input.quantityText)) {
                m_run.dialogs().message(QStringLiteral("Fehlende oder falsche Mengenangabe !!"), kProgramTitle);
                return;
            }
            entry = buildIntakeEntry(input, m_units, m_run.currentUser, m_run.today);
        }
        if (!entry) {
            m_run.dialogs().message(QStringLiteral("Sie müssen zuerst ein Nahrungsmittel auswählen"),
                                    QStringLiteral("Fehler"), MsgIcon::Exclamation);
            return;
        }
        // Today's totals follow through the store's intakeAdded.
        if (const Status added = m_intake.append(*entry); !added)
            showDatabaseError(m_run.dialogs(), added.failure());
    });
}

// The selection only opens the way; what is removed is the food on screen, by its id in
// m_shownRow.
void Nahrungsmittel::deleteFood()
{
    const QString notSelected = QStringLiteral("Sie müssen erst einen Datensatz auswählen");
    if (m_list->selectedItems().isEmpty()) {
        showDatabaseError(m_run.dialogs(), notSelected);
        return;
    }
    if (m_run.dialogs().message(QStringLiteral("Wollen Sie die Daten wirklich löschen"), kProgramTitle, MsgIcon::Stop,
                                MsgButtons::YesNo) != MsgResult::Yes)
        return;
    // Without autorefresh the name of a deleted food stays in the list and may still be selected.
    // This flag catches a second delete; showing a food resets it.
    if (m_shownRowDeleted) {
        showDatabaseError(m_run.dialogs(), notSelected);
        return;
    }
    // Without a shown row the failure is made here, so it shares the notices below with the
    // failures of the store.
    const Status removed =
        m_shownRow ? m_foods.remove(*m_shownRow) : Status(Failure{DbErrorKind::NoCurrentRecord, QString()});
    if (!removed) {
        // A food that is gone has its own notices.
        if (removed.failure().kind == DbErrorKind::NoCurrentRecord)
            showDatabaseError(m_run.dialogs(), QStringLiteral("Kein Datensatz zum löschen vorhanden"));
        else if (removed.failure().kind == DbErrorKind::RecordDeleted)
            showDatabaseError(m_run.dialogs(), notSelected);
        else
            showDatabaseError(m_run.dialogs(), removed.failure());
        return;
    }
    // Nothing of the deleted food stays on screen; a second delete still finds it gone.
    clearShownFood();
    // Must come after clearShownFood(), which resets the flag.
    m_shownRowDeleted = true;
    if (m_run.settings.autorefreshOn()) {
        // Unlike refillList() this selects nothing, so no other food takes the place of the
        // deleted one on screen.
        clearList();
        const Result<QStringList> found = runFoodSearch(m_run, m_foods, m_text1->text());
        if (found)
            fillList(*found);
        else
            showDatabaseError(m_run.dialogs(), found.failure());
        m_text1->setFocus();
    }
}

void Nahrungsmittel::printWithSetup()
{
    // Without a confirmed setup nothing is printed; after it the way is the same as for the menu's
    // Drucken.
    if (!m_run.dialogs().printerSetup(m_run.printer))
        return;
    printAtOnce();
}

void Nahrungsmittel::printAtOnce()
{
    BusyPointer busy(m_run.dialogs());
    printFoodList(m_run, m_foods); // a print that fails ends quietly
}

// Passes no id when adding, after a delete or while no food is shown. Hinzudat1::openChange()
// answers a missing id with a notice and a disabled button.
void Nahrungsmittel::openEditor(bool changeMode)
{
    // Change acts on the food shown last.
    std::optional<qint64> shown;
    if (changeMode && !m_shownRowDeleted)
        shown = m_shownRow;
    m_host.openFoodEditor(changeMode, shown);
}

void Nahrungsmittel::editFood()
{
    openEditor(true);
}

void Nahrungsmittel::addFood()
{
    openEditor(false);
}

void Nahrungsmittel::showHelp()
{
    m_run.help().showHelp(m_run.dataPath(QStringLiteral("kostmo.hlp")), QStringLiteral("index"));
}

void Nahrungsmittel::closeBrowser()
{
    if (m_category)
        m_category->close();
    // The close button's own hint may be on show at this point and would stay in the main window.
    m_host.setStatusText(QString());
    closeChildWindow(this);
}

} // namespace kostmo
