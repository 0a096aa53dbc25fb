#include "sqldatabase.h"

#include "dbtest.h"
#include "engineerrorcode.h"
#include "romeclock.h"
#include "sqldate.h"
#include "waitfor.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using SchemaTest = DbTest;

int RowCount(CSqlDatabase& database, const QString& table, const QString& where = QStringLiteral("1=1"),
             const QVariantList& values = {})
{
    QString text;
    double number = -1;
    if (database.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Total FROM %1 WHERE %2").arg(table, where), values) !=
            kNoError ||
        database.GetFieldValue(QStringLiteral("Total"), text, number) != kNoError)
        return -1;
    return static_cast<int>(number);
}

// The definition of the call-log index that the duplicate check of every stored call uses, as the
// database keeps it (lower case); empty when there is none.
QString CallLogIndex(CSqlDatabase& database, DbBackend backend)
{
    const QString sql = backend == DbBackend::kSqlite
                            ? QStringLiteral("SELECT sql AS Definition FROM sqlite_master WHERE type='index' AND "
                                             "name='LogCallsCall'")
                            : QStringLiteral("SELECT indexdef AS Definition FROM pg_indexes WHERE indexname='logcallscall'");
    QString text;
    double number = 0;
    if (database.OpenRecordset(sql) != kNoError || database.IsEof() ||
        database.GetFieldValue(QStringLiteral("Definition"), text, number) != kNoError)
        return {};
    database.CloseRecordset();
    return text.toLower();
}

QStringList EveryEngineTable(const QString& identifier)
{
    QStringList names;
    for (const char* name : {"EngineConfiguration", "LogCalls", "LogCallsSwNew", "WakeEvents", "AlarmEvents",
                             "DerivedLabel", "AlarmLabel", "LineLabel", "EntryPhoneLabel", "RelayLabel", "AddressBook",
                             "CatalogLayout", "PbxChangesOwed", "CallLogClears"})
        names << QString::fromLatin1(name).toLower();
    for (const EngineTable table : PbxSnapshotTables())
        names << (TableName(table) + u'_' + identifier).toLower();
    names.sort();
    return names;
}

TEST_P(SchemaTest, FreshCatalogGetsOnlyEngineConfiguration)
{
    auto database = StartEngineDatabase();
    EXPECT_EQ(database->PbxCount(), 0);
    EXPECT_EQ(LowerTables(*database), QStringList{QStringLiteral("engineconfiguration")});
}

TEST_P(SchemaTest, ConfiguredPbxGetsEveryTableAtTheNextStart)
{
    auto database = StartEngineDatabase();
    ASSERT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 0), kNoError);
    ASSERT_EQ(database->PbxCount(), 1);
    EXPECT_EQ(database->ConnectAndCreateSchema(kServer), kNoError);
    EXPECT_EQ(LowerTables(*database), EveryEngineTable(QStringLiteral("pbx1")));
}

TEST_P(SchemaTest, SecondStartRenewsTheSnapshotsAndKeepsTheLog)
{
    auto database = StartEngineDatabase();
    ASSERT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 0), kNoError);
    ASSERT_EQ(database->ConnectAndCreateSchema(kServer), kNoError);
    ASSERT_EQ(database->OpenRecordset(QStringLiteral("INSERT INTO DerivedStatus_PBX1 (IndiceOggetto, Stato) VALUES (0, 2)")),
              kNoError);
    ASSERT_EQ(database->OpenRecordset(QStringLiteral("INSERT INTO LogCalls (PbxIdentifier, IndiceDerivato) VALUES (0, 201)")),
              kNoError);

    CSqlDatabase restarted(Parameters());
    ASSERT_EQ(restarted.ConnectAndCreateSchema(kServer), kNoError);
    EXPECT_EQ(LowerTables(restarted), EveryEngineTable(QStringLiteral("pbx1")));
    EXPECT_EQ(RowCount(restarted, QStringLiteral("DerivedStatus_PBX1")), 0);
    EXPECT_EQ(RowCount(restarted, QStringLiteral("LogCalls")), 1);
}

TEST_P(SchemaTest, OldCallLogGainsTheBilledColumnAndTheIndex)
{
    auto database = StartEngineDatabase();
    // LogCalls as older versions made it, before the rating program's billed flag.
    const ColumnRun columns = Table(EngineTable::kLogCalls).columns;
    ASSERT_EQ(database->CreateTable(CSqlDatabase::kSharedTable, QStringLiteral("LogCalls"), columns.first(10)), kNoError);
    ASSERT_EQ(database->OpenRecordset(QStringLiteral("INSERT INTO LogCalls (PbxIdentifier, NumeroChiamato) VALUES (0, ?)"),
                                      {QStringLiteral("0612345")}),
              kNoError);
    ASSERT_NE(database->OpenRecordset(QStringLiteral("SELECT Fatturato FROM LogCalls")), kNoError);
    ASSERT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 0), kNoError);

    EXPECT_EQ(CallLogIndex(*database, GetParam()), QString());

    ASSERT_EQ(database->ConnectAndCreateSchema(kServer), kNoError);
    // The old table gains the index of the duplicate check too.
    EXPECT_TRUE(CallLogIndex(*database, GetParam()).contains(QStringLiteral("(pbxidentifier, indicederivato, datainizio)")))
        << CallLogIndex(*database, GetParam()).toStdString();
    ASSERT_EQ(database->OpenRecordset(QStringLiteral("SELECT Fatturato, NumeroChiamato FROM LogCalls")), kNoError);
    ASSERT_FALSE(database->IsEof());
    QString text;
    double number = 0;
    ASSERT_EQ(database->GetFieldValue(QStringLiteral("NumeroChiamato"), text, number), kNoError);
    EXPECT_EQ(text, QStringLiteral("0612345"));

    // A current table stays as it is.
    EXPECT_EQ(database->ConnectAndCreateSchema(kServer), kNoError);
    EXPECT_EQ(RowCount(*database, QStringLiteral("LogCalls")), 1);
}

// A call log kept before the catalog kept each start's UTC reading gains it at the engine's start, computed
// from the local readings: in the hour that the change to winter time repeats, the pass that the stored
// length takes to the stored end; a call that either pass would fit keeps none (readers then take the
// first moment of its reading), also at every later start. A catalog that has the column already, but
// whose start that added it never filled it, gains it alike.
TEST_P(SchemaTest, OldCallLogGainsTheUtcStartOfItsCalls)
{
    const RomeClock rome;
    auto database = StartEngineDatabase();
    const ColumnRun columns = Table(EngineTable::kLogCalls).columns;
    struct Case {
        const char* name;
        OleDate start, end;
        int seconds;
        QDateTime utc;
    };
    const Case cases[] = {
        {"Summer", OleDate(2026, 6, 10, 10, 0, 0), OleDate(2026, 6, 10, 10, 1, 0), 60, RomeClock::Utc(2026, 6, 10, 8, 0)},
        {"AcrossTheRepeatedHour", OleDate(2026, 10, 25, 2, 50, 0), OleDate(2026, 10, 25, 2, 5, 0), 900,
         RomeClock::Utc(2026, 10, 25, 0, 50)},
        {"SecondPassByItsLength", OleDate(2026, 10, 25, 2, 40, 0), OleDate(2026, 10, 25, 3, 10, 0), 1800,
         RomeClock::Utc(2026, 10, 25, 1, 40)},
        {"EitherPass", OleDate(2026, 10, 25, 2, 10, 0), OleDate(2026, 10, 25, 2, 20, 0), 600, QDateTime()},
    };
    ASSERT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 0), kNoError);
    const struct {
        const char* name;
        int columnCount;  // of the LogCalls the catalog keeps
    } catalogs[] = {{"the column added by the start", 11}, {"the column there, never filled", 12}};
    for (const auto& catalog : catalogs) {
        SCOPED_TRACE(catalog.name);
        ASSERT_EQ(database->OpenRecordset(QStringLiteral("DROP TABLE IF EXISTS LogCalls")), kNoError);
        ASSERT_EQ(database->CreateTable(CSqlDatabase::kSharedTable, QStringLiteral("LogCalls"),
                                        columns.first(static_cast<std::size_t>(catalog.columnCount))),
                  kNoError);
        for (const Case& c : cases)
            ASSERT_EQ(database->OpenRecordset(QStringLiteral("INSERT INTO LogCalls (PbxIdentifier, IndiceDerivato, "
                                                             "DataInizio, DataFine, Durata, IndiceEsterna) "
                                                             "VALUES (0, 201, ?, ?, ?, 2)"),
                                              {SqlDateText(c.start), SqlDateText(c.end),
                                               SqlDateText(OleDate(2000, 1, 1).AddSeconds(c.seconds))}),
                      kNoError);
        ASSERT_EQ(database->OpenRecordset(QStringLiteral("INSERT INTO LogCalls (PbxIdentifier, IndiceDerivato) VALUES (0, 202)")),
                  kNoError);

        // The second start finds nothing more to place: the call of either pass stays without.
        for (const char* start : {"first start", "next start"}) {
            SCOPED_TRACE(start);
            ASSERT_EQ(database->ConnectAndCreateSchema(kServer), kNoError) << database->LastError().toStdString();
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                if (c.utc.isValid())
                    EXPECT_EQ(RowCount(*database, QStringLiteral("LogCalls"), QStringLiteral("DataInizio=? AND DataInizioUtc=?"),
                                       {SqlDateText(c.start), c.utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}),
                              1);
                else
                    EXPECT_EQ(RowCount(*database, QStringLiteral("LogCalls"),
                                       QStringLiteral("DataInizio=? AND DataInizioUtc IS NULL"), {SqlDateText(c.start)}),
                              1);
            }
            EXPECT_EQ(RowCount(*database, QStringLiteral("LogCalls"), QStringLiteral("DataInizioUtc IS NULL")), 2);
        }
    }
}

// A workstation's connection reads a catalog of its own layout or an older one (which an engine not yet
// updated keeps: no layout recorded), and refuses one that a newer version made, saying what to do.
TEST_P(SchemaTest, AWorkstationRefusesOnlyACatalogNewerThanItself)
{
    auto engine = StartEngineDatabase();
    ASSERT_EQ(engine->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 0), kNoError);
    ASSERT_EQ(engine->ConnectAndCreateSchema(kServer), kNoError);
    int layout = 0;
    ASSERT_EQ(engine->ReadCatalogLayout(layout), kNoError);
    EXPECT_EQ(layout, CSqlDatabase::kCatalogLayout);
    struct Case {
        const char* name;
        const char* change;  // to the catalog the engine made
        bool refused;
    };
    const Case cases[] = {
        {"its own", "SELECT 1", false},
        {"older", "DROP TABLE CatalogLayout", false},
        {"newer", "CREATE TABLE CatalogLayout (Layout integer); INSERT INTO CatalogLayout (Layout) VALUES (%1)", true},
    };
    const QString newer = QString::number(CSqlDatabase::kCatalogLayout + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& statement :
             QString::fromLatin1(c.change).replace(QStringLiteral("%1"), newer).split(QStringLiteral("; ")))
            ASSERT_TRUE(Catalog().Execute(statement));
        CSqlDatabase workstation(Parameters());
        const int result = workstation.Connect(kServer);
        EXPECT_EQ(result, c.refused ? kDbNotConnected : kNoError);
        EXPECT_EQ(workstation.IsOpen(), !c.refused);
        EXPECT_EQ(workstation.RefusalText().contains(newer), c.refused) << workstation.RefusalText().toStdString();
        if (!c.refused) {
            EXPECT_EQ(workstation.PbxCount(), 1);
        }
    }
    // The engine's next start is refused as well, and leaves the newer layout recorded.
    ASSERT_EQ(engine->ConnectAndCreateSchema(kServer), kDbNotConnected);
    CSqlDatabase workstation(Parameters());
    EXPECT_EQ(workstation.Connect(kServer), kDbNotConnected);
    EXPECT_TRUE(workstation.RefusalText().contains(newer));
}

// The engine refuses a catalog that a newer version laid out as a workstation does, saying what to do: at
// its start (it neither claims it nor makes or drops a table), and when its connection is opened again
// after the catalog became newer meanwhile.
TEST_P(SchemaTest, AnEngineRefusesACatalogNewerThanItselfAtItsStartAndWhenReopened)
{
    constexpr int newer = CSqlDatabase::kCatalogLayout + 1;
    auto engine = StartEngineDatabase();
    ASSERT_EQ(engine->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 0), kNoError);
    ASSERT_EQ(engine->ConnectAndCreateSchema(kServer), kNoError);
    ASSERT_EQ(engine->OpenRecordset(QStringLiteral("INSERT INTO DerivedStatus_PBX1 (IndiceOggetto, Stato) VALUES (0, 2)")),
              kNoError);
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("INSERT INTO CatalogLayout (Layout) VALUES (%1)").arg(newer)));
    const auto refused = [](const CSqlDatabase& database) {
        EXPECT_EQ(database.Refusal(), CSqlDatabase::ServerRefusal::kNewerCatalog);
        EXPECT_TRUE(database.RefusalText().contains(QString::number(newer))) << database.RefusalText().toStdString();
        EXPECT_TRUE(database.LastError().contains(database.RefusalText())) << database.LastError().toStdString();
    };

    // Reopened: a PostgreSQL session ended by the server, an SQLite file replaced by a copy.
    if (GetParam() == DbBackend::kPostgres) {
        ASSERT_TRUE(Catalog().ExecuteOnServer(
            QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = '%1' AND "
                           "pid <> pg_backend_pid()")
                .arg(Parameters().database)));
    } else {
        QTemporaryDir away;
        ASSERT_TRUE(away.isValid());
        const QString copy = away.filePath(QStringLiteral("Copy.sqlite"));
        ASSERT_TRUE(BackUpSqliteCatalog(Parameters().file, copy));
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(Parameters().file).constData()), 0);
        EXPECT_NE(engine->HoldClaim(), kNoError);
    }
    EXPECT_NE(engine->OpenRecordset(QStringLiteral("DELETE FROM DerivedStatus_PBX1")), kNoError);
    refused(*engine);
    engine.reset();

    // At the start: refused, nothing made or dropped, the catalog left free.
    CSqlDatabase older(Parameters());
    EXPECT_EQ(older.ConnectAndCreateSchema(kServer), kDbNotConnected);
    refused(older);
    EXPECT_FALSE(older.HoldsCatalog());
    EXPECT_FALSE(older.IsOpen());
    // Its own layout again (the newer version's record taken away): the start goes on, and the refusal is over.
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("DELETE FROM CatalogLayout WHERE Layout = %1").arg(newer)));
    CSqlDatabase workstation(Parameters());
    ASSERT_EQ(workstation.Connect(kServer), kNoError) << workstation.LastError().toStdString();
    EXPECT_EQ(RowCount(workstation, QStringLiteral("DerivedStatus_PBX1")), 1);
    EXPECT_EQ(older.ConnectAndCreateSchema(kServer), kNoError) << older.LastError().toStdString();
    EXPECT_EQ(older.Refusal(), CSqlDatabase::ServerRefusal::kNone);
    EXPECT_TRUE(older.RefusalText().isEmpty());
}

// A catalog that the version before this one laid out (layout 2: changes owed without the moment they were
// owed, no record of the call log's clears) is read by this version's programs, and its engine's start
// brings it to this layout and records it, so that a program of the version before is refused from then on.
TEST_P(SchemaTest, ACatalogOfTheVersionBeforeIsBroughtToThisLayoutByTheEnginesStart)
{
    auto engine = StartEngineDatabase();
    ASSERT_EQ(engine->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 0), kNoError);
    ASSERT_EQ(engine->ConnectAndCreateSchema(kServer), kNoError);
    engine.reset();
    for (const char* statement :
         {"DROP TABLE PbxChangesOwed", "DROP TABLE CallLogClears", "DELETE FROM CatalogLayout",
          "INSERT INTO CatalogLayout (Layout) VALUES (2)",
          "CREATE TABLE PbxChangesOwed (PbxName varchar(20), Extension integer, Kind integer, Record varchar(64))",
          "INSERT INTO PbxChangesOwed (PbxName, Extension, Kind, Record) VALUES ('PBX1', 4, 1, '00')"})
        ASSERT_TRUE(Catalog().Execute(QString::fromLatin1(statement))) << statement;

    // A workstation of this version reads it as it is, and leaves its layout as it found it.
    CSqlDatabase workstation(Parameters());
    ASSERT_EQ(workstation.Connect(kServer), kNoError) << workstation.LastError().toStdString();
    int layout = 0;
    ASSERT_EQ(workstation.ReadCatalogLayout(layout), kNoError);
    EXPECT_EQ(layout, 2);

    // The engine's start: the owed change kept, with the column and the table of this layout, which is recorded.
    CSqlDatabase started(Parameters());
    ASSERT_EQ(started.ConnectAndCreateSchema(kServer), kNoError) << started.LastError().toStdString();
    ASSERT_EQ(started.ReadCatalogLayout(layout), kNoError);
    EXPECT_GT(layout, 2) << "a catalog changed since layout 2 is a new layout";
    EXPECT_EQ(layout, CSqlDatabase::kCatalogLayout);
    EXPECT_TRUE(LowerTables(started).contains(QStringLiteral("calllogclears")));
    bool owedAt = false;
    ASSERT_EQ(started.HasColumn(QStringLiteral("PbxChangesOwed"), QStringLiteral("OwedAtUtc"), owedAt), kNoError);
    EXPECT_TRUE(owedAt);
    std::vector<CSqlDatabase::OwedChange> owed;
    ASSERT_EQ(started.ReadOwedChanges(0, owed), kNoError) << started.LastError().toStdString();
    ASSERT_EQ(owed.size(), 1u);
    EXPECT_EQ(owed[0].extension, 4);
    EXPECT_EQ(owed[0].kind, CSqlDatabase::OwedKind::kOutsideCalls);
    EXPECT_FALSE(owed[0].owedAtUtc.has_value());
}

TEST_P(SchemaTest, StartDropsOnlyTheSnapshotTablesOfConfiguredPbxs)
{
    auto database = StartEngineDatabase();
    ASSERT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("PBX_1"), 0), kNoError);
    ASSERT_EQ(database->ConnectAndCreateSchema(kServer), kNoError);
    // Names that a pattern on "Status" or "Programmations" (where '_' matches any character) would take.
    const QStringList bystanders = {QStringLiteral("StatusNotes"), QStringLiteral("DerivedStatus_PBXX1"),
                                    QStringLiteral("OldProgrammations")};
    for (const QString& name : bystanders) {
        ASSERT_EQ(database->CreateTable(CSqlDatabase::kSharedTable, name, Table(EngineTable::kRelayStatus).columns), kNoError);
        ASSERT_EQ(database->OpenRecordset(QStringLiteral("INSERT INTO %1 (IndiceOggetto) VALUES (7)").arg(name)), kNoError);
    }
    ASSERT_EQ(database->OpenRecordset(QStringLiteral("INSERT INTO RelayStatus_PBX_1 (IndiceOggetto) VALUES (7)")), kNoError);

    ASSERT_EQ(database->DropPbxTables(), kNoError);
    const QStringList tables = LowerTables(*database);
    for (const QString& name : bystanders) {
        EXPECT_TRUE(tables.contains(name.toLower())) << name.toStdString();
        EXPECT_EQ(RowCount(*database, name), 1) << name.toStdString();
    }
    for (const EngineTable table : PbxSnapshotTables())
        EXPECT_FALSE(tables.contains((TableName(table) + QStringLiteral("_pbx_1")).toLower()));
    EXPECT_TRUE(tables.contains(QStringLiteral("logcalls")));
}

TEST_P(SchemaTest, DeletingAPbxMovesTheFollowingPbxsAndTheirRowsDown)
{
    auto database = StartEngineDatabase();
    const QStringList names = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};
    for (int id = 0; id < names.size(); ++id)
        ASSERT_EQ(database->InsertEngineConfiguration(id, names[id], id), kNoError);
    ASSERT_EQ(database->ConnectAndCreateSchema(kServer), kNoError);
    for (int id = 0; id < names.size(); ++id) {
        for (const char* table : {"LogCalls", "LogCallsSwNew", "WakeEvents"})
            ASSERT_EQ(database->OpenRecordset(QStringLiteral("INSERT INTO %1 (PbxIdentifier, IndiceDerivato) VALUES (?, ?)")
                                                  .arg(QString::fromLatin1(table)),
                                              {id, 200 + id}),
                      kNoError);
        ASSERT_EQ(database->OpenRecordset(QStringLiteral("INSERT INTO DerivedLabel (PbxIdentifier, IndiceDerivato, Label) "
                                                         "VALUES (?, 0, ?)"),
                                          {id, names[id]}),
                  kNoError);
    }

    ASSERT_EQ(database->DeleteEngineConfiguration(1), kNoError);
    ASSERT_EQ(database->PbxCount(), 2);
    EXPECT_EQ(database->PbxComId(0), 0);
    EXPECT_EQ(database->PbxIdentifier(0), QStringLiteral("Alpha"));
    EXPECT_EQ(database->PbxComId(1), 1);
    EXPECT_EQ(database->PbxIdentifier(1), QStringLiteral("Gamma"));
    EXPECT_EQ(database->PbxComNumber(1), 2);
    for (const char* table : {"LogCalls", "LogCallsSwNew", "WakeEvents"}) {
        const QString name = QString::fromLatin1(table);
        // Gamma's calls now carry index 1; Beta's belong to no PBX; Alpha's stay.
        EXPECT_EQ(RowCount(*database, name, QStringLiteral("PbxIdentifier = 1 AND IndiceDerivato = 202")), 1) << table;
        EXPECT_EQ(RowCount(*database, name, QStringLiteral("PbxIdentifier = ? AND IndiceDerivato = 201"),
                           {CSqlDatabase::kRetiredPbxIdentifier}),
                  1)
            << table;
        EXPECT_EQ(RowCount(*database, name, QStringLiteral("PbxIdentifier = 0 AND IndiceDerivato = 200")), 1) << table;
        EXPECT_EQ(RowCount(*database, name, QStringLiteral("PbxIdentifier = 2")), 0) << table;
    }
    EXPECT_EQ(database->GetDerivedLabel(1, 0), QStringLiteral("Gamma"));

    // Exactly Beta's snapshot tables went with it.
    const QStringList tables = LowerTables(*database);
    for (const EngineTable table : PbxSnapshotTables()) {
        const QString name = TableName(table).toLower();
        EXPECT_FALSE(tables.contains(name + QStringLiteral("_beta"))) << name.toStdString();
        EXPECT_TRUE(tables.contains(name + QStringLiteral("_alpha"))) << name.toStdString();
        EXPECT_TRUE(tables.contains(name + QStringLiteral("_gamma"))) << name.toStdString();
    }
}

TEST_P(SchemaTest, RenamingAPbxDropsTheOldNamesTablesOnly)
{
    auto database = StartEngineDatabase();
    ASSERT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("Front"), 0), kNoError);
    ASSERT_EQ(database->InsertEngineConfiguration(1, QStringLiteral("Frontdesk"), 1), kNoError);
    ASSERT_EQ(database->ConnectAndCreateSchema(kServer), kNoError);
    ASSERT_EQ(database->OpenRecordset(QStringLiteral("INSERT INTO DerivedStatus_Front (IndiceOggetto, Stato) VALUES (0, 2)")),
              kNoError);

    // A change of case names the same tables: they stay with their rows.
    ASSERT_EQ(database->UpdateEngineConfiguration(0, QStringLiteral("FRONT"), 0), kNoError);
    EXPECT_EQ(RowCount(*database, QStringLiteral("DerivedStatus_FRONT")), 1);

    ASSERT_EQ(database->UpdateEngineConfiguration(0, QStringLiteral("Lobby"), 0), kNoError);
    const QStringList tables = LowerTables(*database);
    for (const EngineTable table : PbxSnapshotTables()) {
        const QString name = TableName(table).toLower();
        EXPECT_FALSE(tables.contains(name + QStringLiteral("_front"))) << name.toStdString();
        EXPECT_TRUE(tables.contains(name + QStringLiteral("_frontdesk"))) << name.toStdString();
    }
    EXPECT_TRUE(tables.contains(QStringLiteral("engineconfiguration")));
    EXPECT_EQ(database->PbxIdentifier(0), QStringLiteral("Lobby"));
}

TEST_P(SchemaTest, IdentifierOfAnotherPbxIsRefusedWhateverItsCase)
{
    auto database = StartEngineDatabase();
    ASSERT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("ABC"), 0), kNoError);
    ASSERT_EQ(database->InsertEngineConfiguration(1, QStringLiteral("Other"), 1), kNoError);
    for (const char* taken : {"ABC", "abc", "aBc"}) {
        EXPECT_EQ(database->InsertEngineConfiguration(2, QString::fromLatin1(taken), 2), kDbStatementFailed) << taken;
        EXPECT_EQ(database->UpdateEngineConfiguration(1, QString::fromLatin1(taken), 1), kDbStatementFailed) << taken;
    }
    EXPECT_EQ(database->PbxCount(), 2);
    EXPECT_EQ(database->PbxIdentifier(1), QStringLiteral("Other"));
    // A PBX keeps its own identifier, in any case.
    EXPECT_EQ(database->UpdateEngineConfiguration(0, QStringLiteral("abc"), 5), kNoError);
    EXPECT_EQ(database->PbxComNumber(0), 5);
}

TEST_P(SchemaTest, PbxIdentifierMustBeAPlainName)
{
    auto database = StartEngineDatabase();
    EXPECT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("X'); DROP TABLE EngineConfiguration; --"), 0),
              kDbStatementFailed);
    EXPECT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"), 0), kDbStatementFailed);
    ASSERT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 3), kNoError);
    EXPECT_EQ(database->UpdateEngineConfiguration(0, QStringLiteral("Two Words"), 4), kDbStatementFailed);
    ASSERT_EQ(database->UpdateEngineConfiguration(0, QStringLiteral("Reception"), 4), kNoError);
    EXPECT_EQ(database->PbxCount(), 1);
    EXPECT_EQ(database->PbxIdentifier(0), QStringLiteral("Reception"));
    EXPECT_EQ(database->PbxComNumber(0), 4);
}

TEST_P(SchemaTest, LinkStateOfEachPbx)
{
    auto database = StartEngineDatabase();
    ASSERT_EQ(database->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 0), kNoError);
    quint8 state = 99;
    ASSERT_EQ(database->ReadComStat(0, state), kNoError);
    EXPECT_EQ(state, 0);
    ASSERT_EQ(database->UpdateComStat(0, kChannelTimeout), kNoError);
    ASSERT_EQ(database->ReadComStat(0, state), kNoError);
    EXPECT_EQ(state, kChannelTimeout);
    EXPECT_EQ(database->ReadComStat(1, state), kDbTableCheckFailed);
}

// One catalog, and computer ALFA's engine serves it; a second program starts as a server by mistake: on
// another computer (BETA), or on ALFA itself from a second suite folder with the same settings. Neither
// its server start nor its PBX commands drop or empty a table of ALFA's engine, nor change a row: the
// claim is the live engine's, whatever computer name the second program gives. Once ALFA's engine is gone,
// the second one may serve.
TEST_P(SchemaTest, AnotherProgramsStartAndCommandsLeaveTheCatalogItsEngineServesAlone)
{
    const struct {
        const char* second;
        QString computer;
    } cases[] = {
        {"another computer", QStringLiteral("BETA")},
        {"a second suite folder on the engine's computer", QStringLiteral("ALFA")},
    };
    for (const auto& [second, computer] : cases) {
        SCOPED_TRACE(second);
        auto alfa = std::make_unique<CSqlDatabase>(Parameters());
        alfa->SetComputerName(QStringLiteral("ALFA"));
        ASSERT_EQ(alfa->ConnectAndCreateSchema(kServer), kNoError) << alfa->LastError().toStdString();
        if (alfa->PbxCount() == 0) {
            ASSERT_EQ(alfa->InsertEngineConfiguration(0, QStringLiteral("PBX1"), 0), kNoError);
        }
        ASSERT_EQ(alfa->ConnectAndCreateSchema(kServer), kNoError) << alfa->LastError().toStdString();
        ASSERT_EQ(alfa->OpenRecordset(QStringLiteral("INSERT INTO DerivedStatus_PBX1 (IndiceOggetto, Stato) VALUES (0, 2)")),
                  kNoError);
        ASSERT_EQ(alfa->SaveInitialization(0, QByteArray(77, '\x01')), kNoError);
        QString serving;
        ASSERT_EQ(alfa->EngineComputer(serving), kNoError);
        EXPECT_EQ(serving, QStringLiteral("ALFA"));
        const QMap<QString, int> before = CatalogRows(*alfa);
        ASSERT_EQ(before.value(QStringLiteral("derivedstatus_pbx1")), 1);
        ASSERT_EQ(before.value(QStringLiteral("initialization_pbx1")), 1);

        CSqlDatabase other(Parameters());
        other.SetComputerName(computer);
        other.SetClaimant(QStringLiteral("second-program"));
        EXPECT_EQ(other.ConnectAndCreateSchema(kServer), kDbNotConnected);
        EXPECT_EQ(other.Refusal(), CSqlDatabase::ServerRefusal::kServedElsewhere);
        EXPECT_EQ(other.RefusingComputer(), QStringLiteral("ALFA"));
        EXPECT_EQ(CatalogRows(*alfa), before);

        ASSERT_EQ(other.Connect(kServer), kNoError);  // as a client it reads the catalog
        ASSERT_EQ(other.EngineComputer(serving), kNoError);
        EXPECT_EQ(serving, QStringLiteral("ALFA"));
        const struct {
            const char* command;
            std::function<int()> run;
        } commands[] = {
            {"drop the snapshot tables", [&] { return other.DropPbxTables(); }},
            {"rename the PBX", [&] { return other.UpdateEngineConfiguration(0, QStringLiteral("PBX2"), 0); }},
            {"delete the PBX", [&] { return other.DeleteEngineConfiguration(0); }},
        };
        for (const auto& [command, run] : commands) {
            EXPECT_EQ(run(), kDbTableDropFailed) << command;
            EXPECT_TRUE(other.LastError().contains(QStringLiteral("ALFA"))) << command << ": " << other.LastError().toStdString();
            EXPECT_EQ(CatalogRows(*alfa), before) << command;
            ASSERT_EQ(alfa->LoadEngineConfiguration(), kNoError);
            EXPECT_EQ(alfa->PbxIdentifier(0), QStringLiteral("PBX1")) << command;
        }

        // A second connection of ALFA's engine program itself (its configuration sheet's) may change its PBXs.
        CSqlDatabase alfaSheet(Parameters());
        alfaSheet.SetComputerName(QStringLiteral("ALFA"));
        ASSERT_EQ(alfaSheet.ConnectAndCreateSchema(kServer), kNoError) << alfaSheet.LastError().toStdString();

        // ALFA's engine ends: once its claim has ended with it, the catalog is free for another engine.
        alfa.reset();
        EXPECT_TRUE(WaitFor([&] { return alfaSheet.EngineComputer(serving) == kNoError && serving.isEmpty(); }))
            << serving.toStdString();
        EXPECT_EQ(other.ConnectAndCreateSchema(kServer), kNoError) << other.LastError().toStdString();
        ASSERT_EQ(other.EngineComputer(serving), kNoError);
        EXPECT_EQ(serving, computer);
    }
}

// The tests of one backend only.
class SchemaPostgresTest : public SchemaTest {};

// A workstation whose settings name another computer's database server is that server's client: its
// server start connects to nothing.
TEST_P(SchemaPostgresTest, AServerStartOnAComputerWhoseSettingsNameAnotherDatabaseServerIsRefused)
{
    DbParameters parameters = Parameters();
    parameters.host = QStringLiteral("corvanti-server.invalid");
    CSqlDatabase workstation(parameters);
    EXPECT_EQ(workstation.ConnectAndCreateSchema(QStringLiteral("workstation-b")), kDbNotConnected);
    EXPECT_EQ(workstation.Refusal(), CSqlDatabase::ServerRefusal::kDatabaseElsewhere);
    EXPECT_EQ(workstation.RefusingComputer(), parameters.host);
    EXPECT_FALSE(workstation.IsOpen());
}

INSTANTIATE_DB_TEST(SchemaTest);
INSTANTIATE_DB_TEST_ON(SchemaPostgresTest, DbBackend::kPostgres);

}  // namespace
