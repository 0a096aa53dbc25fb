#pragma once

#include "terminationrequest.h"

#include <QObject>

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

private:
    TerminationRequest m_request;
};
