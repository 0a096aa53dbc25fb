/*
 * These tests cover the check-out confirmation dialog, which shows a stay's check-in and check-out
 * as button captions and lets only the check-in be corrected. The check-out is taken when the
 * dialog is constructed, and its button is disabled. Clicking the check-in button runs a
 * counting-period picker through the callback passed to the constructor. The picker's result
 * decides whether its date and time replace the check-in. The last test checks the picker's own
 * title and labels for each mode.
 */
#include "checkoutconfirmdlg.h"

#include "countingperioddlg.h"
#include "dialogtestsupport.h"
#include "oledatetext.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

namespace {

class CheckOutConfirmDlgTest : public ConsoleDialogTest {
protected:
    // A fixed check-in makes the value kept after a cancelled picker known in advance.
    const OleDate checkIn{2026, 12, 9, 14, 30, 0};
};

TEST_P(CheckOutConfirmDlgTest, ShowsTheStayAndOnlyTheStartCanBeCorrected)
{
    // This is read before the dialog is constructed, so the check-out can be compared with it.
    const OleDate opened = OleDate::Now();
    CCheckOutConfirmDlg dialog(kLabelledExtension, checkIn, context);
    ShowAndShoot(dialog, QStringLiteral("checkoutconfirmdlg"));
    EXPECT_EQ(dialog.windowTitle(), (English() ? "Confirm check-out " : "Conferma check out ") + kLabel);
    EXPECT_EQ(Find<QPushButton>(dialog, CCheckOutConfirmDlg::kCheckIn)->text(), FormatOleDate(checkIn, QLocale()));
    auto checkOut = Find<QPushButton>(dialog, CCheckOutConfirmDlg::kCheckOut);
    EXPECT_EQ(checkOut->text(), FormatOleDate(dialog.CheckOut(), QLocale()));
    EXPECT_FALSE(checkOut->isEnabled());
    EXPECT_EQ(Find<QPushButton>(dialog, CCheckOutConfirmDlg::kOk)->text(), English() ? "Confirm" : "Conferma");
    EXPECT_EQ(Find<QPushButton>(dialog, CCheckOutConfirmDlg::kCancel)->text(), English() ? "Cancel" : "Annulla");
    // The check-out is the moment the dialog opened, however long a loaded machine took to show it.
    EXPECT_GE(SecondsBetween(opened, dialog.CheckOut()), 0);
    EXPECT_LE(SecondsBetween(dialog.CheckOut(), OleDate::Now()), SecondsBetween(opened, OleDate::Now()));
}

TEST_P(CheckOutConfirmDlgTest, PickedDateAndTimeOrTheCheckInKept)
{
    const struct {
        bool accepted;
        QDate date;
        QTime time;
        OleDate expected;
    } cases[] = {
        // The pickers set from different days: the start takes the date of one and the time of the other.
        {true, QDate(2026, 12, 8), QTime(23, 15, 40), OleDate(2026, 12, 8, 23, 15, 40)},
        {true, QDate(2026, 12, 10), QTime(0, 0, 5), OleDate(2026, 12, 10, 0, 0, 5)},
        {false, QDate(2026, 12, 1), QTime(8, 0, 0), OleDate(2026, 12, 9, 14, 30, 0)},
    };
    for (const auto& c : cases) {
        QString pickerTitle;
        QDate pickerDate;
        // The fifth argument runs the picker in place of a user. It records the title and starting
        // date, sets the case's date and time, presses OK or Cancel, and returns the picker's
        // result to the dialog.
        CCheckOutConfirmDlg dialog(0, checkIn, context, nullptr, [&](QDialog& picker) {
            pickerTitle = picker.windowTitle();
            pickerDate = Find<QDateEdit>(picker, CCountingPeriodDlg::kDate)->date();
            ShowAndShoot(picker, QStringLiteral("countingperioddlg"));
            Find<QDateEdit>(picker, CCountingPeriodDlg::kDate)->setDate(c.date);
            Find<QTimeEdit>(picker, CCountingPeriodDlg::kTime)->setTime(c.time);
            Find<QPushButton>(picker, c.accepted ? CCountingPeriodDlg::kOk : CCountingPeriodDlg::kCancel)->click();
            return picker.result();
        });
        auto button = Find<QPushButton>(dialog, CCheckOutConfirmDlg::kCheckIn);
        button->click();
        EXPECT_EQ(pickerTitle, English() ? "Counting start date/time" : "Data/Ora inizio conteggio");
        // The picker opens on the check-in's date, whatever date the case then sets.
        EXPECT_EQ(pickerDate, checkIn.Date());
        // When the picker is cancelled, the check-in keeps its constructed value even though a
        // date and time were typed. The button caption follows the same value.
        EXPECT_EQ(dialog.CheckIn(), c.expected) << c.accepted;
        EXPECT_EQ(button->text(), FormatOleDate(c.expected, QLocale()));
    }
}

TEST_P(CheckOutConfirmDlgTest, CountingPeriodTitlesByMode)
{
    const struct {
        int mode;
        const char* italian;
        const char* english;
    } cases[] = {{4, "Data/Ora inizio conteggio", "Counting start date/time"},
                 {5, "Data/Ora fine conteggio", "Counting end date/time"},
                 {3, "", ""}};
    // Mode 4 titles the picker as the counting start and mode 5 as the counting end, while mode 3
    // leaves the title empty. The date and time labels are the same in every mode.
    for (const auto& c : cases) {
        CCountingPeriodDlg dialog(c.mode);
        EXPECT_EQ(dialog.windowTitle(), English() ? c.english : c.italian) << c.mode;
        EXPECT_EQ(Find<QLabel>(dialog, CCountingPeriodDlg::kDateLabel)->text(), English() ? "Set date" : "Imposta data");
        EXPECT_EQ(Find<QLabel>(dialog, CCountingPeriodDlg::kTimeLabel)->text(), English() ? "Set time" : "Imposta ora");
    }
}

CONSOLE_DIALOG_TEST_LANGUAGES(CheckOutConfirmDlgTest);

}  // namespace
