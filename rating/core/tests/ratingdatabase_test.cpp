/*
 * Tests CRatingDatabase on each backend: the Groups table (creation, insert, select, update,
 * delete, case-blind unique names), reading logged calls by PBX, extension and line over a period,
 * and marking an account's calls billed. The fixture starts a catalog with one PBX and one
 * connection. Helpers store calls through InsertLoggedCall or write LogCalls rows directly through
 * Catalog(), and Billed counts an extension's rows with Fatturato=1. Several tests open another
 * CRatingDatabase on the same server to act as a second workstation. They expect MarkCallsBilled
 * to mark a listed account whole or not at all, and to answer kAccountClosedElsewhere when any
 * listed call was already billed.
 */
#include "ratingdatabase.h"

#include "dbtest.h"
#include "engineerrorcode.h"
#include "localmoments.h"
#include "romeclock.h"
#include "sqldate.h"
#include "testcallrecords.h"

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>

namespace {

constexpr int kPbx = 0;
constexpr int kExtensionA = 201;
constexpr int kExtensionB = 202;

class RatingDatabaseTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        StartEngineDatabaseWithPbx(kPbx, QStringLiteral("PBX1"));
        m_database = std::make_unique<CRatingDatabase>(Parameters());
        ASSERT_EQ(m_database->Connect(kServer), kNoError);
        ASSERT_EQ(m_database->CreateGroupsTable(), kNoError);
    }

    CRatingDatabase& Database() { return *m_database; }

    void StoreCall(int extension, const OleDate& start, int outgoing = 1, const QString& number = "0612345678")
    {
        ASSERT_EQ(Database().InsertLoggedCall(kPbx, PbxLogRecord(start, 65, 1, 3, outgoing, number), extension),
                  kNoError);
    }

    // Gives -1 when the count cannot be read, so a failure cannot match any expected count. The
    // count is read from the numeric value of the Total field.
    int Billed(int extension)
    {
        QString text;
        double number = -1;
        if (Database().OpenRecordset(
                QStringLiteral("SELECT COUNT(*) AS Total FROM LogCalls WHERE IndiceDerivato=? AND Fatturato=1"),
                {extension}) != kNoError ||
            Database().GetFieldValue(QStringLiteral("Total"), text, number) != kNoError)
            return -1;
        Database().CloseRecordset();
        return static_cast<int>(number);
    }

    static ExtensionGroup Group(const QString& name, int pbx, std::initializer_list<int> members)
    {
        ExtensionGroup group;
        group.name = name;
        group.pbx = static_cast<std::uint8_t>(pbx);
        for (int member : members)
            group.members[static_cast<std::size_t>(group.memberCount++)] = static_cast<std::uint8_t>(member);
        return group;
    }

    // Gives -1 when no group of that PBX has the name.
    std::int32_t IdOf(const QString& name, int pbx)
    {
        std::vector<GroupListEntry> entries;
        EXPECT_EQ(Database().SelectGroups(pbx, entries), kNoError);
        for (const GroupListEntry& entry : entries)
            if (entry.name == name)
                return entry.id;
        return -1;
    }

    // The extension's whole account as a workstation lists it.
    std::vector<LoggedCall> Account(int extension)
    {
        std::vector<LoggedCall> calls;
        int count = 0;
        // Null period ends list the whole account; count receives the number of calls.
        EXPECT_EQ(Database().SelectAccountCalls(kPbx, extension, nullptr, nullptr, &calls, count), kNoError);
        return calls;
    }

    // A row of LogCalls written by hand: the engine's store keeps one call per extension and second.
    bool InsertRawCall(int extension, const OleDate& start, int outgoing = 1)
    {
        // Written directly rather than through InsertLoggedCall, so a second row for the same
        // extension and second can exist. Durations are stored as a time past 2000-01-01.
        return Catalog().Execute(QStringLiteral("INSERT INTO LogCalls (PbxIdentifier,IndiceDerivato,DataInizio,DataFine,"
                                                "Durata,IndiceEsterna,Scatti,Totale,Uscente,NumeroChiamato) VALUES "
                                                "(%1,%2,'%3','%3','2000-01-01 00:00:10',1,1,0,%4,'0612')")
                                     .arg(kPbx)
                                     .arg(extension)
                                     .arg(SqlDateText(start))
                                     .arg(outgoing));
    }

private:
    std::unique_ptr<CRatingDatabase> m_database;
};

TEST_P(RatingDatabaseTest, CreatingGroupsAgainKeepsItsRows)
{
    ASSERT_EQ(Database().InsertGroup(Group(QStringLiteral("Uffici"), kPbx, {1, 2})), kNoError);
    // Creating the table again succeeds and keeps the group inserted before.
    EXPECT_EQ(Database().CreateGroupsTable(), kNoError);
    std::vector<GroupListEntry> entries;
    ASSERT_EQ(Database().SelectGroups(kPbx, entries), kNoError);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("Uffici"));
}

TEST_P(RatingDatabaseTest, GroupNamesAreUniqueAcrossPbxsWithoutCase)
{
    const QString name = QStringLiteral("Sala d'attesa");
    // 255 is the largest member a std::uint8_t slot holds.
    ASSERT_EQ(Database().InsertGroup(Group(name, kPbx, {3, 7, 255})), kNoError);
    const std::int32_t id = IdOf(name, kPbx);
    ExtensionGroup group;
    ASSERT_EQ(Database().SelectGroup(id, group), kNoError);
    EXPECT_EQ(group.name, name);
    EXPECT_EQ(group.pbx, kPbx);
    ASSERT_EQ(group.memberCount, 3);
    EXPECT_EQ(group.members[2], 255);
    // Slots past memberCount read back as 0.
    EXPECT_EQ(group.members[3], 0);

    // Another PBX and only letter case differ, yet the name is refused with kDbRecordSelection.
    EXPECT_EQ(Database().InsertGroup(Group(QStringLiteral("SALA D'ATTESA"), 1, {1})), kDbRecordSelection);

    const ExtensionGroup asRead = group;
    group.members[group.memberCount++] = 9;
    // A group saved under its own name is not a clash with itself.
    EXPECT_EQ(Database().UpdateGroup(asRead, group), kNoError);  // keeping its own name
    ASSERT_EQ(Database().SelectGroup(id, group), kNoError);
    EXPECT_EQ(group.memberCount, 4);
    EXPECT_EQ(group.members[3], 9);

    ASSERT_EQ(Database().InsertGroup(Group(QStringLiteral("Reception"), kPbx, {1})), kNoError);
    ExtensionGroup renamed = group;
    renamed.name = QStringLiteral("reception");
    // Renaming to another group's name in different case is refused.
    EXPECT_EQ(Database().UpdateGroup(group, renamed), kDbRecordSelection);

    EXPECT_EQ(Database().DeleteGroup(id), kNoError);
    EXPECT_EQ(Database().SelectGroup(id, group), kDbRecordSelection);
}

TEST_P(RatingDatabaseTest, ManyGroupsWideIdsAndUnreadableCounts)
{
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(Database().InsertGroup(Group(QStringLiteral("G%1").arg(i), kPbx, {i % 256})), kNoError);
    std::vector<GroupListEntry> entries;
    ASSERT_EQ(Database().SelectGroups(kPbx, entries), kNoError);
    EXPECT_EQ(entries.size(), 300u);
    // Ids run past 255, up to 300, and are not cut to one byte.
    EXPECT_EQ(entries.back().id, 300);

    ExtensionGroup group;
    ASSERT_EQ(Database().SelectGroup(300, group), kNoError);  // not group 300 % 256
    EXPECT_EQ(group.name, QStringLiteral("G299"));
    EXPECT_EQ(group.members[0], 299 % 256);

    ASSERT_TRUE(Catalog().Execute(QStringLiteral("UPDATE Groups SET NumElement=300 WHERE ID=300")));
    // A stored count of 300 makes the read fail with kDbRecordSelection, while 256 below reads
    // back.
    EXPECT_EQ(Database().SelectGroup(300, group), kDbRecordSelection);
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("UPDATE Groups SET NumElement=256 WHERE ID=300")));
    EXPECT_EQ(Database().SelectGroup(300, group), kNoError);
    EXPECT_EQ(Database().SelectGroups(1, entries), kNoError);
    // A PBX with no groups gives an empty list, replacing the 300 entries read before.
    EXPECT_TRUE(entries.empty());
}

TEST_P(RatingDatabaseTest, PeriodsNeedBothEndsAndIncludeThem)
{
    const OleDate start(2026, 12, 1, 0, 0, 0);
    const OleDate end(2026, 12, 31, 23, 59, 59);
    StoreCall(kExtensionA, start);
    StoreCall(kExtensionA, end);
    // One second before the start and one after the end, to check that both ends are inclusive.
    StoreCall(kExtensionA, start.AddSeconds(-1));
    StoreCall(kExtensionA, end.AddSeconds(1));
    StoreCall(kExtensionA, start.AddSeconds(60), 0);  // incoming
    StoreCall(kExtensionB, start.AddSeconds(30));

    int count = -1;
    // A period with only one end is refused with kDbTableCheckFailed and leaves count as it was.
    EXPECT_EQ(Database().SelectExtensionCalls(kPbx, kExtensionA, &start, nullptr, nullptr, count), kDbTableCheckFailed);
    EXPECT_EQ(count, -1);
    std::vector<LoggedCall> rows;
    ASSERT_EQ(Database().SelectExtensionCalls(kPbx, kExtensionA, &start, &end, &rows, count), kNoError);
    // Only the calls on the first and last second: the ones outside the period and the incoming
    // call are not listed.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(rows[0].start, start);
    EXPECT_EQ(rows[1].start, end);
    EXPECT_EQ(rows[0].pulses, 3.0);
    EXPECT_EQ(rows[0].externalLine, 1);
    EXPECT_EQ(rows[0].dialledNumber, QStringLiteral("0612345678"));
    EXPECT_EQ(rows[0].duration.Minute() * 60 + rows[0].duration.Second(), 65);

    ASSERT_EQ(Database().SelectPbxCalls(kPbx, &start, &end, &rows, count), kNoError);
    // Start, extension B at +30 seconds, and end, listed in order of start.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(rows[1].extension, kExtensionB);
    ASSERT_EQ(Database().SelectLineCalls(kPbx, 1, nullptr, nullptr, nullptr, count), kNoError);
    EXPECT_EQ(count, 5);
    ASSERT_EQ(Database().SelectLineCalls(kPbx, 0, nullptr, nullptr, nullptr, count), kNoError);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(Database().SelectExtensionCalls(kPbx, CRatingDatabase::kAllExtensionNumbers, nullptr, nullptr, nullptr,
                                              count),
              kNoError);
    EXPECT_EQ(count, 5);

    const OleDate empty(2020, 1, 1);
    ASSERT_EQ(Database().SelectPbxCalls(kPbx, &empty, &empty, &rows, count), kNoError);
    EXPECT_EQ(count, 0);
    // A period without calls empties the vector passed in.
    EXPECT_TRUE(rows.empty());
}

TEST_P(RatingDatabaseTest, ManyCallsAreReadInOnePass)
{
    constexpr int kCalls = 70000;
    // 70000 rows are inserted in one statement: SQLite generates them with a recursive CTE,
    // PostgreSQL with generate_series.
    const QString rows =
        GetParam() == DbBackend::kSqlite
            ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) ").arg(kCalls)
            : QString();
    const QString source = GetParam() == DbBackend::kSqlite ? QStringLiteral("n")
                                                            : QStringLiteral("generate_series(1,%1) AS n(i)").arg(kCalls);
    ASSERT_TRUE(Catalog().Execute(rows + QStringLiteral("INSERT INTO LogCalls (PbxIdentifier,IndiceDerivato,DataInizio,"
                                                        "DataFine,Durata,IndiceEsterna,Scatti,Totale,Uscente,"
                                                        "NumeroChiamato) SELECT 0,%1,'2026-12-01 10:00:00',"
                                                        "'2026-12-01 10:01:00','2000-01-01 00:01:00',1,i,0,1,'0612' "
                                                        "FROM %2")
                                         .arg(kExtensionA)
                                         .arg(source)));
    std::vector<LoggedCall> calls;
    int count = 0;
    ASSERT_EQ(Database().SelectExtensionCalls(kPbx, kExtensionA, nullptr, nullptr, &calls, count), kNoError);
    EXPECT_EQ(count, kCalls);
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kCalls));
}

TEST_P(RatingDatabaseTest, BillingMarksTheListedCallsOrNone)
{
    const OleDate second(2026, 12, 3, 9, 30, 0);
    StoreCall(kExtensionA, second);
    StoreCall(kExtensionB, second);
    const OleDate later = second.AddSeconds(600);
    StoreCall(kExtensionA, later);
    const std::vector<LoggedCall> account = Account(kExtensionA);
    ASSERT_EQ(account.size(), 2u);
    // This row shares the listed call's extension and second but is not on the account.
    ASSERT_TRUE(InsertRawCall(kExtensionA, second));  // a second call of A in that second, not in the account

    ASSERT_EQ(Database().MarkCallsBilled(kPbx, kExtensionA, {account[0]}), kNoError);
    // Only the listed call is marked, not the hand-written row of the same second.
    EXPECT_EQ(Billed(kExtensionA), 1);
    EXPECT_EQ(Billed(kExtensionB), 0);

    // A failing update (the second of the account) leaves every call of the account unbilled.
    const QString refuse =
        GetParam() == DbBackend::kSqlite
            ? QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON LogCalls WHEN NEW.IndiceDerivato=%1 AND "
                             "NEW.DataInizio='%2' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                  .arg(kExtensionB)
                  .arg(SqlDateText(second))
            : QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                             "LANGUAGE plpgsql; CREATE TRIGGER refuse BEFORE UPDATE ON LogCalls FOR EACH ROW WHEN "
                             "(NEW.IndiceDerivato=%1 AND NEW.DataInizio='%2') EXECUTE FUNCTION refuse()")
                  .arg(kExtensionB)
                  .arg(SqlDateText(second));
    ASSERT_TRUE(Catalog().Execute(refuse));
    StoreCall(kExtensionB, later);
    std::vector<LoggedCall> accountB = Account(kExtensionB);
    // Reversed, the refused row comes after the later call, so the later call's update has to be
    // undone.
    std::reverse(accountB.begin(), accountB.end());
    EXPECT_EQ(Database().MarkCallsBilled(kPbx, kExtensionB, accountB), kDbStatementFailed);
    // The update made before the failure was undone: none of B's calls is billed.
    EXPECT_EQ(Billed(kExtensionB), 0);
    EXPECT_EQ(Database().MarkCallsBilled(kPbx, kExtensionA, {account[1]}), kNoError);  // the connection still works
    EXPECT_EQ(Billed(kExtensionA), 2);
}

// Two workstations, each with its own connection, list the same extension's account; the one that closes
// second marks nothing, whether its account is the very same or only shares calls with the one closed.
TEST_P(RatingDatabaseTest, AnAccountIsClosedOnce)
{
    const OleDate first(2026, 12, 4, 9, 0, 0);
    const struct {
        const char* name;
        int firstCallsOfTheFirstClose;  // the first workstation's account: the extension's first n calls
    } cases[] = {{"the same account", 3}, {"an account sharing one call", 1}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case uses its own extension: A for the first, A + 1 for the second.
        const int extension = kExtensionA + static_cast<int>(&test - cases);
        for (int call = 0; call < 3; ++call)
            StoreCall(extension, first.AddSeconds(call * 60));
        CRatingDatabase other(Parameters());
        ASSERT_EQ(other.Connect(kServer), kNoError);
        std::vector<LoggedCall> otherAccount;
        int count = 0;
        ASSERT_EQ(other.SelectAccountCalls(kPbx, extension, nullptr, nullptr, &otherAccount, count), kNoError);
        ASSERT_EQ(count, 3);
        std::vector<LoggedCall> account = Account(extension);
        // The first workstation closes only the first n of the three calls, listed after the other
        // workstation's list.
        account.resize(static_cast<std::size_t>(test.firstCallsOfTheFirstClose));

        EXPECT_EQ(Database().MarkCallsBilled(kPbx, extension, account), kNoError);
        // The other workstation's list shares at least one call already billed, so nothing of it
        // is marked.
        EXPECT_EQ(other.MarkCallsBilled(kPbx, extension, otherAccount), CRatingDatabase::kAccountClosedElsewhere);
        EXPECT_EQ(Billed(extension), test.firstCallsOfTheFirstClose);
        // Closed at the other workstation: a second close of the same list marks nothing either.
        EXPECT_EQ(Database().MarkCallsBilled(kPbx, extension, account), CRatingDatabase::kAccountClosedElsewhere);
        EXPECT_EQ(Billed(extension), test.firstCallsOfTheFirstClose);
    }
}

// A call the engine stores after the account was listed, in a second of a listed call, stays unbilled:
// it is on no account yet.
TEST_P(RatingDatabaseTest, ACallStoredAfterTheListStaysUnbilled)
{
    const OleDate second(2026, 12, 5, 11, 0, 0);
    const struct {
        const char* name;
        int line;
        int seconds;  // the later call's duration (its end follows)
        QString number;
    } cases[] = {{"another line", 2, 65, QStringLiteral("0612345678")},
                 {"a redial on the same line after a 0-second call", 1, 40, QStringLiteral("0612345678")}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const int extension = kExtensionA + static_cast<int>(&test - cases);
        ASSERT_EQ(Database().InsertLoggedCall(kPbx, PbxLogRecord(second, 0, 1, 1, 1, test.number), extension),
                  kNoError);
        const std::vector<LoggedCall> account = Account(extension);
        ASSERT_EQ(account.size(), 1u);
        // Written as such a row stands in the call log, whichever path stored it.
        ASSERT_TRUE(Catalog().Execute(
            QStringLiteral("INSERT INTO LogCalls (PbxIdentifier,IndiceDerivato,DataInizio,DataFine,Durata,"
                           "IndiceEsterna,Scatti,Totale,Uscente,NumeroChiamato) VALUES (%1,%2,'%3','%4','%5',%6,1,0,"
                           "1,'%7')")
                .arg(kPbx)
                .arg(extension)
                .arg(SqlDateText(second), SqlDateText(second.AddSeconds(test.seconds)),
                     SqlDateText(OleDate(2000, 1, 1).AddSeconds(test.seconds)))
                .arg(test.line)
                .arg(test.number)));
        // The row written after listing joins the account, at the same start second.
        ASSERT_EQ(Account(extension).size(), 2u);

        EXPECT_EQ(Database().MarkCallsBilled(kPbx, extension, account), kNoError);
        // Only the listed call is marked; the later row, although it shares the start, stays
        // unbilled.
        EXPECT_EQ(Billed(extension), 1);
        const std::vector<LoggedCall> next = Account(extension);
        ASSERT_EQ(next.size(), 2u);
        const auto unbilled =
            std::find_if(next.begin(), next.end(), [](const LoggedCall& call) { return call.billed == 0; });
        ASSERT_NE(unbilled, next.end());
        // The unbilled call is the later row, recognised by its line and end.
        EXPECT_EQ(unbilled->externalLine, test.line);
        EXPECT_EQ(unbilled->end, second.AddSeconds(test.seconds));
    }
}

// Two workstations close the same account at once, each on its own thread and connection: one marks
// the calls, the other is told and marks nothing.
TEST_P(RatingDatabaseTest, TwoWorkstationsRaceToCloseOneAccount)
{
    constexpr int kCalls = 40;
    const OleDate first(2026, 12, 6, 8, 0, 0);
    for (int call = 0; call < kCalls; ++call)
        StoreCall(kExtensionA, first.AddSeconds(call * 30));
    std::atomic<int> closed{0};
    std::atomic<int> refused{0};
    std::atomic<int> failed{0};
    std::latch start(2);
    const auto close = [&] {
        CRatingDatabase database(Parameters());
        std::vector<LoggedCall> account;
        int count = 0;
        if (database.Connect(kServer) != kNoError ||
            database.SelectAccountCalls(kPbx, kExtensionA, nullptr, nullptr, &account, count) != kNoError ||
            count != kCalls) {
            ++failed;
            // A side that fails still counts down the latch, so the other thread does not wait
            // forever.
            start.count_down();
            return;
        }
        start.arrive_and_wait();  // both lists read before either close
        const int result = database.MarkCallsBilled(kPbx, kExtensionA, account);
        if (result == kNoError)
            ++closed;
        else if (result == CRatingDatabase::kAccountClosedElsewhere)
            ++refused;
        else
            ++failed;
    };
    std::thread left(close);
    std::thread right(close);
    left.join();
    right.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(closed.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    // All 40 calls billed once, by the side that closed.
    EXPECT_EQ(Billed(kExtensionA), kCalls);
}

// Two calls 02:10 to 02:11 in each pass of the hour that the change to winter time repeats: an account
// listing one of them closes, marking that one; the other stays on the next account.
TEST_P(RatingDatabaseTest, AnAccountListingOneOfTwoCallsOfTheSameReadingsMarksThatOne)
{
    const RomeClock rome;
    // Both rows show the same local start of 02:10 but different UTC starts, 00:10 and 01:10.
    // These are the two passes of the hour repeated on 2026-10-25 when summer time ends.
    const QString twin = QStringLiteral("INSERT INTO LogCalls (PbxIdentifier,IndiceDerivato,DataInizio,DataFine,Durata,"
                                        "IndiceEsterna,Scatti,Totale,Uscente,NumeroChiamato,DataInizioUtc) VALUES "
                                        "(%1,%2,'2026-10-25 02:10:00','2026-10-25 02:11:00','2000-01-01 00:01:00',1,3,0,"
                                        "1,'0612','%3')");
    for (const char* utc : {"2026-10-25 00:10:00", "2026-10-25 01:10:00"})
        ASSERT_TRUE(Catalog().Execute(twin.arg(kPbx).arg(kExtensionA).arg(QLatin1String(utc))));
    const std::vector<LoggedCall> both = Account(kExtensionA);
    ASSERT_EQ(both.size(), 2u);
    // First only the second pass is listed, then the first, so each is marked alone once.
    for (const std::size_t listed : {std::size_t{1}, std::size_t{0}}) {
        SCOPED_TRACE(listed);
        EXPECT_EQ(Database().MarkCallsBilled(kPbx, kExtensionA, {both[listed]}), kNoError);
        const std::vector<LoggedCall> next = Account(kExtensionA);
        ASSERT_EQ(next.size(), 2u);
        for (const LoggedCall& call : next)
            EXPECT_EQ(call.billed, listed == 0 || call.startMoment == both[listed].startMoment ? 1 : 0)
                << SqlUtcText(call.startMoment).toStdString();
        // Listed again: closed already, nothing more marked.
        EXPECT_EQ(Database().MarkCallsBilled(kPbx, kExtensionA, {both[listed]}), CRatingDatabase::kAccountClosedElsewhere);
    }
    // Each of the two calls was billed exactly once.
    EXPECT_EQ(Billed(kExtensionA), 2);
}

// An account of many calls (more than a statement of the close would take by conditions) and a second
// extension with calls of the same readings: the close marks the whole account or nothing, leaves the other
// extension's calls alone, and the connection closes the next account after either outcome.
TEST_P(RatingDatabaseTest, ALargeAccountIsClosedWholeOrNotAtAll)
{
    constexpr int kCalls = 1300;
    const bool sqlite = GetParam() == DbBackend::kSqlite;
    const QString rows = sqlite ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<%1) ")
                                      .arg(kCalls - 1)
                                : QString();
    const QString source = sqlite ? QStringLiteral("n") : QStringLiteral("generate_series(0,%1) AS n(i)").arg(kCalls - 1);
    const QString start = sqlite ? QStringLiteral("datetime('2026-12-01 08:00:00','+'||i||' minutes')")
                                 : QStringLiteral("timestamp '2026-12-01 08:00:00'+i*interval '1 minute'");
    for (const int extension : {kExtensionA, kExtensionB})
        ASSERT_TRUE(Catalog().Execute(rows + QStringLiteral("INSERT INTO LogCalls (PbxIdentifier,IndiceDerivato,DataInizio,"
                                                            "DataFine,Durata,IndiceEsterna,Scatti,Totale,Uscente,"
                                                            "NumeroChiamato) SELECT %1,%2,%3,NULL,'2000-01-01 00:00:30',"
                                                            "1,30,0,1,CASE WHEN i%7=0 THEN NULL ELSE '0612' END FROM %4")
                                             .arg(kPbx)
                                             .arg(extension)
                                             .arg(start, source)));
    const std::vector<LoggedCall> account = Account(kExtensionA);
    ASSERT_EQ(account.size(), static_cast<std::size_t>(kCalls));
    // One of the last calls billed meanwhile by another workstation: nothing is marked.
    ASSERT_EQ(Database().OpenRecordset(QStringLiteral("UPDATE LogCalls SET Fatturato=1 WHERE IndiceDerivato=? AND DataInizio=?"),
                                       {kExtensionA, SqlDateText(account.back().start)}),
              kNoError);
    Database().CloseRecordset();
    EXPECT_EQ(Database().MarkCallsBilled(kPbx, kExtensionA, account), CRatingDatabase::kAccountClosedElsewhere);
    // Only the hand-marked call is billed; the refused close wrote none.
    EXPECT_EQ(Billed(kExtensionA), 1);
    // After unbilling every call, the same list closes whole.
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("UPDATE LogCalls SET Fatturato=0")));
    EXPECT_EQ(Database().MarkCallsBilled(kPbx, kExtensionA, account), kNoError);
    EXPECT_EQ(Billed(kExtensionA), kCalls);
    // Marking A's calls leaves B's calls with the same readings unbilled.
    EXPECT_EQ(Billed(kExtensionB), 0);
    EXPECT_EQ(Database().MarkCallsBilled(kPbx, kExtensionB, Account(kExtensionB)), kNoError);
    EXPECT_EQ(Billed(kExtensionB), kCalls);
}

// A catalog whose engine has not yet added the calls' UTC starts (the server not yet updated): a newer
// workstation reads its calls and closes an account on it.
TEST_P(RatingDatabaseTest, CallsAreReadAndClosedOnACatalogWithoutUtcStarts)
{
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("DROP INDEX IF EXISTS LogCallsUnplaced")));
    // The catalog is brought to a state without the UTC start column, with the index dropped
    // first.
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("ALTER TABLE LogCalls DROP COLUMN DataInizioUtc")));
    ASSERT_TRUE(InsertRawCall(kExtensionA, OleDate(2026, 12, 3, 9, 30, 0)));
    ASSERT_TRUE(InsertRawCall(kExtensionA, OleDate(2026, 12, 3, 9, 40, 0)));
    CRatingDatabase workstation(Parameters());
    ASSERT_EQ(workstation.Connect(kServer), kNoError);
    std::vector<LoggedCall> calls;
    int count = 0;
    ASSERT_EQ(workstation.SelectAccountCalls(kPbx, kExtensionA, nullptr, nullptr, &calls, count), kNoError);
    ASSERT_EQ(count, 2);
    // Without a stored UTC start, the call's moment is the earliest moment of its local reading.
    EXPECT_EQ(calls[0].startMoment, EarliestMomentOf(OleDate(2026, 12, 3, 9, 30, 0)));
    EXPECT_EQ(workstation.MarkCallsBilled(kPbx, kExtensionA, {calls[0]}), kNoError);
    EXPECT_EQ(Billed(kExtensionA), 1);
}

TEST_P(RatingDatabaseTest, NotConnected)
{
    // Once closed, every call answers kDbNotConnected, even one with an empty list.
    Database().Close();
    int count = 0;
    ExtensionGroup group;
    std::vector<GroupListEntry> entries;
    EXPECT_EQ(Database().SelectPbxCalls(kPbx, nullptr, nullptr, nullptr, count), kDbNotConnected);
    EXPECT_EQ(Database().MarkCallsBilled(kPbx, kExtensionA, std::vector<LoggedCall>{}), kDbNotConnected);
    EXPECT_EQ(Database().SelectGroup(1, group), kDbNotConnected);
    EXPECT_EQ(Database().SelectGroups(kPbx, entries), kDbNotConnected);
    EXPECT_EQ(Database().InsertGroup(group), kDbNotConnected);
}

INSTANTIATE_DB_TEST(RatingDatabaseTest);

}  // namespace
