#include "waiteventgate.h"

#include "messagetarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

struct PassingMessage {
    QPointer<QObject> receiver;
    std::uint32_t message;
};

struct AfterWait {
    QPointer<QObject> context;
    std::function<void()> work;
};

// The application thread's gates: how many stand, what they let through, what waits for their end.
int g_gates = 0;
std::vector<PassingMessage> g_passing;
std::vector<AfterWait> g_afterWaits;

void PostAfterWait(AfterWait& after)
{
    if (after.context)
        QMetaObject::invokeMethod(after.context, std::move(after.work), Qt::QueuedConnection);
}

}  // namespace

CWaitEventGate::CWaitEventGate(QWidget* notice) : m_notice(notice)
{
    ++g_gates;
    QCoreApplication::instance()->installEventFilter(this);
}

void CWaitEventGate::LetThrough(QObject* receiver, std::uint32_t message)
{
    std::erase_if(g_passing, [](const PassingMessage& p) { return !p.receiver; });
    g_passing.push_back({receiver, message});
}

void CWaitEventGate::StopLettingThrough(QObject* receiver, std::uint32_t message)
{
    std::erase_if(g_passing, [&](const PassingMessage& p) {
        return !p.receiver || (p.receiver == receiver && p.message == message);
    });
}

bool CWaitEventGate::IsWaiting() { return g_gates > 0; }

void CWaitEventGate::AfterWaits(QObject* context, std::function<void()> work)
{
    AfterWait after{context, std::move(work)};
    if (g_gates == 0)
        PostAfterWait(after);
    else
        g_afterWaits.push_back(std::move(after));
}

CWaitEventGate::~CWaitEventGate()
{
    QCoreApplication::instance()->removeEventFilter(this);
    for (HeldMessage& held : m_held) {
        if (held.receiver)
            QCoreApplication::postEvent(held.receiver, new WindowMessageEvent(held.message, held.wParam, held.lParam,
                                                                              std::move(held.handled)));
        else if (held.handled)
            held.handled();
    }
    // Behind the held messages in the queue: the work kept for the end of the wait runs after them.
    if (--g_gates == 0)
        for (AfterWait& after : std::exchange(g_afterWaits, {}))
            PostAfterWait(after);
}

bool CWaitEventGate::IsNoticeOwn(QObject* object) const
{
    if (!m_notice)
        return false;
    if (object == m_notice->windowHandle())
        return true;
    for (QObject* o = object; o; o = o->parent())
        if (o == m_notice)
            return true;
    return false;
}

bool CWaitEventGate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (IsNoticeOwn(watched))
        return false;
    if (type == WindowMessageEvent::EventType()) {
        auto* message = static_cast<WindowMessageEvent*>(event);
        for (const PassingMessage& passing : g_passing)
            if (passing.receiver == watched && passing.message == message->Message())
                return false;
        m_held.push_back({watched, message->Message(), message->WParam(), message->LParam(), message->TakeHandled()});
        return true;
    }
    // A timer or socket that is not served fires again: its work waits for the end of the wait.
    return type == QEvent::Timer || type == QEvent::SockAct || type == QEvent::SockClose || IsUserInput(type);
}
