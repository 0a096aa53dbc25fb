#pragma once

// What the tests of a window's waits share: the frame's part that hands the listener's messages to the
// dispatcher, and a step run as soon as the wait notice shows (inside the wait).
#include "engineeventdispatcher.h"
#include "messagetarget.h"
#include "udpeventlistener.h"
#include "waitdlg.h"

#include <QApplication>
#include <QWidget>

#include <functional>
#include <utility>

namespace consolewindows {

// The frame's part: the listener's messages go to the dispatcher.
class EventWindow : public QWidget {
public:
    EventWindow(EngineEventDispatcher& dispatcher, const CUdpEventListener& listener, std::uint32_t message)
        : m_dispatcher(dispatcher), m_listener(listener), m_message(message)
    {
        resize(320, 200);
    }

    int handled = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != WindowMessageEvent::EventType())
            return QWidget::event(event);
        const auto* message = static_cast<WindowMessageEvent*>(event);
        if (message->Message() == m_message) {
            m_dispatcher.Dispatch(m_listener.CopySlot(static_cast<int>(message->WParam())));
            ++handled;
        }
        return true;
    }

private:
    EngineEventDispatcher& m_dispatcher;
    const CUdpEventListener& m_listener;
    std::uint32_t m_message;
};

// Runs `act` once, as soon as the wait notice shows.
class OnNoticeShown : public QObject {
public:
    explicit OnNoticeShown(std::function<void()> act) : m_act(std::move(act)) { qApp->installEventFilter(this); }
    ~OnNoticeShown() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<CWaitDlg*>(watched) && m_act)
            QMetaObject::invokeMethod(qApp, std::exchange(m_act, {}), Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> m_act;
};

}  // namespace consolewindows
