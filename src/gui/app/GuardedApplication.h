#pragma once
// CGuardedApplication: the application object's dispatch of events with one guard around it. An
// exception that a handler lets out (a command, a dialog's button, a preview, a paint, a timer, a
// queued call) stops at the dispatch of that one event instead of ending the program: it is reported
// in a message box once the event loop is free again, and every window and document stays open and
// can be saved. The application object of the program derives from it.
#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <mutex>

class CGuardedApplication : public QApplication {
    Q_OBJECT
public:
    CGuardedApplication(int& argc, char** argv);
    ~CGuardedApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The exceptions stopped so far in this run.
    int StoppedCount() const;
    // The text the report gives for an exception of that text (empty: one with no text of its own).
    static QString ReportText(const QString& what);

private:
    // Queues the report of one stopped exception (any thread); the report shows on the main thread.
    void Stopped(const QString& what);
    void ShowReports();

    mutable std::mutex m_Mutex;
    QStringList m_Pending;      // texts not shown yet, each once
    bool m_Scheduled = false;   // a call of ShowReports is queued or running
    int m_Stopped = 0;
    QString m_LastShown;   // the last report's text, and when its box closed
    QElapsedTimer m_SinceShown;
};
