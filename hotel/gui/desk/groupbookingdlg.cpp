/*
 * Builds two modal dialogs for a group booking. The first collects a search into a caller's
 * GroupSearchRecord: first night, number of nights, quality and beds conditions, and the ticked
 * room features and optional services. The second lists candidate rooms with a daily price per
 * treatment, and lets the operator tick rooms and enter the client. CGroupBookingDlg fills its
 * check lists from CHotelDatabase through CheckRows, and it writes the record only in OnOk, after
 * the dates pass. CRoomSelectDlg builds its rows on the first OnTreatmentChosen call, and later
 * calls only rewrite the price column through the DailyPrice callback. It keeps the Book button in
 * step with the ticks by posting a recount message to itself, and OnBook narrows the caller's room
 * vector to the ticked rooms.
 */
#include "groupbookingdlg.h"

#include "gridlines.h"
#include "hoteldatabase.h"
#include "lodgixmessagebox.h"
#include "messagetarget.h"
#include "numericedit.h"
#include "rowsink.h"
#include "stringtable.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lodgix {

namespace {

constexpr unsigned kTitleText = 2258;
constexpr unsigned kFromText = 2141;
constexpr unsigned kNightsText = 2105;
constexpr unsigned kQualityText = 2087;
constexpr unsigned kBedsText = 2018;
constexpr unsigned kFeaturesText = 2276;
constexpr unsigned kFeatureColumnText = 2273;
constexpr unsigned kServicesText = 2277;
constexpr unsigned kServiceColumnText = 2025;
constexpr unsigned kExtraPriceText = 2026;
constexpr unsigned kNoConditionText = 2259;  // .. 2262 equal
constexpr unsigned kDatesWrongText = 2096;
constexpr unsigned kCancelText = 2047;
constexpr unsigned kOkText = 19001;
constexpr unsigned kNameText = 2062;
constexpr unsigned kContactText = 2092;
constexpr unsigned kNotesText = 2095;
constexpr unsigned kSelectedText = 2265;
constexpr unsigned kRoomText = 2033;
constexpr unsigned kDailyPriceText = 2125;
constexpr unsigned kTreatmentLabelText = 2111;
// Together with CRoomSelectDlg::kOther, the treatment combo takes this string and the next four,
// five entries in all; the last is the treatment typed by hand.
constexpr unsigned kFirstTreatmentText = 2112;  // .. 2116 other
constexpr unsigned kBookText = 2266;
constexpr unsigned kMissingDataText = 2037;
constexpr unsigned kConfirmText = 2039;
// Posted by CRoomSelectDlg to itself after a click or tick change, and turned into Recount() by
// its event().
constexpr std::uint32_t kRecountMessage = WM_USER + 104;
constexpr int kMaxNights = 100;
constexpr int kMaxText = 63;
constexpr int kMaxNotes = 255;
// The minimum list size. The column widths below split kListWidth less kListSide on each side,
// which is 416 pixels.
constexpr int kListWidth = 420;
constexpr int kListHeight = 140;
constexpr int kListSide = 2;  // the columns leave this much of the list free on each side

QLabel* Label(QWidget* parent, const QString& text, int id)
{
    auto label = new QLabel(text, parent);
    label->setObjectName(CLodgixDialog::Id(id));
    return label;
}

QPushButton* Button(QWidget* parent, unsigned text, int id)
{
    auto button = new QPushButton(LoadResString(text), parent);
    button->setObjectName(CLodgixDialog::Id(id));
    // With auto-default off, a focused button does not become the dialog's default for the Enter
    // key.
    button->setAutoDefault(false);
    return button;
}

CNumericEdit* Number(QWidget* parent, int id, int minimum, int maximum, int value)
{
    auto edit = new CNumericEdit(parent);
    edit->setObjectName(CLodgixDialog::Id(id));
    edit->SetFormat(CNumericEdit::kInteger, 0, 0);
    // The value starts at value, within minimum..maximum, in integer format with no decimals.
    edit->SetRangeAndValue(minimum, maximum, value);
    return edit;
}

QTreeWidget* CheckList(QWidget* parent, int id)
{
    auto list = new QTreeWidget(parent);
    list->setObjectName(CLodgixDialog::Id(id));
    // Flat rows without expand decoration; with whole-row selection and grid lines, the list reads
    // as a table.
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    ShowGridLines(*list);
    list->setMinimumSize(kListWidth, kListHeight);
    return list;
}

// A query's rows as unticked rows of a check list, each with its key.
class CheckRows : public RowSink {
public:
    // Holds only a reference, so the list must outlive the sink. The constructor uses each sink
    // only for the length of one Fill call.
    explicit CheckRows(QTreeWidget& list) : m_list(list) {}
    void DeleteAll() override { m_list.clear(); }
    void Append(const QStringList& texts, qint64 itemData) override
    {
        // Texts beyond the list's column count are dropped, so a query with more fields than
        // columns still fits; fewer texts leave the later columns empty.
        auto item = new QTreeWidgetItem(&m_list, texts.mid(0, m_list.columnCount()));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // The row's key is kept in column 0 under Qt::UserRole, and AddTicked reads it back from
        // there as an int.
        item->setData(0, Qt::UserRole, itemData);
        for (int column = 1; column < m_list.columnCount(); ++column)
            item->setTextAlignment(column, Qt::AlignCenter);
    }

private:
    QTreeWidget& m_list;
};

// Appends the key of each ticked row, in row order. Ids already in the vector stay, which lets
// OnOk put features and then services into one vector.
void AddTicked(const QTreeWidget& list, std::vector<int>& ids)
{
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        if (list.topLevelItem(row)->checkState(0) == Qt::Checked)
            ids.push_back(list.topLevelItem(row)->data(0, Qt::UserRole).toInt());
}

QComboBox* ComparisonCombo(QWidget* parent, int id)
{
    auto combo = new QComboBox(parent);
    combo->setObjectName(CLodgixDialog::Id(id));
    // Four entries with index 0 meaning no condition, so the stored index equals the
    // GroupSearchRecord::Comparison value.
    for (unsigned text = kNoConditionText; text <= kNoConditionText + 3; ++text)
        combo->addItem(LoadResString(text));
    return combo;
}

}  // namespace

// The caller's record is held by reference and written only by OnOk. Without a database, the two
// check lists stay empty.
CGroupBookingDlg::CGroupBookingDlg(GroupSearchRecord& search, CHotelDatabase* database, QWidget* parent)
    : CLodgixDialog(parent), m_search(search)
{
    setObjectName(Id(kDialogId));
    setWindowTitle(LoadResString(kTitleText));
    m_firstNight = new QDateEdit(QDate::currentDate(), this);
    m_firstNight->setObjectName(Id(kFirstNight));
    m_firstNight->setCalendarPopup(true);
    m_nights = Number(this, kNights, 1, kMaxNights, 1);
    m_qualityComparison = ComparisonCombo(this, kQualityComparison);
    m_quality = Number(this, kQuality, 1, 5, 3);
    m_bedsComparison = ComparisonCombo(this, kBedsComparison);
    m_beds = Number(this, kBeds, 1, kMaxNights, 2);
    for (const auto& pair : {std::pair{m_qualityComparison, m_quality}, std::pair{m_bedsComparison, m_beds}}) {
        QComboBox* combo = pair.first;
        CNumericEdit* edit = pair.second;
        // Each number starts disabled, matching the combo's initial index 0 (no condition).
        // Choosing any other entry enables it, and choosing index 0 again disables it.
        edit->setEnabled(false);
        connect(combo, &QComboBox::activated, edit, [edit, combo] { edit->setEnabled(combo->currentIndex() != 0); });
    }
    m_features = CheckList(this, kFeatures);
    m_features->setHeaderLabels({LoadResString(kFeatureColumnText)});
    m_services = CheckList(this, kServices);
    m_services->setHeaderLabels({LoadResString(kServiceColumnText), LoadResString(kExtraPriceText)});
    m_services->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    // With kListWidth 420 and kListSide 2, the feature column takes 416 pixels and each service
    // column takes 208.
    m_features->setColumnWidth(0, kListWidth - 2 * kListSide);
    m_services->setColumnWidth(0, (kListWidth - 2 * kListSide) / 2);
    m_services->setColumnWidth(1, (kListWidth - 2 * kListSide) / 2);
    if (database) {
        // Each sink lives only for its Fill call; the rows arrive unticked, each carrying its key.
        CheckRows features(*m_features);
        database->FillRoomFeatureList(features);
        CheckRows services(*m_services);
        database->FillOptionalServiceList(services);
    }
    auto ok = Button(this, kOkText, kOk);
    auto cancel = Button(this, kCancelText, kCancel);
    connect(ok, &QPushButton::clicked, this, &CGroupBookingDlg::OnOk);
    // Cancel rejects without touching the record.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto fields = new QGridLayout;
    fields->addWidget(Label(this, LoadResString(kFromText), 1320), 0, 0);
    fields->addWidget(m_firstNight, 0, 1);
    fields->addWidget(Label(this, LoadResString(kNightsText), 1380), 0, 2);
    fields->addWidget(m_nights, 0, 3);
    fields->addWidget(Label(this, LoadResString(kQualityText), 1325), 1, 0);
    fields->addWidget(m_qualityComparison, 1, 1);
    fields->addWidget(m_quality, 1, 3);
    fields->addWidget(Label(this, LoadResString(kBedsText), 1322), 2, 0);
    fields->addWidget(m_bedsComparison, 2, 1);
    fields->addWidget(m_beds, 2, 3);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(Label(this, LoadResString(kFeaturesText), 1331));
    layout->addWidget(m_features);
    layout->addWidget(Label(this, LoadResString(kServicesText), 1333));
    layout->addWidget(m_services);
    layout->addLayout(buttons);
}

void CGroupBookingDlg::OnOk()
{
    // The edits are refreshed before any GetValue below reads them.
    for (CNumericEdit* edit : {m_nights, m_quality, m_beds})
        edit->Refresh();
    const QDate today = QDate::currentDate();
    const QDate first = m_firstNight->date();
    // The night count includes the first night: 3 nights from the 10th give a last night on the
    // 12th. The cast to qint64 keeps the subtraction in a wide type.
    const QDate last = first.addDays(static_cast<qint64>(m_nights->GetValue()) - 1);
    // first > last happens only when nights fall below 1. A first night before today is refused
    // too; in both cases the dialog stays open and the record is unchanged.
    if (first > last || first < today) {
        LodgixMessageBox(this, kDatesWrongText, QMessageBox::Critical);
        return;
    }
    m_search.firstNight = OleDate::FromDateTime(first.startOfDay());
    m_search.lastNight = OleDate::FromDateTime(last.startOfDay());
    // Combo indices are stored as Comparison values. The numbers are stored even when their
    // comparison is kNone and their edit is disabled.
    m_search.qualityComparison = static_cast<quint8>(m_qualityComparison->currentIndex());
    m_search.quality = static_cast<quint8>(m_quality->GetValue());
    m_search.bedsComparison = static_cast<quint8>(m_bedsComparison->currentIndex());
    m_search.beds = static_cast<quint8>(m_beds->GetValue());
    // Cleared first, so a second OK does not pile new ids on top of the earlier ones; features
    // come before services.
    m_search.wantedIds.clear();
    AddTicked(*m_features, m_search.wantedIds);
    AddTicked(*m_services, m_search.wantedIds);
    accept();
}

// rooms is the caller's vector, kept by reference and replaced only by OnBook. price may be empty,
// in which case no prices are read.
CRoomSelectDlg::CRoomSelectDlg(std::vector<RoomRecord>& rooms, DailyPrice price, QWidget* parent)
    : CLodgixDialog(parent), m_rooms(rooms), m_price(std::move(price))
{
    setObjectName(Id(kDialogId));
    setWindowTitle(LoadResString(kTitleText));
    // Line edits with a capped length; the hand-typed treatment uses the same cap as name and
    // contact.
    auto edit = [this](int id, int length) {
        auto widget = new QLineEdit(this);
        widget->setObjectName(Id(id));
        widget->setMaxLength(length);
        return widget;
    };
    m_name = edit(kName, kMaxText);
    m_contact = edit(kContact, kMaxText);
    m_notes = edit(kNotes, kMaxNotes);
    m_treatmentText = edit(kTreatmentText, kMaxText);
    m_selected = Label(this, LoadResString(kSelectedText) + QStringLiteral(": 0"), kSelectedLabel);
    m_list = CheckList(this, kRooms);
    m_list->setHeaderLabels({LoadResString(kRoomText), LoadResString(kBedsText), LoadResString(kQualityText),
                             LoadResString(kDailyPriceText)});
    // Of the 416 pixels, room, beds and quality get 83 each and the price column gets 166.
    const int width = kListWidth - 2 * kListSide;
    for (int column = 0; column < 3; ++column)
        m_list->setColumnWidth(column, width / 5);
    m_list->setColumnWidth(3, 2 * width / 5);
    m_treatment = new QComboBox(this);
    m_treatment->setObjectName(Id(kTreatment));
    // Entries 0 to kOther, five in all; index kOther is the treatment typed by hand.
    for (unsigned text = kFirstTreatmentText; text <= kFirstTreatmentText + kOther; ++text)
        m_treatment->addItem(LoadResString(text));
    m_book = Button(this, kBookText, kBook);
    auto cancel = Button(this, kCancelText, kCancel);
    connect(m_treatment, &QComboBox::activated, this, &CRoomSelectDlg::OnTreatmentChosen);
    // The tick changes with the click: the count waits for the posted message, after it.
    auto post = [this] { QtMessageTarget(this).Post(kRecountMessage, 0, 0); };
    // itemChanged also covers ticks that were not made by a click. Two posts for one click only
    // count the same ticks twice.
    connect(m_list, &QTreeWidget::itemClicked, this, post);
    connect(m_list, &QTreeWidget::itemChanged, this, post);
    connect(m_book, &QPushButton::clicked, this, &CRoomSelectDlg::OnBook);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto fields = new QGridLayout;
    fields->addWidget(Label(this, Required(LoadResString(kNameText)), 1335), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(Label(this, Required(LoadResString(kContactText)), 1336), 1, 0);
    fields->addWidget(m_contact, 1, 1);
    fields->addWidget(Label(this, LoadResString(kNotesText), 1341), 2, 0);
    fields->addWidget(m_notes, 2, 1);
    fields->addWidget(Label(this, LoadResString(kTreatmentLabelText), 1361), 3, 0);
    auto treatment = new QHBoxLayout;
    treatment->addWidget(m_treatment);
    treatment->addWidget(m_treatmentText, 1);
    fields->addLayout(treatment, 3, 1);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_book);
    buttons->addWidget(cancel);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_selected);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    // The first call fills the list, since it is still empty, and sets the prices and the text for
    // entry 0.
    OnTreatmentChosen();
}

QString CRoomSelectDlg::Name() const
{
    return m_name->text();
}

QString CRoomSelectDlg::Contact() const
{
    return m_contact->text();
}

QString CRoomSelectDlg::Notes() const
{
    return m_notes->text();
}

QString CRoomSelectDlg::Treatment() const
{
    return m_treatmentText->text();
}

void CRoomSelectDlg::OnTreatmentChosen()
{
    // currentIndex is -1 on an empty combo, so it is clamped to 0.
    const int treatment = std::max(0, m_treatment->currentIndex());
    const bool other = treatment >= kOther;
    m_treatmentText->setEnabled(other);
    // For a named treatment, the text field takes the entry's own text, which Treatment() then
    // returns. For kOther, the field is cleared for the operator to type.
    m_treatmentText->setText(other ? QString() : m_treatment->currentText());
    const QSignalBlocker quiet(m_list);  // price rewrites are no ticks
    // Rows are created only on the first call. Later calls rewrite the price column of the
    // existing rows, whose order matches m_rooms.
    const bool fill = m_list->topLevelItemCount() == 0;
    std::vector<Money> prices;
    // No prices are read for the hand-typed treatment, when there is no callback, or when the
    // callback returns false; each room then gets a default Money.
    if (other || !m_price || !m_price(treatment, prices))
        prices.clear();
    // Resized to the room count, so a short or empty answer still gives each row a price to show.
    prices.resize(m_rooms.size());
    for (std::size_t room = 0; room < m_rooms.size(); ++room) {
        const Money& price = prices[room];
        if (fill) {
            auto item = new QTreeWidgetItem(m_list, {m_rooms[room].label, QString::number(m_rooms[room].bedrooms),
                                                     QString::number(m_rooms[room].quality), QString()});
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            // The row keeps its index in m_rooms, which OnBook uses to pick the ticked records.
            item->setData(0, Qt::UserRole, static_cast<int>(room));
        }
        m_list->topLevelItem(static_cast<int>(room))->setText(3, price.Text());
    }
    // Book is switched off after every treatment change. Only Recount turns it on again, after the
    // next click or tick change.
    m_book->setEnabled(false);
}

void CRoomSelectDlg::Recount()
{
    // Counts the ticks in column 0 and updates the label and Book. For example, two ticked rooms
    // show the label text followed by ": 2" and enable Book.
    int ticked = 0;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        ticked += m_list->topLevelItem(row)->checkState(0) == Qt::Checked ? 1 : 0;
    m_selected->setText(LoadResString(kSelectedText) + QStringLiteral(": ") + QString::number(ticked));
    m_book->setEnabled(ticked != 0);
}

bool CRoomSelectDlg::event(QEvent* event)
{
    // Every window message is taken here and not passed on; only kRecountMessage does anything.
    if (event->type() == WindowMessageEvent::EventType()) {
        if (static_cast<WindowMessageEvent*>(event)->Message() == kRecountMessage)
            Recount();
        return true;
    }
    return CLodgixDialog::event(event);
}

void CRoomSelectDlg::OnBook()
{
    // Name and contact are required; notes and treatment text may be empty.
    if (m_name->text().isEmpty() || m_contact->text().isEmpty()) {
        LodgixMessageBox(this, kMissingDataText, QMessageBox::Critical);
        return;
    }
    std::vector<RoomRecord> ticked;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = m_list->topLevelItem(row);
        if (item->checkState(0) == Qt::Checked)
            ticked.push_back(m_rooms[static_cast<std::size_t>(item->data(0, Qt::UserRole).toInt())]);
    }
    // With nothing ticked, it returns quietly and leaves the dialog open.
    if (ticked.empty())
        return;
    if (LodgixMessageBox(this, kConfirmText, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    // Only after Yes is the caller's vector replaced by the ticked rooms.
    m_rooms = std::move(ticked);
    accept();
}

}  // namespace lodgix
