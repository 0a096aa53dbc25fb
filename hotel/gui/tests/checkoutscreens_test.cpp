// The front desk after a check-out with services, through the view's command and the program's dialogs, in
// both languages: the services stored after the planner was read are billed, the room shows checked out,
// and the desk and the room bill show their texts whole. The screenshots are kept.
#include "checkoutdlg.h"
#include "checkouttest.h"
#include "clippedtextcheck.h"
#include "guestrecord.h"
#include "language.h"
#include "printsettings.h"
#include "roombilldlg.h"
#include "roomserviceoptions.h"
#include "stringtable.h"
#include "viewtestbase.h"
#include "widgettesting.h"

#include <QPrintPreviewDialog>
#include <QTemporaryDir>

namespace lodgix {
namespace {

// "Now": Sunday 10 March 2024, 09:00, the last day of a stay that began on the 8th.
const QDateTime kNow(QDate(2024, 3, 10), QTime(9, 0));
constexpr int kOpenDocumentCommand = 32794;

class CheckOutScreensTest : public LodgixViewTestBase {
protected:
    void SetUp() override
    {
        HotelPbxTest::SetUp();
        if (IsSkipped())
            return;
        SetLanguage(kLanguageItalian);
        // The PBX's records are there with no calls: the bill has no phone line and asks nothing.
        ListPbxs(1);
        SavePbx(0, ExtensionTables::kNoCapacityLimit);
        m_hotelId = PrepareHotel();
        for (const char* label : {"101", "102", "103"}) {
            RoomRecord room;
            room.label = QLatin1String(label);
            room.pbx = 0;
            room.extension = m_extensions++;
            ASSERT_EQ(Db().InsertRoom(m_hotelId, room), kNoError);
        }
        int operatorId = 0;
        ASSERT_EQ(Db().InsertOperator(QStringLiteral("mario"), QStringLiteral("pw"), true, operatorId), kNoError);
        LoadState(m_hotelId, QStringLiteral("mario"), operatorId, [] { return OleDate::FromDateTime(kNow); });
        LoadPbxTables();
        SetDefaultPrintSettings(m_state.printSettings);  // as the settings file gives them
        ASSERT_TRUE(m_folder.isValid());
        m_state.dataFolder = m_folder.path() + u'/';
        ASSERT_TRUE(MarkDocumentsFolder(m_state.dataFolder));
        GuestRecord guest;
        guest.name = QStringLiteral("Mario Rossi");
        guest.dateOfBirth = QDate(1970, 5, 4);
        ASSERT_EQ(Db().InsertGuest(guest, m_guest), kNoError);
    }

    // A stay of room 101 from the 8th, with a minibar.
    CheckInRecord CheckIn()
    {
        CheckInRecord stay;
        stay.roomId = m_state.rooms[0].id;
        stay.userId = m_state.currentOperator.id;
        stay.guestIds[0] = m_guest;
        stay.startDate = OleDate(2024, 3, 8);
        stay.endDate = OleDate(2024, 3, 10);
        stay.checkInDate = OleDate(2024, 3, 8, 14, 30, 0);
        stay.treatment = TreatmentText(0);
        stay.dailyPrice = Money::FromCents(6000);
        stay.vat = VatRate::FromHundredths(1000);
        EXPECT_EQ(Db().InsertCheckIn(m_hotelId, stay), kNoError);
        AddService(stay, "Minibar", 500);
        return stay;
    }

    void AddService(const CheckInRecord& stay, const char* name, int cents)
    {
        EXPECT_EQ(Db().AddStayService(m_hotelId, stay.checkInId, QLatin1String(name), Money::FromCents(cents),
                                      VatRate::FromHundredths(2200), m_state.currentOperator.id),
                  kNoError);
    }

    // Runs the view's check-out of the selected room in one account, answering each window by its kind; the
    // room bill is checked and kept as a picture on the way. The message boxes' texts.
    QStringList CheckOut(const QString& suffix)
    {
        QStringList boxes;
        const ModalScript::Answer answer = [&](QDialog* dialog) {
            if (auto box = qobject_cast<QMessageBox*>(dialog)) {
                boxes << box->text();
                PressButton(box, box->button(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok);
            } else if (dialog->findChild<QComboBox*>(QString::number(CDocumentChoiceDlg::kCombo))) {
                Accounts(1)(dialog);
            } else if (qobject_cast<CCheckOutDlg*>(dialog)) {
                dialog->findChild<QPushButton*>(QString::number(CCheckOutDlg::kOk))->click();
            } else if (qobject_cast<CRoomBillDlg*>(dialog)) {
                EXPECT_TRUE(HasNoClippedText(*dialog));
                SaveScreenshot(*dialog, QStringLiteral("checkout_roombill") + suffix);
                dialog->findChild<QPushButton*>(QString::number(CRoomBillDlg::kConfirm))->click();
            } else if (qobject_cast<QPrintPreviewDialog*>(dialog)) {
                dialog->reject();  // the receipt is printed another time
            }
        };
        ModalScript script(std::deque<ModalScript::Answer>(12, answer));
        Run(CCheckOutCommand::kCommandId);
        QApplication::processEvents();
        return boxes;
    }

    QTemporaryDir m_folder;
    int m_hotelId = 0;
    int m_guest = 0;
    int m_extensions = 0;
};

TEST_P(CheckOutScreensTest, TheDeskAfterACheckOutWithServicesInBothLanguages)
{
    for (const int language : {kLanguageItalian, kLanguageEnglish}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        const QString suffix = language == kLanguageEnglish ? QStringLiteral("_en") : QStringLiteral("_it");
        const CheckInRecord stay = CheckIn();
        CLodgixView& view = Open([] { return kNow; });
        view.SelectCell(stay.roomId, kNow.date().day());
        ASSERT_TRUE(view.IsCommandEnabled(CCheckOutCommand::kCommandId));
        // The laundry is stored while the planner shows the stay (the client services window, another desk).
        AddService(stay, "Lavanderia", 1200);

        EXPECT_EQ(CheckOut(suffix), (QStringList{LoadResString(2039), LoadResString(2139)}));
        std::vector<CheckInRecord> closed;
        ASSERT_EQ(Db().LoadClosedStays(m_hotelId, OleDate(2024, 3, 1), OleDate(2024, 3, 31), stay.roomId,
                                       CHotelDatabase::kAnyGuest, closed),
                  kNoError);
        ASSERT_EQ(closed.size(), 1u);
        const DocumentRecord receipt = ReadDocument(m_state.dataFolder, closed[0].documents[0].file);
        QStringList billed;
        for (const BillLine& line : receipt.lines)
            billed << line.description;
        EXPECT_TRUE(billed.contains(QStringLiteral("Minibar"))) << billed.join(u',').toStdString();
        EXPECT_TRUE(billed.contains(QStringLiteral("Lavanderia"))) << billed.join(u',').toStdString();
        EXPECT_EQ(closed[0].documents[0].total, Money::FromCents(2 * 6000 + 500 + 1200));

        view.SelectCell(stay.roomId, kNow.date().day());
        EXPECT_FALSE(view.IsCommandEnabled(CCheckOutCommand::kCommandId)) << "the room is free today";
        // The last night: the stay checked out, its receipt to open again.
        view.SelectCell(stay.roomId, kNow.date().day() - 1);
        EXPECT_FALSE(view.IsCommandEnabled(CCheckOutCommand::kCommandId));
        EXPECT_TRUE(view.IsCommandEnabled(kOpenDocumentCommand));
        EXPECT_TRUE(HasNoClippedText(*m_frame));
        SaveScreenshot(*m_frame, QStringLiteral("checkout_desk_after") + suffix);

        // The next language checks the room's next guest out.
        m_frame.reset();
        m_state.reminder.reset();
        for (const QString& file : DocumentFiles(m_state.dataFolder))
            QFile::remove(m_state.dataFolder + file);
        ASSERT_EQ(Db().OpenRecordset(QStringLiteral("UPDATE %1 SET IsVisible = 0")
                                         .arg(HotelTableName(HotelTable::kRoomCheckIn, m_hotelId))),
                  kNoError);
        Db().CloseRecordset();
    }
    SetLanguage(kLanguageItalian);
}

INSTANTIATE_DB_TEST(CheckOutScreensTest);

}  // namespace
}  // namespace lodgix
