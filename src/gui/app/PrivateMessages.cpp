#include "app/PrivateMessages.h"

#include <QCoreApplication>

QEvent::Type CPrivateMessageEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostPrivateMessage(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (target) QCoreApplication::postEvent(target, new CPrivateMessageEvent(message, wParam, lParam));
}

LRESULT SendPrivateMessage(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (!target) return 0;
    CPrivateMessageEvent e(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &e);
    return e.m_Result;
}
