// The dialog layer: the scripted one for tests and the one on Qt's dialogs.
#include "platform/scripteddialogs.h"
#include "platform/ui/qtdialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace kostmo {
namespace {

using Kind = ScriptedDialogs::Kind;

// Answers wait in a separate queue for each kind of dialog. The queueing order here is message,
// input, message, open, save, input, while the calls below start with an input. Anna is still
// returned first, because only the order within one kind counts.
TEST(ScriptedDialogs, AnswersEachKindInOrderAndRecordsWhatWasShown)
{
    ScriptedDialogs d;
    d.answerMessage(MsgResult::Yes);
    d.answerInput(QStringLiteral("Anna"));
    d.answerMessage(MsgResult::Cancel);
    d.answerOpenFile(QStringLiteral("/tmp/a.txt"));
    // A queued nullopt is a real answer that stands for a cancelled dialog. It is used up like any
    // other and records no failure, unlike an empty queue.
    d.answerSaveFile(std::nullopt);
    d.answerInput(std::nullopt);

    EXPECT_EQ(d.input(QStringLiteral("Name?"), QStringLiteral("Neu"), QString()), QStringLiteral("Anna"));
    EXPECT_EQ(d.message(QStringLiteral("Löschen?"), QStringLiteral("Kostmo"), MsgIcon::Question, MsgButtons::YesNo),
              MsgResult::Yes);
    FileRequest req;
    req.title = QStringLiteral("Import");
    req.filter = QStringLiteral("Text (*.txt)|*.txt");
    req.mustExist = true;
    EXPECT_EQ(d.openFile(req), QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(d.message(QStringLiteral("Weiter?"), QStringLiteral("Fehler"), MsgIcon::Stop, MsgButtons::YesNoCancel),
              MsgResult::Cancel);
    EXPECT_EQ(d.saveFile(req), std::nullopt);
    EXPECT_EQ(d.input(QStringLiteral("Menge?"), QStringLiteral("Kostmo"), QStringLiteral("1")), std::nullopt);
    EXPECT_EQ(d.pendingAnswers(), 0);
    EXPECT_TRUE(d.failures().isEmpty()) << d.failures().join(QLatin1Char('\n')).toStdString();

    const auto& shown = d.shown();
    // This has to be an ASSERT, because the indexed reads below would run past the end if fewer
    // dialogs had been recorded.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].kind, Kind::Input);
    EXPECT_EQ(shown[0].text, QStringLiteral("Name?"));
    EXPECT_EQ(shown[1].kind, Kind::Message);
    EXPECT_EQ(shown[1].title, QStringLiteral("Kostmo"));
    EXPECT_EQ(shown[1].icon, MsgIcon::Question);
    EXPECT_EQ(shown[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(shown[2].kind, Kind::OpenFile);
    EXPECT_EQ(shown[2].file.filter, req.filter);
    EXPECT_TRUE(shown[2].file.mustExist);
    // The log keeps the order of the calls across all kinds. Index 3 is the second message box, so
    // the save dialog is at 4.
    EXPECT_EQ(shown[4].kind, Kind::SaveFile);
    EXPECT_EQ(d.messages(), QStringList({QStringLiteral("Löschen?"), QStringLiteral("Weiter?")}));
    // The pointer is dereferenced on the next line, so the test must stop here if it is null.
    ASSERT_NE(d.lastMessage(), nullptr);
    EXPECT_EQ(d.lastMessage()->icon, MsgIcon::Stop);
}

// With the switch on, an OK-only box looks at the message queue but takes only an OK from it. A
// waiting No stays for the later Yes/No question, so a test can queue answers for real questions
// and ignore plain notices.
TEST(ScriptedDialogs, OkOnlyBoxesConfirmThemselvesOnlyWhenSwitchedOn)
{
    ScriptedDialogs d;
    d.setAutoConfirmOk(true);
    d.answerMessage(MsgResult::No);
    EXPECT_EQ(d.message(QStringLiteral("Gespeichert"), kProgramTitle, MsgIcon::None, MsgButtons::Ok), MsgResult::Ok);
    EXPECT_EQ(d.pendingAnswers(), 1); // the No is for the question
    EXPECT_EQ(d.message(QStringLiteral("Sicher?"), kProgramTitle, MsgIcon::Question, MsgButtons::YesNo), MsgResult::No);

    // A queued OK is used up by the box it was meant for.
    d.answerMessage(MsgResult::Ok);
    EXPECT_EQ(d.message(QStringLiteral("Fertig"), kProgramTitle, MsgIcon::None, MsgButtons::Ok), MsgResult::Ok);
    // If the box had confirmed itself without taking the queued OK, one answer would be left over
    // here.
    EXPECT_EQ(d.pendingAnswers(), 0);
    EXPECT_TRUE(d.failures().isEmpty());
    EXPECT_EQ(d.messages().size(), 3);
}

// A dialog without a fitting answer still returns, with the choice that does least: OK when that
// is the only button, No for Yes/No, Cancel wherever the box has one, and nullopt or false for the
// others. Each such call adds one failure, which also goes to the handler.
TEST(ScriptedDialogs, UnexpectedDialogsFailAndChangeNothing)
{
    ScriptedDialogs d;
    QStringList reported;
    d.setFailureHandler([&](const QString& why) { reported << why; });
    // By default even an OK-only box needs a queued answer.
    d.answerInput(QStringLiteral("not for a message box"));

    EXPECT_EQ(d.message(QStringLiteral("Hinweis"), kProgramTitle, MsgIcon::None, MsgButtons::Ok), MsgResult::Ok);
    EXPECT_EQ(d.message(QStringLiteral("Löschen?"), kProgramTitle, MsgIcon::Question, MsgButtons::YesNo),
              MsgResult::No);
    EXPECT_EQ(d.message(QStringLiteral("Abbrechen?"), kProgramTitle, MsgIcon::None, MsgButtons::OkCancel),
              MsgResult::Cancel);
    EXPECT_EQ(d.openFile(FileRequest{}), std::nullopt);
    EXPECT_EQ(d.saveFile(FileRequest{}), std::nullopt);
    PrinterChoice choice{QStringLiteral("Laser"), QString()};
    EXPECT_FALSE(d.printerSetup(choice));
    // A refused printer setup must leave the caller's choice as it was.
    EXPECT_EQ(choice.printerName, QStringLiteral("Laser"));

    // An answer that is no button of the box.
    d.answerMessage(MsgResult::Ok);
    // OK is not among Yes, No and Cancel, so the box falls back to Cancel and records a failure.
    // The unsuitable answer is used up all the same, as the pending count at the end shows.
    EXPECT_EQ(d.message(QStringLiteral("Überschreiben?"), kProgramTitle, MsgIcon::Question, MsgButtons::YesNoCancel),
              MsgResult::Cancel);

    // Three message boxes, the open, save and printer dialogs, and the unsuitable OK make 3 + 3 +
    // 1 = 7.
    EXPECT_EQ(d.failures().size(), 7);
    EXPECT_EQ(reported, d.failures());
    // Failures are in call order, so index 1 belongs to the second box. The report quotes the
    // dialog's text so that the culprit can be found.
    EXPECT_TRUE(d.failures()[1].contains(QStringLiteral("Löschen?")));
    EXPECT_EQ(d.shown().size(), 7u);  // shown all the same
    EXPECT_EQ(d.pendingAnswers(), 1); // the input answer stays
}

TEST(ScriptedDialogs, PrinterSetupAndBusyPointer)
{
    ScriptedDialogs d;
    d.answerPrinterSetup(false);
    // An accepted answer replaces the whole choice, not just the fields that are set: Laser gives
    // way to an empty printer name while the PDF path comes in.
    d.answerPrinterSetup(true, PrinterChoice{QString(), QStringLiteral("/tmp/out.pdf")});
    PrinterChoice choice{QStringLiteral("Laser"), QString()};
    EXPECT_FALSE(d.printerSetup(choice));
    EXPECT_EQ(choice.printerName, QStringLiteral("Laser"));
    EXPECT_TRUE(d.printerSetup(choice));
    EXPECT_EQ(choice.pdfFile, QStringLiteral("/tmp/out.pdf"));
    EXPECT_TRUE(choice.printerName.isEmpty());

    {
        // Each BusyPointer raises the depth while it lives and lowers it when it goes out of
        // scope. The depth is therefore 2 inside the block and 0 after it, while the busy count
        // keeps its total of 2.
        BusyPointer outer(d);
        BusyPointer inner(d);
        EXPECT_EQ(d.busyDepth(), 2);
    }
    EXPECT_EQ(d.busyDepth(), 0);
    EXPECT_EQ(d.busyCount(), 2);
    EXPECT_TRUE(d.failures().isEmpty());
    // Switching off without a matching switch on leaves the depth at 0 instead of going negative,
    // and is recorded as a failure.
    d.setBusy(false);
    EXPECT_EQ(d.busyDepth(), 0);
    EXPECT_EQ(d.failures().size(), 1);
}

// The input alternates labels and patterns, separated by a bar, with semicolons between patterns.
// In the second case "*.mmf;*.txt" replaces the bracketed part of its label and gives "Meal-Master
// (*.mmf *.txt)", while "*.*" becomes "*". A label without brackets gets them added, and one
// without a pattern matches everything.
TEST(QtFilters, TranslatesTheFilterList)
{
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Textdateien (*.txt)|*.txt", {QStringLiteral("Textdateien (*.txt)")}},
        {"Meal-Master (*.mmf)|*.mmf;*.txt|Alle Dateien (*.*)|*.*",
         {QStringLiteral("Meal-Master (*.mmf *.txt)"), QStringLiteral("Alle Dateien (*)")}},
        {"Datenbanken|*.mdb", {QStringLiteral("Datenbanken (*.mdb)")}},
        {"Ohne Muster", {QStringLiteral("Ohne Muster (*)")}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtFilters(QString::fromLatin1(c.filter)), c.expected) << c.filter;
}

// Runs `handle` on the next modal dialog once it is shown.
void onModal(std::function<void(QWidget*)> handle)
{
    // The timer lives on the heap because this function returns before the dialog opens. It then
    // ticks in the event loop that the modal dialog runs, so onModal must be called before the
    // blocking call, once for each dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The handler is captured by value since the parameter is gone when the timer fires. Whatever
    // the handler itself captures by reference must live until the dialog has closed.
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopping first keeps a further tick from running the handler twice. The timer is
            // deleted later, not at once, because this code runs inside its own signal and still
            // needs the captured handler.
            timer->stop();
            timer->deleteLater();
            handle(w);
        }
    });
    timer->start();
}

TEST(QtDialogs, MessageBoxShowsIconButtonsAndReportsTheChoice)
{
    const struct {
        MsgIcon icon;
        MsgButtons buttons;
        QMessageBox::Icon qtIcon;
        QMessageBox::StandardButtons qtButtons;
        QMessageBox::StandardButton press;
        MsgResult expected;
    } cases[] = {
        {MsgIcon::None, MsgButtons::Ok, QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok, MsgResult::Ok},
        {MsgIcon::Stop, MsgButtons::OkCancel, QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Cancel, MsgResult::Cancel},
        {MsgIcon::Question, MsgButtons::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, MsgResult::Yes},
        {MsgIcon::Exclamation, MsgButtons::YesNoCancel, QMessageBox::Warning,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No, MsgResult::No},
        {MsgIcon::Information, MsgButtons::Ok, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
         MsgResult::Ok},
    };
    QtDialogs dialogs;
    for (const auto& c : cases) {
        // Armed before message(), which blocks until the box is closed. Capturing the loop
        // variable by reference works because the handler runs during that call.
        onModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                ADD_FAILURE() << "no message box";
                // Closing the unexpected widget lets the blocked call return, so the test fails
                // instead of hanging.
                w->close();
                return;
            }
            EXPECT_EQ(box->text(), QStringLiteral("Wirklich löschen?"));
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Kostmo"));
            EXPECT_EQ(box->icon(), c.qtIcon);
            EXPECT_EQ(box->standardButtons(), c.qtButtons);
            box->button(c.press)->click();
        });
        EXPECT_EQ(dialogs.message(QStringLiteral("Wirklich löschen?"), QStringLiteral("Kostmo"), c.icon, c.buttons),
                  c.expected);
    }

    // Escape on a Yes/No question answers No.
    onModal([](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); });
    EXPECT_EQ(dialogs.message(QStringLiteral("Frage"), QStringLiteral("Kostmo"), MsgIcon::Question, MsgButtons::YesNo),
              MsgResult::No);
}

TEST(QtDialogs, InputBoxReturnsTheTextOrNothing)
{
    QtDialogs dialogs;
    onModal([](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        if (!input) {
            ADD_FAILURE() << "no input dialog";
            w->close();
            return;
        }
        EXPECT_EQ(input->labelText(), QStringLiteral("Menge:"));
        EXPECT_EQ(input->windowTitle(), QStringLiteral("Kostmo"));
        EXPECT_EQ(input->textValue(), QStringLiteral("100"));
        // The new text differs from the default of 100, so a result of 250 proves that the
        // dialog's text is returned and not the initial value.
        input->setTextValue(QStringLiteral("250"));
        input->accept();
    });
    EXPECT_EQ(dialogs.input(QStringLiteral("Menge:"), QStringLiteral("Kostmo"), QStringLiteral("100")),
              QStringLiteral("250"));
    onModal([](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); });
    // Cancelling gives nullopt, not the default text, so callers can tell it from a confirmed 100.
    EXPECT_EQ(dialogs.input(QStringLiteral("Menge:"), QStringLiteral("Kostmo"), QStringLiteral("100")), std::nullopt);
}

TEST(QtDialogs, FileDialogFollowsTheRequest)
{
    QTemporaryDir dir;
    QtDialogs dialogs;
    FileRequest req;
    req.title = QStringLiteral("Meal-Master Datei öffnen");
    req.filter = QStringLiteral("Meal-Master (*.mmf)|*.mmf|Text (*.txt)|*.txt");
    // The filter index counts from 1, so 2 preselects the second entry, "Text (*.txt)".
    req.filterIndex = 2;
    req.initialDir = dir.path();
    req.mustExist = true;

    onModal([&](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        if (!fd) {
            ADD_FAILURE() << "no file dialog";
            w->close();
            return;
        }
        EXPECT_EQ(fd->windowTitle(), req.title);
        EXPECT_EQ(fd->nameFilters(),
                  QStringList({QStringLiteral("Meal-Master (*.mmf)"), QStringLiteral("Text (*.txt)")}));
        EXPECT_EQ(fd->selectedNameFilter(), QStringLiteral("Text (*.txt)"));
        EXPECT_EQ(fd->directory().absolutePath(), QDir(dir.path()).absolutePath());
        EXPECT_EQ(fd->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptOpen);
        // The temporary directory holds no file to pick, so the open case checks the setup and
        // then cancels.
        QMetaObject::invokeMethod(fd, "reject");
    });
    EXPECT_EQ(dialogs.openFile(req), std::nullopt);

    req.mustExist = false;
    req.fileName = QStringLiteral("mmexp.txt");
    onModal([&](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        if (!fd) {
            ADD_FAILURE() << "no file dialog";
            w->close();
            return;
        }
        EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(fd->fileMode(), QFileDialog::AnyFile);
        // value(0) gives an empty string for an empty list, so a missing preselection fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(fd->selectedFiles().value(0), dir.filePath(QStringLiteral("mmexp.txt")));
        // accept() is protected in QFileDialog, but can still be invoked by name as a slot. The
        // file does not exist yet, so no overwrite question gets in the way.
        QMetaObject::invokeMethod(fd, "accept");
    });
    EXPECT_EQ(dialogs.saveFile(req), dir.filePath(QStringLiteral("mmexp.txt")));
}

TEST(QtDialogs, PrinterSetupKeepsThePdfFile)
{
    QTemporaryDir dir;
    QtDialogs dialogs;
    PrinterChoice choice{QString(), dir.filePath(QStringLiteral("druck.pdf"))};
    onModal([](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); });
    EXPECT_FALSE(dialogs.printerSetup(choice));
    EXPECT_EQ(choice.pdfFile, dir.filePath(QStringLiteral("druck.pdf")));

    // Accepting without touching anything must keep the PDF path and leave the printer name empty,
    // so opening the setup does not by itself switch the output to a printer.
    onModal([](QWidget* w) { QMetaObject::invokeMethod(w, "accept"); });
    EXPECT_TRUE(dialogs.printerSetup(choice));
    EXPECT_EQ(choice.pdfFile, dir.filePath(QStringLiteral("druck.pdf")));
    EXPECT_TRUE(choice.printerName.isEmpty());
}

TEST(QtDialogs, BusyPointerNests)
{
    QtDialogs dialogs;
    // The override cursor belongs to the whole application. The checks for null below only mean
    // something if none is set at the start.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    dialogs.setBusy(true);
    dialogs.setBusy(true);
    dialogs.setBusy(false);
    // One of two switches is undone, so the wait cursor must still be there. The ASSERT guards the
    // dereference that follows.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    dialogs.setBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    dialogs.setBusy(false); // one too many changes nothing
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace kostmo
