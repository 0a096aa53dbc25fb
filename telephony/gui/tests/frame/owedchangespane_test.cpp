// The frame's pane of the changes a PBX has not taken yet, over a real catalog on SQLite and PostgreSQL: a
// desk's connection notes what it stored while the PBX did not answer, the console's refresh of the
// engine's tables reads it, and the pane names each room's extension and what it waits for, in both
// languages, until the engine settles it.
#include "consolestatefixture.h"
#include "consoletestpbx.h"
#include "clippedtextcheck.h"
#include "dbtest.h"
#include "engineeventdispatcher.h"
#include "installationsettings.h"
#include "language.h"
#include "mainframe.h"
#include "objectimagelists.h"
#include "operatorsettingsrecords.h"
#include "owedchangespane.h"
#include "pbxstateloader.h"
#include "statustexts.h"
#include "stringtable.h"
#include "waitfor.h"
#include "widgettesting.h"

#include <QStatusBar>
#include <QTemporaryDir>
#include <QWindow>

namespace {

constexpr int kPbx = 3;
constexpr int kPbxPosition = 0;  // the PBX's position in the engine's list
constexpr int kNoSecondPbx = 255;
constexpr int kExtensions = 8;
constexpr int kOwnExtension = 1;
constexpr int kRoom102 = 2;
constexpr int kRoom103 = 3;
const QString kRoom102Label = QStringLiteral("Camera 102");
const QString kRoom103Label = QStringLiteral("Camera 103");

using Owed = CSqlDatabase::OwedKind;

class QuietIcon : public NotificationIcon {
public:
    bool Add(const NotificationIconData&) override { return true; }
    bool Modify(const NotificationIconData&) override { return true; }
    bool Remove() override { return true; }
};

class OwedChangesPaneTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        SetLanguage(kLanguageItalian);
        ASSERT_TRUE(m_folder.isValid());
        m_database = StartEngineDatabaseWithPbx(kPbx, QStringLiteral("PBXA"));
        ASSERT_EQ(m_database->PrepareOperatorConsoleTables(), kNoError);
        WritePbx(*m_database, kPbxPosition, kExtensions, 2, 1, 1);
        ASSERT_EQ(m_database->SaveDerivedLabel(kPbx, kRoom102, kRoom102Label), kNoError);
        ASSERT_EQ(m_database->SaveDerivedLabel(kPbx, kRoom103, kRoom103Label), kNoError);
        ASSERT_EQ(LoadPbxState(*m_database, m_state, kPbx, kOwnExtension, kNoSecondPbx), kNoError);
        IconPictureChoosers choosers;
        choosers.extension = choosers.line = choosers.entryPhone = [](int, QString&) { return 243; };
        choosers.relay = [](int) { return 310; };
        m_images = std::make_unique<OperatorImageLists>(m_state, m_settings.main, DatabaseLabelReader(*m_database),
                                                        std::move(choosers));

        CMainFrame::Services services;
        services.state = &m_state;
        services.settings = &m_settings;
        services.installation = &m_installation;
        services.images = m_images.get();
        services.database = m_database.get();
        services.settingsFolder = m_folder.path() + u'/';
        services.icon = std::make_unique<QuietIcon>();
        services.servicesText = [this] { return FormatOwnServicesText(m_state, *m_database); };
        m_frame = std::make_unique<CMainFrame>(std::move(services));
        m_frame->resize(1024, 768);
        m_dispatcher = std::make_unique<EngineEventDispatcher>(m_state, *m_database, m_settings.main, *m_frame);
        m_frame->SetDispatcher(m_dispatcher.get());
        m_pane = m_frame->findChild<COwedChangesPane*>(QStringLiteral("owedChangesPane"));
        ASSERT_NE(m_pane, nullptr);

        m_desk = std::make_unique<CSqlDatabase>(Parameters());
        ASSERT_EQ(m_desk->Connect(kServer), kNoError) << m_desk->LastError().toStdString();
        m_frame->UpdateServicesPane();  // as the frame's first idle update does
        m_frame->show();
        ASSERT_TRUE(WaitFor([this] { return m_frame->windowHandle() && m_frame->windowHandle()->isExposed(); }));
    }

    void TearDown() override
    {
        if (m_frame)
            m_frame->SetDispatcher(nullptr);
        m_dispatcher.reset();
        m_frame.reset();
        SetLanguage(kLanguageItalian);
    }

    // The periodic refresh of the engine's tables, as the program runs it.
    void Refresh()
    {
        ASSERT_EQ(m_dispatcher->RefreshStates(), kNoError) << m_database->LastError().toStdString();
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<CSqlDatabase> m_database;
    std::unique_ptr<CSqlDatabase> m_desk;
    OperatorConsoleState m_state;
    OperatorSettingsRecords m_settings;
    InstallationSettings m_installation{m_folder.path() + QStringLiteral("/Installation.ini")};
    std::unique_ptr<OperatorImageLists> m_images;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<EngineEventDispatcher> m_dispatcher;
    COwedChangesPane* m_pane = nullptr;
};

TEST_P(OwedChangesPaneTest, TheOperatorSeesEachRoomThePbxOwesUntilTheRefreshAfterItTookIt)
{
    if (IsSkipped())
        return;
    m_frame->resize(1280, 768);  // room for the whole text beside the services
    const QByteArray closed(1, '\0');
    const QByteArray at0620("\x02\x01\x06\x14\x00", 5);
    const QByteArray off("\x03\x00\x00\x00\x00", 5);
    Refresh();
    EXPECT_FALSE(m_pane->isVisible());

    // The desk switched 102's outside calls off and set its wake-up, and 103's wake-up off, while the PBX
    // did not answer.
    ASSERT_EQ(m_desk->OweToPbx(kPbxPosition, kRoom102, Owed::kOutsideCalls, closed), kNoError);
    ASSERT_EQ(m_desk->OweToPbx(kPbxPosition, kRoom102, Owed::kWakeUp, at0620), kNoError);
    ASSERT_EQ(m_desk->OweToPbx(kPbxPosition, kRoom103, Owed::kWakeUp, off), kNoError);
    Refresh();
    const struct {
        int language;
        const char* text;
    } shown[] = {
        {kLanguageItalian, "Modifiche non ancora prese dal centralino: Camera 102 (chiamate urbane disabilitate, "
                           "sveglia alle 06:20); Camera 103 (sveglia disattivata)"},
        {kLanguageEnglish, "Changes the PBX has not taken yet: Camera 102 (outside calls disabled, wake-up at "
                           "06:20); Camera 103 (wake-up off)"},
    };
    for (const auto& language : shown) {
        SCOPED_TRACE(language.language);
        SetLanguage(language.language);
        m_frame->RefreshOwedChanges();
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_pane->isVisible());
        EXPECT_EQ(m_pane->FullText(), QString::fromUtf8(language.text));
        EXPECT_EQ(m_pane->text(), m_pane->FullText());  // whole, not cut
        EXPECT_TRUE(HasNoClippedText(*m_frame->statusBar()));
        SaveScreenshot(*m_frame->statusBar(), QStringLiteral("owedchanges_statusbar_%1").arg(language.language));
    }
    SetLanguage(kLanguageItalian);
    m_frame->RefreshOwedChanges();

    // The engine gave them to the PBX and settled them one by one: each goes at the next refresh.
    ASSERT_EQ(m_desk->SettleOwed(kPbxPosition, kRoom102, Owed::kWakeUp, at0620), kNoError);
    EXPECT_TRUE(m_pane->FullText().contains(QStringLiteral("06:20")));  // until the refresh
    Refresh();
    EXPECT_EQ(m_pane->FullText(), QStringLiteral("Modifiche non ancora prese dal centralino: Camera 102 (chiamate "
                                                 "urbane disabilitate); Camera 103 (sveglia disattivata)"));
    ASSERT_EQ(m_desk->SettleOwed(kPbxPosition, kRoom102, Owed::kOutsideCalls, closed), kNoError);
    ASSERT_EQ(m_desk->SettleOwed(kPbxPosition, kRoom103, Owed::kWakeUp, off), kNoError);
    Refresh();
    EXPECT_EQ(m_pane->FullText(), QString());
    EXPECT_FALSE(m_pane->isVisible());
}

// A PBX silent for long leaves many rooms owed: the pane shows what fits, its tool tip the whole list, and
// the frame keeps its width.
TEST_P(OwedChangesPaneTest, ManyRoomsOwedNeverWidenTheFrame)
{
    if (IsSkipped())
        return;
    const int widthBefore = m_frame->minimumSizeHint().width();
    for (int extension = 0; extension < kExtensions; ++extension) {
        ASSERT_EQ(m_desk->OweToPbx(kPbxPosition, extension, Owed::kOutsideCalls, QByteArray(1, '\1')), kNoError);
        ASSERT_EQ(m_desk->OweToPbx(kPbxPosition, extension, Owed::kWakeUp, QByteArray("\x00\x02\x07\x00\x00", 5)),
                  kNoError);
    }
    Refresh();
    ASSERT_TRUE(m_pane->isVisible());
    EXPECT_EQ(m_pane->FullText().count(LoadResString(60756)), kExtensions);
    EXPECT_EQ(m_pane->toolTip(), m_pane->FullText());
    EXPECT_TRUE(m_pane->text().endsWith(QChar(0x2026))) << m_pane->text().toStdString();
    EXPECT_LE(m_frame->minimumSizeHint().width(), widthBefore);
    EXPECT_EQ(m_frame->width(), 1024);
    EXPECT_TRUE(HasNoClippedText(*m_frame->statusBar()));
}

INSTANTIATE_DB_TEST(OwedChangesPaneTest);

}  // namespace
