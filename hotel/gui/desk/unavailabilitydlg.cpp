/*
 * Edits an unavailability period: a required reason plus a start and an end date, taken from the
 * given period or from today for a new one. The start date is locked for a stored period that has
 * already begun. OnOk checks the dates against today, taken from the injected clock or, without
 * one, from the system time. The caller reads StartDate, EndDate and Reason after the dialog is
 * accepted.
 */
#include "unavailabilitydlg.h"

#include "deskform.h"
#include "lodgixmessagebox.h"
#include "stringtable.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lodgix {
namespace {

constexpr unsigned kCaptionString = 6011;       // "Imposta camera non dispobilie"
constexpr unsigned kMissingDataString = 2037;   // "Mancano alcuni dati obbligatori"
constexpr unsigned kStartString = 2093;         // "Data inizio"
constexpr unsigned kEndString = 2094;           // "Data fine"
constexpr unsigned kBadDatesString = 2096;
constexpr unsigned kReasonString = 2100;        // "Motivazione dell'indisponibilità"

}  // namespace

CUnavailabilityDlg::CUnavailabilityDlg(const AvailabilityRecord* period, std::function<OleDate()> now, QWidget* parent)
    : CLodgixDialog(parent), m_now(std::move(now)), m_start(DeskDateEdit(this, kStart)), m_end(DeskDateEdit(this, kEnd)),
      m_reason(new QLineEdit(this))
{
    setObjectName(QStringLiteral("CUnavailabilityDlg"));
    setWindowTitle(LoadResString(kCaptionString));
    m_reason->setObjectName(Id(kReason));
    m_reason->setMaxLength(kReasonLength);
    // The same today feeds both the default dates and the start lock below, so the injected clock
    // controls both.
    const OleDate today = Today();
    m_start->setDate(ToQDate(period ? period->startDate : today));
    m_end->setDate(ToQDate(period ? period->endDate : today));
    if (period)
        m_reason->setText(period->reason);
    // A stored period that has begun keeps its start.
    m_start->setEnabled(!(period && period->availabilityId != 0 && period->startDate < today));

    const DeskFormButtons buttons = NewDeskFormButtons(this, kOk, kCancel);
    connect(buttons.ok, &QPushButton::clicked, this, &CUnavailabilityDlg::OnOk);

    auto grid = new QGridLayout;
    grid->addWidget(DeskLabel(this, kReasonLabel, Required(LoadResString(kReasonString))), 0, 0, 1, 2);
    grid->addWidget(m_reason, 1, 0, 1, 2);
    grid->addWidget(DeskLabel(this, kStartLabel, LoadResString(kStartString)), 2, 0);
    grid->addWidget(m_start, 2, 1);
    grid->addWidget(DeskLabel(this, kEndLabel, LoadResString(kEndString)), 3, 0);
    grid->addWidget(m_end, 3, 1);
    LayOutDeskForm(this, grid, buttons);
    setMinimumWidth(360);
}

OleDate CUnavailabilityDlg::Today() const
{
    // Drops the time of day, so comparisons with stored dates look at days only.
    const OleDate moment = m_now ? m_now() : OleDate::Now();
    return OleDate(moment.Year(), moment.Month(), moment.Day());
}

OleDate CUnavailabilityDlg::StartDate() const { return ToOleDate(m_start->date()); }
OleDate CUnavailabilityDlg::EndDate() const { return ToOleDate(m_end->date()); }
QString CUnavailabilityDlg::Reason() const { return m_reason->text(); }

void CUnavailabilityDlg::OnOk()
{
    // An empty reason keeps the dialog open before the dates are even checked.
    if (m_reason->text().isEmpty()) {
        LodgixMessageBox(this, kMissingDataString, QMessageBox::Critical);
        return;
    }
    const OleDate today = Today();
    const OleDate start = StartDate();
    const OleDate end = EndDate();
    // An editable start must be today or later. A locked start is kept, and the end may be as
    // early as yesterday: with today the 10th, an end on the 9th is accepted and one on the 8th
    // refused. Both cases also need start <= end.
    const bool accepted = m_start->isEnabled() ? start <= end && start >= today
                                               : start <= end && end >= today.AddDays(-1);
    if (!accepted) {
        LodgixMessageBox(this, kBadDatesString, QMessageBox::Critical);
        return;
    }
    accept();
}

}  // namespace lodgix
