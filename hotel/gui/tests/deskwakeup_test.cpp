// The wake-up command at two desks on one catalog, on each backend, through the real engine: Pultex in
// simulation with Simulvex as the PBX. Desk A works in English, desk B in Italian; each has its own
// connection and the extension tables it loaded at its start. What each desk's dialog shows, what the PBX and
// the catalog end with, and what the clerk is told.
#include "consolesuite.h"
#include "databasewaitnotice.h"
#include "deskcommands.h"
#include "extensionswitches.h"
#include "hoteltablesetup.h"
#include "language.h"
#include "lodgixstate.h"
#include "staybilling.h"
#include "stringtable.h"
#include "waitdlg.h"
#include "wakeupdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace lodgix {
namespace {

constexpr std::uint8_t kPbx = 0;
constexpr int kExtension = 1;
constexpr int kRoomId = 1;
constexpr unsigned kChangedElsewhereString = 60460;
constexpr unsigned kNotStoredString = 60461;

// A wake-up as the PBX and the catalog hold it: mode, hour, minute.
struct WakeUp {
    int mode = 0;
    int hour = 0;
    int minute = 0;
    bool operator==(const WakeUp&) const = default;
};

void PrintTo(const WakeUp& wakeUp, std::ostream* out)
{
    *out << "mode " << wakeUp.mode << " at " << wakeUp.hour << ":" << wakeUp.minute;
}

WakeUp FromRecord(const QByteArray& record)
{
    const auto byte = [&record](int i) { return i < record.size() ? static_cast<int>(static_cast<quint8>(record[i])) : -1; };
    return {byte(1), byte(2), byte(3)};
}

// What the wake-up dialog showed when it opened: its time text and its mode entry.
struct Shown {
    QString time;
    int entry = -1;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) { *out << shown.time.toStdString() << " entry " << shown.entry; }

// The view's part for the wake-up command: room 1 selected today.
class WakeUpHost : public DeskCommandHost {
public:
    int SelectedRoom() const override { return selected; }
    OleDate SelectedDate() const override { return OleDate::Now(); }
    DeskDay RoomDay(int, const OleDate&, const RoomDayRecords*, Except, int) const override { return day; }
    void RefreshPlanning() override { ++refreshes; }
    QWidget* Window() override { return nullptr; }
    int refreshes = 0;
    int selected = kRoomId;
    DeskDay day;  // what the planner shows on the selected room's day
};

// Presses Cancel in the database's wait notice as soon as it shows, as the clerk does.
class CancelTheWait : public QObject {
public:
    CancelTheWait() { qApp->installEventFilter(this); }
    ~CancelTheWait() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto notice = qobject_cast<CWaitDlg*>(watched)) {
            ++shown;
            QPointer<CWaitDlg> wait(notice);
            QMetaObject::invokeMethod(
                qApp,
                [wait] {
                    if (wait)
                        QTest::mouseClick(wait->findChild<QPushButton*>(QString::number(CWaitDlg::kFirstButton)),
                                          Qt::LeftButton);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

class DeskWakeUpTest : public ::testing::TestWithParam<DbBackend> {
protected:
    struct Desk {
        int language = kLanguageItalian;
        LodgixState state;
        std::unique_ptr<StayBilling> billing;
        std::unique_ptr<DeskServices> services;
        WakeUpHost host;
        std::unique_ptr<CDeskCommands> commands;
    };

    void SetUp() override
    {
        QString skipReason;
        if (!TestDatabaseSettings(GetParam(), m_settings, skipReason))
            GTEST_SKIP() << skipReason.toStdString();
        ASSERT_TRUE(m_suite.IsValid());
        const QString failure = m_suite.StartInSimulation({QStringLiteral("set extensions 4")}, m_settings);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        m_started = true;
        m_a.language = kLanguageEnglish;
        m_b.language = kLanguageItalian;
        for (Desk* desk : {&m_a, &m_b}) {
            LodgixState& state = desk->state;
            state.database = std::make_unique<CHotelDatabase>(m_suite.CatalogParameters(m_settings));
            ASSERT_EQ(state.database->Connect(QString()), kNoError);
            RoomRecord room;
            room.id = kRoomId;
            room.label = QStringLiteral("103");
            room.pbx = kPbx;
            room.extension = kExtension;
            state.rooms = {room};
            state.roomCount = 1;
            state.engine = std::make_unique<CEngineClient>("127.0.0.1", m_suite.Ports().requestPort);
            state.extensions.LoadPbxTables(*state.database, 1);
            state.extensions.LoadExtensionStates(*state.database, ExtensionTables::kNoHotel, state.rooms);
            ASSERT_TRUE(state.extensions.RoomAt(0).valid);
            desk->billing = std::make_unique<StayBilling>(*state.database, state.hotelId, state.rooms, state.rating,
                                                          state.hotelSettings);
            desk->services = std::make_unique<DeskServices>(
                DeskServices{*state.database, state.hotelId, state.rooms, *desk->billing, {}, {}, {}, {}});
            desk->commands = std::make_unique<CDeskCommands>(state, *desk->services, desk->host);
        }
        m_initial = Stored();
    }

    void TearDown() override
    {
        for (Desk* desk : {&m_a, &m_b}) {
            desk->commands.reset();
            desk->services.reset();
            desk->billing.reset();
            desk->state.Shutdown();
        }
        SetLanguage(kLanguageItalian);
        if (m_started) {
            EXPECT_EQ(m_suite.StopConsole(), 0);
        }
    }

    // Runs the desk's wake-up command in its language: what its dialog showed when it opened, then `fill`
    // (which presses OK or Cancel), and the texts of the message boxes shown.
    QStringList WakeUpAt(Desk& desk, Shown& shown, const std::function<void(CWakeUpDlg&)>& fill)
    {
        SetLanguage(desk.language);
        QStringList texts;
        QTimer answerer;
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool())
                return;
            dialog->setProperty("answered", true);
            if (auto box = qobject_cast<QMessageBox*>(dialog)) {
                texts << box->text();
                box->reject();
            } else if (auto wakeUp = qobject_cast<CWakeUpDlg*>(dialog)) {
                shown = {wakeUp->findChild<QLineEdit*>(QString::number(CWakeUpDlg::kTime))->text(),
                         wakeUp->findChild<QComboBox*>(QString::number(CWakeUpDlg::kMode))->currentIndex()};
                fill(*wakeUp);
            }
        });
        answerer.start();
        desk.commands->WakeUp();
        return texts;
    }

    // Runs a desk command in the desk's language; each message box is given to `answer` (its text kept),
    // which presses one of its buttons.
    static QStringList CommandAt(Desk& desk, const std::function<void()>& command,
                                 const std::function<void(QMessageBox&)>& answer)
    {
        SetLanguage(desk.language);
        QStringList texts;
        QTimer answerer;
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            texts << box->text();
            answer(*box);
        });
        answerer.start();
        command();
        return texts;
    }

    // The hotel's rooms 101, 102 and 103 on extensions 1, 2 and 3, as both desks read them; the hotel's id.
    int ThreeRooms()
    {
        CHotelDatabase& db = *m_a.state.database;
        EXPECT_EQ(db.EnsureGlobalTable(HotelTable::kOperators), kNoError);
        EXPECT_EQ(CreateMasterTables(db), kNoError) << db.LastError().toStdString();
        EXPECT_EQ(db.EnsureGlobalTable(HotelTable::kHotelConfiguration), kNoError);
        HotelRecord hotel;
        hotel.name = QStringLiteral("Hotel ") + QString::number(QDateTime::currentMSecsSinceEpoch());
        int hotelId = 0;
        EXPECT_EQ(db.InsertHotel(hotel, 0, hotelId), kNoError);
        EXPECT_EQ(CreateHotelTables(db, hotelId), kNoError) << db.LastError().toStdString();
        EXPECT_EQ(db.RecreateRoomTable(hotelId), kNoError);
        for (int n = 1; n <= 3; ++n) {
            RoomRecord room;
            room.label = QStringLiteral("10%1").arg(n);
            room.pbx = kPbx;
            room.extension = n;
            EXPECT_EQ(db.InsertRoom(hotelId, room), kNoError);
        }
        for (Desk* desk : {&m_a, &m_b}) {
            desk->state.hotelId = hotelId;
            EXPECT_EQ(desk->state.ReadRooms(true), kNoError);
            EXPECT_EQ(desk->state.rooms.size(), 3u);
        }
        return hotelId;
    }

    // A sets the wake-up of the room at this place of its table.
    void SetAtA(int place, const QByteArray& record)
    {
        StoredWakeUp read;
        ASSERT_EQ(ReadRoomWakeUp(*m_a.state.database, m_a.state.extensions, place, read), kNoError);
        ASSERT_EQ(SendWakeUp(*m_a.state.engine, *m_a.state.database, m_a.state.extensions, place, read, record),
                  kNoError);
    }

    // The dialog set to the time and mode entry, then OK.
    static std::function<void(CWakeUpDlg&)> SetTo(const char* time, int entry)
    {
        return [=](CWakeUpDlg& dialog) {
            dialog.findChild<QLineEdit*>(QString::number(CWakeUpDlg::kTime))->setText(QString::fromLatin1(time));
            dialog.findChild<QComboBox*>(QString::number(CWakeUpDlg::kMode))->setCurrentIndex(entry);
            PressOk(dialog);
        };
    }
    static void PressOk(CWakeUpDlg& dialog)
    {
        QTimer::singleShot(0, dialog.findChild<QPushButton*>(QString::number(CWakeUpDlg::kOk)), &QPushButton::click);
    }

    // Another desk's write between the read and the OK: A sets the wake-up through its own connection.
    void SetAtA(const QByteArray& record) { SetAtA(0, record); }

    CEngineClient Engine() const { return CEngineClient("127.0.0.1", m_suite.Ports().requestPort); }
    WakeUp OnPbx(int extension = kExtension) const
    {
        WakeUpBytes onPbx{};
        EXPECT_EQ(Engine().ReadWakeUp(kPbx, extension, onPbx, kPbxRequestSeconds), kNoError);
        return {onPbx[1], onPbx[2], onPbx[3]};
    }
    WakeUp Stored(int extension = kExtension)
    {
        CHotelDatabase database(m_suite.CatalogParameters(m_settings));
        EXPECT_EQ(database.Connect(QString()), kNoError);
        QByteArray stored;
        EXPECT_EQ(database.ReadWakeUp(kPbx, extension, stored), kNoError);
        return FromRecord(stored);
    }
    static WakeUp Kept(const Desk& desk) { return FromRecord(desk.state.extensions.RoomAt(0).state); }
    static QString Text(const Desk& desk, unsigned id)
    {
        SetLanguage(desk.language);
        return LoadResString(id);
    }

    DatabaseSettings m_settings;
    ConsoleSuite m_suite;
    bool m_started = false;
    Desk m_a;
    Desk m_b;
    WakeUp m_initial;
};

TEST_P(DeskWakeUpTest, TheDialogOpensOnTheStoredWakeUpAndOkWithNothingChangedKeepsIt)
{
    const WakeUp single0730{CWakeUpDlg::kSingleMode, 7, 30};
    Shown shown;
    EXPECT_TRUE(WakeUpAt(m_a, shown, SetTo("0730", CWakeUpDlg::kSingleEntry)).isEmpty());
    ASSERT_EQ(OnPbx(), single0730);
    ASSERT_EQ(Stored(), single0730);

    // B started before A set it: its dialog opens on what is stored, and OK leaves it so everywhere.
    ASSERT_NE(Kept(m_b), single0730) << "B's copy from its start";
    EXPECT_TRUE(WakeUpAt(m_b, shown, PressOk).isEmpty());
    EXPECT_EQ(shown, (Shown{QStringLiteral("0730"), CWakeUpDlg::kSingleEntry}));
    EXPECT_EQ(OnPbx(), single0730);
    EXPECT_EQ(Stored(), single0730);
    EXPECT_EQ(Kept(m_a), single0730) << "A's planner";
    EXPECT_EQ(Kept(m_b), single0730) << "B's planner";
}

TEST_P(DeskWakeUpTest, AChangeMadeAtAnotherDeskWhileTheDialogWasOpenIsRefusedAndTheStoredOneShown)
{
    const WakeUp daily0800{CWakeUpDlg::kDailyMode, 8, 0};
    Shown shown;
    const QStringList boxes = WakeUpAt(m_b, shown, [this](CWakeUpDlg& dialog) {
        SetAtA(QByteArray("\x01\x01\x08\x00\x00", 5));  // daily, 08:00
        SetTo("0615", CWakeUpDlg::kSingleEntry)(dialog);
    });
    EXPECT_EQ(boxes, QStringList{Text(m_b, kChangedElsewhereString)});
    EXPECT_EQ(OnPbx(), daily0800);
    EXPECT_EQ(Stored(), daily0800);
    EXPECT_EQ(Kept(m_b), daily0800) << "B's planner shows the stored one";
    EXPECT_EQ(Kept(m_a), daily0800);

    // Opened again, B's dialog shows it, and a change made now is set everywhere.
    EXPECT_TRUE(WakeUpAt(m_b, shown, SetTo("0615", CWakeUpDlg::kSingleEntry)).isEmpty());
    EXPECT_EQ(shown, (Shown{QStringLiteral("0800"), CWakeUpDlg::kDailyEntry}));
    const WakeUp single0615{CWakeUpDlg::kSingleMode, 6, 15};
    EXPECT_EQ(OnPbx(), single0615);
    EXPECT_EQ(Stored(), single0615);
}

TEST_P(DeskWakeUpTest, WithTheCatalogLockedCancelInTheWaitLeavesThePbxAndTheCatalogAsStored)
{
    // Another program holds the lock of the catalog (SQLite) or of the state table (PostgreSQL).
    CDbConnection other(m_suite.CatalogParameters(m_settings));
    ASSERT_EQ(other.Open(), kNoError);
    ASSERT_EQ(other.BeginTransaction(), kNoError);
    if (GetParam() == DbBackend::kPostgres) {
        ASSERT_EQ(other.OpenRecordset(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
                                          .arg(m_a.state.database->PbxTableName(EngineTable::kDerivedStatus, kPbx))),
                  kNoError);
    }
    CDatabaseWaitNotice notice;
    m_a.state.database->SetBusyWaitObserver(&notice);
    CancelTheWait clerk;
    Shown shown;
    const QStringList boxes = WakeUpAt(m_a, shown, SetTo("0730", CWakeUpDlg::kSingleEntry));
    m_a.state.database->SetBusyWaitObserver(nullptr);
    EXPECT_GE(clerk.shown, 1) << "the wait was shown and given up";
    EXPECT_EQ(boxes, QStringList{Text(m_a, kNotStoredString)});
    ASSERT_EQ(other.RollbackTransaction(), kNoError);
    EXPECT_EQ(OnPbx(), m_initial) << "the PBX is not left set";
    EXPECT_EQ(Stored(), m_initial);
    EXPECT_EQ(Kept(m_a), m_initial);

    // Once the lock is gone the same wake-up is set everywhere.
    EXPECT_TRUE(WakeUpAt(m_a, shown, SetTo("0730", CWakeUpDlg::kSingleEntry)).isEmpty());
    const WakeUp single0730{CWakeUpDlg::kSingleMode, 7, 30};
    EXPECT_EQ(OnPbx(), single0730);
    EXPECT_EQ(Stored(), single0730);
    EXPECT_EQ(Kept(m_a), single0730);
}

TEST_P(DeskWakeUpTest, ARoomDeletedElsewhereWhileTheDialogIsOpenLeavesTheWakeUpOnTheRoomItWasOpenedFor)
{
    CHotelDatabase& db = *m_a.state.database;
    const int hotelId = ThreeRooms();
    ASSERT_FALSE(HasFailure());
    const RoomRecord room101 = m_b.state.rooms[0];
    m_b.host.selected = m_b.state.rooms[1].id;  // 102
    const WakeUp before3 = Stored(3);

    // B opens the wake-up of 102; A deletes 101 and B's planner is read again (the reminder's refresh)
    // before B confirms 09:15.
    Shown shown;
    const QStringList boxes = WakeUpAt(m_b, shown, [&](CWakeUpDlg& dialog) {
        ASSERT_EQ(db.DeleteRoom(hotelId, room101), kNoError);
        ASSERT_EQ(m_b.state.ReadRooms(), kNoError);
        ASSERT_EQ(m_b.state.rooms.size(), 2u);
        SetTo("0915", CWakeUpDlg::kSingleEntry)(dialog);
    });
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    const WakeUp single0915{CWakeUpDlg::kSingleMode, 9, 15};
    EXPECT_EQ(OnPbx(2), single0915) << "room 102's extension";
    EXPECT_EQ(Stored(2), single0915);
    EXPECT_EQ(OnPbx(3), before3) << "room 103, another guest's, untouched";
    EXPECT_EQ(Stored(3), before3);

    // Deleted itself while its dialog is open: said, and nothing set.
    const RoomRecord room102 = m_b.state.rooms[0];
    const QStringList refused = WakeUpAt(m_b, shown, [&](CWakeUpDlg& dialog) {
        ASSERT_EQ(db.DeleteRoom(hotelId, room102), kNoError);
        SetTo("0630", CWakeUpDlg::kDailyEntry)(dialog);
    });
    EXPECT_EQ(refused, QStringList{Text(m_b, 60107)});
    EXPECT_EQ(OnPbx(2), single0915);
    EXPECT_EQ(Stored(2), single0915);
}

// B opens the wake-up of 102; A gives 102 the telephone of extension 0 and B's planner reads the rooms
// again before B confirms: the wake-up read was extension 2's, so nothing is set, on either extension.
TEST_P(DeskWakeUpTest, ARoomGivenAnotherTelephoneWhileTheDialogIsOpenSetsNothing)
{
    CHotelDatabase& db = *m_a.state.database;
    const int hotelId = ThreeRooms();
    ASSERT_FALSE(HasFailure());
    m_b.host.selected = m_b.state.rooms[1].id;  // 102
    const WakeUp before2 = Stored(2);
    const WakeUp before0 = Stored(0);
    Shown shown;
    const QStringList boxes = WakeUpAt(m_b, shown, [&](CWakeUpDlg& dialog) {
        RoomRecord moved = m_a.state.rooms[1];
        moved.extension = 0;
        ASSERT_EQ(db.UpdateRoom(hotelId, moved), kNoError);
        ASSERT_EQ(m_b.state.ReadRooms(), kNoError);
        SetTo("0915", CWakeUpDlg::kSingleEntry)(dialog);
    });
    EXPECT_EQ(boxes, QStringList{Text(m_b, 60109)});
    EXPECT_EQ(OnPbx(2), before2);
    EXPECT_EQ(Stored(2), before2);
    EXPECT_EQ(OnPbx(0), before0);
    EXPECT_EQ(Stored(0), before0);
}

// B opens the wake-up of 102 (extension 2); A gives 102 extension 3 and 103 extension 2, and B's planner is
// not read again before B confirms: the catalog, asked in the change's transaction, no longer gives 102
// extension 2, so nothing is set on either extension, and B is told.
TEST_P(DeskWakeUpTest, ARoomsTelephoneMovedWhileTheDialogIsOpenSetsNothingThoughThePlannerWasNotReadAgain)
{
    CHotelDatabase& db = *m_a.state.database;
    const int hotelId = ThreeRooms();
    ASSERT_FALSE(HasFailure());
    m_b.host.selected = m_b.state.rooms[1].id;  // 102
    const WakeUp before2 = Stored(2);
    const WakeUp before3 = Stored(3);
    Shown shown;
    const QStringList boxes = WakeUpAt(m_b, shown, [&](CWakeUpDlg& dialog) {
        RoomRecord second = m_a.state.rooms[1];
        RoomRecord third = m_a.state.rooms[2];
        std::swap(second.extension, third.extension);
        ASSERT_EQ(db.UpdateRoom(hotelId, second), kNoError);
        ASSERT_EQ(db.UpdateRoom(hotelId, third), kNoError);
        SetTo("0915", CWakeUpDlg::kSingleEntry)(dialog);
    });
    EXPECT_EQ(boxes, QStringList{Text(m_b, 60109)});
    for (const auto& [extension, before] : {std::pair{2, before2}, std::pair{3, before3}}) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(OnPbx(extension), before);
        EXPECT_EQ(Stored(extension), before);
    }
}

// The same for every change the desk sends to the PBX for a room (outside calls on and off, a wake-up
// switched off by a check-out): with the room's telephone moved since the desk read its rooms, nothing
// is set on the PBX nor stored, and the result says why.
TEST_P(DeskWakeUpTest, EveryChangeForARoomWhoseTelephoneMovedSetsNothing)
{
    CHotelDatabase& db = *m_a.state.database;
    const int hotelId = ThreeRooms();
    ASSERT_FALSE(HasFailure());
    RoomRecord second = m_a.state.rooms[1];
    second.extension = 0;
    ASSERT_EQ(db.UpdateRoom(hotelId, second), kNoError);
    LodgixState& b = m_b.state;
    const auto programming = [&](int extension) {
        ProgrammingRecord onPbx{};
        EXPECT_EQ(Engine().ReadProgrammation(kPbx, kObjectExtension, static_cast<std::uint8_t>(extension), onPbx,
                                             kPbxRequestSeconds),
                  kNoError);
        QByteArray stored;
        EXPECT_EQ(db.ReadDerivedProgrammation(kPbx, extension, stored), kNoError);
        const qsizetype bytes = kOutsideCallsByte + 1;
        return std::pair{QByteArray(reinterpret_cast<const char*>(onPbx.data()), bytes), stored.left(bytes)};
    };
    for (const bool enable : {true, false}) {
        SCOPED_TRACE(enable);
        const auto before = programming(2);
        EXPECT_EQ(SwitchOutsideCalls(*b.engine, *b.database, b.extensions, 1, enable), kExtensionRoomPhoneChanged);
        EXPECT_EQ(programming(2), before);
    }
    StoredWakeUp read;
    ASSERT_EQ(ReadRoomWakeUp(*b.database, b.extensions, 1, read), kNoError);
    QByteArray off = read.record;
    off[kWakeUpModeByte] = static_cast<char>(off[kWakeUpModeByte] == 0 ? 1 : 0);
    const WakeUp before = Stored(2);
    EXPECT_EQ(SendWakeUp(*b.engine, *b.database, b.extensions, 1, read, off), kExtensionRoomPhoneChanged);
    EXPECT_EQ(OnPbx(2), before);
    EXPECT_EQ(Stored(2), before);
    // Read again, the desk's tables give the room its new telephone, and the change goes through.
    ASSERT_EQ(b.ReadRooms(true), kNoError);
    EXPECT_EQ(SwitchOutsideCalls(*b.engine, *b.database, b.extensions, 1, true), kNoError);
}

// B deletes the stay of 102 and is asked whether to switch its outside calls off; while that question is
// open A deletes 101 and B's planner reads the rooms again (102 moves up one place). The stay's end
// switches off the wake-up of 102's extension, never that of 103, which stood at 102's old place. A room
// deleted itself during the question is said, and its telephone left as it is.
TEST_P(DeskWakeUpTest, AStayDeletedWhileThePlannerReadsTheRoomsAgainSwitchesOnlyItsOwnRoomsTelephone)
{
    CHotelDatabase& db = *m_a.state.database;
    const int hotelId = ThreeRooms();
    ASSERT_FALSE(HasFailure());
    const QByteArray daily0800("\x01\x01\x08\x00\x00", 5);
    SetAtA(1, daily0800);  // 102
    SetAtA(2, daily0800);  // 103
    const WakeUp set{CWakeUpDlg::kDailyMode, 8, 0};
    ASSERT_EQ(Stored(3), set);

    const auto deleteStayAt = [&](int place, const std::function<void()>& duringQuestion) {
        CheckInRecord stay;
        stay.roomId = m_b.state.rooms[static_cast<std::size_t>(place)].id;
        stay.startDate = OleDate::Now().AddDays(-1);
        stay.startDate = OleDate(stay.startDate.Year(), stay.startDate.Month(), stay.startDate.Day());
        stay.endDate = stay.startDate.AddDays(2);
        stay.checkInDate = stay.startDate.AddSeconds(15 * 3600);
        EXPECT_EQ(db.InsertCheckIn(hotelId, stay), kNoError);
        m_b.host.selected = stay.roomId;
        m_b.host.day.kind = kRoomOccupied;
        m_b.host.day.stay = stay;
        return CommandAt(m_b, [&] { m_b.commands->CheckInDelete(); }, [&](QMessageBox& box) {
            if (box.text() == Text(m_b, 2244)) {
                duringQuestion();
                box.button(QMessageBox::No)->click();  // outside calls stay as they are: the wake-up tells
            } else if (box.button(QMessageBox::Yes)) {
                box.button(QMessageBox::Yes)->click();
            } else {
                box.accept();
            }
        });
    };
    const WakeUp off{0, 8, 0};
    const QStringList asked = deleteStayAt(1, [&] {
        ASSERT_EQ(db.DeleteRoom(hotelId, m_a.state.rooms[0]), kNoError);
        ASSERT_EQ(m_b.state.ReadRooms(), kNoError);
        ASSERT_EQ(m_b.state.rooms.size(), 2u);
    });
    EXPECT_EQ(asked, (QStringList{Text(m_b, 2119) + u'?', Text(m_b, 2244)}));
    EXPECT_EQ(OnPbx(2), off) << "102's wake-up off";
    EXPECT_EQ(Stored(2), off);
    EXPECT_EQ(OnPbx(3), set) << "103, another guest's, untouched";
    EXPECT_EQ(Stored(3), set);

    // 103's own stay ends while A deletes 103 itself: said, and its telephone left as it is.
    const QStringList told = deleteStayAt(1, [&] {
        ASSERT_EQ(db.DeleteRoom(hotelId, m_b.state.rooms[1]), kNoError);
        ASSERT_EQ(m_b.state.ReadRooms(), kNoError);
        ASSERT_EQ(m_b.state.rooms.size(), 1u);
    });
    EXPECT_EQ(told, (QStringList{Text(m_b, 2119) + u'?', Text(m_b, 2244), Text(m_b, 60126)}));
    EXPECT_EQ(OnPbx(3), set);
    EXPECT_EQ(Stored(3), set);
}

// A stay's end at desk B (a check-out closed, then its telephone switched off) after desk A moved the
// telephones of 102 and 103 while B's tables still give 102 extension 2. The stay cannot be ended again, so
// nothing tells the clerk to repeat it: the telephone 102 has now (as the catalog gives it in the switch's
// transaction) is switched off, and the one the guest had until it moved too where it is now a free room's,
// never while a guest is in that room. A room checked in again meanwhile keeps its new guest's telephone.
TEST_P(DeskWakeUpTest, AStaysEndFollowsTheRoomsTelephoneMovedAtAnotherDeskAndNeverSwitchesAnotherGuestsOff)
{
    CHotelDatabase& db = *m_a.state.database;
    const int hotelId = ThreeRooms();
    ASSERT_FALSE(HasFailure());
    const QByteArray daily0800("\x01\x01\x08\x00\x00", 5);
    const WakeUp set{CWakeUpDlg::kDailyMode, 8, 0};
    const WakeUp off{0, 8, 0};
    // Outside calls of an extension as the PBX and the catalog hold them.
    const auto calls = [&](int extension) {
        ProgrammingRecord onPbx{};
        EXPECT_EQ(Engine().ReadProgrammation(kPbx, kObjectExtension, static_cast<std::uint8_t>(extension), onPbx,
                                             kPbxRequestSeconds),
                  kNoError);
        QByteArray stored;
        EXPECT_EQ(db.ReadDerivedProgrammation(kPbx, extension, stored), kNoError);
        return std::pair{static_cast<int>(onPbx[kOutsideCallsByte]), static_cast<int>(stored[kOutsideCallsByte])};
    };
    const std::pair on{1, 1};
    const std::pair barred{0, 0};
    const auto openStay = [&](int roomId) {
        CheckInRecord stay;
        stay.roomId = roomId;
        const OleDate now = OleDate::Now();
        stay.startDate = OleDate(now.Year(), now.Month(), now.Day());
        stay.endDate = stay.startDate.AddDays(2);
        stay.checkInDate = now;
        EXPECT_EQ(db.InsertCheckIn(hotelId, stay), kNoError);
        return stay;
    };
    const int room102 = m_a.state.rooms[1].id;
    const int room103 = m_a.state.rooms[2].id;

    struct Case {
        const char* what;
        bool swapped;       // A gave 102 extension 3 and 103 extension 2 before B's switch
        bool guestIn103;    // 103 has an open stay
        bool guestIn102;    // 102 checked in again by A after B's close
        std::pair<int, int> calls2, calls3;
        WakeUp wakeUp2, wakeUp3;
    };
    const Case cases[] = {
        {"not moved", false, true, false, barred, on, off, set},
        {"moved, the old telephone now a guest's", true, true, false, on, barred, set, off},
        {"moved, the old telephone now a free room's", true, false, false, barred, barred, off, off},
        {"checked in again meanwhile", false, false, true, on, on, set, set},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rooms as at the start: 102 on extension 2, 103 on extension 3, both telephones open and woken
        // at 08:00, every stay ended; both desks' tables read so.
        for (const int roomId : {room102, room103}) {
            std::vector<CheckInRecord> open;
            ASSERT_EQ(db.LoadCheckIns(hotelId, roomId, open), kNoError);
            for (const CheckInRecord& stay : open)
                ASSERT_EQ(db.DeleteCheckInWithGroup(hotelId, stay), kNoError);
        }
        for (int place : {1, 2}) {
            RoomRecord room = m_a.state.rooms[static_cast<std::size_t>(place)];
            room.extension = place + 1;
            ASSERT_EQ(db.UpdateRoom(hotelId, room), kNoError);
        }
        for (Desk* desk : {&m_a, &m_b})
            ASSERT_EQ(desk->state.ReadRooms(true), kNoError);
        for (int place : {1, 2}) {
            ASSERT_EQ(SwitchOutsideCalls(*m_a.state.engine, db, m_a.state.extensions, place, true), kNoError);
            SetAtA(place, daily0800);
        }
        ASSERT_EQ(calls(2), on);
        ASSERT_EQ(calls(3), on);
        ASSERT_EQ(Stored(2), set);
        ASSERT_EQ(Stored(3), set);

        if (c.guestIn103)
            openStay(room103);
        if (c.swapped) {
            RoomRecord second = m_a.state.rooms[1];
            RoomRecord third = m_a.state.rooms[2];
            std::swap(second.extension, third.extension);
            ASSERT_EQ(db.UpdateRoom(hotelId, second), kNoError);
            ASSERT_EQ(db.UpdateRoom(hotelId, third), kNoError);
        }
        if (c.guestIn102)
            openStay(room102);
        const QStringList boxes =
            CommandAt(m_b, [&] { StopRoomExtension(m_b.state, room102, [] { return true; }, nullptr); },
                      [](QMessageBox& box) { box.accept(); });
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
        EXPECT_EQ(calls(2), c.calls2) << "extension 2";
        EXPECT_EQ(calls(3), c.calls3) << "extension 3";
        EXPECT_EQ(OnPbx(2), c.wakeUp2);
        EXPECT_EQ(Stored(2), c.wakeUp2);
        EXPECT_EQ(OnPbx(3), c.wakeUp3);
        EXPECT_EQ(Stored(3), c.wakeUp3);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DeskWakeUpTest, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return info.param == DbBackend::kSqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
}  // namespace lodgix
