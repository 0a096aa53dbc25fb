// The call records and wake-up results of a PBX that another program's transaction keeps out of the catalog
// wait in the engine's pending store, off the thread that handles the PBX's events, and are stored once the
// lock goes, with no other event; on both database backends, with the real Simulvex program and request
// server behind the processor.
#include "pendingeventstore.h"

#include "dbtest.h"
#include "eventrig.h"
#include "pbxrecord.h"
#include "qstringprinter.h"
#include "waitfor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

constexpr int kWaitMs = 20000;
// A call record of the PBX: kind 2, line 1, outgoing, extension 5, 16:16:16 to 16:15:15 (the next day), the
// number "35".
const QString kCallRecord = QStringLiteral("event 67 020101" "0500" "101010" "100F0F" "0000" "0000" "333500");
const QString kStoredNumbers = QStringLiteral("SELECT NumeroChiamato AS Value FROM LogCalls");

class PendingEventStoreTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        m_rig = std::make_unique<EventRig>(StartEngineDatabaseWithPbx(EventRig::kPbx, QStringLiteral("PBX1")));
        ASSERT_TRUE(m_rig->Start()) << m_rig->Error().toStdString();
        ASSERT_TRUE(m_folder.isValid());
        m_store = NewStore();
        m_rig->pendingStore = m_store.get();
        m_locker = std::make_unique<CSqlDatabase>(Parameters());
        ASSERT_EQ(m_locker->Connect(kServer), kNoError) << m_locker->LastError().toStdString();
    }

    void TearDown() override
    {
        if (m_locker)
            m_locker->Close();
        if (m_store)
            m_store->Stop();
    }

    // Another program's transaction keeps the call log and the wake-up results out: SQLite's write lock of
    // the catalog, PostgreSQL's write lock of the two tables.
    bool HoldLock()
    {
        if (m_locker->BeginTransaction() != kNoError)
            return false;
        if (GetParam() != DbBackend::kPostgres)
            return true;
        for (const char* table : {"LogCalls", "WakeEvents"})
            if (m_locker->OpenRecordset(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                                            .arg(QString::fromLatin1(table))) != kNoError)
                return false;
        return true;
    }
    bool ReleaseLock() { return m_locker->RollbackTransaction() == kNoError; }

    std::unique_ptr<PendingEventStore> NewStore()
    {
        PendingEventStore::Services services;
        services.catalog = [this] { return PendingEventStore::Catalog{Parameters(), kServer}; };
        services.report = [this](const QString& line) {
            std::lock_guard lock(m_mutex);
            m_reports << line;
        };
        services.keptFile = KeptFile();
        return std::make_unique<PendingEventStore>(std::move(services));
    }
    QString KeptFile() const { return m_folder.filePath(QStringLiteral("PendingEvents.txt")); }
    // The store of the next run, on the same kept file.
    PendingEventStore& Restart()
    {
        m_store->Stop();
        m_store = NewStore();
        return *m_store;
    }

    QStringList Reports(const QString& containing)
    {
        std::lock_guard lock(m_mutex);
        return m_reports.filter(containing);
    }

    EventRig& Rig() { return *m_rig; }
    PendingEventStore& Store() { return *m_store; }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<EventRig> m_rig;
    std::unique_ptr<PendingEventStore> m_store;
    std::unique_ptr<CSqlDatabase> m_locker;
    std::mutex m_mutex;
    QStringList m_reports;
};

TEST_P(PendingEventStoreTest, RecordsThatALockKeepsOutAreStoredOnceItGoesWithoutAnotherEvent)
{
    // Extension 5's single wake-up of 06:45, which rings.
    ASSERT_EQ(Rig().Database().UpdateWakeUp(EventRig::kPbx, QByteArray::fromHex("0502062D00")), kNoError);
    ASSERT_TRUE(HoldLock()) << Rig().Database().LastError().toStdString();

    // The processor hands the call record over and goes on at once.
    ASSERT_GE(Rig().Run(kCallRecord), 1);
    // A result that rang at 06:45:10 and came two seconds later, stored in the evening: it keeps its day.
    PendingEventStore::Record wakeUp;
    wakeUp.kind = PendingEventStore::Kind::kWakeUpResult;
    wakeUp.pbx = EventRig::kPbx;
    wakeUp.payload = QByteArray::fromHex("0501062D0A");
    wakeUp.received = QDateTime(QDate(2024, 3, 5), QTime(6, 45, 12));
    ASSERT_TRUE(Store().Keep(wakeUp));

    // The first try gives the lock up: the engine's log says the record is kept, and why.
    ASSERT_TRUE(WaitFor([this] { return !Reports(QStringLiteral("cannot be stored now")).isEmpty(); }, kWaitMs));
    EXPECT_TRUE(Reports(QStringLiteral("cannot be stored now"))
                    .constFirst()
                    .startsWith(QStringLiteral("PBX 0 extension 5: the call record of 16:16:16-16:15:15")))
        << Reports(QString()).join(u'\n').toStdString();
    EXPECT_EQ(Store().Waiting(), 2u);
    EXPECT_EQ(Rig().Rows(kStoredNumbers), QStringList());

    ASSERT_TRUE(ReleaseLock());
    ASSERT_TRUE(WaitFor([this] { return Store().Waiting() == 0; }, kWaitMs));
    EXPECT_EQ(Rig().Rows(kStoredNumbers), QStringList{QStringLiteral("35")});
    EXPECT_EQ(Rig().Rows(QStringLiteral("SELECT CAST(IndiceDerivato AS text) || ' ' || CAST(Risposta AS text) || ' ' || "
                                        "CAST(Ora AS text) AS Value FROM WakeEvents")),
              QStringList{QStringLiteral("5 1 2024-03-05 06:45:10")});
    // Stored long after it rang, it cannot tell the single that rang from one set since for 06:45: the stored
    // one is left as it is, and the log says so (AWakeUpResultEndsItsSingleOnlyWhenStoredSoonAfterItRang).
    QByteArray stored;
    ASSERT_EQ(Rig().Database().ReadWakeUp(EventRig::kPbx, 5, stored), kNoError);
    EXPECT_EQ(stored.mid(1, 3).toHex(), QByteArray("02062d"));
    EXPECT_EQ(Reports(QStringLiteral("leaves the wake-up stored for that time as it is")).size(), 1);
    EXPECT_EQ(Reports(QStringLiteral("2 records kept since")).size(), 1) << Reports(QString()).join(u'\n').toStdString();
}

TEST_P(PendingEventStoreTest, ARecordRefusedForWhatItHoldsIsNotTriedAgain)
{
    struct Case {
        const char* what;
        QByteArray payload;
        bool kept;  // handed over at all
    };
    const Case cases[] = {
        // Extension 200, which the PBX does not have: its call has no number to be stored under.
        {"a call of an extension the PBX does not have", QByteArray::fromHex("020101C800101010100F0F00000000333500"), true},
        {"a call that ends at 25:00:00", QByteArray::fromHex("0201010500101010190000000000003335"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PendingEventStore::Record record;
        record.payload = c.payload;
        record.received = QDateTime::currentDateTime();
        EXPECT_EQ(Store().Keep(record), c.kept);
        EXPECT_TRUE(WaitFor([this] { return Store().Waiting() == 0; }, kWaitMs));
    }
    EXPECT_EQ(Reports(QStringLiteral("is not stored (code 57")).size(), 1) << Reports(QString()).join(u'\n').toStdString();
    EXPECT_EQ(Reports(QStringLiteral("its time is impossible")).size(), 1);
    EXPECT_EQ(Reports(QStringLiteral("cannot be stored now")), QStringList());
    EXPECT_EQ(Rig().Rows(kStoredNumbers), QStringList());
}

// The end comes while the lock holds: the records are left, told, and written to the kept file; the next
// run's start stores them, the wake-up result on the morning it rang.
TEST_P(PendingEventStoreTest, RecordsLeftAtTheEndAreStoredByTheNextStart)
{
    ASSERT_EQ(Rig().Database().UpdateWakeUp(EventRig::kPbx, QByteArray::fromHex("0502062D00")), kNoError);
    Store().Start();
    ASSERT_TRUE(HoldLock()) << Rig().Database().LastError().toStdString();
    ASSERT_GE(Rig().Run(kCallRecord), 1);
    PendingEventStore::Record wakeUp;
    wakeUp.kind = PendingEventStore::Kind::kWakeUpResult;
    wakeUp.pbx = EventRig::kPbx;
    wakeUp.payload = QByteArray::fromHex("0501062D0A");
    wakeUp.received = QDateTime(QDate(2024, 3, 5), QTime(6, 45, 12));
    ASSERT_TRUE(Store().Keep(wakeUp));
    ASSERT_TRUE(WaitFor([this] { return !Reports(QStringLiteral("cannot be stored now")).isEmpty(); }, kWaitMs));

    EXPECT_EQ(Store().Stop(), 2u);
    EXPECT_EQ(Reports(QStringLiteral("for the next start")).size(), 2) << Reports(QString()).join(u'\n').toStdString();
    EXPECT_EQ(Reports(QStringLiteral("is lost")), QStringList());
    ASSERT_TRUE(QFile::exists(KeptFile()));
    ASSERT_TRUE(ReleaseLock());
    EXPECT_EQ(Rig().Rows(kStoredNumbers), QStringList());

    Restart().Start();
    ASSERT_TRUE(WaitFor([this] { return Store().Waiting() == 0; }, kWaitMs)) << Reports(QString()).join(u'\n').toStdString();
    EXPECT_EQ(Rig().Rows(kStoredNumbers), QStringList{QStringLiteral("35")});
    EXPECT_EQ(Rig().Rows(QStringLiteral("SELECT CAST(IndiceDerivato AS text) || ' ' || CAST(Risposta AS text) || ' ' || "
                                        "CAST(Ora AS text) AS Value FROM WakeEvents")),
              QStringList{QStringLiteral("5 1 2024-03-05 06:45:10")});
    // Rung long before it was stored: the single stored for 06:45 now may be the next guest's.
    QByteArray stored;
    ASSERT_EQ(Rig().Database().ReadWakeUp(EventRig::kPbx, 5, stored), kNoError);
    EXPECT_EQ(stored.mid(1, 3).toHex(), QByteArray("02062d"));
    EXPECT_EQ(Reports(QStringLiteral("leaves the wake-up stored for that time as it is")).size(), 1);
    EXPECT_FALSE(QFile::exists(KeptFile()));
    EXPECT_EQ(Reports(QStringLiteral("2 records left unstored by the last run")).size(), 1);
}

// A wake-up result stored by the later store ends the single wake-up that rang only when stored soon after it
// rang; one that rang long before (kept by a run that ended, or its catalog away for hours) leaves the single
// stored for that time, which may be the next guest's, and says so.
TEST_P(PendingEventStoreTest, AWakeUpResultEndsItsSingleOnlyWhenStoredSoonAfterItRang)
{
    const struct {
        const char* what;
        qint64 rangSecondsAgo;
        const char* stored;  // mode, hour, minute after the store
    } cases[] = {
        {"stored a minute after it rang", 60, "00062d"},
        {"stored nine minutes after it rang", 9 * 60, "00062d"},
        {"stored eleven minutes after it rang", 11 * 60, "02062d"},
        {"stored a day after it rang", 24 * 3600, "02062d"},
    };
    Store().Start();
    int extension = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray single = QByteArray(1, static_cast<char>(extension)) + QByteArray::fromHex("02062D00");
        ASSERT_EQ(Rig().Database().UpdateWakeUp(EventRig::kPbx, single), kNoError);
        PendingEventStore::Record wakeUp;
        wakeUp.kind = PendingEventStore::Kind::kWakeUpResult;
        wakeUp.pbx = EventRig::kPbx;
        wakeUp.payload = QByteArray(1, static_cast<char>(extension)) + QByteArray::fromHex("01062D0A");
        wakeUp.received = QDateTime::currentDateTime().addSecs(-c.rangSecondsAgo);
        ASSERT_TRUE(Store().Keep(wakeUp));
        ASSERT_TRUE(WaitFor([this] { return Store().Waiting() == 0; }, kWaitMs)) << Reports(QString()).join(u'\n').toStdString();
        QByteArray stored;
        ASSERT_EQ(Rig().Database().ReadWakeUp(EventRig::kPbx, extension, stored), kNoError);
        EXPECT_EQ(stored.mid(1, 3).toHex(), QByteArray(c.stored));
        ++extension;
    }
    EXPECT_EQ(Reports(QStringLiteral("leaves the wake-up stored for that time as it is")).size(), 2);
}

// The engine's start makes the PBX's tables anew and hands over what the last run left before its start-up
// reads fill them: a call record that finds no extension numbers yet waits for them, and is stored once
// they are there, not dropped as if the PBX had no such extension.
TEST_P(PendingEventStoreTest, ACallRecordWaitsForThePbxTablesThatTheStartFills)
{
    QByteArray initialization;
    ASSERT_EQ(Rig().Database().ReadInitialization(EventRig::kPbx, initialization), kNoError);
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("DELETE FROM Initialization_PBX1")));

    PendingEventStore::Record record;
    record.payload = QByteArray::fromHex("020101" "0500" "101010" "100F0F" "0000" "0000" "333500");
    record.received = QDateTime::currentDateTime();
    ASSERT_TRUE(Store().Keep(record));
    ASSERT_TRUE(WaitFor([this] { return !Reports(QStringLiteral("cannot be stored now (code 53")).isEmpty(); }, kWaitMs))
        << Reports(QString()).join(u'\n').toStdString();
    // Named with its cause, not an empty detail.
    EXPECT_EQ(Reports(QStringLiteral("cannot be stored now (code 53: the PBX's initialization is not in "
                                     "Initialization_PBX1 yet): held back")).size(),
              1)
        << Reports(QString()).join(u'\n').toStdString();
    EXPECT_EQ(Store().Waiting(), 1u);
    EXPECT_EQ(Reports(QStringLiteral("is not stored")), QStringList());

    ASSERT_EQ(Rig().Database().SaveInitialization(EventRig::kPbx, initialization), kNoError);
    ASSERT_TRUE(WaitFor([this] { return Store().Waiting() == 0; }, kWaitMs));
    EXPECT_EQ(Rig().Rows(kStoredNumbers), QStringList{QStringLiteral("35")});
    EXPECT_EQ(Reports(QStringLiteral("1 records kept since")).size(), 1) << Reports(QString()).join(u'\n').toStdString();
}

// A call record of extension 5 with the number "3<k>", starting at 16:16:0<k>: ten calls, ten rows.
PendingEventStore::Record NumberedCall(int k)
{
    PendingEventStore::Record record;
    record.pbx = EventRig::kPbx;
    record.payload = QByteArray::fromHex("020101" "0500" "10100" + QByteArray::number(k) + "100F0F" "0000" "0000" "333" +
                                         QByteArray::number(k) + "00");
    record.received = QDateTime::currentDateTime();
    return record;
}

QStringList TenNumbers()
{
    QStringList numbers;
    for (int k = 0; k < 10; ++k)
        numbers << QStringLiteral("3%1").arg(k);
    return numbers;
}

// A record that cannot be stored now or ever, ahead of ten others: the ten are stored at once. One of a PBX
// the catalog does not have is set aside and named; one whose row is not there is held back, named, and
// tried again, and left in the kept file at the end: never dropped.
TEST_P(PendingEventStoreTest, ARecordThatCannotBeStoredNeverHoldsTheOthers)
{
    struct Case {
        const char* what;
        PendingEventStore::Record first;
        const char* named;
        bool setAside;
    };
    PendingEventStore::Record removedPbx = NumberedCall(9);
    removedPbx.pbx = 3;
    PendingEventStore::Record noRow;
    noRow.kind = PendingEventStore::Kind::kWakeUpResult;
    noRow.pbx = EventRig::kPbx;
    noRow.payload = QByteArray::fromHex("4001062D0A");  // extension 64, which the PBX does not have
    noRow.received = QDateTime::currentDateTime();
    const Case cases[] = {
        {"a record of a PBX the catalog does not have", removedPbx, "cannot be stored: the catalog has 1 PBXs", true},
        {"a wake-up result of an extension without a row", noRow,
         "cannot be stored now (code 53: the row of extension 64 is not in DerivedStatus_PBX1 yet): held back", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Catalog().Execute(QStringLiteral("DELETE FROM LogCalls")));
        PendingEventStore& store = Restart();
        ASSERT_TRUE(store.Keep(c.first));
        for (int k = 0; k < 10; ++k)
            ASSERT_TRUE(store.Keep(NumberedCall(k)));
        ASSERT_TRUE(WaitFor([&] { return Rig().Rows(kStoredNumbers).size() == 10; }, kWaitMs))
            << Reports(QString()).join(u'\n').toStdString();
        QStringList numbers = Rig().Rows(kStoredNumbers);
        numbers.sort();
        EXPECT_EQ(numbers, TenNumbers());
        EXPECT_EQ(Reports(QString::fromLatin1(c.named)).size(), 1) << Reports(QString()).join(u'\n').toStdString();
        EXPECT_EQ(store.Waiting(), c.setAside ? 0u : 1u);
        EXPECT_EQ(store.Stop(), c.setAside ? 0u : 1u);
        QFile aside(store.SetAsideFile());
        QFile kept(KeptFile());
        if (c.setAside) {
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            EXPECT_TRUE(aside.readAll().startsWith("C 3 0 ")) << "set aside whole";
            EXPECT_FALSE(kept.exists());
            aside.close();
            ASSERT_TRUE(aside.remove());
        } else {
            EXPECT_FALSE(aside.exists());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_TRUE(kept.readAll().contains("4001062d0a")) << "left for the next start";
            kept.close();
            ASSERT_TRUE(kept.remove());
        }
    }
}

// A kept line cut at any byte is no record: it is named and set aside, never stored as a wake-up at a time
// that never was; the whole lines beside it are stored.
TEST_P(PendingEventStoreTest, AKeptFileIsReadWholeALineCutShortIsSetAside)
{
    const QByteArray whole = "W 0 0 2024-03-05T05:45:12Z 0501062d0a";
    const QByteArray call = "C 0 0 2024-03-05T05:45:12Z " +
                            QByteArray::fromHex("020101" "0500" "101010" "100F0F" "0000" "0000" "333500")
                                .leftJustified(PbxRecord::kCallEventSize, '\0')
                                .toHex();
    for (qsizetype cut = 1; cut < whole.size(); ++cut) {
        SCOPED_TRACE(whole.left(cut).toStdString());
        ASSERT_TRUE(Catalog().Execute(QStringLiteral("DELETE FROM LogCalls")));
        {
            QFile file(KeptFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(call + "\r\n" + whole.left(cut) + "\r\n");
        }
        PendingEventStore& store = Restart();
        store.Start();
        ASSERT_TRUE(WaitFor([&] { return store.Waiting() == 0 && Rig().Rows(kStoredNumbers).size() == 1; }, kWaitMs))
            << Reports(QString()).join(u'\n').toStdString();
        EXPECT_EQ(Rig().Rows(QStringLiteral("SELECT CAST(Ora AS text) AS Value FROM WakeEvents")), QStringList());
        QFile aside(store.SetAsideFile());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), whole.left(cut).trimmed() + "\r\n");
        aside.close();
        ASSERT_TRUE(aside.remove());
    }
    EXPECT_EQ(Reports(QStringLiteral("is not a whole kept record")).size(), whole.size() - 1);
}

// A kept file that cannot be read is moved aside whole and named: never read in part, nor written over at
// the end.
TEST_P(PendingEventStoreTest, AKeptFileThatCannotBeReadIsSetAsideNotOverwritten)
{
    ASSERT_TRUE(QDir().mkpath(KeptFile()));  // a folder where the file is looked for: it opens, it reads nothing
    PendingEventStore& store = Restart();
    store.Start();
    ASSERT_TRUE(WaitFor([&] { return !Reports(QStringLiteral("cannot be read")).isEmpty(); }, kWaitMs))
        << Reports(QString()).join(u'\n').toStdString();
    EXPECT_EQ(Reports(QStringLiteral("set aside as")).size(), 1);
    EXPECT_FALSE(QFileInfo(KeptFile()).isDir());
    const QStringList moved = QFileInfo(KeptFile()).dir().entryList({QStringLiteral("PendingEvents.txt.unread-*")},
                                                                     QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(moved.size(), 1);
}

INSTANTIATE_DB_TEST(PendingEventStoreTest);

}  // namespace
