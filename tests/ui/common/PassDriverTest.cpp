// The driver that steps a pass in the background, with a pass of its own that counts its steps
// and a clock the test moves: how long its slices are, what it tells, how it stops, starts again,
// waits and fails.
#include "ui/common/PassDriver.h"
#include "FakeDialogs.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarnelle;
using namespace tarnelle::ui;

namespace {

constexpr std::size_t kStep = 100; // lines a step
const int kEnough = 120'000; // milliseconds: any machine gets there in less

// `lines` lines, read `kStep` at a time; step number `failAt` (from 1) throws.
class FakePass
{
public:
    explicit FakePass(std::size_t lines)
        : m_lines(lines)
    { }

    bool step(std::size_t lines)
    {
        ++steps;
        if (steps == failAt)
            throw std::runtime_error("The disk is on fire.");
        m_done = std::min(m_lines, m_done + lines);
        return done();
    }
    bool done() const { return m_done == m_lines; }
    std::size_t linesDone() const { return m_done; }
    void cancel() { m_lines = m_done; }

    int steps = 0;
    int failAt = 0;

private:
    std::size_t m_lines;
    std::size_t m_done = 0;
};
static_assert(print::ResumablePass<FakePass>);

PassDriver::Rules rules(qint64 sliceMs)
{
    PassDriver::Rules made;
    made.sliceMs = sliceMs;
    made.stepLines = kStep;
    made.heldBackMs = 1;
    return made;
}

// A clock that moves `tick` milliseconds each time it is read.
PassDriver::Clock ticking(qint64 tick)
{
    return [tick, now = qint64(0)]() mutable { return now += tick; };
}

// The lines done at each slice's report.
struct Progress
{
    Progress(PassDriver &driver, const FakePass &pass)
    {
        QObject::connect(&driver, &PassDriver::progressed, &driver,
            [this, &pass] { linesDone.push_back(pass.linesDone()); });
    }
    std::vector<std::size_t> linesDone;
};

bool waitUntilStopped(const PassDriver &driver)
{
    return QTest::qWaitFor([&driver] { return !driver.running(); }, kEnough);
}

} // namespace

// A slice steps for as long as the clock allows, at least once; the first one waits for the
// event loop, and each reports what the pass has done.
TEST(PassDriver, SlicesAsLongAsTheClockAllows)
{
    const struct
    {
        const char *name;
        qint64 tick;
        std::vector<std::size_t> linesDone;
    } cases[] = {
        { "a slice's time at each look: one step a slice", 30, { 100, 200, 300, 400, 500 } },
        { "a third of it: three steps a slice", 10, { 300, 500 } },
        { "a clock that stands still: all of it at once", 0, { 500 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakePass pass(500);
        PassDriver driver(rules(30));
        driver.setClock(ticking(c.tick));
        const Progress progress(driver, pass);
        driver.start(pass);
        EXPECT_TRUE(driver.running());
        EXPECT_EQ(pass.steps, 0) << "nothing is stepped before the event loop runs";
        ASSERT_TRUE(waitUntilStopped(driver));
        EXPECT_EQ(progress.linesDone, c.linesDone);
        EXPECT_TRUE(pass.done());
    }
}

// A slice asked for runs at once; the ones after it come from the event loop.
TEST(PassDriver, RunsASliceAtOnceWhenAsked)
{
    FakePass pass(300);
    PassDriver driver(rules(30));
    driver.setClock(ticking(30));
    const Progress progress(driver, pass);
    driver.start(pass);
    driver.sliceNow();
    EXPECT_EQ(progress.linesDone, std::vector<std::size_t> { 100 });
    EXPECT_TRUE(driver.running());
    ASSERT_TRUE(waitUntilStopped(driver));
    EXPECT_EQ(progress.linesDone, (std::vector<std::size_t> { 100, 200, 300 }));

    // A pass that is done is stepped no more.
    driver.sliceNow();
    EXPECT_EQ(pass.steps, 3);
    EXPECT_EQ(progress.linesDone.size(), 3u);
}

// Stopped, the driver leaves the pass where it came and steps it no more; started again it goes
// on from there, and a pass started in its place takes its turns from the one before.
TEST(PassDriver, StopsMidWayAndStartsAgain)
{
    FakePass first(1000);
    PassDriver driver(rules(30));
    driver.setClock(ticking(30));
    const Progress progress(driver, first);
    QObject::connect(&driver, &PassDriver::progressed, &driver, [&] {
        if (first.linesDone() == 200)
            driver.stop();
    });
    driver.start(first);
    ASSERT_TRUE(waitUntilStopped(driver));
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.linesDone, (std::vector<std::size_t> { 100, 200 }));
    EXPECT_FALSE(first.done());

    driver.start(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.linesDone() >= 400; }, kEnough));
    FakePass second(200);
    driver.start(second);
    const std::size_t firstLeftAt = first.linesDone();
    ASSERT_TRUE(waitUntilStopped(driver));
    QCoreApplication::processEvents();
    EXPECT_TRUE(second.done());
    EXPECT_EQ(first.linesDone(), firstLeftAt) << "the pass before is stepped no more";
    EXPECT_LT(firstLeftAt, 1000u);
}

// While the hold-back rule says so, the driver's turns come and go without a step; it goes on
// once the rule lets it.
TEST(PassDriver, HoldsBackWhileTheRuleSaysSo)
{
    bool busy = true;
    PassDriver::Rules held = rules(30);
    held.holdBack = [&busy] { return busy; };
    FakePass pass(300);
    PassDriver driver(held);
    driver.setClock(ticking(30));
    auto *timer = driver.findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    int turns = 0;
    QObject::connect(timer, &QTimer::timeout, [&turns] { ++turns; });
    driver.start(pass);
    ASSERT_TRUE(QTest::qWaitFor([&turns] { return turns >= 3; }, kEnough));
    EXPECT_EQ(pass.steps, 0);
    EXPECT_TRUE(driver.running());
    busy = false;
    ASSERT_TRUE(waitUntilStopped(driver));
    EXPECT_TRUE(pass.done());
}

// A step that throws stops the driver. The error goes to the failure handler where there is one,
// else to the application's error display, once; a slice asked for throws it to the caller.
TEST(PassDriver, AStepThatThrowsStopsIt)
{
    for (const bool handled : { true, false }) {
        SCOPED_TRACE(handled ? "handled" : "to the error display");
        ui::testing::RecordingErrorDisplay errors;
        FakePass pass(1000);
        pass.failAt = 3;
        PassDriver driver(rules(30));
        driver.setClock(ticking(30));
        std::vector<std::string> failures;
        if (handled) {
            driver.onFailure([&failures](const std::exception_ptr &error) {
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception &e) {
                    failures.emplace_back(e.what());
                }
            });
        }
        const Progress progress(driver, pass);
        driver.start(pass);
        ASSERT_TRUE(waitUntilStopped(driver));
        QCoreApplication::processEvents();
        EXPECT_EQ(pass.steps, 3);
        EXPECT_EQ(failures,
            handled ? std::vector<std::string> { "The disk is on fire." }
                    : std::vector<std::string> {});
        EXPECT_EQ(errors.messages,
            handled ? std::vector<QString> {}
                    : std::vector<QString> { QStringLiteral("The disk is on fire.") });
        EXPECT_EQ(progress.linesDone.size(), handled ? 3u : 2u)
            << "a failure handled is reported as a slice";
    }

    FakePass pass(1000);
    pass.failAt = 1;
    PassDriver driver(rules(30));
    driver.start(pass);
    EXPECT_THROW(driver.sliceNow(), std::runtime_error);
    EXPECT_FALSE(driver.running());
}
