#pragma once

#include "enginesettings.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class TimedSteps;

// The updater's commands, posted as WM_COMMAND to its dialog.
constexpr std::uint32_t kUpdaterInteractiveCheck = 1000;  // from the about dialog: always reports
constexpr std::uint32_t kUpdaterAutomaticCheck = 1004;    // at start: reports only a newer patch
// The updater needs a moment to open its dialog before it can be found; one that was started is looked
// for up to kUpdaterLateStartMs more when it is not found by then.
constexpr int kUpdaterStartWaitMs = 1000;
constexpr int kUpdaterLateStartMs = 5000;

QString UpdaterPath();  // <suite>/Refresko/Refresko

// Whether the start-up looks for updates: always with interval 0, otherwise when more than the interval
// (in days, fractions counted) has passed since the last check. A last check that is no date at all
// makes the check due.
bool IsUpdateCheckDue(const EngineSettings& settings, const OleDate& now);

// The update checks of the console: each starts the updater, stores the time of the check and saves the
// settings file at once, then posts the updater its command when its dialog is found. The wait for the
// dialog runs on timers of the calling thread, the console's window thread, which meanwhile goes on
// storing and relaying the PBX's events; a termination request ends it and nothing is posted. A check
// that ends without posting ends the updater it started. Several checks may wait at once (the about
// dialog's button pressed twice), each posting its own command.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    explicit UpdateCheck(EngineSettings& settings, QObject* parent = nullptr);
    ~UpdateCheck() override;

    // The about dialog's command (its button 1106): an interactive check, stored with the time it was
    // asked for.
    void CheckForUpdatesNow();
    // The start-up's check: an automatic check, stored with the start time.
    void RunAtStartup(const OleDate& startTime);

    // Whether a check still waits for the updater's dialog.
    bool IsWaiting() const { return m_waiting > 0; }
    // The commands posted to the updater so far.
    int PostedCommands() const { return m_posted; }

signals:
    // A check ended, its command posted or not.
    void ended();

private:
    struct Pending;

    void Run(std::uint32_t command);
    void Look(const std::shared_ptr<Pending>& pending, std::uint32_t command, int lookedMs);

    EngineSettings& m_settings;
    int m_waiting = 0;
    int m_posted = 0;
};
