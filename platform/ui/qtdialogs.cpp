// The dialog layer on Qt's message boxes and common dialogs.
#include "platform/ui/qtdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>

namespace kostmo {

namespace {

// Runs modal Qt dialogs and turns their results into the program's own types; a cancelled file,
// input or printer dialog gives an empty optional or false. Opening and saving share one function
// that builds the file dialog from the request and its pipe-separated filter text. A busy count
// puts wait cursors on Qt's cursor stack, and while it is above zero each dialog call lays an
// arrow on top and takes it off on return. The active window is the parent, or none when no window
// of the program is active.
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Stop:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A non-null choice asks for the extra selection list and receives its index; it is left untouched
// when the dialog is cancelled.
std::optional<QString> runFileDialog(const FileRequest& request, QFileDialog::AcceptMode mode, int* choice = nullptr)
{
    QFileDialog dialog(dialogParent(), request.title, request.initialDir);
    QComboBox* choices = nullptr;
    if (choice && !request.choices.isEmpty()) {
        // The platform's own dialog takes no extra controls; Qt's dialog has a grid to add a row to.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Without a grid layout no list is added, and the choice is reported as 0.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            choices = new QComboBox(&dialog);
            choices->setObjectName(QStringLiteral("choice"));
            choices->addItems(request.choices);
            const int row = grid->rowCount();
            grid->addWidget(new QLabel(request.choiceLabel, &dialog), row, 0);
            grid->addWidget(choices, row, 1);
        }
    }
    dialog.setAcceptMode(mode);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = qtFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1: with three filters, 2 selects the second, while 0 or 4 falls
        // back to the first.
        const int i = request.filterIndex - 1;
        dialog.selectNameFilter(filters.value(i >= 0 && i < filters.size() ? i : 0));
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (!request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    // Read while the dialog still exists, since it owns the combo box. A current index of -1
    // (nothing selected) becomes 0.
    if (choice)
        *choice = choices ? std::max(0, choices->currentIndex()) : 0;
    return files.front();
}

// The normal pointer over a dialog shown while the program is busy.
class NormalPointer {
public:
    // The decision is kept in m_on, so the destructor pops a cursor exactly when one was pushed
    // here.
    explicit NormalPointer(int busy) : m_on(busy > 0)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalPointer()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and take the wait cursor off the stack.
    NormalPointer(const NormalPointer&) = delete;
    NormalPointer& operator=(const NormalPointer&) = delete;

private:
    bool m_on;
};

} // namespace

// Takes the parts in pairs of description and patterns: "Bilder
// (*.bmp;*.gif)|*.bmp;*.gif|Alle|*.*" gives "Bilder (*.bmp *.gif)" and "Alle (*)". A last
// description without a pattern part matches every file.
QStringList qtFilters(const QString& filter)
{
    QStringList out;
    // Splitting an empty text would still give one empty part and so a nameless filter " (*)".
    if (filter.isEmpty())
        return out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Takes off only the last bracket, because the patterns are appended again below; "Text (alt)
    // (*.txt)" keeps its "(alt)".
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i];
        const QString patternText = i + 1 < parts.size() ? parts[i + 1] : QStringLiteral("*");
        QStringList patterns;
        for (const QString& p : patternText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // "*.*" means every file, also those without a dot.
            patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
        }
        // Reached when the pattern part is empty or holds only semicolons.
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        description.remove(trailingPatterns);
        // Both values go into one arg call, so a "%2" inside a description is not taken for the
        // place of the patterns.
        out << QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns.join(QLatin1Char(' ')));
    }
    return out;
}

// The first switch picks the buttons and the answer that closing the box stands for; the second
// translates the clicked button. Closing a YesNo box therefore counts as No, and a YesNoCancel box
// as Cancel.
MsgResult QtDialogs::message(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons)
{
    NormalPointer pointer(m_busy);
    QMessageBox::StandardButtons qtButtons = QMessageBox::Ok;
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    switch (buttons) {
    case MsgButtons::Ok:
        break;
    case MsgButtons::OkCancel:
        qtButtons = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case MsgButtons::YesNo:
        qtButtons = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    case MsgButtons::YesNoCancel:
        qtButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    }
    QMessageBox box(qtIcon(icon), title, text, qtButtons, dialogParent());
    box.setEscapeButton(escape);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    default:
        break;
    }
    // Closed without a button: what the escape button would have answered.
    switch (escape) {
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    default:
        return MsgResult::Ok;
    }
}

// The ok flag tells a cancelled dialog from a confirmed empty text, which is returned as an empty
// string.
std::optional<QString> QtDialogs::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    NormalPointer pointer(m_busy);
    bool ok = false;
    const QString text = QInputDialog::getText(dialogParent(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::openFile(const FileRequest& request)
{
    NormalPointer pointer(m_busy);
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

std::optional<FileChoice> QtDialogs::openFileWithChoice(const FileRequest& request)
{
    NormalPointer pointer(m_busy);
    int choice = 0;
    const std::optional<QString> path = runFileDialog(request, QFileDialog::AcceptOpen, &choice);
    if (!path)
        return std::nullopt;
    return FileChoice{*path, choice};
}

std::optional<QString> QtDialogs::saveFile(const FileRequest& request)
{
    NormalPointer pointer(m_busy);
    return runFileDialog(request, QFileDialog::AcceptSave);
}

// The choice is both the starting state and the result, and stays unchanged on cancel. A PDF file
// takes precedence over a printer name on the way in.
bool QtDialogs::printerSetup(PrinterChoice& choice)
{
    NormalPointer pointer(m_busy);
    QPrinter printer;
    if (!choice.pdfFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(choice.pdfFile);
    } else if (!choice.printerName.isEmpty()) {
        printer.setPrinterName(choice.printerName);
    }
    QPrintDialog dialog(&printer, dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Clearing the other member keeps a former PDF file from overriding a newly chosen printer the
    // next time, and the reverse.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        choice.pdfFile = printer.outputFileName();
        choice.printerName.clear();
    } else {
        choice.printerName = printer.printerName();
        choice.pdfFile.clear();
    }
    return true;
}

// Calls nest: after true, true, false the count is 1 and one wait cursor is still shown. A surplus
// false is ignored, so it can't pop a cursor set elsewhere.
void QtDialogs::setBusy(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busy;
    } else if (m_busy > 0) {
        QApplication::restoreOverrideCursor();
        --m_busy;
    }
}

} // namespace kostmo
