/*
 * Reports each note to standard output, keeps only the latest kKept under the mutex, then calls
 * the change callback.
 */
#include "enginenotes.h"

#include "startupreport.h"

void EngineNotes::SetChanged(std::function<void()> changed)
{
    std::lock_guard lock(m_mutex);
    m_changed = std::move(changed);
}

void EngineNotes::Add(const QString& line)
{
    ReportStartup(line);
    std::function<void()> changed;
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
        while (m_lines.size() > kKept)
            m_lines.pop_front();
        // The callback is copied under the lock and run after the lock is released, so a callback
        // that calls Lines cannot deadlock on the mutex.
        changed = m_changed;
    }
    if (changed)
        changed();
}

QStringList EngineNotes::Lines() const
{
    std::lock_guard lock(m_mutex);
    return QStringList(m_lines.begin(), m_lines.end());
}
