/*
 * Edits the office plug-in record, which holds five flag checks and a list of call filter rules.
 * OnInitDialog shows the flags and calls FillList, which rebuilds the list with one row per stored
 * rule in rule order, so a row number is also a rule index. OnNew, OnEdit and OnDelete change the
 * rules in the record and refill the list. OnApply writes the checks back as flag bits.
 */
#include "officepluginconfiguration.h"

#include "callfilterrule.h"
#include "callfilterruledlg.h"
#include "consolewindowcontext.h"
#include "operatorsettingsrecords.h"
#include "stringtable.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr std::array<unsigned, 5> kCheckTexts{1201, 1202, 1203, 1204, 1205};
constexpr unsigned kNumberHeading = 1022;
constexpr unsigned kActionHeading = 1209;
constexpr unsigned kRejectText = 1176;
constexpr unsigned kTransferText = 1210;
constexpr qsizetype kFlagBytes = 4;

}  // namespace

COfficePluginConfiguration::COfficePluginConfiguration(CSystemConfiguration& sheet)
    : CListEditingPage(sheet, {kList, kNew, kEdit, kDelete})
{
    setObjectName(QStringLiteral("507"));
    auto layout = new QVBoxLayout(this);
    // Check ids and texts are paired by position, and that position is also the flag bit that
    // ShowFlags and CheckedFlags use.
    for (std::size_t bit = 0; bit < kChecks.size(); ++bit)
        layout->addWidget(NewCheck(kChecks[bit], kCheckTexts[bit]));
    layout->addWidget(m_list, 1);
    layout->addLayout(NewButtonRow());
}

void COfficePluginConfiguration::OnInitDialog()
{
    ShowFlags(kChecks, Records().office.Flags());
    m_list->setHeaderLabels({LoadResString(kNumberHeading), LoadResString(kActionHeading)});
    SetColumnWidths(*m_list, {1, 3}, 4);
    FillList();
}

void COfficePluginConfiguration::FillList()
{
    m_list->clear();
    const OfficePluginSettings& office = Records().office;
    // Rows stop at kMaxRules even when the stored count is larger.
    for (int index = 0; index < std::min(office.RuleCount(), OfficePluginSettings::kMaxRules); ++index) {
        const CallFilterRule rule = CallFilterRule::Read(office.Rule(index));
        QString action;
        // Reject shows its text alone. A transfer to an extension shows the extension's name
        // looked up from its numeric argument. Any other action shows the transfer text followed
        // by the raw argument.
        switch (rule.action) {
        case CallFilterRule::kReject: action = LoadResString(kRejectText); break;
        case CallFilterRule::kTransferToExtension:
            action = LoadResString(kTransferText) + u' ' + Context().ExtensionName(rule.argument.toInt());
            break;
        default: action = LoadResString(kTransferText) + u' ' + rule.argument; break;
        }
        auto item = new QTreeWidgetItem(m_list, {rule.pattern, action});
        item->setToolTip(0, rule.pattern);
        item->setToolTip(1, action);
    }
    // New stays enabled only while fewer than kMaxRules rules are stored; OnNew checks the count
    // again before it opens the dialog.
    ResetButtons(office.RuleCount() < OfficePluginSettings::kMaxRules);
}

void COfficePluginConfiguration::OnNew()
{
    OfficePluginSettings& office = Records().office;
    const int count = office.RuleCount();
    if (count >= OfficePluginSettings::kMaxRules)
        return;
    CallFilterRule rule;
    CCallFilterRuleDlg dialog(rule, Context());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The rule goes into slot count before the count grows, so the rules stay packed from index 0.
    office.SetRule(count, rule.Write());
    office.SetRuleCount(count + 1);
    FillList();
}

void COfficePluginConfiguration::OnEdit()
{
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    OfficePluginSettings& office = Records().office;
    CallFilterRule rule = CallFilterRule::Read(office.Rule(row));
    CCallFilterRuleDlg dialog(rule, Context());
    if (dialog.exec() != QDialog::Accepted)
        return;
    office.SetRule(row, rule.Write());
    FillList();
}

void COfficePluginConfiguration::OnDelete()
{
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    OfficePluginSettings& office = Records().office;
    const int count = office.RuleCount();
    // Later rules move down one slot. For example, with 4 rules and row 1 selected, rules 2 and 3
    // move to slots 1 and 2, slot 3 gets kRuleSize zero bytes, and the count becomes 3.
    for (int index = row; index + 1 < count; ++index)
        office.SetRule(index, office.Rule(index + 1));
    office.SetRule(count - 1, QByteArray(OfficePluginSettings::kRuleSize, '\0'));
    office.SetRuleCount(count - 1);
    FillList();
}

void COfficePluginConfiguration::OnApply()
{
    const std::uint8_t flags = CheckedFlags(kChecks);
    // The flags are a double word of which these five bits are all that is used.
    QByteArray& bytes = Records().office.Bytes();
    // The first kFlagBytes bytes are zeroed before SetFlags, so the double word holds only what
    // SetFlags then writes.
    bytes.replace(0, kFlagBytes, QByteArray(kFlagBytes, '\0'));
    Records().office.SetFlags(flags);
}
