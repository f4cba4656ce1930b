// The window measures a big file's lines for the print layout while the user goes on working:
// keys, find and close reach it at once, a close stops the measuring, and a print afterwards
// prints in the size the whole measuring finds.
#include "MainFormFixture.h"
#include "ui/printpreview/PrintPreview.h"
#include "ui/view/FindBar.h"
#include "ui/view/PreviewView.h"

#include "PdfReadBackQt.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tarnelle;
using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

constexpr int kLines = 300000;

// A report of a few hundred thousand lines, the first too wide for the page in the window's font
// but not at a smaller one: fit to width knows the size only once it has read the whole file.
QByteArray bigReport()
{
    const QByteArray narrow = QByteArray(100, 'x') + "\r\n";
    QByteArray report = "WIDEST " + QByteArray(143, 'w') + "\r\n";
    report.reserve(qsizetype(narrow.size()) * kLines + 400);
    for (int i = 0; i < kLines; ++i)
        report += narrow;
    return report;
}

// Runs `act` once, from the event loop, as soon as the window is measuring: the file is open
// and its loading done (the wait pointer gone), the font panel not yet telling the size found.
// Whether it ran is what the caller checks.
class WhileMeasuring
{
public:
    WhileMeasuring(TMainForm &form, std::function<void()> act)
        : m_form(form)
        , m_act(std::move(act))
        , m_fontBefore(form.panelText(2))
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    bool ran() const { return m_ran; }

private:
    void poll()
    {
        if (!m_form.Memo1->document() || QGuiApplication::overrideCursor())
            return;
        m_timer.stop();
        // Measured already: too late to show anything.
        if (m_form.panelText(2) != m_fontBefore)
            return;
        m_act();
        m_ran = true;
    }

    TMainForm &m_form;
    std::function<void()> m_act;
    QString m_fontBefore;
    QTimer m_timer;
    bool m_ran = false;
};

class MainMeasuringTest : public MainFormTest
{
protected:
    TMainForm &shownWithFitWidth()
    {
        TMainForm &f = form();
        f.resize(800, 500);
        f.show();
        QApplication::setActiveWindow(&f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        if (!f.FitWidth1->isChecked())
            f.FitWidth1->trigger();
        return f;
    }
};

} // namespace

// Ctrl+F typed while the lines are measured opens the find bar, and what is typed next goes into
// it; the measuring then goes on to its end and the font panel tells the size it found.
TEST_F(MainMeasuringTest, FindOpensAndTakesTheTypingWhileALongFileIsMeasured)
{
    TMainForm &f = shownWithFitWidth();
    const QString file = writeFile(QStringLiteral("big.txt"), bigReport());
    const QString fontBefore = f.panelText(2);
    QString typedInto;
    WhileMeasuring during(f, [&] {
        QTest::keyClick(&f, Qt::Key_F, Qt::ControlModifier);
        if (QWidget *focus = QApplication::focusWidget()) {
            QTest::keyClicks(focus, QStringLiteral("needle"));
            typedInto = focus->objectName();
        }
    });
    openFile(file);
    ASSERT_TRUE(during.ran()) << "the window never answered while it measured";
    EXPECT_TRUE(f.FindBar1->isVisible());
    EXPECT_EQ(f.FindBar1->textEdit()->text(), QStringLiteral("needle"));
    EXPECT_EQ(typedInto, f.FindBar1->textEdit()->objectName());
    // The rest of the word, typed once the file is open, goes on into the find bar.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" in"));
    EXPECT_EQ(f.FindBar1->textEdit()->text(), QStringLiteral("needle in"));
    EXPECT_NE(f.panelText(2), fontBefore) << "the measuring did not go on to its end";
}

// The close box and File > Exit close the window at once while the lines are measured; the
// measuring stops there, leaving the size unmeasured.
TEST_F(MainMeasuringTest, CloseEndsTheWindowAndStopsTheMeasuring)
{
    const struct
    {
        const char *how;
        std::function<void(TMainForm &)> close;
    } cases[] = {
        { "close box", [](TMainForm &f) { f.close(); } },
        { "File > Exit", [](TMainForm &f) { f.Exit1->trigger(); } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        TMainForm &f = shownWithFitWidth();
        const QString file = writeFile(QStringLiteral("big.txt"), bigReport());
        const QString fontBefore = f.panelText(2);
        WhileMeasuring during(f, [&] { c.close(f); });
        openFile(file);
        ASSERT_TRUE(during.ran());
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.panelText(2), fontBefore) << "the measuring went on after the close";
        EXPECT_TRUE(readFile(QStringLiteral("quendle.ini")).contains("[Position]"));
        closeForm();
    }
}

// A print started while the lines are still measured prints in the size the whole file asks
// for, its widest line whole, as a print after a finished measuring does.
TEST_F(MainMeasuringTest, APrintDuringTheMeasuringPrintsInTheMeasuredSize)
{
    TMainForm &f = shownWithFitWidth();
    const QString file = writeFile(QStringLiteral("big.txt"), bigReport());
    // The first page only: the widest line is on it.
    const auto firstPage = [](QPrinter &p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(1, 1);
        return true;
    };
    dialogs.printAnswers.push_back(firstPage);
    WhileMeasuring during(f, [&] { f.Print1->trigger(); });
    openFile(file);
    ASSERT_TRUE(during.ran());
    EXPECT_TRUE(errors.messages.empty());
    const QString printedDuring = readback::pdfText(path(QStringLiteral("out.pdf")));
    const QString note = f.panelText(0);

    dialogs.printAnswers.push_back(firstPage);
    f.Print1->trigger();
    const QString printedAfter = readback::pdfText(path(QStringLiteral("out.pdf")));
    EXPECT_TRUE(printedDuring.contains(QLatin1String("WIDEST ") + QString(143, QLatin1Char('w'))))
        << printedDuring.toStdString();
    EXPECT_EQ(printedDuring, printedAfter);
    EXPECT_EQ(note, f.panelText(0));
}

// Print Preview asked for while the lines are measured opens once the measuring is done, its
// pages in the size fit to width found for the whole file.
TEST_F(MainMeasuringTest, APreviewAskedForDuringTheMeasuringShowsTheMeasuredSize)
{
    TMainForm &f = shownWithFitWidth();
    const QString file = writeFile(QStringLiteral("big.txt"), bigReport());
    WhileMeasuring during(f, [&] { f.PrintPreview1->trigger(); });
    openFile(file);
    ASSERT_TRUE(during.ran());
    auto *preview = f.findChild<TPrintPreview *>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    const double shown = preview->source().font.pointSizeF();
    EXPECT_LT(shown, f.Memo1->font().pointSizeF());
    EXPECT_TRUE(
        f.panelText(2).endsWith(QStringLiteral(" at %1 Point").arg(QString::number(shown, 'f', 1))))
        << f.panelText(2).toStdString() << " against " << shown;
}
