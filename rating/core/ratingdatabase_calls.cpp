// CRatingDatabase: the outgoing calls of the call log by extension, PBX or line.
#include "ratingdatabase.h"

#include "loggedcallreader.h"

int CRatingDatabase::SelectCalls(CallFilter filter, int pbx, int value, const OleDate* start, const OleDate* end,
                                 std::vector<LoggedCall>* rows, int& count, bool withEnd)
{
    LoggedCallFilter calls;
    calls.pbx = pbx;
    if (filter == CallFilter::kExtension && value != kAllExtensionNumbers)
        calls.extensionNumber = value;
    else if (filter == CallFilter::kLine && value != kAllLines)
        calls.line = value;
    calls.start = start;
    calls.end = end;
    // Inclusive: consecutive periods that meet at a second share no call and lose none.
    calls.inclusive = true;
    calls.withEnd = withEnd;
    return SelectLoggedCalls(*this, calls, rows, count);
}

int CRatingDatabase::SelectExtensionCalls(int pbx, int extensionNumber, const OleDate* start, const OleDate* end,
                                          std::vector<LoggedCall>* rows, int& count)
{
    return SelectCalls(CallFilter::kExtension, pbx, extensionNumber, start, end, rows, count);
}

int CRatingDatabase::SelectExtensionCallsBetween(int pbx, int extensionNumber, const QDateTime& first,
                                                 const QDateTime& last, std::vector<LoggedCall>* rows, int& count)
{
    LoggedCallFilter calls;
    calls.pbx = pbx;
    calls.extensionNumber = extensionNumber;
    calls.startMoment = first;
    calls.endMoment = last;
    calls.inclusive = true;
    return SelectLoggedCalls(*this, calls, rows, count);
}

int CRatingDatabase::SelectPbxCalls(int pbx, const OleDate* start, const OleDate* end, std::vector<LoggedCall>* rows,
                                    int& count)
{
    return SelectCalls(CallFilter::kPbx, pbx, 0, start, end, rows, count);
}

int CRatingDatabase::SelectLineCalls(int pbx, int line, const OleDate* start, const OleDate* end,
                                     std::vector<LoggedCall>* rows, int& count)
{
    return SelectCalls(CallFilter::kLine, pbx, line, start, end, rows, count);
}

int CRatingDatabase::SelectAccountCalls(int pbx, int extensionNumber, const OleDate* start, const OleDate* end,
                                        std::vector<LoggedCall>* rows, int& count)
{
    return SelectCalls(CallFilter::kExtension, pbx, extensionNumber, start, end, rows, count, true);
}
