#include "MainFormFixture.h"
#include "ui/common/ProgressPump.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/helpscrn.h"
#include "ui/mainwindow/GlobalWindows.h"
#include "ui/view/PreviewView.h"

#include "PdfReadBackQt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QList>
#include <QLocale>
#include <QMetaObject>
#include <QPageRanges>
#include <QPointer>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <utility>

using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// A report of many pages, each line numbered.
QByteArray longReport(int lines)
{
    QByteArray report;
    report.reserve(qsizetype(lines) * 16);
    for (int i = 0; i < lines; ++i)
        report += " line " + QByteArray::number(i) + "\r\n";
    return report;
}

// Acts as a user would once a progress window shows what `ready` waits for. It follows the
// window's bar, which moves at every step of the work, and acts from the event loop the work
// runs next, as input from the user arrives: a timer could be starved while the work keeps
// the loop busy, and a window that shows and goes between two of its ticks would be missed.
class ProgressWatch : public QObject
{
public:
    using Ready = std::function<bool(const QProgressDialog &)>;
    using Act = std::function<void(QProgressDialog &)>;

    ProgressWatch(QString name, Ready ready, Act act)
        : m_name(std::move(name))
        , m_ready(std::move(ready))
        , m_act(std::move(act))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ProgressWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    ProgressWatch(const ProgressWatch &) = delete;
    ProgressWatch &operator=(const ProgressWatch &) = delete;

    bool acted() const { return m_acted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || watched->objectName() != m_name)
            return false;
        auto *dialog = qobject_cast<QProgressDialog *>(watched);
        auto *bar = dialog ? dialog->findChild<QProgressBar *>() : nullptr;
        if (!bar || m_watched.contains(dialog))
            return false;
        m_watched.append(dialog);
        QObject::connect(bar, &QProgressBar::valueChanged, this, [this, shown = QPointer(dialog)] {
            if (m_queued || !shown || !m_ready(*shown))
                return;
            m_queued = true;
            QMetaObject::invokeMethod(
                this,
                [this, shown] {
                    if (!shown)
                        return;
                    m_acted = true;
                    m_act(*shown);
                },
                Qt::QueuedConnection);
        });
        return false;
    }

private:
    QString m_name;
    Ready m_ready;
    Act m_act;
    QList<QPointer<QProgressDialog>> m_watched;
    bool m_queued = false;
    bool m_acted = false;
};

// While it stands, the progress of every job started shows at the job's first step and takes
// the user's input at every step after, as if each step took a second: a job is still running
// when its progress window shows, however fast the machine runs it.
class ProgressShowsAtOnce
{
public:
    ProgressShowsAtOnce()
    {
        ProgressPump::useClock(
            [] { return [elapsed = qint64(3600000)]() mutable { return elapsed += 1000; }; });
    }
    ~ProgressShowsAtOnce() { ProgressPump::useClock({}); }
    ProgressShowsAtOnce(const ProgressShowsAtOnce &) = delete;
    ProgressShowsAtOnce &operator=(const ProgressShowsAtOnce &) = delete;
};

const QByteArray kReport = "1TITLE\r\n"
                           " first\r\n"
                           "0second\r\n"
                           "1HEADER\r\n"
                           " last\r\n";

} // namespace

TEST_F(MainFormTest, PrintWritesTheDocumentWithTheWindowsOptions)
{
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), kReport));
    f.PrintLineNumbers1->trigger();
    f.LandscapeOrientation1->trigger();
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();

    EXPECT_EQ(f.panelText(0), QLatin1String("Printing completed."));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The preview shows the lines as they were, control column included.
    EXPECT_EQ(f.Memo1->lineText(2), QLatin1String("0second"));
    EXPECT_EQ(f.Memo1->lineText(3), QLatin1String("1HEADER"));

    const QString pdf = path(QStringLiteral("out.pdf"));
    const QString info = tarnelle::readback::pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))))
        << info.toStdString();
    // The document is named after the file, without its folder.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+report.txt\\n"))))
        << info.toStdString();
    // Landscape: wider than high.
    const QRegularExpressionMatch size
        = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    ASSERT_TRUE(size.hasMatch());
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());

    const QStringList pages = tarnelle::readback::pdfPageTexts(pdf, { true, 4.8 });
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QLatin1String("1:  TITLE"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QLatin1String("3:  second"))) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QLatin1String("HEADER")));
    EXPECT_TRUE(pages[1].contains(QLatin1String("4:  HEADER"))) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(QLatin1String("5:  last"))) << pages[1].toStdString();
}

// Print prints the file as it is when the job starts, and the preview shows what was printed.
TEST_F(MainFormTest, PrintTakesInAChangeOfTheFileFirst)
{
    TMainForm &f = form();
    const QString name = writeFile(QStringLiteral("report.txt"), kReport);
    openFile(name);
    const QString pdf = path(QStringLiteral("out.pdf"));
    const auto printed = [&] {
        dialogs.printAnswers.push_back([](QPrinter &) { return true; });
        f.PrintBitBtnClick();
        EXPECT_EQ(f.panelText(0), QLatin1String("Printing completed."));
        return tarnelle::readback::pdfText(pdf);
    };

    // Grown: followed, no notice.
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(" appended\r\n");
    }
    EXPECT_TRUE(printed().contains(QLatin1String("appended")));
    EXPECT_EQ(f.panelText(1), QLatin1String("6 Lines"));
    EXPECT_EQ(f.Memo1->lineText(5), QLatin1String(" appended"));

    // Rewritten: opened again, the new text printed.
    writeFile(QStringLiteral("report.txt"), " rewritten\r\n");
    const QString text = printed();
    EXPECT_TRUE(text.contains(QLatin1String("rewritten"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("TITLE"))) << text.toStdString();
    EXPECT_EQ(f.panelText(1), QLatin1String("1 Lines"));
    EXPECT_EQ(f.Memo1->lineText(0), QLatin1String(" rewritten"));
    EXPECT_TRUE(errors.messages.empty());
}

// A file that changes while it is on screen: growth is followed, anything else is opened again
// with one notice in the status bar, never a message box.
TEST_F(MainFormTest, TheWindowFollowsItsFileOnDisk)
{
    TMainForm &f = form();
    f.show();
    const QString name = writeFile(QStringLiteral("log.txt"), "one\r\ntwo\r\n");
    openFile(name);
    QSignalSpy grown(f.Memo1, &PreviewView::documentGrown);
    QSignalSpy reloaded(f.Memo1, &PreviewView::documentReloaded);
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("three\r\n");
    }
    ASSERT_TRUE(grown.wait(5000));
    EXPECT_EQ(f.panelText(1), QLatin1String("3 Lines"));
    EXPECT_EQ(f.panelText(0), QLatin1String("Ready to print."));

    writeFile(QStringLiteral("log.txt"), "new\r\n");
    ASSERT_TRUE(reloaded.wait(5000));
    // Painting the new text, which reads the file again, opens nothing again.
    for (int i = 0; i < 5; ++i)
        f.Memo1->viewport()->repaint();
    QTRY_VERIFY(f.Memo1->lineText(0) == QLatin1String("new"));
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(f.panelText(1), QLatin1String("1 Lines"));
    EXPECT_EQ(f.panelText(0), QLatin1String("The file changed on disk and was opened again."));
    EXPECT_TRUE(errors.messages.empty());
}

TEST_F(MainFormTest, CancellingThePrintDialogChangesNothing)
{
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), kReport));
    dialogs.printAnswers.push_back([](QPrinter &) { return false; });
    f.PrintBitBtnClick();
    EXPECT_EQ(f.panelText(0), QLatin1String("Ready to print."));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.pdf"))));
}

// The print dialog's ranges: a list prints its pages in order; a range past the end prints
// nothing, and the status bar says why rather than "Printing failed.".
TEST_F(MainFormTest, PageRangesFromThePrintDialog)
{
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), kReport + "1THIRD\r\n"));
    dialogs.printAnswers.push_back([](QPrinter &p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setPageRanges(QPageRanges::fromString(QStringLiteral("1,3")));
        return true;
    });
    f.PrintBitBtnClick();
    EXPECT_EQ(f.panelText(0), QLatin1String("Printing completed."));
    const QString text = tarnelle::readback::pdfText(path(QStringLiteral("out.pdf")));
    EXPECT_TRUE(text.contains(QLatin1String("TITLE"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("HEADER"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("THIRD"))) << text.toStdString();

    dialogs.printAnswers.push_back([](QPrinter &p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(5, 6);
        return true;
    });
    f.show();
    QTest::mouseClick(f.PrintBitBtn, Qt::LeftButton);
    const QString message = QStringLiteral(
        "Pages 5 to 6 are past the end of the document, which has 3 page(s). Nothing was printed.");
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], message);
    EXPECT_EQ(f.panelText(0), message);
}

TEST_F(MainFormTest, AnInvalidPrinterEndsAsAFailureAndRestoresThePointer)
{
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), kReport));
    dialogs.printAnswers.push_back([this](QPrinter &p) {
        p.setOutputFileName(path(QStringLiteral("no-such-folder/out.pdf")));
        return true;
    });
    f.show();
    QTest::mouseClick(f.PrintBitBtn, Qt::LeftButton);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0],
        QStringLiteral("Cannot create %1: No such file or directory.")
            .arg(path(QStringLiteral("no-such-folder/out.pdf"))));
    EXPECT_EQ(f.panelText(0), QLatin1String("Printing failed."));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The file changes in the middle of the job: once its progress shows, as the user would change
// it.
TEST_F(MainFormTest, AFileChangedOnDiskCancelsTheJobAndSaysWhy)
{
    TMainForm &f = form();
    const QString file = writeFile(QStringLiteral("report.txt"), longReport(2000));
    openFile(file);
    const QString pdf = path(QStringLiteral("out.pdf"));
    ProgressWatch watch(
        QStringLiteral("PrintProgress"), [](const QProgressDialog &) { return true; },
        [file](QProgressDialog &) {
            QFile changed(file);
            EXPECT_TRUE(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
            changed.write("something else entirely\r\n");
        });
    dialogs.printAnswers.push_back([&](QPrinter &p) {
        p.setOutputFileName(pdf);
        p.setCopyCount(2);
        return true;
    });
    f.show();
    const ProgressShowsAtOnce atOnce;
    QTest::mouseClick(f.PrintBitBtn, Qt::LeftButton);
    ASSERT_TRUE(watch.acted()) << "the job ended before its progress showed";
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_TRUE(errors.messages[0].startsWith(QLatin1String("The print job was cancelled: ")))
        << errors.messages[0].toStdString();
    EXPECT_TRUE(errors.messages[0].contains(QLatin1String("report.txt")))
        << errors.messages[0].toStdString();
    EXPECT_EQ(f.panelText(0), QLatin1String("Printing cancelled."));
    EXPECT_FALSE(QFile::exists(pdf)) << "a half-written PDF is left";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainFormTest, InformationWindowsLeaveCaptionAndStatusBarAlone)
{
    TMainForm &f = form();
    TAboutBox about(&f);
    THelp help(&f);
    AboutBox = &about;
    Help = &help;
    f.show();
    QEvent firstActivate(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &firstActivate);
    openFile(writeFile(QStringLiteral("Report.txt"), kReport));
    const QString caption = f.windowTitle();
    const QString panels[] = { f.panelText(0), f.panelText(1), f.panelText(2) };

    QTimer::singleShot(50, &about, &QDialog::accept);
    f.About1->trigger();
    QTimer::singleShot(50, &help, &QDialog::accept);
    f.Contents1->trigger();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &activate);

    EXPECT_EQ(f.windowTitle(), caption);
    EXPECT_TRUE(caption.endsWith(QLatin1String("Report.txt]")));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.panelText(i), panels[i]);
    AboutBox = nullptr;
    Help = nullptr;
}

// A long print shows its progress after half a second and stops at the user's word: the
// progress window's Cancel, Esc in the main window, or its close box, which then closes it.
// The job ends as a failed one does, without an error box: no file is left behind.
TEST_F(MainFormTest, ALongPrintShowsItsProgressAndStopsWhenTheUserSaysSo)
{
    enum class Stop { CancelButton, EscapeInTheProgressWindow, EscapeInTheMainWindow, CloseBox };
    const struct
    {
        const char *name;
        Stop stop;
    } cases[] = {
        { "Cancel", Stop::CancelButton },
        { "Esc in the progress window", Stop::EscapeInTheProgressWindow },
        { "Esc", Stop::EscapeInTheMainWindow },
        { "close box", Stop::CloseBox },
    };
    const int lineCount = 2000;
    const int copies = 3;
    const QString file = writeFile(QStringLiteral("report.txt"), longReport(lineCount));
    const QString pdf = path(QStringLiteral("out.pdf"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm &f = form();
        f.show();
        openFile(file);
        QString label;
        bool statusFits = false;
        const auto printing = [](const QProgressDialog &progress) {
            const auto *text = progress.findChild<QLabel *>();
            return text && text->text().contains(QLatin1String("Pages so far: "));
        };
        ProgressWatch watch(
            QStringLiteral("PrintProgress"), printing, [&](QProgressDialog &progress) {
                label = progress.findChild<QLabel *>()->text();
                const auto *panel = f.StatusBar1->findChild<QLabel *>(QStringLiteral("Panel0"));
                statusFits = f.StatusBar1->findChildren<QProgressBar *>().isEmpty()
                    && panel->fontMetrics().horizontalAdvance(panel->text())
                        <= panel->contentsRect().width();
                switch (c.stop) {
                case Stop::CancelButton:
                    QTest::mouseClick(progress.findChild<QPushButton *>(), Qt::LeftButton);
                    break;
                case Stop::EscapeInTheProgressWindow:
                    QTest::keyClick(&progress, Qt::Key_Escape);
                    break;
                case Stop::EscapeInTheMainWindow:
                    QTest::keyClick(f.Memo1, Qt::Key_Escape);
                    break;
                case Stop::CloseBox: {
                    QCloseEvent close;
                    QApplication::sendEvent(f.windowHandle(), &close);
                    break;
                }
                }
            });
        dialogs.printAnswers.push_back([&](QPrinter &p) {
            p.setOutputFileName(pdf);
            p.setCopyCount(copies);
            return true;
        });
        const ProgressShowsAtOnce atOnce;
        QTest::mouseClick(f.PrintBitBtn, Qt::LeftButton);

        ASSERT_TRUE(watch.acted()) << "the progress window never showed the pages so far";
        // The lines of every copy.
        EXPECT_TRUE(label.contains(QStringLiteral(" of %1\nPages so far: ")
                                       .arg(QLocale().toString(qlonglong(lineCount) * copies))))
            << label.toStdString();
        EXPECT_TRUE(statusFits) << "the status bar's text fits its panel";
        EXPECT_TRUE(errors.messages.empty()) << "the user needs no box to say they stopped it";
        EXPECT_EQ(f.panelText(0), QLatin1String("Printing cancelled."));
        EXPECT_FALSE(QFile::exists(pdf)) << "a half-written PDF is left";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        const auto *progress = f.findChild<QProgressDialog *>(QStringLiteral("PrintProgress"));
        EXPECT_TRUE(!progress || !progress->isVisible()) << "the progress window stays";
        EXPECT_EQ(f.isVisible(), c.stop != Stop::CloseBox);
        closeForm();
    }
}

// The print dialog's Print to File proposes the report's own name with .pdf, in the report's
// folder, as Save As Text proposes its .txt.
TEST_F(MainFormTest, PrintToFileProposesTheReportsNameInItsFolder)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("reports")));
    const struct
    {
        const char *report;
        const char *proposed;
    } cases[] = {
        { "reports/payroll.txt", "reports/payroll.pdf" },
        { "reports/PAYROLL", "reports/PAYROLL.pdf" },
        { "reports/sales.2024.lst", "reports/sales.2024.pdf" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        openFile(writeFile(QString::fromLatin1(c.report), "x\r\n"));
        dialogs.saveAnswers.push_back(std::nullopt);
        form().SaveAsText1->trigger();
        dialogs.printAnswers.push_back([](QPrinter &) { return false; });
        form().Print1->trigger();
        ASSERT_FALSE(dialogs.printSuggestions.empty());
        EXPECT_EQ(dialogs.printSuggestions.back(), path(QString::fromLatin1(c.proposed)));
        ASSERT_FALSE(dialogs.saveCalls.empty());
        EXPECT_EQ(QFileInfo(dialogs.printSuggestions.back()).dir(),
            QFileInfo(dialogs.saveCalls.back()).dir());
    }
}
