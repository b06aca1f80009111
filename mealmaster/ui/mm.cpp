// The Meal-Master window mm.
#include "mealmaster/ui/mm.h"

#include "core/categories.h"
#include "mealmaster/mmentry.h"
#include "mealmaster/mmimport.h"
#include "mealmaster/mmprint.h"
#include "mealmaster/mmrecent.h"
#include "mealmaster/mmwriter.h"
#include "mealmaster/ui/mmcollection.h"
#include "mealmaster/ui/mmimplist.h"
#include "mealmaster/ui/mmloesch.h"
#include "nutrition/ui/childclose.h"
#include "platform/dberror.h"
#include "platform/dbfailure.h"
#include "platform/numbers.h"
#include "platform/ui/combos.h"

#include "ui_mm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kostmo {

namespace {

// Drives the window that searches a Meal-Master collection, shows one recipe at a time and starts
// its editing, printing, deletion, import and export. A search fills m_result with ids and titles;
// the title box lists the titles, and m_shown holds the id of the record on display, which editing
// and printing use. Deleting, copying and exporting work on the ids in m_result. A change in the
// store starts a new search unless m_quiet is above zero, so the window's bulk operations raise
// that counter around their work. Imports, chosen or dropped, run one at a time under m_importing
// and m_takingFiles, while dropped files wait in m_waiting.
const QString kCaption = QStringLiteral("Meal Master Rezepte");
const QString kCaptionClosed = QStringLiteral("Meal-Master Rezepte");
const QString kCaptionOpen = QStringLiteral("Meal-Master Rezepte: ");
const QString kNoCollection = QStringLiteral("Sie haben noch keine Meal-Master Datenbank ausgewählt");
// Dynamic property that carries a button's status text. eventFilter() looks for it, so a widget
// without it leaves the status line alone.
const char* const kStatusProperty = "statusHint";

// QFont holds just the request; QFontInfo tells which font the system resolved it to, so the test
// for a fixed pitch has to go through the latter.
QFont ingredientFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Without Courier New the system's fixed-pitch font keeps the two columns aligned.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

// A record without a number gives an empty field, while a stored 0 shows as "0".
QString servingsText(const std::optional<int>& servings)
{
    return servings ? QString::number(*servings) : QString();
}

// Directions are stored with CR LF; the display wants plain line feeds.
QString displayText(QString text)
{
    // The pairs go first: with lone CRs replaced first, "a\r\nb" would become "a\n\nb" and show an
    // extra blank line. A CR still left after this step stands alone and becomes a line feed of
    // its own.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Combo1 drops its list below the box: as a popup over the box the style measures every title
// each time the list opens.
class TitleBoxStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        // Other hints pass through to the base style, so the placement of the list is the one
        // thing changed here.
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

Mm::Mm(RunState& run, UserStore& users, MmStore& store, QWidget* parent)
    : QWidget(parent), m_run(run), m_users(users), m_store(store), ui(std::make_unique<Ui::Mm>())
{
    ui->setupUi(this);
    setWindowTitle(kCaption);
    // The menus, with their actions and the recent collections, are built in code.
    buildMenus(ui->layout);

    m_body = ui->body;
    m_titles = ui->Combo1;
    m_categories = ui->Text3;
    m_servings = ui->Label2;
    m_count = ui->Label1;
    m_ingredients = ui->List1;
    m_directions = ui->Text1;
    m_titleSearch = ui->Text2;
    // The two arrays pair up by index: check box i decides whether the text of category box i
    // becomes a criterion in search().
    m_categoryChecks = {ui->Check3D1, ui->Check3D2, ui->Check3D3};
    m_categoryBoxes = {ui->Combo2, ui->Combo3, ui->Combo4};
    m_directionsCheck = ui->checkzutat;
    m_directionsSearch = ui->Text7;
    m_searchButton = ui->Command3D2;
    m_markButton = ui->Command3D7;
    m_importFrame = ui->Frame1;
    m_importLabel = ui->Label4;
    m_importProgress = ui->ProgressBar1;
    m_importStop = ui->Command1;

    // Combo1: its own model, list and style.
    m_titleModel = new QStringListModel(m_titles);
    // Refilling the list means swapping the model's string list in one go, not adding rows to the
    // box. markRecipes() reads the same string list back for the mark list.
    m_titles->setModel(m_titleModel);
    auto* titleStyle = new TitleBoxStyle;
    // A widget does not take ownership of a style given to setStyle(); the parent set here is what
    // frees it.
    titleStyle->setParent(m_titles);
    m_titles->setStyle(titleStyle);
    // A hundred thousand titles: no measuring of every title for the box or its list.
    auto* titleView = new QListView(m_titles);
    titleView->setUniformItemSizes(true);
    m_titles->setView(titleView);

    // The ingredients are in a fixed-pitch font, 80 columns wide.
    m_ingredients->setFont(ingredientFont());
    // Measured with the font just set, so this has to follow setFont(). With letters 8 pixels wide
    // the minimum is 80 * 8 + 30 = 670 pixels.
    m_ingredients->setMinimumWidth(
        QFontMetrics(m_ingredients->font()).horizontalAdvance(QString(80, QLatin1Char('M'))) + 30);

    // Return or Enter in either search field starts the search from eventFilter().
    m_titleSearch->installEventFilter(this);
    m_directionsSearch->installEventFilter(this);
    const QStringList& categories = recipeCategories();
    for (QComboBox* box : m_categoryBoxes) {
        box->addItems(categories);
        keepTypedCase(box);
        box->setCurrentIndex(0);
    }

    // The picture buttons' icons, and the texts the status line shows while the mouse is over them.
    QToolButton* print = ui->Command3D1;
    QToolButton* edit = ui->Command3D3;
    QToolButton* add = ui->Command3D4;
    QToolButton* close = ui->Command3D8;
    print->setIcon(QIcon(QStringLiteral(":/icons/drucken.png")));
    edit->setIcon(QIcon(QStringLiteral(":/icons/editieren.png")));
    add->setIcon(QIcon(QStringLiteral(":/icons/hinzufuegen.png")));
    m_markButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    close->setIcon(QIcon(QStringLiteral(":/icons/schliessen.png")));
    // The close button is not in this list, so entering it sets no text.
    const std::pair<QToolButton*, QString> statusTexts[] = {
        {print, QStringLiteral("Ausdruck des aktuellen Rezeptes")},
        {edit, QStringLiteral("Editieren des aktuellen Rezeptes")},
        {add, QStringLiteral("Erstellen eines neuen Rezeptes im Meal-Master Format")},
        {m_markButton, QStringLiteral("Rezepte zum löschen, bzw. exportieren markieren")}};
    for (const auto& [b, status] : statusTexts) {
        b->setProperty(kStatusProperty, status);
        b->installEventFilter(this);
    }

    // The import status, shown only while a whole file is being imported.
    m_importProgress->setRange(0, 1000);
    m_importFrame->hide();

    connect(m_searchButton, &QPushButton::clicked, this, &Mm::search);
    // setTitles() and clearTitles() block the box's signals, so a refill of the list does not end
    // up in showChosenTitle().
    connect(m_titles, &QComboBox::currentIndexChanged, this, &Mm::showChosenTitle);
    connect(ui->Command3D5, &QPushButton::clicked, this, &Mm::importFile);
    connect(ui->Command3D6, &QPushButton::clicked, this, &Mm::exportResult);
    connect(print, &QToolButton::clicked, this, [this] { printRecipe(ReportOutput::Printer); });
    connect(edit, &QToolButton::clicked, this, &Mm::editRecipe);
    connect(add, &QToolButton::clicked, this, &Mm::newRecipe);
    connect(m_markButton, &QToolButton::clicked, this, &Mm::markRecipes);
    connect(close, &QToolButton::clicked, this, &Mm::closeWindow);
    // The click sets a flag and nothing more. The progress callbacks of the import and of the
    // index build process events and then return the flag's negation, which is how a click gets
    // through while the work occupies this thread.
    connect(m_importStop, &QPushButton::clicked, this, [this] { m_stopImport = true; });
    // A change signalled while the constructor still runs starts no search, because storeChanged()
    // requires the window to be visible.
    connect(&m_store, &MmStore::changed, this, &Mm::storeChanged);

    // The collection stays open while the window is closed; otherwise the remembered one opens.
    if (!m_store.isOpen()) {
        // A remembered collection that fails to open is passed over without a message, unlike in
        // openCollection(); the window then starts without one.
        const QString remembered = rememberedCollection(m_users, m_run.lastMealMaster);
        if (!remembered.isEmpty() && m_store.open(remembered).ok()) {
            m_run.mealMasterOpened << remembered;
            rememberRecentCollection(m_run.iniFile(), remembered);
        }
    }
    updateCaption();
    updateRecentMenu();

    // Files dropped anywhere on the window are imported, also over a text box that takes dropped text.
    setAcceptDrops(true);
    // The search covers the whole widget tree as it stands now, so this has to come after
    // setupUi() and the menus. A control added later would need the filter installed separately.
    const auto controls = findChildren<QWidget*>();
    for (QWidget* control : controls) {
        // The search fields may have the filter already. Qt moves a filter that is installed a
        // second time instead of adding it twice, so their events still pass through once.
        if (control->acceptDrops())
            control->installEventFilter(this);
    }
    // A collection of an older version gets its search index once the window shows.
    QTimer::singleShot(0, this, &Mm::buildSearchIndex);
}

Mm::~Mm()
{
    // Both lists are created without a parent widget, so they have to be deleted here. The guarded
    // pointers read as null when a list has already gone.
    if (m_markList)
        delete m_markList.data();
    if (m_importList) {
        // Deleting the list emits destroyed, and the handler connected in openImportList() would
        // then use m_waiting and post a timer for a window that is itself being torn down.
        // Disconnecting first keeps it from running.
        disconnect(m_importList, nullptr, this, nullptr);
        delete m_importList.data();
    }
}

void Mm::buildMenus(QVBoxLayout* layout)
{
    auto* bar = new QMenuBar(this);
    m_menuBar = bar;
    bar->setObjectName(QStringLiteral("menuBar"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (Mm::*command)()) {
        QAction* a = menu->addAction(caption);
        // Some names hold umlauts, such as "dböffnen", so the narrow strings are read as UTF-8.
        a->setObjectName(QString::fromUtf8(name));
        connect(a, &QAction::triggered, this, command);
        return a;
    };
    QMenu* dbs = bar->addMenu(QStringLiteral("&Datenbank"));
    dbs->setObjectName(QStringLiteral("dbs"));
    item(dbs, "datneu", QStringLiteral("Datenbank neu anlegen "), &Mm::newDatabase);
    item(dbs, "dböffnen", QStringLiteral("Datenbank öffnen"), &Mm::openDatabase);
    item(dbs, "dbschließen", QStringLiteral("Datenbank schließen"), &Mm::closeDatabase);
    item(dbs, "filterlösch", QStringLiteral("Gefilterte löschen"), &Mm::deleteFiltered);
    item(dbs, "gefiltschreiben", QStringLiteral("Gefilterte in Datenbank schreiben"), &Mm::copyFiltered);
    // The collections opened last, newest first.
    m_recentSeparator = dbs->addSeparator();
    // The entries are made once and reused: updateRecentMenu() shows, hides and relabels them. The
    // path sits in the action's data and is read at the click, so the connection stays valid when
    // the list changes order.
    for (int i = 0; i < kRecentCollections; ++i) {
        QAction* recent = dbs->addAction(QString());
        recent->setObjectName(QStringLiteral("zuletzt%1").arg(i + 1));
        connect(recent, &QAction::triggered, this, [this, recent] { openCollection(recent->data().toString()); });
        m_recent.push_back(recent);
    }
    // A file that went away meanwhile is not offered.
    connect(dbs, &QMenu::aboutToShow, this, &Mm::updateRecentMenu);
    QMenu* mme = bar->addMenu(QStringLiteral("&Rezept "));
    mme->setObjectName(QStringLiteral("mme"));
    item(mme, "mmedit", QStringLiteral("&Editieren"), &Mm::editRecipe);
    item(mme, "mmneu1", QStringLiteral("&Neu"), &Mm::newRecipe);
    // Only the mark button waits for the first search.
    item(mme, "mmmark", QStringLiteral("Rezepte &markieren"), &Mm::markRecipes);
    // Not made with item(), which takes member functions without parameters: printRecipe() has to
    // be told whether to preview or print.
    QAction* preview = mme->addAction(QStringLiteral("Druckvorschau"));
    preview->setObjectName(QStringLiteral("druckvorschau"));
    connect(preview, &QAction::triggered, this, [this] { printRecipe(ReportOutput::Preview); });
    QMenu* helfen = bar->addMenu(QStringLiteral("&Hilfe"));
    helfen->setObjectName(QStringLiteral("helfen"));
    item(helfen, "helpen", QStringLiteral("Index "), &Mm::openHelp);
    layout->setMenuBar(bar);
}

// The status line is reached through a callback that may be unset; the text is then dropped.
void Mm::setStatus(const QString& text)
{
    if (m_status)
        m_status(text);
}

// One filter serves the controls that take drops, the buttons with status texts and the two search
// fields. It swallows an event in two cases: a drag or drop that carries usable files, and Return
// or Enter in a search field. Anything else, such as text dragged into a field, goes on to the
// control.
bool Mm::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) &&
        takeDrop(event))
        return true;
    if (event->type() == QEvent::Enter) {
        // Widgets without the property give an invalid value and are skipped. The cast holds
        // because the property is set on tool buttons in the constructor. A disabled button, such
        // as the mark button before it is enabled by a search, shows no text.
        const QVariant hint = watched->property(kStatusProperty);
        if (hint.isValid() && static_cast<QWidget*>(watched)->isEnabled())
            setStatus(hint.toString());
    } else if (event->type() == QEvent::KeyPress && (watched == m_titleSearch || watched == m_directionsSearch)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Clears the text a button put into the status line once the mouse moves over the window itself.
void Mm::mouseMoveEvent(QMouseEvent* event)
{
    setStatus(QString());
    QWidget::mouseMoveEvent(event);
}

void Mm::closeEvent(QCloseEvent* event)
{
    // Closing while an import runs stops it after the current recipe; the window closes after.
    if (m_importing) {
        // The progress callback returns false the next time it looks at this flag. The close is
        // refused because the import or index build is still on the call stack below this event
        // and goes on using the window's widgets.
        m_stopImport = true;
        event->ignore();
        return;
    }
    setStatus(QString());
    QWidget::closeEvent(event);
}

// Three titles are possible: the path while a collection is open, kCaption as long as none has
// been opened or tried, and kCaptionClosed afterwards. The second case is recognised by the title
// itself, which is why openCollection() and closeDatabase() set a different title before they call
// this.
void Mm::updateCaption()
{
    if (m_store.isOpen())
        setWindowTitle(kCaptionOpen + m_store.path());
    else if (windowTitle() != kCaption)
        setWindowTitle(kCaptionClosed);
    // Inside an MDI area the subwindow frame carries the visible title, so it is copied there.
    // With another parent, or none, the window's own title is enough.
    if (auto* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->setWindowTitle(windowTitle());
}

Mmloesch* Mm::markList() const
{
    return m_markList.data();
}

Mmimplist* Mm::importList() const
{
    return m_importList.data();
}

// On false the message has already been shown, so callers just return.
bool Mm::requireCollection(const QString& message)
{
    if (m_store.isOpen())
        return true;
    showDatabaseError(m_run.dialogs(), message);
    return false;
}

// --- Databases --------------------------------------------------------------------------------

void Mm::newDatabase()
{
    BusyPointer busy(m_run.dialogs());
    FileRequest request;
    request.title = QStringLiteral("Datenbnank neu anlegen");
    request.filter = QStringLiteral("MM Datenbanken (*.mdb)|*.mdb");
    request.filterIndex = 1;
    // An existing file is never replaced here: no question whether to, only the refusal below.
    request.confirmOverwrite = false;
    const std::optional<QString> path = m_run.dialogs().saveFile(request);
    if (!path || path->trimmed().isEmpty())
        return;
    // "Datenbank öffnen" lists *.mdb: a name typed without it gets it.
    QString file = *path;
    // "neu" becomes "neu.mdb", while "NEU.MDB" stays as typed because the comparison ignores case.
    // A path that ends in a separator has no file name and goes to create() unchanged, whose
    // status then decides.
    if (!QFileInfo(file).fileName().isEmpty() && !file.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive))
        file += QStringLiteral(".mdb");
    const MmStatus status = MmStore::create(file);
    // Success and an invalid name both end without a message. The new database is not opened here;
    // the collection in use stays open.
    if (status.ok() || status.code == MmStatus::InvalidName)
        return;
    showDatabaseError(m_run.dialogs(), status.message);
}

void Mm::openDatabase()
{
    FileRequest request;
    request.title = QStringLiteral("Access Datenbank für Meal-Master Rezepte öffnen ");
    request.filter = QStringLiteral("MM Datenbanken (*.mdb)|*.mdb");
    request.filterIndex = 1;
    request.initialDir = m_run.programDir;
    request.mustExist = true;
    const std::optional<QString> path = m_run.dialogs().openFile(request);
    if (!path || path->isEmpty())
        return;
    openCollection(*path);
}

// Used by the open dialog and by the entries of the recent list. Whether opening succeeds or
// fails, the previous search result is dropped.
void Mm::openCollection(const QString& path)
{
    // The path is remembered even when opening it fails.
    if (const Status remembered = rememberCollection(m_users, m_run.lastMealMaster, path); !remembered)
        showDatabaseError(m_run.dialogs(), remembered.failure());
    setWindowTitle(kCaptionOpen + path);
    const MmStatus status = m_store.open(path);
    if (status.ok()) {
        m_run.mealMasterOpened << path;
        // The ids in m_result belong to the collection open until now. Kept, they would point a
        // deletion, copy or export at unrelated records of the new one.
        m_hasResult = false;
        m_result = {};
        updateCaption();
        // Quietly: a settings file that cannot be written only loses the list.
        rememberRecentCollection(m_run.iniFile(), path);
        updateRecentMenu();
        buildSearchIndex();
        return;
    }
    m_hasResult = false;
    m_result = {};
    setWindowTitle(kCaptionClosed);
    // Should the store hold an open collection after the failed attempt, this puts its path back
    // into the title; otherwise the closed title set just before stays.
    updateCaption();
    // The additional Cancel button changes the message box alone: the answer is not used, and the
    // function ends the same way.
    const MsgButtons buttons = status.code == MmStatus::NotAccess ? MsgButtons::OkCancel : MsgButtons::Ok;
    showDatabaseError(m_run.dialogs(), status.message, buttons);
}

void Mm::updateRecentMenu()
{
    const QStringList recent = recentCollections(m_run.iniFile());
    for (int i = 0; i < int(m_recent.size()); ++i) {
        QAction* action = m_recent[size_t(i)];
        const bool used = i < recent.size();
        action->setVisible(used);
        // Entries beyond the end of the list are hidden and lose their path as well, so no stale
        // path stays behind a hidden entry.
        action->setData(used ? recent[i] : QString());
        QString shown = used ? QDir::toNativeSeparators(recent[i]) : QString();
        // A single ampersand in a menu text marks the next character as the shortcut, so those in
        // the path are doubled: "A&B" becomes "A&&B" and shows as "A&B".
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The ampersand before the number makes the digit the shortcut key. The number is filled
        // in before the path, so a path that happens to contain "%1" is not altered by it.
        action->setText(used ? QStringLiteral("&%1 %2").arg(i + 1).arg(shown) : QString());
    }
    m_recentSeparator->setVisible(!recent.isEmpty());
}

void Mm::closeDatabase()
{
    // There are three outcomes: a failure, false when nothing was open, and true when the
    // collection was closed. The title, the result and the display are reset after the last one
    // alone; the other two leave the window as it was.
    const Result<bool> closed = m_store.close();
    if (!closed) {
        showDatabaseError(m_run.dialogs(), closed.failure());
        return;
    }
    if (!*closed) {
        showDatabaseError(m_run.dialogs(), QStringLiteral("Es ist keine Datenbank geöffnet"));
        return;
    }
    setWindowTitle(kCaptionClosed);
    updateCaption();
    m_hasResult = false;
    m_result = {};
    clearTitles();
    m_titleSearch->clear();
    clearDisplays();
}

// --- Search and display -----------------------------------------------------------------------

void Mm::clearTitles()
{
    // Emptying the model changes the current index, which would otherwise call showChosenTitle()
    // in the middle of the reset.
    const QSignalBlocker block(m_titles);
    m_titleModel->setStringList({});
    m_count->clear();
    // With no title listed, no record counts as shown, so editing and printing have nothing to act
    // on until a search or a choice sets the id again. m_result is untouched here; callers that
    // want it gone reset it themselves.
    m_shown.reset();
}

void Mm::clearTitleBox()
{
    clearTitles();
}

void Mm::clearDisplays()
{
    m_ingredients->clear();
    m_directions->clear();
    m_servings->clear();
    m_categories->clear();
}

void Mm::setTitles(MmTitleList titles)
{
    m_result = std::move(titles);
    // Selecting row 0 below would otherwise run showChosenTitle(), which looks the record up again
    // by its title. search() shows the first record itself, by its id.
    const QSignalBlocker block(m_titles);
    m_titleModel->setStringList(m_result.titles);
    m_titles->setCurrentIndex(m_result.size() > 0 ? 0 : -1);
    m_count->setText(QString::number(m_result.size()));
}

// The old list goes first, then come the search and the reading of the first hit, and the new
// result is taken over last. A failure in either step therefore leaves an empty title list and an
// empty m_result, not half of a new result.
void Mm::search()
{
    BusyPointer busy(m_run.dialogs());
    m_ingredients->clear();
    clearTitles();
    m_result = {}; // the previous result goes before the next one is made
    if (!m_store.isOpen()) {
        showDatabaseError(m_run.dialogs(), kNoCollection);
        return;
    }
    MmSearch criteria;
    criteria.title = m_titleSearch->text();
    // A category or a directions text counts only while its box is ticked; otherwise the criterion
    // keeps its initial value. The title text is passed on in any case, also when it is empty.
    for (int i = 0; i < 3; ++i) {
        if (m_categoryChecks[i]->isChecked())
            criteria.categories[i] = m_categoryBoxes[i]->currentText();
    }
    if (m_directionsCheck->isChecked())
        criteria.directions = m_directionsSearch->text();
    criteria.autojoker = m_run.settings.autojoker;

    Result<MmTitleList> searched = m_store.search(criteria);
    if (!searched) {
        showDatabaseError(m_run.dialogs(), searched.failure());
        return;
    }
    MmTitleList found = std::move(searched).value();
    std::optional<MmRecord> first;
    if (found.size() > 0) {
        const Result<std::optional<MmRecord>> read = m_store.record(found.ids.front());
        if (!read) {
            showDatabaseError(m_run.dialogs(), read.failure());
            return;
        }
        first = *read;
    }
    m_hasResult = true;
    // A completed search is enough to enable the mark button, even one without hits.
    m_markButton->setEnabled(true);
    if (found.size() == 0) {
        m_result = {};
        m_titleSearch->clear();
        clearDisplays();
        m_count->setText(QStringLiteral("0"));
        m_run.dialogs().message(QStringLiteral("Keinen Datensatz gefunden"), kProgramTitle);
        m_titleSearch->setFocus();
        return;
    }
    // Taken before the move below, after which the ids can no longer be relied on in found.
    const qint64 firstId = found.ids.front();
    setTitles(std::move(found));
#ifdef __GLIBC__
    // What the search needed meanwhile goes back to the system: repeated searches stay the size
    // of their result.
    malloc_trim(0);
#endif
    // Empty when the first hit was deleted between the search and the reading. The titles are then
    // listed, but m_shown stays unset.
    if (first) {
        m_shown = firstId;
        // Over the whole table the list ends at the first empty field, else every filled field shows.
        showRecord(*first, criteria.wholeTable());
    }
}

// For the fields "1 Ei", "", "2 Zwiebeln" the list shows just the first when stopAtFirstEmpty is
// set, and the first and third when it is not.
void Mm::showRecord(const MmRecord& record, bool stopAtFirstEmpty)
{
    m_ingredients->clear();
    for (const QString& ingredient : record.ingredients) {
        if (ingredient.isEmpty()) {
            if (stopAtFirstEmpty)
                break;
            continue;
        }
        m_ingredients->addItem(ingredient);
    }
    m_directions->setPlainText(displayText(record.directions));
    m_categories->setText(record.categories);
    m_servings->setText(servingsText(record.servings));
}

void Mm::showChosenTitle(int index)
{
    // The index is -1 when the box has no selection, and then there is nothing to look up.
    if (index < 0 || index >= m_titleModel->rowCount())
        return;
    const QString title = m_titleModel->index(index).data().toString();
    m_ingredients->clear();
    if (!m_store.isOpen()) {
        showDatabaseError(m_run.dialogs(), kNoCollection);
        return;
    }
    // Equal titles: the first in index order is the one shown.
    const Result<std::optional<qint64>> id = m_store.findTitle(title);
    if (!id) {
        showDatabaseError(m_run.dialogs(), id.failure());
        return;
    }
    // A title that is not found is turned into a successful but empty result, so the checks below
    // treat it like a record that has gone: m_shown is reset and no message appears.
    const Result<std::optional<MmRecord>> record =
        *id ? m_store.record(**id) : Result<std::optional<MmRecord>>(std::optional<MmRecord>());
    if (!record) {
        showDatabaseError(m_run.dialogs(), record.failure());
        return;
    }
    if (!*record) {
        m_shown.reset();
        return;
    }
    m_shown = *id;
    showRecord(**record, false);
}

// m_quiet is a counter and not a flag, because quiet spans can overlap, such as one of the mark
// list and one of the import list. Searching on changes resumes when the last of them has ended.
void Mm::storeChanged()
{
    if (m_quiet == 0 && m_run.settings.autorefreshOn() && m_store.isOpen() && isVisible())
        search();
}

// --- Recipes ----------------------------------------------------------------------------------

void Mm::editRecipe()
{
    if (!requireCollection(kNoCollection))
        return;
    // m_shown is unset after clearTitles(), and also when a chosen title had no record any more.
    if (!m_shown || m_titles->currentText().isEmpty()) {
        m_run.dialogs().message(QStringLiteral("Kein Datensatz zum editieren vorhanden"), kProgramTitle);
        return;
    }
    // The editor is opened through a callback, which gets the id of the shown record; while none
    // is set, nothing happens.
    if (m_editRecipe)
        m_editRecipe(*m_shown);
}

// Unlike editing, this asks neither for an open collection nor for a shown record.
void Mm::newRecipe()
{
    if (m_newRecipe)
        m_newRecipe();
}

void Mm::markRecipes()
{
    BusyPointer busy(m_run.dialogs());
    // The list is made once and reused. Connecting at creation and not on each call matters: a
    // second connection would raise m_quiet twice for one piece of work and search twice after it.
    if (!m_markList) {
        m_markList = new Mmloesch(m_run, m_store);
        connect(m_markList, &Mmloesch::workStarted, this, [this] { ++m_quiet; });
        // Changes signalled during the work were held back by m_quiet, so the refresh is made up
        // for here, once, and only if something was deleted.
        connect(m_markList, &Mmloesch::workFinished, this, [this](bool deleted) {
            --m_quiet;
            if (deleted && m_run.settings.autorefreshOn())
                search();
        });
    }
    // Filled anew on every call, since a search may have replaced the titles and the result in the
    // meantime.
    m_markList->fill(m_titleModel->stringList(), m_result);
    m_markList->open();
}

void Mm::deleteFiltered()
{
    update();
    BusyPointer busy(m_run.dialogs());
    if (!requireCollection(kNoCollection))
        return;
    if (!m_hasResult || m_result.size() == 0) {
        m_run.dialogs().message(QStringLiteral("Kein Datensatz zum Löschen vorhanden"), kProgramTitle);
        return;
    }
    // Without this, changes signalled during the deletion could start searches that replace
    // m_result while its ids are in use. After a success, search() below runs once, whatever the
    // Autorefresh setting says.
    ++m_quiet;
    const Result<int> removedMany = m_store.removeMany(m_result.ids);
    --m_quiet;
    if (!removedMany) {
        // A commit still being written has its own text and asks.
        if (removedMany.failure().kind == DbErrorKind::FileInUse)
            showDatabaseError(m_run.dialogs(),
                              QStringLiteral("Datenzugriff noch nicht beendet. Versuchen Sie es nochmal"),
                              MsgButtons::OkCancel);
        else
            showDatabaseError(m_run.dialogs(), removedMany.failure());
        return;
    }
    // The number of records really removed: 4 for a result of 5 means that one had already gone.
    const int removed = *removedMany;
    // A record of the result was deleted meanwhile (elsewhere, or from the marked list without
    // Autorefresh); the others are gone now, and the search shows what is left.
    if (removed < m_result.size())
        m_run.dialogs().message(QStringLiteral("Datensatz wurde gerade gelöscht"), kProgramTitle);
    clearTitles();
    // With the title field emptied, the search that follows lists what is left under the ticked
    // category and directions criteria alone.
    m_titleSearch->clear();
    search();
}

void Mm::copyFiltered()
{
    // The flag is set by a completed search and cleared when a collection is opened or closed. A
    // search without hits sets it too.
    if (!m_hasResult) {
        showDatabaseError(m_run.dialogs(), QStringLiteral("Sie haben noch keine Datensätze zum kopieren gewählt"));
        return;
    }
    if (m_run.dialogs().message(
            QStringLiteral("Wählen Sie zuerst die Datenbank, in welche die Rezeptdaten geschrieben werden sollen"),
            QStringLiteral("Datenexport Access Format"), MsgIcon::Stop, MsgButtons::OkCancel) == MsgResult::Cancel)
        return;
    FileRequest request;
    request.title = QStringLiteral("Datei öffnen ");
    request.filter = QStringLiteral("MM Datenbanken (*.mdb)|*.mdb");
    request.filterIndex = 1;
    request.mustExist = true;
    request.initialDir = m_run.programDir;
    const std::optional<QString> target = m_run.dialogs().openFile(request);
    if (!target || target->isEmpty())
        return;
    BusyPointer busy(m_run.dialogs());
    ++m_quiet;
    // The copy follows the same setting, importoptionen, as the import of a whole text file.
    const MmCopyResult result = m_store.copyTo(m_result.ids, *target, m_run.settings.importoptionen);
    --m_quiet;
    if (result.status.ok())
        return;
    if (result.status.code == MmStatus::NotMealMaster || result.status.code == MmStatus::NotAccess)
        m_run.dialogs().message(QStringLiteral("Diese Datenbank ist nicht für Meal Master Rezepte ausgelegt! Wählen "
                                               "Sie eine andere Datenbank aus, oder legen Sie zuerst eine neue an !"),
                                QStringLiteral("Fehler"), MsgIcon::Stop);
    else
        showDatabaseError(m_run.dialogs(), result.status.message);
}

void Mm::printRecipe(ReportOutput output)
{
    // Nothing shown, nothing to print.
    if (!m_shown || !m_store.isOpen())
        return;
    // Cancelling the printer dialog ends the printing. The preview skips the dialog and uses the
    // printer settings as they stand.
    if (output == ReportOutput::Printer && !m_run.dialogs().printerSetup(m_run.printer))
        return;
    update();
    BusyPointer busy(m_run.dialogs());
    // A record that cannot be read is not printed, and nothing is said: printing stays quiet.
    const Result<std::optional<MmRecord>> record = m_store.record(*m_shown);
    if (!record || !*record)
        return;
    // Exactly the recipe shown, also when other recipes share its title; report errors stay quiet.
    const PrintJob job{m_run.dataPath(QStringLiteral("mmzub.rpt")), mealMasterPrintTable(**record), m_run.printer,
                       m_run.clock().today()};
    runReport(m_run.reports(), job, output);
}

void Mm::closeWindow()
{
    closeChildWindow(this);
}

void Mm::openHelp()
{
    m_run.help().showHelp(m_run.dataPath(QStringLiteral("kostmo.hlp")), QStringLiteral("index"));
}

// --- Import and export ------------------------------------------------------------------------

void Mm::importFile()
{
    // m_takingFiles covers the questions before an import, m_importing the import itself or an
    // index build. Both are needed because events are processed during the work, and a second
    // start could otherwise come in between.
    if (m_importing || m_takingFiles)
        return;
    if (!requireCollection(kNoCollectionOpenForImport))
        return;
    {
        // While this is set, files that arrive are queued by importFiles() and not started. The
        // rollback restores the flag on every way out of the block.
        const QScopedValueRollback asking(m_takingFiles, true);
        startImport(std::nullopt);
    }
    // Files that came meanwhile.
    if (!m_waiting.isEmpty())
        QTimer::singleShot(0, this, &Mm::takeWaitingFiles);
}

// Yes opens the selection list, No imports the whole file, and Cancel skips this file alone:
// others in the queue still get their turn. Without a given file, the chosen branch has to obtain
// one itself.
void Mm::startImport(const std::optional<ImportFile>& given)
{
    const MsgResult answer = m_run.dialogs().message(QStringLiteral("Wollen Sie die Rezepte vor dem Report auswählen?"),
                                                     QStringLiteral("Abfrage"), MsgIcon::Stop, MsgButtons::YesNoCancel);
    if (answer == MsgResult::Cancel)
        return;
    if (answer == MsgResult::No)
        runWholeFileImport(given);
    else
        openImportList(given);
}

void Mm::openImportList(const std::optional<ImportFile>& given)
{
    // Deleting a previous list runs its destroyed handler, which may post takeWaitingFiles(). When
    // that call arrives and the new list exists, it returns at once and the queue keeps waiting.
    if (m_importList)
        delete m_importList.data();
    m_importList = new Mmimplist(m_run, m_store);
    connect(m_importList, &Mmimplist::importStarted, this, [this] { ++m_quiet; });
    connect(m_importList, &Mmimplist::importFinished, this, [this] {
        --m_quiet;
        importFinished(false);
    });
    // The next waiting file once this list is done with.
    connect(m_importList, &QObject::destroyed, this, [this] {
        // Posted and not called directly, so that the destruction of the old list is complete
        // before a new one is made.
        if (!m_waiting.isEmpty())
            QTimer::singleShot(0, this, &Mm::takeWaitingFiles);
    });
    // A given file goes straight into the list. When load() returns false the list is deleted,
    // which also clears m_importList; left in place, it would hold up the waiting files.
    if (given)
        m_importList->loadFile(*given);
    else if (!m_importList->load())
        delete m_importList.data();
}

// Files are queued before anything is checked, so those that arrive during another import are kept
// and not refused.
void Mm::importFiles(const QStringList& files)
{
    m_waiting += files;
    takeWaitingFiles();
}

void Mm::takeWaitingFiles()
{
    // One at a time: a running import or an open selection list comes first.
    if (m_takingFiles || m_importing || m_importList)
        return;
    const QScopedValueRollback taking(m_takingFiles, true);
    // A whole-file import is finished when startImport() returns, so the loop goes straight on:
    // three files, each answered with No, are done in one pass. Once a selection list is open the
    // loop ends, and the destruction of that list starts the queue again.
    while (!m_waiting.isEmpty() && !m_importList) {
        if (!m_store.isOpen()) {
            // Without an open collection the user gets one chance to open one. If there is still
            // none afterwards, the whole queue is dropped, not just its first file.
            openDatabase();
            if (!m_store.isOpen()) {
                m_waiting.clear();
                showDatabaseError(m_run.dialogs(), kNoCollectionOpenForImport);
                return;
            }
        }
        // The file leaves the queue before its import starts, so a cancelled or failed one is not
        // offered again. A dropped file comes without a chosen encoding, hence Auto.
        startImport(ImportFile{m_waiting.takeFirst(), MmEncoding::Auto});
    }
}

QStringList Mm::droppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        const QFileInfo file(url.toLocalFile());
        // Folders, paths that do not exist and addresses that are not local are left out. An empty
        // list tells takeDrop() that the drag is none of its business.
        if (url.isLocalFile() && file.isFile())
            files << file.absoluteFilePath();
    }
    return files;
}

bool Mm::takeDrop(QEvent* event)
{
    // Qt derives the drag-move event from the drop event and the drag-enter event from the
    // drag-move event, so the cast fits the three event types the callers pass.
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList files = droppedFiles(drop->mimeData());
    if (files.isEmpty())
        return false;
    // Enter and move have to be accepted as well, or the drop itself would not be delivered.
    drop->acceptProposedAction();
    // After the drop: the source waits until it is told the drop is done.
    if (event->type() == QEvent::Drop)
        QTimer::singleShot(0, this, [this, files] { importFiles(files); });
    return true;
}

// This and the next two handlers get the drags that no child control took. Controls that accept
// drops themselves are covered by eventFilter().
void Mm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!takeDrop(event))
        event->ignore();
}

void Mm::dragMoveEvent(QDragMoveEvent* event)
{
    if (!takeDrop(event))
        event->ignore();
}

void Mm::dropEvent(QDropEvent* event)
{
    if (!takeDrop(event))
        event->ignore();
}

void Mm::runWholeFileImport(const std::optional<ImportFile>& given)
{
    const std::optional<ImportFile> file = given ? given : askImportFile(m_run.dialogs());
    if (!file)
        return;

    // Declared outside the block so that the busy pointer has ended and the controls are usable
    // again before a message appears.
    Result<MmImportResult> result = Failure{};
    {
        BusyPointer busy(m_run.dialogs());
        m_importing = true;
        // A stop requested during an earlier run would otherwise end this one at its first
        // progress report.
        m_stopImport = false;
        // The progress callback lets user input through. With the body and the menus disabled,
        // that input cannot start a search, a deletion or another import from there in the middle
        // of this one.
        m_body->setEnabled(false);
        m_menuBar->setEnabled(false);
        m_importLabel->setText(QStringLiteral("0"));
        m_importProgress->setValue(0);
        m_importFrame->show();
        // Paints the frame and the disabled controls before the import takes over the thread. User
        // input stays excluded at this point.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        MmImportOptions options;
        options.option = m_run.settings.importoptionen;
        options.encoding = file->encoding;
        options.progress = [this](const MmImportProgress& p) {
            m_importLabel->setText(QString::number(p.counter));
            // Thousandths of the file: 300 of 1200 bytes give 300 * 1000 / 1200 = 250. The result
            // is capped at 1000, the end of the bar, and a total of 0 shows a full bar instead of
            // dividing by zero.
            m_importProgress->setValue(p.bytesTotal > 0 ? int(std::min<qint64>(1000, p.bytesDone * 1000 / p.bytesTotal))
                                                        : 1000);
            // The frame repaints and "Abbrechen" is heard while the file is read.
            QApplication::processEvents();
            return !m_stopImport;
        };
        // The window repaints while the commit waits for the disk; no input reaches the store.
        options.waitingForDisk = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        ++m_quiet;
        result = importMealMasterFile(m_store, file->path, options);
        --m_quiet;
        m_importFrame->hide();
        m_body->setEnabled(true);
        m_menuBar->setEnabled(true);
        m_importing = false;
    }
    if (!result) {
        showDatabaseError(m_run.dialogs(), result.failure());
        return;
    }
    m_run.dialogs().message(result->message, kProgramTitle);
    importFinished(true);
}

// Runs once after the window is constructed and after each successful openCollection(), and does
// nothing when the index is already there.
void Mm::buildSearchIndex()
{
    if (m_importing || !m_store.isOpen() || m_store.searchIndexReady())
        return;
    // In the import's frame, with its counter, bar and stop button; until the index is there,
    // searches read the whole table.
    BusyPointer busy(m_run.dialogs());
    // The import's flag serves as the lock here too: no import can start meanwhile, and closing
    // the window stops the build first.
    m_importing = true;
    m_stopImport = false;
    m_body->setEnabled(false);
    m_menuBar->setEnabled(false);
    m_importLabel->setText(QStringLiteral("0"));
    m_importProgress->setValue(0);
    m_importFrame->show();
    QElapsedTimer shown;
    shown.start();
    // Quietly: a file that cannot be written keeps being searched without the index.
    (void)m_store.buildSearchIndex([this, &shown](qint64 done, qint64 total) {
        // The display is updated at the first and the last report and otherwise no more often than
        // every 50 milliseconds, so that repainting does not slow the build down. Reports in
        // between just return the stop flag.
        if (done == 0 || shown.elapsed() >= 50 || done == total) {
            shown.restart();
            m_importLabel->setText(QString::number(done));
            m_importProgress->setValue(total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 1000);
            QApplication::processEvents();
        }
        return !m_stopImport;
    });
    m_importFrame->hide();
    m_body->setEnabled(true);
    m_menuBar->setEnabled(true);
    m_importing = false;
}

// A whole-file import empties the displayed recipe as well; after an import from the selection
// list it stays visible beside the emptied title list. Without Autorefresh the titles stay empty
// until the next search.
void Mm::importFinished(bool clearAll)
{
    clearTitles();
    if (clearAll) {
        m_ingredients->clear();
        m_directions->clear();
        m_categories->clear();
        m_servings->clear();
    }
    if (m_run.settings.autorefreshOn())
        search();
}

void Mm::exportResult()
{
    if (m_titles->count() == 0 || m_titles->currentText().isEmpty()) {
        m_run.dialogs().message(QStringLiteral("Sie haben kein Rezept zum Export ausgewählt"), QStringLiteral("Fehler"),
                                MsgIcon::Stop);
        return;
    }
    const QString notice = QStringLiteral("Diese Routine exportiert alle gefilterten Rezepte.") +
                           QString(19, QLatin1Char(' ')) +
                           QStringLiteral("Wenn Sie eine Auswahl treffen wollen, wählen den Markierungstopf neben dem "
                                          "Druckersymbol");
    if (m_run.dialogs().message(notice, QStringLiteral("Hinweis"), MsgIcon::Stop, MsgButtons::OkCancel) ==
        MsgResult::Cancel)
        return;
    if (!requireCollection(kNoCollection))
        return;
    BusyPointer busy(m_run.dialogs());
    if (m_result.size() == 0) {
        m_run.dialogs().message(QStringLiteral("Sie haben kein Rezept ausgewählt"), kProgramTitle);
        return;
    }
    FileRequest request;
    request.title = QStringLiteral("Exportdatei erstellen");
    request.filter = QStringLiteral("Meal Master Dateien (*.txt)|mmexp.txt");
    request.filterIndex = 1;
    request.fileName = QStringLiteral("mmexp.txt");
    const std::optional<QString> path = m_run.dialogs().saveFile(request);
    if (!path || path->isEmpty())
        return;
    // An export can write to the store too: directions without a final line feed get one saved.
    // The counter keeps such a change from starting a search in the middle of the export.
    ++m_quiet;
    const Result<MmExportResult> result = exportMealMaster(m_store, m_result.ids, *path);
    --m_quiet;
    if (!result) {
        showDatabaseError(m_run.dialogs(), result.failure());
        return;
    }
    // A database failure arrives as a failed Result, handled above. A file that could not be
    // written arrives as a valid result with written unset and the reason in error.
    if (!result->written) {
        showDatabaseError(m_run.dialogs(), result->error);
        return;
    }
    m_run.dialogs().message(result->message, kProgramTitle);
}

} // namespace kostmo
