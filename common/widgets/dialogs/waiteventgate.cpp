#include "waiteventgate.h"

#include "messagetarget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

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

}  // namespace

CWaitEventGate::CWaitEventGate(QWidget* notice) : m_notice(notice)
{
    QCoreApplication::instance()->installEventFilter(this);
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
        m_held.push_back({watched, message->Message(), message->WParam(), message->LParam(), message->TakeHandled()});
        return true;
    }
    // A timer or socket that is not served fires again: its work waits for the end of the wait.
    return type == QEvent::Timer || type == QEvent::SockAct || type == QEvent::SockClose || IsUserInput(type);
}
