#pragma once

#include "extensiongroup.h"
#include "loggedcall.h"
#include "sqldatabase.h"

#include <QHash>

#include <vector>

// The rating program's database: the shared SQL layer plus the extension groups (table Groups), the
// outgoing calls of LogCalls by extension, PBX or line over a period, and the billing mark of an account.
// Results: 0, 44 statement or read, 46 duplicate or unreadable group, 47 not connected, 53 bad period or
// table check, 55 table creation, kAccountClosedElsewhere. A period is both ends or none; its bounds are
// inclusive.
class CRatingDatabase : public CSqlDatabase {
public:
    static constexpr int kAllExtensionNumbers = 0xFFFF;
    static constexpr int kAllLines = 255;
    // A call of the account was billed, or is no longer stored as read, when the account was closed:
    // another workstation closed it meanwhile.
    static constexpr int kAccountClosedElsewhere = 201;

    using CSqlDatabase::CSqlDatabase;

    int CreateGroupsTable();
    int SelectGroups(int pbx, std::vector<GroupListEntry>& entries);
    int SelectGroup(std::int32_t id, ExtensionGroup& group);
    int InsertGroup(const ExtensionGroup& group);
    // The group as read (asRead, from SelectGroup) rewritten with group: CSqlDatabase::kRecordChanged or
    // kRecordRemoved, nothing written, when the stored group is no longer as read; 46 for a name another
    // group has. Checked and written in one transaction holding the table's write lock.
    int UpdateGroup(const ExtensionGroup& asRead, const ExtensionGroup& group);
    int DeleteGroup(std::int32_t id);
    // Deletes the groups, all or none (a group already gone is no harm), in one transaction that has ended
    // when this returns: a window tells a refusal only once no row is held.
    int DeleteGroups(const std::vector<std::int32_t>& ids);

    // Outgoing calls (Uscente 1) in start order, counted and, when `rows` is given, read into it in the
    // same pass. The extension is its dialling number as the engine stores it in IndiceDerivato.
    int SelectExtensionCalls(int pbx, int extensionNumber, const OleDate* start, const OleDate* end,
                             std::vector<LoggedCall>* rows, int& count);
    // The same between two moments, both included.
    int SelectExtensionCallsBetween(int pbx, int extensionNumber, const QDateTime& first, const QDateTime& last,
                                    std::vector<LoggedCall>* rows, int& count);
    int SelectPbxCalls(int pbx, const OleDate* start, const OleDate* end, std::vector<LoggedCall>* rows, int& count);
    int SelectLineCalls(int pbx, int line, const OleDate* start, const OleDate* end, std::vector<LoggedCall>* rows,
                        int& count);
    // SelectExtensionCalls for an account: each call is read with its end as well, so that its close can
    // name it by every value read (MarkCallsBilled).
    int SelectAccountCalls(int pbx, int extensionNumber, const OleDate* start, const OleDate* end,
                           std::vector<LoggedCall>* rows, int& count);

    // Marks billed exactly the calls an account listed (as SelectAccountCalls read them), in one
    // transaction holding the call log's write lock, and only while every one of them is still stored
    // unbilled as read: otherwise nothing is marked and the result is kAccountClosedElsewhere. 0, 44, 47,
    // 53 (a call without a valid start or duration), kAccountClosedElsewhere.
    int MarkCallsBilled(int pbx, int extensionNumber, const std::vector<LoggedCall>& calls);

private:
    enum class CallFilter { kExtension, kPbx, kLine };
    int SelectCalls(CallFilter filter, int pbx, int value, const OleDate* start, const OleDate* end,
                    std::vector<LoggedCall>* rows, int& count, bool withEnd = false);
    // Marks billed, in one statement inside the caller's transaction, the unbilled rows stored with every value of one of `calls`, and
    // counts each row marked under its call's values: 0, or 44.
    int MarkStoredCalls(int pbx, int extensionNumber, const std::vector<const LoggedCall*>& calls, bool startsKept,
                        QHash<QString, int>& marked);
    int ReadGroupRow(ExtensionGroup& group);
    int IsNameTaken(const ExtensionGroup& group, bool exceptItself, bool& taken);
    static QVariantList GroupValues(const ExtensionGroup& group);
    static GuardedRow GroupAsRead(const ExtensionGroup& asRead);
};
