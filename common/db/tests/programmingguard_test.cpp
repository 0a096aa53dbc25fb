// An extension's programming read with its row and written back only while it is still the stored one, at
// two workstations on one catalog.
#include "sqldatabase.h"

#include "dbtest.h"
#include "engineerrorcode.h"
#include "guardedrace.h"
#include "pbxrecord.h"

namespace {

constexpr int kPbx = 0;
constexpr int kExtension = 3;
// The byte each workstation counts up, one per stored write: two columns of one row.
constexpr qsizetype kCountedByte[] = {10, 20};

QByteArray Programming()
{
    QByteArray record(PbxRecord::kExtensionProgrammationSize, '\0');
    record[0] = static_cast<char>(PbxRecord::kObjectExtension);
    record[1] = static_cast<char>(kExtension);
    return record;
}

class ProgrammingGuardTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        m_here = StartEngineDatabaseWithPbx(kPbx, QStringLiteral("PBX1"));
        ASSERT_EQ(m_here->SaveDerivedProgrammation(kPbx, Programming()), kNoError);
    }

    CSqlDatabase& Here() { return *m_here; }

private:
    std::unique_ptr<CSqlDatabase> m_here;
};

TEST_P(ProgrammingGuardTest, AProgrammingChangedAtAnotherWorkstationSinceItWasReadIsNotOverwritten)
{
    CSqlDatabase there(Parameters());
    ASSERT_EQ(there.Connect(kServer), kNoError);
    QByteArray read;
    GuardedRow asRead;
    ASSERT_EQ(Here().ReadDerivedProgrammation(kPbx, kExtension, read, asRead), kNoError);
    EXPECT_EQ(read.toHex(), Programming().toHex());
    EXPECT_EQ(asRead.columns.size(), static_cast<std::size_t>(PbxRecord::kExtensionProgrammationSize - 2));
    EXPECT_EQ(Here().StoredRowMatches(asRead), kNoError);

    // Any one column changed there, even to a number the record shows as the same byte, refuses the write.
    struct Case {
        const char* what;
        QString column;
        int value;
    };
    const Case cases[] = {{"the first column", QStringLiteral("POSAbilita"), 1},
                          {"the last column", QStringLiteral("Seguimi"), 255},
                          {"a byte's wrap", QStringLiteral("NonDisturbare"), 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(there.SaveDerivedProgrammation(kPbx, Programming()), kNoError);
        ASSERT_EQ(Here().ReadDerivedProgrammation(kPbx, kExtension, read, asRead), kNoError);
        const QString table = asRead.table;
        ASSERT_EQ(there.OpenRecordset(QStringLiteral("UPDATE %1 SET %2 = ? WHERE IndiceOggetto = ?").arg(table, c.column),
                                      {c.value, kExtension}),
                  kNoError);
        there.CloseRecordset();
        QByteArray mine = read;
        mine[8] = 1;
        bool wrote = false;
        EXPECT_EQ(Here().WriteIfUnchanged(asRead,
                                          [&] {
                                              wrote = true;
                                              return Here().SaveDerivedProgrammation(kPbx, mine);
                                          }),
                  CSqlDatabase::kRecordChanged);
        EXPECT_FALSE(wrote);
    }
}

// One workstation's side: reads the record with its row and counts its own byte up through the guarded write.
class ProgrammingRaceSide : public RaceSide {
public:
    ProgrammingRaceSide(std::unique_ptr<CSqlDatabase> database, qsizetype byte)
        : m_database(std::move(database)), m_byte(byte)
    {
    }
    bool Read() override { return m_database->ReadDerivedProgrammation(kPbx, kExtension, m_read, m_row) == kNoError; }
    int Write() override
    {
        QByteArray changed = m_read;
        changed[m_byte] = static_cast<char>(changed.at(m_byte) + 1);
        return m_database->WriteIfUnchanged(m_row, [&] { return m_database->SaveDerivedProgrammation(kPbx, changed); });
    }

private:
    std::unique_ptr<CSqlDatabase> m_database;
    qsizetype m_byte;
    QByteArray m_read;
    GuardedRow m_row;
};

TEST_P(ProgrammingGuardTest, TwoWorkstationsRacingOnOneExtensionsProgrammingLoseNoStoredChange)
{
    constexpr int kRounds = 40;
    const RaceTally tally = RaceGuardedWrites(
        kRounds,
        [&](int side) -> std::unique_ptr<RaceSide> {
            auto database = std::make_unique<CSqlDatabase>(Parameters());
            if (database->Connect(kServer) != kNoError)
                return nullptr;
            return std::make_unique<ProgrammingRaceSide>(std::move(database), kCountedByte[side]);
        },
        {CSqlDatabase::kRecordChanged});
    EXPECT_EQ(tally.failed, 0);
    QByteArray stored;
    ASSERT_EQ(Here().ReadDerivedProgrammation(kPbx, kExtension, stored), kNoError);
    for (std::size_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        // Every count reported stored is stored; a refused write added none.
        EXPECT_EQ(static_cast<int>(stored.at(kCountedByte[side])), tally.stored[side]);
        EXPECT_EQ(tally.stored[side] + tally.refused[side], kRounds);
    }
    EXPECT_EQ(tally.stored[0] + tally.stored[1], kRounds);  // one write of each round found the record as read
}

INSTANTIATE_DB_TEST(ProgrammingGuardTest);

}  // namespace
