#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace tarnelle::ui {

std::optional<QString> QtDialogs::openFile(
    QWidget *parent, const QString &initialDir, const QStringList &filters)
{
    QFileDialog dialog(parent, QString(), initialDir);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // "*.Txt" must list report.txt and REPORT.TXT alike, as it does where the filter comes from.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

bool QtDialogs::print(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    // Printer and copies; no page range and no selection. Printing to a PDF file stays offered:
    // it is how a user without a printer prints.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize
        | QAbstractPrintDialog::PrintCollateCopies);
    return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::printerSetup(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

bool QtDialogs::chooseFont(QWidget *parent, QFont &font, bool fixedPitchOnly)
{
    QFontDialog dialog(font, parent);
    QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
    if (fixedPitchOnly)
        options |= QFontDialog::MonospacedFonts;
    dialog.setOptions(options);
    // Underline, strikeout and colour are not ours to offer: hide the effects group.
    for (QGroupBox *box : dialog.findChildren<QGroupBox *>()) {
        if (!box->findChildren<QCheckBox *>().isEmpty())
            box->hide();
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont();
    font.setFamily(chosen.family());
    if (chosen.pointSize() > 0)
        font.setPointSize(chosen.pointSize());
    font.setBold(chosen.bold());
    font.setItalic(chosen.italic());
    return true;
}

std::optional<QString> QtDialogs::askText(
    QWidget *parent, const QString &title, const QString &label, const QString &initialText)
{
    bool accepted = false;
    const QString text
        = QInputDialog::getText(parent, title, label, QLineEdit::Normal, initialText, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

} // namespace tarnelle::ui
