#include "app/GuardedApplication.h"

#include <exception>
#include <new>

#include "platform/Host.h"

namespace {

// A report repeated within this time of its box closing is not shown again (a window that fails at
// each paint would otherwise bring its box back at once).
constexpr qint64 kRepeatQuietMs = 2000;

}   // namespace

CGuardedApplication::CGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

CGuardedApplication::~CGuardedApplication() = default;

bool CGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        Stopped(QStringLiteral("There is not enough memory for this action."));
    } catch (const std::exception& ex) {
        Stopped(QString::fromUtf8(ex.what()));
    } catch (...) {
        Stopped(QString());
    }
    return false;
}

int CGuardedApplication::StoppedCount() const
{
    const std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stopped;
}

QString CGuardedApplication::ReportText(const QString& what)
{
    const QString cause =
        what.trimmed().isEmpty() ? QStringLiteral("An unexpected error stopped this action.") : what.trimmed();
    return cause + QStringLiteral("\n\nThe action was stopped. Your open documents are kept and can be saved.");
}

void CGuardedApplication::Stopped(const QString& what)
{
    const QString text = ReportText(what);
    bool schedule = false;
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Stopped;
        if (!m_Pending.contains(text)) m_Pending << text;
        schedule = !m_Scheduled;
        m_Scheduled = true;
    }
    // The box shows from the main thread's event loop, after the failed event has been left.
    if (schedule) QMetaObject::invokeMethod(this, &CGuardedApplication::ShowReports, Qt::QueuedConnection);
}

void CGuardedApplication::ShowReports()
{
    for (;;) {
        QString text;
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            if (m_Pending.isEmpty()) {
                m_Scheduled = false;
                return;
            }
            text = m_Pending.takeFirst();
        }
        if (text == m_LastShown && m_SinceShown.isValid() && m_SinceShown.elapsed() < kRepeatQuietMs) continue;
        Host().MessageBox(text.toStdString(), MB_ICONEXCLAMATION);
        m_LastShown = text;
        m_SinceShown.start();
    }
}
