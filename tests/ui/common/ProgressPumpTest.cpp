#include "ui/common/ProgressPump.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tarnelle::ui;

// The work's clock: the pump reads it at each step, and the test moves it.
struct FakeClock
{
    qint64 now = 0;
    ProgressPump::Clock clock()
    {
        return [this] { return now; };
    }
};

TEST(ProgressPump, QuietAtFirstThenShowsProgressRepaintsAndDropsInput)
{
    QLineEdit edit;
    edit.show();
    std::vector<std::pair<qint64, qint64>> shown;
    bool timerRan = false;
    FakeClock work;
    {
        ProgressPump pump(
            [&](qint64 done, qint64 total) { shown.emplace_back(done, total); }, {}, work.clock());
        pump.step(1, 10);
        work.now = 499;
        pump.step(2, 10);
        EXPECT_TRUE(shown.empty()) << "work under half a second shows nothing";

        QTimer::singleShot(0, [&] { timerRan = true; });
        work.now = 500;
        pump.step(5, 10);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], std::make_pair(qint64(5), qint64(10)));
        EXPECT_TRUE(timerRan) << "pending events run while the work goes on";

        // The windows repaint now and then, not at every step.
        work.now = 549;
        pump.step(6, 10);
        EXPECT_EQ(shown.size(), 1u);
        work.now = 550;
        pump.step(7, 10);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1], std::make_pair(qint64(7), qint64(10)));

        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&edit, &key);
        QCloseEvent close;
        QApplication::sendEvent(&edit, &close);
        EXPECT_TRUE(edit.text().isEmpty()) << "typing is dropped while the work runs";
        EXPECT_FALSE(close.isAccepted()) << "no window closes in the middle of the work";
    }
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&edit, &key);
    EXPECT_EQ(edit.text(), QLatin1String("a")) << "input flows again once the work is done";
}

// A pump made without a clock reads the one the tests set for every pump, until they take it
// back.
TEST(ProgressPump, PumpsMadeLaterReadTheClockSetForAll)
{
    qint64 now = 500;
    ProgressPump::useClock([&now] { return [&now] { return now; }; });
    int shown = 0;
    {
        ProgressPump pump([&](qint64, qint64) { ++shown; });
        pump.step(1, 2);
    }
    ProgressPump::useClock({});
    EXPECT_EQ(shown, 1) << "the work showed its progress at the first step";
    {
        ProgressPump pump([&](qint64, qint64) { ++shown; });
        pump.step(1, 2);
    }
    EXPECT_EQ(shown, 1) << "a pump made after the clock was taken back is quiet at first";
}

TEST(ProgressPump, TheWindowItLetsThroughStillTakesInput)
{
    QLineEdit elsewhere;
    QLineEdit cancelWindow;
    elsewhere.show();
    cancelWindow.show();
    bool shown = false;
    FakeClock work;
    ProgressPump pump(
        [&](qint64, qint64) {
            pump.letThrough(&cancelWindow);
            shown = true;
        },
        {}, work.clock());
    work.now = 500;
    pump.step(1, 2);
    ASSERT_TRUE(shown);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&cancelWindow, &key);
    QApplication::sendEvent(&elsewhere, &key);
    EXPECT_EQ(cancelWindow.text(), QLatin1String("a"));
    EXPECT_TRUE(elsewhere.text().isEmpty());
}

// Work that can stop hears of Esc and of a close, and which window wanted to close; the events
// themselves are still dropped, so nothing closes under the work.
TEST(ProgressPump, EscAndACloseAskWorkThatCanStopToStop)
{
    QLineEdit window;
    window.show();
    std::vector<QWidget *> requests;
    bool shown = false;
    FakeClock work;
    ProgressPump pump([&](qint64, qint64) { shown = true; }, {}, work.clock());
    pump.onStopRequest([&](QWidget *closing) { requests.push_back(closing); });
    work.now = 500;
    pump.step(1, 2);
    ASSERT_TRUE(shown);

    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&window, &other);
    EXPECT_TRUE(requests.empty()) << "other keys are only dropped";

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &escape);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], nullptr);

    QCloseEvent close;
    QApplication::sendEvent(window.windowHandle(), &close);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], &window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.text().isEmpty());
}

// The pump and the application are QObjects of their own class, so that qobject_cast, Qt's
// object inspection and the signals they may grow see them as they are and not as a bare
// QObject.
TEST(ProgressPump, TheMetaObjectsAreTheClassesOwn)
{
    ProgressPump pump([](qint64, qint64) {});
    EXPECT_STREQ(pump.metaObject()->className(), "tarnelle::ui::ProgressPump");
    QObject *object = &pump;
    EXPECT_EQ(qobject_cast<ProgressPump *>(object), &pump);
    EXPECT_STREQ(
        QCoreApplication::instance()->metaObject()->className(), "tarnelle::ui::Application");
}

// Work that lets input through runs what the user does between its steps from the first ones
// on, before it shows any progress: typing and a close reach the window; after half a second the
// progress shows, and it goes when the work ends.
TEST(ProgressPump, WorkThatLetsInputThroughAnswersTheUserAtOnce)
{
    QLineEdit edit;
    edit.show();
    std::vector<std::pair<qint64, qint64>> shown;
    bool finished = false;
    FakeClock work;
    {
        ProgressPump pump([&](qint64 done, qint64 total) { shown.emplace_back(done, total); },
            [&] { finished = true; }, work.clock());
        pump.letInputThrough();
        bool typed = false;
        QTimer::singleShot(0, [&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(&edit, &key);
            typed = true;
        });
        // The user's turn comes within a fiftieth of a second, not at every step.
        work.now = 19;
        pump.step(1, 10);
        EXPECT_FALSE(typed);
        work.now = 20;
        pump.step(1, 10);
        ASSERT_TRUE(typed);
        EXPECT_EQ(edit.text(), QLatin1String("a"));
        EXPECT_TRUE(shown.empty()) << "the progress shows only once the work lasts";
        QCloseEvent close;
        QApplication::sendEvent(&edit, &close);
        EXPECT_TRUE(close.isAccepted()) << "a close goes through";

        work.now = 480;
        pump.step(4, 10);
        EXPECT_TRUE(shown.empty());
        work.now = 500;
        pump.step(5, 10);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], std::make_pair(qint64(5), qint64(10)));
        EXPECT_FALSE(finished);
    }
    EXPECT_TRUE(finished) << "the progress goes when the work ends";
}
