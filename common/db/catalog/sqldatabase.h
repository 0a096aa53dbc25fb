#pragma once

#include "calllogentry.h"
#include "claimprocess.h"
#include "columndefinition.h"
#include "engineerrorcode.h"
#include "dbconnection.h"
#include "guardedrow.h"
#include "noterecord.h"
#include "operatorconsolequeries.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class EngineClaimFile;
class RowSink;

// The SQL layer over the database connection: connects to the suite's catalog, keeps the list of
// installed PBXs from EngineConfiguration, creates missing tables from the column table, and reads and
// writes the engine's tables through the fixed byte records of the PBX. Results are EngineErrorCode
// values: 0, 47 not connected, 53 check or read, 54 drop, 55 create or snapshot insert, 56 update,
// 57 row insert or invalid time. Statements bind every value.
class CSqlDatabase : public CDbConnection {
public:
    static constexpr int kMaxPbxCount = 10;       // length of the PBX list
    static constexpr int kSharedTable = 255;      // CreateTable's PBX index for a table without a suffix
    static constexpr int kRetiredPbxIdentifier = -1;  // rows of a deleted PBX belong to no PBX

    CSqlDatabase();  // SQLite in the suite's default catalog file
    explicit CSqlDatabase(const DbParameters& parameters);
    ~CSqlDatabase() override;

    // The clock that dates events ("today", "now"); the PC's clock unless a test sets one.
    void SetClock(std::function<OleDate()> clock);
    // A clock of moments for the dates of what the PBX reports (the local clock's reading alone cannot
    // tell the two passes of the hour that the change to winter time repeats); without one, the clock above.
    void SetMomentClock(std::function<QDateTime()> clock);

    // The catalog's layout that this version makes and reads, raised with every change of its tables,
    // columns or row kinds: 2 since the calls keep their UTC start; 3 since the changes owed to a PBX keep
    // when they were owed (OwedAtUtc) and a missed single wake-up (kind kMissedWakeUp), and the clears of a
    // PBX's call log are kept (CallLogClears), and the moment each PBX was last seen holding the catalog's
    // wake-ups is kept (PbxWakeUpsSeen); 4 since the console's list (LogCallsSwNew) holds the calls the PBX
    // reports that the console did not log (Totale -1) and is indexed by extension and end
    // (LogCallsSwNewCall), and the wake-up results by extension and hour (WakeEventsResult). The engine
    // records it in CatalogLayout as it makes the tables (never lowering it); a catalog of an older layout
    // (no record: 1) is read as it is and brought to this one by the engine's start, one of a newer layout
    // is refused.
    static constexpr int kCatalogLayout = 4;

    // --- Connection and PBX list ---
    // A workstation's connection: 0; 43 when the server does not answer, or when the catalog's layout is
    // newer than this program's (the reason as Refusal and LastError, the connection closed).
    int Connect(const QString& serverName);
    // The layout recorded in CatalogLayout (1 where none is).
    int ReadCatalogLayout(int& layout);
    // 43 for a catalog of a newer layout than kCatalogLayout (refusal kNewerCatalog, its reason as
    // RefusalText and LastError; the connection stays open), else 0; 53 when the layout cannot be read.
    // Run on every connection's open and reopening, the engine's as a workstation's.
    int RefuseNewerCatalog();
    int LoadEngineConfiguration();
    int PbxCount() const { return m_pbxCount; }
    int PbxComId(int pbx) const;
    int PbxComNumber(int pbx) const;
    QString PbxIdentifier(int pbx) const;  // the DeviceName, suffix of the PBX's tables
    // A per-PBX table's name ("DerivedStatus_" + identifier); empty when the PBX is not in the list or its
    // identifier cannot name a table.
    QString PbxTableName(EngineTable table, int pbx) const;

    // --- Tables ---
    int CreateTable(int pbx, const QString& name, ColumnRun columns);
    int EnsureTable(const QString& name, ColumnRun columns);
    // Adds the column at that position of the run when the table lacks it. 0, or 56 when it cannot be added.
    int AddColumn(const QString& table, int position, ColumnRun columns);
    int ListTables(QStringList& names);
    int TableExists(const QString& name, bool& exists);

    // --- Schema of the engine ---
    // The server's start: refused (47, with the reason as LastError and ServerRefusal) when the database
    // engine is on another computer, or when another program's engine serves the catalog, on this computer
    // or another; otherwise the catalog is this program's engine's while this connection lasts
    // (EngineComputer names its computer to the others), and its PBXs' snapshot tables are made anew.
    int ConnectAndCreateSchema(const QString& serverName);
    // Its two steps. The first connects and takes the claim, refused as above; it makes no table and drops
    // none (a catalog database that does not exist yet is created empty). The second makes the tables anew:
    // only a connection that holds the claim, or whose program's engine holds it, may (54 otherwise, with
    // the reason as LastError).
    int ConnectAndClaim(const QString& serverName);
    int CreateSchema();
    // The serving engine's check of its claim, at its own pace: a connection that the server dropped is
    // opened again, which takes the claim again before any statement runs; a claim this program's other
    // connection held is taken once that one lets it go. 0 while this engine serves the catalog; 47 when
    // another program's engine holds it (Refusal and RefusingComputer say whose) or the server is away.
    // A connection that took no claim gives 0.
    int HoldClaim();
    bool HoldsCatalog() const { return m_holdsCatalog; }
    // SQLite: the engine's catalog path no longer leads to the file it holds (removed or replaced under it):
    // what is written goes to a file nobody reads. HoldClaim finds it too and opens the path's file again.
    bool CatalogFileReplaced() const;
    // The engine stopped or could not start: its claim ends now, and another program may take the
    // catalog at once. The connection stays open as a client's.
    void LetClaimGo();
    // An SQLite catalog held under this connection's claim that holds no table (made by a first start that
    // was then cancelled) goes, with the files beside it that were made for it: its claim's name file, the
    // write-ahead log's owner. A catalog with a table is kept. The connection ends closed, the claim let go.
    // 0, or the code of the failing step (nothing removed).
    int RemoveEmptyCatalog();
    // What the last claim did that the engine's log tells (a session of an ended process of this
    // computer ended and its claim taken over); empty when nothing. Cleared by the reading.
    QString TakeClaimNote();
    // How long a PostgreSQL catalog's engine that stopped writing its heartbeat still keeps it from others.
    static constexpr int kClaimFreshSeconds = 60;
    // The request port on which the engine the claim's row names is asked whether it still runs before
    // its claim is taken: the installation's (Registry.ini [Network], else 13443) unless a test sets one.
    void SetEngineRequestPort(std::uint16_t port) { m_engineRequestPort = port; }
    // kNewerCatalog: the catalog's layout is newer than this program's (RefusalText says what to do).
    enum class ServerRefusal { kNone, kDatabaseElsewhere, kServedElsewhere, kNewerCatalog };
    ServerRefusal Refusal() const { return m_refusal; }
    // The computer that refused the start: the database's (kDatabaseElsewhere) or the serving engine's.
    QString RefusingComputer() const { return m_refusingComputer; }
    // The refusing engine holds the SQLite catalog's file through another name (a hard link, another
    // mount): its computer cannot be read, and the catalog is that engine's file.
    bool RefusedByAnotherName() const { return m_refusedByAnotherName; }
    // The computer whose engine serves the catalog now; empty when none does.
    int EngineComputer(QString& computer);
    // The program whose engine claims are this connection's: a claim is held by a live connection (a
    // PostgreSQL session) or process (the SQLite catalog's claim file), and it is this program's own when
    // it names this program, whatever the computer. Each program has its own; a test sets another to play
    // a second program.
    void SetClaimant(const QString& claimant) { m_claimant = claimant; }
    QString Claimant() const;
    // The computer of a live claim whose name says nothing (not written yet, or unreadable from this path).
    static inline const QString kUnnamedHolder = QStringLiteral("?");
    // The live claim's holder: held, and the program and computer its name gives.
    int ReadClaim(bool& held, QString& claimant, QString& computer);
    int CreateDatabase();
    int DropPbxTables();
    // Insert and update refuse with 44 an identifier that another PBX already has, compared without regard
    // to case (53 when that cannot be checked). A rename or a delete drops the old identifier's snapshot
    // tables in the same transaction.
    // The PBX is the one the loaded list shows under that ComID: update and delete give kRecordChanged or
    // kRecordRemoved, nothing written, when the stored PBX of that ComID is no longer the one listed (an
    // update compares its identifier and port, a delete its identifier), and insert gives kRecordChanged
    // when the ComID is taken already. Checked and written in one transaction holding the table's lock.
    int InsertEngineConfiguration(int comId, const QString& deviceName, int comNumber);
    int UpdateEngineConfiguration(int comId, const QString& deviceName, int comNumber);
    int DeleteEngineConfiguration(int comId);
    int RenumberEngineConfiguration(int comId);
    int UpdateComStat(int comId, int state);
    int ReadComStat(int comId, quint8& state);

    // --- Readers of the per-PBX tables (records of PbxRecord; grown to their size when shorter) ---
    int ReadInitialization(int pbx, QByteArray& record);
    int ReadSystemConfiguration(int pbx, QByteArray& record);
    int ReadDerivedProgrammation(int pbx, int index, QByteArray& record);
    // The same, with the row as read (every programming column as stored), so that a new record replaces it
    // only while it is still stored (WriteIfUnchanged, then SaveDerivedProgrammation).
    int ReadDerivedProgrammation(int pbx, int index, QByteArray& record, GuardedRow& asRead);
    int ReadLineProgrammation(int pbx, int index, QByteArray& record);
    int ReadEntryPhoneProgrammation(int pbx, int index, QByteArray& record);
    int ReadRelayProgrammation(int pbx, int index, QByteArray& record);
    int ReadDerivedStatus(int pbx, int index, QByteArray& record);
    int ReadLineStatus(int pbx, int index, QByteArray& record);
    int ReadEntryPhoneStatus(int pbx, int index, QByteArray& record);
    int ReadRelayStatus(int pbx, int index, QByteArray& record);
    int ReadWakeUp(int pbx, int index, QByteArray& record);
    // The same, with the row as read (the mode and the time as stored), so that a new wake-up replaces it
    // only while it is still stored (WriteIfUnchanged, then UpdateWakeUp).
    int ReadWakeUp(int pbx, int index, QByteArray& record, GuardedRow& asRead);
    // The same records of objects 0 to count - 1, each table in one statement: records[i] is what the
    // reader of object i gives, and a missing object fails the whole read as its own read would.
    int ReadDerivedProgrammations(int pbx, int count, std::vector<QByteArray>& records);
    int ReadLineProgrammations(int pbx, int count, std::vector<QByteArray>& records);
    int ReadEntryPhoneProgrammations(int pbx, int count, std::vector<QByteArray>& records);
    int ReadRelayProgrammations(int pbx, int count, std::vector<QByteArray>& records);
    int ReadLineStatuses(int pbx, int count, std::vector<QByteArray>& records);
    int ReadEntryPhoneStatuses(int pbx, int count, std::vector<QByteArray>& records);
    int ReadRelayStatuses(int pbx, int count, std::vector<QByteArray>& records);
    // Both records of every extension from the one table that holds them, in one statement.
    int ReadDerivedStatusesAndWakeUps(int pbx, int count, std::vector<QByteArray>& statuses,
                                      std::vector<QByteArray>& wakeUps);

    // --- Snapshot writers (start-up): the row is replaced in one transaction ---
    int SaveInitialization(int pbx, const QByteArray& record);
    int SaveSystemConfiguration(int pbx, const QByteArray& record);
    int SaveSystemProgrammation(int pbx, const QByteArray& record);
    int SaveDerivedProgrammation(int pbx, const QByteArray& record);
    int SaveLineProgrammation(int pbx, const QByteArray& record);
    int SaveEntryPhoneProgrammation(int pbx, const QByteArray& record);
    int SaveRelayProgrammation(int pbx, const QByteArray& record);
    int SaveDerivedStatus(int pbx, const QByteArray& statusAnswer);
    int SaveLineStatus(int pbx, const QByteArray& statusAnswer);
    int SaveEntryPhoneStatus(int pbx, const QByteArray& statusAnswer);
    int SaveRelayStatus(int pbx, const QByteArray& statusAnswer);

    // --- Event writers ---
    int UpdateObjectLink(int pbx, int objectType, int index, int linkType, int linkIndex);
    int SetObjectState(int pbx, int objectType, int index, int state);
    int UpdateObjectState(int pbx, const QByteArray& typeIndexState);
    int ClearDialledDigits(int pbx, int extension);
    int AppendDialledDigits(int pbx, int extension, const QString& digits);
    // Puts the digits before those noted so far: what was dialled first, noted after later digits.
    int PrependDialledDigits(int pbx, int extension, const QString& digits);
    int ClearLineCallerId(int pbx, int line);
    int SetLineCallerId(int pbx, int line, const QString& callerId);
    int UpdateRing(int pbx, int extension, int ringType, int linkType, int linkIndex);
    int UpdateHandset(int pbx, int extension, int state);
    // kOnPbx: the PBX took or showed this wake-up just now (a desk's set, a read, a read-back, an event), and
    // so held the PBX's wake-ups then (NoteWakeUpsSeen); kNotOnPbx: the catalog stores it for another reason
    // (kept across a row's replacement, owed, spent).
    enum class WakeUpSeen { kOnPbx, kNotOnPbx };
    int UpdateWakeUp(int pbx, const QByteArray& wakeUp, WakeUpSeen seen = WakeUpSeen::kOnPbx);

    // --- When a PBX was last seen holding the wake-ups the catalog stores (sqldatabase_wakeupsseen.cpp) ---
    // A single wake-up a restarted PBX forgot is owed back from that moment, so that one whose time passed
    // meanwhile is said missed, not given for the next day. The table is shared and outlives the engine's
    // start. Makes it when it is not there yet, once per connection: 0 or 55.
    int EnsureWakeUpsSeen();
    // The PBX holds the catalog's wake-ups now (the database server's clock): 0, 55 or 53.
    int NoteWakeUpsSeen(int pbx);
    // The moment of NoteWakeUpsSeen; none when never noted. 0, 55 or 53.
    int ReadWakeUpsSeen(int pbx, std::optional<qint64>& seenAtUtc);

    // --- Changes of an extension stored while its PBX did not answer (sqldatabase_owedchanges.cpp) ---
    // kMissedWakeUp: a single wake-up owed whose time passed before the PBX could be given it; kept for the
    // desks and the operator to see, with its time as the moment, until a wake-up is set for the room again.
    enum class OwedKind { kOutsideCalls = 1, kWakeUp = 2, kMissedWakeUp = 3 };
    struct OwedChange {
        int extension = 0;
        OwedKind kind = OwedKind::kOutsideCalls;
        QByteArray record;  // the outside-call byte, or the whole wake-up record
        std::optional<qint64> owedAtUtc;  // seconds since 1970; none in rows of older programs
    };
    // Makes the shared table of the changes owed when it is not there yet, once per connection (a schema
    // statement drops the connection's prepared statements, so polled reads make none): 0 or 55.
    int EnsureOwedChanges();
    // The PBX owes the extension this change (the one of its kind owed before is replaced), owed now by the
    // database server's clock unless `owedAtUtc` says when; the same change owed already keeps the moment it
    // was first owed. Run in the transaction that stores the change. 0, 55 or 53.
    int OweToPbx(int pbx, int extension, OwedKind kind, const QByteArray& record,
                 std::optional<qint64> owedAtUtc = std::nullopt);
    // The PBX took the extension's change of that kind (given `record`, only while that is the one owed):
    // none is owed. 0 or 53.
    int SettleOwed(int pbx, int extension, OwedKind kind, const QByteArray& record = {});
    // The changes the PBX owes, by extension and kind. 0, 55 or 53.
    int ReadOwedChanges(int pbx, std::vector<OwedChange>& owed);

    // --- Call log, wake-up and alarm rows ---
    // A call of the console's log over a line (LogCallsSwNew): its readings and its line.
    struct ConsoleLoggedCall {
        OleDate start, end;
        int line = 0;
    };
    // A call is stored once: the same PBX, extension, start, end and line are the same call (two calls that
    // start in the same second are two rows). The PBX's log holds the whole copy of a call: a download
    // finding the event's copy stored gives it the log's duration, counters and number, unless the call is
    // billed already (Fatturato non-zero), which keeps what its account listed.
    int InsertLoggedCall(int pbx, const QByteArray& callLogRecord, int extensionNumber);
    // The calls of one extension's log answer, as InsertLoggedCall stores each, in one transaction: all of
    // them or, on the first failure (whose code it returns), none. `logEmptySince`, when valid, is a moment
    // at which the extension's log was known empty (cleared, or read empty): each record was made after it.
    // `extensionIndex`, when not negative, is the extension's index in the PBX: each call stored anew is
    // also on the console's list of calls (LogCallsSwNew) unless the console logged it.
    int InsertLoggedCalls(int pbx, const QList<QByteArray>& callLogRecords, int extensionNumber,
                          const QDateTime& logEmptySince = {}, int extensionIndex = -1);
    // A call-end event, stored as InsertLoggedCall stores the same call downloaded: under the extension's
    // dialling number from the PBX's stored records (57 for an extension the PBX does not have), its end the
    // last moment that showed it up to now and the PBX clock's allowed lead (an event held while the engine
    // was stopped comes late, never early); a copy stored already stays as it is. Stored anew, it is also put
    // on the console's list of calls (LogCallsSwNew), in the same transaction, unless the console logged it
    // there or, `consoleCopy` false, logs it itself (it saw the call, and sees it end).
    int InsertCallEvent(int pbx, const QByteArray& callEvent, bool consoleCopy = true);
    // The console's own log of a call that ended. `triedBefore`: a try of it failed before and may have
    // stored it: a row of the same readings is it. A call over a line that the PBX's record or log put on
    // the list already (LogCalls' store writes it there too) is not stored again. Its length is the one the
    // call state carries (PbxRecord::kCallStateLength), counted on a clock that does not jump.
    int InsertCallSwNew(int pbx, const OleDate& end, int extension, const QByteArray& callState,
                        bool triedBefore = false);
    // A wake-up result, dated the last time its set time passed (allowing for a PBX clock an hour ahead).
    // `triedBefore`: a try of this result failed before, and may have stored it: a row of the same readings
    // is it.
    int InsertWakeEvent(int pbx, const QByteArray& wakeEvent, bool triedBefore = false);
    int InsertAlarm(int pbx, const QByteArray& alarmEvent);
    int CountCallLog(int pbx, int extension, unsigned kinds, const OleDate* from, const OleDate* to, std::vector<CallLogEntry>* rows, int& count);
    // As CountCallLog; `latest` becomes the start of the last (latest) call found and stays as it was when
    // there is none.
    int CountCallLogWithLatest(int pbx, int extension, unsigned kinds, const OleDate* from, const OleDate* to,
                               std::vector<CallLogEntry>* rows, int& count, OleDate& latest);
    // The extension's missed calls that started after `reference` and before five minutes past `now`.
    int CountMissedCalls(int pbx, int extension, const OleDate& reference, const OleDate& now, int& count);

    // --- The moment each extension's log was last known empty (sqldatabase_calllogclears.cpp) ---
    // Kept in a shared table by PBX name and extension index, as the PBX's tables are made anew at every
    // start. Makes the table when it is not there yet: 0 or 55.
    int EnsureCallLogClears();
    // The moments of the PBX's extensions (by index) whose log was known empty; none for the others. 0 or 53.
    int ReadCallLogClears(int pbx, QHash<int, QDateTime>& emptySince);
    // The extension's log was known empty at `moment` (cleared after its calls were stored, or read empty).
    // 0 or 53.
    int StoreCallLogClear(int pbx, int extension, const QDateTime& moment);
    // The moment of the clock that dates what the PBX reports.
    QDateTime CurrentMoment() const;

    // --- Labels (by PBX identifier, the number of the PbxIdentifier columns) ---
    int SaveDerivedLabel(int pbxIdentifier, int index, const QString& text);
    int SaveAlarmLabel(int pbxIdentifier, int index, const QString& text);
    int SaveLineLabel(int pbxIdentifier, int index, const QString& text);
    int SaveEntryPhoneLabel(int pbxIdentifier, int index, const QString& text);
    int SaveRelayLabel(int pbxIdentifier, int index, const QString& text);
    // A label a window showed as asRead (empty when none was stored), stored over it in one transaction
    // holding the table's write lock: kRecordChanged, nothing written, when another workstation stored
    // another label since. table is one of the label tables.
    int SaveLabelIfUnchanged(EngineTable table, int pbxIdentifier, int index, const QString& asRead,
                             const QString& text);
    // Empty when there is no connection, no label or a failed read.
    QString GetDerivedLabel(int pbxIdentifier, int index);
    QString GetAlarmLabel(int pbxIdentifier, int index);
    QString GetLineLabel(int pbxIdentifier, int index);
    QString GetEntryPhoneLabel(int pbxIdentifier, int index);
    QString GetRelayLabel(int pbxIdentifier, int index);

    // --- The operator console's tables (created without a suffix when missing) ---
    // Schema steps at start-up, in this order (PrepareOperatorConsoleTables runs them all, stopping at the
    // first failure). Columns are added only when missing; the widening steps do nothing, the widths
    // being kept in code.
    int UpgradeAddressBookTable();
    int EnsureAlarmEventsTable();
    int EnsureInternalMessageTable();
    int WidenInternalMessageText();
    int UpgradeInternalMessageTable();
    int EnsureNewNotesTable();
    int UpgradeNewNotesTable();
    int PrepareOperatorConsoleTables();

    // Filtered queries into a row sink (emptied first; rows already put there stay when a read fails).
    // A range is both ends or none: one end alone or an invalid date gives 53 and runs nothing.
    // Wake-up events: IndiceDerivato, Ora, Risposta (ends included).
    int QueryWakeEvents(int pbxIdentifier, int extension, const OleDate* from, const OleDate* to, RowSink& rows);
    // Alarms: IndiceOggetto, Ora, OraRisposta, Esito, IndiceDerivato, TipoAllarme (ends included).
    int QueryAlarmEvents(int pbxIdentifier, int objectIndex, const OleDate* from, const OleDate* to, RowSink& rows);
    // Switchboard calls by start (ends excluded). Kinds: bits 0-2 the direction (one bit alone selects
    // incoming, outgoing of both kinds, or missed), bits 3-4 the line kind (one alone selects).
    // IndiceDerivato, DataInizio, DataFine, Durata, line x 256 + pulses, Uscente, Totale's low byte and
    // second byte, NumeroChiamato.
    int QueryCallLog(int pbxIdentifier, int extension, unsigned kinds, const OleDate* from, const OleDate* to,
                     RowSink& rows);
    // Messages by date (ends excluded): "Source + PbxIdentifier" (item data IDMessage), "Dest +
    // DestPbxIdentifier", MessageDate, MessageText, IsRead. Rows and count are each optional.
    int QueryMessages(const MessageFilter& filter, const OleDate* from, const OleDate* to, RowSink* rows, int* count);
    // Notes by date (ends excluded): IndiceDerivato (item data IDNote), DataNota, Link, Numero, Nota. Search
    // kind 1: the Link equals the text (53 when it is no number); 2: Numero contains the text, whose "%"
    // and "_" match themselves.
    int QueryNotes(int pbxIdentifier, int extension, const OleDate* from, const OleDate* to, int searchKind,
                   const QString& searchText, RowSink& rows);

    // Writers. Texts are cut to their columns' widths; the time of writing comes from the clock.
    // An alarm is kept only for an extension (another object writes nothing and gives 0).
    int InsertAlarmEvent(int pbxIdentifier, const AlarmObject& alarm, const OleDate& alarmTime, int extension,
                         int outcome);
    int InsertMessage(int pbxIdentifier, int destinationPbxIdentifier, int source, int destination,
                      const QString& text);
    int MarkMessagesRead(int destination, int destinationPbxIdentifier);
    // A message that does not exist deletes nothing and gives 0.
    int DeleteMessage(int messageId, DeletedMessage& deleted);
    int InsertNote(int pbxIdentifier, int extension, const NoteRecord& note);

    // Start-up counts. The unread messages that this station sent to an extension of its PBX or of the
    // second PBX (another index counts none); whether any message waits for this station.
    int CountUnreadMessagesFor(const StationMessages& station, int index, int& count);
    // The same count for the indexes first to first + counts.size() - 1, in one statement per PBX.
    int CountUnreadMessagesForEach(const StationMessages& station, int first, std::vector<int>& counts);
    int HasUnreadMessages(int pbxIdentifier, int associatedExtension, bool& waiting);

    // --- The shared address book ---
    // A contact is given as its 16 texts, Name to OfficeFaxNumber. Results: 0, 44 a failed statement,
    // 54 an existing contact not to be overwritten or a shared contact closed to deletion, 56 another
    // contact holds one of the numbers, 57 another workstation's contact closed to changes.
    static inline const QString kLocalContactMarker = QStringLiteral("@@@LOCAL@@@");
    static inline const QString kSharedContactMarker = QStringLiteral("@@@GLOBAL@@@");
    // This workstation's name in the ownership markers; the computer's name (at most 100 characters)
    // unless set.
    void SetComputerName(const QString& name);
    QString ThisComputer() const;
    // Contacts whose field begins with the text (taken literally), by name. Field 0-7: Name, Address,
    // City, Provincie, CAP, Country, MailAddress, WebAddress; any other: one of the eight numbers. Book
    // 0 this workstation's, 1 the shared one, else both. Rows: the 16 texts, the owner, "X" for a shared
    // contact, "X" for a shared one open to changes ("XXX" twice for a contact of no book).
    int SearchContacts(int field, const QString& text, int book, RowSink& rows);
    // The same search for the PBX directory: Name and the eight numbers.
    int SearchContactNumbers(int field, const QString& text, int book, RowSink& rows);
    // The name of the first contact of either book that holds the number; 53 when none does.
    int FindContactByNumber(const QString& number, QString& name);
    // Saves a contact under its previous name (empty: a new contact, under its own name). `found` gets
    // the name that holds a number (56) or the owner of a closed contact (57). A shared contact given
    // with its owner (a list row's) is that workstation's one of the name, never another's of the same
    // name; without an owner the first of the book.
    // Given the contact's 16 texts as a window read them (asRead), the save is refused when the stored
    // contact is no longer that: kRecordChanged, or kRecordRemoved when it is gone; nothing is written.
    // The checks and the write run in one transaction holding the book's write lock.
    int SaveContact(const QStringList& contact, bool shared, bool updatable, bool overwrite,
                    const QString& previousName, QString& found, const QString& previousOwner = {},
                    const QStringList* asRead = nullptr);
    // Opens or closes this workstation's shared contact to changes by others, its stored texts kept;
    // kRecordRemoved when it is no longer stored.
    int SetSharedContactUpdatable(const QString& name, bool updatable);
    // Moves this workstation's contact, as stored, to the shared book (share) or back to its own one, as
    // SaveContact stores it there, in one transaction; kRecordRemoved when it is no longer stored.
    int MoveContactToBook(const QString& name, bool share, QString& found);
    int InsertContactFromList(const QStringList& contact, bool shared, bool updatable);
    // Deleting a contact that does not exist deletes nothing and gives 0.
    int DeleteLocalContact(const QString& name);
    // This workstation's shared contact of that name, else another workstation's one when it is open to
    // changes; 54 and its owner when it is closed. Given the owner of the contact meant (a list row's),
    // only that workstation's contact of the name is considered.
    int DeleteSharedContact(const QString& name, QString& owner, const QString& rowOwner = {});

    // --- Writes of a record read earlier (guardedrow.h) ---
    static constexpr int kRecordChanged = 201;  // changed at another workstation meanwhile
    static constexpr int kRecordRemoved = 202;  // removed (or hidden) at another workstation meanwhile
    // A row the record hangs on (GuardedRow::hangsOn) was changed, hidden or removed meanwhile.
    static constexpr int kHangsOnChanged = 209;
    // A row that the record's write requires absent (GuardedRow::absent) is there.
    static constexpr int kAbsentRowThere = 210;
    // Whether the stored row is still the record as read: 0; kRecordRemoved when the row is missing or
    // hidden; kRecordChanged when a column differs; kHangsOnChanged when a row it hangs on is no longer as
    // read; kAbsentRowThere when a row it requires absent is there; 44 when it cannot be read. The caller holds the table's write lock in the transaction that then
    // writes (WithWriteLock, or WriteIfUnchanged), which also holds those of the rows it hangs on.
    int StoredRowMatches(const GuardedRow& asRead);
    // One transaction holding the table's write lock: StoredRowMatches, then write when it gave 0. The
    // result is the first code that is not 0; nothing is written unless every step gave 0.
    int WriteIfUnchanged(const GuardedRow& asRead, const std::function<int()>& write);
    // Runs the body in one transaction holding the table's write lock; it commits when the body gives 0.
    int WithWriteLock(const QString& table, const std::function<int()>& body);

protected:
    // The clock's moment ("now" of the rows written).
    OleDate Now() const;

private:
    using RowShape = std::function<void(QStringList&)>;

    struct PbxEntry {
        int comId = 0;
        int comNumber = 0;
        QString identifier;
    };

    // Whether the current row's column holds its value as read; failure gets 44 when it cannot be read.
    bool StoredValueMatches(const GuardedRow::Column& column, int& failure);
    // Runs one statement and forgets its rows: 0 or the given failure code.
    int Run(const QString& sql, const QVariantList& values, int failure);
    // The first row's column as a byte ("floored, low byte kept") or as text.
    int FieldByte(const QString& field, quint8& value);
    int FieldText(const QString& field, QString& value);

    int ReadRecordColumns(const QString& table, int index, ColumnRun columns, QByteArray& record,
                          qsizetype firstColumn, qsizetype firstByte, qsizetype endByte);
    int ReadObjectRecord(EngineTable table, int pbx, int index, QByteArray& record, qsizetype size,
                         qsizetype headerBytes, quint8 objectType, qsizetype endByte, qsizetype textOffset);
    int ReadObjectRecords(EngineTable table, int pbx, int count, std::vector<QByteArray>& records, qsizetype size,
                          qsizetype headerBytes, quint8 objectType, qsizetype endByte, qsizetype textOffset,
                          const std::function<int(int index)>& alsoFromRow = {});
    // Where an object record's columns are in the current recordset: found once for all its rows.
    struct ObjectColumns {
        std::vector<int> numbers;  // the columns after IndiceOggetto, one per byte from the header on
        int text = -1;             // the text column, or -1 when the record has none
    };
    ObjectColumns FindObjectColumns(ColumnRun columns, qsizetype headerBytes, qsizetype endByte,
                                    qsizetype textOffset) const;
    bool IsFieldEmptyAt(int position) const;
    int FillObjectRecord(const ObjectColumns& columns, QByteArray& record, qsizetype headerBytes, qsizetype textOffset);
    struct WakeUpColumns {
        int enabled = -1;  // SvegliaAbilita
        int time = -1;     // OraSveglia
    };
    WakeUpColumns FindWakeUpColumns() const;
    int FillWakeUp(const WakeUpColumns& columns, QByteArray& record);
    int CountUnreadMessagesByDestination(int pbxIdentifier, int destinationPbxIdentifier, int source,
                                         QHash<int, int>& counts);
    int ReplaceObjectRow(EngineTable table, int pbx, ColumnRun columns, const QVariantList& values, bool wholeTable);
    int ReplaceProgrammation(EngineTable table, int pbx, const QByteArray& record, qsizetype size);
    int SaveStatus(EngineTable table, int pbx, const QByteArray& statusAnswer, qsizetype values);
    int UpdateObjectColumns(int pbx, int objectType, int index, const QString& assignments,
                            const QVariantList& values);
    // Adds the digits to the extension's dialled digits: before them (first) or after them.
    int AddDialledDigits(int pbx, int extension, const QString& digits, bool first);
    // A call's row; LogCalls' rows also take the start's UTC reading (`startMoment`).
    int InsertCallRow(EngineTable table, const QVariantList& values, const QDateTime& startMoment = {});
    // Calls' rows in statements of many rows each: one statement (on PostgreSQL one exchange with the
    // server) per kCallRowsPerInsert rows. LogCalls' rows end with the start's UTC reading.
    int InsertCallRows(EngineTable table, const std::vector<QVariantList>& rows);
    // The dialling number of an extension given by its index, from the PBX's stored records.
    int ReadExtensionNumber(int pbx, int extension, int& number);
    int StoreCallOnce(int pbx, int extensionIndex, int extension, const QDateTime& start, const QDateTime& end,
                      const OleDate& duration, int line, qint64 pulses, qint64 charge, int outgoing,
                      const QString& number, bool consoleCopy);
    // The console's log row of a call that the PBX reported (its record or its log), unless the console
    // logged the call itself: a call the console did not see end (its engine restarted or reconnected
    // meanwhile, or was off) is on the operator's list all the same. Run in the transaction that stores
    // the call in LogCalls. `logged` holds the console's rows of the extension around the call, read by
    // ReadConsoleCalls; the row written joins them.
    int ReadConsoleCalls(int pbx, int extensionIndex, const OleDate& firstEnd, const OleDate& lastEnd,
                         std::vector<ConsoleLoggedCall>& logged, bool reportedOnly = false);
    // With `batch`, the row is added to it for InsertCallRows rather than stored at once.
    int StoreConsoleCopy(int pbx, int extensionIndex, const OleDate& start, const OleDate& end, qint64 seconds,
                         int line, int outgoing, const QString& number, std::vector<ConsoleLoggedCall>& logged,
                         std::vector<QVariantList>* batch = nullptr);
    // Gives the stored calls without the UTC reading of their start one, from their local readings: the
    // reading's one moment, or in the repeated hour the one pass that the call's length takes to its end
    // (a call that either pass would fit keeps none, as a call of the PBX's log stored since does). Run at
    // every start, so that an older catalog's calls are placed even when the start that added the column
    // failed to; a call left without stays so, and costs the next run only its reading.
    int FillCallStartMoments();
    // The engine's record of its layout, never lowering one recorded.
    int StoreCatalogLayout();
    int SaveLabel(EngineTable table, int pbxIdentifier, int index, const QString& text);
    QString GetLabel(EngineTable table, int pbxIdentifier, int index);
    // The stored label, empty when none is; 44 when it cannot be read.
    int ReadLabel(EngineTable table, int pbxIdentifier, int index, QString& label);
    int MoveKeyedRows(int from, int to);
    QString LocalMarker() const;
    QString BookCondition(int book, QVariantList& values) const;
    // The statement of a contact search; its values are appended.
    QString ContactSearch(int field, const QString& text, int book, QVariantList& values) const;
    QVariantList ContactValues(const QStringList& contact) const;
    int SaveContactLocked(const QStringList& contact, bool shared, bool updatable, bool overwrite,
                          const QString& previousName, QString& found, const QString& previousOwner,
                          const QStringList* asRead);
    static bool IsValidRange(const OleDate* from, const OleDate* to);
    // Reads every row of the statement into the sink: the columns' texts, reshaped when asked, and the
    // item data column's number. A failed statement or read gives `failure`.
    int FillRows(const QString& sql, const QVariantList& values, const QStringList& columns,
                 const QString& itemDataColumn, RowSink& rows, const RowShape& shape = {},
                 int failure = kDbTableCheckFailed);
    // Drops exactly this identifier's per-PBX tables that exist; nothing for an identifier that names none.
    int DropTablesOf(const QString& identifier);
    // Takes the catalog for this program's engine; 47 when another program's engine has it.
    int ClaimCatalog();
    // Tries the backend's claim under that name: taken true when this connection holds it now.
    int TakeClaim(const QString& name, bool& taken);
    // 0 unless another program's engine serves the catalog: 54 then, with the reason as LastError. What
    // drops or empties the snapshot tables asks first: they are that engine's.
    int CheckNotServedElsewhere();
    int OnReopened() override;
    // The SQLite file the claim held was replaced: the claim is let go, with a note saying why.
    void LetReplacedFileGo();
    // The catalog's claim row (PostgreSQL): the engine that serves it, beside the lock a restart drops.
    struct EngineClaimRow {
        QString claimant;
        QString computer;
        ClaimProcess process;
        bool fresh = false;  // its heartbeat is newer than the freshness
    };
    int EnsureClaimRow();
    int ReadClaimRow(EngineClaimRow& row);
    // Writes this program's engine into the row where it is its own, nobody's, stale or `gone`'s.
    int TakeClaimRow(const QString& gone, bool& taken);
    // The heartbeat, written where the row is this program's: ours false when it is another's.
    int BeatClaimRow(bool& ours);
    int UnlockClaim();
    // Ends the session that holds the claim's lock where the server lets this role.
    int EndHolderSession(qint64& session, bool& ended);
    // Under the lock: takes the row, or lets the lock go when a live engine's row says the catalog is its.
    int TakeClaimRowUnderLock();
    // The lock is held by another session: the catalog is still this program's when the row says so, or
    // becomes it when the row names that session's program as a process of this computer that has ended.
    // `serving`: the computer a live row names.
    int TakeOverClaim(const QString& holderClaimant, bool& taken, QString& serving);
    int RefuseClaim(const QString& computer);
    // Whether the engine the row names still answers on its request port (its heartbeat may have stopped
    // while it runs: a server restart, a hung statement, a clock that jumped).
    bool RowEngineAnswers(const EngineClaimRow& row);
    void Hold();
    int NumberField(const QString& field, double& number);
    // Whether this session holds the claim's lock now (PostgreSQL): 0 and the answer, or the statement's failure.
    int SessionHoldsClaim(bool& holds);
    // 0 when no PBX but comId has the identifier (without regard to case), 44 when one has, 53 on failure.
    int CheckIdentifierFree(int comId, const QString& deviceName);
    // The identifier of the PBX with that ComID in the loaded list; empty when there is none.
    QString StoredIdentifier(int comId) const;
    // The guarded row of the PBX of that ComID as the loaded list shows it (its identifier, and its port
    // when asked); a ComID the list lacks names no stored row.
    GuardedRow PbxAsListed(int comId, bool withPort) const;

    PbxEntry m_pbxList[kMaxPbxCount];
    int m_pbxCount = 0;
    // The table of the changes owed is known to be there on this connection (EnsureOwedChanges).
    bool m_owedTableMade = false;
    // The table of the moments the PBXs were seen holding their wake-ups is there (EnsureWakeUpsSeen).
    bool m_seenTableMade = false;
    std::function<OleDate()> m_clock;
    std::function<QDateTime()> m_momentClock;
    QString m_computerName;  // null: the computer's own
    ServerRefusal m_refusal = ServerRefusal::kNone;
    QString m_refusingComputer;
    bool m_refusedByAnotherName = false;
    bool m_holdsCatalog = false;  // this connection took the catalog for its engine
    bool m_claimWanted = false;   // this connection serves the catalog: its claim is kept through reconnections
    QString m_claimant;           // null: this program's own
    std::unique_ptr<EngineClaimFile> m_claimFile;  // SQLite: the claim this connection holds
    std::uint16_t m_engineRequestPort = 0;  // 0: the installation's
    QString m_claimNote;
};

// The text of a varchar column cut to its width; empty, never NULL, when there is none.
QString FitColumn(const QString& text, const ColumnDefinition& column);
// The first "columns" names of a run, separated by ",".
QString ColumnList(ColumnRun columns);
