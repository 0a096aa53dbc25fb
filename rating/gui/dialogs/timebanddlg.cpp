/*
 * Builds and checks the dialog that enters one time band of a tariff day: a fixed start, an end
 * typed as four hhmm digits, and a value shown in cents per second or in pulse seconds. HhmmText
 * writes seconds into the end field and ParseEnd reads them back. accept turns the shown value
 * into the stored one. Prefill must run before the dialog opens. End and Value hold the entered
 * band once accept has passed.
 */
#include "timebanddlg.h"

#include "dialogparts.h"
#include "numericedit.h"
#include "tariffrecord.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr unsigned kTitleText = 1070;
constexpr unsigned kStartText = 1071;
constexpr unsigned kEndText = 1072;
constexpr unsigned kCentsPerSecondText = 1062;
constexpr unsigned kPulseSecondsText = 1063;
constexpr unsigned kBadEntryText = 1073;
constexpr unsigned kEndHintText = 1112;
constexpr int kHhmmLength = 4;
constexpr int kLastHour = 24;
constexpr int kMinutesPerHour = 60;
constexpr double kCentsPerEuro = 100.0;
constexpr double kMaxCents = 50000.0;
constexpr double kMaxPulseSeconds = 100000.0;

}  // namespace

// Drops any fraction of a second and any seconds within the minute. For 30600, 30600 / 3600 gives
// 8 hours and the remainder 1800 / 60 gives 30 minutes, so the text is "0830"; 86400 gives "2400".
QString HhmmText(double seconds)
{
    const auto whole = static_cast<long>(seconds);
    return QString::asprintf("%02ld%02ld", whole / 3600, whole % 3600 / 60);
}

CTimeBandDlg::CTimeBandDlg(int band, double start, QWidget* parent)
    : QDialog(parent), m_pulseTariff(band & kPulseTariffFlag), m_start(start), m_end(kSecondsPerDay)
{
    setObjectName(QString::number(kDialogId));
    // The title shows the band index without the flag, counted from 1, so band 0 is titled as band
    // 1.
    setWindowTitle(LoadResString(kTitleText) + u' ' + QString::number((band & ~kPulseTariffFlag) + 1));
    auto startEdit = NamedControl(new QLineEdit(HhmmText(start)), 1043);
    startEdit->setEnabled(false);
    m_endEdit = NamedControl(new QLineEdit(HhmmText(m_end)), 1044);
    m_valueEdit = NamedControl(new CNumericEdit, 1045);
    // Pulse seconds are shown with one decimal and cents with four.
    m_valueEdit->SetFormat(CNumericEdit::kDecimals, m_pulseTariff ? 1 : 4, 0);
    m_valueEdit->SetRange(0, m_pulseTariff ? kMaxPulseSeconds : kMaxCents);
    // The numeric edit keeps Enter to commit its value; here Enter confirms the band, as in the end field.
    connect(m_valueEdit, &CNumericEdit::Notify, this, [this](int code) {
        // The accept is queued to the event loop, so the edit finishes its own Return handling and
        // commits the typed value before accept reads it.
        if (code == CNumericEdit::kReturnCode)
            QMetaObject::invokeMethod(this, &CTimeBandDlg::accept, Qt::QueuedConnection);
    });

    auto grid = new QGridLayout;
    grid->addWidget(NamedControl(new QLabel(LoadResString(kStartText)), 1046), 0, 0);
    grid->addWidget(startEdit, 0, 1);
    grid->addWidget(NamedControl(new QLabel(LoadResString(kEndText)), 1047), 1, 0);
    grid->addWidget(m_endEdit, 1, 1);
    grid->addWidget(
        NamedControl(new QLabel(LoadResString(m_pulseTariff ? kPulseSecondsText : kCentsPerSecondText)), 1048), 2, 0);
    grid->addWidget(m_valueEdit, 2, 1);
    auto hint = NamedControl(new QLabel(LoadResString(kEndHintText)), 1061);
    hint->setWordWrap(true);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(hint);
    // OK has id 1 and Cancel has id 1050; the tests click these ids.
    layout->addLayout(OkCancelRow(this, 1, 1050));
    setMinimumWidth(360);
}

void CTimeBandDlg::Prefill(double end, double shownValue)
{
    // m_end is set as well as the text, so End reports the prefilled end until accept replaces it.
    m_end = end;
    m_endEdit->setText(HhmmText(end));
    m_valueEdit->SetValue(shownValue);
}

double CTimeBandDlg::ShownValue() const
{
    return m_valueEdit->GetValue();
}

std::optional<double> CTimeBandDlg::ParseEnd(const QString& text)
{
    // Four digits, nothing else: "ab30" is no time (it once read as 00:30).
    if (text.size() != kHhmmLength ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const int hours = text.left(2).toInt();
    const int minutes = text.right(2).toInt();
    // Hour 24 passes here with any minutes. For example "2430" yields 87000 seconds, and accept
    // refuses it because it is past a whole day.
    if (hours > kLastHour || minutes >= kMinutesPerHour)
        return std::nullopt;
    return hours * 3600.0 + minutes * 60.0;
}

void CTimeBandDlg::accept()
{
    const std::optional<double> end = ParseEnd(m_endEdit->text());
    // An end equal to the start is refused too, so no band can be empty. With a start of 28800,
    // "0800" gets message 1073.
    if (!end || *end > kSecondsPerDay || *end <= m_start) {
        QMessageBox::critical(this, LoadResString(kProgramCaptionText), LoadResString(kBadEntryText));
        return;
    }
    m_end = *end;
    // A time tariff is shown in cents and stored in euro: 2 cents per second typed becomes 0.02.
    // Pulse seconds are stored as shown.
    m_value = m_pulseTariff ? ShownValue() : ShownValue() / kCentsPerEuro;
    QDialog::accept();
}
