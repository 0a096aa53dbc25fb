/*
 * The main view of the rating program. It builds its form, copies the stored view state out of the
 * configuration, and resets any selection the current PBX data no longer allows. Commands arrive
 * as WM_COMMAND messages through m_messages: OnCommand handles the view's own commands and passes
 * the rest to m_commandHandler. The five selection buttons post their ids back through the same
 * path. Each mode keeps its own selection fields. Combo, checkbox and list handlers update the
 * fields of the current mode and rebuild through SetViewMode or RebuildWith, and the destructor
 * writes the fields back into the configuration.
 */
#include "valuxaview.h"

#include "cardimagelist.h"
#include "chartcontrol.h"
#include "ratinglist.h"
#include "stringtable.h"
#include "viewstrings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The form's size: the rectangle of its hidden frame 1070 sets the main window's size.
constexpr int kFormWidth = 1080;  // a call history's columns whole beside the selection
constexpr int kFormHeight = 640;
constexpr int kSelectionWidth = 266;  // room for the longest default prefix group name
constexpr int kTitlePixels = 22;  // Arial 25 units high, bold

const QString kTitleFamily = QStringLiteral("Liberation Sans");

// Sets the numeric id as the object name and returns the widget, so creating and naming fit one
// expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* id)
{
    widget->setObjectName(QLatin1StringView(id));
    return widget;
}

}  // namespace

// The state is validated only after it is loaded, because a stored PBX or index can refer to a
// slot that is now absent or smaller.
CValuxaView::CValuxaView(RatingConfiguration& configuration, const RatingPbxFacts& pbxs,
                         CardImageList& tariffPictures, CardImageList& rulePictures,
                         bool protectedConfiguration, QWidget* parent)
    : QWidget(parent), m_configuration(configuration), m_pbxs(pbxs), m_tariffPictures(tariffPictures),
      m_rulePictures(rulePictures), m_protected(protectedConfiguration), m_target(this)
{
    BuildForm();
    const OleDate now = OleDate::Now();
    // The end dates are not part of the stored state; each one starts as the current time.
    m_historyEnd = m_lineHistoryEnd = m_accountEnd = m_statisticsEnd = now;
    LoadViewState();
    ValidateSelections();
    m_messages.On(WM_COMMAND, [this](std::uint64_t wParam, std::int64_t) {
        // The command id is the low 16 bits of wParam. Ids that OnCommand does not handle go to
        // m_commandHandler when one is set.
        const int command = static_cast<int>(wParam & 0xFFFF);
        if (!OnCommand(command) && m_commandHandler)
            m_commandHandler(command);
    });
}

CValuxaView::~CValuxaView()
{
    // Writes the view's selections back into the configuration's view state.
    StoreViewState();
}

void CValuxaView::BuildForm()
{
    m_selectionBox = Named(new QGroupBox, "1002");
    m_itemLabel = Named(new QLabel, "1004");
    m_itemCombo = Named(new QComboBox, "1005");
    // The five buttons get the ids 1006 to 1010, the same ids their clicks post.
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new QPushButton;
        m_buttons[i]->setObjectName(QString::number(1006 + i));
    }
    m_subjectLabel = Named(new QLabel, "1011");
    m_subjectCombo = Named(new QComboBox, "1012");
    m_startCaption = Named(new QLabel, "1013");
    m_endCaption = Named(new QLabel, "1014");
    m_hideNumber = Named(new QCheckBox, "1015");
    m_showSecond = Named(new QCheckBox, "1016");
    m_pbxLabel = Named(new QLabel, "1017");
    m_pbxCombo = Named(new QComboBox, "1018");
    m_title = Named(new QLabel, "1060");
    m_listFrame = Named(new QWidget, "1066");
    m_chart1 = Named(new CChartControl, "1067");
    m_chart2 = Named(new CChartControl, "1068");
    // Only the size frame is parented at creation; the other widgets get their parent when they
    // are added to a layout.
    m_sizeFrame = Named(new QWidget(this), "1070");
    m_sizeFrame->setGeometry(0, 0, kFormWidth, kFormHeight);
    m_sizeFrame->hide();
    m_list = new CRatingList;

    auto selection = new QVBoxLayout(m_selectionBox);
    // This sets the top-to-bottom order of the selection column; buttons 0 and 1 sit under the
    // start and end captions.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_pbxLabel, m_pbxCombo, m_itemLabel, m_itemCombo,
                                                           m_subjectLabel, m_subjectCombo, m_startCaption,
                                                           m_buttons[0], m_endCaption, m_buttons[1], m_hideNumber,
                                                           m_showSecond})
        selection->addWidget(widget);
    // A gap separates the three action buttons from the selection controls.
    selection->addSpacing(12);
    for (int i = 2; i < 5; ++i)
        selection->addWidget(m_buttons[i]);
    selection->addStretch();
    // The box widens past its usual width where a rule or tariff name needs it: a combo shows its entries whole.
    m_itemCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_selectionBox->setMinimumWidth(kSelectionWidth);
    // The box keeps a fixed width, so the list side takes all the extra width.
    m_selectionBox->setSizePolicy(QSizePolicy::Fixed, m_selectionBox->sizePolicy().verticalPolicy());

    m_chartRow = new QWidget;
    auto charts = new QHBoxLayout(m_chartRow);
    charts->setContentsMargins(0, 0, 0, 0);
    charts->addWidget(m_chart1);
    charts->addWidget(m_chart2);
    auto frame = new QVBoxLayout(m_listFrame);
    frame->setContentsMargins(0, 0, 0, 0);
    // The charts get twice the list's share of the frame's height.
    frame->addWidget(m_chartRow, 2);
    frame->addWidget(m_list, 1);

    auto right = new QVBoxLayout;
    m_title->setAlignment(Qt::AlignCenter);
    right->addWidget(m_title);
    right->addWidget(m_listFrame, 1);
    auto layout = new QHBoxLayout(this);
    layout->addWidget(m_selectionBox);
    layout->addLayout(right, 1);
    // The view keeps the form's size whatever the window does.
    setFixedSize(kFormWidth, kFormHeight);

    connect(m_itemCombo, &QComboBox::activated, this, [this] { OnSelChangeItem(); });
    connect(m_subjectCombo, &QComboBox::activated, this, [this] { OnSelChangeSubject(); });
    connect(m_pbxCombo, &QComboBox::activated, this, [this] { OnSelChangePbx(); });
    connect(m_hideNumber, &QCheckBox::clicked, this, [this] { OnToggleHideNumber(); });
    connect(m_showSecond, &QCheckBox::clicked, this, [this] { OnToggleShowLine(); });
    connect(m_list, &CRatingList::Clicked, this, &CValuxaView::OnListClick);
    connect(m_list, &CRatingList::DoubleClicked, this, &CValuxaView::OnListDblClick);
    for (int i = 0; i < 5; ++i)
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { m_target.Post(WM_COMMAND, 1006 + i, 0); });
}

void CValuxaView::LoadViewState()
{
    ViewState& state = m_configuration.viewState;
    // A zero start date reads as unset and becomes 1 January of the current year.
    if (state.lineHistoryStart.Value() == 0.0) {
        const OleDate now = OleDate::Now();
        state.lineHistoryStart = OleDate(now.Year(), 1, 1);
    }
    m_historyStart = state.historyStart;
    m_statisticsStart = state.statisticsStart;
    m_accountStart = state.accountStart;
    m_lineHistoryStart = state.lineHistoryStart;
    m_historyExtension = state.historyExtension;
    m_accountExtension = state.accountExtension;
    m_historyOptions = state.historyOptions;
    m_selectedTariff = state.selectedTariff;
    m_selectedRule = state.selectedRule;
    m_selectedPrefixGroup = state.selectedPrefixGroup;
    m_statisticsAnalysis = state.statisticsAnalysis;
    m_statisticsExtension = state.statisticsExtension;
    m_historyPbx = state.historyPbx;
    m_accountPbx = state.accountPbx;
    m_statisticsPbx = state.statisticsPbx;
    m_statisticsLine = state.statisticsLine;
    m_statisticsGroup = state.statisticsGroup;
    m_lineHistoryLine = state.lineHistoryLine;
    m_lineHistoryOptions = state.lineHistoryOptions;
    m_lineHistoryPbx = state.lineHistoryPbx;
}

void CValuxaView::ValidateSelections()
{
    // Any PBX selection that points at an absent slot falls back to the highest present one.
    const int fallback = m_pbxs.HighestPresent();
    for (std::uint8_t* pbx : {&m_historyPbx, &m_accountPbx, &m_statisticsPbx, &m_lineHistoryPbx}) {
        if (!m_pbxs.IsPresent(*pbx))
            *pbx = static_cast<std::uint8_t>(fallback);
    }
    // An index past the PBX's count resets to 0. For example, extension 12 on a PBX that now has 8
    // extensions becomes 0, and an absent PBX has a count of 0.
    if (m_historyExtension >= m_pbxs.ExtensionCount(m_historyPbx))
        m_historyExtension = 0;
    if (m_accountExtension >= m_pbxs.ExtensionCount(m_accountPbx))
        m_accountExtension = 0;
    if (m_lineHistoryLine >= m_pbxs.LineCount(m_lineHistoryPbx))
        m_lineHistoryLine = 0;
    // Equal to the count stands for all extensions or all lines.
    if (m_statisticsExtension > m_pbxs.ExtensionCount(m_statisticsPbx))
        m_statisticsExtension = 0;
    if (m_statisticsLine > m_pbxs.LineCount(m_statisticsPbx))
        m_statisticsLine = 0;
}

void CValuxaView::StoreViewState() const
{
    ViewState& state = m_configuration.viewState;
    state.historyStart = m_historyStart;
    state.statisticsStart = m_statisticsStart;
    state.accountStart = m_accountStart;
    state.lineHistoryStart = m_lineHistoryStart;
    state.historyExtension = m_historyExtension;
    state.accountExtension = m_accountExtension;
    state.historyOptions = m_historyOptions;
    state.selectedTariff = m_selectedTariff;
    state.selectedRule = m_selectedRule;
    state.selectedPrefixGroup = m_selectedPrefixGroup;
    state.statisticsAnalysis = m_statisticsAnalysis;
    state.statisticsExtension = m_statisticsExtension;
    state.historyPbx = m_historyPbx;
    state.accountPbx = m_accountPbx;
    state.statisticsPbx = m_statisticsPbx;
    state.statisticsLine = m_statisticsLine;
    // The stored block keeps a group id in one byte: an id that does not fit reads back as all groups.
    state.statisticsGroup = m_statisticsGroup >= 0 && m_statisticsGroup <= 0xFF
                                ? static_cast<std::uint8_t>(m_statisticsGroup)
                                : 0;
    state.lineHistoryLine = m_lineHistoryLine;
    state.lineHistoryOptions = m_lineHistoryOptions;
    state.lineHistoryPbx = m_lineHistoryPbx;
}

void CValuxaView::OnInitialUpdate()
{
    QWidget* frame = window();
    if (frame && frame != this) {
        // The top window takes the size its content asks for and is centred on the screen's
        // available area.
        frame->adjustSize();
        if (const QScreen* screen = frame->screen()) {
            const QRect available = screen->availableGeometry();
            frame->move(available.center() - QPoint(frame->width() / 2, frame->height() / 2));
        }
    }
    QFont titleFont(kTitleFamily);
    titleFont.setPixelSize(kTitlePixels);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    // The title's line is as tall as the font's line spacing, which is taller than its height.
    m_title->setMinimumHeight(QFontMetrics(titleFont).lineSpacing());
    // The view always opens in account mode, using the stored account extension and PBX.
    SetViewMode(kAccountMode, m_accountExtension, m_accountPbx);
    // The timer is created only once, so repeated calls do not connect a second timeout handler;
    // each call restarts it.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setObjectName(QStringLiteral("timer1"));
        connect(m_timer, &QTimer::timeout, this, [this] {
            if (m_timerHandler)
                m_timerHandler();
        });
    }
    m_timer->start(kTimerIntervalMs);
}

// Returns false for ids it does not know, so the constructor's handler can pass them on.
bool CValuxaView::OnCommand(int command)
{
    switch (command) {
    case kHistoryCommand:
        SetViewMode(kHistoryMode, m_historyExtension, m_historyPbx);
        return true;
    case kLineHistoryCommand:
        SetViewMode(kLineHistoryMode, m_lineHistoryLine, m_lineHistoryPbx);
        return true;
    case kPrefixesCommand:
        SetViewMode(kPrefixesMode, m_selectedPrefixGroup, 0);
        return true;
    case kRulesCommand:
        SetViewMode(kRulesMode, m_selectedRule, 0);
        return true;
    case kTariffsCommand:
        SetViewMode(kTariffsMode, m_selectedTariff, 0);
        return true;
    case kStatisticsCommand:
        SetViewMode(kStatisticsMode, m_statisticsAnalysis, 0);
        return true;
    case kModifyItemCommand:
        OnModifyItem();
        return true;
    case kAddCloneOrDeleteItemCommand:
        OnAddCloneOrDeleteItem();
        return true;
    case kComputeCommand:
        OnCompute();
        return true;
    case kDeleteItemCommand:
        OnDeleteItem();
        return true;
    case kCloseAccountCommand:
        OnCloseAccount();
        return true;
    case kFileNewCommand:
        OnFileNew();
        return true;
    case kFileOpenCommand:
        OnFileOpen();
        return true;
    case kFilePrintSetupCommand:
        OnFilePrintSetup();
        return true;
    case kFileSaveAsCommand:
        OnFileSaveAs();
        return true;
    case kFilePrintCommand:
        OnFilePrint();
        return true;
    case kFilePrintPreviewCommand:
        OnFilePrintPreview();
        return true;
    case kViewAccountCommand:
        OnViewAccount();
        return true;
    case kPrintSettingsCommand:
        OnPrintSettings();
        return true;
    case kImportCommand:
        OnImportConfiguration();
        return true;
    case kExportCommand:
        OnExportConfiguration();
        return true;
    case kExtensionGroupsCommand:
        OnExtensionGroups();
        return true;
    default:
        return false;
    }
}

// Only the six mode commands have a check state, checked while their mode is current; any other
// command gets nullopt.
std::optional<bool> CValuxaView::IsCommandChecked(int command) const
{
    switch (command) {
    case kHistoryCommand:
        return m_mode == kHistoryMode;
    case kLineHistoryCommand:
        return m_mode == kLineHistoryMode;
    case kPrefixesCommand:
        return m_mode == kPrefixesMode;
    case kRulesCommand:
        return m_mode == kRulesMode;
    case kTariffsCommand:
        return m_mode == kTariffsMode;
    case kStatisticsCommand:
        return m_mode == kStatisticsMode;
    default:
        return std::nullopt;
    }
}

bool CValuxaView::event(QEvent* event)
{
    // Messages posted to the view are dispatched first; anything else goes to the normal widget
    // handling.
    if (m_messages.Dispatch(event))
        return true;
    return QWidget::event(event);
}

void CValuxaView::RebuildWith(std::uint8_t mode, int selection, int pbx)
{
    // With no current mode, the call below always counts as entering a new mode.
    m_mode = kNoMode;
    SetViewMode(mode, selection, pbx);
}

void CValuxaView::OnSelChangeItem()
{
    const int selection = m_itemCombo->currentIndex();
    // The index is -1 when the combo has no current item.
    if (selection < 0)
        return;
    // Extension, line and analysis fields hold one byte; the rule, prefix group and tariff fields
    // hold 16 bits.
    const auto item = static_cast<std::uint8_t>(selection);
    switch (m_mode) {
    case kHistoryMode:
        m_historyExtension = item;
        SetViewMode(kHistoryMode, selection, m_historyPbx);
        break;
    case kAccountMode:
        m_accountExtension = item;
        SetViewMode(kAccountMode, selection, m_accountPbx);
        break;
    case kLineHistoryMode:
        m_lineHistoryLine = item;
        SetViewMode(kLineHistoryMode, selection, m_lineHistoryPbx);
        break;
    case kRulesMode:
        m_selectedRule = static_cast<std::uint16_t>(selection);
        SetViewMode(kRulesMode, selection, 0);
        break;
    case kPrefixesMode:
        m_selectedPrefixGroup = static_cast<std::uint16_t>(selection);
        SetViewMode(kPrefixesMode, selection, 0);
        break;
    case kTariffsMode:
        m_selectedTariff = static_cast<std::uint16_t>(selection);
        SetViewMode(kTariffsMode, selection, 0);
        break;
    case kStatisticsMode:
        m_statisticsAnalysis = item;
        // Statistics rebuild through RebuildWith; the other modes call SetViewMode directly.
        RebuildWith(kStatisticsMode, m_statisticsAnalysis, 0);
        break;
    default:
        break;
    }
}

void CValuxaView::OnSelChangeSubject()
{
    const int selection = m_subjectCombo->currentIndex();
    if (m_mode != kStatisticsMode || selection < 0)
        return;
    // Analyses 0 and 1 pick an extension, 2 picks a line, and 3 and 4 store the group id from the
    // item's data rather than its position. The choice is only stored here; the view is not
    // rebuilt.
    switch (m_statisticsAnalysis) {
    case 0:
    case 1:
        m_statisticsExtension = static_cast<std::uint8_t>(selection);
        break;
    case 2:
        m_statisticsLine = static_cast<std::uint8_t>(selection);
        break;
    case 3:
    case 4:
        m_statisticsGroup = m_subjectCombo->itemData(selection).toInt();
        break;
    default:
        break;
    }
}

void CValuxaView::OnSelChangePbx()
{
    const int selection = m_pbxCombo->currentIndex();
    if (selection < 0)
        return;
    // The PBX number is the item's data, not its position in the combo.
    const auto pbx = static_cast<std::uint8_t>(m_pbxCombo->itemData(selection).toInt());
    switch (m_mode) {
    case kHistoryMode:
        m_historyPbx = pbx;
        // A new PBX restarts at extension, line or item 0, because the old index may not exist on
        // it.
        m_historyExtension = 0;
        RebuildWith(kHistoryMode, 0, pbx);
        break;
    case kStatisticsMode: {
        m_statisticsPbx = pbx;
        m_statisticsExtension = 0;
        m_statisticsLine = 0;
        m_statisticsGroup = 0;
        if (m_listGroups) {
            // When the group list callback is set and returns groups, the first group's id is
            // selected; otherwise the group stays 0.
            if (const auto groups = m_listGroups(pbx); groups && !groups->empty())
                m_statisticsGroup = groups->front().id;
        }
        RebuildWith(kStatisticsMode, m_statisticsAnalysis, 0);
        break;
    }
    case kAccountMode:
        m_accountPbx = pbx;
        m_accountExtension = 0;
        RebuildWith(kAccountMode, 0, pbx);
        break;
    case kLineHistoryMode:
        m_lineHistoryPbx = pbx;
        m_lineHistoryLine = 0;
        RebuildWith(kLineHistoryMode, 0, pbx);
        break;
    default:
        break;
    }
}

void CValuxaView::OnToggleHideNumber()
{
    if (m_mode == kHistoryMode) {
        // XOR flips the option bit, so each click toggles it, and the view is rebuilt with the new
        // options.
        m_historyOptions ^= kHideDigitsOption;
        RebuildWith(kHistoryMode, m_historyExtension, m_historyPbx);
    } else if (m_mode == kLineHistoryMode) {
        m_lineHistoryOptions ^= kHideDigitsOption;
        RebuildWith(kLineHistoryMode, m_lineHistoryLine, m_lineHistoryPbx);
    }
}

void CValuxaView::OnToggleShowLine()
{
    if (m_mode == kHistoryMode) {
        // The same toggle as above, for the second-column option of the current history mode.
        m_historyOptions ^= kShowSecondColumnOption;
        RebuildWith(kHistoryMode, m_historyExtension, m_historyPbx);
    } else if (m_mode == kLineHistoryMode) {
        m_lineHistoryOptions ^= kShowSecondColumnOption;
        RebuildWith(kLineHistoryMode, m_lineHistoryLine, m_lineHistoryPbx);
    }
}

void CValuxaView::OnListClick(int item)
{
    // In rules and tariffs modes, a click selects that entry and redisplays it; a click outside
    // any row (item < 0) is ignored.
    if (m_mode == kRulesMode && item >= 0) {
        m_selectedRule = static_cast<std::uint16_t>(item);
        SetViewMode(kRulesMode, item, 0);
    } else if (m_mode == kTariffsMode && item >= 0) {
        m_selectedTariff = static_cast<std::uint16_t>(item);
        SetViewMode(kTariffsMode, item, 0);
    } else if (m_mode == kPrefixesMode) {
        const int group = m_selectedPrefixGroup;
        // The count is 0 when the stored group index is past the configured groups.
        const int prefixes = group < m_configuration.prefixGroups.Count()
                                 ? m_configuration.prefixGroups.groups[group].Count()
                                 : 0;
        if (item < 0) {
            // With no row clicked, both buttons are disabled.
            m_buttons[0]->setText(LoadResString(kNewPrefixText));
            m_buttons[0]->setEnabled(false);
            m_buttons[1]->setEnabled(false);
        } else if (m_list->RowData(item) == prefixes) {  // the empty row: a new prefix
            m_buttons[0]->setText(LoadResString(kNewPrefixText));
            // A new prefix can be added only below kMaxEntries and when the configuration is not
            // protected.
            m_buttons[0]->setEnabled(prefixes < PrefixGroup::kMaxEntries && !IsProtected());
            m_buttons[1]->setEnabled(false);
        } else {
            m_buttons[0]->setText(LoadResString(kModifyPrefixText));
            m_buttons[0]->setEnabled(!IsProtected());
            // Deleting is enabled only while the group holds at least two prefixes.
            m_buttons[1]->setEnabled(prefixes >= 2 && !IsProtected());
        }
    }
}

void CValuxaView::OnListDblClick(int item)
{
    // In rules and tariffs modes, a double click first selects the row, like a single click.
    if (m_mode == kRulesMode || m_mode == kTariffsMode)
        OnListClick(item);
    // Modify is opened only when button 0 is enabled, so a double click does nothing on a
    // protected configuration or a full prefix group.
    if ((m_mode == kRulesMode || m_mode == kPrefixesMode || m_mode == kTariffsMode) && item >= 0 &&
        m_buttons[0]->isEnabled())
        OnModifyItem();
}
