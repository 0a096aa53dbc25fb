#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

// Whether an engine still answers on its request port: a TCP connection to that computer's port, made
// without blocking and closed again at once (nothing is sent). The claim of a catalog is given up to an
// engine that answers there, whatever its lock and heartbeat say. The computer's name is looked up as a
// database server's is (HostLookup); the caller waits a step at a time, `keepWaiting` asked after each
// step without an answer, and the connection is given up after `limit` at most.
namespace EngineRequestProbe {

inline constexpr std::chrono::milliseconds kStep{20};
inline constexpr std::chrono::milliseconds kLimit{1500};

// True once the computer accepted the connection; false with the reason in `why` otherwise.
bool Answers(const QString& computer, std::uint16_t port, const std::function<bool()>& keepWaiting, QString& why,
             std::chrono::milliseconds limit = kLimit);

}  // namespace EngineRequestProbe
