#pragma once
// Work that must run on the window's thread, asked for from any thread: a worker (sorting,
// acquisition, a long analysis) that needs an answer from the user waits while the window's thread
// shows the question. On the window's thread itself, or before the application exists, the call
// runs at once. The window's thread must keep its event loop running while a worker may ask
// (never wait for such a worker with the loop stopped).
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <type_traits>

template <class F>
std::invoke_result_t<F&> CallOnGuiThread(F&& call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return call();
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(
            app, [&call] { call(); }, Qt::BlockingQueuedConnection);
    } else {
        R result{};
        QMetaObject::invokeMethod(
            app, [&call, &result] { result = call(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

// Makes every AskUser request (platform/UiRequests.h) answered on the window's thread, whatever
// thread asks; the program installs it once at start-up.
void AnswerRequestsOnGuiThread();
