// What the clerk is told when the PBX answers a room's switch late or not at all, through the real engine
// (Pultex in simulation with Simulvex as the PBX), on each database: a late answer is waited for and the
// change stored without a word; a PBX that stays silent, whose state is then unknown, is named.
#include "deskcommands.h"
#include "extensionswitches.h"
#include "language.h"
#include "lodgixstate.h"
#include "simulatedpbxtest.h"
#include "staybilling.h"
#include "stringtable.h"
#include "wakeupdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace lodgix {
namespace {

constexpr int kExtension = 1;
constexpr int kRoomId = 1;
constexpr unsigned kCallsOwedString = 60481;
constexpr unsigned kWakeUpOwedString = 60482;

class OneRoomHost : public DeskCommandHost {
public:
    int SelectedRoom() const override { return kRoomId; }
    OleDate SelectedDate() const override { return OleDate::Now(); }
    DeskDay RoomDay(int, const OleDate&, const RoomDayRecords*, Except, int) const override { return {}; }
    void RefreshPlanning() override {}
    QWidget* Window() override { return nullptr; }
};

class DeskPbxAnswerTest : public SimulatedPbxTest {
protected:
    void SetUp() override
    {
        StartEngine();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetLanguage(kLanguageEnglish);
        m_state.database = ConnectCatalog();
        RoomRecord room;
        room.id = kRoomId;
        room.label = QStringLiteral("103");
        room.pbx = kPbx;
        room.extension = kExtension;
        m_state.rooms = {room};
        m_state.roomCount = 1;
        m_state.engine = std::make_unique<CEngineClient>("127.0.0.1", m_suite.Ports().requestPort);
        LoadRoomTables(*m_state.database, m_state.rooms, m_state.extensions);
        m_billing = std::make_unique<StayBilling>(*m_state.database, m_state.hotelId, m_state.rooms, m_state.rating,
                                                  m_state.hotelSettings);
        m_services = std::make_unique<DeskServices>(
            DeskServices{*m_state.database, m_state.hotelId, m_state.rooms, *m_billing, {}, {}, {}, {}});
        m_commands = std::make_unique<CDeskCommands>(m_state, *m_services, m_host);
    }
    void TearDown() override
    {
        m_commands.reset();
        m_services.reset();
        m_billing.reset();
        m_state.Shutdown();
        SetLanguage(kLanguageItalian);
        SimulatedPbxTest::TearDown();
    }

    // Runs the command; the wake-up dialog, when it opens, is set to 07:30 single and confirmed. The texts
    // of the message boxes shown, each closed.
    QStringList Run(const std::function<void()>& command)
    {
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
                auto* time = wakeUp->findChild<QLineEdit*>(QString::number(CWakeUpDlg::kTime));
                auto* mode = wakeUp->findChild<QComboBox*>(QString::number(CWakeUpDlg::kMode));
                auto* ok = wakeUp->findChild<QPushButton*>(QString::number(CWakeUpDlg::kOk));
                time->setText(QStringLiteral("0730"));
                mode->setCurrentIndex(CWakeUpDlg::kSingleEntry);
                QTimer::singleShot(0, ok, &QPushButton::click);
            }
        });
        answerer.start();
        command();
        return texts;
    }
    QByteArray StoredWakeUp()
    {
        QByteArray stored;
        EXPECT_EQ(m_state.database->ReadWakeUp(kPbx, kExtension, stored), kNoError);
        return stored.left(4);
    }
    int StoredOutsideCalls()
    {
        QByteArray stored;
        EXPECT_EQ(m_state.database->ReadDerivedProgrammation(kPbx, kExtension, stored), kNoError);
        return stored.size() > kOutsideCallsByte ? stored.at(kOutsideCallsByte) : -1;
    }

    LodgixState m_state;
    std::unique_ptr<StayBilling> m_billing;
    std::unique_ptr<DeskServices> m_services;
    OneRoomHost m_host;
    std::unique_ptr<CDeskCommands> m_commands;
};

TEST_P(DeskPbxAnswerTest, AWakeUpThePbxAnswersLateIsStoredWithoutAWord)
{
    Fault(QStringLiteral("delay 2500"));
    EXPECT_TRUE(Run([this] { m_commands->WakeUp(); }).isEmpty());
    Fault(QStringLiteral("off"));
    EXPECT_EQ(StoredWakeUp(), QByteArray("\x01\x02\x07\x1e", 4));
}

// A PBX that answers nothing: what the desk meant is stored, owed to the PBX, and the clerk is told that the
// PBX may not hold it yet.
TEST_P(DeskPbxAnswerTest, APbxThatStaysSilentIsNamedToTheClerkAndWhatTheDeskMeantIsKept)
{
    Fault(QStringLiteral("silence on"));
    EXPECT_EQ(Run([this] { m_commands->WakeUp(); }), QStringList{LoadResString(kWakeUpOwedString)});
    EXPECT_EQ(StoredWakeUp(), QByteArray("\x01\x02\x07\x1e", 4));
    // The check-out's switch of the outside calls, and of the wake-up: both stored as the check-out meant,
    // and the clerk is told of both.
    EXPECT_EQ(Run([this] { StopRoomExtension(m_state, kRoomId, [] { return true; }); }),
              (QStringList{LoadResString(kCallsOwedString), LoadResString(kWakeUpOwedString)}));
    Fault(QStringLiteral("off"));
    EXPECT_EQ(StoredOutsideCalls(), 0);
    EXPECT_EQ(StoredWakeUp().at(kWakeUpModeByte), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, DeskPbxAnswerTest, ::testing::Values(DbBackend::kSqlite, DbBackend::kPostgres),
                         [](const ::testing::TestParamInfo<DbBackend>& info) {
                             return info.param == DbBackend::kSqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
}  // namespace lodgix
