#include "ui/common/ProgressPump.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tarnelle::ui;

TEST(ProgressPump, QuietAtFirstThenShowsProgressRepaintsAndDropsInput)
{
    QLineEdit edit;
    edit.show();
    std::vector<std::pair<qint64, qint64>> shown;
    bool timerRan = false;
    {
        ProgressPump pump([&](qint64 done, qint64 total) { shown.emplace_back(done, total); });
        pump.step(1, 10);
        EXPECT_TRUE(shown.empty()) << "work under half a second shows nothing";

        QTimer::singleShot(0, [&] { timerRan = true; });
        // The work goes on until the pump has taken over.
        while (shown.empty())
            pump.step(5, 10);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], std::make_pair(qint64(5), qint64(10)));
        EXPECT_TRUE(timerRan) << "pending events run while the work goes on";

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

TEST(ProgressPump, TheWindowItLetsThroughStillTakesInput)
{
    QLineEdit elsewhere;
    QLineEdit cancelWindow;
    elsewhere.show();
    cancelWindow.show();
    bool shown = false;
    ProgressPump pump([&](qint64, qint64) {
        pump.letThrough(&cancelWindow);
        shown = true;
    });
    while (!shown)
        pump.step(1, 2);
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
    ProgressPump pump([&](qint64, qint64) { shown = true; });
    pump.onStopRequest([&](QWidget *closing) { requests.push_back(closing); });
    // The work goes on until the pump has taken over.
    while (!shown)
        pump.step(1, 2);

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
    {
        ProgressPump pump([&](qint64 done, qint64 total) { shown.emplace_back(done, total); },
            [&] { finished = true; });
        pump.letInputThrough();
        bool typed = false;
        QTimer::singleShot(0, [&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(&edit, &key);
            typed = true;
        });
        // The work goes on until the user's turn has come.
        while (!typed)
            pump.step(1, 10);
        EXPECT_EQ(edit.text(), QLatin1String("a"));
        EXPECT_TRUE(shown.empty()) << "the progress shows only once the work lasts";
        QCloseEvent close;
        QApplication::sendEvent(&edit, &close);
        EXPECT_TRUE(close.isAccepted()) << "a close goes through";

        while (shown.empty())
            pump.step(5, 10);
        EXPECT_EQ(shown[0], std::make_pair(qint64(5), qint64(10)));
        EXPECT_FALSE(finished);
    }
    EXPECT_TRUE(finished) << "the progress goes when the work ends";
}
