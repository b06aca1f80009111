// The selection list mmimplist.
#include "mealmaster/ui/mmimplist.h"

#include "mealmaster/mmimport.h"
#include "mealmaster/ui/mmcollection.h"
#include "platform/dberror.h"
#include "platform/dbfailure.h"
#include "platform/ui/centre.h"

#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kostmo {

// Lets the user pick recipes from a Meal-Master file and imports them. load() asks for the file,
// keeps its bytes in `m_data` and lists the titles; importMarked() gives the same bytes and the
// numbers of the marked rows to the importer. Those numbers are positions in the title list, so
// the widget must keep its order and must not be sorted. importStarted() and importFinished()
// enclose the import, also when it fails with a database error.
Mmimplist::Mmimplist(RunState& run, MmStore& store, QWidget* parent) : QWidget(parent), m_run(run), m_store(store)
{
    setObjectName(QStringLiteral("mmimplist"));
    setWindowTitle(QStringLiteral(" Auswahlliste Meal-Master Rezepte"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setUniformItemSizes(true);
    m_list->setMinimumSize(440, 340);
    auto* import = new QPushButton(QStringLiteral("Markierte importieren"), this);
    import->setObjectName(QStringLiteral("Command1"));
    auto* back = new QPushButton(QStringLiteral("Zurück"), this);
    back->setObjectName(QStringLiteral("Command2"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(import);
    buttons->addStretch(1);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(import, &QPushButton::clicked, this, &Mmimplist::importMarked);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
}

bool Mmimplist::load()
{
    const std::optional<ImportFile> file = askImportFile(m_run.dialogs());
    if (!file)
        return false;
    loadFile(*file);
    return true;
}

void Mmimplist::loadFile(const ImportFile& file)
{
    m_path = file.path;
    m_encoding = file.encoding;
    QStringList titles;
    {
        BusyPointer busy(m_run.dialogs());
        QFile f(m_path);
        if (f.open(QIODevice::ReadOnly))
            m_data = f.readAll();
        titles = MmReader::titles(m_data, m_encoding);
        m_list->addItems(titles);
    }
    adjustSize();
    centreOnScreen(this);
    show();
    raise();
    if (titles.isEmpty()) {
        m_run.dialogs().message(QStringLiteral("Diese Datei enthält keine Rezepte"), QStringLiteral("Importfehler"),
                                MsgIcon::Stop);
        return;
    }
    // The keyboard starts at the first title; nothing is marked until the user marks it.
    m_list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void Mmimplist::importMarked()
{
    if (!m_store.isOpen()) {
        showDatabaseError(m_run.dialogs(), kNoCollectionOpenForImport);
        return;
    }
    std::vector<int> marked;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->isSelected())
            marked.push_back(i);
    }
    MmImportOptions options;
    options.option = m_run.settings.importoptionen;
    options.encoding = m_encoding;
    options.selection = marked;
    Q_EMIT importStarted();
    Result<MmImportResult> result = Failure{};
    {
        BusyPointer busy(m_run.dialogs());
        result = importMealMaster(m_store, m_data, options);
        if (!result) {
            Q_EMIT importFinished();
            showDatabaseError(m_run.dialogs(), result.failure());
            return;
        }
    }
    m_run.dialogs().message(result->message, kProgramTitle);
    close();
    Q_EMIT importFinished();
}

} // namespace kostmo
