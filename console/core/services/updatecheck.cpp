#include "updatecheck.h"

#include "enginesettingsfile.h"
#include "findwindow.h"
#include "folders.h"
#include "messagetarget.h"
#include "process.h"
#include "suiteipc.h"
#include "terminationrequest.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kLookAgainMs = 100;

// A missing updater program fails silently, as does a dialog that cannot be found.
bool StartUpdater() { return StartDetachedProcess(UpdaterPath()); }

// An updater this program started is looked for a while after the usual wait: on a busy machine its
// dialog can take longer to open, and the check would be lost. A termination request ends the wait
// and nothing is posted.
void PostToUpdaterAfterWait(bool started, std::uint32_t command)
{
    if (!TerminationRequest::Pause(kUpdaterStartWaitMs))
        return;
    for (int lookedMs = 0; !FindRefreskoWindow(); lookedMs += kLookAgainMs) {
        if (!started || lookedMs >= kUpdaterLateStartMs || !TerminationRequest::Pause(kLookAgainMs))
            return;
    }
    SuiteIpc::Post(SuiteIpc::Key::WindowTitle, kRefreskoTitle, WM_COMMAND, command, 0);
}

}  // namespace

QString UpdaterPath() { return GetSuiteFolder() + kRefreskoTitle + u'/' + kRefreskoTitle; }

bool IsUpdateCheckDue(const EngineSettings& settings, const OleDate& now)
{
    if (settings.updateIntervalDays == EngineSettings::kCheckAtEveryStart || !settings.lastUpdateCheck.IsValid())
        return true;
    const double daysSinceLastCheck = SecondsBetween(settings.lastUpdateCheck, now) / kSecondsPerDay;
    return settings.updateIntervalDays < daysSinceLastCheck;
}

void CheckForUpdatesNow(EngineSettings& settings)
{
    const bool started = StartUpdater();
    PostToUpdaterAfterWait(started, kUpdaterInteractiveCheck);
    settings.lastUpdateCheck = OleDate::Now();
    SaveEngineSettings(settings);
}

void RunStartupUpdateCheck(EngineSettings& settings, const OleDate& startTime)
{
    const bool started = StartUpdater();
    settings.lastUpdateCheck = startTime;
    SaveEngineSettings(settings);
    PostToUpdaterAfterWait(started, kUpdaterAutomaticCheck);
}
