#pragma once

// The check-out command over a real hotel database on each backend, with the view's part played by a host
// over the stored rows and the check-out data and room bill dialogs by scripts (checkouttest.h).
#include "busywaitobserver.h"
#include "checkouttest.h"
#include "companyrecord.h"
#include "guestrecord.h"
#include "hotelpbxtest.h"
#include "language.h"
#include "lodgixstate.h"
#include "roomserviceoptions.h"
#include "staybilling.h"
#include "stringtable.h"

#include <QTemporaryDir>

#include <optional>

namespace lodgix {

inline const OleDate kNow(2027, 3, 10, 10, 0);
inline const OleDate kToday(2027, 3, 10);

class StoredRowsHost : public DeskCommandHost {
public:
    explicit StoredRowsHost(LodgixState& state) : m_state(state) {}

    int SelectedRoom() const override { return room; }
    OleDate SelectedDate() const override { return kToday; }
    void RefreshPlanning() override { ++refreshes; }
    QWidget* Window() override { return nullptr; }
    DeskDay RoomDay(int roomId, const OleDate& day, const RoomDayRecords* rows, Except except, int exceptId) const override
    {
        RoomDayRecords stored;
        if (!rows && month) {
            rows = &*month;
        } else if (!rows) {
            m_state.database->LoadCheckIns(m_state.hotelId, day, day, CHotelDatabase::kAllRooms, stored.stays);
            rows = &stored;
        }
        return ResolveDeskDay(roomId, day, *rows, except, exceptId);
    }

    int room = 1;
    int refreshes = 0;
    // The planner's month as it was read, when set: the stored rows may have changed since.
    std::optional<RoomDayRecords> month;

private:
    LodgixState& m_state;
};

// Told on desk A's thread while it waits for desk B's lock: runs `first` at the first look, and waits on.
class AtFirstWait : public BusyWaitObserver {
public:
    explicit AtFirstWait(std::function<void()> first) : m_first(std::move(first)) {}
    bool KeepWaiting() override
    {
        if (asked++ == 0)
            m_first();
        return true;
    }
    void WaitEnded() override {}
    int asked = 0;

private:
    std::function<void()> m_first;
};

class CheckOutCommandTest : public HotelPbxTest {
protected:
    void SetUp() override
    {
        HotelPbxTest::SetUp();
        if (IsSkipped())
            return;
        SetLanguage(kLanguageItalian);
        // The PBX's records are there with no calls: the bills have no phone line and ask nothing.
        ListPbxs(1);
        SavePbx(0, ExtensionTables::kNoCapacityLimit);
        m_state.hotelId = PrepareHotel();
        m_state.database = Connect();
        m_state.currentOperator = {QStringLiteral("admin"), true, 7};
        ASSERT_TRUE(m_folder.isValid());
        m_state.dataFolder = m_folder.path() + u'/';
        ASSERT_TRUE(MarkDocumentsFolder(m_state.dataFolder));
        for (int id = 1; id <= 3; ++id) {
            RoomRecord room;
            room.id = id;
            room.label = QStringLiteral("10%1").arg(id);
            room.extension = id;
            // Prices are read from the catalog when asked for: the rooms are stored.
            ASSERT_EQ(Db().InsertRoom(m_state.hotelId, room, &room.id), kNoError);
            ASSERT_EQ(room.id, id);
            m_state.rooms.push_back(room);
        }
        m_state.roomCount = 3;
        // Prices follow the stored seasons: the calendar this desk works with is the stored one.
        ASSERT_EQ(Db().SaveHotelPeriods(m_state.hotelId, m_state.seasons), kNoError);
        UseDatabase(std::move(m_state.database));
        m_host = std::make_unique<StoredRowsHost>(m_state);

        GuestRecord guest;
        guest.name = QStringLiteral("Mario Rossi");
        guest.dateOfBirth = QDate(1970, 1, 1);
        ASSERT_EQ(Db().InsertGuest(guest, m_guest), kNoError);
        CompanyRecord company;
        company.companyName = QStringLiteral("Viaggi Sud srl");
        company.address = QStringLiteral("Via Roma 1");
        company.city = QStringLiteral("Bari");
        company.vatNumber = QStringLiteral("01234567890");
        company.taxCode = QStringLiteral("VGGSUD");
        ASSERT_EQ(Db().InsertCompany(company, m_company), kNoError);
    }

    // The desk works on this connection from now on: the command, its billing and Db().
    void UseDatabase(std::unique_ptr<CHotelDatabase> database)
    {
        m_desk.reset();
        m_billing.reset();
        m_state.database = std::move(database);
        m_billing = std::make_unique<StayBilling>(*m_state.database, m_state.hotelId, m_state.rooms, m_state.rating,
                                                  m_state.hotelSettings);
        m_billing->SetClock([] { return kNow; });
        m_desk = std::make_unique<DeskServices>(
            DeskServices{*m_state.database, m_state.hotelId, m_state.rooms, *m_billing, [] { return kNow; }, {}, {}, {}});
    }

    CheckInRecord Open(int room, const OleDate& start, Money price, int group = 0)
    {
        CheckInRecord stay;
        stay.roomId = room;
        stay.groupId = group;
        stay.guestIds[0] = m_guest;
        stay.startDate = start;
        stay.endDate = kToday.AddDays(2);
        stay.checkInDate = start.AddSeconds(15 * 3600);
        stay.treatment = TreatmentText(0);
        stay.dailyPrice = price;
        stay.vat = VatRate::FromHundredths(1000);
        EXPECT_EQ(Db().InsertCheckIn(m_state.hotelId, stay), kNoError);
        return stay;
    }

    CCheckOutCommand Command(CheckOutHooks hooks)
    {
        hooks.printDocuments = [this](const QStringList& files) { m_previewed << files; };
        hooks.printDocument = [this](const QString& file) {
            m_shownAlone << file;
            return true;
        };
        return CCheckOutCommand(m_state, *m_desk, *m_billing, *m_host, std::move(hooks));
    }

    std::vector<CheckInRecord> Stays(bool open)
    {
        std::vector<CheckInRecord> stays;
        if (open)
            EXPECT_EQ(Db().LoadCheckIns(m_state.hotelId, CHotelDatabase::kAllRooms, stays), kNoError);
        else
            EXPECT_EQ(Db().LoadClosedStays(m_state.hotelId, kToday.AddDays(-5), kToday.AddDays(5),
                                           CHotelDatabase::kAllRooms, CHotelDatabase::kAnyGuest, stays),
                      kNoError);
        return stays;
    }

    // A box's answer that first takes, at desk B, the lock the close of the stays needs (SQLite: the
    // database's write lock), then presses Yes: desk A's close then waits for B. `held` tells it was taken.
    std::function<void(QDialog*)> HoldStaysLockThenYes(CHotelDatabase& deskB, bool& held)
    {
        return [this, &deskB, &held](QDialog* box) {
            EXPECT_EQ(deskB.BeginTransaction(), kNoError);
            if (GetParam() == DbBackend::kPostgres) {
                const QString stays = HotelTableName(HotelTable::kRoomCheckIn, m_state.hotelId);
                EXPECT_EQ(deskB.OpenRecordset(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(stays)),
                          kNoError);
            }
            held = true;
            PressButton(box, QMessageBox::Yes);
        };
    }

    CHotelDatabase& Db() { return *m_state.database; }

    void Run(const QString& sql)
    {
        ASSERT_EQ(Db().OpenRecordset(sql), kNoError) << sql.toStdString();
        Db().CloseRecordset();
    }

    LodgixState m_state;
    QTemporaryDir m_folder;
    std::unique_ptr<StayBilling> m_billing;
    std::unique_ptr<DeskServices> m_desk;
    std::unique_ptr<StoredRowsHost> m_host;
    QStringList m_previewed;
    QStringList m_shownAlone;
    int m_guest = 0;
    int m_company = 0;
};

}  // namespace lodgix
