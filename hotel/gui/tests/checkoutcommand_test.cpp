// The check-out command over a real hotel database on each backend: the documents it issues into the data
// folder and what the closed stays keep, alone and by group. The view's part is played by a host over the
// stored rows; the check-out data and room bill dialogs by scripts (checkouttest.h).
#include "checkoutcommandtest.h"

namespace lodgix {
namespace {

TEST_P(CheckOutCommandTest, FourAccountsIssueFourFilesAndFillTheStaysFourDocuments)
{
    const CheckInRecord stay = Open(1, kToday.AddDays(-2), Money::FromCents(8000));
    for (const auto& [name, cents] : {std::pair{"Minibar", 500}, {"Lavanderia", 1250}, {"Parcheggio", 1000}})
        ASSERT_EQ(Db().AddStayService(m_state.hotelId, stay.checkInId, QLatin1String(name), Money::FromCents(cents),
                                      VatRate::FromHundredths(2200), 7),
                  kNoError);
    const std::vector<ScriptedDocument> documents{
        {DocumentKind::kReceipt, m_guest, QStringLiteral("Contanti")},
        {DocumentKind::kInvoice, m_company, QStringLiteral("Bancomat")},
        {DocumentKind::kReceipt, 0, QStringLiteral("Carta di credito")},
        {DocumentKind::kInvoice, m_company + 50, QStringLiteral("Bonifico")},  // a company not in the registry
    };
    const LineMove onePerDocument = [](std::vector<BillLine>&, DocumentLineCounts& counts) { counts.lines = {1, 1, 1, 1}; };

    // Cancel on the second document: nothing issued, the stay open.
    CheckOutHooks cancelled;
    auto script = ScriptedDocumentData(documents, nullptr);
    cancelled.documentData = [&](CheckOutDocumentData& data, QWidget* parent) {
        return data.document < 2 && script(data, parent);
    };
    cancelled.roomBill = ScriptedRoomBill(onePerDocument, nullptr);
    {
        ModalScript cancelScript({Accounts(4)});
        Command(cancelled).Run();
    }
    EXPECT_TRUE(DocumentFiles(m_state.dataFolder).isEmpty());
    EXPECT_EQ(Stays(true).size(), 1u);

    // Another workstation takes receipt 1 while the first document's dialog is open: the receipt is issued
    // as number 2, and the third document, asked as number 2, becomes number 3.
    std::vector<CheckOutDocumentData> seen;
    std::vector<BillLine> shown;
    CheckOutHooks hooks;
    script = ScriptedDocumentData(documents, &seen);
    hooks.documentData = [&](CheckOutDocumentData& data, QWidget* parent) {
        const bool ok = script(data, parent);
        if (data.document == 1) {
            QFile taken(m_state.dataFolder + data.file);
            EXPECT_TRUE(taken.open(QIODevice::WriteOnly));
        }
        return ok;
    };
    hooks.roomBill = ScriptedRoomBill(onePerDocument, &shown);
    ModalScript answers({Accounts(4), ModalScript::Yes(), ModalScript::Ok()});
    ASSERT_TRUE(Command(hooks).CanRun());
    Command(hooks).Run();
    // The clerk is told which numbers were issued instead of the ones shown.
    const QString taken = LoadResString(60120);
    EXPECT_EQ(answers.Boxes(), (QStringList{LoadResString(2139), taken.arg("1 / 2027", "2 / 2027") + u'\n' +
                                                                      taken.arg("2 / 2027", "3 / 2027")}));

    // Each dialog saw its document, the stay's guests and the proposed last night (yesterday).
    ASSERT_EQ(seen.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(seen[static_cast<std::size_t>(k)].document, k + 1);
        EXPECT_EQ(seen[static_cast<std::size_t>(k)].documents, 4);
        EXPECT_EQ(seen[static_cast<std::size_t>(k)].lastNight, kToday.AddDays(-1));
        EXPECT_EQ(seen[static_cast<std::size_t>(k)].guestIds, stay.guestIds);
    }
    ASSERT_EQ(shown.size(), 4u) << "two nights and three services";
    EXPECT_EQ(shown[0].quantity, 2);

    const QStringList issued{QStringLiteral("Recv202700002.psx"), QStringLiteral("Fatt202700001.psx"),
                             QStringLiteral("Recv202700003.psx"), QStringLiteral("Fatt202700002.psx")};
    EXPECT_EQ(m_previewed, issued);
    EXPECT_TRUE(m_shownAlone.isEmpty());
    EXPECT_EQ(DocumentFiles(m_state.dataFolder).size(), 5);

    struct Expected {
        quint8 type;
        const char* number;
        const char* guest;
        const char* company;
        int payer;
    };
    const Expected expected[] = {
        {DocumentRecord::kReceipt, "2 / 2027", "Mario Rossi", "", m_guest},
        {DocumentRecord::kInvoice, "1 / 2027", "Mario Rossi", "Viaggi Sud srl", m_company},
        {DocumentRecord::kReceipt, "3 / 2027", "", "", 0},
        {DocumentRecord::kInvoice, "2 / 2027", "Mario Rossi", "", 0},
    };
    const std::vector<CheckInRecord> closed = Stays(false);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_TRUE(Stays(true).empty());
    const CheckInRecord& done = closed[0];
    EXPECT_EQ(done.checkOutDate, kNow);
    EXPECT_EQ(done.endDate, kToday.AddDays(-1));
    EXPECT_EQ(done.checkOutUserId, 7);
    for (std::size_t k = 0; k < 4; ++k) {
        const DocumentRecord record = ReadDocument(m_state.dataFolder, issued[static_cast<qsizetype>(k)]);
        EXPECT_EQ(record.type, expected[k].type) << k;
        EXPECT_EQ(record.number, QLatin1String(expected[k].number)) << k;
        EXPECT_EQ(record.guestName, QLatin1String(expected[k].guest)) << k;
        EXPECT_EQ(record.companyName, QLatin1String(expected[k].company)) << k;
        EXPECT_EQ(record.paymentType, documents[k].paymentType);
        EXPECT_EQ(record.issued, kNow);
        ASSERT_EQ(record.lines.size(), 1u);
        EXPECT_EQ(record.lines[0], shown[k]);
        const StayDocument& slot = done.documents[k];
        EXPECT_EQ(slot.file, issued[static_cast<qsizetype>(k)]);
        EXPECT_EQ(slot.paymentType, documents[k].paymentType);
        EXPECT_EQ(slot.billId, expected[k].payer) << k;
        EXPECT_EQ(slot.total, shown[k].grossAmount) << k;
    }
    EXPECT_EQ(ReadDocument(m_state.dataFolder, issued[1]).companyTaxCode, QStringLiteral("VGGSUD"));
    EXPECT_EQ(done.documents[0].total, Money::FromCents(16000));
    EXPECT_EQ(m_host->refreshes, 1);
}

TEST_P(CheckOutCommandTest, TheBillIsTheStoredStaysAndAStayChangedMeanwhileIsNotClosed)
{
    const CheckInRecord stay = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    const auto addService = [&](const char* name, int cents) {
        return Db().AddStayService(m_state.hotelId, stay.checkInId, QLatin1String(name), Money::FromCents(cents),
                                   VatRate::FromHundredths(2200), 7);
    };
    ASSERT_EQ(addService("Minibar", 500), kNoError);
    // The planner read the stay with the minibar only.
    m_host->month.emplace();
    ASSERT_EQ(Db().LoadCheckIns(m_state.hotelId, kToday, kToday, CHotelDatabase::kAllRooms, m_host->month->stays), kNoError);
    const auto allInOne = [](std::vector<BillLine>&, DocumentLineCounts&) {};
    const std::vector<ScriptedDocument> receipt{{DocumentKind::kReceipt, m_guest, QStringLiteral("Contanti")}};

    // Each way the stay changes behind the planner's copy: refused with the record-selection text, no
    // document left in the folder, the stay as it was stored.
    struct Change {
        const char* what;
        std::function<void()> beforeRun;  // while the planner shows its copy
        std::function<void()> inBill;     // while the room bill is shown
        QStringList boxes;
    };
    const QString refused = LoadResString(60105);  // changed at another workstation
    const Change changes[] = {
        {"checked out elsewhere",
         [&] {
             CheckInRecord closed = stay;
             closed.checkOutDate = kNow;
             ASSERT_EQ(Connect()->CloseCheckIn(m_state.hotelId, closed), kNoError);
         },
         {},
         {refused}},
        {"a service added after the bill was built",
         {},
         [&] { ASSERT_EQ(addService("Lavanderia", 1200), kNoError); },
         {LoadResString(2139), refused}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        if (change.beforeRun)
            change.beforeRun();
        CheckInRecord expected;
        ASSERT_EQ(Db().LoadStay(m_state.hotelId, stay.checkInId, expected), kNoError);
        CheckOutHooks hooks;
        hooks.documentData = ScriptedDocumentData(receipt, nullptr);
        hooks.roomBill = [&](std::vector<BillLine>&, DocumentLineCounts&, const CheckInRecord&, QWidget*) {
            if (change.inBill)
                change.inBill();
            return true;
        };
        ModalScript answers({Accounts(1), ModalScript::Yes(), ModalScript::Ok()});
        Command(hooks).Run();
        EXPECT_EQ(answers.Boxes(), change.boxes);
        EXPECT_TRUE(DocumentFiles(m_state.dataFolder).isEmpty());
        CheckInRecord after;
        ASSERT_EQ(Db().LoadStay(m_state.hotelId, stay.checkInId, after), kNoError);
        if (!change.inBill) {
            EXPECT_EQ(after, expected);
        }
        EXPECT_TRUE(m_previewed.isEmpty());
        // Back to an open stay for the next case.
        Run(QStringLiteral("UPDATE %1 SET CheckOutDate = NULL WHERE CheckInID = %2")
                .arg(HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId))
                .arg(stay.checkInId));
    }

    // With the laundry stored after the planner was read: billed all the same.
    std::vector<BillLine> shown;
    CheckOutHooks hooks;
    hooks.documentData = ScriptedDocumentData(receipt, nullptr);
    hooks.roomBill = ScriptedRoomBill(allInOne, &shown);
    ModalScript answers({Accounts(1), ModalScript::Yes()});
    Command(hooks).Run();
    EXPECT_EQ(answers.Boxes(), QStringList{LoadResString(2139)});
    QStringList names;
    for (const BillLine& line : shown)
        names << line.description;
    EXPECT_TRUE(names.contains(QStringLiteral("Minibar")) && names.contains(QStringLiteral("Lavanderia"))) << names.join(u',').toStdString();
    ASSERT_EQ(m_previewed.size(), 1);
    const DocumentRecord issued = ReadDocument(m_state.dataFolder, m_previewed[0]);
    EXPECT_EQ(issued.lines.size(), shown.size());
    const std::vector<CheckInRecord> closed = Stays(false);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].documents[0].total, Money::FromCents(8000 + 500 + 1200));
}

// Desk A stops at the room bill; desk B changes the stay (Edit check-in); A confirms. The bill was built
// from the stay as A read it, so the check-out is refused with 60105: no document left, the stay open as B
// stored it.
TEST_P(CheckOutCommandTest, AStayEditedAtAnotherDeskWhileItsBillIsShownIsNotClosed)
{
    const CheckInRecord stay = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    const std::vector<ScriptedDocument> receipt{{DocumentKind::kReceipt, m_guest, QStringLiteral("Contanti")}};
    struct Edit {
        const char* what;
        std::function<void(CheckInRecord& stay)> change;
    };
    const Edit edits[] = {
        {"price and note",
         [](CheckInRecord& edited) {
             edited.dailyPrice = Money::FromCents(8900);
             edited.notes = QStringLiteral("Prezzo concordato");
         }},
        {"one night more", [](CheckInRecord& edited) { edited.endDate = edited.endDate.AddDays(1); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const auto deskB = Connect();
        CheckInRecord storedByB;
        CheckOutHooks hooks;
        hooks.documentData = ScriptedDocumentData(receipt, nullptr);
        hooks.roomBill = [&](std::vector<BillLine>&, DocumentLineCounts&, const CheckInRecord&, QWidget*) {
            CheckInRecord read;
            EXPECT_EQ(deskB->LoadStay(m_state.hotelId, stay.checkInId, read), kNoError);
            storedByB = read;
            edit.change(storedByB);
            EXPECT_EQ(deskB->UpdateReadCheckIn(m_state.hotelId, read, storedByB), kNoError);
            return true;
        };
        const int refreshes = m_host->refreshes;
        ModalScript answers({Accounts(1), ModalScript::Yes(), ModalScript::Ok()});
        Command(hooks).Run();
        EXPECT_EQ(answers.Boxes(), (QStringList{LoadResString(2139), LoadResString(60105)}));
        EXPECT_TRUE(DocumentFiles(m_state.dataFolder).isEmpty());
        EXPECT_TRUE(m_previewed.isEmpty());
        EXPECT_EQ(m_host->refreshes, refreshes + 1) << "the planner shows the stored stay";
        CheckInRecord after;
        ASSERT_EQ(Db().LoadStay(m_state.hotelId, stay.checkInId, after), kNoError);
        EXPECT_FALSE(after.checkOutDate.IsValid());
        EXPECT_EQ(after, storedByB);
    }
}

// Desk B holds the stays' write lock when desk A confirms; A has claimed its receipt 1 and waits. Under
// that lock B adds a service to the stay, then lets go and issues a receipt of its own check-out: number 2.
// (B changes the stay before it lets go: from then on the lock is A's, and B's change would wait for A's
// close.) A's close is refused, and its receipt 1 is kept for the stay, never given back behind B's 2: A's
// repeat issues it again, and the series has each number once, with no gap.
TEST_P(CheckOutCommandTest, ACheckOutRefusedAfterItsNumberWasClaimedKeepsItForTheRepeatAndLeavesNoGap)
{
    const CheckInRecord stay = Open(1, kToday.AddDays(-1), Money::FromCents(8000));
    const auto deskB = Connect();
    CheckOutHooks hooks;
    hooks.documentData =
        ScriptedDocumentData({{DocumentKind::kReceipt, m_guest, QStringLiteral("Contanti")}}, nullptr);
    hooks.roomBill = [](std::vector<BillLine>&, DocumentLineCounts&, const CheckInRecord&, QWidget*) { return true; };
    bool held = false;
    const auto holdThenYes = HoldStaysLockThenYes(*deskB, held);
    QString issuedByB;
    AtFirstWait changeAndIssueAtB([&] {
        EXPECT_EQ(deskB->AddStayService(m_state.hotelId, stay.checkInId, QStringLiteral("Culla"), Money::FromCents(1500),
                                        VatRate::FromHundredths(2200), 7),
                  kNoError);
        EXPECT_EQ(deskB->CommitTransaction(), kNoError);
        held = false;
        DocumentRecord record;
        issuedByB = IssueDocumentFile(m_state.dataFolder, DocumentKind::kReceipt, kToday.Year(),
                                      NextReceiptNumber(m_state.dataFolder, kToday.Year()), record);
    });
    Db().SetBusyWaitObserver(&changeAndIssueAtB);
    {
        ModalScript answers({Accounts(1), holdThenYes, ModalScript::Ok(), ModalScript::Ok()});
        Command(hooks).Run();
        EXPECT_EQ(answers.Boxes(), (QStringList{LoadResString(2139), LoadResString(60105),
                                                LoadResString(60125).arg(QStringLiteral("1 / 2027"))}));
    }
    Db().SetBusyWaitObserver(nullptr);
    if (held)
        deskB->RollbackTransaction();
    EXPECT_GE(changeAndIssueAtB.asked, 1) << "desk A waited for desk B's lock";
    const QString first = DocumentFileName(DocumentKind::kReceipt, kToday.Year(), 1);
    EXPECT_EQ(issuedByB, DocumentFileName(DocumentKind::kReceipt, kToday.Year(), 2));
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), (QStringList{first, issuedByB})) << "A's number kept, not given back";
    {
        CheckInRecord after;
        ASSERT_EQ(Db().LoadStay(m_state.hotelId, stay.checkInId, after), kNoError);
        EXPECT_FALSE(after.checkOutDate.IsValid());
    }

    // A's repeat issues its kept receipt 1 again.
    {
        ModalScript answers({Accounts(1), ModalScript::Yes()});
        Command(hooks).Run();
        EXPECT_EQ(answers.Boxes(), QStringList{LoadResString(2139)});
    }
    EXPECT_EQ(m_previewed, QStringList{first});
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), (QStringList{first, issuedByB}));
    CheckInRecord after;
    ASSERT_EQ(Db().LoadStay(m_state.hotelId, stay.checkInId, after), kNoError);
    EXPECT_TRUE(after.checkOutDate.IsValid());
    EXPECT_EQ(after.documents[0].file, first);
}

TEST_P(CheckOutCommandTest, AGroupOfThreeRoomsClosesEveryRoomAndShowsTheFirstDocument)
{
    GroupRecord group;
    group.name = QStringLiteral("Convegno");
    group.hotelId = m_state.hotelId;
    group.creationDate = kNow;
    for (const int room : {1, 2, 3})
        group.rooms[static_cast<std::size_t>(group.roomCount++)] = room;
    ASSERT_EQ(Db().InsertGroup(0, group), kNoError);
    for (const int room : {1, 2, 3})
        Open(room, kToday, Money::FromCents(5000 + 1000 * room), group.id);
    m_host->room = 2;

    std::vector<BillLine> shown;
    CheckInRecord shownStay;
    CheckOutHooks hooks;
    hooks.documentData = ScriptedDocumentData({{DocumentKind::kReceipt, m_guest, QStringLiteral("Contanti")},
                                               {DocumentKind::kReceipt, 0, QStringLiteral("Bancomat")},
                                               {DocumentKind::kInvoice, m_company, QStringLiteral("Contanti")}},
                                              nullptr);
    hooks.roomBill = ScriptedRoomBill([](std::vector<BillLine>&, DocumentLineCounts& counts) { counts.lines = {1, 1, 1, 0}; },
                                      &shown, &shownStay);
    ModalScript answers({ModalScript::Yes(), ConfirmGroup(), Accounts(3), ModalScript::Yes()});
    Command(hooks).Run();
    EXPECT_EQ(answers.Boxes(), (QStringList{LoadResString(2299) + QStringLiteral(" 'Convegno'\n") +
                                                LoadResString(2300) + u'?',
                                            LoadResString(2139)}));

    // The bill of the three rooms, the selected room's first; the documents named in its stay.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].unitPrice, Money::FromCents(7000));
    EXPECT_EQ(shownStay.roomId, 2);
    EXPECT_EQ(shownStay.documents[0].file, QStringLiteral("Recv202700001.psx"));

    const QStringList issued{QStringLiteral("Recv202700001.psx"), QStringLiteral("Recv202700002.psx"),
                             QStringLiteral("Fatt202700001.psx")};
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), (QStringList{issued[2], issued[0], issued[1]}));
    EXPECT_EQ(m_shownAlone, QStringList{issued[0]});
    EXPECT_TRUE(m_previewed.isEmpty());
    EXPECT_TRUE(Stays(true).empty());
    const std::vector<CheckInRecord> closed = Stays(false);
    ASSERT_EQ(closed.size(), 3u);
    for (const CheckInRecord& stay : closed) {
        EXPECT_EQ(stay.endDate, kToday) << "the stay began today";
        for (int k = 0; k < 3; ++k) {
            const StayDocument& slot = stay.documents[static_cast<std::size_t>(k)];
            EXPECT_EQ(slot.file, issued[k]);
            EXPECT_EQ(slot.total, stay.roomId == 2 ? shown[static_cast<std::size_t>(k)].grossAmount : Money())
                << "amounts in the selected room's stay only";
        }
        EXPECT_EQ(stay.documents[2].billId, m_company);
        EXPECT_TRUE(stay.documents[3].file.isEmpty());
    }
    GroupRecord left;
    ASSERT_EQ(Db().LoadGroup(group.id, left), kNoError);
    EXPECT_EQ(left.roomCount, 0);
}

INSTANTIATE_DB_TEST(CheckOutCommandTest);

}  // namespace
}  // namespace lodgix
