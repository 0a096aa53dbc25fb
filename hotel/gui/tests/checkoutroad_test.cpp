// The check-out's whole road through the real engine, on each backend: Pultex in simulation with Simulvex
// as the PBX, the front-desk view in this process. A room whose extension has index 1 and is dialled as 202
// is checked in with outside calls, gets a wake-up call and places a call; its check-out in two accounts
// switches both off on the PBX, issues the two documents with the call's rated price and closes the stay.
// A close that the database refuses leaves the PBX, the stay and the data folder as they were.
#include "callcost.h"
#include "callrating.h"
#include "checkindlg.h"
#include "checkoutdlg.h"
#include "checkouttest.h"
#include "companyrecord.h"
#include "consolesuite.h"
#include "defaultprefixgroups.h"
#include "defaultrules.h"
#include "defaulttariffs.h"
#include "extensionswitches.h"
#include "guestrecord.h"
#include "hotelcolumns.h"
#include "hoteltablesetup.h"
#include "language.h"
#include "loggedcallreader.h"
#include "lodgixprinting.h"
#include "lodgixstate.h"
#include "lodgixview.h"
#include "numericedit.h"
#include "pbxobjecttype.h"
#include "roombilldlg.h"
#include "runcommand.h"
#include "staybilling.h"
#include "stringtable.h"
#include "waitfor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cmath>

namespace lodgix {
namespace {

// PBX index shared by the room record, the engine reads and the logged-call filter; the room is
// put on this PBX and every check on the PBX reads back from it.
constexpr std::uint8_t kPbx = 0;
constexpr int kExtension = 1;  // dialled as 202: three extensions numbered from 201
// The engine stores a room's calls under the number that dials the extension, not under its index.
// This is why the call filter uses this number while the programming reads use kExtension.
constexpr int kExtensionNumber = 202;
const QString kDialled = QStringLiteral("0612345678");

// Runs pdftotext with -layout and "-" as output, so the text comes back on stdout, and waits up to
// 30 seconds. If the tool is missing or fails, the result is an empty string, and the content
// checks on it fail instead of stopping the run.
QString PdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Each test starts its own console suite in simulation and creates a fresh hotel in the catalog of
// the chosen backend. The view then runs its commands over that hotel in this process.
class CheckOutRoadTest : public ::testing::TestWithParam<DbBackend> {
protected:
    void SetUp() override
    {
        QString skipReason;
        // A backend with no test database settings is skipped, not failed.
        if (!TestDatabaseSettings(GetParam(), m_settings, skipReason))
            GTEST_SKIP() << skipReason.toStdString();
        ASSERT_TRUE(m_suite.IsValid());
        const QString failure =
            m_suite.StartInSimulation({QStringLiteral("set extensions 3"), QStringLiteral("set lines 2")}, m_settings);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        // Set only once the simulation is up, so TearDown stops the console only when there is one
        // to stop.
        m_started = true;
        // The texts checked later ("Spesa telefonica", "RICEVUTA FISCALE", "TOTALE") are the
        // Italian ones.
        SetLanguage(kLanguageItalian);

        m_state.database = std::make_unique<CHotelDatabase>(m_suite.CatalogParameters(m_settings));
        CHotelDatabase& db = *m_state.database;
        ASSERT_EQ(db.Connect(QString()), kNoError);
        ASSERT_EQ(db.EnsureGlobalTable(HotelTable::kOperators), kNoError);
        ASSERT_EQ(CreateMasterTables(db), kNoError) << db.LastError().toStdString();
        ASSERT_EQ(db.EnsureGlobalTable(HotelTable::kHotelConfiguration), kNoError);
        HotelRecord hotel;
        // The catalog of a shared server keeps the hotels and companies of earlier runs: names of this run.
        hotel.name = QStringLiteral("Hotel ") + m_run;
        // InsertHotel writes the new hotel's id into m_state.hotelId, and every later table and
        // record uses that id.
        ASSERT_EQ(db.InsertHotel(hotel, 0, m_state.hotelId), kNoError);
        ASSERT_EQ(CreateHotelTables(db, m_state.hotelId), kNoError) << db.LastError().toStdString();
        ASSERT_EQ(db.RecreateRoomTable(m_state.hotelId), kNoError);
        RoomRecord room;
        room.label = QStringLiteral("12");
        room.pbx = kPbx;
        room.extension = kExtension;
        room.vat = VatRate::FromHundredths(1000);
        // Each season gets the same overnight price of 6000 cents. The receipt's single line is
        // therefore 60.00 whichever season today falls in.
        for (const Season season : {Season::kLow, Season::kMedium, Season::kHigh})
            room.prices.Price(season, Treatment::kOvernight) = Money::FromCents(6000);
        ASSERT_EQ(db.InsertRoom(m_state.hotelId, room), kNoError);
        // Read back because the stored room's id is assigned by the database; it is kept in
        // m_roomId for every selection and load.
        ASSERT_EQ(db.LoadRooms(m_state.hotelId, m_state.rooms), kNoError);
        ASSERT_EQ(m_state.rooms.size(), 1u);
        m_roomId = m_state.rooms[0].id;
        m_state.roomCount = 1;
        m_state.currentOperator = {QStringLiteral("mario"), true, 3};
        ASSERT_TRUE(m_folder.isValid());
        m_state.dataFolder = m_folder.path() + u'/';
        ASSERT_TRUE(MarkDocumentsFolder(m_state.dataFolder));
        m_state.seasons = SeasonTable::Defaults();
        SetDefaultPrintSettings(m_state.printSettings);  // as start-up leaves them without a settings file
        // The view rates calls from m_state.rating, and the test rates the logged call from this
        // same configuration. The invoice's phone price and the expected price therefore come from
        // the same tariffs.
        RatingConfiguration& rating = m_state.rating;
        BuildDefaultPrefixGroups(QStringLiteral("06"), QStringLiteral("Roma"), rating.prefixGroups);
        BuildDefaultTariffs(rating.tariffs, rating.variations);
        BuildDefaultRules(rating.rules, rating.prefixGroups);
        rating.tariffs.tariffs[TariffTable::kPulseTariff].pulseCost = 0.12;
        rating.tariffs.tariffs[TariffTable::kPulseTariff].answerCharge = 0.05;
        // The view's own engine client, on the suite's request port. The test's PBX reads go
        // through separate clients made by Engine().
        m_state.engine = std::make_unique<CEngineClient>("127.0.0.1", m_suite.Ports().requestPort);
        m_state.extensions.LoadPbxTables(db, m_state.roomCount);
        m_state.extensions.LoadExtensionStates(db, m_state.hotelId, m_state.rooms);
        // The room's extension must be known to the extension tables, or the check-in and
        // check-out would have no extension to switch.
        ASSERT_TRUE(m_state.extensions.RoomAt(0).valid);

        // The check-in dialog takes its main guest from the registry.
        GuestRecord guest;
        guest.name = QStringLiteral("Rossi ") + m_run;
        guest.dateOfBirth = QDate(1970, 1, 1);
        int guestId = 0;
        ASSERT_EQ(db.InsertGuest(guest, guestId), kNoError);
        CompanyRecord company;
        company.companyName = m_companyName;
        // The run's millisecond timestamp cut to 11 characters, so each run's company has a VAT
        // number no earlier run in a shared catalog has used.
        company.vatNumber = m_run.right(11);
        company.taxCode = m_run;
        ASSERT_EQ(db.InsertCompany(company, m_company), kNoError);

        m_view = std::make_unique<CLodgixView>(m_state);
        // The view has to be initialised before any cell is selected or any command is run on it.
        m_view->OnInitialUpdate();
    }

    void TearDown() override
    {
        // The view was built over m_state, so it is destroyed before the state is shut down.
        m_view.reset();
        m_state.Shutdown();
        if (m_started) {
            EXPECT_EQ(m_suite.StopConsole(), 0);
        }
    }

    // A new client for each read, so checks on the PBX do not share the view's connection.
    CEngineClient Engine() const { return CEngineClient("127.0.0.1", m_suite.Ports().requestPort); }
    int OutsideCallsOnPbx()
    {
        ProgrammingRecord record{};
        // Reads the extension's programming record from the PBX itself, not from the database. The
        // byte is 1 after a check-in with outside calls and 0 after the check-out switched them
        // off.
        EXPECT_EQ(Engine().ReadProgrammation(kPbx, kObjectExtension, kExtension, record, kPbxRequestSeconds), kNoError);
        return record[kOutsideCallsByte];
    }
    int WakeUpModeOnPbx()
    {
        // The wake-up mode as the PBX holds it: 2 once the scripted wake-up has been sent, 0 after
        // the check-out.
        WakeUpBytes onPbx{};
        EXPECT_EQ(Engine().ReadWakeUp(kPbx, kExtension, onPbx, kPbxRequestSeconds), kNoError);
        return onPbx[kWakeUpModeByte];
    }

    // Checks the room in for one night today with outside calls, through the view's command and the real
    // check-in dialog; then sets a single wake-up call at 07:30.
    void CheckIn()
    {
        // The guest arrived a minute ago: the calls from the room start after the check-in moment.
        m_view->SetClock([] { return QDateTime::currentDateTime().addSecs(-60); });
        m_view->SelectCell(m_roomId, m_view->Today().Day());
        // Check-out is offered only on an occupied room, so it must be disabled before the
        // check-in.
        EXPECT_FALSE(m_view->IsCommandEnabled(CCheckOutCommand::kCommandId)) << "a free room";
        ModalScript script({[](QDialog* dialog) {
                                auto treatment = dialog->findChild<QComboBox*>(QString::number(CCheckInDlg::kTreatment));
                                treatment->setCurrentIndex(0);  // overnight only, priced from the room
                                // setCurrentIndex does not emit activated, a signal Qt sends only
                                // on user interaction. It is emitted here so the dialog reacts as
                                // it would to a clerk's choice.
                                emit treatment->activated(0);
                                auto nights = dialog->findChild<CNumericEdit*>(QString::number(CCheckInDlg::kNights));
                                nights->setText(QStringLiteral("1"));
                                // Return is sent to the nights field as a clerk would press it
                                // after typing the value.
                                QTest::keyClick(nights, Qt::Key_Return);
                                dialog->findChild<QCheckBox*>(QString::number(CCheckInDlg::kCityCalls))->setChecked(true);
                                dialog->findChild<QPushButton*>(QString::number(CCheckInDlg::kOk))->click();
                            },
                            ModalScript::Yes()});
        ASSERT_TRUE(RunCommand(*m_view, 32788));
        // Every scripted answer must have been used: the dialog and its confirmation box both
        // appeared.
        ASSERT_EQ(script.Left(), 0);
        std::vector<CheckInRecord> open;
        ASSERT_EQ(m_state.database->LoadCheckIns(m_state.hotelId, m_roomId, open), kNoError);
        ASSERT_EQ(open.size(), 1u);
        // The stored check-in moment becomes the start of the logged-call filter. The view's clock
        // runs 60 seconds behind, so the room's call falls after it.
        m_checkInMoment = open[0].checkInDate;
        StoredWakeUp asRead;
        ASSERT_EQ(ReadRoomWakeUp(*m_state.database, m_state.extensions, 0, asRead), kNoError);
        // The wake-up is sent with the bytes given here and not with what was read. The length
        // argument of 5 keeps the trailing zero byte, which a plain C string would drop.
        ASSERT_EQ(SendWakeUp(*m_state.engine, *m_state.database, m_state.extensions, 0, asRead,
                             QByteArray("\x01\x02\x07\x1e\x00", 5)),
                  kNoError);
    }

    // The check-out of the selected room through the view's command and the program's dialogs: two
    // accounts, a receipt to the main guest paid in cash and an invoice to the company paid by transfer, the
    // phone line moved to the invoice in the room bill; each preview shown is printed to a PDF of
    // `previews`, in turn. The message boxes shown are kept.
    void CheckOut(QStringList previews)
    {
        m_view->SelectCell(m_roomId, m_view->Today().Day());
        ASSERT_TRUE(m_view->IsCommandEnabled(CCheckOutCommand::kCommandId));
        // Controls are found by object names made from their dialog ids, so a button that is
        // renamed makes findChild return null here.
        const auto press = [](QDialog* dialog, int id) {
            dialog->findChild<QPushButton*>(QString::number(id))->click();
        };
        // Answers in the order the dialogs come: the account count, the first account's data as
        // offered, the second account's data, its confirmation, the room bill and the final
        // confirmation. After these come one answer for each preview.
        std::deque<ModalScript::Answer> answers{
            Accounts(2),
            [press](QDialog* dialog) { press(dialog, CCheckOutDlg::kOk); },
            [this, press](QDialog* dialog) {
                dialog->findChild<QComboBox*>(QString::number(CCheckOutDlg::kType))
                    ->setCurrentIndex(CCheckOutDlg::kInvoiceIndex);
                auto company = dialog->findChild<QComboBox*>(QString::number(CCheckOutDlg::kCompany));
                // The company is chosen by the id kept as item data. If the id is absent, findData
                // returns -1 and the selection is cleared.
                company->setCurrentIndex(company->findData(m_company));
                dialog->findChild<QComboBox*>(QString::number(CCheckOutDlg::kPayment))
                    ->setCurrentIndex(CCheckOutDlg::kOtherPayment);
                auto payment = dialog->findChild<QLineEdit*>(QString::number(CCheckOutDlg::kPaymentText));
                payment->setText(QStringLiteral("Bonifico"));
                press(dialog, CCheckOutDlg::kOk);
            },
            ModalScript::Yes(),  // the last document's data confirmed
            [press](QDialog* dialog) {
                auto list = dialog->findChild<QTreeWidget*>(QString::number(CRoomBillDlg::kLists[0]));
                // The phone line exists only when the room has a priced call. With none, the move
                // is still pressed with nothing selected, and the bill is confirmed as it stands.
                const auto phone = list->findItems(LoadResString(StayBilling::kPhoneLineString), Qt::MatchExactly);
                if (!phone.isEmpty())
                    phone.front()->setSelected(true);
                press(dialog, CRoomBillDlg::kMoveRight[0]);
                press(dialog, CRoomBillDlg::kConfirm);
            },
            ModalScript::Yes(),  // the check-out confirmed for good
        };
        for (const QString& name : previews)
            answers.push_back([this, path = m_folder.filePath(name)](QDialog* dialog) {
                // Each preview is printed to its own PDF through the view's printer, in the order
                // the previews open, and is then closed as accepted.
                QPrinter& printer = m_view->Printing().Printer();
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                m_view->Printing().PrintAll(printer);
                dialog->accept();  // as the preview does after it printed
            });
        if (previews.isEmpty())
            answers.push_back(ModalScript::Ok());
        ModalScript script(std::move(answers));
        EXPECT_TRUE(RunCommand(*m_view, CCheckOutCommand::kCommandId));
        EXPECT_EQ(script.Left(), 0);
        // Lets queued events run before the boxes shown are collected.
        QApplication::processEvents();
        m_boxes = script.Boxes();
    }

    DatabaseSettings m_settings;
    ConsoleSuite m_suite;
    bool m_started = false;
    LodgixState m_state;
    QTemporaryDir m_folder;
    std::unique_ptr<CLodgixView> m_view;
    int m_roomId = 0;
    // A per-run suffix, because a shared server's catalog keeps the hotels, guests and companies
    // of earlier runs.
    const QString m_run = QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString m_companyName = QStringLiteral("Viaggi Sud ") + m_run;
    int m_company = 0;
    OleDate m_checkInMoment;
    QStringList m_boxes;
};

TEST_P(CheckOutRoadTest, ACheckOutInTwoAccountsChargesTheCallAndSwitchesTheExtensionOff)
{
    CheckIn();
    // Check-in with city calls enabled the extension's outside calls on the PBX, and the wake-up
    // was set.
    ASSERT_EQ(OutsideCallsOnPbx(), 1);
    ASSERT_EQ(WakeUpModeOnPbx(), 2);

    // The room's call, stored by the engine under the extension's dialling number, priced alone.
    ASSERT_TRUE(m_suite.PlaceCall(kExtension, 0, kDialled, 125));
    // The filter's end is a day ahead, so a call logged with the PBX's clock slightly ahead still
    // falls inside it.
    const OleDate after = OleDate::Now().AddDays(1);
    LoggedCallFilter filter;
    filter.pbx = kPbx;
    filter.extensionNumber = kExtensionNumber;
    filter.start = &m_checkInMoment;
    filter.end = &after;
    std::vector<LoggedCall> calls;
    int count = -1;
    // Waits up to 20000 ms for the engine to log exactly one call from the extension since the
    // check-in.
    ASSERT_TRUE(WaitFor(
        [&] { return SelectLoggedCalls(*m_state.database, filter, &calls, count) == kNoError && count == 1; }, 20000));
    QByteArray configuration;
    // The PBX's stored system configuration is part of what rating needs.
    ASSERT_EQ(m_state.database->ReadSystemConfiguration(kPbx, configuration), kNoError);
    const RatingConfiguration& rating = m_state.rating;
    const CallRating rated =
        RateLoggedCall(calls[0], configuration, rating.rules, rating.prefixGroups, rating.tariffs, rating.variations);
    ASSERT_EQ(rated.result, kCostDone);
    ASSERT_GT(rated.cost, 0.0);
    // The rated cost is in currency units and is rounded to whole cents. For example, a cost of
    // 0.17 gives llround(17.0) = 17 cents, so a floating-point result like 0.1699999 still becomes
    // 0.17.
    const Money phonePrice = Money::FromCents(std::llround(rated.cost * 100));

    // The guest leaves a few minutes after the call ended (the PBX logs it with its clock at the hang-up).
    const QDateTime leaving = QDateTime::currentDateTime().addSecs(300);
    // The check-out happens 300 seconds later, so the call, logged at its hang-up, comes before
    // the departure.
    m_view->SetClock([leaving] { return leaving; });
    CheckOut({QStringLiteral("receipt.pdf"), QStringLiteral("invoice.pdf")});
    // Only the two confirmations are asked: no errors and no further boxes.
    EXPECT_EQ(m_boxes, (QStringList{LoadResString(2039), LoadResString(2139)}));

    EXPECT_EQ(OutsideCallsOnPbx(), 0);
    EXPECT_EQ(WakeUpModeOnPbx(), 0);

    const QStringList files = DocumentFiles(m_state.dataFolder);
    // The hotel and its data folder are new, so both the receipt and the invoice are number 1 of
    // today's year.
    const QString receiptName = DocumentFileName(DocumentKind::kReceipt, m_view->Today().Year(), 1);
    const QString invoiceName = DocumentFileName(DocumentKind::kInvoice, m_view->Today().Year(), 1);
    EXPECT_EQ(files, (QStringList{invoiceName, receiptName}));
    const DocumentRecord receipt = ReadDocument(m_state.dataFolder, receiptName);
    const DocumentRecord invoice = ReadDocument(m_state.dataFolder, invoiceName);
    // The room's night stayed on the receipt. The phone line was moved to the invoice, which has
    // that line alone at the rated price.
    ASSERT_EQ(receipt.lines.size(), 1u);
    EXPECT_EQ(receipt.lines[0].unitPrice, Money::FromCents(6000));
    ASSERT_EQ(invoice.lines.size(), 1u);
    EXPECT_EQ(invoice.lines[0].description, QStringLiteral("Spesa telefonica"));
    EXPECT_EQ(invoice.lines[0].unitPrice, phonePrice);
    EXPECT_EQ(invoice.companyName, m_companyName);

    std::vector<CheckInRecord> closed;
    ASSERT_EQ(m_state.database->LoadClosedStays(m_state.hotelId, m_view->Today().AddDays(-1), m_view->Today().AddDays(1),
                                                m_roomId, CHotelDatabase::kAnyGuest, closed),
              kNoError);
    ASSERT_EQ(closed.size(), 1u);
    const CheckInRecord& stay = closed[0];
    // The check-out is recorded under the operator set in SetUp.
    EXPECT_EQ(stay.checkOutUserId, 3);
    EXPECT_EQ(stay.endDate, m_view->Today());
    EXPECT_NE(stay.guestIds[0], 0);
    // The stay's documents follow the order of the accounts: the receipt to the main guest in cash
    // first, then the invoice to the company by transfer.
    EXPECT_EQ(stay.documents[0],
              (StayDocument{stay.guestIds[0], receiptName, QStringLiteral("Contanti"), Money::FromCents(6000)}));
    EXPECT_EQ(stay.documents[1], (StayDocument{m_company, invoiceName, QStringLiteral("Bonifico"), phonePrice}));

    // Both documents, previewed one after the other, on paper.
    const QString receiptText = PdfText(m_folder.filePath(QStringLiteral("receipt.pdf")));
    const QString invoiceText = PdfText(m_folder.filePath(QStringLiteral("invoice.pdf")));
    // The printed numbers read "number / year", matching the document file names.
    EXPECT_TRUE(receiptText.contains(QStringLiteral("RICEVUTA FISCALE N. 1 / %1").arg(m_view->Today().Year())))
        << receiptText.toStdString();
    EXPECT_TRUE(receiptText.contains(Money::FromCents(6000).Text()));
    EXPECT_TRUE(receiptText.contains(QStringLiteral("TOTALE")));
    EXPECT_TRUE(invoiceText.contains(QStringLiteral("FATTURA N. 1 / %1").arg(m_view->Today().Year())))
        << invoiceText.toStdString();
    EXPECT_TRUE(invoiceText.contains(QStringLiteral("Spesa telefonica")));
    EXPECT_TRUE(invoiceText.contains(phonePrice.Text()));
    EXPECT_TRUE(invoiceText.contains(QStringLiteral("TOTALE")));
}

TEST_P(CheckOutRoadTest, AFailedCloseKeepsItsDocumentsForTheStayAndLeavesTheStayAndTheExtensionAsTheyWere)
{
    CheckIn();
    ASSERT_EQ(OutsideCallsOnPbx(), 1);
    // The database refuses to close any stay of the hotel.
    const QString table = HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId);
    // A trigger on the stays table aborts any update that sets CheckOutDate, so only the stay's
    // close is refused and earlier writes still succeed. PostgreSQL needs a plpgsql function for
    // the trigger, and both statements go in one string.
    const QString refuse =
        GetParam() == DbBackend::kSqlite
            ? QStringLiteral("CREATE TRIGGER refuse_close BEFORE UPDATE ON %1 WHEN NEW.CheckOutDate IS NOT NULL "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                  .arg(table)
            : QStringLiteral("CREATE OR REPLACE FUNCTION refuse_close() RETURNS trigger AS $$ BEGIN IF "
                             "NEW.CheckOutDate IS NOT NULL THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                             "LANGUAGE plpgsql; CREATE TRIGGER refuse_close BEFORE UPDATE ON %1 FOR EACH ROW "
                             "EXECUTE FUNCTION refuse_close()")
                  .arg(table);
    ASSERT_EQ(m_state.database->OpenRecordset(refuse), kNoError) << m_state.database->LastError().toStdString();
    m_state.database->CloseRecordset();

    // No preview is expected, because a refused close prints nothing.
    CheckOut({});
    // The numbers claimed stay the stay's (another desk may have claimed the next ones), for its repeat.
    const int year = m_view->Today().Year();
    const QString receipt = DocumentFileName(DocumentKind::kReceipt, year, 1);
    const QString invoice = DocumentFileName(DocumentKind::kInvoice, year, 1);
    // After the two confirmations come the refusal and the message naming the two kept numbers, "1
    // / year" for each document.
    EXPECT_EQ(m_boxes, (QStringList{LoadResString(2039), LoadResString(2139), LoadResString(2146),
                                    LoadResString(60125).arg(QStringLiteral("1 / %1, 1 / %1").arg(year))}));
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), (QStringList{invoice, receipt}));
    std::vector<CheckInRecord> open;
    ASSERT_EQ(m_state.database->LoadCheckIns(m_state.hotelId, m_roomId, open), kNoError);
    ASSERT_EQ(open.size(), 1u);
    // The stay stays open and names no document, although both files remain in the data folder.
    EXPECT_TRUE(open[0].documents[0].file.isEmpty());
    // The PBX is left as the check-in set it: outside calls on and the wake-up still set.
    EXPECT_EQ(OutsideCallsOnPbx(), 1);
    EXPECT_EQ(WakeUpModeOnPbx(), 2);
    EXPECT_TRUE(m_view->Printing().Queue().isEmpty()) << "nothing printed";
}

TEST_P(CheckOutRoadTest, AStayCheckedOutMeanwhileIsNotDeletedAndTheRoomsExtensionStaysAsItIs)
{
    CheckIn();
    ASSERT_EQ(OutsideCallsOnPbx(), 1);
    ASSERT_EQ(WakeUpModeOnPbx(), 2);
    // Another desk checked the stay out; this desk's planner still shows it open. The extension's state is
    // now the room's next guest's.
    std::vector<CheckInRecord> open;
    ASSERT_EQ(m_state.database->LoadCheckIns(m_state.hotelId, m_roomId, open), kNoError);
    ASSERT_EQ(open.size(), 1u);
    CheckInRecord closed = open[0];
    closed.checkOutDate = OleDate::Now();
    closed.documents[0].file = DocumentFileName(DocumentKind::kReceipt, m_view->Today().Year(), 1);
    // A second connection to the same catalog, standing for another desk that closes the stay with
    // receipt 1.
    CHotelDatabase other(m_suite.CatalogParameters(m_settings));
    ASSERT_EQ(other.Connect(QString()), kNoError);
    ASSERT_EQ(other.CloseCheckIn(m_state.hotelId, closed), kNoError);

    m_view->SelectCell(m_roomId, m_view->Today().Day());
    // The view was not refreshed, so its planner still shows the stay open and offers the command.
    ASSERT_TRUE(m_view->IsCommandEnabled(32791)) << "the planner's stale copy";
    ModalScript script({ModalScript::Yes(), ModalScript::Ok(), ModalScript::Yes()});
    ASSERT_TRUE(RunCommand(*m_view, 32791));
    // The question and then the message that the stay was already checked out; nothing is switched
    // on the PBX.
    EXPECT_EQ(script.Boxes(), (QStringList{LoadResString(2119) + u'?', LoadResString(60104)}));
    EXPECT_EQ(OutsideCallsOnPbx(), 1);
    EXPECT_EQ(WakeUpModeOnPbx(), 2);
    std::vector<CheckInRecord> stored;
    ASSERT_EQ(m_state.database->LoadClosedStays(m_state.hotelId, m_view->Today().AddDays(-1), m_view->Today().AddDays(1),
                                                m_roomId, CHotelDatabase::kAnyGuest, stored),
              kNoError);
    // The stay closed elsewhere is still there with the document it named, so the command deleted
    // nothing.
    ASSERT_EQ(stored.size(), 1u) << "the closed stay is still there";
    EXPECT_EQ(stored[0].documents[0].file, closed.documents[0].file);
}

// Each test runs on both backends, with the parameter named Sqlite or Postgres in the test names.
INSTANTIATE_TEST_SUITE_P(Databases, CheckOutRoadTest, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return info.param == DbBackend::kSqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
}  // namespace lodgix
