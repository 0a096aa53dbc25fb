#pragma once

#include "busywaitobserver.h"

#include <QPointer>

#include <memory>

class CWaitDlg;
class CWaitEventGate;
class QWidget;

// What a window shows while a statement of its thread's database connection waits for a lock another
// program holds: after a moment the suite's wait notice, modal, with a Cancel that gives the wait up (the
// statement then fails as on the time-out). Between the connection's short sleeps the windows are painted;
// nothing else runs meanwhile (CWaitEventGate), so nothing uses the waiting connection. The notice goes
// when the wait ends.
class CDatabaseWaitNotice : public BusyWaitObserver {
public:
    explicit CDatabaseWaitNotice(QWidget* owner = nullptr);
    ~CDatabaseWaitNotice() override;
    CDatabaseWaitNotice(const CDatabaseWaitNotice&) = delete;
    CDatabaseWaitNotice& operator=(const CDatabaseWaitNotice&) = delete;

    // The window the notice is centred on when no modal window is open.
    void SetOwner(QWidget* owner) { m_owner = owner; }

    bool KeepWaiting() override;
    void WaitEnded() override;

private:
    void Open();

    QPointer<QWidget> m_owner;
    QPointer<CWaitDlg> m_notice;
    std::unique_ptr<CWaitEventGate> m_gate;
};
