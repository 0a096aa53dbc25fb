/*
 * Builds the controls of the front desk's dialogs, each named by its control id through
 * CLodgixDialog::Id, and lays a form out as its grid of fields above a right-aligned OK and Cancel
 * row. It also fills the treatment and group combos, and converts amounts and rates between the
 * edits' doubles and whole cents or hundredths, and dates between QDate and OleDate.
 */
#include "deskform.h"

#include "engineerrorcode.h"
#include "hoteldatabase.h"
#include "lodgixdialog.h"
#include "numericedit.h"
#include "roomserviceoptions.h"
#include "stringtable.h"

#include <QComboBox>
#include <cmath>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lodgix {
namespace {

constexpr unsigned kNoGroupString = 2282;  // "Nessun gruppo"
constexpr unsigned kCancelString = 2047;   // "Annulla"
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

}  // namespace

QLabel* DeskLabel(QWidget* parent, int id, const QString& text)
{
    auto label = new QLabel(text, parent);
    label->setObjectName(CLodgixDialog::Id(id));
    return label;
}

QPushButton* DeskButton(QWidget* parent, int id, const QString& text)
{
    auto button = new QPushButton(text, parent);
    button->setObjectName(CLodgixDialog::Id(id));
    // Off, so that a button taking focus does not become the dialog's default and take the Enter
    // pressed in a field.
    button->setAutoDefault(false);
    return button;
}

QDateEdit* DeskDateEdit(QWidget* parent, int id)
{
    auto edit = new QDateEdit(parent);
    edit->setObjectName(CLodgixDialog::Id(id));
    edit->setDisplayFormat(kDateFormat);
    edit->setCalendarPopup(true);
    return edit;
}

CNumericEdit* DeskNumber(QWidget* parent, int id, int decimals, double minimum, double maximum)
{
    auto edit = new CNumericEdit(parent);
    edit->setObjectName(CLodgixDialog::Id(id));
    // A decimals count of 0 selects the integer format; any other count selects the decimal format
    // with that many places.
    edit->SetFormat(decimals == 0 ? CNumericEdit::kInteger : CNumericEdit::kDecimals, static_cast<short>(decimals), 0);
    edit->SetRange(minimum, maximum);
    return edit;
}

DeskFormButtons NewDeskFormButtons(QDialog* dialog, int okId, int cancelId)
{
    DeskFormButtons buttons{DeskButton(dialog, okId, LoadResString(kOkButtonString)),
                            DeskButton(dialog, cancelId, LoadResString(kCancelString))};
    // Only Cancel is wired here; the caller connects OK to its own validation and accept.
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

void LayOutDeskForm(QDialog* dialog, QGridLayout* fields, const DeskFormButtons& buttons)
{
    auto row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    // Constructing the layout on the dialog installs it there, so the dialog takes ownership of
    // the nested grid and button row.
    auto layout = new QVBoxLayout(dialog);
    layout->addLayout(fields);
    layout->addLayout(row);
}

void FillTreatmentCombo(QComboBox* combo)
{
    combo->clear();
    for (int index = 0; index < kTreatmentChoices; ++index)
        combo->addItem(TreatmentText(index));
    combo->setCurrentIndex(0);
}

void FillGroupCombo(QComboBox* combo, CHotelDatabase& database, int hotelId, int bookingGroup)
{
    combo->clear();
    combo->addItem(LoadResString(kNoGroupString), 0);
    std::vector<GroupListEntry> groups;
    // When the list cannot be read, the combo keeps only the no-group entry at index 0.
    if (database.LoadGroups(hotelId, bookingGroup, groups) == kNoError) {
        for (const GroupListEntry& entry : groups) {
            GroupRecord group;
            // A group that fails to load is skipped, so the others are still offered.
            if (database.LoadGroup(entry.id, group) != kNoError)
                continue;
            // A group without a valid creation date shows empty parentheses after its name.
            const QString created = group.creationDate.IsValid() ? group.creationDate.Date().toString(kDateFormat) : QString();
            combo->addItem(QStringLiteral("%1 (%2)").arg(group.name, created), group.id);
        }
    }
    combo->setCurrentIndex(0);
}

bool SelectItemData(QComboBox* combo, int id)
{
    const int index = combo->findData(id);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

double EditValue(Money amount) { return static_cast<double>(amount.Cents()) / 100.0; }
double EditValue(VatRate rate) { return static_cast<double>(rate.Hundredths()) / 100.0; }
// Rounded rather than truncated: 19.99 * 100 is 1998.9999999999998 as a double, and llround gives
// 1999 cents where a cast would give 1998.
Money MoneyOfEdit(double value) { return Money::FromCents(std::llround(value * 100.0)); }
VatRate VatOfEdit(double value) { return VatRate::FromHundredths(std::llround(value * 100.0)); }

OleDate ToOleDate(const QDate& date)
{
    return OleDate(date.year(), date.month(), date.day());
}

QDate ToQDate(const OleDate& date)
{
    return date.Date();
}

}  // namespace lodgix
