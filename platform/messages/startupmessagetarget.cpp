#include "startupmessagetarget.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace {

// Ends a modal box as its Cancel would, once the event loop it runs in gets the chance.
void CloseBox(QWidget* box)
{
    if (auto* dialog = qobject_cast<QDialog*>(box))
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(box, &QWidget::close, Qt::QueuedConnection);
}

}  // namespace

StartupMessageTarget::StartupMessageTarget(std::uint32_t terminateMessage, std::optional<std::uint64_t> terminateWParam)
    : m_terminateMessage(terminateMessage), m_terminateWParam(terminateWParam)
{
    if (qApp) {
        qApp->installEventFilter(this);
        m_watchingBoxes = true;
    }
}

StartupMessageTarget::~StartupMessageTarget() { StopWatchingBoxes(); }

void StartupMessageTarget::StopWatchingBoxes()
{
    if (m_watchingBoxes && qApp)
        qApp->removeEventFilter(this);
    m_watchingBoxes = false;
}

bool StartupMessageTarget::IsTermination(std::uint32_t message, std::uint64_t wParam) const
{
    return message == m_terminateMessage && (!m_terminateWParam || *m_terminateWParam == wParam);
}

void StartupMessageTarget::Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    std::unique_lock lock(m_mutex);
    const bool termination = IsTermination(message, wParam);
    if (m_frame) {
        // What the frame does on its way out (storing, asking) must know as well that no one is to be asked.
        const bool first = termination && !m_terminating;
        m_terminating = m_terminating || termination;
        m_frame->Post(message, wParam, lParam);
        if (first && m_closeBoxesAfterFrame) {
            lock.unlock();
            QMetaObject::invokeMethod(this, [this] { CloseOpenBox(); }, Qt::QueuedConnection);
        }
        return;
    }
    // A program whose end may ask is still told to end once its frame has gone.
    if (m_frameGone && !(termination && m_closeBoxesAfterFrame))
        return;
    if (termination) {
        const bool first = !m_terminating;
        m_terminating = true;
        lock.unlock();
        // The start-up may wait in a box: close it on the window thread.
        if (first)
            QMetaObject::invokeMethod(this, [this] { CloseOpenBox(); }, Qt::QueuedConnection);
        return;
    }
    m_waiting.push_back({message, wParam, lParam});
}

void StartupMessageTarget::CloseOpenBox()
{
    if (QWidget* box = QApplication::activeModalWidget())
        CloseBox(box);
}

bool StartupMessageTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow() || !widget->isModal())
        return false;
    if (TerminationRequested())
        CloseBox(widget);
    else if (m_boxReport && !FrameAttachedOrGone())  // the frame's own boxes are not the start-up's
        m_boxReport(widget->windowTitle());
    return false;
}

void StartupMessageTarget::Attach(MessageTarget* frame)
{
    if (!m_closeBoxesAfterFrame)
        StopWatchingBoxes();
    std::lock_guard lock(m_mutex);
    m_frameGone = (m_frameGone || m_frame != nullptr) && frame == nullptr;
    m_frame = frame;
    if (!m_frame) {
        m_waiting.clear();
        return;
    }
    for (const Message& waiting : m_waiting)
        m_frame->Post(waiting.message, waiting.wParam, waiting.lParam);
    m_waiting.clear();
}

bool StartupMessageTarget::FrameAttachedOrGone() const
{
    std::lock_guard lock(m_mutex);
    return m_frame != nullptr || m_frameGone;
}

bool StartupMessageTarget::TerminationRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_terminating;
}

void StartupMessageTarget::SetBoxReport(std::function<void(const QString& title)> report)
{
    m_boxReport = std::move(report);
}

void StartupMessageTarget::CloseBoxesAfterTermination() { m_closeBoxesAfterFrame = true; }
