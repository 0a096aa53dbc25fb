// The check-out data, document number and bill data dialogs over a real hotel database on each backend:
// their checks and results, and each one shown at its size in both languages.
#include "billdatadlg.h"
#include "checkoutdlg.h"
#include "clippedtextcheck.h"
#include "companydatadlg.h"
#include "documentedit.h"
#include "documentfiles.h"
#include "documentnumberdlg.h"
#include "hoteldbtest.h"
#include "language.h"
#include "lodgixprinting.h"
#include "lodgixstate.h"
#include "lodgixview.h"
#include "modalscript.h"
#include "numericedit.h"
#include "printsettings.h"
#include "runcommand.h"
#include "serviceeditdlg.h"
#include "sortlistctrl.h"
#include "staybilling.h"
#include "stringtable.h"
#include "widgettesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace lodgix {
namespace {

// Finds the dialog's child whose object name is the control id in decimal. A missing child is
// recorded as a test failure naming the id, and the null pointer is still returned to the caller.
template <typename T>
T* Child(QWidget& dialog, int id)
{
    T* child = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(child, nullptr) << id;
    return child;
}

// click() emits the button's signal at once, so any modal window its slot opens runs and closes
// inside this call.
void Press(QWidget& dialog, int id)
{
    Child<QPushButton>(dialog, id)->click();
}

// Types into a numeric edit and commits it as Enter does.
void TypeNumber(QWidget& dialog, int id, const QString& text)
{
    auto edit = Child<CNumericEdit>(dialog, id);
    edit->setText(text);
    // The key click goes to the edit itself, so the value the test later reads is the text as the
    // edit commits it on Return, not only the text that was set.
    QTest::keyClick(edit, Qt::Key_Return);
}

// Presses the button and answers the windows it opens in turn; the message boxes' texts.
QStringList PressAndAnswer(QWidget& dialog, int id, std::deque<ModalScript::Answer> answers = {})
{
    // The script is built before the press because the modal windows open during the click. It
    // hands them the answers in order and collects the message box texts until it is destroyed on
    // return.
    ModalScript script(std::move(answers));
    Press(dialog, id);
    return script.Boxes();
}

// The dialog is shown so its layout is done before the clipping check and the screenshot, then
// hidden again. The file name ends in "en" only for language 2 and in "it" for any other, so
// "checkoutdata" in language 1 becomes lodgix_checkoutdata_it.
void CheckShown(QDialog& dialog, const QString& name, int language)
{
    dialog.show();
    EXPECT_TRUE(HasNoClippedText(dialog)) << name.toStdString() << " " << language;
    SaveScreenshot(dialog, QStringLiteral("lodgix_%1_%2").arg(name, language == 2 ? "en" : "it"));
    dialog.hide();
}

// Fills the company dialog's required fields and presses its OK.
ModalScript::Answer FillCompany(const QString& name, const QString& taxCode)
{
    // The name and tax code are captured by value so the answer stays valid after this function
    // returns. Every line edit first gets its own text (x1, x2, … in findChildren order) so that
    // no required field is left empty; the two chosen fields are then overwritten.
    return [name, taxCode](QDialog* shown) {
        int edit = 0;
        for (QLineEdit* field : shown->findChildren<QLineEdit*>())
            field->setText(QStringLiteral("x%1").arg(++edit));
        shown->findChild<QLineEdit*>(QString::number(CCompanyDataDlg::kCompanyName))->setText(name);
        shown->findChild<QLineEdit*>(QString::number(CCompanyDataDlg::kTaxCode))->setText(taxCode);
        shown->findChild<QPushButton*>(QString::number(CCompanyDataDlg::kOk))->click();
    };
}

// The payment text the check-out dialog shows by default, and the one the test stays and documents
// are paid with.
const QString kCash = QStringLiteral("Contanti");
// 1000 hundredths are the 10.00 shown in the bill lists' VAT column.
const VatRate kTenPercent = VatRate::FromHundredths(1000);

// Clicks a row of the list (shown) as the user does.
void ClickRow(CSortListCtrl& list, int row)
{
    // The rectangle comes from the item's place in the view, so the list must be shown and the row
    // on screen; the click lands in the middle of the cell on the viewport, which is where the
    // widget takes mouse input.
    const QRect cell = list.visualItemRect(list.topLevelItem(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}

QStringList RowTexts(const CSortListCtrl& list, int row)
{
    // One text per column, empty strings included, so blank spacer rows compare as a list of empty
    // texts.
    QStringList texts;
    for (int column = 0; column < list.columnCount(); ++column)
        texts << list.ItemText(row, column);
    return texts;
}

// An invoice of two lines to a company with every text filled.
DocumentRecord Invoice()
{
    DocumentRecord record;
    record.type = DocumentRecord::kInvoice;
    // The number shows up as "12 / 2024" in the bill data dialog's title.
    record.number = DocumentNumberText(12, 2024);
    record.guestName = QStringLiteral("Rossi Mario");
    record.paymentType = kCash;
    record.companyName = QStringLiteral("Acme Srl");
    record.companyAddress = QStringLiteral("Via Roma 1");
    record.companyCity = QStringLiteral("Milano");
    record.companyProvince = QStringLiteral("MI");
    record.companyPostCode = QStringLiteral("20100");
    record.companyCountry = QStringLiteral("Italia");
    record.companyVatNumber = QStringLiteral("01234567890");
    record.companyTaxCode = QStringLiteral("01234567890");
    // Prices include VAT: 110.00 at 10% is 100.00 net plus 10.00 tax. The bill's gross is 3 ×
    // 110.00 + 2 × 5.50 = 341.00, of which 310.00 is net and 31.00 tax.
    record.lines = {BillLine::Make(QStringLiteral("Pernottamento"), 3, Money::FromCents(11000), kTenPercent),
                    BillLine::Make(QStringLiteral("Minibar"), 2, Money::FromCents(550), kTenPercent)};
    return record;
}

DocumentRecord Receipt()
{
    // A receipt keeps the invoice's guest, payment and two lines, and so its total of 341.00. Only
    // its type, its number (7/2007) and every company text change.
    DocumentRecord record = Invoice();
    record.type = DocumentRecord::kReceipt;
    record.number = DocumentNumberText(7, 2007);
    record.companyName = record.companyAddress = record.companyCity = record.companyProvince = QString();
    record.companyPostCode = record.companyCountry = record.companyVatNumber = record.companyTaxCode = QString();
    return record;
}

// Each test runs once per database backend through INSTANTIATE_DB_TEST, over a hotel prepared
// fresh for it.
class DocDialogTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        // When the base fixture skips the backend, nothing here may touch the database.
        if (IsSkipped())
            return;
        // Language 1 is the one whose texts ("Notti", "Contanti", "TOTALE") the expectations spell
        // out.
        SetLanguage(1);
        // The hotel's id is kept for the document edits and the stays that DocumentEditTest
        // stores.
        m_hotel = PrepareHotel();
        m_mario = Guest(QStringLiteral("Rossi Mario"), QStringLiteral("Roma"), QDate(1970, 5, 2));
        m_anna = Guest(QStringLiteral("Bianchi Anna"), QStringLiteral("Pisa"), QDate(1981, 11, 23));
    }

    // A failed insert is recorded as a test failure, and the id then stays 0.
    int Guest(const QString& name, const QString& place, const QDate& born)
    {
        GuestRecord guest;
        guest.name = name;
        guest.birthPlace = place;
        guest.dateOfBirth = born;
        int id = 0;
        EXPECT_EQ(Db().InsertGuest(guest, id), kNoError);
        return id;
    }

    // As Guest, for a company with just a name and a tax code.
    int Company(const QString& name, const QString& taxCode)
    {
        CompanyRecord company;
        company.companyName = name;
        company.taxCode = taxCode;
        int id = 0;
        EXPECT_EQ(Db().InsertCompany(company, id), kNoError);
        return id;
    }

    // Document k of n of a stay of Mario (and of Anna as fourth guest), from `start` to `end`.
    std::unique_ptr<CCheckOutDlg> CheckOut(int k, int n, const OleDate& start, const OleDate& end)
    {
        // The four guest slots hold Mario first and Anna fourth, with zeros between them. The
        // guest combo lists only the two real guests. The next numbers are year 2024, receipt 7
        // and invoice 3, so a receipt defaults to file Recv202400007.psx and an invoice to
        // Fatt202400003.psx.
        auto dialog = std::make_unique<CCheckOutDlg>(k, n, std::array<int, 4>{m_mario, 0, 0, m_anna}, Db());
        dialog->SetNextNumbers(2024, 7, 3);
        dialog->SetDates(start, end);
        return dialog;
    }

    int m_hotel = 0;
    int m_mario = 0;
    int m_anna = 0;
};

TEST_P(DocDialogTest, CheckOutOpensOnAReceiptToTheFirstGuest)
{
    // The start is 1 June and the end 11:30 on 4 June, so the nights label counts 1 to 4 June,
    // both days included.
    auto dialog = CheckOut(2, 3, OleDate(2024, 6, 1), OleDate(2024, 6, 4, 11, 30));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Check out, documento 2"));
    auto guests = Child<QComboBox>(*dialog, CCheckOutDlg::kGuest);
    ASSERT_EQ(guests->count(), 2);
    EXPECT_EQ(guests->itemText(0), QStringLiteral("Rossi Mario - Roma, ") + QLocale().toString(QDate(1970, 5, 2), QLocale::ShortFormat));
    EXPECT_EQ(guests->itemData(1).toInt(), m_anna);
    EXPECT_TRUE(guests->isEnabled());
    EXPECT_EQ(Child<QLabel>(*dialog, CCheckOutDlg::kYear)->text(), QStringLiteral("/2024"));
    EXPECT_EQ(Child<QLabel>(*dialog, CCheckOutDlg::kNights)->text(), QStringLiteral("4 Notti"));  // 1 to 4 June
    EXPECT_EQ(Child<CNumericEdit>(*dialog, CCheckOutDlg::kNumber)->GetValue(), 7);
    EXPECT_EQ(Child<QLineEdit>(*dialog, CCheckOutDlg::kPaymentText)->text(), kCash);
    EXPECT_FALSE(Child<QLineEdit>(*dialog, CCheckOutDlg::kPaymentText)->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(*dialog, CCheckOutDlg::kNewCompany)->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(*dialog, CCheckOutDlg::kCompany)->isEnabled());
    EXPECT_FALSE(Child<QDateEdit>(*dialog, CCheckOutDlg::kStartDate)->isEnabled());

    // Anna, by debit card, on a later day: the end keeps its time of day.
    guests->setCurrentIndex(1);
    // The debit card entry gives the payment text "Bancomat".
    Child<QComboBox>(*dialog, CCheckOutDlg::kPayment)->setCurrentIndex(CCheckOutDlg::kDebitCard);
    EXPECT_TRUE(PressAndAnswer(*dialog, CCheckOutDlg::kOk).isEmpty());
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // The file name is the prefix, the series year and the number in five digits. Its next receipt
    // is the number used plus one (8), and the invoice series is left at 3.
    EXPECT_EQ(dialog->FileName(), QStringLiteral("Recv202400007.psx"));
    EXPECT_EQ(dialog->ClientId(), m_anna);
    EXPECT_EQ(dialog->PaymentText(), QStringLiteral("Bancomat"));
    EXPECT_EQ(dialog->NextReceipt(), 8);
    EXPECT_EQ(dialog->NextInvoice(), 3);
    EXPECT_EQ(dialog->EndDate(), OleDate(2024, 6, 4, 11, 30));
    EXPECT_FALSE(dialog->DisableOutsideCalls());
}

TEST_P(DocDialogTest, CheckOutNumberStaysBetweenTheNextFreeAndTheLastFileNumber)
{
    struct Case {
        const char* name;
        int type;
        QString typed;
        QString file;
        int nextReceipt, nextInvoice;
    };
    // A typed number below the next free one is raised to it: 5 becomes 7, and the invoice's 2
    // becomes 3. A number above it is kept (12, next 13). One longer than five digits is cut to
    // 99999, which leaves 100000 as the next receipt. Only the series used moves on.
    const Case cases[] = {
        {"receipt below the next free number", CCheckOutDlg::kReceiptIndex, QStringLiteral("5"),
         QStringLiteral("Recv202400007.psx"), 8, 3},
        {"receipt raised", CCheckOutDlg::kReceiptIndex, QStringLiteral("12"), QStringLiteral("Recv202400012.psx"), 13, 3},
        {"receipt past five digits", CCheckOutDlg::kReceiptIndex, QStringLiteral("123456"),
         QStringLiteral("Recv202499999.psx"), 100000, 3},
        {"invoice at its own next number", CCheckOutDlg::kInvoiceIndex, QStringLiteral("2"),
         QStringLiteral("Fatt202400003.psx"), 7, 4},
    };
    // This is the only company, so an invoice has a client without any choice being made. Its id
    // is the invoice's ClientId.
    const int company = Company(QStringLiteral("Acme"), QStringLiteral("IT123"));
    for (const Case& c : cases) {
        auto dialog = CheckOut(1, 2, OleDate(2024, 6, 1), OleDate(2024, 6, 4));
        Child<QComboBox>(*dialog, CCheckOutDlg::kType)->setCurrentIndex(c.type);
        TypeNumber(*dialog, CCheckOutDlg::kNumber, c.typed);
        EXPECT_TRUE(PressAndAnswer(*dialog, CCheckOutDlg::kOk).isEmpty()) << c.name;
        ASSERT_EQ(dialog->result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(dialog->FileName(), c.file) << c.name;
        // An invoice's client is the company, while a receipt's is the guest selected, here the
        // first one.
        EXPECT_EQ(dialog->ClientId(), c.type == CCheckOutDlg::kInvoiceIndex ? company : m_mario) << c.name;
        EXPECT_EQ(dialog->NextReceipt(), c.nextReceipt) << c.name;
        EXPECT_EQ(dialog->NextInvoice(), c.nextInvoice) << c.name;
    }
}

TEST_P(DocDialogTest, CheckOutRefusesBadDatesAndMissingData)
{
    // The expected texts are taken from the string resources, so each case compares the exact
    // message its box shows.
    const QString badDates = LoadResString(2137);
    const QString missing = LoadResString(2037);
    struct Case {
        const char* name;
        OleDate start, end;
        int type;
        int payment;
        QString nights;
        QStringList boxes;  // empty: accepted
    };
    // Type 0 is a receipt and 1 an invoice. A same-day stay counts one night. At 257 nights the
    // label shows "Selezione non valida" but the dialog still accepts, whereas an end before the
    // start is refused with a box. An invoice with no company, or the payment at index 3 with its
    // text empty, is refused with the missing-data box.
    const Case cases[] = {
        {"same-day stay", OleDate(2024, 6, 4), OleDate(2024, 6, 4), 0, 0, QStringLiteral("1 Notte"), {}},
        {"two nights", OleDate(2024, 6, 3), OleDate(2024, 6, 4), 0, 2, QStringLiteral("2 Notti"), {}},
        {"256 nights", OleDate(2024, 1, 1), OleDate(2024, 1, 1).AddDays(255), 0, 0, QStringLiteral("256 Notti"), {}},
        {"257 nights", OleDate(2024, 1, 1), OleDate(2024, 1, 1).AddDays(256), 0, 0, QStringLiteral("Selezione non valida"), {}},
        {"end before start", OleDate(2024, 6, 5), OleDate(2024, 6, 4), 0, 0, QStringLiteral("Selezione non valida"), {badDates}},
        {"invoice, no company", OleDate(2024, 6, 1), OleDate(2024, 6, 4), 1, 0, QStringLiteral("4 Notti"), {missing}},
        {"other payment left empty", OleDate(2024, 6, 1), OleDate(2024, 6, 4), 0, 3, QStringLiteral("4 Notti"), {missing}},
    };
    for (const Case& c : cases) {
        auto dialog = CheckOut(1, 2, c.start, c.end);
        Child<QComboBox>(*dialog, CCheckOutDlg::kType)->setCurrentIndex(c.type);
        Child<QComboBox>(*dialog, CCheckOutDlg::kPayment)->setCurrentIndex(c.payment);
        EXPECT_EQ(Child<QLabel>(*dialog, CCheckOutDlg::kNights)->text(), c.nights) << c.name;
        // One Ok is queued in every case to close the refusal's box. An accepted case leaves it
        // unused.
        EXPECT_EQ(PressAndAnswer(*dialog, CCheckOutDlg::kOk, {ModalScript::Ok()}), c.boxes) << c.name;
        // A case is accepted exactly when no box was shown.
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.boxes.isEmpty()) << c.name;
    }

    // The nights follow the end date; the year stays the series' (2024).
    auto dialog = CheckOut(1, 2, OleDate(2024, 12, 30), OleDate(2024, 12, 31));
    // Moving the end from 31 December to 2 January gives 30 and 31 December and 1 and 2 January,
    // which is 4 nights. The year label stays the 2024 of the series set by SetNextNumbers.
    Child<QDateEdit>(*dialog, CCheckOutDlg::kEndDate)->setDate(QDate(2025, 1, 2));
    EXPECT_EQ(Child<QLabel>(*dialog, CCheckOutDlg::kNights)->text(), QStringLiteral("4 Notti"));
    EXPECT_EQ(Child<QLabel>(*dialog, CCheckOutDlg::kYear)->text(), QStringLiteral("/2024"));
    // "Altro": the clerk's own text.
    Child<QComboBox>(*dialog, CCheckOutDlg::kPayment)->setCurrentIndex(CCheckOutDlg::kOtherPayment);
    // The payment text edit is enabled only for the other payment, and what is typed there becomes
    // PaymentText.
    auto text = Child<QLineEdit>(*dialog, CCheckOutDlg::kPaymentText);
    EXPECT_TRUE(text->isEnabled());
    text->setText(QStringLiteral("Bonifico"));
    EXPECT_TRUE(PressAndAnswer(*dialog, CCheckOutDlg::kOk).isEmpty());
    EXPECT_EQ(dialog->PaymentText(), QStringLiteral("Bonifico"));
    EXPECT_EQ(dialog->FileName(), QStringLiteral("Recv202400007.psx"));
    EXPECT_EQ(dialog->EndDate(), OleDate(2025, 1, 2));
}

// The check-out shows the nights its bill charges (StayNights, the count of the bill's room line): from the
// first night to the last, both counted, also across 29 February and the year's end, in both languages.
TEST_P(DocDialogTest, CheckOutShowsTheNightsTheBillCharges)
{
    // 2028 is a leap year. 27 to 29 February is 3 nights, 28 February to 1 March is also 3 by way
    // of 29 February, and 30 December to 1 January is 3 across the year's end.
    struct Case {
        OleDate first, last;
        int language;
        QString shown;
    };
    const Case cases[] = {
        {OleDate(2028, 2, 27), OleDate(2028, 2, 29), kLanguageItalian, QStringLiteral("3 Notti")},
        {OleDate(2028, 2, 27), OleDate(2028, 2, 29), kLanguageEnglish, QStringLiteral("3 Nights")},
        {OleDate(2028, 2, 28), OleDate(2028, 3, 1), kLanguageItalian, QStringLiteral("3 Notti")},
        {OleDate(2027, 12, 30), OleDate(2028, 1, 1), kLanguageEnglish, QStringLiteral("3 Nights")},
        {OleDate(2028, 3, 1), OleDate(2028, 3, 1), kLanguageEnglish, QStringLiteral("1 Night")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString() + " from " + c.first.Date().toString(Qt::ISODate).toStdString());
        SetLanguage(c.language);
        auto dialog = CheckOut(1, 1, c.first, c.last);
        EXPECT_EQ(Child<QLabel>(*dialog, CCheckOutDlg::kNights)->text(), c.shown);
        // The label's first word, read as a number, must equal StayNights for the same first and
        // last days. The shown count and the billed count are thus checked against each other.
        EXPECT_EQ(c.shown.section(u' ', 0, 0).toInt(), StayNights(c.first, c.last)) << "the nights billed";
    }
    // The language goes back to the one the other tests compare against.
    SetLanguage(kLanguageItalian);
}

TEST_P(DocDialogTest, OnlyTheFirstDocumentSetsTheDateAndOnlyTheLastAsksAboutOutsideCalls)
{
    struct Case {
        int k, n;
        bool dateEnabled, boxShown;
    };
    // The date is enabled only when k is 1, and the outside-calls box appears only when k equals
    // n. So 1 of 1 has both, 2 of 3 has neither, and the box starts out checked whenever it is
    // shown.
    for (const Case& c : {Case{1, 2, true, false}, Case{2, 2, false, true}, Case{1, 1, true, true}, Case{2, 3, false, false}}) {
        auto dialog = CheckOut(c.k, c.n, OleDate(2024, 6, 1), OleDate(2024, 6, 4));
        // The dialog must be shown, as isVisible is false for every child of a hidden window.
        dialog->show();
        const std::string name = std::to_string(c.k) + " of " + std::to_string(c.n);
        EXPECT_EQ(Child<QDateEdit>(*dialog, CCheckOutDlg::kEndDate)->isEnabled(), c.dateEnabled) << name;
        auto box = Child<QCheckBox>(*dialog, CCheckOutDlg::kDisableCalls);
        EXPECT_EQ(box->isVisible(), c.boxShown) << name;
        EXPECT_EQ(box->isChecked(), c.boxShown) << name;
        // The last document asks for confirmation: No keeps the dialog open.
        const QStringList first = PressAndAnswer(*dialog, CCheckOutDlg::kOk, {ModalScript::No()});
        EXPECT_EQ(first, c.boxShown ? QStringList{LoadResString(2039)} : QStringList()) << name;
        EXPECT_EQ(dialog->result() == QDialog::Accepted, !c.boxShown) << name;
        if (c.boxShown) {
            // With the box unchecked and the question answered Yes, the dialog accepts and reports
            // no disabling of outside calls.
            box->setChecked(false);
            PressAndAnswer(*dialog, CCheckOutDlg::kOk, {ModalScript::Yes()});
            EXPECT_EQ(dialog->result(), QDialog::Accepted) << name;
            EXPECT_FALSE(dialog->DisableOutsideCalls()) << name;
        }
    }
    // The last of three, with its box left checked as it opens, reports that outside calls are
    // disabled.
    auto last = CheckOut(3, 3, OleDate(2024, 6, 1), OleDate(2024, 6, 4));
    PressAndAnswer(*last, CCheckOutDlg::kOk, {ModalScript::Yes()});
    EXPECT_TRUE(last->DisableOutsideCalls());
}

TEST_P(DocDialogTest, CheckOutCreatesAndChangesTheInvoicedCompany)
{
    auto dialog = CheckOut(1, 2, OleDate(2024, 6, 1), OleDate(2024, 6, 4));
    // With no company stored, the company combo and its edit button stay disabled. The guest combo
    // is disabled for an invoice, and the number shows the next invoice, 3.
    Child<QComboBox>(*dialog, CCheckOutDlg::kType)->setCurrentIndex(CCheckOutDlg::kInvoiceIndex);
    auto companies = Child<QComboBox>(*dialog, CCheckOutDlg::kCompany);
    EXPECT_FALSE(companies->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(*dialog, CCheckOutDlg::kEditCompany)->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(*dialog, CCheckOutDlg::kGuest)->isEnabled());
    EXPECT_EQ(Child<CNumericEdit>(*dialog, CCheckOutDlg::kNumber)->GetValue(), 3);

    // The New button opens the company dialog, which the answer fills and confirms. The new
    // company is listed, selected and editable, with no box shown.
    EXPECT_TRUE(PressAndAnswer(*dialog, CCheckOutDlg::kNewCompany, {FillCompany(QStringLiteral("Zeta Srl"), QStringLiteral("IT9"))}).isEmpty());
    ASSERT_EQ(companies->count(), 1);
    EXPECT_TRUE(companies->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(*dialog, CCheckOutDlg::kEditCompany)->isEnabled());
    const int zeta = companies->currentData().toInt();
    EXPECT_GT(zeta, 0);

    // Another one sorts first by name; the new one is selected all the same.
    EXPECT_TRUE(PressAndAnswer(*dialog, CCheckOutDlg::kNewCompany, {FillCompany(QStringLiteral("Alfa Spa"), QStringLiteral("IT1"))}).isEmpty());
    // Alfa sorts before Zeta but is still the one selected. Each entry's text begins with the
    // company name and a comma.
    ASSERT_EQ(companies->count(), 2);
    EXPECT_TRUE(companies->currentText().startsWith(QStringLiteral("Alfa Spa,")));
    const int alfa = companies->currentData().toInt();

    // A tax code that another company has: 2264 with that company's name; nothing changes.
    const QString duplicate = LoadResString(2264) + QStringLiteral(" Zeta Srl");
    // The same IT9 tax code is refused both for a new company and in an edit of Alfa. The box
    // names the company that holds it, and Ok closes that box. The list keeps its two entries.
    EXPECT_EQ(PressAndAnswer(*dialog, CCheckOutDlg::kNewCompany, {FillCompany(QStringLiteral("Beta"), QStringLiteral("IT9")), ModalScript::Ok()}),
              QStringList{duplicate});
    EXPECT_EQ(companies->count(), 2);
    EXPECT_EQ(PressAndAnswer(*dialog, CCheckOutDlg::kEditCompany, {FillCompany(QStringLiteral("Alfa Spa"), QStringLiteral("IT9")), ModalScript::Ok()}),
              QStringList{duplicate});

    // Changed: renamed and still selected.
    EXPECT_TRUE(PressAndAnswer(*dialog, CCheckOutDlg::kEditCompany, {FillCompany(QStringLiteral("Alfa Group"), QStringLiteral("IT1"))}).isEmpty());
    // The rename keeps the same id selected, and the new name is written to the database.
    EXPECT_TRUE(companies->currentText().startsWith(QStringLiteral("Alfa Group,")));
    EXPECT_EQ(companies->currentData().toInt(), alfa);
    CompanyRecord stored;
    ASSERT_TRUE(Db().LoadCompany(alfa, stored));
    EXPECT_EQ(stored.companyName, QStringLiteral("Alfa Group"));

    // Renamed at another desk while its dialog is open here: refused and said, the other name kept and shown.
    const auto renamedElsewhere = [&](QDialog* shown) {
        // A second connection stands for the other desk. It renames Alfa while this desk's edit
        // dialog is open, and then this desk's changes are typed and confirmed.
        CompanyRecord there = stored;
        there.companyName = QStringLiteral("Alfa Holding");
        EXPECT_EQ(Connect()->UpdateCompany(alfa, there), kNoError);
        FillCompany(QStringLiteral("Alfa Italia"), QStringLiteral("IT1"))(shown);
    };
    // This desk's edit is refused with one box. The name stored is the other desk's, and the combo
    // now shows it.
    EXPECT_EQ(PressAndAnswer(*dialog, CCheckOutDlg::kEditCompany, {renamedElsewhere, ModalScript::Ok()}),
              QStringList{LoadResString(60000)});
    ASSERT_TRUE(Db().LoadCompany(alfa, stored));
    EXPECT_EQ(stored.companyName, QStringLiteral("Alfa Holding"));
    EXPECT_TRUE(companies->currentText().startsWith(QStringLiteral("Alfa Holding,")));

    // Selecting Zeta by its id makes it the invoice's client. The invoice takes number 3 and moves
    // the invoice series to 4, while the receipts stay at 7.
    companies->setCurrentIndex(companies->findData(zeta));
    EXPECT_TRUE(PressAndAnswer(*dialog, CCheckOutDlg::kOk).isEmpty());
    EXPECT_EQ(dialog->FileName(), QStringLiteral("Fatt202400003.psx"));
    EXPECT_EQ(dialog->ClientId(), zeta);
    EXPECT_EQ(dialog->NextInvoice(), 4);
    EXPECT_EQ(dialog->NextReceipt(), 7);
}

TEST(DocumentNumberDlgTest, TakesNumbersOfFiveDigitsAndYearsOfFour)
{
    SetLanguage(1);
    // One range message serves both checks, filled in with the bounds: 1 to 99999 for the number
    // and 2007 to 9999 for the year.
    const QString numberRange = LoadResString(49026).arg(1).arg(99999);
    const QString yearRange = LoadResString(49026).arg(2007).arg(9999);
    struct Case {
        QString number, year;
        int type;
        QStringList boxes;  // empty: accepted
    };
    // Both bounds are accepted (7/2007 and 99999/9999). A number of 0, or none at all, fails the
    // number range, and the years 2006 and 10000 fail the year range. Each refusal's box is closed
    // by the Ok answer.
    const Case cases[] = {
        {QStringLiteral("7"), QStringLiteral("2007"), 0, {}},
        {QStringLiteral("99999"), QStringLiteral("9999"), 1, {}},
        {QStringLiteral("0"), QStringLiteral("2024"), 0, {numberRange}},
        {QString(), QStringLiteral("2024"), 0, {numberRange}},
        {QStringLiteral("5"), QStringLiteral("2006"), 0, {yearRange}},
        {QStringLiteral("5"), QStringLiteral("10000"), 0, {yearRange}},
    };
    for (const Case& c : cases) {
        CDocumentNumberDlg dialog;
        // A new dialog starts at the current year, number 1 and type 0.
        EXPECT_EQ(Child<QLineEdit>(dialog, CDocumentNumberDlg::kYear)->text(), QString::number(QDate::currentDate().year()));
        EXPECT_EQ(Child<QLineEdit>(dialog, CDocumentNumberDlg::kNumber)->text(), QStringLiteral("1"));
        EXPECT_EQ(Child<QComboBox>(dialog, CDocumentNumberDlg::kType)->currentIndex(), 0);
        Child<QLineEdit>(dialog, CDocumentNumberDlg::kNumber)->setText(c.number);
        Child<QLineEdit>(dialog, CDocumentNumberDlg::kYear)->setText(c.year);
        Child<QComboBox>(dialog, CDocumentNumberDlg::kType)->setCurrentIndex(c.type);
        const std::string name = (c.number + QLatin1Char('/') + c.year).toStdString();
        EXPECT_EQ(PressAndAnswer(dialog, CDocumentNumberDlg::kConfirm, {ModalScript::Ok()}), c.boxes) << name;
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.boxes.isEmpty()) << name;
        if (c.boxes.isEmpty()) {
            EXPECT_EQ(dialog.Number(), c.number.toInt()) << name;
            EXPECT_EQ(dialog.Year(), c.year.toInt()) << name;
            EXPECT_EQ(dialog.Type(), c.type) << name;
        }
    }
    // Letters never get in.
    CDocumentNumberDlg dialog;
    // The edit starts at "1"; the letters are dropped and the 4 is appended, which gives "14".
    QTest::keyClicks(Child<QLineEdit>(dialog, CDocumentNumberDlg::kNumber), QStringLiteral("a4b"));
    EXPECT_EQ(Child<QLineEdit>(dialog, CDocumentNumberDlg::kNumber)->text(), QStringLiteral("14"));
}

TEST_P(DocDialogTest, DialogsShowTheirWholeTextsInBothLanguages)
{
    // The company's long name fills the invoice's company combo, so clipping is checked with a
    // long entry.
    Company(QStringLiteral("Società Cooperativa Alberghiera del Lago Srl"), QStringLiteral("IT5"));
    for (const int language : {1, 2}) {
        SetLanguage(language);
        auto checkOut = CheckOut(2, 2, OleDate(2024, 6, 1), OleDate(2024, 6, 4));
        CheckShown(*checkOut, QStringLiteral("checkoutdata"), language);
        Child<QComboBox>(*checkOut, CCheckOutDlg::kType)->setCurrentIndex(CCheckOutDlg::kInvoiceIndex);
        CheckShown(*checkOut, QStringLiteral("checkoutdata_invoice"), language);
        CDocumentNumberDlg number;
        CheckShown(number, QStringLiteral("documentnumber"), language);
        DocumentRecord invoice = Invoice();
        // A long line description checks the bill list's columns for clipped text.
        invoice.lines[1].description = QStringLiteral("Servizio lavanderia e stireria express");
        CBillDataDlg invoiceData(invoice, Db());
        CheckShown(invoiceData, QStringLiteral("billdata_invoice"), language);
        DocumentRecord receipt = Receipt();
        CBillDataDlg receiptData(receipt, Db());
        CheckShown(receiptData, QStringLiteral("billdata_receipt"), language);
    }
    SetLanguage(1);
}

TEST_P(DocDialogTest, BillDataOfAnInvoiceListsNetTaxAndGross)
{
    DocumentRecord record = Invoice();
    CBillDataDlg dialog(record, Db());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Modifica Fattura 12 / 2024"));
    EXPECT_EQ(Child<QLineEdit>(dialog, CBillDataDlg::kTaxCode)->text(), QStringLiteral("01234567890"));
    EXPECT_TRUE(Child<QLineEdit>(dialog, CBillDataDlg::kCompanyName)->isEnabled());
    // The labels are found by their fixed control ids. The asterisk marks a required field: the
    // name and the payment have one, the post code has none, and an invoice without a post code is
    // accepted.
    EXPECT_EQ(Child<QLabel>(dialog, 1435)->text(), QStringLiteral("Ragione sociale*"));
    EXPECT_EQ(Child<QLabel>(dialog, 1441)->text(), QStringLiteral("CAP"));
    EXPECT_EQ(Child<QLabel>(dialog, 1449)->text(), QStringLiteral("Metodo di pagamento *"));
    CSortListCtrl& list = dialog.List();
    ASSERT_EQ(list.columnCount(), 7);
    EXPECT_EQ(list.headerItem()->text(6), QStringLiteral("Prezzo totale"));
    // The list has the two lines, a blank spacer row and the total row.
    ASSERT_EQ(list.ItemCount(), 4);
    // Each line shows its gross price split into net and VAT: 110.00 becomes 100.00 and 10.00, and
    // three of them make 300.00, 30.00 and 330.00.
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"Pernottamento", "100.00", "10.00", "3", "300.00", "30.00", "330.00"}));
    EXPECT_EQ(RowTexts(list, 2), QStringList(7, QString()));
    // The total row carries the sums: 300 + 10 = 310.00 net, 30 + 1 = 31.00 tax and 341.00 gross.
    EXPECT_EQ(RowTexts(list, 3), (QStringList{"", "", "", "TOTALE:", "310.00", "31.00", "341.00"}));

    // Only a line's row lets its line be changed or deleted.
    auto edit = Child<QPushButton>(dialog, CBillDataDlg::kEditLine);
    auto remove = Child<QPushButton>(dialog, CBillDataDlg::kDeleteLine);
    EXPECT_FALSE(edit->isEnabled());
    // The total row is not a line, so clicking it enables neither button.
    ClickRow(list, 3);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    ClickRow(list, 1);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    // Delete asks first, and No keeps both lines. The dialog works on the record it was given, so
    // the deletion below shows in record.lines at once.
    EXPECT_EQ(PressAndAnswer(dialog, CBillDataDlg::kDeleteLine, {ModalScript::No()}), QStringList{LoadResString(2124)});
    EXPECT_EQ(record.lines.size(), 2u);
    PressAndAnswer(dialog, CBillDataDlg::kDeleteLine, {ModalScript::Yes()});
    ASSERT_EQ(record.lines.size(), 1u);
    // With the minibar gone, the total row moves up to row 2 and is now just the room line's
    // 300.00, 30.00 and 330.00. No row is selected after the deletion, so Delete is disabled.
    EXPECT_EQ(RowTexts(list, 2), (QStringList{"", "", "", "TOTALE:", "300.00", "30.00", "330.00"}));
    EXPECT_FALSE(remove->isEnabled());
}

// Fills the service dialog and presses its OK; the presets it showed are kept in `shown`.
ModalScript::Answer Service(const QString& description, const QString& price, const QString& quantity,
                            QStringList* shown = nullptr)
{
    return [=](QDialog* dialog) {
        // The presets are read before anything is typed, so `shown` keeps what the dialog opened
        // with. The VAT is always typed as 10.
        auto text = dialog->findChild<QLineEdit*>(QString::number(CServiceEditDlg::kDescription));
        if (shown)
            *shown << text->text() << Child<CNumericEdit>(*dialog, CServiceEditDlg::kPrice)->text()
                   << Child<CNumericEdit>(*dialog, CServiceEditDlg::kQuantity)->text();
        text->setText(description);
        TypeNumber(*dialog, CServiceEditDlg::kPrice, price);
        TypeNumber(*dialog, CServiceEditDlg::kVat, QStringLiteral("10"));
        TypeNumber(*dialog, CServiceEditDlg::kQuantity, quantity);
        Press(*dialog, CServiceEditDlg::kOk);
    };
}

TEST_P(DocDialogTest, BillDataLinesComeFromTheServiceDialog)
{
    DocumentRecord record = Invoice();
    CBillDataDlg dialog(record, Db());
    dialog.show();
    CSortListCtrl& list = dialog.List();
    // A new line; then one equal to the minibar's, which adds its quantity.
    PressAndAnswer(dialog, CBillDataDlg::kNewLine, {Service(QStringLiteral("Lavanderia"), QStringLiteral("12"), QStringLiteral("2"))});
    // The new line is added after the two already there, as row 2.
    ASSERT_EQ(record.lines.size(), 3u);
    // A gross unit price of 12.00 is 10.91 net. Two of them are 24.00 gross, split into 21.82 net
    // and 2.18 tax.
    EXPECT_EQ(RowTexts(list, 2), (QStringList{"Lavanderia", "10.91", "10.00", "2", "21.82", "2.18", "24.00"}));
    PressAndAnswer(dialog, CBillDataDlg::kNewLine, {Service(QStringLiteral("Minibar"), QStringLiteral("5.5"), QStringLiteral("1"))});
    // The same description, price and VAT as the minibar make no new line: its quantity becomes 2
    // + 1 = 3.
    ASSERT_EQ(record.lines.size(), 3u);
    EXPECT_EQ(record.lines[1].quantity, 3);
    // With three lines and the blank row, the total row is row 4. Gross is 330.00 + 16.50 + 24.00
    // = 370.50, net is 300.00 + 15.00 + 21.82 = 336.82, and tax is 33.68.
    EXPECT_EQ(RowTexts(list, 4), (QStringList{"", "", "", "TOTALE:", "336.82", "33.68", "370.50"}));
    // Cancelled: nothing changes.
    PressAndAnswer(dialog, CBillDataDlg::kNewLine);
    // With no answer queued, the service dialog is closed unanswered, which counts as a cancel.
    EXPECT_EQ(record.lines.size(), 3u);

    // Changed: the dialog shows the line, which takes the new quantity and its amounts.
    ClickRow(list, 0);
    QStringList shown;
    // The edit dialog opens with the line's description, its gross price and its quantity.
    PressAndAnswer(dialog, CBillDataDlg::kEditLine, {Service(QStringLiteral("Pernottamento"), QStringLiteral("110"), QStringLiteral("2"), &shown)});
    EXPECT_EQ(shown, (QStringList{"Pernottamento", "110.00", "3"}));
    // A price of 110.00 for two nights gives 200.00 net, 20.00 tax and 220.00 gross.
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"Pernottamento", "100.00", "10.00", "2", "200.00", "20.00", "220.00"}));
    // After an edit no row is selected, so Edit is disabled again.
    EXPECT_FALSE(Child<QPushButton>(dialog, CBillDataDlg::kEditLine)->isEnabled());
}

TEST_P(DocDialogTest, BillDataConfirmsAnInvoiceWithItsCompanyAndALine)
{
    const QStringList missing{LoadResString(2037)};
    struct Case {
        const char* name;
        int emptied;  // an edit left empty, 0 for none
        bool withoutLines;
        QStringList boxes;
    };
    // The post code is optional. The tax code, the name and the payment are required, and an
    // invoice needs at least one line.
    const Case cases[] = {
        {"complete", 0, false, {}},
        {"without CAP", CBillDataDlg::kPostCode, false, {}},
        {"without tax code", CBillDataDlg::kTaxCode, false, missing},
        {"without name", CBillDataDlg::kGuestName, false, missing},
        {"without payment", CBillDataDlg::kPayment, false, missing},
        {"without lines", 0, true, missing},
    };
    for (const Case& c : cases) {
        DocumentRecord record = Invoice();
        if (c.withoutLines)
            record.lines.clear();
        CBillDataDlg dialog(record, Db());
        // The city is changed in every case, which shows whether the dialog's texts reached the
        // record.
        Child<QLineEdit>(dialog, CBillDataDlg::kCity)->setText(QStringLiteral("Torino"));
        // An id of 0 means no edit is emptied. This works because every control id used here is
        // nonzero.
        if (c.emptied)
            Child<QLineEdit>(dialog, c.emptied)->clear();
        EXPECT_EQ(PressAndAnswer(dialog, CBillDataDlg::kConfirm, {ModalScript::Ok()}), c.boxes) << c.name;
        // A refused confirmation leaves the record's city at the invoice's Milano.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.boxes.isEmpty()) << c.name;
        // The texts reach the record only on a confirmation.
        EXPECT_EQ(record.companyCity, c.boxes.isEmpty() ? QStringLiteral("Torino") : QStringLiteral("Milano")) << c.name;
    }
}

TEST_P(DocDialogTest, BillDataOfAReceiptNeedsNameAndPaymentOnly)
{
    DocumentRecord record = Receipt();
    record.lines.clear();
    CBillDataDlg dialog(record, Db());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Modifica Ricevuta fiscale 7 / 2007"));
    for (int id : {CBillDataDlg::kCompanyName, CBillDataDlg::kAddress, CBillDataDlg::kCity, CBillDataDlg::kPostCode,
                   CBillDataDlg::kProvince, CBillDataDlg::kCountry, CBillDataDlg::kVatNumber, CBillDataDlg::kTaxCode})
        EXPECT_FALSE(Child<QLineEdit>(dialog, id)->isEnabled()) << id;
    // A receipt's list has no net and VAT columns, only four in all.
    CSortListCtrl& list = dialog.List();
    // A receipt with no lines still has the blank row and the total row. Its total label is
    // "TOTALE" without the colon, at 0.00.
    ASSERT_EQ(list.columnCount(), 4);
    ASSERT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(RowTexts(list, 1), (QStringList{"", "", "TOTALE", "0.00"}));
    Child<QLineEdit>(dialog, CBillDataDlg::kPayment)->setText(QStringLiteral("Assegno"));
    // Only the name and the payment are needed, so a receipt with no lines and no company is
    // accepted.
    EXPECT_TRUE(PressAndAnswer(dialog, CBillDataDlg::kConfirm).isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(record.paymentType, QStringLiteral("Assegno"));
    EXPECT_TRUE(record.companyName.isEmpty());

    DocumentRecord two = Receipt();
    CBillDataDlg withLines(two, Db());
    // A receipt's rows show the gross price, the quantity and the line's gross total: 3 × 110.00 =
    // 330.00, and the bill totals 341.00 on row 3.
    EXPECT_EQ(RowTexts(withLines.List(), 0), (QStringList{"Pernottamento", "110.00", "3", "330.00"}));
    EXPECT_EQ(RowTexts(withLines.List(), 3), (QStringList{"", "", "TOTALE", "341.00"}));
}

TEST_P(DocDialogTest, BillDataTakesNoNewLineWhenTheFileIsFull)
{
    // One line below the limit, and then at the limit.
    for (const int count : {DocumentRecord::kMaxLines - 1, DocumentRecord::kMaxLines}) {
        DocumentRecord record = Invoice();
        record.lines.clear();
        for (int line = 0; line < count; ++line)
            record.lines.push_back(BillLine::Make(QStringLiteral("Servizio %1").arg(line), 1, Money::FromCents(100), kTenPercent));
        CBillDataDlg dialog(record, Db());
        // New is enabled only while there is room for another line.
        EXPECT_EQ(Child<QPushButton>(dialog, CBillDataDlg::kNewLine)->isEnabled(), count < DocumentRecord::kMaxLines) << count;
        // With `count` lines of 1.00 each, the total row comes after them and the blank row, at
        // index count + 1. Its gross column shows count.00.
        EXPECT_EQ(dialog.List().ItemText(count + 1, 6), QString::number(count) + QStringLiteral(".00")) << count;
        EXPECT_TRUE(PressAndAnswer(dialog, CBillDataDlg::kConfirm).isEmpty()) << count;
    }
}

// An issued document of a closed stay in a folder of the test's own.
class DocumentEditTest : public DocDialogTest {
protected:
    // Each test has a temporary folder of its own. The links carry the database, the hotel, the
    // folder path with a trailing slash, and a print callback that records each file name printed.
    void SetUp() override
    {
        DocDialogTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_folder.isValid());
        m_links = std::make_unique<DocumentEditLinks>(DocumentEditLinks{Db(), m_hotel, m_folder.path() + u'/',
                                                                         [this](const QString& file) { m_printed << file; }});
    }

    // The file, and a stay that holds it as its second document.
    void Issue(const QString& file, const DocumentRecord& record, bool withStay = true)
    {
        // Without a stay, the document has no stay to take its new total.
        // AStayThatRefusesTheNewTotalGetsTheOldFileBack depends on that.
        ASSERT_TRUE(SaveDocumentFile(record, m_links->dataFolder + file));
        if (!withStay)
            return;
        CheckInRecord stay;
        stay.roomId = 1;
        stay.startDate = OleDate(2007, 5, 1);
        stay.endDate = OleDate(2007, 5, 3);
        stay.checkInDate = OleDate(2007, 5, 1, 12, 0);
        stay.checkOutDate = OleDate(2007, 5, 4, 10, 0);
        // The stay's first document is a receipt of 10.00. The second is the file itself, at the
        // 341.00 of Receipt().
        stay.documents[0] = {1, QStringLiteral("Recv200700006.psx"), kCash, Money::FromCents(1000)};
        stay.documents[1] = {2, file, kCash, Money::FromCents(34100)};
        ASSERT_EQ(Db().InsertCheckIn(m_hotel, stay), kNoError) << Db().LastError().toStdString();
        // InsertCheckIn fills in the stay's id, and Stay() finds the stay again by it.
        m_stayId = stay.checkInId;
    }

    CheckInRecord Stay()
    {
        std::vector<CheckInRecord> stays;
        // All stays of a wide range of dates are loaded, and the one inserted by Issue is picked
        // out by its id.
        EXPECT_EQ(Db().LoadCheckIns(m_hotel, OleDate(2000, 1, 1), OleDate(2100, 1, 1), 0xFFFF, stays), kNoError);
        for (const CheckInRecord& stay : stays)
            if (stay.checkInId == m_stayId)
                return stay;
        ADD_FAILURE() << "no stay " << m_stayId;
        return {};
    }

    QByteArray Bytes(const QString& file)
    {
        // The raw bytes let a test check that a refused or cancelled edit left the file exactly as
        // it was.
        QFile stored(m_links->dataFolder + file);
        EXPECT_TRUE(stored.open(QIODevice::ReadOnly));
        return stored.readAll();
    }

    // Answers the number dialog with that document.
    static ModalScript::Answer Ask(int type, int number, int year)
    {
        // The type, number and year are set as text in the number dialog, which is then confirmed.
        return [=](QDialog* shown) {
            shown->findChild<QComboBox*>(QString::number(CDocumentNumberDlg::kType))->setCurrentIndex(type);
            shown->findChild<QLineEdit*>(QString::number(CDocumentNumberDlg::kNumber))->setText(QString::number(number));
            shown->findChild<QLineEdit*>(QString::number(CDocumentNumberDlg::kYear))->setText(QString::number(year));
            shown->findChild<QPushButton*>(QString::number(CDocumentNumberDlg::kConfirm))->click();
        };
    }

    // Deletes the first line in the bill data dialog (its question answered by the next answer), sets the
    // payment method and confirms.
    static ModalScript::Answer DeleteFirstLineAndPayBy(const QString& payment)
    {
        return [payment](QDialog* shown) {
            // The row is clicked first because Delete is enabled only with a line's row selected.
            // The delete question opens inside the press and takes the script's next answer.
            auto& dialog = *qobject_cast<CBillDataDlg*>(shown);
            ClickRow(dialog.List(), 0);
            Press(dialog, CBillDataDlg::kDeleteLine);
            Child<QLineEdit>(dialog, CBillDataDlg::kPayment)->setText(payment);
            Press(dialog, CBillDataDlg::kConfirm);
        };
    }

    QTemporaryDir m_folder;
    std::unique_ptr<DocumentEditLinks> m_links;
    QStringList m_printed;
    int m_stayId = 0;
};

TEST_P(DocumentEditTest, AnEditedReceiptGivesItsStayTheNewTotal)
{
    const QString file = QStringLiteral("Recv200700007.psx");
    Issue(file, Receipt());
    QWidget parent;
    // The answers, in order: the number dialog picks receipt 7/2007, then the bill data dialog
    // deletes the room line and pays by transfer, then Yes answers the delete question, and Yes
    // answers the box that follows the confirmation.
    ModalScript script({Ask(0, 7, 2007), DeleteFirstLineAndPayBy(QStringLiteral("Bonifico")), ModalScript::Yes(),
                        ModalScript::Yes()});
    EditIssuedDocument(&parent, *m_links);
    // Left() of 0 shows that every queued answer was used.
    EXPECT_EQ(script.Boxes(), (QStringList{LoadResString(2124), LoadResString(2318)}));
    EXPECT_EQ(script.Left(), 0);
    // The edited file is printed once, through the links' callback.
    EXPECT_EQ(m_printed, QStringList{file});
    DocumentRecord saved;
    ASSERT_TRUE(LoadDocumentFile(saved, m_links->dataFolder + file));
    ASSERT_EQ(saved.lines.size(), 1u);
    EXPECT_EQ(saved.lines[0].description, QStringLiteral("Minibar"));
    EXPECT_EQ(saved.paymentType, QStringLiteral("Bonifico"));
    const CheckInRecord stay = Stay();
    // Only the minibar's 2 × 5.50 is left, so the stay's second document now totals 11.00 and
    // takes the new payment.
    EXPECT_EQ(stay.documents[1].total, Money::FromCents(1100));
    EXPECT_EQ(stay.documents[1].paymentType, QStringLiteral("Bonifico"));
    EXPECT_EQ(stay.documents[0].total, Money::FromCents(1000)) << "the other document keeps its own";
}

TEST_P(DocumentEditTest, AMissingOrUnnamedDocumentIsReported)
{
    Issue(QStringLiteral("Recv200700007.psx"), Receipt());
    // The name is the prefix for the type (0 for a receipt, 1 for an invoice), the year and the
    // number in five digits.
    EXPECT_EQ(EditedDocumentName(0, 2007, 7), QStringLiteral("Recv200700007.psx"));
    EXPECT_EQ(EditedDocumentName(1, 2024, 12345), QStringLiteral("Fatt202412345.psx"));
    const QStringList noDocument{LoadResString(2317)};
    // Type 2 and type -1, like an invoice 7/2007 for which no file exists, each return false with
    // the one no-document box, which Ok closes.
    for (const QString& name : {EditedDocumentName(2, 2007, 7), EditedDocumentName(-1, 2007, 7), EditedDocumentName(1, 2007, 7)}) {
        ModalScript script({ModalScript::Ok()});
        QWidget parent;
        EXPECT_FALSE(EditDocumentFile(&parent, *m_links, name)) << name.toStdString();
        EXPECT_EQ(script.Boxes(), noDocument) << name.toStdString();
    }
    // Cancelled anywhere: nothing changes.
    const QByteArray before = Bytes(QStringLiteral("Recv200700007.psx"));
    QWidget parent;
    // Only the number dialog is answered. The bill data dialog is closed unanswered, which cancels
    // the edit, so the file is neither written nor printed.
    ModalScript cancelled({Ask(0, 7, 2007)});  // the bill data dialog is cancelled
    EditIssuedDocument(&parent, *m_links);
    EXPECT_EQ(Bytes(QStringLiteral("Recv200700007.psx")), before);
    EXPECT_TRUE(m_printed.isEmpty());
}

TEST_P(DocumentEditTest, AStayThatRefusesTheNewTotalGetsTheOldFileBack)
{
    const QString file = QStringLiteral("Fatt202400012.psx");
    // The invoice is stored without a stay.
    Issue(file, Invoice(), false);
    const QByteArray before = Bytes(file);
    QWidget parent;
    // The last answer, Ok, closes the refusal's box.
    ModalScript script({Ask(1, 12, 2024), DeleteFirstLineAndPayBy(QStringLiteral("Bonifico")), ModalScript::Yes(),
                        ModalScript::Ok()});
    EditIssuedDocument(&parent, *m_links);
    // After the delete question comes box 2146 instead of the question a stay's update gives. The
    // file is then restored byte for byte and nothing is printed.
    EXPECT_EQ(script.Boxes(), (QStringList{LoadResString(2124), LoadResString(2146)}));
    EXPECT_EQ(Bytes(file), before);
    EXPECT_TRUE(m_printed.isEmpty());
}

TEST_P(DocumentEditTest, AnEditOfADocumentChangedAtTheOtherDeskIsRefusedAndWritesNothing)
{
    // The other desk: a connection of its own to the same catalog and the same documents.
    const std::unique_ptr<CHotelDatabase> otherDesk = Connect();
    // The other desk has its own connection but the same hotel and folder, and no print callback.
    const DocumentEditLinks other{*otherDesk, m_hotel, m_links->dataFolder, {}};
    // The answer sets the payment in the bill data dialog and confirms.
    const auto payBy = [](const QString& payment) {
        return [payment](QDialog* shown) {
            Child<QLineEdit>(*shown, CBillDataDlg::kPayment)->setText(payment);
            Press(*shown, CBillDataDlg::kConfirm);
        };
    };
    QWidget parent;
    struct Case {
        const char* name;
        std::function<void(const QString& file)> meanwhile;  // what the other desk does while it is open here
        std::deque<ModalScript::Answer> otherAnswers;          // the other desk's own windows
        QStringList boxes;
    };
    // Each case's action runs while this desk's bill data dialog is open. In the first case the
    // other desk runs a whole edit of its own, whose windows take their answers from the same
    // script.
    const Case cases[] = {
        {"the other desk edits the document",
         [&](const QString& file) { EXPECT_TRUE(EditDocumentFile(&parent, other, file)); },
         {payBy(QStringLiteral("Bonifico")), ModalScript::No()},
         {LoadResString(2318), LoadResString(60122)}},
        {"the stay's amount changed at the other desk",
         [&](const QString& file) {
             // The call is made on the other desk's connection, with an amount of 300.00 and cash.
             EXPECT_EQ(otherDesk->FindStayByDocument(m_hotel, file, Money::FromCents(30000), kCash), kNoError);
         },
         {},
         {LoadResString(60122)}},
        {"the file rewritten at the other desk",
         [&](const QString& file) {
             // The document file is rewritten in place with another guest name.
             DocumentRecord changed = Receipt();
             changed.guestName = QStringLiteral("Bianchi Anna");
             EXPECT_TRUE(SaveDocumentFile(changed, m_links->dataFolder + file));
         },
         {},
         {LoadResString(60122)}},
    };
    // Each case gets a file of its own (21, 22 and 23 of 2007), and each Issue stores a new stay
    // for it.
    int number = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = EditedDocumentName(DocumentRecord::kReceipt, 2007, ++number);
        Issue(file, Receipt());
        QByteArray stored;
        CheckInRecord stay;
        // The file and the stay are read right after the other desk's action, so they are what
        // this desk's refused edit must leave unchanged.
        std::deque<ModalScript::Answer> answers{[&](QDialog* shown) {
            c.meanwhile(file);
            stored = Bytes(file);
            stay = Stay();
            payBy(QStringLiteral("Carta di credito"))(shown);
        }};
        // The other desk's answers follow this desk's bill data answer, and a final Ok closes this
        // desk's refusal box.
        answers.insert(answers.end(), c.otherAnswers.begin(), c.otherAnswers.end());
        answers.push_back(ModalScript::Ok());
        {
            // The inner block destroys this script before the second one is made for the edit that
            // follows.
            ModalScript script(answers);
            EXPECT_FALSE(EditDocumentFile(&parent, *m_links, file));
            EXPECT_EQ(script.Boxes(), c.boxes);
            EXPECT_EQ(script.Left(), 0);
        }
        // Nothing of this desk's edit is written: the document and its stay are as the other desk left them.
        EXPECT_EQ(Bytes(file), stored);
        // The stay keeps the total and payment the other desk left, never this desk's credit card.
        const CheckInRecord after = Stay();
        EXPECT_EQ(after.documents[1].total, stay.documents[1].total);
        EXPECT_EQ(after.documents[1].paymentType, stay.documents[1].paymentType);
        EXPECT_NE(after.documents[1].paymentType, QStringLiteral("Carta di credito"));
        EXPECT_TRUE(m_printed.isEmpty());

        // Opened again, the document as stored now is edited.
        ModalScript again({payBy(QStringLiteral("Carta di credito")), ModalScript::No()});
        // The second edit starts from the document as stored now. No answers the box that follows
        // the confirmation, and the edit is then written to both the stay and the file.
        EXPECT_TRUE(EditDocumentFile(&parent, *m_links, file));
        EXPECT_EQ(Stay().documents[1].paymentType, QStringLiteral("Carta di credito"));
        DocumentRecord saved;
        ASSERT_TRUE(LoadDocumentFile(saved, m_links->dataFolder + file));
        EXPECT_EQ(saved.paymentType, QStringLiteral("Carta di credito"));
    }
}

TEST_P(DocumentEditTest, TheViewsCommandIsAnAdministratorsAndPreviewsTheSavedDocument)
{
    // The command id the view takes for editing an issued document.
    constexpr int kEditDocumentCommand = 32815;
    const QString file = QStringLiteral("Recv200700007.psx");
    Issue(file, Receipt());
    LodgixState state;
    state.database = Connect();
    state.hotelId = m_hotel;
    state.dataFolder = m_links->dataFolder;
    // The operator starts as a non-administrator.
    state.currentOperator = {QStringLiteral("lucia"), false, 2};
    SetDefaultPrintSettings(state.printSettings);
    {
        CLodgixView view(state);
        // The view sees the change to the operator made after it was built, so the command is
        // enabled only once the operator is an administrator.
        EXPECT_FALSE(view.IsCommandEnabled(kEditDocumentCommand));
        state.currentOperator.administrator = true;
        EXPECT_TRUE(view.IsCommandEnabled(kEditDocumentCommand));

        ModalScript script({Ask(0, 7, 2007), DeleteFirstLineAndPayBy(QStringLiteral("Bonifico")), ModalScript::Yes(),
                            ModalScript::Yes()});
        // The same answers as in AnEditedReceiptGivesItsStayTheNewTotal. The print preview the
        // command posts is closed unanswered.
        ASSERT_TRUE(RunCommand(view, kEditDocumentCommand));  // with the preview it posts (closed unanswered)
        EXPECT_EQ(script.Boxes(), (QStringList{LoadResString(2124), LoadResString(2318)}));
        // The view's printing holds the edited document, with the new payment, as a document print
        // request.
        EXPECT_EQ(view.Printing().DocumentBuffer().paymentType, QStringLiteral("Bonifico"));
        EXPECT_EQ(view.Printing().Request().kind, kPrintDocument);
    }
    // The stay's new total is still stored after the view is gone.
    EXPECT_EQ(Stay().documents[1].total, Money::FromCents(1100));
    state.Shutdown();
}

// Each fixture runs once for every database backend.
INSTANTIATE_DB_TEST(DocDialogTest);
INSTANTIATE_DB_TEST(DocumentEditTest);

}  // namespace
}  // namespace lodgix
