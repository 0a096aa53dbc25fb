#pragma once

#include "oledate.h"

#include <QDateTime>
#include <QList>

// The catalog keeps local clock readings for people and a UTC reading beside them for the order of
// events: the hour that the change to winter time repeats shows every reading twice, and the hour that
// the change to summer time skips shows none.

// The moments at which the local clock shows `time` on `day`, earliest first: one; two in the hour that
// the change to winter time repeats; and for a time that the change to summer time skips, the moment the
// clock would have shown it had it not moved on. None for an impossible time.
// Worked out once per hour of readings that no change of the clock touches (its first moment plus the
// minutes and seconds), per zone in force: each conversion of the local clock looks at the zone's file.
QList<QDateTime> MomentsShowing(const QDate& day, const QTime& time);

// The local clock's day and reading of a moment (what toLocalTime shows), worked out once per hour of UTC
// that no change of the clock touches. Invalid for an invalid moment.
QDate LocalDayOf(const QDateTime& moment);
OleDate LocalReadingOf(const QDateTime& moment);

// The first and the last moment that showed a reading (the same one outside the repeated hour): a period
// given as readings runs from the first moment of its start to the last of its end. Invalid for an
// invalid reading.
QDateTime EarliestMomentOf(const OleDate& reading);
QDateTime LatestMomentOf(const OleDate& reading);

// EarliestMomentOf for many readings, as a reader of stored rows meets them (mostly in order): worked out
// once per hour of readings, which within an hour that no change of the clock touches are its first moment
// plus their minutes and seconds. An hour that a change touches is worked out reading by reading.
class EarliestMoments {
public:
    QDateTime Of(const OleDate& reading);

private:
    QDate m_day;
    int m_hour = -1;
    bool m_even = false;      // no change of the clock within the hour
    qint64 m_hourStart = 0;   // its first moment, milliseconds since the epoch
};

// The moment that showed a reading nearest to `near`: a reading taken from the clock just now is the pass
// of the repeated hour that is going on.
QDateTime MomentNearest(const OleDate& reading, const QDateTime& near);

// A moment as the catalog's UTC columns keep it: ISO 'YYYY-MM-DD HH:MM:SS' of its UTC reading, which sorts
// in true order as text and as a date-time. Empty for an invalid moment.
QString SqlUtcText(const QDateTime& moment);
// The moment of a stored UTC reading (text as stored, with or without a 'T'); invalid for anything else.
QDateTime MomentOfSqlUtc(const QString& text);
