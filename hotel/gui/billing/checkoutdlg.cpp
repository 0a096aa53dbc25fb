/*
 * Shows and checks one document's data at check-out: the nights billed, receipt or invoice, its
 * number in the year's series, the payer, the payment method and, on the last document only, the
 * outside-calls box. The constructor fills defaults from now, and the caller overrides them
 * through SetNextNumbers and SetDates before exec. OnTypeChosen keeps the number's range and the
 * payer controls in step with the type. OnOk checks the entries and stores the file name, payer,
 * payment text and advanced next number the accessors return. Companies can be added or edited
 * here and are stored in the database at once.
 */
#include "checkoutdlg.h"

#include "companydatadlg.h"
#include "companyrecord.h"
#include "deskform.h"
#include "documentfiles.h"
#include "engineerrorcode.h"
#include "guestrecord.h"
#include "hoteldatabase.h"
#include "lodgixmessagebox.h"
#include "otherworkstationnotice.h"
#include "numericedit.h"
#include "rowlist.h"
#include "staybilling.h"
#include "stringtable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <algorithm>

namespace lodgix {
namespace {

constexpr unsigned kMissingDataString = 2037;   // "Mancano alcuni dati obbligatori"
constexpr unsigned kConfirmString = 2039;       // "Confermi i dati inseriti?"
constexpr unsigned kNotStoredString = 2077;     // "Errore nell'inserimento del cliente..."
constexpr unsigned kModifyString = 2079;        // "Modifica"
constexpr unsigned kNewCompanyString = 2081;    // "Nuova azienda"
constexpr unsigned kReceiptString = 2128;       // "Ricevuta fiscale"
constexpr unsigned kInvoiceString = 2129;       // "Fattura"
constexpr unsigned kDocumentTypeString = 2130;  // "Tipo documento"
constexpr unsigned kPaymentString = 2131;       // "Metodo di pagamento"
constexpr unsigned kCompanyDataString = 2132;   // "Dati dell'azienda"
constexpr unsigned kCashString = 2133;          // "Contanti" .. "Altro": 2133-2136
constexpr unsigned kBadDatesString = 2137;      // "Errore nell'impostazione delle date ..."
constexpr unsigned kFromString = 2141;          // "Da"
constexpr unsigned kToString = 2142;            // "A"
constexpr unsigned kNightString = 2143;         // "Notte"
constexpr unsigned kNightsString = 2144;        // "Notti"
constexpr unsigned kInvalidSelectionString = 2145;
constexpr unsigned kGuestString = 2166;         // "Cliente"
constexpr unsigned kDisableCallsString = 2245;  // "Disabilita chiamate urbane"
constexpr unsigned kDuplicateTaxCodeString = 2264;
constexpr unsigned kDocumentString = 2315;      // "documento"
constexpr unsigned kCaptionString = 6016;       // "Check out"
constexpr unsigned kNumberMarkString = 49130;   // "N."
// Payment items are the kPaymentMethods consecutive string ids from kCashString upward, so this
// count and that range must agree.
constexpr int kPaymentMethods = 4;
// Upper bound of the nights ShowNights accepts; a count outside 1..256 shows the invalid-selection
// text instead.
constexpr int kMaxNights = 256;

}  // namespace

// Year and end moment start at now only as placeholders, replaced when the caller calls
// SetNextNumbers and SetDates; the number field starts with the range 1..kMaxDocumentNumber.
CCheckOutDlg::CCheckOutDlg(int document, int documentCount, const std::array<int, kGuests>& guestIds,
                           CHotelDatabase& database, QWidget* parent)
    : CLodgixDialog(parent), m_database(database), m_document(document), m_documentCount(documentCount),
      m_year(OleDate::Now().Year()), m_endMoment(OleDate::Now()), m_start(DeskDateEdit(this, kStartDate)),
      m_end(DeskDateEdit(this, kEndDate)), m_type(new QComboBox(this)), m_number(DeskNumber(this, kNumber, 0, 1, kMaxDocumentNumber)),
      m_yearLabel(DeskLabel(this, kYear, QString())), m_company(new QComboBox(this)),
      m_newCompany(DeskButton(this, kNewCompany, LoadResString(kNewCompanyString))),
      m_editCompany(DeskButton(this, kEditCompany, LoadResString(kModifyString))), m_guest(new QComboBox(this)),
      m_payment(new QComboBox(this)), m_paymentText(new QLineEdit(this)),
      m_nights(DeskLabel(this, kNights, QString())), m_disableCallsBox(new QCheckBox(LoadResString(kDisableCallsString), this))
{
    setObjectName(QStringLiteral("CCheckOutDlg"));
    setWindowTitle(QStringLiteral("%1, %2 %3").arg(LoadResString(kCaptionString), LoadResString(kDocumentString)).arg(document));
    m_type->setObjectName(Id(kType));
    m_type->addItems({LoadResString(kReceiptString), LoadResString(kInvoiceString)});
    m_company->setObjectName(Id(kCompany));
    m_company->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_guest->setObjectName(Id(kGuest));
    m_guest->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_payment->setObjectName(Id(kPayment));
    for (unsigned method = 0; method < kPaymentMethods; ++method)
        m_payment->addItem(LoadResString(kCashString + method));
    m_paymentText->setObjectName(Id(kPaymentText));
    m_paymentText->setMaxLength(kPaymentLength);
    m_disableCallsBox->setObjectName(Id(kDisableCalls));
    // The stay's start is shown for the night count but never edited; only the first document may
    // move the last night, matching the hook that copies EndDate back only for document 1.
    m_start->setEnabled(false);
    m_end->setEnabled(document == 1);
    // Only the last document asks about the outside calls, and proposes to cut them.
    m_disableCallsBox->setVisible(IsLast());
    m_disableCallsBox->setChecked(IsLast());

    // With id 0 asked for, the first company is selected when the list has any, unless one carries
    // item data 0.
    FillCompanies(0);
    FillGuests(guestIds);
    // Start and end both set to now give one night until the caller's SetDates replaces them.
    SetDates(m_endMoment, m_endMoment);
    // Gives the number field its type's range before the caller's own SetNextNumbers call, using
    // the members' initial numbers.
    SetNextNumbers(m_year, m_nextReceipt, m_nextInvoice);
    OnPaymentChosen();

    connect(m_type, &QComboBox::currentIndexChanged, this, [this] { OnTypeChosen(); });
    connect(m_payment, &QComboBox::currentIndexChanged, this, [this] { OnPaymentChosen(); });
    connect(m_end, &QDateEdit::dateChanged, this, [this] { ShowNights(); });
    connect(m_newCompany, &QPushButton::clicked, this, [this] { OnNewCompany(); });
    connect(m_editCompany, &QPushButton::clicked, this, [this] { OnEditCompany(); });
    const DeskFormButtons buttons = NewDeskFormButtons(this, kOk, kCancel);
    connect(buttons.ok, &QPushButton::clicked, this, [this] { OnOk(); });

    auto grid = new QGridLayout;
    int row = 0;
    grid->addWidget(DeskLabel(this, kStartLabel, LoadResString(kFromString)), row, 0);
    grid->addWidget(m_start, row, 1);
    grid->addWidget(DeskLabel(this, kEndLabel, LoadResString(kToString)), row, 2);
    grid->addWidget(m_end, row, 3);
    grid->addWidget(m_nights, row++, 4);
    grid->addWidget(DeskLabel(this, kTypeLabel, LoadResString(kDocumentTypeString)), row, 0);
    grid->addWidget(m_type, row, 1);
    grid->addWidget(new QLabel(LoadResString(kNumberMarkString), this), row, 2, Qt::AlignRight);
    grid->addWidget(m_number, row, 3);
    grid->addWidget(m_yearLabel, row++, 4);
    grid->addWidget(DeskLabel(this, kCompanyLabel, Required(LoadResString(kCompanyDataString))), row, 0);
    grid->addWidget(m_company, row, 1, 1, 2);
    grid->addWidget(m_newCompany, row, 3);
    grid->addWidget(m_editCompany, row++, 4);
    grid->addWidget(DeskLabel(this, kGuestLabel, Required(LoadResString(kGuestString))), row, 0);
    grid->addWidget(m_guest, row++, 1, 1, 4);
    grid->addWidget(DeskLabel(this, kPaymentLabel, Required(LoadResString(kPaymentString))), row, 0);
    grid->addWidget(m_payment, row, 1);
    grid->addWidget(m_paymentText, row++, 2, 1, 3);
    grid->addWidget(m_disableCallsBox, row++, 0, 1, 5);
    LayOutDeskForm(this, grid, buttons);
}

void CCheckOutDlg::SetNextNumbers(int year, int nextReceipt, int nextInvoice)
{
    // The series is the year the document is issued in, whatever nights it bills.
    m_year = year;
    // Shows the series as a slash and the year zero-padded to four digits; the numbers are kept
    // for both types so that switching type in OnTypeChosen proposes the right one.
    m_yearLabel->setText(QStringLiteral("/%1").arg(m_year, 4, 10, QLatin1Char('0')));
    m_nextReceipt = nextReceipt;
    m_nextInvoice = nextInvoice;
    OnTypeChosen();
}

void CCheckOutDlg::SetDates(const OleDate& start, const OleDate& end)
{
    // Keeps the end's time of day, which the date edit drops; EndDate joins it back to the day
    // chosen.
    m_endMoment = end;
    m_start->setDate(start.Date());
    m_end->setDate(end.Date());
    ShowNights();
}

OleDate CCheckOutDlg::EndDate() const
{
    const QDate day = m_end->date();
    // The day as edited with the time of SetDates' end, so moving the last night keeps the
    // check-out moment's hour.
    return OleDate(day.year(), day.month(), day.day(), m_endMoment.Hour(), m_endMoment.Minute(), m_endMoment.Second());
}

bool CCheckOutDlg::IsInvoice() const
{
    return m_type->currentIndex() == kInvoiceIndex;
}

void CCheckOutDlg::FillCompanies(int selectId)
{
    // Reloads the companies from the database each time, so a company stored or changed elsewhere
    // shows up; selectId stays selected when still listed.
    RowList rows;
    m_database.FillCompanyCombo(rows);
    m_company->clear();
    for (const RowList::Row& row : rows.Rows())
        m_company->addItem(row.texts.value(0), row.itemData);
    const int at = m_company->findData(selectId);
    m_company->setCurrentIndex(at >= 0 ? at : (m_company->count() > 0 ? 0 : -1));
    // A company can be picked or edited only for an invoice and only when the list has one; OnOk
    // treats a disabled list on an invoice as missing data.
    const bool choosable = IsInvoice() && m_company->count() > 0;
    m_company->setEnabled(choosable);
    m_editCompany->setEnabled(choosable);
}

void CCheckOutDlg::FillGuests(const std::array<int, kGuests>& guestIds)
{
    for (int id : guestIds) {
        GuestRecord guest;
        // Empty slots hold 0, and guests that cannot be loaded are left out; the item data is the
        // guest id OnOk takes as a receipt's payer.
        if (id == 0 || !m_database.LoadGuest(id, guest))
            continue;
        const QString born = QLocale().toString(guest.dateOfBirth, QLocale::ShortFormat);
        m_guest->addItem(QStringLiteral("%1 - %2, %3").arg(guest.name, guest.birthPlace, born), id);
    }
    // With no guest listed there is no selection, and OnOk then reads the payer id as 0.
    m_guest->setCurrentIndex(m_guest->count() > 0 ? 0 : -1);
}

void CCheckOutDlg::OnTypeChosen()
{
    const bool invoice = IsInvoice();
    // A number can be raised above the next free one, never set below it.
    const int next = std::clamp(invoice ? m_nextInvoice : m_nextReceipt, 1, kMaxDocumentNumber);
    m_number->SetRangeAndValue(next, kMaxDocumentNumber, next);
    m_newCompany->setEnabled(invoice);
    m_company->setEnabled(invoice && m_company->count() > 0);
    m_editCompany->setEnabled(m_company->isEnabled());
    // A receipt's payer is a guest and an invoice's a company, so only the matching control is
    // enabled.
    m_guest->setEnabled(!invoice);
}

void CCheckOutDlg::OnPaymentChosen()
{
    // For kOtherPayment the clerk types the payment text; for any other method its own name is the
    // text, so the field stays locked.
    const bool other = m_payment->currentIndex() == kOtherPayment;
    m_paymentText->setText(other ? QString() : m_payment->currentText());
    m_paymentText->setEnabled(other);
}

void CCheckOutDlg::ShowNights()
{
    // The nights the bill counts, first and last both.
    const QDate first = m_start->date();
    const QDate last = m_end->date();
    const int nights =
        StayNights(OleDate(first.year(), first.month(), first.day()), OleDate(last.year(), last.month(), last.day()));
    if (nights < 1 || nights > kMaxNights)
        m_nights->setText(LoadResString(kInvalidSelectionString));
    else if (nights == 1)
        m_nights->setText(QStringLiteral("1 %1").arg(LoadResString(kNightString)));
    else
        m_nights->setText(QStringLiteral("%1 %2").arg(nights).arg(LoadResString(kNightsString)));
}

int CCheckOutDlg::EditCompany(CompanyRecord& company, int id)
{
    // The record as read lets the update go through only while the stored company still matches
    // it, so a change made elsewhere meanwhile makes the update fail.
    const CompanyRecord asRead = company;
    CCompanyDataDlg dialog(company, this);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    company = dialog.Record();
    // Id 0 inserts a new company and receives its key in id; otherwise the existing one is
    // updated.
    const int result =
        id == 0 ? m_database.InsertCompany(company, id) : m_database.UpdateCompanyIfUnchanged(id, asRead, company);
    // A change by another workstation is reported and the list refilled with the companies as
    // stored; returning 0 keeps the callers from refilling again.
    if (ReportOtherWorkstationChange(this, result)) {
        FillCompanies(id);  // the companies as stored
        return 0;
    }
    if (result == kDbRecordSelection) {
        // The record now names the company that already has this tax code.
        LodgixMessageBox(this, LoadResString(kDuplicateTaxCodeString) + QLatin1Char(' ') + company.companyName,
                         QMessageBox::Critical);
        return 0;
    }
    if (result != kNoError) {
        LodgixMessageBox(this, kNotStoredString, QMessageBox::Critical);
        return 0;
    }
    // A non-zero id tells the callers the company is stored; they refill the list to select it.
    return id;
}

void CCheckOutDlg::OnNewCompany()
{
    CompanyRecord company;
    if (const int id = EditCompany(company, 0))
        FillCompanies(id);
}

void CCheckOutDlg::OnEditCompany()
{
    const int id = m_company->currentData().toInt();
    CompanyRecord company;
    if (id == 0 || !m_database.LoadCompany(id, company))
        return;
    if (EditCompany(company, id))
        FillCompanies(id);
}

void CCheckOutDlg::OnOk()
{
    const QString payment = m_paymentText->text();
    const bool invoice = IsInvoice();
    // An invoice needs a company list to choose from; an empty payment text also covers
    // kOtherPayment left blank.
    if (payment.isEmpty() || (invoice && !m_company->isEnabled())) {
        LodgixMessageBox(this, kMissingDataString, QMessageBox::Critical);
        return;
    }
    // The same day at both ends is a stay of one night.
    if (m_start->date() > m_end->date()) {
        LodgixMessageBox(this, kBadDatesString, QMessageBox::Critical);
        return;
    }
    if (IsLast() && LodgixMessageBox(this, kConfirmString, QMessageBox::Question,
                                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const int number = static_cast<int>(m_number->GetValue());
    m_paymentResult = payment;
    m_disableCalls = IsLast() && m_disableCallsBox->isChecked();
    m_fileName = DocumentFileName(invoice ? DocumentKind::kInvoice : DocumentKind::kReceipt, m_year, number);
    // The file name records the number asked for, and only the chosen type's next number moves
    // past it: invoice 12 leaves 13 proposed for the next document, while the receipt number stays
    // unchanged.
    if (invoice) {
        m_clientId = m_company->currentData().toInt();
        m_nextInvoice = number + 1;
    } else {
        m_clientId = m_guest->currentData().toInt();
        m_nextReceipt = number + 1;
    }
    accept();
}

}  // namespace lodgix
