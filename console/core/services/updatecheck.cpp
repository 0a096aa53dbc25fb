#include "updatecheck.h"

#include "enginesettingsfile.h"
#include "findwindow.h"
#include "folders.h"
#include "messagetarget.h"
#include "ownedprocess.h"
#include "suiteipc.h"
#include "timedsteps.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kLookAgainMs = 100;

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

// One check: the updater it started and whether its command reached a dialog. A missing updater program
// fails silently, as does a dialog that cannot be found.
struct UpdateCheck::Pending {
    TimedSteps* steps = nullptr;
    OwnedProcess updater;
    bool started = false;
    bool posted = false;
};

void UpdateCheck::Run(std::uint32_t command)
{
    auto pending = std::make_shared<Pending>();
    pending->started = pending->updater.Start(UpdaterPath());
    pending->steps = new TimedSteps(this);
    pending->steps->Then(kUpdaterStartWaitMs, [this, pending, command] { Look(pending, command, 0); });
    ++m_waiting;
    connect(pending->steps, &TimedSteps::finished, this, [this, pending] {
        --m_waiting;
        // A check that ends without handing its command over (no dialog found, or this program ending)
        // ends the updater it started, which would otherwise wait for a command that never comes. One
        // that got its command runs on: the check it was asked for ends it.
        if (!pending->posted)
            pending->updater.Terminate(0);
        pending->steps->deleteLater();
        emit ended();
    });
    pending->steps->Start();
}

// An updater this program started is looked for a while after the usual wait: on a busy machine its
// dialog can take longer to open, and the check would be lost.
void UpdateCheck::Look(const std::shared_ptr<Pending>& pending, std::uint32_t command, int lookedMs)
{
    if (FindRefreskoWindow()) {
        pending->posted = SuiteIpc::Post(SuiteIpc::Key::WindowTitle, kRefreskoTitle, WM_COMMAND, command, 0);
        if (pending->posted)
            ++m_posted;
        return;
    }
    if (!pending->started || lookedMs >= kUpdaterLateStartMs)
        return;
    pending->steps->Then(kLookAgainMs, [this, pending, command, lookedMs] {
        Look(pending, command, lookedMs + kLookAgainMs);
    });
}
