#include "ui/dialogs/Dialogs.h"

#include "ui/dialogs/HeadersFooters.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <climits>

namespace tarnelle::ui {

std::optional<QString> QtDialogs::openFile(
    QWidget *parent, const QString &initialDir, const QStringList &filters)
{
    QFileDialog dialog(parent, QString(), initialDir);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // File names match the filters without regard to case: "*.Txt" lists report.txt and
    // REPORT.TXT alike.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

bool QtDialogs::print(
    QWidget *parent, QPrinter &printer, bool offerCurrentPage, const QString &suggestedFile)
{
    // Qt's dialog puts the printer on the default queue as it is built, which loses a PDF file
    // chosen last, and on OK gives the printer the paper its queue (or the PDF writer) starts
    // with unless the user accepted its Properties. The destination and the page chosen last
    // stay for the next print, as a print dialog of the desktop keeps them.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const QString fileName = printer.outputFileName();
    const QPageLayout page = printer.pageLayout();
    QPrintDialog dialog(&printer, parent);
    if (toFile) {
        // The dialog selects its "Print to File (PDF)" entry when it is shown on such a printer.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
        printer.setPageLayout(page);
    }
    bool pageChosen = false;
    if (auto *properties = dialog.findChild<QPushButton *>(QStringLiteral("properties"))) {
        // Runs after the dialog's own handler, which has run Properties by then and kept it
        // only when it was accepted.
        QObject::connect(properties, &QPushButton::clicked, &dialog, [&dialog, &pageChosen] {
            for (const QDialog *child : dialog.findChildren<QDialog *>()) {
                if (child->result() == QDialog::Accepted)
                    pageChosen = true;
            }
        });
    }
    // Printer, copies and a range of pages; no selection. Printing to a PDF file stays offered:
    // it is how a user without a printer prints.
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintToFile
        | QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies
        | QAbstractPrintDialog::PrintPageRange;
    if (offerCurrentPage)
        options |= QAbstractPrintDialog::PrintCurrentPage;
    dialog.setOptions(options);
    // The page count is known only once the pages are laid out.
    dialog.setMinMax(1, INT_MAX);
    if (fileName.isEmpty() && !suggestedFile.isEmpty()) {
        // Left alone, the dialog proposes print.pdf in the home folder; it fills its file field
        // as it is shown, so the report's own name goes in once it is up.
        QTimer::singleShot(0, &dialog, [&dialog, suggestedFile] {
            if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
                file->setText(QDir::toNativeSeparators(suggestedFile));
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!pageChosen)
        printer.setPageLayout(page);
    return true;
}

void QtDialogs::printerSetup(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

bool QtDialogs::chooseFont(QWidget *parent, QFont &font, bool fixedPitchOnly)
{
    // The dialog lists the families the system has. A name it does not have ("Courier New"
    // where it resolves to Liberation Mono) is not found in the list, and the dialog would start
    // on its first entry, often a proportional one: it starts on the family actually in use.
    QFont shown = font;
    shown.setFamily(QFontInfo(font).family());

    QFontDialog dialog(parent);
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (fixedPitchOnly)
        options |= QFontDialog::MonospacedFonts;
    // Setting the font builds the family list, filtered by the options: they come first.
    dialog.setOptions(options);
    dialog.setCurrentFont(shown);
    // Underline, strikeout and colour are not ours to offer: hide the effects group. It keeps
    // its room: the Sample box beside it shares its row, and would have none left.
    for (QGroupBox *box : dialog.findChildren<QGroupBox *>()) {
        if (!box->findChildren<QCheckBox *>().isEmpty()) {
            QSizePolicy policy = box->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            box->setSizePolicy(policy);
            box->hide();
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont();
    const int pointSize = chosen.pointSize() > 0 ? chosen.pointSize() : font.pointSize();
    if (chosen.family() == shown.family() && pointSize == font.pointSize()
        && chosen.bold() == font.bold() && chosen.italic() == font.italic())
        return true; // nothing changed: the font keeps its own name
    font.setFamily(chosen.family());
    font.setPointSize(pointSize);
    font.setBold(chosen.bold());
    font.setItalic(chosen.italic());
    return true;
}

namespace {

// An input dialog that stays open on an answer its check refuses: the complaint goes above the
// question and the text is selected, so that typing replaces it.
class CheckedInputDialog : public QInputDialog
{
public:
    CheckedInputDialog(QWidget *parent, const QString &label, Dialogs::AnswerCheck check)
        : QInputDialog(parent)
        , m_label(label)
        , m_check(std::move(check))
    {
        setLabelText(label);
    }

    void done(int result) override
    {
        if (result == QDialog::Accepted && m_check) {
            const QString complaint = m_check(textValue());
            if (!complaint.isEmpty()) {
                setLabelText(complaint + QLatin1Char('\n') + m_label);
                if (auto *edit = findChild<QLineEdit *>()) {
                    edit->setFocus();
                    edit->selectAll();
                }
                return;
            }
        }
        QInputDialog::done(result);
    }

private:
    QString m_label;
    Dialogs::AnswerCheck m_check;
};

} // namespace

std::optional<QString> QtDialogs::askText(QWidget *parent, const QString &title,
    const QString &label, const QString &initialText, const AnswerCheck &check)
{
    CheckedInputDialog dialog(parent, label, check);
    dialog.setWindowTitle(title);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(initialText);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<QString> QtDialogs::saveTextFile(QWidget *parent, const QString &suggested)
{
    QFileDialog dialog(parent, QString(), suggested);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(
        { QFileDialog::tr("Text files (*.txt)"), QFileDialog::tr("All files (*)") });
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void QtDialogs::warn(QWidget *parent, const QString &message)
{
    QMessageBox::warning(parent, QCoreApplication::applicationName(), message);
}

} // namespace tarnelle::ui

namespace tarnelle::ui {

bool QtDialogs::headersFooters(QWidget *parent, print::HeadersFooters &lines)
{
    THeadersFootersDialog dialog(lines, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    lines = dialog.lines();
    return true;
}

} // namespace tarnelle::ui
