#pragma once

// The hotel's tests against the real engine: Pultex in simulation with Simulvex as PBX 0 (4 extensions), on
// the catalog of each database, and the rooms put on its extensions.
#include "consolesuite.h"
#include "engineclient.h"
#include "extensiontables.h"
#include "hoteldatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lodgix {

class SimulatedPbxTest : public ::testing::TestWithParam<DbBackend> {
protected:
    static constexpr std::uint8_t kPbx = 0;

    // Skips the test when its database is not at hand; a failure when the engine does not start. Callers
    // return when the test is skipped or failed (IsSkipped(), HasFatalFailure()).
    void StartEngine()
    {
        QString skipReason;
        if (!TestDatabaseSettings(GetParam(), m_settings, skipReason))
            GTEST_SKIP() << skipReason.toStdString();
        ASSERT_TRUE(m_suite.IsValid());
        const QString failure = m_suite.StartInSimulation({QStringLiteral("set extensions 4")}, m_settings);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        m_started = true;
    }
    void TearDown() override
    {
        if (m_started) {
            EXPECT_EQ(m_suite.StopConsole(), 0);
        }
    }

    // A connection to the engine's catalog, connected.
    std::unique_ptr<CHotelDatabase> ConnectCatalog() const
    {
        auto database = std::make_unique<CHotelDatabase>(m_suite.CatalogParameters(m_settings));
        EXPECT_EQ(database->Connect(QString()), kNoError);
        return database;
    }
    // Rooms 0, 1, ... on the PBX's extensions 1, 2, ...
    static std::vector<RoomRecord> RoomsOnExtensions(int count)
    {
        std::vector<RoomRecord> rooms(static_cast<std::size_t>(count));
        for (int index = 0; index < count; ++index) {
            rooms[static_cast<std::size_t>(index)].pbx = kPbx;
            rooms[static_cast<std::size_t>(index)].extension = static_cast<quint8>(index + 1);
        }
        return rooms;
    }
    // The rooms' PBX tables as a desk loads them; a failure when a room's extension is not on the PBX.
    static void LoadRoomTables(CHotelDatabase& database, const std::vector<RoomRecord>& rooms, ExtensionTables& tables)
    {
        tables.LoadPbxTables(database, static_cast<int>(rooms.size()));
        tables.LoadExtensionStates(database, ExtensionTables::kNoHotel, rooms);
        for (std::size_t index = 0; index < rooms.size(); ++index) {
            ASSERT_TRUE(tables.RoomAt(static_cast<int>(index)).valid) << "room " << index;
        }
    }

    CEngineClient Engine() const { return CEngineClient("127.0.0.1", m_suite.Ports().requestPort); }
    void Fault(const QString& fault)
    {
        ASSERT_TRUE(m_suite.SimulvexCommand(QStringLiteral("fault ") + fault).startsWith(u"OK"));
    }

    DatabaseSettings m_settings;
    ConsoleSuite m_suite;
    bool m_started = false;
};

}  // namespace lodgix
