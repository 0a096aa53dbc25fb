// Calls placed on a chosen line against Simulvex through Pultex, on SQLite and PostgreSQL: the call back
// of a missed call on the line it came in on, the call back on the default line, "Impegna" on a line, and
// the PC phone's calls (its call key, and its keypad off hook). Each is stored with the line's access
// code as it reached the PBX, the calls list shows the number the person dialled, and calling that row
// back dials the number exactly.
#include "eventlistdlg.h"
#include "extbutton.h"
#include "lineview.h"
#include "pcphoneview.h"
#include "objectwindowsfixture.h"
#include "pbxdisplaynames.h"
#include "sortlistctrl.h"

#include <QComboBox>
#include <QPushButton>
#include <QWindow>

#include <functional>

namespace {

using namespace objectwindows;

constexpr int kAllCalls = 3;        // the list's option: incoming, outgoing and missed
constexpr int kNumberColumn = 8;
constexpr int kTypeColumn = 5;
constexpr unsigned kMissedText = 14152;         // "Persa"
constexpr unsigned kOutgoingText = 14151;       // "Uscente"
constexpr unsigned kUnansweredOutText = 14153;  // "Uscente non risposta"
const QString kMissedNumber = QStringLiteral("0622222");
const QString kSeizedNumber = QStringLiteral("0633333");

class LineCallsTest : public ObjectWindowsTest {
protected:
    void TearDown() override
    {
        m_phone.reset();
        m_lines.reset();
        m_list.reset();
        ObjectWindowsTest::TearDown();
    }

    // The calls list of every extension, shown as the program shows it.
    CEventListDlg& List()
    {
        if (!m_list) {
            m_list = std::make_unique<CEventListDlg>(CEventListDlg::kCalls, CEventListDlg::kAllExtensions, kAllCalls,
                                                     0, OleDate(), m_context);
            m_list->DialogHooks().error = [this](int code) { m_progress.ShowError(code); };
            m_list->show();
            EXPECT_TRUE(WaitFor([&] { return m_list->windowHandle() && m_list->windowHandle()->isExposed(); }));
        }
        return *m_list;
    }

    int LoggedCalls()
    {
        if (m_database->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Value FROM LogCallsSwNew")) != kNoError)
            return -1;
        QString text;
        double value = -1;
        m_database->GetFieldValue(QStringLiteral("Value"), text, value);
        m_database->CloseRecordset();
        return text.isEmpty() ? static_cast<int>(value) : text.toInt();
    }

    // The own extension hangs up; true when the engine has logged the call.
    bool HangUpAndLog(int logged)
    {
        EXPECT_EQ(Simulvex(QStringLiteral("hangup %1").arg(kOwnExtension)).left(2), QStringLiteral("OK"));
        return WaitFor([&] { return LoggedCalls() == logged; }, kWaitMs);
    }

    // The list read again: the row of the call of that type, -1 when there is none or more than one.
    int RowOfType(unsigned typeText)
    {
        EXPECT_TRUE(List().Refresh());
        int found = -1;
        for (int row = 0; row < List().List().ItemCount(); ++row) {
            if (List().List().ItemText(row, kTypeColumn) != LoadResString(typeText))
                continue;
            if (found >= 0)
                return -1;
            found = row;
        }
        return found;
    }

    // "Chiama" on the row, with the line the click chose; what the own extension dialled.
    QStringList CallBack(int row, int expectedChoice)
    {
        List().ClickRow(row);
        EXPECT_EQ(List().findChild<QComboBox*>(QString::number(CEventListDlg::kLineCombo))->currentIndex(),
                  expectedChoice);
        Requests();
        List().findChild<QPushButton*>(QString::number(CEventListDlg::kAction))->click();
        return Requests();
    }

    QStringList Dialled(const QString& digits)
    {
        return {QStringLiteral("offhook"), digits, QStringLiteral("key64 on")};
    }

    // The numbers of the stored calls, in order of the text.
    QStringList StoredNumbers()
    {
        QStringList numbers;
        if (m_database->OpenRecordset(
                QStringLiteral("SELECT NumeroChiamato AS Value FROM LogCallsSwNew ORDER BY NumeroChiamato")) !=
            kNoError)
            return {QStringLiteral("query failed")};
        while (!m_database->IsEof()) {
            QString text;
            double value = 0;
            m_database->GetFieldValue(QStringLiteral("Value"), text, value);
            numbers << text;
            if (m_database->MoveNext() != kNoError)
                break;
        }
        m_database->CloseRecordset();
        return numbers;
    }

    CPCPhoneView& Phone()
    {
        if (!m_phone) {
            m_phone = std::make_unique<CPCPhoneView>(m_context);
            m_phone->show();
        }
        return *m_phone;
    }
    void PressPhoneKey(std::uint32_t key)
    {
        CExtButton* button = Phone().Key(key);
        ASSERT_NE(button, nullptr) << key;
        button->click();
    }

    std::unique_ptr<CEventListDlg> m_list;
    std::unique_ptr<CLineView> m_lines;
    std::unique_ptr<CPCPhoneView> m_phone;
};

TEST_P(LineCallsTest, ACallOnAChosenLineIsListedAndCalledBackWithTheNumberDialled)
{
    SimulvexModel model;
    model.lines = 3;  // the lines' codes 61, 62 and 63
    Start(model);
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_EQ(m_database->OpenRecordset(QStringLiteral("DELETE FROM LogCallsSwNew")), kNoError);
    m_database->CloseRecordset();
    const QString line2 = FormatLineAccessCode(m_state, 2);
    const QString line3 = FormatLineAccessCode(m_state, 3);
    const QString anyLine = FormatLineAccessCode(m_state, 0);
    ASSERT_EQ(line2, QStringLiteral("62"));

    // A call on the second line that nobody answered.
    ASSERT_EQ(Simulvex(QStringLiteral("ring %1 line 1 %2").arg(kOwnExtension).arg(kMissedNumber)).left(2),
              QStringLiteral("OK"));
    ASSERT_TRUE(HangUpAndLog(1));
    const int missed = RowOfType(kMissedText);
    ASSERT_GE(missed, 0);
    EXPECT_EQ(List().List().ItemText(missed, kNumberColumn), kMissedNumber);

    // "Chiama" on it goes out on the line it came in on, and is listed with the number.
    EXPECT_EQ(CallBack(missed, 2), Dialled(line2 + kMissedNumber));
    ASSERT_TRUE(HangUpAndLog(2));
    int outgoing = RowOfType(kUnansweredOutText);
    ASSERT_GE(outgoing, 0);
    EXPECT_EQ(List().List().ItemText(outgoing, kNumberColumn), kMissedNumber);

    // That row called back goes out on the default line with the same number, and is listed alike.
    EXPECT_EQ(CallBack(outgoing, 0), Dialled(anyLine + kMissedNumber));
    ASSERT_TRUE(HangUpAndLog(3));
    EXPECT_TRUE(List().Refresh());
    for (int row = 0; row < List().List().ItemCount(); ++row)
        EXPECT_EQ(List().List().ItemText(row, kNumberColumn), kMissedNumber) << row;

    // "Impegna" on the third line with the number of the PC phone, answered.
    m_lines = std::make_unique<CLineView>(m_context, [this](int index) {
        return (m_records.main.ObjectFlags(MainSettings::kLines, index) & 1) != 0;
    });
    m_lines->resize(500, 200);
    m_lines->show();
    m_state.ownExtensionPeerText = kSeizedNumber;
    Requests();
    ClickObject(*m_lines, 2);
    EXPECT_EQ(Requests(), Dialled(line3 + kSeizedNumber));
    ASSERT_EQ(Simulvex(QStringLiteral("connect %1").arg(kOwnExtension)).left(2), QStringLiteral("OK"));
    ASSERT_TRUE(HangUpAndLog(4));
    const int answered = RowOfType(kOutgoingText);
    ASSERT_GE(answered, 0);
    EXPECT_EQ(List().List().ItemText(answered, kNumberColumn), kSeizedNumber);
    EXPECT_EQ(CallBack(answered, 3), Dialled(line3 + kSeizedNumber));
    ASSERT_TRUE(HangUpAndLog(5));
    EXPECT_TRUE(m_progress.Errors().isEmpty()) << m_progress.Errors().join(u',').toStdString();
}

// The PC phone's number 0644444 goes out on the first free line, its "0" seizing it: the call is stored
// as dialled (not "00644444", with the engine's "0" for the seized line before the phone's own), listed
// as 644444 and called back on that line as 61 and 644444.
TEST_P(LineCallsTest, ThePcPhonesCallsAreStoredAsDialled)
{
    SimulvexModel model;
    model.lines = 3;
    Start(model);
    if (IsSkipped() || HasFatalFailure())
        return;
    constexpr std::uint32_t kKeyZero = 1010;
    const QString dialled = QStringLiteral("0644444");
    const QString listed = QStringLiteral("644444");
    const QString firstLine = FormatLineAccessCode(m_state, 1);
    ASSERT_EQ(firstLine, QStringLiteral("61"));
    const struct {
        const char* name;
        std::function<void()> place;
    } ways[] = {
        {"the call key with the dial string",
         [&] {
             m_state.ownExtensionPeerText = dialled;
             PressPhoneKey(CPCPhoneView::kCallCommand);
             EXPECT_EQ(Requests(), Dialled(dialled));
         }},
        {"the keypad after lifting the handset, the rest dialled on the phone",
         [&] {
             ASSERT_EQ(Simulvex(QStringLiteral("offhook %1").arg(kOwnExtension)).left(2), QStringLiteral("OK"));
             SetOwnState(kStateWaitingSelection);
             PressPhoneKey(kKeyZero);
             EXPECT_EQ(Requests(), QStringList{QStringLiteral("0")});
             ASSERT_EQ(Simulvex(QStringLiteral("digits %1 %2").arg(kOwnExtension).arg(dialled.mid(1))).left(2),
                       QStringLiteral("OK"));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(m_database->OpenRecordset(QStringLiteral("DELETE FROM LogCallsSwNew")), kNoError);
        m_database->CloseRecordset();
        SetOwnState(kStateReady);
        Requests();
        way.place();
        ASSERT_EQ(Simulvex(QStringLiteral("connect %1").arg(kOwnExtension)).left(2), QStringLiteral("OK"));
        ASSERT_TRUE(HangUpAndLog(1));
        EXPECT_EQ(StoredNumbers(), QStringList{dialled});
        const int answered = RowOfType(kOutgoingText);
        ASSERT_GE(answered, 0);
        EXPECT_EQ(List().List().ItemText(answered, kNumberColumn), listed);
        SetOwnState(kStateReady);
        EXPECT_EQ(CallBack(answered, 1), Dialled(firstLine + listed));
        ASSERT_TRUE(HangUpAndLog(2));
        EXPECT_EQ(StoredNumbers(), (QStringList{dialled, firstLine + listed}));
    }
    EXPECT_TRUE(m_progress.Errors().isEmpty()) << m_progress.Errors().join(u',').toStdString();
}

// The PC phone's call key seizes the first free line with the "0" of 0644444; the console's own copy of
// the number, the one the redial key dials, is read from the events every workstation gets: the PBX gets
// exactly the first call's digits again, and both calls are stored alike. Each pause of the dialling lasts
// until the PBX's answer to the seizing "0" has reached the console, as the real pauses let it.
TEST_P(LineCallsTest, ThePcPhonesRedialDialsWhatReachedTheLine)
{
    SimulvexModel model;
    model.lines = 3;
    Start(model);
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString dialled = QStringLiteral("0644444");
    const auto own = [&] { return m_state.tables.extensionStatus[static_cast<std::size_t>(kOwnExtension)]; };
    m_client->SetSleepFunction([&](std::chrono::milliseconds) {
        EXPECT_TRUE(DispatchUntil([&] { return own().State() == kStateExternalCall; }));
    });
    ASSERT_EQ(m_database->OpenRecordset(QStringLiteral("DELETE FROM LogCallsSwNew")), kNoError);
    m_database->CloseRecordset();
    const struct {
        const char* name;
        std::uint32_t key;
    } calls[] = {{"the call key", CPCPhoneView::kCallCommand}, {"the redial key", CPCPhoneView::kRedialCommand}};
    int logged = 0;
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        ASSERT_TRUE(DispatchUntil([&] { return own().State() == kStateReady; }));
        if (call.key == CPCPhoneView::kCallCommand)
            m_state.ownExtensionPeerText = dialled;
        Requests();
        PressPhoneKey(call.key);
        EXPECT_EQ(Requests(), Dialled(dialled));
        ASSERT_EQ(Simulvex(QStringLiteral("connect %1").arg(kOwnExtension)).left(2), QStringLiteral("OK"));
        ASSERT_TRUE(HangUpAndLog(++logged));
        ASSERT_TRUE(DispatchUntil([&] { return own().State() == kStateReady; }));
        EXPECT_EQ(m_state.lastNumber.toStdString(), dialled.toStdString());
    }
    EXPECT_EQ(StoredNumbers(), (QStringList{dialled, dialled}));
    EXPECT_TRUE(m_progress.Errors().isEmpty()) << m_progress.Errors().join(u',').toStdString();
}

INSTANTIATE_CONSOLE_WINDOWS_TEST(LineCallsTest);

}  // namespace
