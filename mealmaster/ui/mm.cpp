// The Meal-Master window mm.
#include "mealmaster/ui/mm.h"

#include "core/categories.h"
#include "mealmaster/mmentry.h"
#include "mealmaster/mmimport.h"
#include "mealmaster/mmprint.h"
#include "mealmaster/mmwriter.h"
#include "mealmaster/ui/mmcollection.h"
#include "mealmaster/ui/mmimplist.h"
#include "mealmaster/ui/mmloesch.h"
#include "nutrition/ui/childclose.h"
#include "platform/dberror.h"
#include "platform/numbers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kostmo {

namespace {

const QString kCaption = QStringLiteral("Meal Master Rezepte");
const QString kCaptionClosed = QStringLiteral("Meal-Master Rezepte");
const QString kCaptionOpen = QStringLiteral("Meal-Master Rezepte: ");
const QString kNoCollection = QStringLiteral("Sie haben noch keine Meal-Master Datenbank ausgewählt");
const char* const kStatusProperty = "statusHint";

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

QString servingsText(const std::optional<int>& servings)
{
    return servings ? QString::number(*servings) : QString();
}

// Directions are stored with CR LF; the display wants plain line feeds.
QString displayText(QString text)
{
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
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

Mm::Mm(RunState& run, UserStore& users, MmStore& store, QWidget* parent)
    : QWidget(parent), m_run(run), m_users(users), m_store(store)
{
    setObjectName(QStringLiteral("mm"));
    setWindowTitle(kCaption);
    setMouseTracking(true);

    auto* layout = new QVBoxLayout(this);
    buildMenus(layout);

    m_body = new QWidget(this);
    m_body->setMouseTracking(true);
    auto* body = new QHBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);

    // Left: the recipe shown.
    auto* recipe = new QGridLayout;
    m_titles = new QComboBox(m_body);
    m_titles->setObjectName(QStringLiteral("Combo1"));
    m_titleModel = new QStringListModel(m_titles);
    m_titles->setModel(m_titleModel);
    auto* titleStyle = new TitleBoxStyle;
    titleStyle->setParent(m_titles);
    m_titles->setStyle(titleStyle);
    // A hundred thousand titles: no measuring of every title for the box or its list.
    m_titles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_titles->setMinimumContentsLength(40);
    auto* titleView = new QListView(m_titles);
    titleView->setUniformItemSizes(true);
    m_titles->setView(titleView);
    m_titles->setMaxVisibleItems(20);
    m_categories = new QLineEdit(m_body);
    m_categories->setObjectName(QStringLiteral("Text3"));
    m_categories->setReadOnly(true);
    m_servings = new QLabel(m_body);
    m_servings->setObjectName(QStringLiteral("Label2"));
    m_servings->setFrameShape(QFrame::Panel);
    m_servings->setFrameShadow(QFrame::Sunken);
    m_servings->setMinimumWidth(50);
    // The number of recipes found.
    m_count = new QLabel(m_body);
    m_count->setObjectName(QStringLiteral("Label1"));
    m_count->setFrameShape(QFrame::Panel);
    m_count->setFrameShadow(QFrame::Sunken);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count->setMinimumWidth(60);
    m_ingredients = new QListWidget(m_body);
    m_ingredients->setObjectName(QStringLiteral("List1"));
    m_ingredients->setFont(ingredientFont());
    m_ingredients->setMinimumWidth(QFontMetrics(m_ingredients->font()).horizontalAdvance(QString(80, QLatin1Char('M'))) + 30);
    m_ingredients->setMinimumHeight(220);
    m_directions = new QPlainTextEdit(m_body);
    m_directions->setObjectName(QStringLiteral("Text1"));
    m_directions->setReadOnly(true);
    m_directions->setMinimumHeight(160);

    recipe->addWidget(new QLabel(QStringLiteral("Titel:"), m_body), 0, 0);
    recipe->addWidget(m_titles, 0, 1, 1, 3);
    recipe->addWidget(m_count, 0, 4);
    recipe->addWidget(new QLabel(QStringLiteral("Kategorien:"), m_body), 1, 0);
    recipe->addWidget(m_categories, 1, 1);
    recipe->addWidget(new QLabel(QStringLiteral("Personen:"), m_body), 1, 2);
    recipe->addWidget(m_servings, 1, 3);
    recipe->addWidget(m_ingredients, 2, 0, 1, 5);
    recipe->addWidget(m_directions, 3, 0, 1, 5);
    recipe->setColumnStretch(1, 1);
    recipe->setRowStretch(2, 3);
    recipe->setRowStretch(3, 2);
    body->addLayout(recipe, 1);

    // Right: search mask, import and export, picture buttons.
    auto* side = new QVBoxLayout;
    auto* mask = new QGroupBox(QStringLiteral("Suchmaske"), m_body);
    mask->setObjectName(QStringLiteral("Frame3D1"));
    auto* maskLayout = new QGridLayout(mask);
    m_titleSearch = new QLineEdit(mask);
    m_titleSearch->setObjectName(QStringLiteral("Text2"));
    m_titleSearch->installEventFilter(this);
    maskLayout->addWidget(new QLabel(QStringLiteral("Titel"), mask), 0, 0);
    maskLayout->addWidget(m_titleSearch, 0, 1);
    const QStringList& categories = recipeCategories();
    for (int i = 0; i < 3; ++i) {
        m_categoryChecks[i] = new QCheckBox(QStringLiteral("Kategorie %1").arg(i + 1), mask);
        m_categoryChecks[i]->setObjectName(QStringLiteral("Check3D%1").arg(i + 1));
        m_categoryBoxes[i] = new QComboBox(mask);
        m_categoryBoxes[i]->setObjectName(QStringLiteral("Combo%1").arg(i + 2));
        m_categoryBoxes[i]->setEditable(true);
        m_categoryBoxes[i]->setInsertPolicy(QComboBox::NoInsert);
        m_categoryBoxes[i]->addItems(categories);
        m_categoryBoxes[i]->setCurrentIndex(0);
        maskLayout->addWidget(m_categoryChecks[i], i + 1, 0);
        maskLayout->addWidget(m_categoryBoxes[i], i + 1, 1);
    }
    m_directionsCheck = new QCheckBox(QStringLiteral("Zutat"), mask);
    m_directionsCheck->setObjectName(QStringLiteral("checkzutat"));
    m_directionsSearch = new QLineEdit(mask);
    m_directionsSearch->setObjectName(QStringLiteral("Text7"));
    maskLayout->addWidget(m_directionsCheck, 4, 0);
    maskLayout->addWidget(m_directionsSearch, 4, 1);
    m_searchButton = new QPushButton(QStringLiteral("Suchen"), mask);
    m_searchButton->setObjectName(QStringLiteral("Command3D2"));
    maskLayout->addWidget(m_searchButton, 5, 0, 1, 2);
    side->addWidget(mask);

    auto* exchange = new QGroupBox(QStringLiteral("Meal Master"), m_body);
    exchange->setObjectName(QStringLiteral("Frame3D2"));
    auto* exchangeLayout = new QHBoxLayout(exchange);
    auto* importButton = new QPushButton(QStringLiteral("Import"), exchange);
    importButton->setObjectName(QStringLiteral("Command3D5"));
    auto* exportButton = new QPushButton(QStringLiteral("Export"), exchange);
    exportButton->setObjectName(QStringLiteral("Command3D6"));
    exchangeLayout->addWidget(importButton);
    exchangeLayout->addWidget(exportButton);
    side->addWidget(exchange);

    auto* pictures = new QHBoxLayout;
    QToolButton* print = pictureButton("Command3D1", QIcon(QStringLiteral(":/icons/drucken.png")),
                                       QStringLiteral("Drucken"), QStringLiteral("Ausdruck des aktuellen Rezeptes"));
    QToolButton* edit = pictureButton("Command3D3", QIcon(QStringLiteral(":/icons/editieren.png")),
                                      QStringLiteral("Editieren"), QStringLiteral("Editieren des aktuellen Rezeptes"));
    QToolButton* add =
        pictureButton("Command3D4", QIcon(QStringLiteral(":/icons/hinzufuegen.png")), QStringLiteral("Neu"),
                      QStringLiteral("Erstellen eines neuen Rezeptes im Meal-Master Format"));
    m_markButton = pictureButton("Command3D7", style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                 QStringLiteral("Markieren"),
                                 QStringLiteral("Rezepte zum löschen, bzw. exportieren markieren"));
    m_markButton->setEnabled(false);
    QToolButton* close =
        pictureButton("Command3D8", QIcon(QStringLiteral(":/icons/schliessen.png")), QStringLiteral("Schließen"), {});
    for (QToolButton* b : {print, edit, add, m_markButton, close})
        pictures->addWidget(b);
    pictures->addStretch(1);
    side->addLayout(pictures);
    side->addStretch(1);
    body->addLayout(side);
    layout->addWidget(m_body, 1);

    // The import status, shown only while a whole file is being imported.
    m_importFrame = new QGroupBox(QStringLiteral("Derzeitiger Importstatus"), this);
    m_importFrame->setObjectName(QStringLiteral("Frame1"));
    auto* importLayout = new QHBoxLayout(m_importFrame);
    m_importLabel = new QLabel(m_importFrame);
    m_importLabel->setObjectName(QStringLiteral("Label4"));
    m_importLabel->setMinimumWidth(80);
    m_importProgress = new QProgressBar(m_importFrame);
    m_importProgress->setObjectName(QStringLiteral("ProgressBar1"));
    m_importProgress->setRange(0, 1000);
    m_importProgress->setTextVisible(false);
    m_importStop = new QPushButton(QStringLiteral("Abbrechen"), m_importFrame);
    m_importStop->setObjectName(QStringLiteral("Command1"));
    importLayout->addWidget(m_importLabel);
    importLayout->addWidget(m_importProgress, 1);
    importLayout->addWidget(m_importStop);
    m_importFrame->hide();
    layout->addWidget(m_importFrame);

    connect(m_searchButton, &QPushButton::clicked, this, &Mm::search);
    connect(m_titles, &QComboBox::currentIndexChanged, this, &Mm::showChosenTitle);
    connect(importButton, &QPushButton::clicked, this, &Mm::importFile);
    connect(exportButton, &QPushButton::clicked, this, &Mm::exportResult);
    connect(print, &QToolButton::clicked, this, [this] { printRecipe(ReportOutput::Printer); });
    connect(edit, &QToolButton::clicked, this, &Mm::editRecipe);
    connect(add, &QToolButton::clicked, this, &Mm::newRecipe);
    connect(m_markButton, &QToolButton::clicked, this, &Mm::markRecipes);
    connect(close, &QToolButton::clicked, this, &Mm::closeWindow);
    connect(m_importStop, &QPushButton::clicked, this, [this] { m_stopImport = true; });
    connect(&m_store, &MmStore::changed, this, &Mm::storeChanged);

    // The collection stays open while the window is closed; otherwise the remembered one opens.
    if (!m_store.isOpen()) {
        const QString remembered = rememberedCollection(m_users, m_run.lastMealMaster);
        if (!remembered.isEmpty() && m_store.open(remembered).ok())
            m_run.mealMasterOpened << remembered;
    }
    updateCaption();
    // A collection of an older version gets its search index once the window shows.
    QTimer::singleShot(0, this, &Mm::buildSearchIndex);
}

Mm::~Mm()
{
    if (m_markList)
        delete m_markList.data();
    if (m_importList)
        delete m_importList.data();
}

void Mm::buildMenus(QVBoxLayout* layout)
{
    auto* bar = new QMenuBar(this);
    m_menuBar = bar;
    bar->setObjectName(QStringLiteral("menuBar"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (Mm::*command)()) {
        QAction* a = menu->addAction(caption);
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
    QMenu* mme = bar->addMenu(QStringLiteral("&Rezept "));
    mme->setObjectName(QStringLiteral("mme"));
    item(mme, "mmedit", QStringLiteral("&Editieren"), &Mm::editRecipe);
    item(mme, "mmneu1", QStringLiteral("&Neu"), &Mm::newRecipe);
    m_markAction = item(mme, "mmmark", QStringLiteral("Rezepte &markieren"), &Mm::markRecipes);
    m_markAction->setEnabled(false);
    QAction* preview = mme->addAction(QStringLiteral("Druckvorschau"));
    preview->setObjectName(QStringLiteral("druckvorschau"));
    connect(preview, &QAction::triggered, this, [this] { printRecipe(ReportOutput::Preview); });
    QMenu* helfen = bar->addMenu(QStringLiteral("&Hilfe"));
    helfen->setObjectName(QStringLiteral("helfen"));
    item(helfen, "helpen", QStringLiteral("Index "), &Mm::openHelp);
    layout->setMenuBar(bar);
}

QToolButton* Mm::pictureButton(const char* name, const QIcon& icon, const QString& tip, const QString& status)
{
    auto* b = new QToolButton(m_body);
    b->setObjectName(QString::fromUtf8(name));
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    if (!status.isEmpty()) {
        b->setProperty(kStatusProperty, status);
        b->installEventFilter(this);
    }
    return b;
}

void Mm::setStatus(const QString& text)
{
    if (m_status)
        m_status(text);
}

bool Mm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        const QVariant hint = watched->property(kStatusProperty);
        if (hint.isValid() && static_cast<QWidget*>(watched)->isEnabled())
            setStatus(hint.toString());
    } else if (event->type() == QEvent::KeyPress && watched == m_titleSearch) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            search();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Mm::mouseMoveEvent(QMouseEvent* event)
{
    setStatus(QString());
    QWidget::mouseMoveEvent(event);
}

void Mm::closeEvent(QCloseEvent* event)
{
    // Closing while an import runs stops it after the current recipe; the window closes after.
    if (m_importing) {
        m_stopImport = true;
        event->ignore();
        return;
    }
    setStatus(QString());
    QWidget::closeEvent(event);
}

void Mm::updateCaption()
{
    if (m_store.isOpen())
        setWindowTitle(kCaptionOpen + m_store.path());
    else if (windowTitle() != kCaption)
        setWindowTitle(kCaptionClosed);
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
    const std::optional<QString> path = m_run.dialogs().saveFile(request);
    if (!path || path->trimmed().isEmpty())
        return;
    const MmStatus status = MmStore::create(*path);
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
    // The path is remembered even when opening it fails.
    try {
        rememberCollection(m_users, m_run.lastMealMaster, *path);
    } catch (const DbError& e) {
        showDatabaseError(m_run.dialogs(), e.message());
    }
    setWindowTitle(kCaptionOpen + *path);
    const MmStatus status = m_store.open(*path);
    if (status.ok()) {
        m_run.mealMasterOpened << *path;
        m_hasResult = false;
        m_result = {};
        updateCaption();
        buildSearchIndex();
        return;
    }
    m_hasResult = false;
    m_result = {};
    setWindowTitle(kCaptionClosed);
    updateCaption();
    const MsgButtons buttons = status.code == MmStatus::NotAccess ? MsgButtons::OkCancel : MsgButtons::Ok;
    m_run.dialogs().message(status.message, QStringLiteral("Datenbankfehler"), MsgIcon::Stop, buttons);
}

void Mm::closeDatabase()
{
    if (!m_store.close()) {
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
    const QSignalBlocker block(m_titles);
    m_titleModel->setStringList({});
    m_count->clear();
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
    const QSignalBlocker block(m_titles);
    m_titleModel->setStringList(m_result.titles);
    m_titles->setCurrentIndex(m_result.size() > 0 ? 0 : -1);
    m_count->setText(QString::number(m_result.size()));
}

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
    for (int i = 0; i < 3; ++i) {
        if (m_categoryChecks[i]->isChecked())
            criteria.categories[i] = m_categoryBoxes[i]->currentText();
    }
    if (m_directionsCheck->isChecked())
        criteria.directions = m_directionsSearch->text();
    criteria.autojoker = m_run.settings.autojoker;

    MmTitleList found;
    std::optional<MmRecord> first;
    try {
        found = m_store.search(criteria);
        if (found.size() > 0)
            first = m_store.record(found.ids.front());
    } catch (const DbError& e) {
        showDatabaseError(m_run.dialogs(), e.message());
        return;
    }
    m_hasResult = true;
    m_markButton->setEnabled(true);
    m_markAction->setEnabled(true);
    if (found.size() == 0) {
        m_result = {};
        m_titleSearch->clear();
        clearDisplays();
        m_count->setText(QStringLiteral("0"));
        m_run.dialogs().message(QStringLiteral("Keinen Datensatz gefunden"), kProgramTitle);
        m_titleSearch->setFocus();
        return;
    }
    const qint64 firstId = found.ids.front();
    setTitles(std::move(found));
#ifdef __GLIBC__
    // What the search needed meanwhile goes back to the system: repeated searches stay the size
    // of their result.
    malloc_trim(0);
#endif
    if (first) {
        m_shown = firstId;
        // Over the whole table the list ends at the first empty field, else every filled field shows.
        showRecord(*first, criteria.wholeTable());
    }
}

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
    if (index < 0 || index >= m_titleModel->rowCount())
        return;
    const QString title = m_titleModel->index(index).data().toString();
    m_ingredients->clear();
    if (!m_store.isOpen()) {
        showDatabaseError(m_run.dialogs(), kNoCollection);
        return;
    }
    try {
        // Equal titles: the first in index order is the one shown.
        const std::optional<qint64> id = m_store.findTitle(title);
        const std::optional<MmRecord> record = id ? m_store.record(*id) : std::nullopt;
        if (!record) {
            m_shown.reset();
            return;
        }
        m_shown = id;
        showRecord(*record, false);
    } catch (const DbError& e) {
        showDatabaseError(m_run.dialogs(), e.message());
    }
}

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
    if (!m_shown || m_titles->currentText().isEmpty()) {
        m_run.dialogs().message(QStringLiteral("Kein Datensatz zum editieren vorhanden"), kProgramTitle);
        return;
    }
    if (m_editRecipe)
        m_editRecipe(*m_shown);
}

void Mm::newRecipe()
{
    if (m_newRecipe)
        m_newRecipe();
}

void Mm::markRecipes()
{
    BusyPointer busy(m_run.dialogs());
    if (!m_markList) {
        m_markList = new Mmloesch(m_run, m_store);
        connect(m_markList, &Mmloesch::workStarted, this, [this] { ++m_quiet; });
        connect(m_markList, &Mmloesch::workFinished, this, [this](bool deleted) {
            --m_quiet;
            if (deleted && m_run.settings.autorefreshOn())
                search();
        });
    }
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
    ++m_quiet;
    try {
        m_store.removeMany(m_result.ids);
    } catch (const DbError& e) {
        --m_quiet;
        if (e.kind() == DbErrorKind::RecordDeleted)
            m_run.dialogs().message(QStringLiteral("Datensatz wurde gerade gelöscht"), kProgramTitle);
        else if (e.kind() == DbErrorKind::FileInUse)
            m_run.dialogs().message(QStringLiteral("Datenzugriff noch nicht beendet. Versuchen Sie es nochmal"),
                                    QStringLiteral("Datenbankfehler"), MsgIcon::Stop, MsgButtons::OkCancel);
        else
            showDatabaseError(m_run.dialogs(), e.message());
        return;
    }
    --m_quiet;
    clearTitles();
    m_titleSearch->clear();
    search();
}

void Mm::copyFiltered()
{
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
    MmCopyResult result;
    try {
        result = m_store.copyTo(m_result.ids, *target, m_run.settings.importoptionen);
    } catch (const DbError& e) {
        result.status = {MmStatus::Failed, e.message()};
    }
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
    if (output == ReportOutput::Printer && !m_run.dialogs().printerSetup(m_run.printer))
        return;
    update();
    BusyPointer busy(m_run.dialogs());
    std::optional<MmRecord> record;
    try {
        record = m_store.record(*m_shown);
    } catch (const DbError&) {
        return;
    }
    if (!record)
        return;
    // Exactly the recipe shown, also when other recipes share its title; report errors stay quiet.
    const PrintJob job{m_run.dataPath(QStringLiteral("mmzub.rpt")), mealMasterPrintTable(*record), m_run.printer};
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
    if (m_importing)
        return;
    if (!requireCollection(kNoCollectionOpenForImport))
        return;
    const MsgResult answer = m_run.dialogs().message(QStringLiteral("Wollen Sie die Rezepte vor dem Report auswählen?"),
                                                     QStringLiteral("Abfrage"), MsgIcon::Stop, MsgButtons::YesNoCancel);
    if (answer == MsgResult::Cancel)
        return;
    if (answer == MsgResult::No) {
        runWholeFileImport();
        return;
    }
    if (m_importList)
        delete m_importList.data();
    m_importList = new Mmimplist(m_run, m_store);
    connect(m_importList, &Mmimplist::importStarted, this, [this] { ++m_quiet; });
    connect(m_importList, &Mmimplist::importFinished, this, [this] {
        --m_quiet;
        importFinished(false);
    });
    if (!m_importList->load())
        delete m_importList.data();
}

void Mm::runWholeFileImport()
{
    const std::optional<ImportFile> file = askImportFile(m_run.dialogs());
    if (!file)
        return;

    MmImportResult result;
    {
        BusyPointer busy(m_run.dialogs());
        m_importing = true;
        m_stopImport = false;
        m_body->setEnabled(false);
        m_menuBar->setEnabled(false);
        m_importLabel->setText(QStringLiteral("0"));
        m_importProgress->setValue(0);
        m_importFrame->show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        MmImportOptions options;
        options.option = m_run.settings.importoptionen;
        options.encoding = file->encoding;
        options.progress = [this](const MmImportProgress& p) {
            m_importLabel->setText(QString::number(p.counter));
            m_importProgress->setValue(
                p.bytesTotal > 0 ? int(std::min<qint64>(1000, p.bytesDone * 1000 / p.bytesTotal)) : 1000);
            // The frame repaints and "Abbrechen" is heard while the file is read.
            QApplication::processEvents();
            return !m_stopImport;
        };
        // The window repaints while the commit waits for the disk; no input reaches the store.
        options.waitingForDisk = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        ++m_quiet;
        try {
            result = importMealMasterFile(m_store, file->path, options);
        } catch (const DbError& e) {
            --m_quiet;
            m_importFrame->hide();
            m_body->setEnabled(true);
            m_menuBar->setEnabled(true);
            m_importing = false;
            showDatabaseError(m_run.dialogs(), e.message());
            return;
        }
        --m_quiet;
        m_importFrame->hide();
        m_body->setEnabled(true);
        m_menuBar->setEnabled(true);
        m_importing = false;
    }
    m_run.dialogs().message(result.message, kProgramTitle);
    importFinished(true);
}

void Mm::buildSearchIndex()
{
    if (m_importing || !m_store.isOpen())
        return;
    try {
        if (m_store.searchIndexReady())
            return;
    } catch (const DbError&) {
        return;
    }
    // In the import's frame, with its counter, bar and stop button; until the index is there,
    // searches read the whole table.
    BusyPointer busy(m_run.dialogs());
    m_importing = true;
    m_stopImport = false;
    m_body->setEnabled(false);
    m_menuBar->setEnabled(false);
    m_importLabel->setText(QStringLiteral("0"));
    m_importProgress->setValue(0);
    m_importFrame->show();
    QElapsedTimer shown;
    shown.start();
    try {
        m_store.buildSearchIndex([this, &shown](qint64 done, qint64 total) {
            if (done == 0 || shown.elapsed() >= 50 || done == total) {
                shown.restart();
                m_importLabel->setText(QString::number(done));
                m_importProgress->setValue(total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 1000);
                QApplication::processEvents();
            }
            return !m_stopImport;
        });
    } catch (const DbError&) {
        // a file that cannot be written keeps being searched without the index
    }
    m_importFrame->hide();
    m_body->setEnabled(true);
    m_menuBar->setEnabled(true);
    m_importing = false;
}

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
    const QString notice = QStringLiteral("Diese Routine exportiert alle gefilterten Rezepte.") + QString(19, QLatin1Char(' ')) +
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
    ++m_quiet;
    MmExportResult result;
    try {
        result = exportMealMaster(m_store, m_result.ids, *path);
    } catch (const DbError& e) {
        --m_quiet;
        showDatabaseError(m_run.dialogs(), e.message());
        return;
    }
    --m_quiet;
    if (!result.written) {
        showDatabaseError(m_run.dialogs(), result.error);
        return;
    }
    m_run.dialogs().message(result.message, kProgramTitle);
}

} // namespace kostmo
