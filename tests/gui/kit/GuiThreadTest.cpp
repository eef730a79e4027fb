// Questions asked from a worker thread are answered on the window's thread while the worker waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <thread>

#include "kit/GuiThread.h"
#include "platform/UiRequests.h"

namespace {

struct SQuestion {
    int m_Value = 0;
};

}   // namespace

TEST(GuiThread, AskUserFromAWorkerIsAnsweredOnTheWindowsThread)
{
    AnswerRequestsOnGuiThread();
    std::thread::id answeredOn;
    CUiRequestScope scope;
    scope.Handle<SQuestion>([&answeredOn](SQuestion& q) {
        answeredOn = std::this_thread::get_id();
        q.m_Value = 42;
        return false;   // Cancel
    });

    SQuestion asked;
    bool answer = true;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = AskUser(asked);
        done = true;
    });
    // The window's thread keeps its event loop running while the worker waits for the answer.
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_FALSE(answer);
    EXPECT_EQ(asked.m_Value, 42);

    // Asked on the window's thread the handler runs at once.
    answeredOn = {};
    SQuestion here;
    EXPECT_FALSE(AskUser(here));
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(here.m_Value, 42);
    UiRequests().SetDispatcher({});
}

TEST(GuiThread, CallOnGuiThreadReturnsTheResultToTheWorker)
{
    std::thread::id ranOn;
    int result = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = CallOnGuiThread([&ranOn] {
            ranOn = std::this_thread::get_id();
            return 7;
        });
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(result, 7);
}
