/*
 * Edits the second service plug-in record. It holds five flag bits in byte 0, the database PBX
 * chosen as the second PBX, and two connection lists, one for each direction between the
 * associated PBX and the second. FillList shows both lists in one tree and tags each row with its
 * list and index, so OnEdit and OnDelete find the entry from the item's data. OnNew appends the
 * dialog's entry to the list of the direction the dialog chose. OnApply writes the checks to byte
 * 0 and the combo choice to the record.
 */
#include "service2pluginconfiguration.h"

#include "consolewindowcontext.h"
#include "operatorsettingsrecords.h"
#include "pbxconnectiondlg.h"
#include "service3pluginconfiguration.h"
#include "sqldatabase.h"
#include "stringtable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr std::array<unsigned, 5> kCheckTexts{1230, 1234, 1233, 1232, 1231};
constexpr unsigned kListText = 1236;
constexpr unsigned kSecondPbxText = 1237;
constexpr unsigned kSourceHeading = 1238;
constexpr unsigned kDestinationHeading = 1239;
constexpr unsigned kAssociatedPbxText = 1240;
constexpr unsigned kRestartText = 1235;
constexpr unsigned kDeleteQuestion = 1244;
constexpr unsigned kProgramCaption = 1004;
constexpr int kListLabel = 1150;
constexpr int kSecondPbxLabel = 1152;
// The two connection lists: from the associated PBX to the second one, and back.
constexpr int kFromAssociated = 0;
constexpr int kFromSecond = 1;
constexpr int kSourceColumn = 0;
constexpr int kDestinationColumn = 1;

// Builds a cell such as (pbx text)(L.1): the shown number is the stored entry value plus one, so a
// stored 0 shows as 1.
QString End(unsigned pbxText, const char* object, int index)
{
    return u'(' + LoadResString(pbxText) + QStringLiteral(")(") + QLatin1StringView(object) +
           QString::number(index + 1) + u')';
}

}  // namespace

CService2PluginConfiguration::CService2PluginConfiguration(CSystemConfiguration& sheet)
    : CListEditingPage(sheet, {kList, kNew, kEdit, kDelete}), m_secondPbx(new QComboBox(this)),
      m_notice(NewNotice(kNotice))
{
    setObjectName(QStringLiteral("506"));
    m_secondPbx->setObjectName(QString::number(kSecondPbx));
    auto layout = new QVBoxLayout(this);
    // The checks stand in the order of their ids, not of their bits.
    std::array<std::pair<int, unsigned>, kChecks.size()> checks{};
    for (std::size_t bit = 0; bit < kChecks.size(); ++bit)
        checks[bit] = {kChecks[bit], kCheckTexts[bit]};
    // Sorting moves only where each check stands. ShowFlags and CheckedFlags still find each check
    // by the id at its bit position in kChecks, so the bit mapping is unchanged.
    std::sort(checks.begin(), checks.end());
    for (const auto& [id, text] : checks)
        layout->addWidget(NewCheck(id, text));
    auto pbxRow = new QHBoxLayout;
    pbxRow->addWidget(NewLabel(kSecondPbxLabel, kSecondPbxText));
    pbxRow->addWidget(m_secondPbx);
    pbxRow->addStretch();
    layout->addLayout(pbxRow);
    layout->addWidget(NewLabel(kListLabel, kListText));
    layout->addWidget(m_list, 1);
    layout->addLayout(NewButtonRow(m_notice));
}

void CService2PluginConfiguration::OnInitDialog()
{
    const Service2PluginSettings& second = Records().second;
    ShowFlags(kChecks, static_cast<std::uint8_t>(second.Bytes().at(0)));
    const CSqlDatabase* database = Context().database;
    // Without a database the combo stays empty, and OnApply then sees index -1 and writes nothing.
    const int pbxCount = database ? database->PbxCount() : 0;
    for (int pbx = 0; pbx < pbxCount; ++pbx)
        m_secondPbx->addItem(database->PbxIdentifier(pbx));
    if (pbxCount > 0)
        m_secondPbx->setCurrentIndex(second.SecondPbx() < pbxCount ? second.SecondPbx() : 0);
    // activated is emitted only for a choice made by the user, not for the setCurrentIndex above,
    // so m_pbxChosen records an operator's choice.
    connect(m_secondPbx, &QComboBox::activated, this, [this] { m_pbxChosen = true; });
    m_list->setHeaderLabels({LoadResString(kSourceHeading), LoadResString(kDestinationHeading)});
    SetColumnWidths(*m_list, {1, 1}, 2);
    FillList();
    m_notice->setText(ShowsSimulatorNotice(Context()) ? QStringLiteral("SIMULATOR") : LoadResString(kRestartText));
}

void CService2PluginConfiguration::FillList()
{
    m_list->clear();
    const Service2PluginSettings& second = Records().second;
    // The associated-to-second list comes first, so a row number equals a list index only within
    // that first list.
    for (const int direction : {kFromAssociated, kFromSecond}) {
        const unsigned sourcePbx = direction == kFromAssociated ? kAssociatedPbxText : kSecondPbxText;
        const unsigned destinationPbx = direction == kFromAssociated ? kSecondPbxText : kAssociatedPbxText;
        const int count = std::min(second.ListCount(direction), Service2PluginSettings::kListLength);
        for (int index = 0; index < count; ++index) {
            auto item = new QTreeWidgetItem(m_list);
            item->setText(0, End(sourcePbx, "L.", second.ListEntry(direction, kSourceColumn, index)));
            item->setText(1, End(destinationPbx, "I.", second.ListEntry(direction, kDestinationColumn, index)));
            // For example, entry 2 of the second list stores 2 | kSecondDirectionBit, while entry
            // 2 of the first list stores 2.
            const std::uint32_t data =
                static_cast<std::uint32_t>(index) | (direction == kFromSecond ? kSecondDirectionBit : 0u);
            item->setData(0, kItemDataRole, QVariant::fromValue<quint32>(data));
        }
    }
    // The direction of a new entry is known only after the dialog closes, so New is enabled only
    // while both lists have room.
    ResetButtons(second.ListCount(kFromAssociated) < Service2PluginSettings::kListLength &&
                 second.ListCount(kFromSecond) < Service2PluginSettings::kListLength);
}

void CService2PluginConfiguration::OnNew()
{
    CPbxConnectionDlg dialog(false, 0, 0, 0, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Service2PluginSettings& second = Records().second;
    // A zero second PBX from the dialog selects the associated-to-second list; any other value
    // selects the other list.
    const int direction = dialog.SecondPbx() == 0 ? kFromAssociated : kFromSecond;
    const int count = second.ListCount(direction);
    // When that direction's list is full, the dialog's entry is dropped without a message.
    if (count >= Service2PluginSettings::kListLength)
        return;
    second.SetListEntry(direction, kSourceColumn, count, dialog.SourceLine());
    second.SetListEntry(direction, kDestinationColumn, count, dialog.Destination());
    second.SetListCount(direction, count + 1);
    FillList();
}

void CService2PluginConfiguration::OnEdit()
{
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    // FillList's packing is reversed to recover the direction and the index within that list.
    const auto data = m_list->topLevelItem(row)->data(0, kItemDataRole).value<quint32>();
    const int direction = (data & kSecondDirectionBit) ? kFromSecond : kFromAssociated;
    const int index = static_cast<int>(data & ~kSecondDirectionBit);
    Service2PluginSettings& second = Records().second;
    CPbxConnectionDlg dialog(true, static_cast<std::uint8_t>(direction),
                             second.ListEntry(direction, kSourceColumn, index),
                             second.ListEntry(direction, kDestinationColumn, index), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    second.SetListEntry(direction, kSourceColumn, index, dialog.SourceLine());
    second.SetListEntry(direction, kDestinationColumn, index, dialog.Destination());
    FillList();
}

void CService2PluginConfiguration::OnDelete()
{
    const int row = FirstSelectedRow();
    if (row < 0)
        return;
    // Nothing is deleted unless the operator answers Yes.
    const auto answer = QMessageBox::question(this, LoadResString(kProgramCaption), LoadResString(kDeleteQuestion),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const auto data = m_list->topLevelItem(row)->data(0, kItemDataRole).value<quint32>();
    const int direction = (data & kSecondDirectionBit) ? kFromSecond : kFromAssociated;
    const int index = static_cast<int>(data & ~kSecondDirectionBit);
    Service2PluginSettings& second = Records().second;
    const int count = second.ListCount(direction);
    // Both columns of the later entries in the same list move down one place. For example, with
    // count 3 and index 0, entries 1 and 2 move to 0 and 1, slot 2 becomes 0 in both columns, and
    // the count becomes 2.
    for (int position = index; position + 1 < count; ++position) {
        for (const int column : {kSourceColumn, kDestinationColumn})
            second.SetListEntry(direction, column, position, second.ListEntry(direction, column, position + 1));
    }
    for (const int column : {kSourceColumn, kDestinationColumn})
        second.SetListEntry(direction, column, count - 1, 0);
    second.SetListCount(direction, count - 1);
    FillList();
}

void CService2PluginConfiguration::OnApply()
{
    Service2PluginSettings& second = Records().second;
    // The five checks replace all of byte 0.
    second.Bytes()[0] = static_cast<char>(CheckedFlags(kChecks));
    // Without a choice of the operator a second PBX that the list does not show stays as stored.
    const int selected = m_secondPbx->currentIndex();
    // For example, with a stored PBX of 5 and three PBXs listed, index 0 is written only if the
    // operator picked an entry; with a stored 1, the current index is always written.
    if (selected >= 0 && (m_pbxChosen || second.SecondPbx() < m_secondPbx->count()))
        second.SetSecondPbx(static_cast<std::uint8_t>(selected));
}
