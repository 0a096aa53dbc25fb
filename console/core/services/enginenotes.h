#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>

// What the engine said lately of its work besides its start (a change owed given, refused or not answered,
// a wake-up missed): each line goes to the standard output as ReportStartup writes it and is kept here, the
// latest kKept, for the board's information list. Lines come from any thread; `changed` (when set) is called
// on the adding thread after each one, so that the board can be redrawn on its own thread.
class EngineNotes {
public:
    static constexpr std::size_t kKept = 8;

    void SetChanged(std::function<void()> changed);
    void Add(const QString& line);
    // Oldest first.
    QStringList Lines() const;

private:
    mutable std::mutex m_mutex;
    std::deque<QString> m_lines;
    std::function<void()> m_changed;
};
