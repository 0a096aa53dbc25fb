#pragma once

#include "oledate.h"

#include <QByteArray>
#include <QDateTime>
#include <QtGlobal>

#include <ctime>

// The local clock of Rome for a test's length, where summer time starts on 29 March 2026 (02:00 becomes
// 03:00) and ends on 25 October 2026 (03:00 becomes 02:00 again, so that 02:00-03:00 happens twice).
class RomeClock {
public:
    RomeClock() : m_saved(qgetenv("TZ")), m_hadZone(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", "Europe/Rome");
        tzset();
    }
    ~RomeClock()
    {
        if (m_hadZone)
            qputenv("TZ", m_saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    RomeClock(const RomeClock&) = delete;
    RomeClock& operator=(const RomeClock&) = delete;

    // The moment of a UTC date and time.
    static QDateTime Utc(int year, int month, int day, int hour, int minute, int second = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
    }
    // The local clock's reading of a moment, as the catalog stores it.
    static OleDate Reading(const QDateTime& moment) { return OleDate::FromDateTime(moment); }

private:
    QByteArray m_saved;
    bool m_hadZone;
};
