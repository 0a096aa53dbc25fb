/*
 * Runs a dialog that edits one hotel and its rooms. It uses two stacked pages: the hotel's texts
 * with the room count, and a single room page whose controls are reused for every room. ShowPage
 * and LoadRoomPage copy m_hotel or the current entry of m_rooms into the controls, and
 * StoreHotelPage and StoreRoomPage copy them back. OnNext then checks the input and either moves
 * through the pages of a new hotel or saves through the database. Saves of an existing hotel or
 * room first compare against the copies kept as read, and ShowStored reloads everything when
 * another workstation got there first. Price cells keep their amount in cents beside the text they
 * show.
 */
#include "hotelconfigdlg.h"

#include "admincontrols.h"
#include "adminstrings.h"
#include "chargeableprice.h"
#include "configlistdlg.h"
#include "engineerrorcode.h"
#include "extensionchoices.h"
#include "gridlines.h"
#include "hoteldatabase.h"
#include "lodgixmessagebox.h"
#include "numericedit.h"
#include "otherworkstationnotice.h"
#include "seasonpricesdlg.h"
#include "stringtable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>

namespace lodgix {

namespace {

// Label ids follow this one, one per hotel text, so the 14 texts use 1021-1034 and the room
// count's label takes 1035.
constexpr int kFirstHotelLabel = 1021;
constexpr int kRoomCountLabel = 1035;
// Length limit handed to AddEdit for each of the hotel's text boxes.
constexpr int kHotelTextLength = 63;
constexpr int kGridWidth = 660;
// Where a price cell keeps its amount in cents.
constexpr int kPriceRole = Qt::UserRole;
// Width of both service lists; columns share it less a margin on each side.
constexpr int kListWidth = 320;
constexpr int kListMargin = 2;
// Service ids copied into every room built by DefaultRoom.
constexpr int kDefaultServices[] = {1, 6, 7};
// Row order of the price grid; a row index picks its season here and nowhere else in this file.
constexpr Season kSeasons[] = {Season::kLow, Season::kMedium, Season::kHigh};
// The grid's price columns, after the season names: overnight only, bed and breakfast, half board, full board.
constexpr Treatment kGridTreatments[] = {Treatment::kOvernight, Treatment::kBedAndBreakfast, Treatment::kHalfBoard,
                                         Treatment::kFullBoard};

// Builds a flat, grid-lined list of fixed width whose columns split the width evenly. For example,
// two headings give (320 - 4) / 2 = 158 pixels each, and one heading gives 316.
QTreeWidget* ServiceList(QWidget* parent, int id, const QStringList& headings)
{
    auto list = new QTreeWidget(parent);
    list->setObjectName(CLodgixDialog::Id(id));
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headings);
    ShowGridLines(*list);
    list->setFixedWidth(kListWidth);
    const int width = (kListWidth - 2 * kListMargin) / static_cast<int>(headings.size());
    for (int column = 0; column < headings.size(); ++column)
        list->setColumnWidth(column, width);
    return list;
}

}  // namespace

// VatRate::FromHundredths(2000) is the rate 20, which RateValue later shows in the VAT box.
RoomRecord CHotelConfigDlg::DefaultRoom()
{
    RoomRecord room;
    room.bedrooms = 2;
    room.vat = VatRate::FromHundredths(2000);
    room.quality = 3;
    room.services.assign(std::begin(kDefaultServices), std::end(kDefaultServices));
    return room;
}

// m_rooms starts with kMaxRooms default records, so any room page from 1 to kMaxRooms indexes a
// valid slot before any rooms are set. ShowPage must run after both buttons exist, because it sets
// their text and state.
CHotelConfigDlg::CHotelConfigDlg(CHotelDatabase& database, QWidget* parent)
    : CLodgixDialog(parent), m_database(database), m_rooms(kMaxRooms, DefaultRoom()),
      m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("CHotelConfigDlg"));
    m_pages->addWidget(BuildHotelPage());
    m_pages->addWidget(BuildRoomPage());
    m_back = AddButton(this, kBack, QString());
    m_next = AddButton(this, kNext, QString());
    connect(m_back, &QPushButton::clicked, this, &CHotelConfigDlg::OnBack);
    connect(m_next, &QPushButton::clicked, this, &CHotelConfigDlg::OnNext);
    auto buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    ShowPage();
}

// The labels, the text boxes and HotelRecord::Columns() share one order, and index i joins all
// three. Texts 0-6 fill columns 0-1 and texts 7-13 fill columns 2-3 (i % 7 is the row). For
// example, i = 9 goes in row 2, with its label in column 2 and its box in column 3.
QWidget* CHotelConfigDlg::BuildHotelPage()
{
    auto page = new QWidget(this);
    auto grid = new QGridLayout(page);
    const QString phone = LoadResString(kPhoneString);
    const QString email = LoadResString(kEmailString);
    // Fourteen labels, one per entry of m_hotelTexts; the four marked Required are the ones
    // HotelTextsComplete checks.
    const QString labels[] = {Required(LoadResString(kHotelNameString)),
                              LoadResString(kAddressString),
                              LoadResString(kCityString),
                              LoadResString(kProvinceString),
                              LoadResString(kPostCodeString),
                              Required(LoadResString(kCountryString)),
                              phone + QStringLiteral(" 1"),
                              phone + QStringLiteral(" 2"),
                              phone + QStringLiteral(" 3"),
                              LoadResString(kWebAddressString),
                              email + QStringLiteral(" 1"),
                              email + QStringLiteral(" 2"),
                              Required(LoadResString(kCompanyNameOfHotelString)),
                              Required(LoadResString(kVatNumberString))};
    for (int i = 0; i < static_cast<int>(m_hotelTexts.size()); ++i) {
        QLineEdit* edit = AddEdit(page, kFirstHotelText + i, kHotelTextLength);
        edit->setMinimumWidth(240);
        m_hotelTexts[static_cast<std::size_t>(i)] = edit;
        grid->addWidget(AddLabel(page, kFirstHotelLabel + i, labels[i]), i % 7, 2 * (i / 7));
        grid->addWidget(edit, i % 7, 2 * (i / 7) + 1);
    }
    // Allows 1 to kMaxRooms rooms; the value taken here is only the starting one, since ShowPage
    // sets m_roomCount again each time the hotel page is shown.
    m_roomCountEdit = AddNumber(page, kRoomCount, 1, kMaxRooms, m_roomCount, true);
    grid->addWidget(AddLabel(page, kRoomCountLabel, Required(LoadResString(kRoomCountString))), 7, 0);
    grid->addWidget(m_roomCountEdit, 7, 1);
    // An empty stretching row 8 keeps the eight filled rows packed at the top.
    grid->setRowStretch(8, 1);
    return page;
}

// One set of controls serves every room; LoadRoomPage fills them from m_rooms[m_page - 1], and
// StoreRoomPage writes them back.
QWidget* CHotelConfigDlg::BuildRoomPage()
{
    auto page = new QWidget(this);
    m_roomNumber = AddEdit(page, kRoomNumber, RoomRecord::kLabelLength);
    m_beds = AddNumber(page, kBeds, 1, 100, 2, true);
    m_pbx = new QComboBox(page);
    m_pbx->setObjectName(Id(kPbx));
    // The PBX list is filled once, and a room's pbx field is an index into it.
    for (int pbx = 0; pbx < m_database.PbxCount(); ++pbx)
        m_pbx->addItem(m_database.PbxIdentifier(pbx));
    m_extension = new QComboBox(page);
    m_extension->setObjectName(Id(kExtension));
    m_extension->setMaxVisibleItems(20);
    m_vat = AddNumber(page, kVat, 0, 1000000, 20);
    m_quality = AddNumber(page, kQuality, 1, 5, 3, true);
    // activated fires only on the user's choice, so the programmatic setCurrentIndex in
    // LoadRoomPage does not reset the room's stored extension to the first one.
    connect(m_pbx, &QComboBox::activated, this, [this](int pbx) {
        FillExtensions(pbx);
        m_extension->setCurrentIndex(0);
    });

    auto fields = new QGridLayout;
    // Fields sit two to a row. For example, i = 3 (extension) goes in row 1, with its label in
    // column 2 and its box in column 3.
    const std::pair<int, QString> labels[] = {{1037, Required(LoadResString(kRoomNumberString))},
                                              {1039, LoadResString(kBedsString)},
                                              {1041, LoadResString(kPbxString)},
                                              {1043, LoadResString(kExtensionString)},
                                              {1053, LoadResString(kVatString)},
                                              {1057, LoadResString(kQualityString)}};
    QWidget* controls[] = {m_roomNumber, m_beds, m_pbx, m_extension, m_vat, m_quality};
    for (int i = 0; i < 6; ++i) {
        fields->addWidget(AddLabel(page, labels[i].first, labels[i].second), i / 2, 4 * 0 + 2 * (i % 2));
        fields->addWidget(controls[i], i / 2, 2 * (i % 2) + 1);
    }

    // Three season rows; column 0 holds the season's name and columns 1-4 hold the prices of
    // kGridTreatments.
    m_grid = new QTableWidget(3, 5, page);
    m_grid->setObjectName(Id(kPriceGrid));
    m_grid->setHorizontalHeaderLabels({LoadResString(kPriceString), LoadResString(kOvernightString),
                                       LoadResString(kBedAndBreakfastString), LoadResString(kHalfBoardString),
                                       LoadResString(kFullBoardString)});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Prices are entered through "Modifica prezzi" only: a cell shows its amount and is never typed in.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFixedWidth(kGridWidth);
    m_grid->horizontalHeader()->setMinimumSectionSize(10);
    // A selected row would turn every heading bold, too wide for its fifth: the row's own colour shows the choice.
    m_grid->horizontalHeader()->setHighlightSections(false);
    // Each column gets (660 - 4) / 5 = 131 pixels.
    for (int column = 0; column < 5; ++column)
        m_grid->setColumnWidth(column, (kGridWidth - 2 * kListMargin) / 5);
    // Every cell is created here, so item(row, column) is never null for rows 0-2 and columns 0-4.
    // Price cells stay blank until SetGridPrice fills them.
    for (int row = 0; row < 3; ++row) {
        auto season = new QTableWidgetItem(CSeasonPricesDlg::SeasonName(kSeasons[row]));
        season->setFlags(season->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(row, 0, season);
        for (int column = 1; column < 5; ++column) {
            auto price = new QTableWidgetItem;
            price->setFlags(price->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(row, column, price);
        }
    }
    // The height fits the header and exactly three rows, so the grid never scrolls.
    m_grid->setFixedHeight(m_grid->horizontalHeader()->sizeHint().height() + 3 * m_grid->rowHeight(0) + 4);
    m_modifyPrices = AddButton(page, kModifyPrices, LoadResString(kModifyPricesString));
    // Modify prices is usable only while a season row is selected, whether the user or
    // RoomChargeable selected it.
    connect(m_grid, &QTableWidget::itemSelectionChanged, this,
            [this] { m_modifyPrices->setEnabled(!m_grid->selectedItems().isEmpty()); });
    connect(m_modifyPrices, &QPushButton::clicked, this, &CHotelConfigDlg::OnModifyPrices);

    // Optional services show their extra price as well; features show only a name, matching how
    // FillServiceLists sorts them by price.
    m_optional = ServiceList(page, kOptionalServices,
                             {LoadResString(kServiceNameString), LoadResString(kExtraPriceString)});
    m_features = ServiceList(page, kFeatures, {LoadResString(kFeatureNameString)});
    QPushButton* modifyOptional = AddButton(page, kModifyOptionalServices, LoadResString(kModifyString));
    QPushButton* modifyFeatures = AddButton(page, kModifyFeatures, LoadResString(kModifyString));
    // Both buttons share one handler, and the flag picks which list and which kind of service it
    // edits.
    connect(modifyOptional, &QPushButton::clicked, this, [this] { OnModifyServices(true); });
    connect(modifyFeatures, &QPushButton::clicked, this, [this] { OnModifyServices(false); });
    auto lists = new QGridLayout;
    lists->addWidget(AddLabel(page, 1055, LoadResString(kOptionalServicesString)), 0, 0);
    lists->addWidget(modifyOptional, 0, 1, Qt::AlignRight);
    lists->addWidget(m_optional, 1, 0, 1, 2);
    lists->addWidget(AddLabel(page, 1054, LoadResString(kFeaturesString)), 0, 2);
    lists->addWidget(modifyFeatures, 0, 3, Qt::AlignRight);
    lists->addWidget(m_features, 1, 2, 1, 2);

    auto prices = new QHBoxLayout;
    prices->addWidget(m_grid);
    prices->addWidget(m_modifyPrices, 0, Qt::AlignTop);
    prices->addStretch();
    auto layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addLayout(prices);
    layout->addLayout(lists);
    return page;
}

// Copies at most kMaxRooms records; slots beyond the given count keep what they held.
// m_roomsAsRead takes the same records, so that SaveRoom can later check that a stored room was
// not changed elsewhere. For example, 3 rooms fill slots 0-2 and leave a 3-entry snapshot.
void CHotelConfigDlg::SetRooms(const std::vector<RoomRecord>& rooms)
{
    const std::size_t count = std::min(rooms.size(), m_rooms.size());
    std::copy_n(rooms.begin(), count, m_rooms.begin());
    m_roomsAsRead.assign(rooms.begin(), rooms.begin() + static_cast<std::ptrdiff_t>(count));
}

// The page count is taken from the current room count, so SetRoomCount has to come first.
void CHotelConfigDlg::SetPage(int page)
{
    m_page = page;
    m_pageCount = m_roomCount;
    ShowPage();
}

std::vector<RoomRecord> CHotelConfigDlg::Rooms() const
{
    // The count is clamped into 0..kMaxRooms, so a negative count returns no rooms and a larger
    // one returns all kMaxRooms.
    const auto count = static_cast<std::size_t>(std::clamp(m_roomCount, 0, kMaxRooms));
    return {m_rooms.begin(), m_rooms.begin() + static_cast<std::ptrdiff_t>(count)};
}

void CHotelConfigDlg::ShowPage()
{
    // For a new hotel the buttons are Back and Next, and Next becomes Finish on the last room
    // page. For example, with 3 rooms, page 3 shows Finish. An existing hotel has a single page
    // with Cancel and OK.
    const bool hotelPage = m_page == 0;
    if (IsNewHotel()) {
        const bool last = !hotelPage && m_page >= m_pageCount;
        m_back->setText(LoadResString(kBackString));
        m_back->setEnabled(!hotelPage);
        m_next->setText(LoadResString(last ? kFinishString : kNextString));
    } else {
        m_back->setText(LoadResString(kCancelString));
        m_back->setEnabled(true);
        m_next->setText(LoadResString(kOkButtonString));
    }
    if (hotelPage)
        setWindowTitle(LoadResString(IsNewHotel() ? kHotelNewTitleString : kHotelEditTitleString));
    else
        setWindowTitle(LoadResString(kRoomConfigurationString) + u' ' + QString::number(m_page));
    m_pages->setCurrentIndex(hotelPage ? 0 : 1);
    if (hotelPage) {
        // Each box reads the HotelRecord member that Columns() gives for its index, the same order
        // its label was built in.
        for (std::size_t i = 0; i < m_hotelTexts.size(); ++i)
            m_hotelTexts[i]->setText(m_hotel.*HotelRecord::Columns()[i].field);
        m_roomCountEdit->SetValue(m_roomCount);
        // The rooms of an existing hotel are added and removed one by one, from the view.
        m_roomCountEdit->setEnabled(IsNewHotel());
        m_hotelTexts[0]->setFocus();
    } else {
        LoadRoomPage();
        m_roomNumber->setFocus();
    }
}

void CHotelConfigDlg::LoadRoomPage()
{
    // Room page n edits slot n - 1, so m_page must be at least 1 here.
    const RoomRecord& room = m_rooms[static_cast<std::size_t>(m_page - 1)];
    m_roomNumber->setText(room.label);
    m_beds->SetValue(room.bedrooms);
    m_pbx->setCurrentIndex(room.pbx);
    // The extensions are refilled for the room's PBX before its extension index is set, because
    // that index counts within this PBX's list.
    FillExtensions(room.pbx);
    m_extension->setCurrentIndex(room.extension);
    m_quality->SetValue(room.quality);
    for (int row = 0; row < 3; ++row) {
        for (int column = 1; column < 5; ++column)
            SetGridPrice(row, column, room.prices.Price(kSeasons[row], kGridTreatments[column - 1]));
    }
    // A row selected on the previous room's page would otherwise leave Modify prices active on
    // this one.
    m_grid->clearSelection();
    m_modifyPrices->setEnabled(false);
    m_vat->SetValue(RateValue(room.vat));
    FillServiceLists();
}

void CHotelConfigDlg::FillExtensions(int pbx)
{
    m_extension->clear();
    m_extension->addItems(ExtensionChoices(m_database, pbx));
}

// Each service id of the current room goes into exactly one list. A service with a zero price is a
// feature, and any other price makes it an optional service. An id with no name is left out of
// both lists but stays in the room. Each item keeps its id in column 0 for OnModifyServices.
void CHotelConfigDlg::FillServiceLists()
{
    m_optional->clear();
    m_features->clear();
    for (int id : m_rooms[static_cast<std::size_t>(m_page - 1)].services) {
        const QString name = m_database.GetRoomServiceName(id);
        if (name.isEmpty())
            continue;
        const Money price = m_database.GetRoomServicePrice(id);
        auto item = price.IsZero() ? new QTreeWidgetItem(m_features, {name})
                                   : new QTreeWidgetItem(m_optional, {name, price.Text()});
        item->setData(0, Qt::UserRole, id);
    }
}

void CHotelConfigDlg::StoreHotelPage()
{
    for (std::size_t i = 0; i < m_hotelTexts.size(); ++i)
        m_hotel.*HotelRecord::Columns()[i].field = m_hotelTexts[i]->text();
    m_roomCount = static_cast<int>(m_roomCountEdit->GetValue());
}

// The room's services are not written here, because OnModifyServices changes them in the room
// directly.
void CHotelConfigDlg::StoreRoomPage()
{
    RoomRecord& room = m_rooms[static_cast<std::size_t>(m_page - 1)];
    // The label is cut to kLabelLength characters.
    room.label = m_roomNumber->text().left(RoomRecord::kLabelLength);
    room.bedrooms = static_cast<int>(m_beds->GetValue());
    // An empty combo box reports index -1, which is stored as 0.
    room.pbx = std::max(m_pbx->currentIndex(), 0);
    room.extension = std::max(m_extension->currentIndex(), 0);
    for (int row = 0; row < 3; ++row) {
        for (int column = 1; column < 5; ++column)
            room.prices.Price(kSeasons[row], kGridTreatments[column - 1]) = GridPrice(row, column);
    }
    room.vat = RateOf(m_vat->GetValue());
    room.quality = static_cast<int>(m_quality->GetValue());
}

bool CHotelConfigDlg::RoomChargeable()
{
    // FindRoomPriceGap writes the season that lacks an overnight price into season.
    const RoomRecord& room = m_rooms[static_cast<std::size_t>(m_page - 1)];
    Season season = Season::kLow;
    switch (FindRoomPriceGap(room, season)) {
    case RoomPriceGap::kNone:
        return true;
    case RoomPriceGap::kOvernightPrice:
        LodgixMessageBox(this,
                         LoadResString(kNoOvernightPriceString)
                             .arg(room.label, CSeasonPricesDlg::SeasonName(season).toLower(),
                                  LoadResString(kModifyPricesString)),
                         QMessageBox::Critical);
        // Selecting the season's row also enables Modify prices, so the user can fix the price at
        // once.
        m_grid->selectRow(static_cast<int>(season));
        return false;
    case RoomPriceGap::kVat:
        LodgixMessageBox(this, LoadResString(kNoRoomVatString).arg(room.label), QMessageBox::Critical);
        m_vat->setFocus();
        return false;
    }
    return false;
}

// Reads m_hotel rather than the boxes, so StoreHotelPage must run first.
bool CHotelConfigDlg::HotelTextsComplete() const
{
    return !m_hotel.name.isEmpty() && !m_hotel.country.isEmpty() && !m_hotel.companyName.isEmpty() &&
           !m_hotel.vatNumber.isEmpty();
}

bool CHotelConfigDlg::Ask(unsigned question)
{
    // Only Yes counts as consent; No or closing the box returns false.
    return LodgixMessageBox(this, question, QMessageBox::Information, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// On the hotel page, a new hotel fixes its page count from the room count entered and moves to
// room 1. An existing hotel saves at once, and UpdateHotelIfUnchanged compares the stored row with
// m_hotelAsRead and m_storedRoomCount first.
void CHotelConfigDlg::OnNext()
{
    if (m_page == 0) {
        StoreHotelPage();
        if (!HotelTextsComplete()) {
            LodgixMessageBox(this, kMissingDataString, QMessageBox::Critical);
            return;
        }
        if (IsNewHotel()) {
            m_pageCount = m_roomCount;
            m_page = 1;
            ShowPage();
            return;
        }
        if (!Ask(kConfirmDataString))
            return;
        const int result =
            m_database.UpdateHotelIfUnchanged(m_hotelId, m_hotelAsRead, m_storedRoomCount, m_hotel, m_roomCount);
        // A change made elsewhere reloads and shows the stored data instead of this window's
        // edits.
        if (ReportOtherWorkstationChange(this, result)) {
            ShowStored();
            return;
        }
        if (result != kNoError) {
            LodgixMessageBox(this, kHotelSaveFailedString, QMessageBox::Critical);
            return;
        }
        m_storedRoomCount = m_roomCount;
        accept();
        return;
    }
    // An empty room number is rejected before anything of the page is stored.
    if (m_roomNumber->text().isEmpty()) {
        LodgixMessageBox(this, kMissingDataString, QMessageBox::Critical);
        return;
    }
    StoreRoomPage();
    if (!RoomChargeable())
        return;
    if (IsNewHotel() && m_page < m_pageCount) {
        // The question is asked every time Next leaves room 1. Yes copies room 1's prices into all
        // other slots, overwriting prices already set on later rooms.
        if (m_page == 1 && Ask(kCopyPricesQuestionString)) {
            for (std::size_t i = 1; i < m_rooms.size(); ++i)
                m_rooms[i].prices = m_rooms[0].prices;
        }
        ++m_page;
        ShowPage();
        return;
    }
    if (!Ask(kConfirmDataString))
        return;
    // Reached on the last page of a new hotel or on any room of an existing one. A failed
    // new-hotel save is reported as kDbStatementFailed.
    const int result = IsNewHotel() ? (SaveNewHotel() ? kNoError : kDbStatementFailed) : SaveRoom();
    if (result == kNoError) {
        accept();
        return;
    }
    if (ReportOtherWorkstationChange(this, result)) {
        ShowStored();
        return;
    }
    LodgixMessageBox(this, kHotelSaveFailedString, QMessageBox::Critical);
}

// The rooms are read back so the copy holds their stored ids. m_hotelId changes only after both
// steps succeed. The stored room count is the number sent, and m_roomCount becomes the number read
// back.
bool CHotelConfigDlg::SaveNewHotel()
{
    int id = 0;
    // The hotel and its rooms stand or fall together: a failed save leaves nothing behind, and the
    // operator can correct the page and save again.
    if (m_database.CreateHotel(m_hotel, Rooms(), id) != kNoError)
        return false;
    std::vector<RoomRecord> stored;
    if (m_database.LoadRooms(id, stored) != kNoError)
        return false;
    m_hotelId = id;
    m_storedRoomCount = static_cast<int>(Rooms().size());
    m_roomCount = static_cast<int>(stored.size());
    SetRooms(stored);
    return true;
}

// A room with id 0 is inserted. A room whose id still matches the snapshot at its index is updated
// only if the stored row still equals that snapshot. In any other case the result stays
// kDbStatementFailed.
int CHotelConfigDlg::SaveRoom()
{
    const std::size_t index = static_cast<std::size_t>(m_page - 1);
    const RoomRecord& room = m_rooms[index];
    // A stored room is rewritten only while it is still the room this window read.
    int result = kDbStatementFailed;
    if (room.id == 0)
        result = m_database.InsertRoom(m_hotelId, room);
    else if (index < m_roomsAsRead.size() && m_roomsAsRead[index].id == room.id)
        result = m_database.UpdateRoomIfUnchanged(m_hotelId, m_roomsAsRead[index], room);
    std::vector<RoomRecord> stored;
    if (result != kNoError)
        return result;
    // After a successful write, all rooms are reloaded so ids and the snapshot match the database.
    if (const int loaded = m_database.LoadRooms(m_hotelId, stored); loaded != kNoError)
        return loaded;
    m_roomCount = static_cast<int>(stored.size());
    SetRooms(stored);
    return kNoError;
}

// SetHotel resets both the edited copy and the copy as read. Rooms are reloaded only when a room
// page is shown, and the page is clamped to the rooms left. For example, page 7 with 5 rooms left
// becomes page 5, and no rooms left gives page 1.
void CHotelConfigDlg::ShowStored()
{
    HotelRecord hotel;
    int count = 0;
    if (m_database.LoadHotel(hotel, count, m_hotelId) == kNoError)
        SetHotel(hotel, count);
    std::vector<RoomRecord> rooms;
    if (m_page > 0 && m_database.LoadRooms(m_hotelId, rooms) == kNoError) {
        m_roomCount = static_cast<int>(rooms.size());
        SetRooms(rooms);
        m_page = std::min(m_page, std::max(m_roomCount, 1));
    }
    ShowPage();
}

// For an existing hotel this button is Cancel. For a new hotel, page 0 has nowhere to go back to.
void CHotelConfigDlg::OnBack()
{
    if (!IsNewHotel()) {
        reject();
        return;
    }
    if (m_page == 0)
        return;
    --m_page;
    ShowPage();
}

// The ids now shown are passed as the dialog's starting choice. On acceptance, every id of this
// kind is dropped from the room, whether shown or not, and the other kind is kept. The chosen ids
// are then appended without duplicates until the room holds kMaxServices.
void CHotelConfigDlg::OnModifyServices(bool optional)
{
    QTreeWidget* list = optional ? m_optional : m_features;
    std::vector<int> shown;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        shown.push_back(list->topLevelItem(row)->data(0, Qt::UserRole).toInt());
    CConfigListDlg dialog(optional ? CConfigListDlg::kChooseOptionalServices : CConfigListDlg::kChooseFeatures,
                          m_database, this);
    dialog.SetChosen(shown);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<int>& services = m_rooms[static_cast<std::size_t>(m_page - 1)].services;
    std::erase_if(services, [&](int id) { return m_database.GetRoomServicePrice(id).IsZero() != optional; });
    for (int id : dialog.Chosen()) {
        if (services.size() < static_cast<std::size_t>(RoomRecord::kMaxServices) &&
            std::find(services.begin(), services.end(), id) == services.end())
            services.push_back(id);
    }
    FillServiceLists();
}

// A cell keeps its amount beside the text it shows, so that nothing is read back from a text.
void CHotelConfigDlg::SetGridPrice(int row, int column, Money price)
{
    QTableWidgetItem* cell = m_grid->item(row, column);
    cell->setText(price.Text());
    cell->setData(kPriceRole, price.Cents());
}

Money CHotelConfigDlg::GridPrice(int row, int column) const
{
    // A cell never given an amount holds no data, which toLongLong reads as 0 cents.
    return Money::FromCents(m_grid->item(row, column)->data(kPriceRole).toLongLong());
}

// The whole row is selected, so the first selected item gives the season. The four prices go to
// the dialog in kGridTreatments order. An accepted result changes only the grid; the room takes it
// when StoreRoomPage runs on Next.
void CHotelConfigDlg::OnModifyPrices()
{
    const QList<QTableWidgetItem*> selected = m_grid->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.first()->row();
    CSeasonPricesDlg::Prices prices;
    for (int column = 1; column < 5; ++column)
        prices[static_cast<std::size_t>(column - 1)] = GridPrice(row, column);
    CSeasonPricesDlg dialog(kSeasons[row], prices, this);
    if (dialog.exec() == QDialog::Accepted) {
        for (int column = 1; column < 5; ++column)
            SetGridPrice(row, column, dialog.Result()[static_cast<std::size_t>(column - 1)]);
    }
    // The selection is cleared whether the dialog was accepted or not, so another change starts
    // from choosing a row.
    m_grid->clearSelection();
    m_modifyPrices->setEnabled(false);
}

}  // namespace lodgix
