// The PBX list changed from a list read earlier, at two workstations on one catalog.
#include "sqldatabase.h"

#include "dbtest.h"
#include "engineerrorcode.h"

#include <functional>

namespace {

const QStringList kNames = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")};

class PbxListGuardTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        m_here = StartEngineDatabase();
        for (int id = 0; id < kNames.size(); ++id)
            ASSERT_EQ(m_here->InsertEngineConfiguration(id, kNames[id], id + 1), kNoError);
        ASSERT_EQ(m_here->ConnectAndCreateSchema(kServer), kNoError);
        for (int id = 0; id < kNames.size(); ++id)
            ASSERT_EQ(m_here->OpenRecordset(QStringLiteral("INSERT INTO LogCalls (PbxIdentifier, IndiceDerivato) VALUES (?, ?)"),
                                            {id, 200 + id}),
                      kNoError);
        m_here->CloseRecordset();
        m_there = std::make_unique<CSqlDatabase>(Parameters());
        ASSERT_EQ(m_there->Connect(kServer), kNoError);
        ASSERT_EQ(m_there->LoadEngineConfiguration(), kNoError);
        ASSERT_EQ(m_there->PbxCount(), 3);
    }

    CSqlDatabase& Here() { return *m_here; }
    CSqlDatabase& There() { return *m_there; }

    // The stored list as "ComID:identifier:port", and the calls as "PbxIdentifier:extension", freshly read.
    QStringList StoredList()
    {
        CSqlDatabase reader(Parameters());
        EXPECT_EQ(reader.Connect(kServer), kNoError);
        EXPECT_EQ(reader.LoadEngineConfiguration(), kNoError);
        QStringList list;
        for (int pbx = 0; pbx < reader.PbxCount(); ++pbx)
            list << QStringLiteral("%1:%2:%3").arg(reader.PbxComId(pbx)).arg(reader.PbxIdentifier(pbx)).arg(reader.PbxComNumber(pbx));
        return list;
    }
    QStringList Calls()
    {
        QStringList calls;
        EXPECT_EQ(Here().OpenRecordset(QStringLiteral("SELECT PbxIdentifier, IndiceDerivato FROM LogCalls ORDER BY IndiceDerivato")),
                  kNoError);
        for (; !Here().IsEof(); Here().MoveNext()) {
            QString pbx;
            QString extension;
            double number = 0;
            Here().GetFieldValue(QStringLiteral("PbxIdentifier"), pbx, number);
            Here().GetFieldValue(QStringLiteral("IndiceDerivato"), extension, number);
            calls << pbx + u':' + extension;
        }
        Here().CloseRecordset();
        return calls;
    }

private:
    std::unique_ptr<CSqlDatabase> m_here;
    std::unique_ptr<CSqlDatabase> m_there;
};

// What the workstation with the old list tries, by its row of Beta (ComID 1), after the other one deleted
// Alpha: Beta is ComID 0 now and Gamma ComID 1.
struct StaleCase {
    const char* what;
    std::function<int(CSqlDatabase&)> write;
    int refusal;
};

TEST_P(PbxListGuardTest, AListReadBeforeAnotherWorkstationDeletedAPbxChangesNothing)
{
    const StaleCase cases[] = {
        {"delete Beta", [](CSqlDatabase& db) { return db.DeleteEngineConfiguration(db.PbxComId(1)); },
         CSqlDatabase::kRecordChanged},
        {"rename Beta", [](CSqlDatabase& db) { return db.UpdateEngineConfiguration(db.PbxComId(1), QStringLiteral("Lobby"), 2); },
         CSqlDatabase::kRecordChanged},
        {"delete Gamma", [](CSqlDatabase& db) { return db.DeleteEngineConfiguration(db.PbxComId(2)); },
         CSqlDatabase::kRecordRemoved},
    };
    ASSERT_EQ(Here().DeleteEngineConfiguration(0), kNoError);
    const QStringList stored = StoredList();
    ASSERT_EQ(stored, (QStringList{"0:Beta:2", "1:Gamma:3"}));
    const QStringList calls = Calls();
    ASSERT_EQ(calls, (QStringList{"-1:200", "0:201", "1:202"}));
    for (const StaleCase& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(test.write(There()), test.refusal);
        EXPECT_EQ(StoredList(), stored);
        EXPECT_EQ(Calls(), calls);  // no call moved to another PBX or retired
        EXPECT_EQ(There().PbxCount(), 3);  // a refused write leaves the old list for the next case
    }
    // Read again, the list names the stored PBXs and the same delete acts on Beta's ComID.
    ASSERT_EQ(There().LoadEngineConfiguration(), kNoError);
    ASSERT_EQ(There().PbxIdentifier(0), QStringLiteral("Beta"));
    ASSERT_EQ(There().DeleteEngineConfiguration(There().PbxComId(0)), kNoError);
    EXPECT_EQ(StoredList(), QStringList{"0:Gamma:3"});
    EXPECT_EQ(Calls(), (QStringList{"-1:200", "-1:201", "0:202"}));
}

TEST_P(PbxListGuardTest, ANewPbxFromAListReadBeforeAnotherWasAddedIsRefused)
{
    ASSERT_EQ(Here().InsertEngineConfiguration(3, QStringLiteral("Delta"), 4), kNoError);
    EXPECT_EQ(There().InsertEngineConfiguration(There().PbxCount(), QStringLiteral("Echo"), 5), CSqlDatabase::kRecordChanged);
    EXPECT_EQ(StoredList(), (QStringList{"0:Alpha:1", "1:Beta:2", "2:Gamma:3", "3:Delta:4"}));
}

INSTANTIATE_DB_TEST(PbxListGuardTest);

}  // namespace
