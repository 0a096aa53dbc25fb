// The view's editing modes: the buttons that modify, add, clone and delete rules, prefixes, prefix
// groups and tariffs in the configuration, keeping rule order, indexes and pictures consistent.
#include "valuxaview.h"

#include "cardimagelist.h"
#include "placedruleorder.h"
#include "prefixdlgs.h"
#include "prefixgroupuse.h"
#include "ratinglist.h"
#include "ruledlg.h"
#include "ruleordering.h"
#include "rulecard.h"
#include "stringtable.h"
#include "tariffcard.h"
#include "tariffdlg.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// Ids of the texts loaded with LoadResString for the message boxes below; AskDeletion and Refuse
// put the title text together with one of the others.
constexpr unsigned kProgramNameText = 1003;
constexpr unsigned kDeleteRuleQuestion = 1145;
constexpr unsigned kDeletePrefixQuestion = 1155;
constexpr unsigned kDeleteGroupQuestion = 1162;
constexpr unsigned kGroupInUseText = 1161;
constexpr unsigned kStatisticsName = 3223;  // "Statistiche": the call types' quoted owner
constexpr unsigned kDeleteTariffQuestion = 1092;
constexpr unsigned kTariffInUseText = 1091;
constexpr unsigned kPulseTariffKeptText = 1152;
constexpr unsigned kGenericTariffKeptText = 1113;
constexpr unsigned kClonedWord = 1086;
// One less than the record's name width. CloneTariff appends the cloned word only while the result
// stays strictly below this; were the width 21, the limit would be 20, so a 12-character name with
// a 6-character word gives 12 + 6 + 1 = 19 and gets the word, while a 13-character name gives 20
// and is left unchanged.
constexpr qsizetype kLongestTariffName = TariffRecord::kNameWidth - 1;

// Puts the name in single quotes after the loaded text, e.g. a rule named Night becomes the text
// followed by " 'Night'".
QString Quoted(unsigned text, const QString& name)
{
    return LoadResString(text) + QStringLiteral(" '") + name + u'\'';
}

}  // namespace

// Returns false only when the current mode is not rules, prefixes or tariffs, so the caller can
// route the command elsewhere. In those three modes every command counts as handled, including one
// with no case below and one ignored because the configuration is protected.
bool CValuxaView::RunEditorCommand(int command)
{
    if (m_mode != kRulesMode && m_mode != kPrefixesMode && m_mode != kTariffsMode)
        return false;
    if (IsProtected())
        return true;  // the buttons are off: nothing edits a protected configuration
    // The cases in each mode follow the order of the buttons that BuildRulesMode,
    // BuildPrefixesMode and BuildTariffsMode label. So one command id runs a different editor per
    // mode: kComputeCommand deletes a rule but creates a prefix group or a tariff.
    if (m_mode == kRulesMode) {
        switch (command) {
        case kModifyItemCommand:
            ModifyRule();
            break;
        case kAddCloneOrDeleteItemCommand:
            NewRule();
            break;
        case kComputeCommand:
            DeleteRule();
            break;
        default:
            break;
        }
    } else if (m_mode == kPrefixesMode) {
        switch (command) {
        case kModifyItemCommand:
            ModifyOrAddPrefix();
            break;
        case kAddCloneOrDeleteItemCommand:
            DeletePrefix();
            break;
        case kComputeCommand:
            NewPrefixGroup();
            break;
        case kDeleteItemCommand:
            DeletePrefixGroup();
            break;
        case kCloseAccountCommand:
            RenamePrefixGroup();
            break;
        default:
            break;
        }
    } else {
        switch (command) {
        case kModifyItemCommand:
            ModifyTariff();
            break;
        case kAddCloneOrDeleteItemCommand:
            CloneTariff();
            break;
        case kComputeCommand:
            NewTariff();
            break;
        case kDeleteItemCommand:
            DeleteTariff();
            break;
        default:
            break;
        }
    }
    return true;
}

// Shows a Yes/No warning titled with the program text. Any answer other than Yes counts as a
// refusal, so every caller leaves the data untouched.
bool CValuxaView::AskDeletion(unsigned text, const QString& name)
{
    return QMessageBox::warning(this, LoadResString(kProgramNameText), Quoted(text, name),
                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// A null name gives the bare text. Any other name, even an empty but non-null one, gives the
// quoted form.
void CValuxaView::Refuse(unsigned text, const QString& name)
{
    QMessageBox::critical(this, LoadResString(kProgramNameText),
                          name.isNull() ? LoadResString(text) : Quoted(text, name));
}

// Starts at from, clamped to 0, and goes to the last rule. Each card shows its rule together with
// the prefix group and tariff tables, so callers redraw after changing any of the three.
void CValuxaView::RedrawRulePictures(int from)
{
    const RuleTable& rules = m_configuration.rules;
    for (int rule = std::max(0, from); rule < rules.Count(); ++rule)
        DrawRuleCard(m_rulePictures, rule, rules.rules[static_cast<std::size_t>(rule)], m_configuration.prefixGroups,
                     m_configuration.tariffs);
}

// Redraws the half-open range [from, to), clipped to the table. For example, from 2 to 10 with 5
// tariffs draws 2, 3 and 4, each with the variation at the same index.
void CValuxaView::RedrawTariffPictures(int from, int to)
{
    const TariffTable& tariffs = m_configuration.tariffs;
    for (int tariff = std::max(0, from); tariff < std::min(to, tariffs.Count()); ++tariff)
        DrawTariffCard(m_tariffPictures, tariff, tariffs.tariffs[static_cast<std::size_t>(tariff)],
                       m_configuration.variations.values[static_cast<std::size_t>(tariff)]);
}

// --- Rules ---

void CValuxaView::ShowPlacedRule(std::uint16_t index)
{
    // An index of kNoRule leaves the current selection in place.
    if (index != kNoRule)
        m_selectedRule = index;
    // All cards are redrawn because placing one rule can move others in the order.
    RedrawRulePictures();
    RebuildWith(kRulesMode, m_selectedRule, 0);
}

void CValuxaView::ModifyRule()
{
    RuleTable& rules = m_configuration.rules;
    // With no rules, or a stale selection, nothing happens.
    if (m_selectedRule >= rules.Count())
        return;
    // On acceptance, Replace writes the edited rule into the table and may move it in the order.
    // The index it returns is what ShowPlacedRule selects.
    CRuleDlg dialog(&rules.rules[m_selectedRule], m_configuration.tariffs, m_configuration.prefixGroups, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ShowPlacedRule(m_placedRules.Replace(rules, m_selectedRule, dialog.Rule(), m_configuration.prefixGroups));
}

void CValuxaView::NewRule()
{
    // At the limit nothing happens; UpdateRuleButtons also disables the new-rule button then.
    if (m_configuration.rules.Count() >= RuleTable::kMaxRules)
        return;
    CRuleDlg dialog(nullptr, m_configuration.tariffs, m_configuration.prefixGroups, this);
    // Add places the rule in the order and returns its index, which becomes the selection.
    if (dialog.exec() == QDialog::Accepted)
        ShowPlacedRule(m_placedRules.Add(m_configuration.rules, dialog.Rule(), m_configuration.prefixGroups));
}

void CValuxaView::DeleteRule()
{
    RuleTable& rules = m_configuration.rules;
    // The || stops before rules.rules is indexed when the selection is out of range; a refused
    // question leaves everything unchanged.
    if (m_selectedRule >= rules.Count() ||
        !AskDeletion(kDeleteRuleQuestion, rules.rules[m_selectedRule].name))
        return;
    // Without it another rule may have to go ahead: the pictures from the first place are drawn again.
    m_placedRules.Remove(rules, m_selectedRule, m_configuration.prefixGroups);
    // The selection steps back one. Deleting rule 0 keeps 0, which then names the former second
    // rule, or nothing if the table is now empty.
    if (m_selectedRule > 0)
        --m_selectedRule;
    RedrawRulePictures();
    RebuildWith(kRulesMode, m_selectedRule, 0);
}

// --- Prefixes and prefix groups ---

void CValuxaView::ModifyOrAddPrefix()
{
    PrefixGroupTable& groups = m_configuration.prefixGroups;
    // The list row is only a position. RowData gives the prefix index that FillPrefixList stored
    // with it.
    const int row = m_list->SelectedRow();
    if (row < 0 || m_selectedPrefixGroup >= groups.Count())
        return;
    PrefixGroup& group = groups.groups[m_selectedPrefixGroup];
    const int prefix = m_list->RowData(row);
    CPrefixDlg dialog(this);
    // The blank first row, added by FillPrefixList, carries the group's own count, so it fails
    // this range test and means adding. For example, in a group of 3 prefixes the blank row
    // carries 3 and the others carry 0 to 2.
    const bool existing = prefix >= 0 && prefix < group.Count();
    // Adding is refused once the group holds kMaxEntries; editing an existing prefix is still
    // allowed.
    if (!existing && group.Count() >= PrefixGroup::kMaxEntries)
        return;
    if (existing)
        dialog.SetPrefix(group.entries[static_cast<std::size_t>(prefix)].label,
                         group.entries[static_cast<std::size_t>(prefix)].number);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const PrefixEntry entry{dialog.Number(), dialog.Label()};
    if (existing)
        group.entries[static_cast<std::size_t>(prefix)] = entry;
    else
        group.entries.push_back(entry);
    // Another prefix can change which rule catches which numbers.
    m_placedRules.Resort(m_configuration.rules, groups);
    RedrawRulePictures();
    // The rebuild refills the list, so the rows carry the new indices.
    RebuildWith(kPrefixesMode, m_selectedPrefixGroup, 0);
}

void CValuxaView::DeletePrefix()
{
    PrefixGroupTable& groups = m_configuration.prefixGroups;
    const int row = m_list->SelectedRow();
    if (row < 0 || m_selectedPrefixGroup >= groups.Count())
        return;
    PrefixGroup& group = groups.groups[m_selectedPrefixGroup];
    const int prefix = m_list->RowData(row);
    // The blank row carries the group's count, so it fails the range test and nothing is asked or
    // deleted.
    if (prefix < 0 || prefix >= group.Count() ||
        !AskDeletion(kDeletePrefixQuestion, group.entries[static_cast<std::size_t>(prefix)].label))
        return;
    // Erasing moves the later prefixes down one index; the refill below renumbers the rows to
    // match.
    group.entries.erase(group.entries.begin() + prefix);
    m_placedRules.Resort(m_configuration.rules, groups);
    RedrawRulePictures();
    RebuildWith(kPrefixesMode, m_selectedPrefixGroup, 0);
}

void CValuxaView::NewPrefixGroup()
{
    PrefixGroupTable& groups = m_configuration.prefixGroups;
    // At the limit nothing happens; FillPrefixGroupCombo disables the new-group button then.
    if (groups.Count() >= PrefixGroupTable::kMaxGroups)
        return;
    CPrefixGroupDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrefixGroup group;
    group.name = dialog.GroupLabel();
    // The new group starts with the single prefix entered in the same dialog, so it is never
    // empty.
    group.entries.push_back({dialog.PrefixNumber(), dialog.PrefixLabel()});
    groups.groups.push_back(std::move(group));
    // The new group is last and becomes the selection. No rule can refer to it yet, so the rule
    // order and cards are left as they are.
    m_selectedPrefixGroup = static_cast<std::uint16_t>(groups.Count() - 1);
    RebuildWith(kPrefixesMode, m_selectedPrefixGroup, 0);
}

void CValuxaView::RenamePrefixGroup()
{
    PrefixGroupTable& groups = m_configuration.prefixGroups;
    if (m_selectedPrefixGroup >= groups.Count())
        return;
    CPrefixGroupLabelDlg dialog(this);
    dialog.SetGroupLabel(groups.groups[m_selectedPrefixGroup].name);
    if (dialog.exec() != QDialog::Accepted)
        return;
    groups.groups[m_selectedPrefixGroup].name = dialog.GroupLabel();
    RebuildWith(kPrefixesMode, m_selectedPrefixGroup, 0);
    RedrawRulePictures();  // the pictures name the groups
}

void CValuxaView::DeletePrefixGroup()
{
    PrefixGroupTable& groups = m_configuration.prefixGroups;
    // The index is kept before m_selectedPrefixGroup is stepped back, because renumbering needs
    // the removed position.
    const int deleted = m_selectedPrefixGroup;
    if (deleted >= groups.Count())
        return;
    // Refused while any rule uses the group, naming the first rule found; nothing is changed.
    if (const int rule = FindPrefixGroupUse(m_configuration.rules, deleted); rule >= 0) {
        Refuse(kGroupInUseText, m_configuration.rules.rules[static_cast<std::size_t>(rule)].name);
        return;
    }
    // Call types are checked only when m_callTypes is set. Their refusal names the type after the
    // statistics text.
    if (m_callTypes) {
        if (const int type = FindPrefixGroupUse(*m_callTypes, deleted); type >= 0) {
            Refuse(kGroupInUseText, LoadResString(kStatisticsName) + u' ' +
                                        m_callTypes->rules[static_cast<std::size_t>(type)].name);
            return;
        }
    }
    if (!AskDeletion(kDeleteGroupQuestion, groups.groups[static_cast<std::size_t>(deleted)].name))
        return;
    groups.groups.erase(groups.groups.begin() + deleted);
    // Rules and call types name groups by index: the later groups moved up.
    RenumberPrefixGroupsAfter(m_configuration.rules, deleted);
    if (m_callTypes)
        RenumberPrefixGroupsAfter(*m_callTypes, deleted);
    // The selection steps back as in DeleteRule.
    if (m_selectedPrefixGroup > 0)
        --m_selectedPrefixGroup;
    RedrawRulePictures();
    RebuildWith(kPrefixesMode, m_selectedPrefixGroup, 0);
}

// --- Tariffs ---

void CValuxaView::ModifyTariff()
{
    TariffTable& tariffs = m_configuration.tariffs;
    const int slot = m_selectedTariff;
    // A stale selection does nothing.
    if (slot >= tariffs.Count())
        return;
    // The PBX pulse tariff and the generic tariff keep their names and types.
    const bool fixedSlot = slot == TariffTable::kPulseTariff || slot == TariffTable::kGenericTariff;
    // This is a reference into the stored variations, so the assignment after acceptance updates
    // the configuration directly.
    double& variation = m_configuration.variations.values[static_cast<std::size_t>(slot)];
    // The editable flag is false only for the two fixed slots, and the last flag is true only for
    // the pulse slot.
    CTariffDlg dialog(&tariffs.tariffs[static_cast<std::size_t>(slot)], &variation, !fixedSlot,
                      slot == TariffTable::kPulseTariff, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    tariffs.tariffs[static_cast<std::size_t>(slot)] = dialog.Tariff();
    variation = dialog.Variation();
    // Only this slot's card changes; the other tariffs keep their indexes.
    RedrawTariffPictures(slot, slot + 1);
    RedrawRulePictures();  // they name the tariff they apply
    RebuildWith(kTariffsMode, slot, 0);
}

// Shared by CloneTariff and NewTariff. The dialog starts from the given tariff and variation,
// which are null for a new tariff, and an accepted result goes into the next slot.
void CValuxaView::AppendTariff(const TariffRecord* tariff, const double* variation)
{
    TariffTable& tariffs = m_configuration.tariffs;
    TariffVariations& variations = m_configuration.variations;
    if (tariffs.Count() >= TariffTable::kMaxTariffs)
        return;
    // Passes the same flags ModifyTariff passes for an ordinary slot: editable, and not the pulse
    // tariff.
    CTariffDlg dialog(tariff, variation, true, false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The variation is written at the same index as the new tariff. count is kept equal to the
    // tariff count so the two tables stay in step.
    const int slot = tariffs.Count();
    tariffs.tariffs.push_back(dialog.Tariff());
    variations.values[static_cast<std::size_t>(slot)] = dialog.Variation();
    variations.count = static_cast<std::uint16_t>(tariffs.Count());
    RedrawTariffPictures(slot, slot + 1);
    // The selection stays on m_selectedTariff rather than moving to the new slot.
    RebuildWith(kTariffsMode, m_selectedTariff, 0);
}

void CValuxaView::CloneTariff()
{
    const TariffTable& tariffs = m_configuration.tariffs;
    const int slot = m_selectedTariff;
    if (slot >= tariffs.Count())
        return;
    // Works on a copy, so the selected tariff stays as it was if the dialog is cancelled.
    TariffRecord copy = tariffs.tariffs[static_cast<std::size_t>(slot)];
    const double variation = m_configuration.variations.values[static_cast<std::size_t>(slot)];
    const QString word = LoadResString(kClonedWord);
    // The word is added with a space only while the name stays under the limit; otherwise the
    // clone keeps the same name.
    if (copy.name.size() + word.size() + 1 < kLongestTariffName)
        copy.name += u' ' + word;
    AppendTariff(&copy, &variation);
}

void CValuxaView::NewTariff()
{
    AppendTariff(nullptr, nullptr);
}

void CValuxaView::DeleteTariff()
{
    TariffTable& tariffs = m_configuration.tariffs;
    const int slot = m_selectedTariff;
    if (slot >= tariffs.Count())
        return;
    // The two fixed slots are refused with their own texts before any use check.
    if (slot == TariffTable::kPulseTariff) {
        Refuse(kPulseTariffKeptText, QString());
        return;
    }
    if (slot == TariffTable::kGenericTariff) {
        Refuse(kGenericTariffKeptText, QString());
        return;
    }
    RuleTable& rules = m_configuration.rules;
    // Refused if any rule applies this tariff, naming the first one found.
    for (const RatingRule& rule : rules.rules) {
        if (rule.tariffSlot == slot) {
            Refuse(kTariffInUseText, rule.name);
            return;
        }
    }
    if (!AskDeletion(kDeleteTariffQuestion, tariffs.tariffs[static_cast<std::size_t>(slot)].name))
        return;
    tariffs.tariffs.erase(tariffs.tariffs.begin() + slot);
    TariffVariations& variations = m_configuration.variations;
    // The variations shift down one slot to stay aligned with the tariffs, and the freed last
    // entry is zeroed. For example, deleting slot 2 of 5 moves the values of slots 3 and 4 to 2
    // and 3, and count becomes 4.
    std::copy(variations.values.begin() + slot + 1, variations.values.end(), variations.values.begin() + slot);
    variations.values.back() = 0.0;
    variations.count = static_cast<std::uint16_t>(tariffs.Count());
    // Rules pointing past the removed slot move down one. No rule points at the slot itself, as
    // checked above.
    for (RatingRule& rule : rules.rules) {
        if (rule.tariffSlot > slot)
            --rule.tariffSlot;
    }
    // Only cards from the removed slot onward are redrawn, since the earlier tariffs kept their
    // indexes.
    RedrawTariffPictures(slot, tariffs.Count());
    RedrawRulePictures();
    if (m_selectedTariff > 0)
        --m_selectedTariff;
    RebuildWith(kTariffsMode, m_selectedTariff, 0);
}
