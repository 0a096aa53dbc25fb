#pragma once

#include <cstdint>

class EngineEventDispatcher;
class QObject;

// The engine's event messages to `receiver` run inside the window thread's waits (a statement waiting for
// a catalog another program holds, a request waiting for the engine): the operator sees rings and
// hang-ups whatever the catalog does, and the listener's ring never fills behind a wait. What an event
// needs of the database the dispatcher keeps for the end of the wait; a program told to end leaves it.
void RunEngineEventsInWaits(QObject& receiver, std::uint32_t message, EngineEventDispatcher& dispatcher);
// Before the dispatcher goes.
void StopEngineEventsInWaits(QObject& receiver, std::uint32_t message, EngineEventDispatcher& dispatcher);
