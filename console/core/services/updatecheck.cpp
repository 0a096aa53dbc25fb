#include "updatecheck.h"

#include "enginesettingsfile.h"
#include "findwindow.h"
#include "folders.h"
#include "messagetarget.h"
#include "process.h"
#include "suiteipc.h"
#include "timedsteps.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kLookAgainMs = 100;

// A missing updater program fails silently, as does a dialog that cannot be found.
bool StartUpdater() { return StartDetachedProcess(UpdaterPath()); }

}  // namespace

QString UpdaterPath() { return GetSuiteFolder() + kRefreskoTitle + u'/' + kRefreskoTitle; }

bool IsUpdateCheckDue(const EngineSettings& settings, const OleDate& now)
{
    if (settings.updateIntervalDays == EngineSettings::kCheckAtEveryStart || !settings.lastUpdateCheck.IsValid())
        return true;
    const double daysSinceLastCheck = SecondsBetween(settings.lastUpdateCheck, now) / kSecondsPerDay;
    return settings.updateIntervalDays < daysSinceLastCheck;
}

UpdateCheck::UpdateCheck(EngineSettings& settings, QObject* parent) : QObject(parent), m_settings(settings) {}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::CheckForUpdatesNow()
{
    m_settings.lastUpdateCheck = OleDate::Now();
    SaveEngineSettings(m_settings);
    Run(kUpdaterInteractiveCheck);
}

void UpdateCheck::RunAtStartup(const OleDate& startTime)
{
    m_settings.lastUpdateCheck = startTime;
    SaveEngineSettings(m_settings);
    Run(kUpdaterAutomaticCheck);
}

void UpdateCheck::Run(std::uint32_t command)
{
    const bool started = StartUpdater();
    auto steps = new TimedSteps(this);
    steps->Then(kUpdaterStartWaitMs, [this, steps, started, command] { Look(*steps, started, command, 0); });
    ++m_waiting;
    connect(steps, &TimedSteps::finished, this, [this, steps] {
        --m_waiting;
        steps->deleteLater();
        emit ended();
    });
    steps->Start();
}

// An updater this program started is looked for a while after the usual wait: on a busy machine its
// dialog can take longer to open, and the check would be lost.
void UpdateCheck::Look(TimedSteps& steps, bool started, std::uint32_t command, int lookedMs)
{
    if (FindRefreskoWindow()) {
        if (SuiteIpc::Post(SuiteIpc::Key::WindowTitle, kRefreskoTitle, WM_COMMAND, command, 0))
            ++m_posted;
        return;
    }
    if (!started || lookedMs >= kUpdaterLateStartMs)
        return;
    steps.Then(kLookAgainMs, [this, &steps, started, command, lookedMs] {
        Look(steps, started, command, lookedMs + kLookAgainMs);
    });
}
