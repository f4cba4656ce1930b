// The count of a report's own pages in the background, on its own: what it holds, and what a
// read that fails does to it.
#include "ui/mainwindow/ReportPageCount.h"
#include "FakeDialogs.h"
#include "document/DocumentError.h"
#include "print/LineSource.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace tarnelle;
using namespace tarnelle::ui;

namespace {

// A "1" line every ten lines, read from nowhere; a read of line `failAt` throws `error`. Says
// when it goes.
class TenLinePages : public print::LineSource
{
public:
    TenLinePages(std::size_t lines, bool &gone)
        : m_lines(lines)
        , m_gone(gone)
    { }
    ~TenLinePages() override { m_gone = true; }
    TenLinePages(const TenLinePages &) = delete;
    TenLinePages &operator=(const TenLinePages &) = delete;

    std::size_t lineCount() const override { return m_lines; }
    std::string line(std::size_t index) const override
    {
        if (index == failAt && error)
            error();
        return index % 10 == 0 ? "1HEADING" : " row";
    }

    std::size_t failAt = 0;
    std::function<void()> error;

private:
    std::size_t m_lines;
    bool &m_gone;
};

print::PrintOptions basic()
{
    print::PrintOptions options;
    options.control = print::ControlMode::Basic;
    return options;
}

const int kEnough = 120'000; // milliseconds: any machine counts these lines in less

} // namespace

// The count holds its lines until it starts again or stops, whoever else lets them go.
TEST(ReportPageCount, HoldsItsLinesUntilItStartsAgain)
{
    ReportPageCount count;
    bool gone = false;
    auto lines = std::make_shared<TenLinePages>(1'000'000, gone);
    const void *origin = lines.get();
    count.start(std::move(lines), origin, document::Encoding::Windows1252, basic());
    EXPECT_TRUE(count.counting());
    EXPECT_EQ(count.pageOf(0), std::nullopt) << "nothing is read before the event loop runs";
    EXPECT_TRUE(count.isOf(origin, 1'000'000, basic()));
    EXPECT_FALSE(count.isOf(origin, 999'999, basic()));
    print::PrintOptions asa = basic();
    asa.control = print::ControlMode::Asa;
    EXPECT_FALSE(count.isOf(origin, 1'000'000, asa));
    print::PrintOptions otherForm = basic();
    otherForm.form = print::Form::standard(20);
    otherForm.lineNumbers = true;
    EXPECT_TRUE(count.isOf(origin, 1'000'000, otherForm)) << "the form moves no page off forms";

    ASSERT_TRUE(QTest::qWaitFor([&] { return count.pageOf(25).has_value(); }, kEnough));
    EXPECT_EQ(count.pageOf(25), 3);
    EXPECT_FALSE(gone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count.done(); }, kEnough));
    EXPECT_EQ(count.count(), 100'000);
    EXPECT_EQ(count.firstLine(4321), 43'200u);
    EXPECT_FALSE(gone) << "a count done still holds what it counted";

    bool secondGone = false;
    auto second = std::make_shared<TenLinePages>(30, secondGone);
    count.start(second, second.get(), document::Encoding::Windows1252, basic());
    EXPECT_TRUE(gone);
    EXPECT_FALSE(count.isOf(origin, 1'000'000, basic()));
    second.reset();
    EXPECT_FALSE(secondGone);
    count.stop();
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(count.active());
    EXPECT_EQ(count.pageOf(0), std::nullopt);
}

// A file changed on disk ends the count quietly: the view tells the user and opens it again.
// Any other failure is shown, once.
TEST(ReportPageCount, AFailedReadEndsTheCount)
{
    const struct
    {
        const char *name;
        std::function<void()> error;
        std::vector<QString> shown;
    } cases[] = {
        { "file changed",
            [] { throw document::FileChangedError(std::filesystem::path("report.txt")); }, {} },
        { "other", [] { throw std::runtime_error("The disk is on fire."); },
            { QStringLiteral("The disk is on fire.") } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::RecordingErrorDisplay errors;
        ReportPageCount count;
        QSignalSpy progressed(&count, &ReportPageCount::progressed);
        bool gone = false;
        auto lines = std::make_shared<TenLinePages>(500'000, gone);
        lines->failAt = 300'000;
        lines->error = c.error;
        count.start(lines, lines.get(), document::Encoding::Windows1252, basic());
        lines.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !count.counting(); }, kEnough));
        EXPECT_FALSE(count.active());
        EXPECT_FALSE(count.done());
        EXPECT_TRUE(gone);
        EXPECT_EQ(count.pageOf(0), std::nullopt);
        EXPECT_EQ(errors.messages, c.shown);
        const qsizetype emitted = progressed.count();
        EXPECT_GE(emitted, 2);
        // Nothing runs on after it.
        QCoreApplication::processEvents();
        EXPECT_EQ(progressed.count(), emitted);
    }
}

// While the program's own long work runs with the wait cursor on, the count's turns come and go
// without reading a line; it goes on once the work is over.
TEST(ReportPageCount, WaitsForTheProgramsOwnLongWork)
{
    ReportPageCount count;
    auto *timer = count.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    int turns = 0;
    QObject::connect(timer, &QTimer::timeout, [&turns] { ++turns; });
    bool gone = false;
    auto lines = std::make_shared<TenLinePages>(1000, gone);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    count.start(lines, lines.get(), document::Encoding::Windows1252, basic());
    const bool turnsCame = QTest::qWaitFor([&turns] { return turns >= 3; }, kEnough);
    QGuiApplication::restoreOverrideCursor();
    ASSERT_TRUE(turnsCame);
    EXPECT_EQ(count.pageOf(0), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count.done(); }, kEnough));
    EXPECT_EQ(count.count(), 100);
}
