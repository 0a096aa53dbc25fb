// The close of a check-out: its documents written before the stays' write lock is waited for, and a close
// whose outcome the desk did not learn (the connection lost at the commit) read back before its documents
// are removed or kept.
#include "checkoutcommandtest.h"
#include "replycuttingproxy.h"

namespace lodgix {
namespace {

class CheckOutCloseTest : public CheckOutCommandTest {
protected:
    // A check-out of the room's stay with one receipt, running `arm` (when given) as the clerk confirms.
    void CheckOutRoom(int room, const std::function<void()>& arm = {})
    {
        m_host->room = room;
        CheckOutHooks hooks;
        hooks.documentData =
            ScriptedDocumentData({{DocumentKind::kReceipt, m_guest, QStringLiteral("Contanti")}}, nullptr);
        hooks.roomBill = [&](std::vector<BillLine>&, DocumentLineCounts&, const CheckInRecord&, QWidget*) {
            if (arm)
                arm();
            return true;
        };
        Command(hooks).Run();
    }

    // The stay as stored, read on a connection of its own.
    CheckInRecord Stored(int checkInId)
    {
        CheckInRecord stay;
        EXPECT_EQ(Connect()->LoadStay(m_state.hotelId, checkInId, stay), kNoError);
        return stay;
    }

    static QString Receipt(int number) { return DocumentFileName(DocumentKind::kReceipt, kToday.Year(), number); }
};

// The close's commit is cut on the way (a relay that drops the connection at the commit's reply, or as the
// commit is asked), and the database may stay out of reach after it. The desk reads the stays back: a close
// the server committed keeps its documents and ends as a check-out (the receipt previewed, the next
// check-out numbered after it); one it never committed, or cannot ask about ("not known"), keeps its
// documents for the stay, and the stay's repeated check-out issues them again under the same numbers, as
// often as it is repeated. On SQLite, where no reply is lost, a close the database refused keeps its
// receipt for the repeat the same way.
TEST_P(CheckOutCloseTest, ACloseWhoseReplyWasLostIsReadBackBeforeItsDocumentsGo)
{
    const bool postgres = GetParam() == DbBackend::kPostgres;
    std::unique_ptr<ReplyCuttingProxy> relay;
    if (postgres) {
        relay = std::make_unique<ReplyCuttingProxy>(Parameters().host, Parameters().port);
        ASSERT_TRUE(relay->IsValid());
        DbParameters through = Parameters();
        through.host = relay->Folder();
        auto desk = std::make_unique<CHotelDatabase>(through);
        ASSERT_EQ(desk->Connect(kServer), kNoError) << desk->LastError().toStdString();
        UseDatabase(std::move(desk));
    }
    const QString stays = HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId);
    enum class Cut { kReply, kRequest, kRefusedWrite };
    struct Case {
        const char* what;
        Cut cut;
        bool databaseAway;  // no connection is served after the cut until the case is looked at
        bool closed;        // the stays as stored
        QStringList files;  // the documents folder after the check-out
        QStringList told;   // the messages after the confirmation, or only their starts (2146 names its cause)
    };
    const QString unknown = LoadResString(60123);
    const QString kept = LoadResString(60125);
    std::vector<Case> cases;
    if (postgres) {
        cases.push_back({"committed, its reply lost", Cut::kReply, false, true, {Receipt(1)}, {}});
        // Never committed, and not known to the desk: the stay stays open with its receipt 2 kept.
        cases.push_back({"connection lost as the commit was asked, the database away for the read-back",
                         Cut::kRequest, true, false, {Receipt(1), Receipt(2)}, {unknown.arg(QStringLiteral("2 / 2027"))}});
        // The stay left open repeats, each time with its kept receipt 2, not a new number.
        cases.push_back({"connection lost as the commit was asked", Cut::kRequest, false, false,
                         {Receipt(1), Receipt(2)}, {LoadResString(2146), kept.arg(QStringLiteral("2 / 2027"))}});
        cases.push_back({"committed, its reply lost, the database away for the read-back", Cut::kReply, true, true,
                         {Receipt(1), Receipt(2)}, {unknown.arg(QStringLiteral("2 / 2027"))}});
    }
    const int refusedNumber = postgres ? 3 : 1;
    QStringList afterRefusal = postgres ? QStringList{Receipt(1), Receipt(2)} : QStringList{};
    afterRefusal << Receipt(refusedNumber);
    cases.push_back({"close refused by the database", Cut::kRefusedWrite, false, false, afterRefusal,
                     {LoadResString(2146), kept.arg(QStringLiteral("%1 / 2027").arg(refusedNumber))}});
    int rooms = 0;
    int cuts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stay a close left open, else a new one.
        const std::vector<CheckInRecord> open = Stays(true);
        const CheckInRecord stay = open.empty() ? Open(++rooms, kToday.AddDays(-1), Money::FromCents(8000)) : open.front();
        if (c.cut == Cut::kRefusedWrite)
            RefuseWrites(stays, "UPDATE");
        m_previewed.clear();
        const int refreshes = m_host->refreshes;
        ModalScript answers({Accounts(1), ModalScript::Yes(), ModalScript::Ok()});
        CheckOutRoom(stay.roomId, [&] {
            if (c.cut == Cut::kRefusedWrite)
                return;
            relay->Arm(c.cut == Cut::kReply ? ReplyCuttingProxy::Change::kUpdate
                                            : ReplyCuttingProxy::Change::kCommitRequest);
            relay->RefuseNewConnections(c.databaseAway);
        });
        if (c.cut == Cut::kRefusedWrite) {
            AllowWrites(stays, "UPDATE");
        } else {
            relay->RefuseNewConnections(false);
            EXPECT_EQ(relay->CutCount(), ++cuts);
        }

        EXPECT_EQ(DocumentFiles(m_state.dataFolder), c.files);
        const CheckInRecord after = Stored(stay.checkInId);
        EXPECT_EQ(after.checkOutDate.IsValid(), c.closed);
        QStringList boxes{LoadResString(2139)};
        ASSERT_GE(answers.Boxes().size(), 1);
        ASSERT_EQ(answers.Boxes().size(), c.told.size() + 1) << answers.Boxes().join(u'|').toStdString();
        for (qsizetype k = 0; k < c.told.size(); ++k)
            EXPECT_TRUE(answers.Boxes()[k + 1].startsWith(c.told[k])) << answers.Boxes()[k + 1].toStdString();
        EXPECT_EQ(m_host->refreshes, refreshes + 1);
        if (c.closed) {
            // The stay names the receipt kept in the folder.
            EXPECT_EQ(after.documents[0].file, c.files.constLast());
            EXPECT_EQ(ReadDocument(m_state.dataFolder, c.files.constLast()).guestName, QStringLiteral("Mario Rossi"));
            // Done as a check-out when the desk could tell; left to the clerk when it could not.
            EXPECT_EQ(m_previewed, c.databaseAway ? QStringList{} : QStringList{c.files.constLast()});
        } else {
            EXPECT_TRUE(m_previewed.isEmpty());
        }
    }

    // The stay left open is checked out again: it issues the receipt it kept, under its number, and no
    // number names two stays nor is left without one.
    const std::vector<CheckInRecord> open = Stays(true);
    ASSERT_EQ(open.size(), 1u);
    m_previewed.clear();
    ModalScript answers({Accounts(1), ModalScript::Yes()});
    CheckOutRoom(open.front().roomId);
    EXPECT_EQ(answers.Boxes(), QStringList{LoadResString(2139)});
    EXPECT_EQ(m_previewed, QStringList{Receipt(refusedNumber)});
    QStringList named;
    for (const CheckInRecord& closed : Stays(false))
        named << closed.documents[0].file;
    named.sort();
    EXPECT_EQ(named, DocumentFiles(m_state.dataFolder));
    EXPECT_EQ(named.size(), postgres ? 3 : 1);
}

// Desk B holds the stays' write lock when desk A confirms its check-out. While A waits for it, A's receipt
// is already issued, whole, under its number: nothing of the documents' folder is left to the close's
// transaction, which may then wait only on the database. Once B lets go, A's stay names receipt 1 and no
// temporary file is left.
TEST_P(CheckOutCloseTest, TheDocumentsAreIssuedBeforeTheCloseWaitsForTheStaysLock)
{
    const CheckInRecord stay = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    const auto deskB = Connect();
    bool held = false;
    const auto holdThenYes = HoldStaysLockThenYes(*deskB, held);
    QStringList whileWaiting;
    QStringList numberedWhileWaiting;
    std::optional<DocumentRecord> issued;
    AtFirstWait look([&] {
        const QDir folder(m_state.dataFolder);
        whileWaiting = folder.entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
        numberedWhileWaiting = DocumentFiles(m_state.dataFolder);
        DocumentRecord record;
        if (LoadDocumentFile(record, folder.filePath(Receipt(1))))
            issued = record;
        EXPECT_EQ(deskB->CommitTransaction(), kNoError);
        held = false;
    });
    Db().SetBusyWaitObserver(&look);
    ModalScript answers({Accounts(1), holdThenYes});
    CheckOutRoom(1);
    Db().SetBusyWaitObserver(nullptr);
    if (held)
        deskB->RollbackTransaction();

    EXPECT_GE(look.asked, 1) << "desk A waited for desk B's lock";
    // The prepared copy is removed once the command ends; the number is claimed before the lock.
    EXPECT_LE(whileWaiting.size(), 1) << "at most the prepared copy, no document left to issue";
    EXPECT_EQ(numberedWhileWaiting, QStringList{Receipt(1)}) << "the number claimed before the lock";
    ASSERT_TRUE(issued.has_value());
    EXPECT_EQ(issued->guestName, QStringLiteral("Mario Rossi"));
    EXPECT_EQ(issued->number, QStringLiteral("1 / 2027"));
    EXPECT_EQ(answers.Boxes(), QStringList{LoadResString(2139)});
    EXPECT_EQ(m_previewed, QStringList{Receipt(1)});
    EXPECT_EQ(QDir(m_state.dataFolder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
              QStringList{});
    EXPECT_EQ(Stored(stay.checkInId).documents[0].file, Receipt(1));
}

// Desk A's close waits for desk B's lock; desk C, checking out too, claims the next receipt (2) and waits as
// well; A's clerk then gives the wait up (Cancel): A's close ends, its receipt 1 kept, not given back
// behind C's 2. A later check-out takes receipt 3, and A's repeat issues its kept receipt 1 again: the
// series has each number once, with no gap.
TEST_P(CheckOutCloseTest, AReceiptKeptByACloseGivenUpIsTheStaysAtItsRepeatWhileTheNextCheckOutTakesTheNextNumber)
{
    const CheckInRecord first = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    const CheckInRecord second = Open(2, kToday.AddDays(-1), Money::FromCents(7000));
    const auto deskB = Connect();
    bool held = false;
    const auto holdThenYes = HoldStaysLockThenYes(*deskB, held);
    QString claimedByC;
    AtFirstWait deskCClaims([&] {
        DocumentRecord record;
        claimedByC = IssueDocumentFile(m_state.dataFolder, DocumentKind::kReceipt, kToday.Year(),
                                       NextReceiptNumber(m_state.dataFolder, kToday.Year()), record);
    });
    class GiveUp : public BusyWaitObserver {
    public:
        explicit GiveUp(BusyWaitObserver& first) : m_first(first) {}
        bool KeepWaiting() override
        {
            m_first.KeepWaiting();
            return false;
        }
        void WaitEnded() override {}

    private:
        BusyWaitObserver& m_first;
    } giveUp(deskCClaims);
    Db().SetBusyWaitObserver(&giveUp);
    {
        ModalScript answers({Accounts(1), holdThenYes, ModalScript::Ok(), ModalScript::Ok(), ModalScript::Ok()});
        CheckOutRoom(first.roomId);
        // The desk is told what held the close, not that the connection was lost.
        const QStringList boxes = answers.Boxes();
        ASSERT_GE(boxes.size(), 2) << boxes.join(u'|').toStdString();
        EXPECT_TRUE(boxes[1].startsWith(LoadResString(2146) + u'\n')) << boxes.join(u'|').toStdString();
        EXPECT_FALSE(boxes.join(u'|').contains(LoadResString(60123).left(30))) << boxes.join(u'|').toStdString();
    }
    Db().SetBusyWaitObserver(nullptr);
    if (held) {
        ASSERT_EQ(deskB->RollbackTransaction(), kNoError);
    }
    EXPECT_FALSE(Stored(first.checkInId).checkOutDate.IsValid());
    EXPECT_EQ(claimedByC, Receipt(2));
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), (QStringList{Receipt(1), Receipt(2)})) << "kept, not given back";

    {
        ModalScript answers({Accounts(1), ModalScript::Yes()});
        CheckOutRoom(second.roomId);
    }
    {
        ModalScript answers({Accounts(1), ModalScript::Yes()});
        CheckOutRoom(first.roomId);
        EXPECT_EQ(answers.Boxes(), QStringList{LoadResString(2139)});
    }
    EXPECT_EQ(Stored(first.checkInId).documents[0].file, Receipt(1));
    EXPECT_EQ(Stored(second.checkInId).documents[0].file, Receipt(3));
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), (QStringList{Receipt(1), Receipt(2), Receipt(3)}));
    DocumentRecord reissued;
    ASSERT_TRUE(LoadDocumentFile(reissued, QDir(m_state.dataFolder).filePath(Receipt(1))));
    EXPECT_EQ(reissued.number, QStringLiteral("1 / 2027"));
}

// A documents folder that is not the hotel's (the empty mount point of the server's share not mounted)
// issues nothing: the check-out is refused with the folder and what it lacks, before any dialog.
TEST_P(CheckOutCloseTest, AFolderThatIsNotTheHotelsDocumentsFolderIsRefusedWithItsReason)
{
    const CheckInRecord stay = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    QTemporaryDir emptyMountPoint;
    ASSERT_TRUE(emptyMountPoint.isValid());
    m_state.dataFolder = emptyMountPoint.path() + u'/';
    ModalScript answers({ModalScript::Ok()});
    CheckOutRoom(stay.roomId);
    ASSERT_EQ(answers.Boxes().size(), 1);
    EXPECT_TRUE(answers.Boxes()[0].contains(emptyMountPoint.path())) << answers.Boxes()[0].toStdString();
    EXPECT_TRUE(answers.Boxes()[0].contains(QStringLiteral("LodgixSettings.cfg")));
    EXPECT_TRUE(QDir(emptyMountPoint.path()).isEmpty());
    EXPECT_FALSE(Stored(stay.checkInId).checkOutDate.IsValid());
}

INSTANTIATE_DB_TEST(CheckOutCloseTest);

}  // namespace
}  // namespace lodgix
