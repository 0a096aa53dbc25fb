// The documents a check-out kept for its stay when its close was not taken: found again from the documents'
// folder and the catalog, which every desk shares, so that the stay's repeat issues them again under their
// numbers whichever desk makes it and after any restart of the program.
#include "checkoutcommandtest.h"
#include "replycuttingproxy.h"

namespace lodgix {
namespace {

class CheckOutKeptTest : public CheckOutCommandTest {
protected:
    void SetUp() override
    {
        CheckOutCommandTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RoomRecord room;
        room.id = 4;
        room.label = QStringLiteral("104");
        room.extension = 4;
        ASSERT_EQ(Db().InsertRoom(m_state.hotelId, room, &room.id), kNoError);
        m_state.rooms.push_back(room);
        m_state.roomCount = static_cast<int>(m_state.rooms.size());
    }

    // Another front desk, or this one after the program was closed and started again: nothing of the
    // earlier commands in memory, a connection of its own to the same catalog and documents' folder.
    struct Desk {
        LodgixState state;
        std::unique_ptr<StayBilling> billing;
        std::unique_ptr<DeskServices> services;
        std::unique_ptr<StoredRowsHost> host;
    };
    std::unique_ptr<Desk> NewDesk()
    {
        auto desk = std::make_unique<Desk>();
        LodgixState& state = desk->state;
        state.hotelId = m_state.hotelId;
        state.rooms = m_state.rooms;
        state.roomCount = m_state.roomCount;
        state.seasons = m_state.seasons;
        state.currentOperator = m_state.currentOperator;
        state.dataFolder = m_state.dataFolder;
        state.database = Connect();
        desk->billing = std::make_unique<StayBilling>(*state.database, state.hotelId, state.rooms, state.rating,
                                                      state.hotelSettings);
        desk->billing->SetClock([] { return kNow; });
        desk->services = std::make_unique<DeskServices>(
            DeskServices{*state.database, state.hotelId, state.rooms, *desk->billing, [] { return kNow; }, {}, {}, {}});
        desk->host = std::make_unique<StoredRowsHost>(state);
        return desk;
    }

    // A check-out of the room's stay with one receipt at the desk (this one when none), running `arm` (when
    // given) as the clerk confirms.
    void CheckOutRoom(int room, const std::function<void()>& arm = {}, Desk* desk = nullptr)
    {
        CheckOutHooks hooks;
        hooks.documentData =
            ScriptedDocumentData({{DocumentKind::kReceipt, m_guest, QStringLiteral("Contanti")}}, nullptr);
        hooks.roomBill = [&](std::vector<BillLine>&, DocumentLineCounts&, const CheckInRecord&, QWidget*) {
            if (arm)
                arm();
            return true;
        };
        if (!desk) {
            m_host->room = room;
            Command(hooks).Run();
            return;
        }
        desk->host->room = room;
        hooks.printDocuments = [this](const QStringList& files) { m_previewed << files; };
        CCheckOutCommand(desk->state, *desk->services, *desk->billing, *desk->host, std::move(hooks)).Run();
    }

    // The check-out of the room refused by the database as it closes the stay: its receipt kept.
    void RefusedCheckOut(int room)
    {
        const QString stays = HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId);
        RefuseWrites(stays, "UPDATE");
        ModalScript answers({Accounts(1), ModalScript::Yes(), ModalScript::Ok(), ModalScript::Ok()});
        CheckOutRoom(room);
        AllowWrites(stays, "UPDATE");
        ASSERT_EQ(answers.Boxes().size(), 3) << answers.Boxes().join(u'|').toStdString();
        EXPECT_TRUE(answers.Boxes()[1].startsWith(LoadResString(2146)));
        EXPECT_TRUE(answers.Boxes()[2].startsWith(LoadResString(60125).section(u'%', 0, 0)));
    }

    CheckInRecord Stored(int checkInId)
    {
        CheckInRecord stay;
        EXPECT_EQ(Connect()->LoadStay(m_state.hotelId, checkInId, stay), kNoError);
        return stay;
    }

    // The stay closed as another desk (or an older program) would, naming the document given.
    void CloseElsewhere(CHotelDatabase& desk, int checkInId, const QString& file)
    {
        const QString sql = QStringLiteral("UPDATE %1 SET CheckOutDate='2027-03-10 09:30:00', CheckOutUserID=9, "
                                           "FileDocumento='%2' WHERE CheckInID=%3")
                                .arg(HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId), file)
                                .arg(checkInId);
        ASSERT_EQ(desk.OpenRecordset(sql), kNoError) << desk.LastError().toStdString();
        desk.CloseRecordset();
    }

    static QString Receipt(int number) { return DocumentFileName(DocumentKind::kReceipt, kToday.Year(), number); }
};

// A check-out whose close is not known (the connection lost as the commit was asked, the database away for
// the read-back; on SQLite a close the database refused) keeps receipt 1 for the stay. The program is then
// started again (or the clerk goes to another desk): the stay's repeat issues receipt 1 again, and the next
// stay takes receipt 2. Every receipt is named by one stay; none is left over, none skipped.
TEST_P(CheckOutKeptTest, AKeptReceiptIsIssuedAgainByTheStaysRepeatAfterARestart)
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
    const CheckInRecord first = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    const CheckInRecord next = Open(2, kToday.AddDays(-1), Money::FromCents(7000));
    if (postgres) {
        ModalScript answers({Accounts(1), ModalScript::Yes(), ModalScript::Ok()});
        CheckOutRoom(first.roomId, [&] {
            relay->Arm(ReplyCuttingProxy::Change::kCommitRequest);
            relay->RefuseNewConnections(true);
        });
        relay->RefuseNewConnections(false);
        ASSERT_EQ(answers.Boxes().size(), 2) << answers.Boxes().join(u'|').toStdString();
        EXPECT_TRUE(answers.Boxes()[1].startsWith(LoadResString(60123).arg(QStringLiteral("1 / 2027"))));
    } else {
        RefusedCheckOut(first.roomId);
    }
    ASSERT_EQ(DocumentFiles(m_state.dataFolder), QStringList{Receipt(1)});
    EXPECT_FALSE(Stored(first.checkInId).checkOutDate.IsValid());
    EXPECT_EQ(ReadDocument(m_state.dataFolder, Receipt(1)).checkInId, first.checkInId) << "the receipt names its stay";

    const auto restarted = NewDesk();
    m_previewed.clear();
    {
        ModalScript answers({Accounts(1), ModalScript::Yes()});
        CheckOutRoom(first.roomId, {}, restarted.get());
        EXPECT_EQ(answers.Boxes(), QStringList{LoadResString(2139)});
    }
    EXPECT_EQ(m_previewed, QStringList{Receipt(1)});
    EXPECT_EQ(Stored(first.checkInId).documents[0].file, Receipt(1));
    {
        ModalScript answers({Accounts(1), ModalScript::Yes()});
        CheckOutRoom(next.roomId, {}, restarted.get());
    }
    EXPECT_EQ(Stored(next.checkInId).documents[0].file, Receipt(2));
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), (QStringList{Receipt(1), Receipt(2)}));
    const DocumentRecord reissued = ReadDocument(m_state.dataFolder, Receipt(1));
    EXPECT_EQ(reissued.number, QStringLiteral("1 / 2027"));
    EXPECT_EQ(reissued.checkInId, first.checkInId);
}

// Desk A keeps receipt 1 for stay S; desk B repeats S's check-out and closes it with receipt 1. Desk A keeps
// receipt 2 for stay U, and U is then closed at another desk with a receipt of its own (3), as an older
// program would. Desk A's next check-out, of stay T, takes receipt 4: neither the receipt S's close names
// nor the one U kept goes to T, and the kept one is left as it was.
TEST_P(CheckOutKeptTest, AReceiptKeptForAStayCheckedOutMeanwhileAtAnotherDeskGoesToNoOtherStay)
{
    const CheckInRecord s = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    const CheckInRecord t = Open(2, kToday.AddDays(-1), Money::FromCents(7000));
    const CheckInRecord u = Open(3, kToday.AddDays(-1), Money::FromCents(6000));
    RefusedCheckOut(s.roomId);
    RefusedCheckOut(u.roomId);
    ASSERT_EQ(DocumentFiles(m_state.dataFolder), (QStringList{Receipt(1), Receipt(2)}));

    const auto deskB = NewDesk();
    {
        ModalScript answers({Accounts(1), ModalScript::Yes()});
        CheckOutRoom(s.roomId, {}, deskB.get());
        EXPECT_EQ(answers.Boxes(), QStringList{LoadResString(2139)});
    }
    EXPECT_EQ(Stored(s.checkInId).documents[0].file, Receipt(1));
    DocumentRecord own;
    own.checkInId = u.checkInId;
    ASSERT_EQ(IssueDocumentFile(m_state.dataFolder, DocumentKind::kReceipt, kToday.Year(), 3, own), Receipt(3));
    CloseElsewhere(*deskB->state.database, u.checkInId, Receipt(3));
    const DocumentRecord keptForU = ReadDocument(m_state.dataFolder, Receipt(2));

    // Back at desk A.
    {
        ModalScript answers({Accounts(1), ModalScript::Yes()});
        CheckOutRoom(t.roomId);
        EXPECT_EQ(answers.Boxes(), QStringList{LoadResString(2139)});
    }
    EXPECT_EQ(Stored(t.checkInId).documents[0].file, Receipt(4));
    EXPECT_EQ(Stored(s.checkInId).documents[0].file, Receipt(1));
    EXPECT_EQ(Stored(u.checkInId).documents[0].file, Receipt(3));
    EXPECT_EQ(ReadDocument(m_state.dataFolder, Receipt(2)), keptForU) << "U's kept receipt left as it was";
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), (QStringList{Receipt(1), Receipt(2), Receipt(3), Receipt(4)}));
}

// Desk A repeats stay S's check-out with its kept receipt 1 and waits for the stays' lock, which desk B
// holds: B closes S, naming receipt 1 as its own repeat would, and lets go. A's close is refused, and A
// reads S back: closed, naming A's receipt, but not by A's close (another moment, another operator). A
// says the stay was checked out elsewhere and neither previews the receipt nor takes the check-out as its
// own.
TEST_P(CheckOutKeptTest, AKeptReceiptNamedByAnotherDesksCloseIsNotTakenForThisDesksClose)
{
    const CheckInRecord s = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    RefusedCheckOut(s.roomId);
    const auto deskB = Connect();
    bool held = false;
    const auto holdThenYes = HoldStaysLockThenYes(*deskB, held);
    AtFirstWait closeAtB([&] {
        CloseElsewhere(*deskB, s.checkInId, Receipt(1));
        EXPECT_EQ(deskB->CommitTransaction(), kNoError);
        held = false;
    });
    Db().SetBusyWaitObserver(&closeAtB);
    m_previewed.clear();
    ModalScript answers({Accounts(1), holdThenYes, ModalScript::Ok(), ModalScript::Ok()});
    CheckOutRoom(s.roomId);
    Db().SetBusyWaitObserver(nullptr);
    if (held) {
        ASSERT_EQ(deskB->RollbackTransaction(), kNoError);
    }

    EXPECT_GE(closeAtB.asked, 1) << "desk A waited for desk B's lock";
    ASSERT_EQ(answers.Boxes().size(), 2) << answers.Boxes().join(u'|').toStdString();
    EXPECT_TRUE(answers.Boxes()[1].startsWith(LoadResString(60105))) << answers.Boxes()[1].toStdString();
    EXPECT_TRUE(m_previewed.isEmpty());
    const CheckInRecord stored = Stored(s.checkInId);
    EXPECT_EQ(stored.checkOutUserId, 9);
    EXPECT_EQ(stored.documents[0].file, Receipt(1));
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), QStringList{Receipt(1)});
}

INSTANTIATE_DB_TEST(CheckOutKeptTest);

}  // namespace
}  // namespace lodgix
