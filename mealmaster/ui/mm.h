// The Meal-Master window mm: collections, search, one recipe shown, import, export, copy, print.
#pragma once

#include "core/runstate.h"
#include "core/statussink.h"
#include "core/userstore.h"
#include "mealmaster/mmstore.h"
#include "mealmaster/ui/mmcollection.h"
#include "platform/report.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStringListModel;
class QToolButton;
class QVBoxLayout;

namespace kostmo {

class Mmimplist;
class Mmloesch;

namespace Ui {
class Mm;
}

class Mm : public QWidget {
    Q_OBJECT
public:
    // Reopens the remembered collection when `store` has none open (quietly when that fails).
    Mm(RunState& run, UserStore& users, MmStore& store, QWidget* parent = nullptr);
    ~Mm() override;

    // Where the status texts of the picture buttons go (the main window's status panel).
    void setStatusSink(StatusSink sink) { m_status = std::move(sink); }
    // The entry form for a new recipe, and the record editor on the shown recipe; until they are
    // set, these commands do nothing.
    void setNewRecipeHandler(std::function<void()> handler) { m_newRecipe = std::move(handler); }
    void setEditRecipeHandler(std::function<void(qint64 id)> handler) { m_editRecipe = std::move(handler); }

    // The Meal-Master search: fills Combo1 from the criteria and shows the first recipe.
    void search();
    // Empties the title box and forgets the shown recipe (after a deletion elsewhere).
    void clearTitleBox();

    // Imports Meal-Master files (from the desktop, a later start, a drop) one after the other as
    // the button "Import" does, without its file dialog: the question whether to choose the
    // recipes first, then the whole file or the selection list. Without an open collection one is
    // asked for first. Files that come while an import runs wait for their turn.
    void importFiles(const QStringList& files);
    // Files waiting for their turn.
    int waitingFiles() const { return int(m_waiting.size()); }
    // The local files a drop carries (folders and other data left out).
    static QStringList droppedFiles(const QMimeData* data);
    // The record shown, if any.
    std::optional<qint64> shownRecord() const { return m_shown; }

    // The open list windows, or nullptr.
    Mmloesch* markList() const;
    Mmimplist* importList() const;
    bool importRunning() const { return m_importing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus(QVBoxLayout* layout);
    void setStatus(const QString& text);
    void updateCaption();

    // Menu "&Datenbank".
    void newDatabase();
    void openDatabase();
    // Makes `path` the current collection and remembers it ("Datenbank öffnen" after its dialog).
    void openCollection(const QString& path);
    void updateRecentMenu();
    void closeDatabase();
    void deleteFiltered();
    void copyFiltered();
    // Menu "&Rezept " and picture buttons.
    void editRecipe();
    void newRecipe();
    void markRecipes();
    void printRecipe(ReportOutput output = ReportOutput::Printer);
    void closeWindow();
    void openHelp();

    void showChosenTitle(int index);
    void showRecord(const MmRecord& record, bool stopAtFirstEmpty);
    void clearDisplays();
    void clearTitles();
    void setTitles(MmTitleList titles);
    bool requireCollection(const QString& message);

    // Builds the collection's search index when it has none (with the progress frame).
    void buildSearchIndex();
    void importFile();
    // The question, then the whole file or the selection list; `given` stands for the file dialog.
    void startImport(const std::optional<ImportFile>& given);
    void runWholeFileImport(const std::optional<ImportFile>& given);
    void openImportList(const std::optional<ImportFile>& given);
    void takeWaitingFiles();
    // A drag or drop of files, on the window or on a control that would take its text.
    bool takeDrop(QEvent* event);
    void importFinished(bool refreshTitles);
    void exportResult();
    void storeChanged();

    RunState& m_run;
    UserStore& m_users;
    MmStore& m_store;
    StatusSink m_status;
    std::function<void()> m_newRecipe;
    std::function<void(qint64)> m_editRecipe;

    QComboBox* m_titles = nullptr; // Combo1
    QStringListModel* m_titleModel = nullptr;
    QLineEdit* m_categories = nullptr;      // Text3
    QLabel* m_servings = nullptr;           // Label2
    QLabel* m_count = nullptr;              // Label1
    QListWidget* m_ingredients = nullptr;   // List1
    QPlainTextEdit* m_directions = nullptr; // Text1
    QLineEdit* m_titleSearch = nullptr;     // Text2
    std::array<QCheckBox*, 3> m_categoryChecks{};
    std::array<QComboBox*, 3> m_categoryBoxes{};
    QCheckBox* m_directionsCheck = nullptr;  // checkzutat
    QLineEdit* m_directionsSearch = nullptr; // Text7
    QPushButton* m_searchButton = nullptr;   // Command3D2
    QGroupBox* m_importFrame = nullptr;      // Frame1
    QLabel* m_importLabel = nullptr;         // Label4
    QProgressBar* m_importProgress = nullptr;
    QPushButton* m_importStop = nullptr;
    QWidget* m_body = nullptr; // everything but the import frame
    QWidget* m_menuBar = nullptr;
    QAction* m_recentSeparator = nullptr;
    std::vector<QAction*> m_recent; // "Datenbank": the collections opened last
    QToolButton* m_markButton = nullptr;

    MmTitleList m_result; // the search result, in Combo1's order
    bool m_hasResult = false;
    std::optional<qint64> m_shown;
    bool m_importing = false;
    bool m_stopImport = false;
    int m_quiet = 0;            // own changes: no refresh through the store's signal
    QStringList m_waiting;      // files to import, in turn
    bool m_takingFiles = false; // an import is being asked for or runs: files wait
    QPointer<Mmloesch> m_markList;
    QPointer<Mmimplist> m_importList;

    std::unique_ptr<Ui::Mm> ui;
};

} // namespace kostmo
