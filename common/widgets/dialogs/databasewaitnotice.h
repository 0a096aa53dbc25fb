#pragma once

#include "busywaitobserver.h"

#include <QPointer>

#include <memory>

class CWaitDlg;
class CWaitEventGate;
class QWidget;

// What a window shows while its thread waits for another program: a statement of its database connection
// for a lock another program holds, or a request for the engine's answer. After a moment the suite's wait
// notice, modal, with a Cancel that gives the wait up (the wait then fails as on the time-out). Between
// the wait's short slices the windows are painted; nothing else runs meanwhile (CWaitEventGate), so
// nothing uses what waits. The notice goes when the wait ends.
class CDatabaseWaitNotice : public BusyWaitObserver {
public:
    static constexpr unsigned kCatalogBusyText = 19200;    // "Il database è occupato da un altro programma..."
    static constexpr unsigned kEngineWaitText = 19201;     // "Il centralino non ha ancora risposto..."
    static constexpr unsigned kConnectionWaitText = 19210; // "Connessione al database in corso..."
    static constexpr unsigned kAnswerWaitText = 19211;     // "Il server del database non ha ancora risposto..."

    explicit CDatabaseWaitNotice(QWidget* owner = nullptr, unsigned textId = kCatalogBusyText);
    ~CDatabaseWaitNotice() override;
    CDatabaseWaitNotice(const CDatabaseWaitNotice&) = delete;
    CDatabaseWaitNotice& operator=(const CDatabaseWaitNotice&) = delete;

    // The window the notice is centred on when no modal window is open.
    void SetOwner(QWidget* owner) { m_owner = owner; }

    // A wait for the database server (its connection, its answer) says so, whatever the notice's own text;
    // a shown notice changes its text when the wait's cause changes.
    void WaitIsFor(Wait wait) override;
    bool KeepWaiting() override;
    void WaitEnded() override;

private:
    void Open();
    unsigned TextId() const;

    QPointer<QWidget> m_owner;
    unsigned m_textId;
    Wait m_wait = Wait::kLock;
    QPointer<CWaitDlg> m_notice;
    std::unique_ptr<CWaitEventGate> m_gate;
};
