// Receipts and invoices issued at the year's end, through the view's check-out and the program's dialogs:
// each document is numbered in the series of the year it is issued in, whatever nights it bills, and the
// number the check-out data dialog and the room bill show is the one written, or the clerk is told which
// was written instead.
#include "billdatadlg.h"
#include "checkoutdlg.h"
#include "checkouttest.h"
#include "companyrecord.h"
#include "documentedit.h"
#include "guestrecord.h"
#include "language.h"
#include "numericedit.h"
#include "printsettings.h"
#include "roombilldlg.h"
#include "roomserviceoptions.h"
#include "stringtable.h"
#include "viewtestbase.h"
#include "widgettesting.h"

#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>

namespace lodgix {
namespace {

// Runs eight check-outs around a year's end through the view's check-out command, one room per
// case, and checks the number each receipt or invoice is written with against the number the
// dialogs showed. The state's and the view's clocks both read m_now, so the test moves the time
// between steps by assigning m_now. Inside CheckOut, the beforeConfirming hook shifts the time to
// the moment of confirmation while the room bill is still open. At the end, a document from the
// old year is reopened in the new one to check that its number and year stay the same.
constexpr int kRooms = 8;

QDateTime At(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

class CheckOutYearEndTest : public LodgixViewTestBase {
protected:
    void SetUp() override
    {
        HotelPbxTest::SetUp();
        if (IsSkipped())
            return;
        SetLanguage(kLanguageItalian);
        // The PBX's records are there with no calls: the bills have no phone line and ask nothing.
        ListPbxs(1);
        SavePbx(0, ExtensionTables::kNoCapacityLimit);
        m_hotelId = PrepareHotel();
        // Rooms are labelled 101 to 108 on extensions 0 to 7. kRooms must be at least the number
        // of cases, because each case checks out the next unused room.
        for (int n = 1; n <= kRooms; ++n) {
            RoomRecord room;
            room.label = QStringLiteral("10%1").arg(n);
            room.pbx = 0;
            room.extension = n - 1;
            ASSERT_EQ(Db().InsertRoom(m_hotelId, room), kNoError);
        }
        int operatorId = 0;
        ASSERT_EQ(Db().InsertOperator(QStringLiteral("mario"), QStringLiteral("pw"), true, operatorId), kNoError);
        // The lambda reads m_now each time it is called rather than copying it once, so later
        // assignments to m_now change the time the state sees.
        LoadState(m_hotelId, QStringLiteral("mario"), operatorId, [this] { return OleDate::FromDateTime(m_now); });
        LoadPbxTables();
        SetDefaultPrintSettings(m_state.printSettings);
        ASSERT_TRUE(m_folder.isValid());
        m_state.dataFolder = m_folder.path() + u'/';
        ASSERT_TRUE(MarkDocumentsFolder(m_state.dataFolder));
        GuestRecord guest;
        guest.name = QStringLiteral("Mario Rossi");
        guest.dateOfBirth = QDate(1970, 5, 4);
        ASSERT_EQ(Db().InsertGuest(guest, m_guest), kNoError);
        // The company's name is the one the invoice cases expect after the document heading on the
        // room bill.
        CompanyRecord company;
        company.companyName = QStringLiteral("Viaggi Sud srl");
        company.taxCode = QStringLiteral("VGGSUD");
        int companyId = 0;
        ASSERT_EQ(Db().InsertCompany(company, companyId), kNoError);
    }

    // A stay of the room from its first night, checked in at that moment.
    CheckInRecord CheckIn(int room, const QDate& firstNight, const QDateTime& checkedIn)
    {
        CheckInRecord stay;
        stay.roomId = m_state.rooms[static_cast<std::size_t>(room)].id;
        stay.userId = m_state.currentOperator.id;
        stay.guestIds[0] = m_guest;
        stay.startDate = OleDate(firstNight.year(), firstNight.month(), firstNight.day());
        // Each stay is three nights long, so a stay that begins on the 30th or 31st is still open
        // when it is checked out.
        stay.endDate = stay.startDate.AddDays(3);
        stay.checkInDate = OleDate::FromDateTime(checkedIn);
        stay.treatment = TreatmentText(0);
        stay.dailyPrice = Money::FromCents(8000);
        stay.vat = VatRate::FromHundredths(1000);
        EXPECT_EQ(Db().InsertCheckIn(m_hotelId, stay), kNoError);
        return stay;
    }

    // What the clerk saw on the way.
    struct Seen {
        QString dialogNumber;  // the check-out data dialog's number and year: "1/2026"
        QString billLabel;     // the room bill's document heading
        QStringList boxes;
    };

    // The view's check-out of the selected room in one document of that kind; `beforeConfirming` runs
    // while the room bill is shown.
    Seen CheckOut(DocumentKind kind, const std::function<void()>& beforeConfirming)
    {
        Seen seen;
        // One dispatcher answers every window by its kind. The deque below holds 12 copies of it,
        // so up to 12 modal windows can be answered in one check-out.
        const ModalScript::Answer answer = [&](QDialog* dialog) {
            if (auto box = qobject_cast<QMessageBox*>(dialog)) {
                seen.boxes << box->text();
                PressButton(box, box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok);
            } else if (dialog->findChild<QComboBox*>(QString::number(CDocumentChoiceDlg::kCombo))) {
                Accounts(1)(dialog);
            } else if (qobject_cast<CCheckOutDlg*>(dialog)) {
                // The document kind is chosen before the number is read, because receipts and
                // invoices are numbered in separate series: in 2026 both the first receipt and the
                // first invoice are 1/2026.
                dialog->findChild<QComboBox*>(QString::number(CCheckOutDlg::kType))
                    ->setCurrentIndex(kind == DocumentKind::kReceipt ? CCheckOutDlg::kReceiptIndex
                                                                     : CCheckOutDlg::kInvoiceIndex);
                const auto number = dialog->findChild<CNumericEdit*>(QString::number(CCheckOutDlg::kNumber));
                const auto year = dialog->findChild<QLabel*>(QString::number(CCheckOutDlg::kYear));
                // The number and the year label are joined with no separator. For this to produce
                // "1/2026", the year label must already start with the slash.
                seen.dialogNumber = QString::number(static_cast<int>(number->GetValue())) + year->text();
                dialog->findChild<QPushButton*>(QString::number(CCheckOutDlg::kOk))->click();
            } else if (qobject_cast<CRoomBillDlg*>(dialog)) {
                seen.billLabel = dialog->findChild<QLabel*>(QString::number(CRoomBillDlg::kLabels[0]))->text();
                // This hook runs before Confirm is clicked. Changes it makes, such as moving the
                // clock or having another desk take a number, happen between the moment the number
                // is shown and the moment the document is issued.
                if (beforeConfirming)
                    beforeConfirming();
                dialog->findChild<QPushButton*>(QString::number(CRoomBillDlg::kConfirm))->click();
            } else if (qobject_cast<QPrintPreviewDialog*>(dialog)) {
                dialog->reject();
            }
        };
        ModalScript script(std::deque<ModalScript::Answer>(12, answer));
        Run(CCheckOutCommand::kCommandId);
        QApplication::processEvents();
        return seen;
    }

    StayDocument ClosedStayDocument(int room)
    {
        std::vector<CheckInRecord> closed;
        // The window from December to January covers every stay in these cases, whichever year it
        // closed in.
        EXPECT_EQ(Db().LoadClosedStays(m_hotelId, OleDate(2026, 12, 1), OleDate(2027, 1, 31),
                                       m_state.rooms[static_cast<std::size_t>(room)].id, CHotelDatabase::kAnyGuest,
                                       closed),
                  kNoError);
        EXPECT_EQ(closed.size(), 1u);
        // If no closed stay is found, an empty StayDocument is returned. The later expectations
        // then fail instead of indexing into an empty vector.
        return closed.empty() ? StayDocument{} : closed[0].documents[0];
    }

    QDateTime m_now;
    QTemporaryDir m_folder;
    int m_hotelId = 0;
    int m_guest = 0;
};

TEST_P(CheckOutYearEndTest, ADocumentIsNumberedInTheYearItIsIssuedAndShowsTheNumberWritten)
{
    // The view opens at 23:00 on the last day of 2026, so the planner starts on December.
    m_now = At(2026, 12, 31, 23, 0);
    CLodgixView& view = Open([this] { return m_now; });
    const QString newYear = LoadResString(60121);
    const QString taken = LoadResString(60120);
    struct Case {
        const char* name;
        QDate firstNight;
        QDateTime checkedIn;
        QDateTime shownAt;      // the check-out begins
        QDateTime confirmedAt;  // the clerk confirms it: the documents are issued
        DocumentKind kind;
        bool otherDeskTakesTheNumber;  // while the room bill is shown
        const char* shown;             // in the check-out data dialog
        const char* bill;              // on the room bill
        const char* file;
        const char* issued;  // the number text written in the document
        QString told;        // the message besides the check-out's questions, if any
    };
    const QDate dec30(2026, 12, 30), dec31(2026, 12, 31), jan1(2027, 1, 1);
    // Case three shows how the series are kept: the dialog proposed 2/2026 at 23:59:30, but the
    // receipt was confirmed ten seconds into 2027. It is written as Recv202700001 with number
    // 1/2027, and the clerk is told the new-year message with both numbers. The next receipt, case
    // four, is then 2/2027.
    const Case cases[] = {
        {"receipt before midnight, stay begun the day before", dec30, At(2026, 12, 30, 15, 0), At(2026, 12, 31, 23, 50),
         At(2026, 12, 31, 23, 50), DocumentKind::kReceipt, false, "1/2026", "1 / 2026", "Recv202600001.psx", "1 / 2026", {}},
        {"invoice before midnight, stay begun that evening", dec31, At(2026, 12, 31, 23, 40), At(2026, 12, 31, 23, 55),
         At(2026, 12, 31, 23, 55), DocumentKind::kInvoice, false, "1/2026", "1 / 2026", "Fatt202600001.psx", "1 / 2026", {}},
        {"receipt shown before midnight and confirmed after it", dec30, At(2026, 12, 30, 16, 0),
         At(2026, 12, 31, 23, 59, 30), At(2027, 1, 1, 0, 0, 10), DocumentKind::kReceipt, false, "2/2026", "2 / 2026",
         "Recv202700001.psx", "1 / 2027", newYear.arg("2 / 2026", "1 / 2027")},
        {"receipt after midnight, stay begun on 31 December", dec31, At(2026, 12, 31, 23, 40), At(2027, 1, 1, 0, 2, 51),
         At(2027, 1, 1, 0, 2, 51), DocumentKind::kReceipt, false, "2/2027", "2 / 2027", "Recv202700002.psx", "2 / 2027", {}},
        {"invoice after midnight, stay begun on 31 December", dec31, At(2026, 12, 31, 22, 0), At(2027, 1, 1, 0, 5),
         At(2027, 1, 1, 0, 5), DocumentKind::kInvoice, false, "1/2027", "1 / 2027", "Fatt202700001.psx", "1 / 2027", {}},
        {"late arrival checked in after midnight for the night of 31 December", dec31, At(2027, 1, 1, 0, 8),
         At(2027, 1, 1, 0, 20), At(2027, 1, 1, 0, 20), DocumentKind::kReceipt, false, "3/2027", "3 / 2027",
         "Recv202700003.psx", "3 / 2027", {}},
        {"receipt of a stay begun on 1 January", jan1, At(2027, 1, 1, 0, 30), At(2027, 1, 1, 10, 0),
         At(2027, 1, 1, 10, 0), DocumentKind::kReceipt, false, "4/2027", "4 / 2027", "Recv202700004.psx", "4 / 2027", {}},
        {"the number shown taken at another desk meanwhile", dec31, At(2026, 12, 31, 20, 0), At(2027, 1, 1, 10, 5),
         At(2027, 1, 1, 10, 5), DocumentKind::kReceipt, true, "5/2027", "5 / 2027", "Recv202700006.psx", "6 / 2027",
         taken.arg("5 / 2027", "6 / 2027")},
    };
    int room = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckIn(room, c.firstNight, c.checkedIn);
        m_now = c.shownAt;
        // Setting the clock again and refreshing moves the planner to the month of the new time.
        // Without this, the day selected below could refer to December when the time is already in
        // January.
        view.SetClock([this] { return m_now; });  // the planner on the month of the day
        view.RefreshPlanning();
        view.SelectCell(m_state.rooms[static_cast<std::size_t>(room)].id, m_now.date().day());
        ASSERT_TRUE(view.IsCommandEnabled(CCheckOutCommand::kCommandId));
        const Seen seen = CheckOut(c.kind, [&] {
            if (c.otherDeskTakesTheNumber) {
                DocumentRecord other;
                // The other desk writes receipt 5 of 2027 while the bill still shows 5/2027. The
                // check-out then takes 6/2027, writes Recv202700006 and tells the clerk with the
                // taken-number message.
                EXPECT_EQ(IssueDocumentFile(m_state.dataFolder, DocumentKind::kReceipt, 2027, 5, other),
                          QStringLiteral("Recv202700005.psx"));
            }
            // The documents are issued at this time, which is why written.issued is compared with
            // confirmedAt and not with shownAt.
            m_now = c.confirmedAt;
        });
        EXPECT_EQ(seen.dialogNumber, QLatin1String(c.shown));
        EXPECT_EQ(seen.billLabel, LoadResString(c.kind == DocumentKind::kReceipt ? 2128 : 2129) + u' ' +
                                      QLatin1String(c.bill) +
                                      (c.kind == DocumentKind::kReceipt ? QStringLiteral(", Mario Rossi") : QStringLiteral(", Viaggi Sud srl")));
        // Every check-out asks the same two questions. A case with a told text expects that text
        // as a third message after them.
        QStringList boxes{LoadResString(2039), LoadResString(2139)};
        if (!c.told.isEmpty())
            boxes << c.told;
        EXPECT_EQ(seen.boxes, boxes);
        const StayDocument slot = ClosedStayDocument(room);
        EXPECT_EQ(slot.file, QLatin1String(c.file));
        // The file name and the number written inside the document can disagree with what the
        // dialog showed. Both are checked, because the file name carries the series year and the
        // number text is what the document prints.
        const DocumentRecord written = ReadDocument(m_state.dataFolder, slot.file);
        EXPECT_EQ(written.number, QLatin1String(c.issued));
        EXPECT_EQ(written.issued, OleDate::FromDateTime(c.confirmedAt));
        ++room;
    }

    // Reopened in the new year, a document of the old one keeps its number and year.
    const QStringList files = DocumentFiles(m_state.dataFolder);
    QWidget parent;
    // The first answer fills in the bill data dialog with a new payment type and confirms it. The
    // following question is answered No.
    ModalScript reopen({[](QDialog* shown) {
                            shown->findChild<QLineEdit*>(QString::number(CBillDataDlg::kPayment))->setText(QStringLiteral("Bonifico"));
                            shown->findChild<QPushButton*>(QString::number(CBillDataDlg::kConfirm))->click();
                        },
                        ModalScript::No()});
    const DocumentEditLinks links{Db(), m_hotelId, m_state.dataFolder, {}};
    EXPECT_TRUE(EditDocumentFile(&parent, links, QStringLiteral("Recv202600001.psx")));
    // The list of files in the folder is the same after the edit. Editing the 2026 receipt in 2027
    // therefore rewrote it under its old name and created no new document in the 2027 series.
    EXPECT_EQ(DocumentFiles(m_state.dataFolder), files);
    const DocumentRecord reopened = ReadDocument(m_state.dataFolder, QStringLiteral("Recv202600001.psx"));
    EXPECT_EQ(reopened.number, QStringLiteral("1 / 2026"));
    EXPECT_EQ(reopened.paymentType, QStringLiteral("Bonifico"));
}

INSTANTIATE_DB_TEST(CheckOutYearEndTest);

}  // namespace
}  // namespace lodgix
