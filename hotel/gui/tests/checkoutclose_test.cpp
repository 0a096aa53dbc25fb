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

    void LoseTheRaceForTheSameStay(bool whileWaiting);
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

// The server's share drops while the check-out's dialogs are open, leaving the empty mount point at the
// folder's path: the documents are numbered and claimed only in the folder checked, so nothing is written
// in the mount point (where the series would start again at 1) and the stay stays open, the clerk told
// why. Once the share is back its series is as it was.
TEST_P(CheckOutCloseTest, AShareThatDropsWhileTheDialogsAreOpenIssuesNothingInTheEmptyMountPoint)
{
    const CheckInRecord stay = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    DocumentRecord earlier;
    ASSERT_EQ(IssueDocumentFile(m_state.dataFolder, DocumentKind::kReceipt, kToday.Year(), 1, earlier), Receipt(1));
    const QString share = m_folder.path();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString mounted = elsewhere.filePath(QStringLiteral("share"));
    bool dropped = false;
    ModalScript answers({Accounts(1), ModalScript::Yes(), ModalScript::Ok()});
    CheckOutRoom(stay.roomId, [&] {
        dropped = QDir().rename(share, mounted) && QDir().mkdir(share);
    });
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(QDir(share).isEmpty()) << QDir(share).entryList(QDir::AllEntries | QDir::Hidden).join(u' ').toStdString();
    ASSERT_EQ(answers.Boxes().size(), 2) << answers.Boxes().join(u'|').toStdString();
    EXPECT_TRUE(answers.Boxes()[1].contains(QStringLiteral("LodgixSettings.cfg"))) << answers.Boxes()[1].toStdString();
    EXPECT_FALSE(Stored(stay.checkInId).checkOutDate.IsValid());
    EXPECT_TRUE(m_previewed.isEmpty());
    ASSERT_TRUE(QDir().rmdir(share) && QDir().rename(mounted, share));
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), QStringList{Receipt(1)});
    EXPECT_EQ(NextReceiptNumber(m_state.dataFolder, kToday.Year()), 2);
}

// Desks A and B confirm the check-out of the same stay, B first: B claims receipt 1 and closes the stay
// naming it, either before A's confirm or, the catalog busy, while A's close waits for B's lock. A claims
// receipt 2 and is told the stay changed; its receipt 2, which no stay names and no check-out would offer
// again, is not left in the folder: the next check-out takes number 2.
void CheckOutCloseTest::LoseTheRaceForTheSameStay(bool whileWaiting)
{
    const CheckInRecord stay = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    const CheckInRecord other = Open(2, kToday.AddDays(-1), Money::FromCents(7000));
    const auto deskB = Connect();
    bool held = false;
    QString claimedByB;
    const auto bCloses = [&] {
        CheckInRecord read;
        ASSERT_EQ(deskB->LoadStay(m_state.hotelId, stay.checkInId, read), kNoError);
        CheckInRecord closing = read;
        closing.checkOutDate = kNow;
        closing.checkOutUserId = 8;
        closing.documents[0].file = claimedByB;
        if (!held) {
            ASSERT_EQ(deskB->BeginTransaction(), kNoError);
        }
        EXPECT_EQ(deskB->CheckOutStays(m_state.hotelId, {read}, {closing}), kNoError) << deskB->LastError().toStdString();
        EXPECT_EQ(deskB->CommitTransaction(), kNoError);
        held = false;
    };
    const auto holdThenYes = HoldStaysLockThenYes(*deskB, held);
    const auto bClaimsThenYes = [&](QDialog* box) {
        DocumentRecord record;
        claimedByB = IssueDocumentFile(m_state.dataFolder, DocumentKind::kReceipt, kToday.Year(),
                                       NextReceiptNumber(m_state.dataFolder, kToday.Year()), record);
        if (whileWaiting) {
            holdThenYes(box);
            return;
        }
        bCloses();
        PressButton(box, QMessageBox::Yes);
    };
    AtFirstWait closesWhileAWaits(bCloses);
    if (whileWaiting)
        Db().SetBusyWaitObserver(&closesWhileAWaits);
    {
        ModalScript answers({Accounts(1), bClaimsThenYes, ModalScript::Ok()});
        CheckOutRoom(stay.roomId);
        EXPECT_EQ(answers.Boxes(), (QStringList{LoadResString(2139), LoadResString(60105)}));
    }
    Db().SetBusyWaitObserver(nullptr);
    if (held)
        deskB->RollbackTransaction();
    if (whileWaiting) {
        EXPECT_GE(closesWhileAWaits.asked, 1) << "desk A waited for desk B's lock";
    }
    EXPECT_EQ(claimedByB, Receipt(1));
    EXPECT_EQ(Stored(stay.checkInId).documents[0].file, Receipt(1));
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), QStringList{Receipt(1)});
    EXPECT_TRUE(m_previewed.isEmpty());
    {
        ModalScript answers({Accounts(1), ModalScript::Yes()});
        CheckOutRoom(other.roomId);
    }
    EXPECT_EQ(Stored(other.checkInId).documents[0].file, Receipt(2));
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), (QStringList{Receipt(1), Receipt(2)}));
}

TEST_P(CheckOutCloseTest, TheReceiptOfACloseThatLostTheRaceForTheSameStayIsNotLeftBehind)
{
    LoseTheRaceForTheSameStay(false);
}

// The same with B's close made while A's waits for B's lock. SQLite only: on PostgreSQL A's waiting close
// holds the stay's row, which B's close, run here on A's thread, could only take once A gave up.
TEST_P(CheckOutCloseTest, TheReceiptOfACloseThatLostTheRaceWhileWaitingForTheLockIsNotLeftBehind)
{
    if (GetParam() != DbBackend::kSqlite)
        GTEST_SKIP() << "B's close would wait on A's thread for the row A's waiting close holds";
    LoseTheRaceForTheSameStay(true);
}

INSTANTIATE_DB_TEST(CheckOutCloseTest);

}  // namespace
}  // namespace lodgix
