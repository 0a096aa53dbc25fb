// The front desk's administration commands on the program's state, on each backend: a room with an open
// stay, the room limit of the PBXs, the change of operator, the hotel settings' stores and the
// access-control program.
#include "admincommands.h"
#include "configlistdlg.h"
#include "sortlistctrl.h"
#include "hotelconfigdlg.h"
#include "hotelpbxtest.h"
#include "hotelsettingsdlg.h"
#include "language.h"
#include "lodgixstate.h"
#include "messagetarget.h"
#include "modalscript.h"
#include "oledatetext.h"
#include "pricedroom.h"
#include "settingsfile.h"
#include "stringtable.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lodgix {
namespace {

// Every command gets its clock from this value through hooks.now, so "ahead" and "past" are judged
// against 15 December 2027: a booking for 20 to 21 December holds the room, and one that ended on
// 14 December does not.
const OleDate kNow(2027, 12, 15, 10, 0);

// Stands in for the main window returned by hooks.mainWindow and keeps each Post call's message
// and wParam in order; the lParam is dropped because no test checks it.
struct PostedMessages : MessageTarget {
    std::vector<std::pair<std::uint32_t, std::uint64_t>> posted;
    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t) override { posted.emplace_back(message, wParam); }
};

class AdminCommandsTest : public HotelPbxTest {
protected:
    // Each test starts with a stored hotel, a settings path inside a temporary folder, and an
    // administrator operator who is the current operator.
    void SetUp() override
    {
        HotelPbxTest::SetUp();
        // When the base fixture has skipped the test, nothing below runs, so no connection or
        // hotel is used.
        if (IsSkipped())
            return;
        // The language is set before any command builds a text, so the literal message texts the
        // tests expect match what is shown.
        SetLanguage(1);
        // The connection is made first because PrepareHotel and the operator insert below run
        // through it.
        m_state.database = Connect();
        m_state.hotelId = PrepareHotel();
        m_state.hotel.name = QStringLiteral("Hotel Aurora");
        ASSERT_TRUE(m_folder.isValid());
        m_state.settingsFile = m_folder.filePath(QStringLiteral("LodgixSettings.cfg"));
        int id = 0;
        // The operator id is written into the id variable; it is kept in currentOperator so the
        // operator list can match the logged-in row against the stored one.
        ASSERT_EQ(Db().InsertOperator(QStringLiteral("admin"), QStringLiteral("Segreta1"), true, id), kNoError);
        m_state.currentOperator = {QStringLiteral("admin"), true, id};
    }

    // Stores count default rooms labelled from 101 with extensions from 0; for example,
    // AddRooms(2) gives 101 on extension 0 and 102 on extension 1.
    void AddRooms(int count)
    {
        for (int n = 0; n < count; ++n) {
            RoomRecord room = CHotelConfigDlg::DefaultRoom();
            room.label = QString::number(101 + n);
            room.extension = n;
            ASSERT_EQ(Db().InsertRoom(m_state.hotelId, room), kNoError);
        }
        // The rooms are read back so m_state.rooms carries the ids the database gave them, and
        // roomCount is kept equal to the list's size.
        ASSERT_EQ(Db().LoadRooms(m_state.hotelId, m_state.rooms), kNoError);
        m_state.roomCount = static_cast<int>(m_state.rooms.size());
    }

    // Builds a fresh command object on the fixture's state for each call; the tests read its
    // effects back from m_state and the counters afterwards.
    AdminCommands Commands(int selectedRoom = 0)
    {
        AdminCommands::Hooks hooks;
        hooks.refreshPlanning = [this] { ++m_refreshes; };
        hooks.operatorChanged = [this] { ++m_operatorChanges; };
        // The command sees selectedRoom as the room picked in the planner; the default of 0 is
        // what the commands that need no room are given.
        hooks.selectedRoomId = [selectedRoom] { return selectedRoom; };
        hooks.now = [] { return kNow; };
        hooks.mainWindow = [this] { return &m_frame; };
        // Records the program and its arguments instead of launching anything, so the
        // access-control test can check what would be started.
        hooks.startDetached = [this](const QString& program, const QStringList& arguments) {
            m_started << program << arguments;
        };
        return AdminCommands(m_state, nullptr, hooks);
    }

    // This is the state shared by every command the test builds; the room count, the seasons and
    // the current operator are checked here after each call.
    LodgixState m_state;
    QTemporaryDir m_folder;
    PostedMessages m_frame;
    // Counts the calls to hooks.refreshPlanning; a command that stores nothing must leave this
    // unchanged.
    int m_refreshes = 0;
    int m_operatorChanges = 0;
    QStringList m_started;
};

// Room 101 has a check-in with no check-out, so its deletion is refused with a single box; the
// free room 102 is asked about, and answering Yes deletes it.
TEST_P(AdminCommandsTest, ARoomWithAnOpenStayIsNotDeleted)
{
    AddRooms(2);
    CheckInRecord stay;
    stay.roomId = m_state.rooms[0].id;
    stay.startDate = OleDate(2027, 3, 10, 0, 0);
    stay.endDate = OleDate(2027, 3, 12, 0, 0);
    stay.checkInDate = OleDate(2027, 3, 10, 14, 0);
    ASSERT_EQ(Db().InsertCheckIn(m_state.hotelId, stay), kNoError);
    {
        // The script answers the dialogs in the order they open, and Boxes() gives the texts of
        // the message boxes that were shown.
        ModalScript script({ModalScript::Ok()});
        Commands(m_state.rooms[0].id).DeleteRoom();
        ASSERT_EQ(script.Boxes().size(), 1);
        EXPECT_TRUE(script.Boxes()[0].startsWith(QStringLiteral("Impossibile rimuovere la camera")));
    }
    EXPECT_EQ(m_state.roomCount, 2);
    {
        ModalScript script({ModalScript::Yes()});
        Commands(m_state.rooms[1].id).DeleteRoom();
        EXPECT_EQ(script.Boxes(), QStringList{QStringLiteral("Confermi l'eliminazione della camera '102' ?")});
    }
    EXPECT_EQ(m_state.roomCount, 1) << "the room table is read again";
    EXPECT_EQ(m_state.rooms[0].label, QStringLiteral("101"));
    EXPECT_EQ(m_refreshes, 1);
}

// Desk A asks to delete a free room; desk B checks a guest into it while the question is shown; A answers
// Yes. The deletion looks again in its own transaction: the room is kept, with its stay, and A is told.
TEST_P(AdminCommandsTest, ARoomCheckedInAtAnotherDeskWhileItsDeletionIsAskedIsKept)
{
    // Desk B's connection is separate, so its check-in is committed on its own while this desk's
    // confirmation box is still open.
    AddRooms(2);
    const RoomRecord room = m_state.rooms[1];
    const auto deskB = Connect();
    CheckInRecord stay;
    stay.roomId = room.id;
    stay.startDate = OleDate(2027, 3, 10);
    stay.endDate = OleDate(2027, 3, 12);
    stay.checkInDate = OleDate(2027, 3, 10, 14, 0);
    // Runs while the confirmation is shown. Desk B inserts the stay only if the room has no stays
    // that day, and then the clerk answers Yes.
    const auto checkInThenYes = [&](QDialog* box) {
        EXPECT_EQ(deskB->InsertCheckInChecked(m_state.hotelId, stay, stay.startDate,
                                              [](const RoomDayRecords& rows) { return rows.stays.empty(); }),
                  kNoError);
        PressButton(box, QMessageBox::Yes);
    };
    ModalScript script({checkInThenYes, ModalScript::Ok()});
    Commands(room.id).DeleteRoom();
    // The second box, text 2235, is the only sign of the refusal that the clerk sees; the room
    // count and the stay are checked below.
    EXPECT_EQ(script.Boxes(), (QStringList{QStringLiteral("Confermi l'eliminazione della camera '102' ?"),
                                           LoadResString(2235)}));
    std::vector<RoomRecord> stored;
    ASSERT_EQ(Db().LoadRooms(m_state.hotelId, stored), kNoError);
    ASSERT_EQ(stored.size(), 2u) << "the room stays in the planner and the lists";
    EXPECT_EQ(stored[1].label, QStringLiteral("102"));
    std::vector<CheckInRecord> open;
    ASSERT_EQ(Db().LoadCheckIns(m_state.hotelId, room.id, open), kNoError);
    EXPECT_EQ(open.size(), 1u);
    EXPECT_EQ(m_state.roomCount, 2);
}

// A room holding bookings ahead is not deleted: the clerk is told which bookings, whether they were there
// when the command began or were stored at another desk while its question was shown. A booking whose last
// night has passed does not hold the room.
TEST_P(AdminCommandsTest, ARoomHoldingBookingsAheadIsNotDeletedAndTheClerkIsToldWhich)
{
    AddRooms(2);
    const auto deskB = Connect();
    const auto book = [&](CHotelDatabase& database, int room, const OleDate& first, const OleDate& last,
                          const QString& name) {
        BookingRecord booking;
        booking.roomId = room;
        booking.startDate = first;
        booking.endDate = last;
        booking.clientName = name;
        EXPECT_EQ(database.InsertBookingWithGroup(m_state.hotelId, booking), kNoError);
        return booking;
    };
    // Builds the expected refusal: text 60108 with its placeholder filled by "name: first - last",
    // the dates formatted in the default locale.
    const auto told = [](const QString& name, const OleDate& first, const OleDate& last) {
        return LoadResString(60108).arg(
            QStringLiteral("%1: %2 - %3").arg(name, FormatOleDate(first, QLocale()), FormatOleDate(last, QLocale())));
    };
    const OleDate first(2027, 12, 20), last(2027, 12, 21);
    const RoomRecord held = m_state.rooms[0];
    book(Db(), held.id, OleDate(2027, 12, 1), OleDate(2027, 12, 14), QStringLiteral("Gialli"));  // past
    // Only this booking is named in the refusal, because the Gialli booking ended before kNow.
    book(Db(), held.id, first, last, QStringLiteral("Bianchi"));
    {
        ModalScript script({ModalScript::Ok()});
        Commands(held.id).DeleteRoom();
        EXPECT_EQ(script.Boxes(), QStringList{told(QStringLiteral("Bianchi"), first, last)});
    }
    // Room 102 is free when the question is asked; desk B books it before the answer.
    const RoomRecord booked = m_state.rooms[1];
    // Room 102 had no booking when the question opened. Desk B books it while the question is
    // shown, and the Yes must still end in a refusal naming Verdi.
    const auto bookThenYes = [&](QDialog* box) {
        book(*deskB, booked.id, first, last, QStringLiteral("Verdi"));
        PressButton(box, QMessageBox::Yes);
    };
    {
        ModalScript script({bookThenYes, ModalScript::Ok()});
        Commands(booked.id).DeleteRoom();
        EXPECT_EQ(script.Boxes(), (QStringList{QStringLiteral("Confermi l'eliminazione della camera '102' ?"),
                                               told(QStringLiteral("Verdi"), first, last)}));
    }
    std::vector<RoomRecord> stored;
    ASSERT_EQ(Db().LoadRooms(m_state.hotelId, stored), kNoError);
    EXPECT_EQ(stored.size(), 2u) << "both rooms stay";
    // Checks each booking kept on each room, so a refused deletion has removed no booking at
    // either desk.
    for (const RoomRecord& room : {held, booked}) {
        std::vector<BookingRecord> bookings;
        ASSERT_EQ(Db().LoadBookings(m_state.hotelId, room.id, bookings), kNoError);
        EXPECT_FALSE(bookings.empty()) << "no guest's booking vanished";
    }
    EXPECT_EQ(m_state.roomCount, 2);
}

TEST_P(AdminCommandsTest, ARoomIsKeptWhenItsStaysCannotBeReadOrItsDeletionIsRefused)
{
    AddRooms(2);
    // The check-in table is renamed away so that reading the stays fails inside the delete
    // command. It is renamed back before the next step, otherwise the deletion below would fail on
    // the stays instead of on the refused UPDATE.
    const QString stays = HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId);
    const QString moved = stays + QStringLiteral("_away");
    const auto run = [this](const QString& sql) {
        ASSERT_EQ(Db().OpenRecordset(sql), kNoError) << Db().LastError().toStdString();
        Db().CloseRecordset();
    };
    // The stays cannot be read: one of them may be open, so the room stays and the clerk is told.
    run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(stays, moved));
    {
        ModalScript script({ModalScript::Ok()});
        Commands(m_state.rooms[1].id).DeleteRoom();
        // The box carries the engine's statement-failure text. No confirmation is asked first,
        // because the stays are read before the question.
        EXPECT_EQ(script.Boxes(), QStringList{LoadResString(kEngineErrorTextBase + kDbStatementFailed)});
    }
    run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(moved, stays));
    // The deletion is refused by the database.
    const QString rooms = HotelTableName(HotelTable::kRoomConfiguration, m_state.hotelId);
    // Deleting a room is refused when UPDATE is refused on the rooms table. The confirmation is
    // still shown, and text 2146 follows it.
    RefuseWrites(rooms, "UPDATE");
    {
        ModalScript script({ModalScript::Yes(), ModalScript::Ok()});
        Commands(m_state.rooms[1].id).DeleteRoom();
        EXPECT_EQ(script.Boxes(), (QStringList{QStringLiteral("Confermi l'eliminazione della camera '102' ?"),
                                               LoadResString(2146)}));
    }
    AllowWrites(rooms, "UPDATE");
    std::vector<RoomRecord> stored;
    ASSERT_EQ(Db().LoadRooms(m_state.hotelId, stored), kNoError);
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(m_state.roomCount, 2);
    // Neither failure refreshes the planner.
    EXPECT_EQ(m_refreshes, 0);
}

// Desk B, on a connection of its own, changes the hotel's name and a room's price after this desk loaded
// them: the wizard this desk opens shows what is stored, on the picked room's page.
TEST_P(AdminCommandsTest, TheWizardOpensOnTheStoredHotelAndRoomPrices)
{
    // Desk B stores a high-season overnight price of 9900 cents and a new hotel name after this
    // desk loaded its rooms, so the wizard's values can only come from a fresh read.
    AddRooms(2);
    auto deskB = Connect();
    RoomRecord changed = m_state.rooms[1];
    changed.prices.Price(Season::kHigh, Treatment::kOvernight) = Money::FromCents(9900);
    ASSERT_EQ(deskB->UpdateRoom(m_state.hotelId, changed), kNoError);
    HotelRecord hotel;
    int count = 0;
    ASSERT_EQ(deskB->LoadHotel(hotel, count, m_state.hotelId), kNoError);
    hotel.name = QStringLiteral("Hotel Borea");
    ASSERT_EQ(deskB->UpdateHotel(m_state.hotelId, hotel, count), kNoError);

    bool shown = false;
    ModalScript script({[&](QDialog* dialog) {
        auto wizard = qobject_cast<CHotelConfigDlg*>(dialog);
        ASSERT_TRUE(wizard);
        shown = true;
        // In this test and the next, the wizard's page is the room's position plus one: the second
        // room opens page 2, and the new eighth room opens page 8.
        EXPECT_EQ(wizard->Page(), 2);
        EXPECT_EQ(wizard->Hotel().name, QStringLiteral("Hotel Borea"));
        ASSERT_EQ(wizard->Rooms().size(), 2u);
        EXPECT_EQ(wizard->Rooms()[1].prices.Price(Season::kHigh, Treatment::kOvernight), Money::FromCents(9900));
        // Rejecting the wizard ends EditRoom without writing anything.
        wizard->reject();
    }});
    Commands(changed.id).EditRoom();
    EXPECT_TRUE(shown);
}

TEST_P(AdminCommandsTest, NewRoomsStopAtTheSmallestCapacityOfThePbxs)
{
    // One PBX with eight extensions. A fresh connection is taken after it is saved, and the
    // extension states are loaded for the seven rooms stored.
    ListPbxs(1);
    SavePbx(0, 8);
    m_state.database = Connect();
    AddRooms(7);
    m_state.extensions.LoadPbxTables(*m_state.database, m_state.roomCount);
    EXPECT_TRUE(Commands().CanAddRoom());
    m_state.currentOperator.administrator = false;
    // A non-administrator gets false even though an extension is free; the flag is set back before
    // the wizard runs.
    EXPECT_FALSE(Commands().CanAddRoom()) << "administrators only";
    m_state.currentOperator.administrator = true;

    // The wizard opens on the new room's page.
    const auto describe = [](QDialog* shown) {
        auto wizard = qobject_cast<CHotelConfigDlg*>(shown);
        ASSERT_TRUE(wizard);
        EXPECT_EQ(wizard->Page(), 8);
        PriceShownRoom(*wizard);
        wizard->findChild<QLineEdit*>(QString::number(CHotelConfigDlg::kRoomNumber))->setText(QStringLiteral("108"));
        wizard->findChild<QPushButton*>(QString::number(CHotelConfigDlg::kNext))->click();
    };
    ModalScript script({describe, ModalScript::Yes()});
    Commands().NewRoom();
    EXPECT_EQ(m_state.roomCount, 8);
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_EQ(m_state.extensions.RoomCount(), 8) << "the extension states are read for the new room";
    // With eight rooms on eight extensions, the smallest capacity is reached, so the command is no
    // longer offered.
    EXPECT_FALSE(Commands().CanAddRoom()) << "8 rooms on a PBX of 8 extensions";
}

// Desk B, on a connection of its own, took the PBX's last extension with a room of its own after this desk
// read its rooms: no wizard opens on a room the PBX cannot take; the clerk is told and the planner shows the
// stored rooms.
TEST_P(AdminCommandsTest, ARoomIsNotAddedPastThePbxWhenAnotherDeskTookItsLastExtension)
{
    ListPbxs(1);
    SavePbx(0, 8);
    m_state.database = Connect();
    AddRooms(7);
    m_state.extensions.LoadPbxTables(*m_state.database, m_state.roomCount);
    ASSERT_TRUE(Commands().CanAddRoom());
    RoomRecord taken = CHotelConfigDlg::DefaultRoom();
    taken.label = QStringLiteral("108");
    taken.extension = 7;
    // Inserted on a separate connection after this desk loaded seven rooms, so m_state still
    // counts seven and CanAddRoom still says yes.
    ASSERT_EQ(Connect()->InsertRoom(m_state.hotelId, taken), kNoError);

    ModalScript script({ModalScript::Ok()});
    Commands().NewRoom();
    // Only text 60000 is shown. No wizard opens, because the script holds a single Ok.
    EXPECT_EQ(script.Boxes(), QStringList{LoadResString(60000)});
    EXPECT_EQ(m_state.roomCount, 8);
    // The planner is refreshed once, so the count of 8 comes from the rooms stored, not from this
    // desk's list.
    EXPECT_EQ(m_refreshes, 1);
    EXPECT_FALSE(Commands().CanAddRoom());
    std::vector<RoomRecord> stored;
    ASSERT_EQ(Db().LoadRooms(m_state.hotelId, stored), kNoError);
    EXPECT_EQ(stored.size(), 8u);
}

TEST_P(AdminCommandsTest, LeavingTheLoginEndsTheProgramAndAWrongOneIsToldAndAskedAgain)
{
    int other = 0;
    // A second operator without administrator rights, whose login must replace the current
    // administrator.
    ASSERT_EQ(Db().InsertOperator(QStringLiteral("mario"), QStringLiteral("Banco22"), false, other), kNoError);
    // Returns a script step that types into the dialog's line edits named 1100 and 1102 and
    // accepts it.
    const auto login = [](const QString& user, const QString& password) {
        return [user, password](QDialog* shown) {
            shown->findChild<QLineEdit*>(QStringLiteral("1100"))->setText(user);
            shown->findChild<QLineEdit*>(QStringLiteral("1102"))->setText(password);
            shown->accept();
        };
    };
    {
        // The lower-case password is refused, so the password is compared with its case. The Ok
        // closes the refusal, and the login is asked again with the right password.
        ModalScript script({login(QStringLiteral("mario"), QStringLiteral("banco22")), ModalScript::Ok(),
                            login(QStringLiteral("mario"), QStringLiteral("Banco22"))});
        Commands().ChangeOperator();
        EXPECT_EQ(script.Boxes(), QStringList{QStringLiteral("Informazioni di accesso non valide")});
    }
    EXPECT_EQ(m_state.currentOperator.userName, QStringLiteral("mario"));
    EXPECT_FALSE(m_state.currentOperator.administrator);
    EXPECT_EQ(m_operatorChanges, 1);
    // A successful change posts nothing to the main window and calls operatorChanged once.
    EXPECT_TRUE(m_frame.posted.empty());
    {
        ModalScript script({[](QDialog* shown) { shown->reject(); }});
        Commands().ChangeOperator();
    }
    // Leaving the login (reject) posts exactly one WM_COMMAND to the main window with the wParam
    // checked below, so the window, not the command, ends the program.
    ASSERT_EQ(m_frame.posted.size(), 1u);
    EXPECT_EQ(m_frame.posted[0], (std::pair<std::uint32_t, std::uint64_t>(WM_COMMAND, 57665)));
}

TEST_P(AdminCommandsTest, SettingsThatCannotBeStoredChangeNothing)
{
    // The two fields take a day and month as DDMM: "0101" and "3101" are read back as 1 January
    // and 31 January in the checks below. Clicking button 1316 confirms the dialog.
    const auto changeCheckOut = [](QDialog* shown) {
        shown->findChild<QLineEdit*>(QStringLiteral("1275"))->setText(QStringLiteral("0101"));
        shown->findChild<QLineEdit*>(QStringLiteral("1276"))->setText(QStringLiteral("3101"));
        shown->findChild<QPushButton*>(QStringLiteral("1316"))->click();
    };
    const SeasonTable before = m_state.seasons;
    // The folder named in the path does not exist, so the settings file cannot be written.
    m_state.settingsFile = m_folder.filePath(QStringLiteral("missing/LodgixSettings.cfg"));
    {
        ModalScript script({changeCheckOut, ModalScript::Ok()});
        Commands().HotelSettings();
        EXPECT_EQ(script.Boxes(), QStringList{QStringLiteral("Errore nel salvataggio dei dati.\nRiprovare in seguito")});
    }
    // The periods had already been stored when the file failed; the test expects them taken back
    // in the database and unchanged in memory.
    EXPECT_EQ(m_state.seasons, before);
    SeasonTable stored;
    EXPECT_EQ(Db().LoadHotelPeriods(m_state.hotelId, stored), kNoError);
    EXPECT_EQ(stored, before) << "the periods are taken back";
    EXPECT_EQ(m_refreshes, 0);

    // With a writable path, the same change is stored without any box, and the file is created.
    m_state.settingsFile = m_folder.filePath(QStringLiteral("LodgixSettings.cfg"));
    {
        ModalScript script({changeCheckOut});
        Commands().HotelSettings();
        EXPECT_TRUE(script.Boxes().isEmpty());
    }
    EXPECT_EQ(m_state.seasons.low[0], (SeasonRange{SeasonTable::Day(1, 1), SeasonTable::Day(1, 31)}));
    ASSERT_EQ(Db().LoadHotelPeriods(m_state.hotelId, stored), kNoError);
    EXPECT_EQ(stored, m_state.seasons);
    EXPECT_TRUE(QFile::exists(m_state.settingsFile));
    EXPECT_EQ(m_refreshes, 1);
}

TEST_P(AdminCommandsTest, SettingsWhosePeriodsCannotBeTakenBackSayIt)
{
    const auto changeCheckOut = [](QDialog* shown) {
        shown->findChild<QLineEdit*>(QStringLiteral("1275"))->setText(QStringLiteral("0101"));
        shown->findChild<QLineEdit*>(QStringLiteral("1276"))->setText(QStringLiteral("3101"));
        shown->findChild<QPushButton*>(QStringLiteral("1316"))->click();
    };
    // The hotel has no periods stored yet: the new ones are inserted, and taking them back is an update,
    // which the database refuses. The settings file cannot be written either.
    const QString periods = HotelTableName(HotelTable::kHotelPeriod);
    // An empty period table means the save is an insert and taking it back is an update. Refusing
    // UPDATE therefore lets the save pass and makes the take-back fail.
    ASSERT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(periods)), 0);
    RefuseWrites(periods, "UPDATE");
    const SeasonTable before = m_state.seasons;
    m_state.settingsFile = m_folder.filePath(QStringLiteral("missing/LodgixSettings.cfg"));
    {
        ModalScript script({changeCheckOut, ModalScript::Ok(), ModalScript::Ok()});
        Commands().HotelSettings();
        // Two boxes: first the failed file write, then the failed take-back with the engine's
        // statement-failure text.
        EXPECT_EQ(script.Boxes(), (QStringList{QStringLiteral("Errore nel salvataggio dei dati.\nRiprovare in seguito"),
                                               LoadResString(kEngineErrorTextBase + kDbStatementFailed)}));
    }
    AllowWrites(periods, "UPDATE");
    EXPECT_EQ(m_state.seasons, before) << "the program goes on with the settings of its file";
    EXPECT_EQ(m_refreshes, 0);
}

TEST_P(AdminCommandsTest, TheSettingsOpenOnTheStoredPeriodsAndLeaveAnotherDesksAlone)
{
    // Start-up stored and read the default periods; desk B changed a period since.
    ASSERT_EQ(Db().SaveHotelPeriods(m_state.hotelId, SeasonTable::Defaults()), kNoError);
    m_state.seasons = SeasonTable::Defaults();
    const std::unique_ptr<CHotelDatabase> deskB = Connect();
    SeasonTable deskBSeasons = SeasonTable::Defaults();
    // Desk B changes the third high period to 24 to 31 December, after this desk read the defaults
    // into m_state.
    deskBSeasons.high[2] = {SeasonTable::Day(12, 24), SeasonTable::Day(12, 31)};
    ASSERT_EQ(deskB->SaveHotelPeriods(m_state.hotelId, deskBSeasons), kNoError);
    // Looks up a line edit by its number as its object name. In this test, period n's start field
    // is at the base plus 2n and its end is one field further.
    const auto field = [](QDialog* shown, int id) { return shown->findChild<QLineEdit*>(QString::number(id)); };
    const auto ok = [](QDialog* shown) {
        shown->findChild<QPushButton*>(QString::number(CHotelSettingsDlg::kOk))->click();
    };
    const auto storedPeriods = [this] {
        SeasonTable stored;
        EXPECT_EQ(Db().LoadHotelPeriods(m_state.hotelId, stored), kNoError);
        return stored;
    };

    // The dialog shows desk B's period, and this desk's change is stored with it.
    QString shownStart;
    {
        ModalScript script({[&](QDialog* shown) {
            // kHighStart + 4 is the start of high period 2, so desk B's 24 December shows as
            // "2412".
            shownStart = field(shown, CHotelSettingsDlg::kHighStart + 4)->text();
            // kLowStart + 1 is the end of low period 0, so "1006" is stored as 10 June. The
            // expected table below keeps that period's start of 1 February.
            field(shown, CHotelSettingsDlg::kLowStart + 1)->setText(QStringLiteral("1006"));
            ok(shown);
        }});
        Commands().HotelSettings();
        EXPECT_TRUE(script.Boxes().isEmpty());
    }
    EXPECT_EQ(shownStart, QStringLiteral("2412"));
    // What is stored is desk B's table plus this desk's one change, so the dialog must have opened
    // on the stored periods, not on m_state.
    SeasonTable expected = deskBSeasons;
    expected.low[0] = {SeasonTable::Day(2, 1), SeasonTable::Day(6, 10)};
    EXPECT_EQ(storedPeriods(), expected);
    EXPECT_EQ(m_state.seasons, expected);
    EXPECT_EQ(m_refreshes, 1);

    // Desk B stores its periods while the dialog is open: nothing is written, the clerk is told, and the
    // program goes on with what is stored.
    {
        ModalScript script({[&](QDialog* shown) {
                                // Desk B stores while the dialog is open, even with the same
                                // values, and this desk's save must detect it. The change to low
                                // period 1 is then dropped and text 60000 is shown.
                                ASSERT_EQ(deskB->SaveHotelPeriods(m_state.hotelId, deskBSeasons), kNoError);
                                field(shown, CHotelSettingsDlg::kLowStart + 2)->setText(QStringLiteral("0510"));
                                ok(shown);
                            },
                            ModalScript::Ok()});
        Commands().HotelSettings();
        EXPECT_EQ(script.Boxes(), QStringList{LoadResString(60000)});
    }
    EXPECT_EQ(storedPeriods(), deskBSeasons);
    EXPECT_EQ(m_state.seasons, deskBSeasons);
    // The refresh count stays at 1 from the first save, so the refused save adds none.
    EXPECT_EQ(m_refreshes, 1);
}

TEST_P(AdminCommandsTest, SettingsThatCannotBeStoredTakeBackOnlyThisDesksPeriods)
{
    ASSERT_EQ(Db().SaveHotelPeriods(m_state.hotelId, SeasonTable::Defaults()), kNoError);
    m_state.seasons = SeasonTable::Defaults();
    // Desk B stores a fourth high period right after this desk stored its periods (a low season from
    // January 1st, 257), before this desk takes them back.
    const QString deskB =
        GetParam() == DbBackend::kSqlite
            ? QStringLiteral("CREATE TRIGGER desk_b AFTER UPDATE ON HotelPeriod WHEN NEW.BassaStagione1Inizio = 257 "
                             "AND NEW.AltaStagione4Inizio <> 769 BEGIN UPDATE HotelPeriod SET AltaStagione4Inizio = "
                             "769, AltaStagione4Fine = 778 WHERE IDHotel = NEW.IDHotel; END")
            : QStringLiteral("CREATE OR REPLACE FUNCTION desk_b() RETURNS trigger AS $$ BEGIN IF "
                             "NEW.BassaStagione1Inizio = 257 AND NEW.AltaStagione4Inizio <> 769 THEN UPDATE "
                             "HotelPeriod SET AltaStagione4Inizio = 769, AltaStagione4Fine = 778 WHERE IDHotel = "
                             "NEW.IDHotel; END IF; RETURN NULL; END $$ LANGUAGE plpgsql; CREATE TRIGGER desk_b "
                             "AFTER UPDATE ON HotelPeriod FOR EACH ROW EXECUTE FUNCTION desk_b()");
    // The trigger is created through the recordset call, with the error text shown when it fails.
    ASSERT_EQ(Db().OpenRecordset(deskB), kNoError) << Db().LastError().toStdString();
    Db().CloseRecordset();
    m_state.settingsFile = m_folder.filePath(QStringLiteral("missing/LodgixSettings.cfg"));
    {
        ModalScript script({[](QDialog* shown) {
                                shown->findChild<QLineEdit*>(QStringLiteral("1275"))->setText(QStringLiteral("0101"));
                                shown->findChild<QLineEdit*>(QStringLiteral("1276"))->setText(QStringLiteral("3101"));
                                shown->findChild<QPushButton*>(QStringLiteral("1316"))->click();
                            },
                            ModalScript::Ok(), ModalScript::Ok()});
        Commands().HotelSettings();
        // The file write fails, and the take-back then finds the periods changed since this desk's
        // save. It writes nothing and shows text 60000.
        EXPECT_EQ(script.Boxes(), (QStringList{QStringLiteral("Errore nel salvataggio dei dati.\nRiprovare in seguito"),
                                               LoadResString(60000)}));
    }
    // The stored table keeps both this desk's low period, which could not be taken back, and desk
    // B's fourth high period, and m_state follows it.
    SeasonTable expected = SeasonTable::Defaults();
    expected.low[0] = {SeasonTable::Day(1, 1), SeasonTable::Day(1, 31)};
    expected.high[3] = {SeasonTable::Day(3, 1), SeasonTable::Day(3, 10)};
    SeasonTable stored;
    ASSERT_EQ(Db().LoadHotelPeriods(m_state.hotelId, stored), kNoError);
    EXPECT_EQ(stored, expected) << "desk B's period is not overwritten";
    EXPECT_EQ(m_state.seasons, expected) << "the program goes on with the stored periods";
    EXPECT_EQ(m_refreshes, 0);
}

TEST_P(AdminCommandsTest, SettingsWhosePeriodsCannotBeReadOpenNothing)
{
    const QString periods = HotelTableName(HotelTable::kHotelPeriod);
    // Renames a table through the recordset call, stopping the test with the engine's error when
    // the statement fails.
    const auto rename = [this](const QString& from, const QString& to) {
        ASSERT_EQ(Db().OpenRecordset(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to)), kNoError)
            << Db().LastError().toStdString();
        Db().CloseRecordset();
    };
    rename(periods, periods + QStringLiteral("_away"));
    int dialogs = 0;
    {
        ModalScript script({[&](QDialog* shown) {
            // Counts settings dialogs and closes whatever opens with Ok, so the error box is
            // answered whether or not a dialog appears.
            dialogs += qobject_cast<CHotelSettingsDlg*>(shown) ? 1 : 0;
            ModalScript::Ok()(shown);
        }});
        Commands().HotelSettings();
        EXPECT_EQ(script.Boxes(), QStringList{LoadResString(kEngineErrorTextBase + kDbStatementFailed)});
    }
    rename(periods + QStringLiteral("_away"), periods);
    // A failed read opens no dialog, writes no file and does not refresh the planner.
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(QFile::exists(m_state.settingsFile));
    EXPECT_EQ(m_refreshes, 0);
}

TEST_P(AdminCommandsTest, TheOperatorListKnowsTheLoggedInOperatorWhateverItsId)
{
    // Ids past a 16-bit number: 65535 would be the room features' mode, 40000 another negative one.
    for (const int id : {40000, 65535}) {
        SCOPED_TRACE(id);
        // The administrator's id is changed in the operator table, and the in-memory operator
        // follows, so the list must match on the id as stored.
        ASSERT_TRUE(Catalog().Execute(
            QStringLiteral("UPDATE Operatori SET IDOperatore = %1 WHERE IDOperatore = %2").arg(id).arg(m_state.currentOperator.id)));
        m_state.currentOperator.id = id;
        QString title;
        QStringList rows;
        ModalScript script({[&](QDialog* shown) {
            title = shown->windowTitle();
            auto list = qobject_cast<CConfigListDlg*>(shown);
            ASSERT_TRUE(list);
            // Collects column 0 of every row of the list. Only the administrator is stored, so
            // exactly one row is expected, marked as the logged-in operator.
            for (int row = 0; row < list->List().ItemCount(); ++row)
                rows << list->List().ItemText(row, 0);
        }});
        Commands().OperatorList();
        EXPECT_EQ(title, QStringLiteral("Lista operatori"));
        EXPECT_EQ(rows, QStringList{QStringLiteral("admin (CONNESSO)")});
    }
}

TEST_P(AdminCommandsTest, TheAccessManagerIsStartedWithItsToken)
{
    // The command starts the program once: m_started receives its path and then its single
    // argument.
    Commands().AccessManager();
    ASSERT_EQ(m_started.size(), 2);
    EXPECT_TRUE(m_started[0].endsWith(QStringLiteral("/Varcosec/Varcosec")));
    // The token is passed as the only argument, with nothing added to it.
    EXPECT_EQ(m_started[1], QStringLiteral("TamborKelpVista"));
}

// Runs every test of the suite once for each database backend; GetParam() gives the backend, as
// kSqlite or kPostgres.
INSTANTIATE_DB_TEST(AdminCommandsTest);

}  // namespace
}  // namespace lodgix
