/*
 * Lets the engine's event message to `receiver` pass the window thread's waits, and gives the
 * dispatcher two hooks: one asks CWaitEventGate whether a wait is under way, the other queues a
 * job to run after the waits. The stop function withdraws both.
 */
#include "engineeventsinwaits.h"

#include "engineeventdispatcher.h"
#include "terminationmessage.h"
#include "waiteventgate.h"

#include <QObject>
#include <QPointer>

void RunEngineEventsInWaits(QObject& receiver, std::uint32_t message, EngineEventDispatcher& dispatcher)
{
    CWaitEventGate::LetThrough(&receiver, message);
    // Guarded pointer: once the receiver is destroyed, deferred jobs are dropped instead of
    // queued.
    QPointer<QObject> context(&receiver);
    dispatcher.SetWaitHooks({[] { return CWaitEventGate::IsWaiting(); },
                             [context](std::function<void()> run) {
                                 if (!context)
                                     return;
                                 CWaitEventGate::AfterWaits(context, [run = std::move(run)] {
                                     // The end comes first: what is kept is read again at the next start.
                                     if (!TerminationMessage::IsRequested())
                                         run();
                                 });
                             }});
}

void StopEngineEventsInWaits(QObject& receiver, std::uint32_t message, EngineEventDispatcher& dispatcher)
{
    CWaitEventGate::StopLettingThrough(&receiver, message);
    dispatcher.SetWaitHooks({});
}
