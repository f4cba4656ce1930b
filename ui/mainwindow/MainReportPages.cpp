// The main window's report pages: the count in the background and Go to Report Page.
#include "ui/mainwindow/Main.h"

#include "document/Document.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/mainwindow/ReportPageCount.h"
#include "ui/printing/DocumentLines.h"
#include "ui/view/PreviewView.h"

#include <algorithm>
#include <stdexcept>

namespace tarnelle::ui {

void TMainForm::countReportPages()
{
    const auto document = Memo1->document();
    if (!document) {
        m_reportPages->stop();
        return;
    }
    const print::PrintOptions options = printOptions();
    if (m_reportPages->isOf(document.get(), document->lineCount(), options))
        return;
    m_reportPages->start(
        std::make_shared<DocumentLines>(document), document.get(), document->encoding(), options);
}

// The page's first line at the top of the view, selected as Go to Line selects its line, so the
// line panel names the page gone to even where the view cannot scroll that far.
void TMainForm::GoToReportPage1Click()
{
    const auto document = Memo1->document();
    const std::size_t lines = document ? document->lineCount() : 0;
    if (lines == 0)
        throw std::runtime_error(tr("The file has no report pages to go to.").toStdString());
    // A count that ended on a read that failed starts again here.
    countReportPages();
    // The count goes on while the dialog is open: an answer is checked against the pages found
    // by then.
    const auto pageOf = [this](const QString &answer) -> std::optional<long> {
        bool isNumber = false;
        const qlonglong page = answer.trimmed().toLongLong(&isNumber);
        if (!isNumber || page < 1 || page > m_reportPages->count())
            return std::nullopt;
        return long(page);
    };
    const auto counted = [this] { return QString::number(qulonglong(m_reportPages->count())); };
    const std::optional<long> shown = m_reportPages->pageOf(placeLine());
    const QString label = m_reportPages->done()
        ? tr("Report page (1 to %1):").arg(counted())
        : tr("Report page (1 to %1 found so far, still counting):").arg(counted());
    const std::optional<QString> answer = m_dialogs.askText(this, tr("Go to Report Page"), label,
        QString::number(shown.value_or(1)), [this, &pageOf, &counted](const QString &text) {
            if (pageOf(text))
                return QString();
            const QString wrong
                = tr("\"%1\" is not a report page of this file.").arg(text.trimmed());
            return m_reportPages->done()
                ? tr("%1 Enter a page number from 1 to %2.").arg(wrong, counted())
                : tr("%1 Enter a page number from 1 to %2, the pages found so far.")
                      .arg(wrong, counted());
        });
    if (!answer)
        return;
    // The file may have been opened again while the dialog was open.
    const std::optional<long> page = pageOf(*answer);
    if (!page || Memo1->document() != document)
        return;
    // A form feed at the very end begins a page with no lines: its place is the last line.
    const std::size_t line = std::min<std::size_t>(
        std::size_t(m_reportPages->firstLine(*page)), document->lineCount() - 1);
    Memo1->scrollToLine(line);
    Memo1->selectRange(line, Memo1->lineLength(line), line, 0);
    Memo1->setFocus();
}

} // namespace tarnelle::ui
