#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tarnelle::print {
struct HeadersFooters;
}

class QPrinter;
class QWidget;

namespace tarnelle::ui {

struct ReportFormatChoice;

// The modal dialogs the main window runs. The window uses only this interface, so tests can
// answer every dialog without one appearing.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // The open dialog: the chosen file's full path, or nothing when cancelled. `filters` are
    // in Qt's form ("Text files (*.Txt)"), the first one selected.
    virtual std::optional<QString> openFile(
        QWidget *parent, const QString &initialDir, const QStringList &filters)
        = 0;

    // The print dialog on the shared printer: true when the user confirms. It offers all pages
    // or a range of them, and the page shown when `offerCurrentPage` (started from the print
    // preview); the choice is left in the printer's print range. The dialog starts on the
    // printer or PDF file chosen last, and leaves the printer's paper as it was unless the user
    // chose another in the dialog. Printing to a file proposes `suggestedFile` while no file was
    // chosen yet.
    virtual bool print(
        QWidget *parent, QPrinter &printer, bool offerCurrentPage, const QString &suggestedFile)
        = 0;

    // The printer and page set-up dialog on the shared printer; its result does not matter.
    virtual void printerSetup(QWidget *parent, QPrinter &printer) = 0;

    // The font dialog, starting from `font`; on accept `font` holds the family, point size,
    // bold and italic chosen (never underline, strikeout or colour) and true is returned.
    virtual bool chooseFont(QWidget *parent, QFont &font, bool fixedPitchOnly) = 0;

    // The header and footer dialog, starting from `lines`; on OK `lines` holds what the user
    // typed and true is returned.
    virtual bool headersFooters(QWidget *parent, print::HeadersFooters &lines) = 0;

    // What is wrong with an answer, in a sentence; empty when it will do.
    using AnswerCheck = std::function<QString(const QString &answer)>;

    // A one-line question: the text entered, or nothing when cancelled. An answer `check`
    // finds wrong does not close the dialog: it says what is wrong and selects the text for
    // retyping, and only an answer that passes is returned.
    virtual std::optional<QString> askText(QWidget *parent, const QString &title,
        const QString &label, const QString &initialText, const AnswerCheck &check)
        = 0;

    // The Report Format dialog, starting from `choice`; on OK `choice` holds the code page and
    // the records chosen (an empty field: found out from the file), the carriage control and the
    // form, and true is returned. Channels that cannot be read never leave the dialog.
    virtual bool reportFormat(QWidget *parent, ReportFormatChoice &choice) = 0;

    // The save dialog for a text export, starting at `suggested`: the chosen file's full path,
    // or nothing when cancelled. Replacing an existing file is confirmed in the dialog.
    virtual std::optional<QString> saveTextFile(QWidget *parent, const QString &suggested) = 0;

    // A warning the user confirms with OK: something went partly wrong, and the work went on.
    virtual void warn(QWidget *parent, const QString &message) = 0;
};

// The real dialogs, from Qt.
class QtDialogs : public Dialogs
{
public:
    std::optional<QString> openFile(
        QWidget *parent, const QString &initialDir, const QStringList &filters) override;
    bool print(QWidget *parent, QPrinter &printer, bool offerCurrentPage,
        const QString &suggestedFile) override;
    void printerSetup(QWidget *parent, QPrinter &printer) override;
    bool chooseFont(QWidget *parent, QFont &font, bool fixedPitchOnly) override;
    bool headersFooters(QWidget *parent, print::HeadersFooters &lines) override;
    std::optional<QString> askText(QWidget *parent, const QString &title, const QString &label,
        const QString &initialText, const AnswerCheck &check) override;
    bool reportFormat(QWidget *parent, ReportFormatChoice &choice) override;
    std::optional<QString> saveTextFile(QWidget *parent, const QString &suggested) override;
    void warn(QWidget *parent, const QString &message) override;
};

} // namespace tarnelle::ui
