#pragma once

#include "terminationrequest.h"

#include <QObject>

#include <chrono>
#include <cstdint>

class MessageTarget;

// Turns SIGTERM, SIGINT and SIGHUP into a posted window message (a program's exit command), so that a
// program that is told to end closes in its usual order. One per program: it watches the signals through
// a TerminationRequest of its own.
class TerminationMessage : public QObject {
    Q_OBJECT
public:
    TerminationMessage(MessageTarget& target, std::uint32_t message, std::uint64_t wParam);
    TerminationMessage(const TerminationMessage&) = delete;
    TerminationMessage& operator=(const TerminationMessage&) = delete;

    bool IsWatching() const { return m_request.IsWatching(); }
    // True once a termination signal came, even while the event loop is not running: work that blocks it
    // asks between its steps. Safe from any thread.
    static bool IsRequested() { return TerminationRequest::IsRequested(); }
    // A descriptor that becomes readable when a termination signal comes and stays so, for blocking waits
    // to watch (a poll beside their own descriptor); -1 while no instance watches the signals.
    static int RequestedDescriptor() { return TerminationRequest::RequestedDescriptor(); }
    // Sleeps for `time`, or less when a termination signal comes meanwhile.
    static void Pause(std::chrono::milliseconds time) { TerminationRequest::Pause(static_cast<int>(time.count())); }

private:
    TerminationRequest m_request;
};
