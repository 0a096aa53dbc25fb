/*
 * Runs a TimelineQuery's text for the given key column with its bound values, reads each row into
 * a new record of a local vector, and replaces the caller's records only when the whole read
 * returns kNoError.
 */
#pragma once

#include "fieldreader.h"
#include "hoteldatabase.h"
#include "timelinequery.h"

#include <utility>
#include <vector>

namespace lodgix {

template <class Record, class Read>
int CHotelDatabase::ReadTimeline(const TimelineQuery& query, const char* key, Read read, std::vector<Record>& records)
{
    std::vector<Record> loaded;
    const int result = ReadRows(query.Text(key), query.Values(),
                                [&](FieldReader& row) { return read(row, loaded.emplace_back()); });
    if (result == kNoError)
        records = std::move(loaded);
    return result;
}

}  // namespace lodgix
