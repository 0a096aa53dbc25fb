#include "framecallprogress.h"

#include "waitdlg.h"

#include <QApplication>

FrameCallProgress::FrameCallProgress(QWidget* parent, std::function<void(std::uint8_t)> showError)
    : m_parent(parent), m_showError(std::move(showError))
{
}

FrameCallProgress::~FrameCallProgress()
{
    CloseWait();
}

void FrameCallProgress::ShowWait(const QString& text)
{
    CloseWait();
    // A modal dialog in use (the call-contact one) blocks the frame: the notice goes over the dialog,
    // where the operator looks, and not behind it on a window that takes no events.
    QWidget* modal = QApplication::activeModalWidget();
    m_wait = new CWaitDlg(text, modal ? modal : m_parent);
    // The requests that follow block this thread: the notice is painted before them.
    m_wait->ShowNow();
}

void FrameCallProgress::CloseWait()
{
    delete m_wait.data();
}

void FrameCallProgress::ShowError(int code)
{
    if (m_showError)
        m_showError(static_cast<std::uint8_t>(code));
}
