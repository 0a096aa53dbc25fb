#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as a request to end in order. Work that blocks the event loop asks
// IsRequested() between its steps; the event loop hears of it through the `requested` signal. One
// instance per program; the signals take their default action again when it goes.
class TerminationRequest : public QObject {
    Q_OBJECT
public:
    TerminationRequest();
    ~TerminationRequest() override;
    TerminationRequest(const TerminationRequest&) = delete;
    TerminationRequest& operator=(const TerminationRequest&) = delete;

    // False when another instance already watches the signals (there is one per program).
    bool IsWatching() const { return m_notifier != nullptr; }
    // Safe from any thread, and before or after an instance exists.
    static bool IsRequested();
    // A descriptor that becomes readable when a termination signal comes and stays so, for blocking waits
    // to watch (a poll beside their own descriptor); -1 while no instance watches the signals.
    static int RequestedDescriptor();
    // Waits up to `ms`, returning early (false) when the program is asked to end.
    static bool Pause(int ms);
    // The instance that watches the signals, for work on the event loop to hear `requested`; null while
    // none does.
    static TerminationRequest* Watcher();

signals:
    void requested();

private:
    void OnSignal();

    QSocketNotifier* m_notifier = nullptr;
};
