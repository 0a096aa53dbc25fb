/*
 * Builds the call-placement bundle from this window context and offers two helpers: a pause that
 * uses the injected sleep function when one is set, and an extension name that falls back to blank
 * labels.
 */
#include "consolewindowcontext.h"

#include "operatorconsolestate.h"
#include "terminationmessage.h"

CallPlacement ConsoleWindowContext::Placement() const
{
    CallPlacement placement;
    placement.engine = Engine();
    // With no console state the PBX identifier is 0; otherwise the first identifier is narrowed to
    // eight bits.
    placement.pbx = state ? static_cast<std::uint8_t>(state->firstPbxIdentifier) : 0;
    placement.view = callProgress;
    placement.sleep = sleep;
    placement.database = database;
    return placement;
}

void ConsoleWindowContext::Pause(std::chrono::milliseconds time) const
{
    if (sleep)
        sleep(time);
    else
        TerminationMessage::Pause(time);
}

QString ConsoleWindowContext::ExtensionName(int index) const
{
    if (!state)
        return {};
    static const PbxLabelReader noLabels = [](PbxLabelKind, int, int) { return QString(); };
    return FormatExtensionName(*state, labels ? labels : noLabels, index);
}
