#pragma once

#include "document/Records.h"
#include "print/HeadersFooters.h"
#include "ui/common/Application.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/ReportFormat.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

namespace tarnelle::ui::testing {

// Answers the main window's dialogs from a script. A dialog the test did not script is a
// failure: the fake throws, so the handler under test stops there.
class FakeDialogs : public Dialogs
{
public:
    struct OpenCall
    {
        QString initialDir;
        QStringList filters;
    };
    struct FontCall
    {
        QFont font;
        bool fixedPitchOnly;
    };

    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::function<bool(QPrinter &)>> printAnswers;
    std::deque<std::function<void(QPrinter &)>> setupAnswers;
    std::deque<std::optional<QFont>> fontAnswers;
    // What the header and footer dialog's user types; nothing: Cancel.
    std::deque<std::optional<print::HeadersFooters>> headersFootersAnswers;
    std::deque<std::optional<QString>> textAnswers;
    // What the Report Format dialog's user chooses; nothing: Cancel.
    std::deque<std::optional<ReportFormatChoice>> reportFormatAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    // Warnings are expected by count: each one shown uses one up.
    int warningsExpected = 0;

    std::vector<OpenCall> openCalls;
    std::vector<FontCall> fontCalls;
    std::vector<bool> printCalls; // whether each print dialog offered the page shown
    std::vector<QWidget *> printParents; // the window each print dialog stood above
    std::vector<QString> printSuggestions; // the file each print dialog proposed to print to
    std::vector<print::HeadersFooters> headersFootersCalls;
    std::vector<QString> textQuestions; // the labels asked
    std::vector<QString> textComplaints; // what the checks said of refused answers
    std::vector<ReportFormatChoice> reportFormatCalls; // the choice each dialog started from
    std::vector<QString> saveCalls; // the name each save dialog suggested
    std::vector<QString> warnings;

    std::optional<QString> openFile(
        QWidget *, const QString &initialDir, const QStringList &filters) override
    {
        openCalls.push_back({ initialDir, filters });
        return next(openAnswers, "open");
    }

    bool print(QWidget *parent, QPrinter &printer, bool offerCurrentPage,
        const QString &suggestedFile) override
    {
        printCalls.push_back(offerCurrentPage);
        printSuggestions.push_back(suggestedFile);
        printParents.push_back(parent);
        return next(printAnswers, "print")(printer);
    }

    void printerSetup(QWidget *, QPrinter &printer) override
    {
        next(setupAnswers, "printer set-up")(printer);
    }

    bool chooseFont(QWidget *, QFont &font, bool fixedPitchOnly) override
    {
        fontCalls.push_back({ font, fixedPitchOnly });
        const std::optional<QFont> answer = next(fontAnswers, "font");
        if (!answer)
            return false;
        font.setFamily(answer->family());
        font.setPointSize(answer->pointSize());
        font.setBold(answer->bold());
        font.setItalic(answer->italic());
        return true;
    }

    bool headersFooters(QWidget *, print::HeadersFooters &lines) override
    {
        headersFootersCalls.push_back(lines);
        const std::optional<print::HeadersFooters> answer
            = next(headersFootersAnswers, "headers and footers");
        if (!answer)
            return false;
        lines = *answer;
        return true;
    }

    // Answers in turn, as the user retypes: one the check refuses leaves its complaint in
    // textComplaints and the next answer is taken.
    std::optional<QString> askText(QWidget *, const QString &, const QString &label,
        const QString &, const AnswerCheck &check) override
    {
        textQuestions.push_back(label);
        for (;;) {
            std::optional<QString> answer = next(textAnswers, "text");
            const QString complaint = answer && check ? check(*answer) : QString();
            if (complaint.isEmpty())
                return answer;
            textComplaints.push_back(complaint);
        }
    }

    bool reportFormat(QWidget *, ReportFormatChoice &choice) override
    {
        reportFormatCalls.push_back(choice);
        const std::optional<ReportFormatChoice> answer = next(reportFormatAnswers, "report format");
        if (!answer)
            return false;
        choice = *answer;
        return true;
    }

    std::optional<QString> saveTextFile(QWidget *, const QString &suggested) override
    {
        saveCalls.push_back(suggested);
        return next(saveAnswers, "save");
    }

    void warn(QWidget *, const QString &message) override
    {
        warnings.push_back(message);
        if (warningsExpected == 0) {
            ADD_FAILURE() << "unexpected warning: " << message.toStdString();
            throw std::logic_error("unexpected warning");
        }
        --warningsExpected;
    }

    bool allAnswered() const
    {
        return openAnswers.empty() && printAnswers.empty() && setupAnswers.empty()
            && fontAnswers.empty() && headersFootersAnswers.empty() && textAnswers.empty()
            && reportFormatAnswers.empty() && saveAnswers.empty() && warningsExpected == 0;
    }

    // The answers still waiting for their dialog, by dialog.
    std::string unansweredDescription() const
    {
        return "unused answers: open " + std::to_string(openAnswers.size()) + ", print "
            + std::to_string(printAnswers.size()) + ", printer set-up "
            + std::to_string(setupAnswers.size()) + ", font " + std::to_string(fontAnswers.size())
            + ", headers and footers " + std::to_string(headersFootersAnswers.size()) + ", text "
            + std::to_string(textAnswers.size()) + ", report format "
            + std::to_string(reportFormatAnswers.size()) + ", save "
            + std::to_string(saveAnswers.size()) + ", warnings " + std::to_string(warningsExpected);
    }

private:
    template <typename T> T next(std::deque<T> &answers, const char *dialog)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected " << dialog << " dialog";
            throw std::logic_error(std::string("unexpected ") + dialog + " dialog");
        }
        T answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

// Collects what the application's error display would have shown.
class RecordingErrorDisplay : public ErrorDisplay
{
public:
    RecordingErrorDisplay() { Application::setErrorDisplay(this); }
    ~RecordingErrorDisplay() override { Application::setErrorDisplay(nullptr); }
    void showError(const QString &message) override { messages.push_back(message); }
    std::vector<QString> messages;
};

} // namespace tarnelle::ui::testing
