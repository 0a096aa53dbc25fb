/*
 * Installs a filter on the application object, so it sees every object's events from construction
 * until destruction; eventFilter always returns false, which lets each event go on to its target
 * unchanged.
 */
#include "waitnoticewatcher.h"

#include "waitdlg.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

WaitNoticeWatcher::WaitNoticeWatcher()
{
    qApp->installEventFilter(this);
}

WaitNoticeWatcher::~WaitNoticeWatcher()
{
    qApp->removeEventFilter(this);
}

QPushButton* WaitNoticeWatcher::CancelOf(CWaitDlg& notice)
{
    return notice.findChild<QPushButton*>(QString::number(CWaitDlg::kFirstButton));
}

void WaitNoticeWatcher::ClickLater(const QPointer<QPushButton>& button)
{
    // The queued lambda runs on a later pass of whichever event loop is running, and the QPointer
    // turns a button deleted meanwhile into a no-op.
    QMetaObject::invokeMethod(qApp, [button] { if (button) button->click(); }, Qt::QueuedConnection);
}

bool WaitNoticeWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* notice = qobject_cast<CWaitDlg*>(watched); notice && event->type() == QEvent::Show && shown)
        shown(*notice);
    if (watched == paintedWindow && paintedWindow && event->type() == QEvent::Paint && painted)
        painted();
    return false;
}
