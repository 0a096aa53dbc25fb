#include "databasewaitnotice.h"

#include "stringtable.h"
#include "unaskedwindow.h"
#include "waitdlg.h"
#include "waiteventgate.h"

#include <QApplication>
#include <QThread>

namespace {

constexpr unsigned kCancelString = 19002;    // "Annulla"

}  // namespace

CDatabaseWaitNotice::CDatabaseWaitNotice(QWidget* owner, unsigned textId) : m_owner(owner), m_textId(textId) {}

CDatabaseWaitNotice::~CDatabaseWaitNotice() { WaitEnded(); }

bool CDatabaseWaitNotice::KeepWaiting()
{
    // Windows live on the application's thread; a connection used elsewhere just waits.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return true;
    if (!m_notice)
        Open();
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    return !(m_notice && m_notice->CancelRequested());
}

void CDatabaseWaitNotice::WaitIsFor(Wait wait)
{
    m_wait = wait;
    // One wait may change its cause (a lock's wait that goes on as the server's silence): the notice
    // follows it.
    if (m_notice)
        m_notice->SetText(LoadResString(TextId()));
}

unsigned CDatabaseWaitNotice::TextId() const
{
    return m_wait == Wait::kConnection ? kConnectionWaitText : m_wait == Wait::kAnswer ? kAnswerWaitText : m_textId;
}

void CDatabaseWaitNotice::Open()
{
    // Over the modal window the command runs from, if any, so that the notice is not hidden behind it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = m_owner;
    // A window still being made (a dialog connecting before it shows) has it over the window it opens from.
    while (parent && !parent->isVisible() && parent->parentWidget())
        parent = parent->parentWidget()->window();
    const unsigned textId = TextId();
    // While the user works in another program (no window of this one is active and on top: a timed
    // refresh, an engine's start, a statement of a program in the background), the notice is a part of this program's
    // window, in its corner, and no modal window: the window manager raises a modal child with its parent,
    // and places any new window on top, either covering the window the user works in. The gate drops the
    // input to this program's other windows all the same.
    const bool inUse = ProgramInUse();
    m_notice = new CWaitDlg(LoadResString(textId), inUse ? parent : nullptr);
    m_notice->setAttribute(Qt::WA_DeleteOnClose, false);
    m_notice->EnableCancel(LoadResString(kCancelString));
    if (inUse) {
        m_notice->setWindowModality(Qt::ApplicationModal);
    } else {
        m_notice->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        m_notice->StandAside(parent);
    }
    // Over this program's windows only: a wait of a program in the background (a timed refresh) must not
    // take the screen or the keyboard from the program the user is working in.
    m_notice->setAttribute(Qt::WA_ShowWithoutActivating);
    m_gate = std::make_unique<CWaitEventGate>(m_notice);
    // Not ShowNow: its own wait would run with the gate's timers held. The rounds of events between the
    // connection's sleeps map and paint the notice.
    if (inUse)
        m_notice->show();
    else
        m_notice->ShowAside();
}

void CDatabaseWaitNotice::WaitEnded()
{
    delete m_notice.data();
    // The messages held back meanwhile are posted again now.
    m_gate.reset();
}
