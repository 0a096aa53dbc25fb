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
// check-out numbered after it); one it never committed gives its number back; one it cannot ask about
// keeps its documents and tells the clerk to check the stay. On SQLite, where no reply is lost, a close the
// database refused gives its number back.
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
        QString told;       // the message after the confirmation, or only its start (2146 names its cause)
    };
    const QString unknown = LoadResString(60123);
    std::vector<Case> cases;
    if (postgres) {
        cases.push_back({"committed, its reply lost", Cut::kReply, false, true, {Receipt(1)}, {}});
        cases.push_back({"connection lost as the commit was asked", Cut::kRequest, false, false, {Receipt(1)},
                         LoadResString(2146)});
        cases.push_back({"committed, its reply lost, the database away for the read-back", Cut::kReply, true, true,
                         {Receipt(1), Receipt(2)}, unknown.arg(QStringLiteral("2 / 2027"))});
    }
    cases.push_back({"close refused by the database", Cut::kRefusedWrite, false, false,
                     postgres ? QStringList{Receipt(1), Receipt(2)} : QStringList{}, LoadResString(2146)});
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
        if (c.told.isEmpty()) {
            EXPECT_EQ(answers.Boxes(), boxes);
        } else {
            ASSERT_EQ(answers.Boxes().size(), 2) << answers.Boxes().join(u'|').toStdString();
            EXPECT_TRUE(answers.Boxes()[1].startsWith(c.told)) << answers.Boxes()[1].toStdString();
        }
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

    // The stay left open is checked out: it takes the number after the documents kept, and no number names
    // two stays.
    const std::vector<CheckInRecord> open = Stays(true);
    ASSERT_EQ(open.size(), 1u);
    m_previewed.clear();
    ModalScript answers({Accounts(1), ModalScript::Yes()});
    CheckOutRoom(open.front().roomId);
    EXPECT_EQ(answers.Boxes(), QStringList{LoadResString(2139)});
    EXPECT_EQ(m_previewed, QStringList{Receipt(postgres ? 3 : 1)});
    QStringList named;
    for (const CheckInRecord& closed : Stays(false))
        named << closed.documents[0].file;
    named.sort();
    EXPECT_EQ(named, DocumentFiles(m_state.dataFolder));
    EXPECT_EQ(named.size(), postgres ? 3 : 1);
}

// Desk B holds the stays' write lock when desk A confirms its check-out. While A waits for it, A's
// documents are already in the folder, whole, under temporary names, and no number is claimed: under the
// lock A only gives them their names. Once B lets go, A's receipt is number 1 and no temporary file is left.
TEST_P(CheckOutCloseTest, TheDocumentsAreWrittenBeforeTheCloseWaitsForTheStaysLock)
{
    const CheckInRecord stay = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    const auto deskB = Connect();
    bool held = false;
    const auto holdThenYes = HoldStaysLockThenYes(*deskB, held);
    QStringList whileWaiting;
    qint64 preparedSize = -1;
    QStringList numberedWhileWaiting;
    std::optional<DocumentRecord> prepared;
    AtFirstWait look([&] {
        const QDir folder(m_state.dataFolder);
        whileWaiting = folder.entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
        numberedWhileWaiting = DocumentFiles(m_state.dataFolder);
        if (whileWaiting.size() == 1) {
            QFile file(folder.filePath(whileWaiting.front()));
            if (file.open(QIODevice::ReadOnly)) {
                preparedSize = file.size();
                prepared = DocumentRecord::Decode(file.readAll());
            }
        }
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
    ASSERT_EQ(whileWaiting.size(), 1) << "the receipt written before the wait";
    EXPECT_EQ(preparedSize, DocumentRecord::kSize);
    EXPECT_TRUE(numberedWhileWaiting.isEmpty()) << "no number claimed outside the lock";
    ASSERT_TRUE(prepared.has_value());
    EXPECT_EQ(prepared->guestName, QStringLiteral("Mario Rossi"));
    EXPECT_EQ(prepared->number, QStringLiteral("1 / 2027"));
    EXPECT_EQ(answers.Boxes(), QStringList{LoadResString(2139)});
    EXPECT_EQ(m_previewed, QStringList{Receipt(1)});
    EXPECT_EQ(QDir(m_state.dataFolder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
              QStringList{});
    EXPECT_EQ(Stored(stay.checkInId).documents[0].file, Receipt(1));
}

INSTANTIATE_DB_TEST(CheckOutCloseTest);

}  // namespace
}  // namespace lodgix
