#pragma once

#include "loggedcall.h"

#include <optional>
#include <vector>

class CDbConnection;

// Which outgoing calls (Uscente 1) of LogCalls to read: one PBX, optionally one extension (its dialling
// number as IndiceDerivato stores it) or one line, and optionally a period of starts.
struct LoggedCallFilter {
    int pbx = 0;
    std::optional<int> extensionNumber;
    std::optional<int> line;
    const OleDate* start = nullptr;  // both ends or none, as local readings: from the first moment that
    const OleDate* end = nullptr;    // showed the start to the last that showed the end
    // Ends that are moments, which a reading of the hour that happens twice cannot give; they take the
    // place of the readings (both or none).
    QDateTime startMoment;
    QDateTime endMoment;
    bool inclusive = true;           // whether calls starting at either end belong to the period
    // Whether each call's end (DataFine) is read too: an account names its calls by every value read,
    // when it marks them billed. Lists that only price or show calls leave it out.
    bool withEnd = false;
};

// Counts the calls in the order they started (their true moments) and, when `rows` is given, reads them into it in the same pass, so that
// the rows read are the rows counted whatever the engine stores meanwhile. Results: 0; 47 not connected;
// 53 one end of the period alone or an invalid end (readings or moments); otherwise the code of the failed statement or read
// (rows and count then unchanged).
int SelectLoggedCalls(CDbConnection& database, const LoggedCallFilter& filter, std::vector<LoggedCall>* rows,
                      int& count);
