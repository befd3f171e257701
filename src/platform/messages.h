#pragma once
// Posting a command to a window's queue: it runs after the current handler
// has returned, exactly as if it had been chosen from the menu.

#include <QEvent>
#include <QObject>
#include <cstdint>

constexpr unsigned WM_COMMAND = 0x0111;

class TMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    TMessageEvent(unsigned msg, uintptr_t wParam, intptr_t lParam)
        : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam) {}
    unsigned Msg;
    uintptr_t WParam;
    intptr_t LParam;
};

// Queues the message for target; the target's event() sees a TMessageEvent.
void PostMessageA(QObject* target, unsigned msg, uintptr_t wParam, intptr_t lParam);
