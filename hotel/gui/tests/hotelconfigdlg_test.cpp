// The hotel configuration wizard on each backend: a new hotel page by page, the copy of the first room's
// prices, the editing of the hotel or of one room, the extension list without PBX records and a new hotel
// whose save fails and is tried again.
#include "chargeableprice.h"
#include "clippedtextcheck.h"
#include "configlistdlg.h"
#include "guistartupwindows.h"
#include "hotelconfigdlg.h"
#include "hoteldbtest.h"
#include "language.h"
#include "modalscript.h"
#include "numericedit.h"
#include "pricedroom.h"
#include "seasonpricesdlg.h"
#include "sortlistctrl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>

namespace lodgix {
namespace {

// Drives CHotelConfigDlg through its pages against the database of each backend the suite is
// instantiated for, and checks what the dialog shows, what it stores and which message boxes it
// raises. SetUp prepares one stored hotel, whose id the editing tests open and whose row the hotel
// counts start from. The helpers find widgets by numeric object name, fill the hotel page, name a
// room and press next while a ModalScript answers the boxes, and type season prices through the
// nested price dialog. Each test sets rooms, hotel id or page before show() and reads results back
// through the dialog and the Db() load calls.
const QString kConfirm = QStringLiteral("Confermi i dati inseriti?");
// Expected to be asked only after the first room of a hotel with more than one room; the one-room
// test sees the confirmation alone.
const QString kCopyPrices = QStringLiteral("Copiare la configurazione dei prezzi su tutte le altre stanze?");
// The recorded box text is compared whole, so the embedded newline must match too.
const QString kSaveFailed = QStringLiteral("Errore nell'inserimento del nuovo Hotel.\nAccertarsi che il nome sia univoco.");

class HotelConfigTest : public HotelDbTest {
protected:
    // When the backend is skipped, SetUp returns before choosing the language or preparing a
    // hotel, so m_existing stays 0.
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (IsSkipped())
            return;
        // Language 1 is the Italian one, as the title check in the first test shows, so every
        // expected text below is Italian.
        SetLanguage(1);
        // With this hotel stored, HotelCount starts at 1, which the failed-save and start-up tests
        // rely on.
        m_existing = PrepareHotel();
    }

    // Each widget's object name is its numeric id as text, so id 1017 looks for a child named
    // "1017"; findChild returns null when no child has that name.
    static QLineEdit* Edit(QWidget& dialog, int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); }
    static QPushButton* Button(QWidget& dialog, int id) { return dialog.findChild<QPushButton*>(QString::number(id)); }
    static QTableWidget* Grid(QWidget& dialog)
    {
        return dialog.findChild<QTableWidget*>(QString::number(CHotelConfigDlg::kPriceGrid));
    }

    // Types the hotel page of a new hotel with that many rooms and goes on to the first room.
    static void TypeHotelPage(CHotelConfigDlg& dialog, int rooms, const char* name = "Hotel Nuovo")
    {
        // The hotel name comes from the caller so that a test making several hotels in one
        // database can give each a name of its own, as the refusal test does with its case labels.
        const std::pair<int, const char*> texts[] = {
            {1004, name}, {1009, "Italia"}, {1016, "Nuovo S.r.l."}, {1017, "01234567890"}};
        for (const auto& [id, text] : texts)
            Edit(dialog, id)->setText(QString::fromUtf8(text));
        // The room count is set through CNumericEdit::SetValue instead of keystrokes.
        dialog.findChild<CNumericEdit*>(QString::number(CHotelConfigDlg::kRoomCount))->SetValue(rooms);
        Button(dialog, CHotelConfigDlg::kNext)->click();
        // An ASSERT in a void helper returns only from the helper; the calling test carries on
        // after it.
        ASSERT_EQ(dialog.Page(), 1);
    }

    // Names the room of the page and presses the next button, answering the questions that come.
    static QStringList NextRoom(CHotelConfigDlg& dialog, const QString& number, std::deque<ModalScript::Answer> answers)
    {
        Edit(dialog, CHotelConfigDlg::kRoomNumber)->setText(number);
        // The script must exist before the click, since the boxes the click raises are modal and
        // take their answers from its queue in order; Boxes() gives the texts it saw.
        ModalScript script(std::move(answers));
        Button(dialog, CHotelConfigDlg::kNext)->click();
        return script.Boxes();
    }

    // Types a grid row's four prices in the season price dialog that "Modifica prezzi" opens; an empty text
    // leaves that price as it was.
    static void EnterPrices(CHotelConfigDlg& dialog, int row, std::array<const char*, 4> typed)
    {
        // Selecting a row is what enables "Modifica prezzi"; after the price dialog closes the
        // button is expected disabled again.
        Grid(dialog)->selectRow(row);
        ASSERT_TRUE(Button(dialog, CHotelConfigDlg::kModifyPrices)->isEnabled());
        ModalScript script({[typed](QDialog* prices) {
            for (int i = 0; i < 4; ++i) {
                // An empty text skips that field, so {"75", "", "99.50", ""} types only into
                // kFirstEdit and kFirstEdit + 2.
                if (*typed[static_cast<std::size_t>(i)] == '\0')
                    continue;
                auto edit = prices->findChild<CNumericEdit*>(QString::number(CSeasonPricesDlg::kFirstEdit + i));
                // Clearing first makes the typed text replace the old value instead of adding to
                // it; Return then commits the field.
                edit->clear();
                QTest::keyClicks(edit, QString::fromLatin1(typed[static_cast<std::size_t>(i)]));
                QTest::keyClick(edit, Qt::Key_Return);
            }
            prices->findChild<QPushButton*>(QString::number(CSeasonPricesDlg::kOk))->click();
        }});
        Button(dialog, CHotelConfigDlg::kModifyPrices)->click();
        // Zero answers left proves the price dialog really opened and its scripted step ran.
        EXPECT_EQ(script.Left(), 0);
        EXPECT_FALSE(Button(dialog, CHotelConfigDlg::kModifyPrices)->isEnabled());
    }

    // Loads the whole hotel list each time; the tests compare counts to prove that a refused or
    // failed save leaves no hotel row.
    int HotelCount()
    {
        std::vector<HotelListEntry> hotels;
        EXPECT_EQ(Db().LoadHotelList(hotels), kNoError);
        return static_cast<int>(hotels.size());
    }

    int m_existing = 0;
};

TEST_P(HotelConfigTest, PagesShowTheirTextsUnclippedInBothLanguages)
{
    // Each language gets a fresh dialog, since the titles and texts are chosen when the dialog is
    // built.
    for (int language : {1, 2}) {
        SetLanguage(language);
        CHotelConfigDlg dialog(Db());
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), language == 1 ? "Configurazione nuovo Hotel" : "New hotel configuration");
        // On the first page of a new hotel there is no page to go back to.
        EXPECT_FALSE(Button(dialog, CHotelConfigDlg::kBack)->isEnabled());
        EXPECT_TRUE(HasNoClippedText(dialog)) << language;
        SaveScreenshot(dialog, QStringLiteral("lodgix_hotelconfigdlg_hotel_%1").arg(language == 2 ? "en" : "it"));
        TypeHotelPage(dialog, 2);
        EXPECT_EQ(dialog.windowTitle(), language == 1 ? "Configurazione camera 1" : "Room configuration 1");
        EXPECT_TRUE(HasNoClippedText(dialog)) << language;
        SaveScreenshot(dialog, QStringLiteral("lodgix_hotelconfigdlg_room_%1").arg(language == 2 ? "en" : "it"));
        // A selected row must not cut the grid's headings.
        Grid(dialog)->selectRow(2);
        EXPECT_TRUE(HasNoClippedText(dialog)) << language << " with a price row selected";
        SaveScreenshot(dialog, QStringLiteral("lodgix_hotelconfigdlg_room_selected_%1").arg(language == 2 ? "en" : "it"));

        // An editing dialog is one given a stored hotel id before show(); zero rooms and page 0
        // show only the hotel page.
        CHotelConfigDlg editing(Db());
        editing.SetHotelId(m_existing);
        editing.SetRoomCount(0);
        editing.SetPage(0);
        editing.show();
        EXPECT_EQ(editing.windowTitle(), language == 1 ? "Modifica configurazione hotel" : "Change hotel configuration");
        EXPECT_TRUE(HasNoClippedText(editing)) << language;
        SaveScreenshot(editing, QStringLiteral("lodgix_hotelconfigdlg_edit_%1").arg(language == 2 ? "en" : "it"));
    }
    // Leaves the language as SetUp chose it.
    SetLanguage(1);
}

TEST_P(HotelConfigTest, OneRoomFinishesOnItsFirstPageWithoutThePriceQuestion)
{
    CHotelConfigDlg dialog(Db());
    // PricedRoom supplies the prices and VAT that the wizard demands of a room before storing it,
    // as the refusal test shows for rooms without them.
    dialog.SetRooms({PricedRoom()});
    dialog.show();
    TypeHotelPage(dialog, 1);
    // With a single room the first room page is the last, so next reads "Termina" and only the
    // confirmation is asked.
    EXPECT_EQ(Button(dialog, CHotelConfigDlg::kNext)->text(), QStringLiteral("Termina"));
    EXPECT_EQ(NextRoom(dialog, QStringLiteral("101"), {ModalScript::Yes()}), QStringList{kConfirm});
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NE(dialog.HotelId(), CHotelConfigDlg::kNewHotel);
    EXPECT_EQ(dialog.RoomCount(), 1);
    std::vector<RoomRecord> rooms;
    ASSERT_EQ(Db().LoadRooms(dialog.HotelId(), rooms), kNoError);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].label, QStringLiteral("101"));
    // The test sets no services; the expected ids are the same list the copied rooms end up with
    // in the next test.
    EXPECT_EQ(rooms[0].services, (std::vector<int>{1, 6, 7}));
    // After acceptance Rooms() is expected to carry the ids the database assigned.
    EXPECT_EQ(dialog.Rooms()[0].id, rooms[0].id) << "the rooms come back as stored";
}

TEST_P(HotelConfigTest, TheFirstRoomsPricesAreCopiedButNotItsVatOrServices)
{
    CHotelConfigDlg dialog(Db());
    // Services {2} on the first room show that copying prices does not carry services to the other
    // rooms.
    RoomRecord first = CHotelConfigDlg::DefaultRoom();
    first.services = {2};
    dialog.SetRooms({first});
    dialog.show();
    TypeHotelPage(dialog, 3);
    EnterPrices(dialog, 0, {"55,00", "", "", ""});  // low season, overnight only, with the Italian comma
    EnterPrices(dialog, 1, {"65", "", "", ""});
    EnterPrices(dialog, 2, {"75", "", "99.50", ""});  // high season, overnight only and half board
    // A VAT of 10 is expected back as 1000 hundredths on the first room only; the copied rooms
    // keep 2000.
    dialog.findChild<CNumericEdit*>(QString::number(CHotelConfigDlg::kVat))->SetValue(10);
    EXPECT_EQ(NextRoom(dialog, QStringLiteral("1"), {ModalScript::Yes()}), QStringList{kCopyPrices});
    ASSERT_EQ(dialog.Page(), 2);
    // The copied low-season overnight price shows on room 2's grid as "55.00": the comma entry of
    // the first room reformatted with a dot and two decimals.
    EXPECT_EQ(Grid(dialog)->item(0, 1)->text(), QStringLiteral("55.00"));
    EXPECT_EQ(NextRoom(dialog, QStringLiteral("2"), {}), QStringList()) << "asked only on the first room";
    EXPECT_EQ(Button(dialog, CHotelConfigDlg::kNext)->text(), QStringLiteral("Termina"));
    const std::vector<RoomRecord> rooms = dialog.Rooms();
    ASSERT_EQ(rooms.size(), 3u);
    // "55,00" becomes 5500 cents and "99.50" becomes 9950, so both separators are read as decimal
    // points.
    EXPECT_EQ(rooms[0].prices.Price(Season::kLow, Treatment::kOvernight), Money::FromCents(5500));
    EXPECT_EQ(rooms[0].prices.Price(Season::kHigh, Treatment::kHalfBoard), Money::FromCents(9950));
    for (std::size_t i = 1; i < rooms.size(); ++i) {
        EXPECT_EQ(rooms[i].prices, rooms[0].prices) << i;
        EXPECT_EQ(rooms[i].vat, VatRate::FromHundredths(2000)) << i;
        EXPECT_EQ(rooms[i].services, (std::vector<int>{1, 6, 7})) << i;
    }
    EXPECT_EQ(rooms[0].vat, VatRate::FromHundredths(1000));
    // Back shows the previous page without storing the one left.
    Edit(dialog, CHotelConfigDlg::kRoomNumber)->setText(QStringLiteral("scartato"));
    Button(dialog, CHotelConfigDlg::kBack)->click();
    EXPECT_EQ(dialog.Page(), 2);
    // Room 3's label stays empty because going back does not store the page that was left.
    EXPECT_EQ(dialog.Rooms()[2].label, QString());
}

TEST_P(HotelConfigTest, ThePriceGridTakesNoTypingAndKeepsTheAmountsEntered)
{
    CHotelConfigDlg dialog(Db());
    dialog.show();
    TypeHotelPage(dialog, 1);
    QTableWidget* grid = Grid(dialog);
    // Neither the view's edit triggers nor any of the 3 x 5 cells allow editing, so prices change
    // only through the season dialog.
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column)
            EXPECT_FALSE(grid->item(row, column)->flags() & Qt::ItemIsEditable) << row << " " << column;
    // Typing on a selected cell, and a double click, change nothing.
    grid->setCurrentCell(1, 2);
    QTest::keyClicks(grid, QStringLiteral("abc"));
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(grid, QStringLiteral("55,50"));
    QTest::keyClick(grid, Qt::Key_Return);
    // After typing, F2 and Return the cell still shows its starting "0.00".
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("0.00"));
    // Row 1 is the medium season and its four fields land in columns 1 to 4 as overnight, bed and
    // breakfast, half board and full board: "0,5" shows as "0.50" and is stored as 50 cents.
    EnterPrices(dialog, 1, {"12,25", "80", "0,5", "120.75"});
    // Rows 0 and 2 also get an overnight price, since a room with a zero overnight price in any
    // season is refused.
    EnterPrices(dialog, 0, {"10", "", "", ""});
    EnterPrices(dialog, 2, {"15", "", "", ""});
    const QStringList shown = {grid->item(1, 1)->text(), grid->item(1, 2)->text(), grid->item(1, 3)->text(),
                               grid->item(1, 4)->text()};
    EXPECT_EQ(shown, (QStringList{"12.25", "80.00", "0.50", "120.75"}));
    EXPECT_EQ(NextRoom(dialog, QStringLiteral("101"), {ModalScript::Yes()}), QStringList{kConfirm});
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    std::vector<RoomRecord> rooms;
    ASSERT_EQ(Db().LoadRooms(dialog.HotelId(), rooms), kNoError);
    ASSERT_EQ(rooms.size(), 1u);
    const PriceTable& prices = rooms[0].prices;
    EXPECT_EQ(prices.Price(Season::kMedium, Treatment::kOvernight), Money::FromCents(1225));
    EXPECT_EQ(prices.Price(Season::kMedium, Treatment::kBedAndBreakfast), Money::FromCents(8000));
    EXPECT_EQ(prices.Price(Season::kMedium, Treatment::kHalfBoard), Money::FromCents(50));
    EXPECT_EQ(prices.Price(Season::kMedium, Treatment::kFullBoard), Money::FromCents(12075));
    EXPECT_EQ(prices.Price(Season::kLow, Treatment::kOvernight), Money::FromCents(1000));
    // Low-season full board was never typed, so it stays at Money().
    EXPECT_EQ(prices.Price(Season::kLow, Treatment::kFullBoard), Money());
}

TEST_P(HotelConfigTest, EditingTheHotelWritesOnlyItsRowAndARoomWithoutIdIsInserted)
{
    // A stored room for the existing hotel lets the test prove that saving the hotel page leaves
    // the rooms alone.
    ASSERT_EQ(Db().InsertRoom(m_existing, PricedRoom()), kNoError);
    {
        CHotelConfigDlg dialog(Db());
        dialog.SetHotelId(m_existing);
        dialog.SetRoomCount(1);
        HotelRecord hotel;
        hotel.name = QStringLiteral("Hotel Aurora");
        hotel.country = QStringLiteral("Italia");
        hotel.companyName = QStringLiteral("Aurora S.r.l.");
        // The view hands the wizard the hotel as stored.
        ASSERT_EQ(Db().UpdateHotel(m_existing, hotel, 1), kNoError);
        dialog.SetHotel(hotel, 1);
        dialog.SetPage(0);
        dialog.show();
        // While editing, the room count cannot change from the hotel page.
        EXPECT_FALSE(dialog.findChild<CNumericEdit*>(QString::number(CHotelConfigDlg::kRoomCount))->isEnabled());
        EXPECT_EQ(Button(dialog, CHotelConfigDlg::kBack)->text(), QStringLiteral("Annulla"));
        {
            // The recorder collects every box raised by the click; exactly one is expected,
            // because the record lacks the number typed into edit 1017 by TypeHotelPage.
            MessageBoxRecorder boxes;
            Button(dialog, CHotelConfigDlg::kNext)->click();
            ASSERT_EQ(boxes.Seen().size(), 1u) << "no VAT number";
            EXPECT_EQ(boxes.Seen()[0].text, QStringLiteral("Mancano alcuni dati obbligatori"));
        }
        // The city typed into edit 1006 is what LoadHotel returns as stored.city after the save.
        Edit(dialog, 1017)->setText(QStringLiteral("09876543210"));
        Edit(dialog, 1006)->setText(QStringLiteral("Siena"));
        ModalScript script({ModalScript::Yes()});
        Button(dialog, CHotelConfigDlg::kNext)->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    HotelRecord stored;
    int roomCount = 0;
    ASSERT_EQ(Db().LoadHotel(stored, roomCount, m_existing), kNoError);
    EXPECT_EQ(stored.city, QStringLiteral("Siena"));
    std::vector<RoomRecord> rooms;
    ASSERT_EQ(Db().LoadRooms(m_existing, rooms), kNoError);
    ASSERT_EQ(rooms.size(), 1u) << "the rooms are left alone";

    CHotelConfigDlg dialog(Db());
    dialog.SetHotelId(m_existing);
    // Two rooms, one stored and one with id 0, and page 2 shows the second room directly; it is
    // the last page, so next reads "OK" here and "Termina" for a new hotel.
    dialog.SetRoomCount(2);
    std::vector<RoomRecord> withNew = rooms;
    withNew.push_back(PricedRoom());  // id 0: not stored yet
    dialog.SetRooms(withNew);
    dialog.SetPage(2);
    dialog.show();
    EXPECT_EQ(Button(dialog, CHotelConfigDlg::kNext)->text(), QStringLiteral("OK"));
    EXPECT_EQ(NextRoom(dialog, QStringLiteral("202"), {ModalScript::Yes()}), QStringList{kConfirm});
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The room with id 0 is inserted on save, so the hotel now has two rooms.
    ASSERT_EQ(Db().LoadRooms(m_existing, rooms), kNoError);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(dialog.RoomCount(), 2);
}

TEST_P(HotelConfigTest, WithoutPbxRecordsTheExtensionsAreNumberedUpTo255)
{
    CHotelConfigDlg dialog(Db());
    dialog.show();
    TypeHotelPage(dialog, 1);
    auto extensions = dialog.findChild<QComboBox*>(QString::number(CHotelConfigDlg::kExtension));
    // Without PBX records the list runs from "INT. 1" to "INT. 255", one entry per number.
    ASSERT_EQ(extensions->count(), 255);
    EXPECT_EQ(extensions->itemText(0), QStringLiteral("INT. 1"));
    EXPECT_EQ(extensions->itemText(254), QStringLiteral("INT. 255"));
}

TEST_P(HotelConfigTest, AFailedSaveStoresNothingKeepsThePageAndCanBeRepeated)
{
    CHotelConfigDlg dialog(Db());
    std::vector<RoomRecord> rooms(3, PricedRoom());
    // Ids no service has: the feature list treats them as features, and a room cannot store 37.
    rooms[2].services.clear();
    // The ids start at 100 and number kMaxServices + 1, one more than a room can store.
    for (int id = 100; id < 100 + RoomRecord::kMaxServices + 1; ++id)
        rooms[2].services.push_back(id);
    dialog.SetRooms(rooms);
    dialog.show();
    TypeHotelPage(dialog, 3);
    // No declines copying the first room's prices, so each room keeps what SetRooms gave it.
    NextRoom(dialog, QStringLiteral("1"), {ModalScript::No()});
    NextRoom(dialog, QStringLiteral("2"), {});
    // Confirming the third room starts the save; its failure raises kSaveFailed, which Ok
    // acknowledges.
    EXPECT_EQ(NextRoom(dialog, QStringLiteral("3"), {ModalScript::Yes(), ModalScript::Ok()}),
              (QStringList{kConfirm, kSaveFailed}));
    // After the failure the dialog stays open on the third room's page and the count stays at the
    // hotel SetUp prepared.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Page(), 3);
    EXPECT_EQ(HotelCount(), 1) << "no hotel row is left behind";

    // The operator clears the room's features and saves again.
    {
        // Runs inside the features dialog: unchecks every row of its list and presses kLast to
        // close it.
        const auto untickAll = [](QDialog* shown) {
            auto list = qobject_cast<CConfigListDlg*>(shown);
            ASSERT_TRUE(list);
            for (int row = 0; row < list->List().ItemCount(); ++row)
                list->List().topLevelItem(row)->setCheckState(0, Qt::Unchecked);
            list->findChild<QPushButton*>(QString::number(CConfigListDlg::kLast))->click();
        };
        ModalScript script({untickAll});
        Button(dialog, CHotelConfigDlg::kModifyFeatures)->click();
    }
    EXPECT_EQ(NextRoom(dialog, QStringLiteral("3"), {ModalScript::Yes()}), QStringList{kConfirm});
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The second save adds the new hotel and all three rooms.
    EXPECT_EQ(HotelCount(), 2);
    std::vector<RoomRecord> stored;
    ASSERT_EQ(Db().LoadRooms(dialog.HotelId(), stored), kNoError);
    EXPECT_EQ(stored.size(), 3u);
}

// A room the check-in would refuse at its own prices (an overnight price of zero in a season, or a VAT of
// zero) is refused by the wizard with what is missing, on its page and with nothing stored; set, it is taken.
TEST_P(HotelConfigTest, ARoomCheckInWouldRefuseIsNotTaken)
{
    RoomRecord noHigh = PricedRoom();
    noHigh.prices.Price(Season::kHigh, Treatment::kOvernight) = Money();
    // A full-board price of 90.00 does not count as an overnight price, so the high season still
    // has none.
    noHigh.prices.Price(Season::kHigh, Treatment::kFullBoard) = Money::FromCents(9000);  // a board is no night
    RoomRecord noVat = PricedRoom();
    noVat.vat = VatRate();
    const struct {
        const char* what;
        RoomRecord room;
        QString box;
        // The season row the wizard is expected to select after refusing, or -1 when the gap is
        // the VAT.
        int selectedRow;  // where the price is set, or -1
    } cases[] = {
        {"no prices", CHotelConfigDlg::DefaultRoom(),
         QStringLiteral("Camera 101: il prezzo del solo pernottamento in bassa stagione è zero, e il check in rifiuta "
                        "un prezzo giornaliero zero.\nSelezionare la riga della stagione e impostare il prezzo con "
                        "\"Modifica prezzi\"."),
         0},
        {"no overnight price in the high season", noHigh,
         QStringLiteral("Camera 101: il prezzo del solo pernottamento in alta stagione è zero, e il check in rifiuta "
                        "un prezzo giornaliero zero.\nSelezionare la riga della stagione e impostare il prezzo con "
                        "\"Modifica prezzi\"."),
         2},
        {"no VAT", noVat,
         QStringLiteral("Camera 101: l'IVA è zero, e il check in rifiuta un'IVA zero.\nImpostare l'IVA della camera."),
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Counted per case, since each case ends by storing one more hotel.
        const int hotels = HotelCount();
        CHotelConfigDlg dialog(Db());
        dialog.SetRooms({c.room});
        dialog.show();
        // The case label becomes the hotel name, keeping each stored hotel distinct.
        TypeHotelPage(dialog, 1, c.what);
        EXPECT_EQ(NextRoom(dialog, QStringLiteral("101"), {ModalScript::Ok()}), QStringList{c.box});
        // A refused room keeps the page, leaves the dialog unaccepted and stores nothing.
        EXPECT_EQ(dialog.Page(), 1);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(HotelCount(), hotels) << "nothing stored";
        // DefaultRoom has no prices at all, so the first gap, low season, selects row 0; noHigh
        // selects row 2.
        if (c.selectedRow >= 0) {
            ASSERT_FALSE(Grid(dialog)->selectedItems().isEmpty());
            EXPECT_EQ(Grid(dialog)->selectedItems().first()->row(), c.selectedRow) << "the season's row to price";
            EnterPrices(dialog, c.selectedRow, {"70", "", "", ""});
            // DefaultRoom lacks prices in every season, so rows 1 and 2 need overnight prices too
            // before the room can pass.
            if (c.selectedRow == 0) {
                EnterPrices(dialog, 1, {"70", "", "", ""});
                EnterPrices(dialog, 2, {"70", "", "", ""});
            }
        } else {
            dialog.findChild<CNumericEdit*>(QString::number(CHotelConfigDlg::kVat))->SetValue(10);
        }
        EXPECT_EQ(NextRoom(dialog, QStringLiteral("101"), {ModalScript::Yes()}), QStringList{kConfirm});
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(HotelCount(), hotels + 1);
        std::vector<RoomRecord> rooms;
        ASSERT_EQ(Db().LoadRooms(dialog.HotelId(), rooms), kNoError);
        ASSERT_EQ(rooms.size(), 1u);
        Season season = Season::kLow;
        // The stored room is expected to have no price gap the check-in would refuse.
        EXPECT_EQ(FindRoomPriceGap(rooms[0], season), RoomPriceGap::kNone);
    }
}

TEST_P(HotelConfigTest, StartUpRunsTheWizardAndTakesTheHotelItCreated)
{
    GuiStartupWindows windows({});
    // Runs inside the wizard that RunHotelWizard opens: fills one room and presses next, and the
    // script's following Yes answers the confirmation.
    const auto describe = [](QDialog* shown) {
        auto wizard = qobject_cast<CHotelConfigDlg*>(shown);
        ASSERT_TRUE(wizard);
        TypeHotelPage(*wizard, 1);
        PriceShownRoom(*wizard);
        Edit(*wizard, CHotelConfigDlg::kRoomNumber)->setText(QStringLiteral("1"));
        Button(*wizard, CHotelConfigDlg::kNext)->click();
    };
    ModalScript script({describe, ModalScript::Yes()});
    // The returned hotel is expected to carry the name typed, one room and that room's stored id.
    const std::optional<CurrentHotel> created = windows.RunHotelWizard(Db());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->hotel.name, QStringLiteral("Hotel Nuovo"));
    EXPECT_EQ(created->roomCount, 1);
    ASSERT_EQ(created->rooms.size(), 1u);
    EXPECT_NE(created->rooms[0].id, 0);
    EXPECT_EQ(HotelCount(), 2);
    {
        // Rejecting the wizard makes RunHotelWizard return an empty optional.
        ModalScript cancel({[](QDialog* shown) { shown->reject(); }});
        EXPECT_FALSE(windows.RunHotelWizard(Db())) << "closing the wizard";
    }
}

// Runs every TEST_P of this fixture once per backend parameter.
INSTANTIATE_DB_TEST(HotelConfigTest);

}  // namespace
}  // namespace lodgix
