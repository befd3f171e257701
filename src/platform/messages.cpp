/*
 * Registers one event type for TMessageEvent on first use and posts such events, skipping a null
 * target.
 */
#include "platform/messages.h"

#include <QCoreApplication>

QEvent::Type TMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostMessageA(QObject* target, unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (target)
        QCoreApplication::postEvent(target, new TMessageEvent(msg, wParam, lParam));
}
