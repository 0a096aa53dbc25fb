// The front desk's list window, statistics, group booking and document choice windows, and the hotel's
// print options dialog, on each backend where they read the database.
#include "clippedtextcheck.h"
#include "documentchoicedlg.h"
#include "runcommand.h"
#include "windowtitle.h"
#include "documentfiles.h"
#include "frontdesklistdlg.h"
#include "groupbookingcommand.h"
#include "groupbookingdlg.h"
#include "hoteldbtest.h"
#include "language.h"
#include "lodgixview.h"
#include "modalscript.h"
#include "settingsfile.h"
#include "printsettingsdlg.h"
#include "sortlistctrl.h"
#include "statisticsanalysis.h"
#include "statisticsdlg.h"
#include "widgettesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace lodgix {
namespace {

// The notices a window posted to its owner.
class RecordedNotices : public MessageTarget {
public:
    // Keeps the message and wParam of each post in arrival order and drops the last argument, so a
    // test can check the latest notice with seen.back().
    void Post(std::uint32_t message, std::uint64_t wParam, std::int64_t) override { seen.emplace_back(message, wParam); }
    std::vector<std::pair<std::uint32_t, std::uint64_t>> seen;
};

// Looks a child up by its object name, the decimal form of the id: id 1135 matches a child named
// "1135". findChild gives nullptr when no child has that name.
template <typename Widget>
Widget* Find(QWidget& window, int id)
{
    return window.findChild<Widget*>(QString::number(id));
}

// Shows the window at the size the program gives it, checks its texts and saves its picture.
void CheckShown(QWidget& window, const QString& name)
{
    window.show();
    // Lets the pending show, layout and paint events run before the texts are measured, so the
    // clipping check sees the laid-out sizes.
    QApplication::processEvents();
    EXPECT_TRUE(HasNoClippedText(window)) << name.toStdString();
    // Language 2 saves under the "en" suffix and any other language under "it", so each language's
    // picture gets its own file.
    SaveScreenshot(window, QStringLiteral("lodgix_%1_%2").arg(name, CurrentLanguage() == 2 ? "en" : "it"));
}

// Builds a stay in which startDate and endDate are the first and last night, so equal dates mean
// one night. The clerk is user 1, the daily price 80.00 and the VAT 1000 hundredths.
CheckInRecord Stay(int room, const OleDate& start, const OleDate& end, std::array<int, 4> guests)
{
    CheckInRecord stay;
    stay.roomId = room;
    stay.userId = 1;
    stay.guestIds = guests;
    stay.startDate = start;
    stay.endDate = end;
    // The check-in time is 14:30 on the first night's day; only the date part is taken from start.
    stay.checkInDate = OleDate(start.Year(), start.Month(), start.Day(), 14, 30, 0);
    stay.treatment = QStringLiteral("Mezza pensione");
    stay.dailyPrice = Money::FromCents(8000);
    stay.vat = VatRate::FromHundredths(1000);
    return stay;
}

// Traces AccumulateStatistics and AnalysisRows over two stays, both for company 9. Guests 1 to 4
// stay in room 5 for the nights of 1 to 3 March; guest 7 stays alone in room 6 on the night of 2
// March.
TEST(StatisticsAnalysis, ItemsAndRows)
{
    // Document 0 is a receipt file paid by payer 1, for 300.00 in cash.
    CheckInRecord threeNights = Stay(5, OleDate(2026, 3, 1), OleDate(2026, 3, 3), {1, 2, 3, 4});
    threeNights.companyId = 9;
    threeNights.documents[0] = {1, QStringLiteral("Recv202600001.psx"), QStringLiteral("Contanti"),
                                Money::FromCents(30000)};
    // Document 0 here is an invoice file paid by payer 9, for 120.00 by transfer.
    CheckInRecord invoiced = Stay(6, OleDate(2026, 3, 2), OleDate(2026, 3, 2), {7, 0, 0, 0});
    invoiced.companyId = 9;
    invoiced.documents[0] = {9, QStringLiteral("Fatt202600001.psx"), QStringLiteral("Bonifico"),
                             Money::FromCents(12000)};
    const std::vector<CheckInRecord> stays = {threeNights, invoiced};

    // Counting days by customer gives one item per distinct guest, 1, 2, 3, 4 and 7, in that
    // order. Each of the first four gets the three nights of its stay and guest 7 one.
    const auto days = AccumulateStatistics(stays, AnalysisBy::kCustomer, AnalysisOutput::kDays);
    ASSERT_EQ(days.size(), 5u);
    for (int guest = 0; guest < 4; ++guest)
        EXPECT_EQ(days[static_cast<std::size_t>(guest)].days, 3) << "first to third: 3 days, for each guest";
    EXPECT_EQ(days[4].days, 1);

    // Amounts go by the kind of document: the receipt of payer 1 counts for a customer and the
    // invoice of payer 9 for a company, so each grouping sees a single item.
    const auto byCompany = AccumulateStatistics(stays, AnalysisBy::kCompany, AnalysisOutput::kAmounts);
    ASSERT_EQ(byCompany.size(), 1u) << "the receipt-paid stay is not a company's";
    EXPECT_EQ(byCompany[0].amount, Money::FromCents(12000));
    const auto byCustomer = AccumulateStatistics(stays, AnalysisBy::kCustomer, AnalysisOutput::kAmounts);
    ASSERT_EQ(byCustomer.size(), 1u) << "the invoice-paid stay is not a customer's";
    EXPECT_EQ(byCustomer[0].key, 1);

    // With the first document's payer set to 0, its 120.00 falls back to the stay's first guest,
    // 7, among customers. The company check below shows it also goes to the stay's company, 9.
    CheckInRecord noPayer = invoiced;
    noPayer.documents[0].billId = 0;
    const auto fallback = AccumulateStatistics({noPayer}, AnalysisBy::kCustomer, AnalysisOutput::kAmounts);
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_EQ(fallback[0].key, 7) << "no payer: the first guest";
    // The later documents still count for their payers, each of its own kind.
    noPayer.documents[1] = {8, QStringLiteral("Recv202600002.psx"), QStringLiteral("Contanti"), Money::FromCents(2500)};
    noPayer.documents[2] = {9, QStringLiteral("Fatt202600002.psx"), QStringLiteral("Bonifico"), Money::FromCents(4000)};
    noPayer.documents[3] = {7, QStringLiteral("Recv202600003.psx"), QStringLiteral("Contanti"), Money::FromCents(500)};
    // Customer 7 gets the fallback 120.00 plus its own receipt of 5.00, and customer 8 gets its
    // receipt of 25.00. The invoice to 9 is left out, which makes two items.
    const auto customers = AccumulateStatistics({noPayer}, AnalysisBy::kCustomer, AnalysisOutput::kAmounts);
    ASSERT_EQ(customers.size(), 2u);
    EXPECT_EQ(customers[0].key, 7);
    EXPECT_EQ(customers[0].amount, Money::FromCents(12000 + 500));
    EXPECT_EQ(customers[1].key, 8);
    EXPECT_EQ(customers[1].amount, Money::FromCents(2500));
    // Company 9 gets the fallback 120.00 plus its own invoice of 40.00, giving 160.00.
    const auto companies = AccumulateStatistics({noPayer}, AnalysisBy::kCompany, AnalysisOutput::kAmounts);
    ASSERT_EQ(companies.size(), 1u);
    EXPECT_EQ(companies[0].key, 9);
    EXPECT_EQ(companies[0].amount, Money::FromCents(12000 + 4000));

    // Room 5 has 3 nights and room 6 one. The name callback returns nullopt for room 6, so
    // AnalysisRows drops that row and works the share over the kept rows only: 3 of 3 gives
    // 100.00% and a total of 3.00.
    const auto rooms = AccumulateStatistics(stays, AnalysisBy::kRoom, AnalysisOutput::kDays);
    const AnalysisResult result = AnalysisRows(rooms, AnalysisOutput::kDays, [](int key) -> std::optional<QString> {
        if (key == 6)
            return std::nullopt;  // a room no longer configured
        return QString::number(key);
    });
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].value, QStringLiteral("3"));
    EXPECT_EQ(result.rows[0].share, QStringLiteral("100.00%"));
    EXPECT_EQ(result.total, QStringLiteral("3.00"));

    // Amounts that cancel out: a total of 0 gives shares of 0, not a division by zero.
    const std::vector<StatisticItem> cancelling = {{1, 0, Money::FromCents(500), 1}, {2, 0, Money::FromCents(-500), 1}};
    // The two items carry amounts of +5.00 and -5.00, which sum to 0.
    const AnalysisResult zero =
        AnalysisRows(cancelling, AnalysisOutput::kAmounts, [](int key) { return std::optional(QString::number(key)); });
    ASSERT_EQ(zero.rows.size(), 2u);
    EXPECT_EQ(zero.rows[0].share, QStringLiteral("0.00%"));
    EXPECT_EQ(zero.total, QStringLiteral("0.00"));
}

// Each case is a value, a comparison code, the wanted value and the expected result. kNone passes
// whatever the numbers; kAtLeast fails for 1 against 2 and kAtMost fails for 3 against 2. Code 7,
// outside the named comparisons, is expected to pass.
TEST(GroupBookingConditions, Comparisons)
{
    struct Case {
        int value;
        quint8 comparison;
        int wanted;
        bool meets;
    } const cases[] = {{1, GroupSearchRecord::kNone, 2, true}, {3, GroupSearchRecord::kEqual, 2, false},
                       {2, GroupSearchRecord::kEqual, 2, true}, {1, GroupSearchRecord::kAtLeast, 2, false},
                       {3, GroupSearchRecord::kAtMost, 2, false}, {9, 7, 2, true}};
    for (const Case& c : cases)
        EXPECT_EQ(MeetsCondition(c.value, c.comparison, c.wanted), c.meets) << c.value << " " << int(c.comparison);
}

// The dialog starts with the first entry chosen. Closing it from the title bar leaves it open, and
// so does pressing kOther. Only kOk accepts it, with Selected() still 0.
TEST(DocumentChoice, OnlyOkLeavesWithTheFirstEntryUnlessAnotherIsPicked)
{
    SetLanguage(1);
    CDocumentChoiceDlg dialog({QStringLiteral("Uno"), QStringLiteral("Due"), QStringLiteral("Tre")});
    CheckShown(dialog, QStringLiteral("document_choice"));
    dialog.close();
    EXPECT_TRUE(dialog.isVisible()) << "the close box does nothing";
    Find<QPushButton>(dialog, CDocumentChoiceDlg::kOther)->click();
    EXPECT_TRUE(dialog.isVisible());
    Find<QPushButton>(dialog, CDocumentChoiceDlg::kOk)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Selected(), 0);
}

TEST(DocumentChoice, ItsTitleBarHasRoomForTheWholeTitleInBothLanguages)
{
    // Both languages are tried because the title text differs between them. The width must hold
    // the title right after show and again after adjustSize recomputes the layout.
    for (int language : {1, 2}) {
        SetLanguage(language);
        CDocumentChoiceDlg dialog({QStringLiteral("Uno")});
        dialog.show();
        EXPECT_GE(dialog.width(), TitleBarWidth(dialog)) << dialog.windowTitle().toStdString();
        dialog.adjustSize();
        EXPECT_GE(dialog.width(), TitleBarWidth(dialog)) << "a layout pass keeps it";
        CheckShown(dialog, QStringLiteral("document_choice_title"));
        // Pressing kOk ends this dialog before the next language builds a new one.
        Find<QPushButton>(dialog, CDocumentChoiceDlg::kOk)->click();
    }
    // Leaves language 1 set, the one the fixture's SetUp and the other tests choose.
    SetLanguage(1);
}

TEST(HotelPrintOptions, RefusesWhatDoesNotFitAndTheTextFontIsTheOneAt960)
{
    SetLanguage(1);
    PrintSettings record;
    SetDefaultPrintSettings(record);
    // Each pair gets a fresh dialog so that only one field holds a value to refuse at a time:
    // "201" in field 1132, then 64 'x' characters in field 1112.
    for (const auto& [field, text] : {std::pair{1132, QStringLiteral("201")}, std::pair{1112, QString(64, u'x')}}) {
        CPrintSettingsDlg dialog(record, PrintSettingsForm::Hotel());
        dialog.show();
        Find<QLineEdit>(dialog, field)->setText(text);
        // The refusal box is rejected as soon as it appears, so OnApply returns and the test can
        // see that the dialog stayed open.
        ModalAnswerer refusal([](QDialog* box) { box->reject(); });
        dialog.OnApply();
        EXPECT_GE(refusal.Count(), 1) << field;
        EXPECT_TRUE(dialog.isVisible()) << field;
    }
    CPrintSettingsDlg dialog(record, PrintSettingsForm::Hotel());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Opzioni di stampa"));
    EXPECT_EQ(Find<QCheckBox>(dialog, 1417)->text(), QStringLiteral("Numero documento prestampato"));
    // The answerer acts only on a QFontDialog: it picks Courier New at 17 points and accepts.
    ModalAnswerer chooser([](QDialog* box) {
        if (auto fonts = qobject_cast<QFontDialog*>(box)) {
            QFont chosen(QStringLiteral("Courier New"));
            chosen.setPointSize(17);
            fonts->setCurrentFont(chosen);
            fonts->accept();
        }
    });
    Find<QPushButton>(dialog, 1135)->click();  // "Font testo"
    // The record is encoded from offset 0 into a zeroed buffer of PrintSettings::kSize bytes, so
    // the offsets read below are offsets into the record itself.
    QByteArray bytes(PrintSettings::kSize, '\0');
    dialog.Record().Encode(bytes, 0);
    // The font decoded at offset 960 has the chosen height of 17. The one at offset 900 still
    // equals record.textFont, so the button changed only one font.
    EXPECT_EQ(LogFont::FromBytes(bytes, 960).Height(), 17);
    EXPECT_EQ(LogFont::FromBytes(bytes, 900), record.textFont) << "the footer font is left as it was";
    // Each language builds its own dialog after SetLanguage, so its labels are in that language
    // for the clipping check and the screenshot.
    for (int language : {1, 2}) {
        SetLanguage(language);
        CPrintSettingsDlg shown(record, PrintSettingsForm::Hotel());
        CheckShown(shown, QStringLiteral("print_options"));
    }
}

// The windows over a hotel with four rooms.
class DeskWindowsTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        // When the base fixture has skipped this backend, no hotel or rooms are prepared.
        if (IsSkipped())
            return;
        SetLanguage(1);
        ASSERT_TRUE(m_folder.isValid());
        m_hotel = PrepareHotel();
        // InsertRoomService writes the new id into its last argument. feature receives the sea
        // view's id and m_cot the cot's id. The sea view costs nothing and the cot costs 15.00.
        int feature = 0;
        ASSERT_EQ(Db().InsertRoomService(QStringLiteral("Vista mare"), Money(), VatRate(), feature), kNoError);
        ASSERT_EQ(Db().InsertRoomService(QStringLiteral("Culla"), Money::FromCents(1500), VatRate(), m_cot), kNoError);
        m_feature = feature;
        // The four rooms are 101 (2 bedrooms, quality 3), 102 (2, 4), 103 (3, 3) and 104 (1, 2).
        // 103 lacks the sea view; the rooms with the view also offer the cot.
        const struct {
            const char* label;
            int beds;
            int quality;
            bool seaView;
        } rooms[] = {{"101", 2, 3, true}, {"102", 2, 4, true}, {"103", 3, 3, false}, {"104", 1, 2, true}};
        for (const auto& r : rooms) {
            RoomRecord room;
            room.label = QLatin1String(r.label);
            room.bedrooms = r.beds;
            room.quality = r.quality;
            room.vat = VatRate::FromHundredths(1000);
            if (r.seaView)
                room.services = {m_feature, m_cot};
            int id = 0;
            ASSERT_EQ(Db().InsertRoom(m_hotel, room, &id), kNoError);
        }
        // This is the state handed to every window: its own connection, the hotel and the folder
        // path. The path ends in a slash so file names can be appended to it directly.
        m_state.database = Connect();
        m_state.hotelId = m_hotel;
        m_state.dataFolder = m_folder.path() + u'/';
        // The hotel's documents folder is the one that holds its settings file.
        QFile settings(m_folder.filePath(QLatin1String(kSettingsFileName)));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The current operator is user 1, the same user the stays and bookings below are recorded
        // under.
        m_state.currentOperator = {QStringLiteral("mario"), true, 1};
        // The rooms are read back from the database so that m_state.rooms carries the ids the
        // inserts assigned. A roomCount of 4 puts all four rooms in use.
        ASSERT_EQ(Db().LoadRooms(m_hotel, m_state.rooms), kNoError);
        ASSERT_EQ(m_state.rooms.size(), 4u);
        m_state.roomCount = 4;
        // Windows post their notices to m_notices and fill m_print with their print requests; the
        // tests inspect both after each action.
        m_links.owner = &m_notices;
        m_links.print = &m_print;
    }

    // Returns the id of the room with that label in m_state.rooms, or 0 when none matches.
    int RoomId(const char* label) const
    {
        for (const RoomRecord& room : m_state.rooms)
            if (room.label == QLatin1String(label))
                return room.id;
        return 0;
    }

    // Inserts a guest with the given name and city and fixed other details: province MI, born in
    // Pavia, identity card AX123. The list columns and details show these. EXPECT rather than
    // ASSERT lets the test go on and return whatever id the insert left.
    int Guest(const QString& name, const QString& city)
    {
        GuestRecord guest;
        guest.name = name;
        guest.city = city;
        guest.province = QStringLiteral("MI");
        guest.country = QStringLiteral("Italia");
        guest.dateOfBirth = QDate(1980, 5, 4);
        guest.birthPlace = QStringLiteral("Pavia");
        guest.birthCountry = QStringLiteral("Italia");
        guest.documentType = QStringLiteral("Carta d'identità");
        guest.documentNumber = QStringLiteral("AX123");
        int id = 0;
        EXPECT_EQ(Db().InsertGuest(guest, id), kNoError);
        return id;
    }

    // Inserts the stay as an open check-in and returns its checkInId as it stands after the
    // insert.
    int OpenStay(CheckInRecord stay)
    {
        EXPECT_EQ(Db().InsertCheckIn(m_hotel, stay), kNoError) << Db().LastError().toStdString();
        return stay.checkInId;
    }

    // Inserts the stay, then closes it with a check-out by user 1 dated 1.4 days after the last
    // night's date. A last night of 3 March at midnight thus checks out on 4 March at 09:36.
    int ClosedStay(CheckInRecord stay)
    {
        EXPECT_EQ(Db().InsertCheckIn(m_hotel, stay), kNoError);
        stay.checkOutDate = stay.endDate.AddDays(1.4);
        stay.checkOutUserId = 1;
        EXPECT_EQ(Db().CloseCheckIn(m_hotel, stay), kNoError) << Db().LastError().toStdString();
        return stay.checkInId;
    }

    // A temporary folder serves as the hotel's documents folder; QTemporaryDir removes it and its
    // files when the fixture is destroyed.
    QTemporaryDir m_folder;
    int m_hotel = 0;
    // m_feature holds the id of the free sea view service and m_cot the id of the cot, which costs
    // 15.00.
    int m_feature = 0;
    int m_cot = 0;
    LodgixState m_state;
    RecordedNotices m_notices;
    // Filled by the windows' print actions in place of printing; the tests read its kind, list and
    // form.
    PrintRequest m_print;
    DeskWindowLinks m_links;
};

// Room 999 has no record in m_state.rooms, so its stay is not listed. The listed stay's last night
// is 3 March, and the departure column shows 4 March in the locale's short format.
TEST_P(DeskWindowsTest, CheckInListLeavesOutRemovedRoomsAndDepartsTheDayAfterTheLastNight)
{
    const int guest = Guest(QStringLiteral("Verdi Anna"), QStringLiteral("Milano"));
    OpenStay(Stay(RoomId("101"), OleDate(2026, 3, 1), OleDate(2026, 3, 3), {guest, 0, 0, 0}));
    OpenStay(Stay(999, OleDate(2026, 3, 1), OleDate(2026, 3, 3), {guest, 0, 0, 0}));  // a room gone
    for (int language : {1, 2}) {
        SetLanguage(language);
        CFrontDeskListDlg window(m_state, m_links, CFrontDeskListDlg::kCheckInList, 0);
        CSortListCtrl& list = window.List();
        ASSERT_EQ(list.ItemCount(), 1);
        EXPECT_EQ(list.ItemText(0, 0), QStringLiteral("101"));
        EXPECT_EQ(list.ItemText(0, 2), QLocale().toString(QDate(2026, 3, 4), QLocale::ShortFormat));
        EXPECT_EQ(list.ItemText(0, 3), QStringLiteral("Verdi Anna, Milano (MI)"));
        // Before a row is chosen only kAction is enabled. Choosing the row enables kSecond and
        // fills the details list with more than five lines.
        EXPECT_TRUE(Find<QPushButton>(window, CFrontDeskListDlg::kAction)->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(window, CFrontDeskListDlg::kSecond)->isEnabled());
        list.setCurrentItem(list.topLevelItem(0));
        EXPECT_TRUE(Find<QPushButton>(window, CFrontDeskListDlg::kSecond)->isEnabled());
        EXPECT_GT(Find<QListWidget>(window, CFrontDeskListDlg::kDetails)->count(), 5);
        CheckShown(window, QStringLiteral("list_checkin"));
        // OnAction fills m_print with the check-in list kind and a pointer to this window's list.
        window.OnAction();
        EXPECT_EQ(m_print.kind, kPrintCheckInList);
        EXPECT_EQ(m_print.list, &list);
    }
    // Leaves language 1 set, as the other tests expect.
    SetLanguage(1);
}

TEST_P(DeskWindowsTest, CheckOutListAsksForTheSelectedStaysDocument)
{
    const int guest = Guest(QStringLiteral("Neri Luca"), QStringLiteral("Roma"));
    // The stay's single night is the first of the current month. The window reads it only on
    // OnRefresh, which the first check below relies on.
    const QDate today = QDate::currentDate();
    const OleDate start = OleDate::FromDateTime(QDate(today.year(), today.month(), 1).startOfDay());
    CheckInRecord stay = Stay(RoomId("102"), start, start, {guest, 0, 0, 0});
    // The receipt's file name carries the year 2026 and the number 00003, which the details show
    // as "Numero: 3 / 2026".
    stay.documents[0] = {guest, QStringLiteral("Recv202600003.psx"), QStringLiteral("Contanti"), Money::FromCents(8000)};
    ClosedStay(stay);
    CFrontDeskListDlg window(m_state, m_links, CFrontDeskListDlg::kCheckOutList, 0);
    EXPECT_EQ(window.List().ItemCount(), 0) << "filled on \"Aggiorna\"";
    window.OnRefresh();
    ASSERT_EQ(window.List().ItemCount(), 1);
    window.List().setCurrentItem(window.List().topLevelItem(0));
    const QListWidget* details = Find<QListWidget>(window, CFrontDeskListDlg::kDetails);
    EXPECT_EQ(details->findItems(QStringLiteral("Numero: 3 / 2026"), Qt::MatchExactly).size(), 1);
    // OnSecond posts kPrintListedStay to the owner with a wParam of 0.
    window.OnSecond();
    ASSERT_FALSE(m_notices.seen.empty());
    EXPECT_EQ(m_notices.seen.back(), std::make_pair(DeskWindowLinks::kPrintListedStay, std::uint64_t{0}));
    CheckShown(window, QStringLiteral("list_checkout"));
    // kCancel posts kCloseWindows, which becomes the last notice recorded.
    Find<QPushButton>(window, CFrontDeskListDlg::kCancel)->click();
    EXPECT_EQ(m_notices.seen.back().first, DeskWindowLinks::kCloseWindows);
}

// In the details list the first document's labels have no suffix and the second document's labels
// end in 2. Five stay lines come before the documents and the two operator lines after them.
TEST_P(DeskWindowsTest, CheckOutListDetailsNumberOnlyTheLaterDocuments)
{
    const int guest = Guest(QStringLiteral("Neri Luca"), QStringLiteral("Roma"));
    CompanyRecord company;
    company.companyName = QStringLiteral("Viaggi S.r.l.");
    int companyId = 0;
    ASSERT_EQ(Db().InsertCompany(company, companyId), kNoError);
    const QDate today = QDate::currentDate();
    const OleDate start = OleDate::FromDateTime(QDate(today.year(), today.month(), 1).startOfDay());
    CheckInRecord stay = Stay(RoomId("102"), start, start, {guest, 0, 0, 0});
    stay.documents[0] = {guest, QStringLiteral("Recv202600003.psx"), QStringLiteral("Contanti"), Money::FromCents(8000)};
    // This invoice goes to the company; 1250 cents shows as 12.50, and its file name gives the
    // number 7 / 2026.
    stay.documents[1] = {companyId, QStringLiteral("Fatt202600007.psx"), QStringLiteral("Bonifico"),
                         Money::FromCents(1250)};
    ClosedStay(stay);
    CFrontDeskListDlg window(m_state, m_links, CFrontDeskListDlg::kCheckOutList, 0);
    window.OnRefresh();
    ASSERT_EQ(window.List().ItemCount(), 1);
    window.List().setCurrentItem(window.List().topLevelItem(0));
    const QListWidget* details = Find<QListWidget>(window, CFrontDeskListDlg::kDetails);
    QStringList lines;
    for (int i = 0; i < details->count(); ++i)
        lines << details->item(i)->text();
    const QStringList expected = {
        QStringLiteral("Cliente 1: Neri Luca"),
        QStringLiteral("Tipo documento: Ricevuta fiscale"),
        QStringLiteral("Numero: 3 / 2026"),
        QStringLiteral("Cliente: Neri Luca"),
        QStringLiteral("Importo: 80.00"),
        QStringLiteral("Metodo di pagamento: Contanti"),
        QStringLiteral("Tipo documento2: Fattura"),
        QStringLiteral("Numero2: 7 / 2026"),
        QStringLiteral("Azienda2: Viaggi S.r.l."),
        QStringLiteral("Importo2: 12.50"),
        QStringLiteral("Metodo di pagamento2: Bonifico"),
    };
    // 5 leading lines, 11 document lines and 2 operator lines make at least 18. On failure the
    // joined lines are printed to show what the window wrote.
    ASSERT_GE(lines.size(), 5 + expected.size() + 2) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.mid(5, expected.size()), expected) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Camera: 102"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Data di partenza: "))) << lines[4].toStdString();
    // Stay sets userId 1 and ClosedStay sets checkOutUserId 1, so both operator lines carry the
    // same name.
    const QString clerk = Db().GetOperatorName(1);
    EXPECT_EQ(lines.mid(5 + expected.size()), (QStringList{QStringLiteral("Operatore Check in: ") + clerk,
                                                           QStringLiteral("Operatore Check out: ") + clerk}));
}

TEST_P(DeskWindowsTest, BookingListShowsTheBookingsOfThePeriod)
{
    BookingRecord booking;
    booking.roomId = RoomId("103");
    booking.clientName = QStringLiteral("Gialli");
    booking.clientPhone = QStringLiteral("02 123");
    booking.clientAnnotation = QStringLiteral("Arrivo tardi");
    booking.startDate = OleDate::FromDateTime(QDate::currentDate().startOfDay());
    // The booking runs from today to two days later in room 103 and belongs to no group.
    booking.endDate = booking.startDate.AddDays(2);
    booking.userId = 1;
    ASSERT_EQ(Db().InsertBooking(m_hotel, booking), kNoError);
    CFrontDeskListDlg window(m_state, m_links, CFrontDeskListDlg::kBookingList, 0);
    window.OnRefresh();
    ASSERT_EQ(window.List().ItemCount(), 1);
    // Column 3 joins the client name with the phone in parentheses. Column 5 reads "Nessun gruppo"
    // because the booking has no group.
    EXPECT_EQ(window.List().ItemText(0, 3), QStringLiteral("Gialli (02 123)"));
    EXPECT_EQ(window.List().ItemText(0, 5), QStringLiteral("Nessun gruppo"));
    CheckShown(window, QStringLiteral("list_bookings"));
}

TEST_P(DeskWindowsTest, PoliceFormsAreGeneratedListedAndOpened)
{
    // An empty house: the form holds no entry.
    {
        // The window is opened to issue form number 7 while no guest is staying.
        CFrontDeskListDlg window(m_state, m_links, CFrontDeskListDlg::kNewPoliceForm, 7);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Scheda di pubblica sicurezza n. 7"));
        // The confirmation box is answered Yes, so OnAction issues the form.
        ModalAnswerer yes([](QDialog* box) { PressButton(box, QMessageBox::Yes); });
        window.OnAction();
        // The form is saved in the documents folder under today's name for number 7, and it holds
        // no entries.
        const QString file = m_folder.filePath(PoliceFormFileName(QDate::currentDate(), 7));
        PoliceForm form;
        ASSERT_TRUE(LoadPoliceForms(form, file));
        EXPECT_TRUE(form.entries.empty());
        // After issuing, the window moves on to number 8 and retitles itself. It hands the issued
        // form, number 7, to m_print.
        EXPECT_EQ(window.FormNumber(), 8);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Scheda di pubblica sicurezza n. 8"));
        EXPECT_EQ(m_print.kind, kPrintPoliceForm);
        ASSERT_TRUE(m_print.policeForm);
        EXPECT_EQ(m_print.policeForm->number, 7);
    }
    const int guest = Guest(QStringLiteral("Bruni Carla"), QStringLiteral("Lodi"));
    // The same guest fills two of the four guest slots. Each filled slot becomes a row, so the new
    // form lists two entries.
    OpenStay(Stay(RoomId("104"), OleDate(2026, 3, 1), OleDate(2026, 3, 3), {guest, guest, 0, 0}));
    CFrontDeskListDlg generate(m_state, m_links, CFrontDeskListDlg::kNewPoliceForm, 8);
    ASSERT_EQ(generate.List().ItemCount(), 2);
    // Column 2 shows the birth place and birth country; column 4 shows the document type and
    // number.
    EXPECT_EQ(generate.List().ItemText(0, 2), QStringLiteral("Pavia, Italia"));
    EXPECT_EQ(generate.List().ItemText(0, 4), QStringLiteral("Carta d'identità N. AX123"));
    CheckShown(generate, QStringLiteral("list_police_new"));

    // Issued forms of the month: the one of the period's last day is listed, a name one longer is not.
    const QDate last = QDate::currentDate();
    // Form 9 has two entries, and only the first one's name is set; the opened form later shows
    // that name in its first row.
    PoliceForm two;
    two.issued = OleDate::Now();
    two.operatorId = 1;
    two.entries.resize(2);
    two.entries[0].name = QStringLiteral("Bruni Carla");
    ASSERT_TRUE(SavePoliceForms(two, m_folder.filePath(PoliceFormFileName(last, 9))));
    // This name is built by hand: "PS", today's date as yyyyMMdd, then "000010" and ".psx".
    ASSERT_TRUE(SavePoliceForms(two, m_folder.filePath(QStringLiteral("PS") + last.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000010.psx"))));
    CFrontDeskListDlg list(m_state, m_links, CFrontDeskListDlg::kPoliceFormList, 10);
    list.OnRefresh();
    // The listed forms are number 7, issued above, and number 9. On failure the folder's listing
    // is printed.
    ASSERT_EQ(list.List().ItemCount(), 2) << QDir(m_folder.path()).entryList().join(u' ').toStdString();  // 7, 9
    EXPECT_FALSE(Find<QPushButton>(list, CFrontDeskListDlg::kAction)->isEnabled());
    CheckShown(list, QStringLiteral("list_police_issued"));
    // Selecting the row whose column 1 reads "9" enables kAction. OnAction then switches the
    // window to kOpenedPoliceForm, showing that form's two entries.
    list.List().setCurrentItem(list.List().findItems(QStringLiteral("9"), Qt::MatchExactly, 1).constFirst());
    EXPECT_TRUE(Find<QPushButton>(list, CFrontDeskListDlg::kAction)->isEnabled());
    list.OnAction();
    EXPECT_EQ(list.CurrentMode(), CFrontDeskListDlg::kOpenedPoliceForm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Scheda di pubblica sicurezza n. 9"));
    ASSERT_EQ(list.List().ItemCount(), 2);
    EXPECT_EQ(list.List().ItemText(0, 0), QStringLiteral("Bruni Carla"));
    CheckShown(list, QStringLiteral("list_police_opened"));
}

// A police form is numbered and issued in the hotel's documents folder as it is when the clerk confirms:
// the server's share may drop, or come back, while the window is open. Dropped (the empty mount point at
// the folder's path), nothing is issued there and the clerk is told why; back after the window offered
// the mount point's number, the form takes the next number of the hotel's series, not a number issued on
// an earlier day.
TEST_P(DeskWindowsTest, APoliceFormIsNumberedAndIssuedOnlyInTheHotelsDocumentsFolder)
{
    // share is the documents folder itself, the folder m_state.dataFolder points to.
    const QString share = m_folder.path();
    const QDate yesterday = QDate::currentDate().addDays(-1);
    PoliceForm earlier;
    earlier.issued = OleDate::Now();
    earlier.operatorId = 1;
    // Forms 1 to 3 dated yesterday start the hotel's series, so the second block expects today's
    // form to be number 4.
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(SavePoliceForms(earlier, m_folder.filePath(PoliceFormFileName(yesterday, n))));
    // This sorted listing is compared after the folder comes back, to show that the dropped
    // attempt wrote nothing into the real folder.
    const QStringList before = QDir(share).entryList(QDir::Files, QDir::Name);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString away = elsewhere.filePath(QStringLiteral("share"));
    // drop moves the real folder away and leaves an empty directory at its path, standing for an
    // unmounted share's mount point. back removes that directory and moves the folder back. Each
    // returns false if a step fails.
    const auto drop = [&] { return QDir().rename(share, away) && QDir().mkdir(share); };
    const auto back = [&] { return QDir().rmdir(share) && QDir().rename(away, share); };
    {
        SCOPED_TRACE("the share drops while the window is open");
        CFrontDeskListDlg window(m_state, m_links, CFrontDeskListDlg::kNewPoliceForm, NextPoliceFormNumber(share));
        ASSERT_TRUE(drop());
        // ModalScript answers Yes to the confirmation and Ok to the message after it, and records
        // each box's text.
        ModalScript answers({ModalScript::Yes(), ModalScript::Ok()});
        window.OnAction();
        // The empty directory must stay empty, hidden entries included, so no form is created at
        // the mount point.
        EXPECT_TRUE(QDir(share).isEmpty()) << QDir(share).entryList(QDir::AllEntries | QDir::Hidden).join(u' ').toStdString();
        ASSERT_EQ(answers.Boxes().size(), 2) << answers.Boxes().join(u'|').toStdString();
        // The second box names the settings file, which the directory at the share's path lacks
        // while the folder is dropped.
        EXPECT_TRUE(answers.Boxes()[1].contains(QLatin1String(kSettingsFileName))) << answers.Boxes()[1].toStdString();
        EXPECT_NE(m_print.kind, kPrintPoliceForm);
        ASSERT_TRUE(back());
        EXPECT_EQ(QDir(share).entryList(QDir::Files, QDir::Name), before);
    }
    {
        SCOPED_TRACE("the share comes back while the window is open");
        ASSERT_TRUE(drop());
        // Here the window is built while the folder is dropped, so its offered number comes from
        // the empty directory. The folder is back before the clerk confirms.
        CFrontDeskListDlg window(m_state, m_links, CFrontDeskListDlg::kNewPoliceForm, NextPoliceFormNumber(share));
        ASSERT_TRUE(back());
        ModalScript answers({ModalScript::Yes()});
        window.OnAction();
        // Only the confirmation appears. The form is issued as number 4, after yesterday's 1 to 3,
        // with no form 1 written for today, and the window then offers 5.
        EXPECT_EQ(answers.Boxes().size(), 1) << answers.Boxes().join(u'|').toStdString();
        EXPECT_TRUE(QFile::exists(m_folder.filePath(PoliceFormFileName(QDate::currentDate(), 4))));
        EXPECT_FALSE(QFile::exists(m_folder.filePath(PoliceFormFileName(QDate::currentDate(), 1))));
        EXPECT_EQ(window.FormNumber(), 5);
    }
}

TEST_P(DeskWindowsTest, StatisticsOfDaysPerCustomerSortedWithTheirTotal)
{
    // With no stays, OnStart leaves the list empty and both print and save disabled.
    CStatisticsDlg empty(m_state, m_links);
    empty.OnStart();
    EXPECT_EQ(empty.List().ItemCount(), 0);
    EXPECT_FALSE(Find<QPushButton>(empty, CStatisticsDlg::kPrint)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(empty, CStatisticsDlg::kSave)->isEnabled());

    const int anna = Guest(QStringLiteral("Verdi Anna"), QStringLiteral("Milano"));
    const int luca = Guest(QStringLiteral("Neri Luca"), QStringLiteral("Roma"));
    const QDate today = QDate::currentDate();
    const OleDate start = OleDate::FromDateTime(QDate(today.year(), 1, 1).startOfDay());
    // Anna and Luca share 101 for three nights from 1 January; Luca then has one more night alone
    // in 102. That gives 4 days for Luca, 3 for Anna and 7 in all.
    ClosedStay(Stay(RoomId("101"), start, start.AddDays(2), {anna, luca, 0, 0}));
    ClosedStay(Stay(RoomId("102"), start, start, {luca, 0, 0, 0}));
    int exported = 0;
    // The Save button hands the list to m_links.exportList. Counting the calls shows one export
    // per language.
    m_links.exportList = [&](QWidget*, const CSortListCtrl&) { ++exported; };
    for (int language : {1, 2}) {
        SetLanguage(language);
        CStatisticsDlg window(m_state, m_links);
        window.OnStart();
        CSortListCtrl& list = window.List();
        ASSERT_EQ(list.ItemCount(), 4);
        // Luca's row comes first with 4 days. His share is 4 of 7, which gives 57.14%.
        EXPECT_EQ(list.ItemText(0, 0), QStringLiteral("Neri Luca, Roma (MI)")) << "4 days first";
        EXPECT_EQ(list.ItemText(0, 1), QStringLiteral("4"));
        EXPECT_EQ(list.ItemText(0, 2), QStringLiteral("2.00"));
        EXPECT_EQ(list.ItemText(0, 3), QStringLiteral("57.14%"));
        // The fourth row is the total, labelled in the window's language, with 7.00 = 4 + 3 days.
        EXPECT_EQ(list.ItemText(3, 0), language == 2 ? QStringLiteral("TOTAL") : QStringLiteral("TOTALE"));
        EXPECT_EQ(list.ItemText(3, 1), QStringLiteral("7.00"));
        CheckShown(window, QStringLiteral("statistics"));
        // Print fills m_print with the statistics kind.
        Find<QPushButton>(window, CStatisticsDlg::kPrint)->click();
        EXPECT_EQ(m_print.kind, kPrintStatistics);
        Find<QPushButton>(window, CStatisticsDlg::kSave)->click();
    }
    EXPECT_EQ(exported, 2);
    SetLanguage(1);
}

TEST_P(DeskWindowsTest, StaysThatCannotBeReadAreToldNotShownAsAnEmptyPeriod)
{
    // Renaming the stays table makes the statistics query fail. It is renamed back before any
    // assertion, so a failing ASSERT cannot leave the table renamed for the later tests.
    const QString stays = HotelTableName(HotelTable::kRoomCheckIn, m_hotel);
    // run executes a statement through OpenRecordset and closes the recordset at once; here it
    // carries the two ALTER TABLE statements.
    const auto run = [this](const QString& sql) {
        ASSERT_EQ(Db().OpenRecordset(sql), kNoError) << Db().LastError().toStdString();
        Db().CloseRecordset();
    };
    CStatisticsDlg window(m_state, m_links);
    run(QStringLiteral("ALTER TABLE %1 RENAME TO %1_away").arg(stays));
    // Records the message boxes shown while it exists.
    MessageBoxRecorder boxes;
    window.OnStart();
    run(QStringLiteral("ALTER TABLE %1_away RENAME TO %1").arg(stays));
    // One error box appears, titled "Lodgix" with the query error text. The list stays empty with
    // print disabled.
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].title, QStringLiteral("Lodgix"));
    EXPECT_EQ(boxes.Seen()[0].text, QStringLiteral("Errore esecuzione query database"));
    EXPECT_EQ(window.List().ItemCount(), 0);
    EXPECT_FALSE(Find<QPushButton>(window, CStatisticsDlg::kPrint)->isEnabled());
}

TEST_P(DeskWindowsTest, GroupSearchFindsFreeRoomsThatMeetItsConditions)
{
    const int guest = Guest(QStringLiteral("Verdi Anna"), QStringLiteral("Milano"));
    // The period's first night is ten days ahead and its last night two days after that.
    const OleDate first = OleDate::FromDateTime(QDate::currentDate().addDays(10).startOfDay());
    GroupSearchRecord search;
    search.firstNight = first;
    search.lastNight = first.AddDays(2);
    // 101 left the morning of the first night's day before: free. 102 checked out on a night of the period.
    ClosedStay(Stay(RoomId("101"), first.AddDays(-3), first.AddDays(-1), {guest, 0, 0, 0}));
    // 102's single night is the period's second, so 102 is taken.
    ClosedStay(Stay(RoomId("102"), first.AddDays(1), first.AddDays(1), {guest, 0, 0, 0}));
    search.wantedIds = {m_feature};
    // Only the first roomCount rooms of m_state.rooms are considered, as the call with 3 below
    // shows. A room must be free over the period and offer every wanted id.
    std::vector<RoomRecord> rooms = GroupBookingRooms(*m_state.database, m_hotel, m_state.rooms, m_state.roomCount, search);
    ASSERT_EQ(rooms.size(), 2u);  // 101 and 104 have the sea view; 102 is taken
    EXPECT_EQ(rooms[0].label, QStringLiteral("101"));
    EXPECT_EQ(rooms[1].label, QStringLiteral("104"));
    // The PBXs serve three rooms: the fourth is not in use and is not offered.
    rooms = GroupBookingRooms(*m_state.database, m_hotel, m_state.rooms, 3, search);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].label, QStringLiteral("101"));

    // Requiring exactly 2 bedrooms keeps 101 and drops 104, which has 1.
    search.bedsComparison = GroupSearchRecord::kEqual;
    search.beds = 2;
    rooms = GroupBookingRooms(*m_state.database, m_hotel, m_state.rooms, m_state.roomCount, search);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].label, QStringLiteral("101"));

    search.wantedIds = {m_feature, m_cot};
    const std::vector<ServiceRecord> services = GroupBookingServices(*m_state.database, search);
    ASSERT_EQ(services.size(), 1u) << "a feature costs nothing: it filters and is not stored";
    EXPECT_EQ(services[0].id, m_cot);
    // BookGroup books the chosen room with the priced services under a new group. The group is
    // named "Gita", with contact "333" and treatment "Mezza pensione". One room gives one booking,
    // whose group counts one room.
    ASSERT_EQ(BookGroup(*m_state.database, m_hotel, 1, search, rooms, services, QStringLiteral("Gita"),
                        QStringLiteral("333"), QString(), QStringLiteral("Mezza pensione")),
              kNoError);
    std::vector<BookingRecord> bookings;
    ASSERT_EQ(Db().LoadBookings(m_hotel, CHotelDatabase::kAllRooms, bookings), kNoError);
    ASSERT_EQ(bookings.size(), 1u);
    EXPECT_EQ(bookings[0].roomId, RoomId("101"));
    EXPECT_EQ(bookings[0].serviceCount, 1);
    EXPECT_EQ(bookings[0].services[0], m_cot);
    GroupRecord group;
    ASSERT_EQ(Db().LoadGroup(bookings[0].groupId, group), kNoError);
    EXPECT_EQ(group.name, QStringLiteral("Gita"));
    EXPECT_EQ(group.roomCount, 1);
}

TEST_P(DeskWindowsTest, GroupDialogs)
{
    for (int language : {1, 2}) {
        SetLanguage(language);
        GroupSearchRecord search;
        CGroupBookingDlg dialog(search, m_state.database.get());
        // A blank search shows quality 3, disabled, and 2 beds. The feature list is filled from
        // the database's services.
        EXPECT_FALSE(Find<QLineEdit>(dialog, CGroupBookingDlg::kQuality)->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(dialog, CGroupBookingDlg::kQuality)->text(), QStringLiteral("3"));
        EXPECT_EQ(Find<QLineEdit>(dialog, CGroupBookingDlg::kBeds)->text(), QStringLiteral("2"));
        EXPECT_GT(Find<QTreeWidget>(dialog, CGroupBookingDlg::kFeatures)->topLevelItemCount(), 0);
        CheckShown(dialog, QStringLiteral("group_search"));
        // A first night of yesterday is refused with a box, and the dialog is not accepted. A
        // first night of today passes.
        Find<QDateEdit>(dialog, CGroupBookingDlg::kFirstNight)->setDate(QDate::currentDate().addDays(-1));
        ModalAnswerer refusal([](QDialog* box) { box->reject(); });
        dialog.OnOk();
        EXPECT_EQ(refusal.Count(), 1) << "yesterday is refused";
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        Find<QDateEdit>(dialog, CGroupBookingDlg::kFirstNight)->setDate(QDate::currentDate());
        dialog.OnOk();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Accepting with no feature ticked leaves wantedIds empty, and the last night defaults to
        // the first.
        EXPECT_TRUE(search.wantedIds.empty()) << "nothing ticked: no ids";
        EXPECT_EQ(search.lastNight, search.firstNight);
    }
    SetLanguage(1);
    // Five rooms are listed: the hotel's four and a copy of 101 labelled 105. rooms is passed by
    // reference, and after booking it holds only the ticked rooms.
    std::vector<RoomRecord> rooms = m_state.rooms;
    rooms.push_back(rooms.front());
    rooms.back().label = QStringLiteral("105");
    int priced = 0;
    // The callback fills one price per listed room, 50.00 plus 10.00 per treatment index, and
    // counts its calls.
    CRoomSelectDlg choice(rooms, [&](int treatment, std::vector<Money>& prices) {
        ++priced;
        prices.assign(rooms.size(), Money::FromCents(5000 + treatment * 1000));
        return true;
    });
    auto list = Find<QTreeWidget>(choice, CRoomSelectDlg::kRooms);
    ASSERT_EQ(list->topLevelItemCount(), 5);
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("50.00"));
    auto book = Find<QPushButton>(choice, CRoomSelectDlg::kBook);
    EXPECT_FALSE(book->isEnabled());
    // Rows 1 and 3 are ticked. The count of selected rooms is updated through a posted event, so
    // events are processed before it is checked.
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    list->topLevelItem(3)->setCheckState(0, Qt::Checked);
    QApplication::processEvents();  // the posted recount
    EXPECT_TRUE(book->isEnabled());
    EXPECT_EQ(Find<QLabel>(choice, CRoomSelectDlg::kSelectedLabel)->text(), QStringLiteral("Camere selezionate: 2"));
    auto treatment = Find<QComboBox>(choice, CRoomSelectDlg::kTreatment);
    // Index 2 prices every room at 70.00 in one callback call, on top of the one made at
    // construction.
    treatment->setCurrentIndex(2);
    choice.OnTreatmentChosen();
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("70.00"));
    EXPECT_EQ(priced, 2) << "the list is priced at once, not room by room";
    EXPECT_FALSE(book->isEnabled()) << "a new price waits for the next click";
    EXPECT_EQ(Find<QLineEdit>(choice, CRoomSelectDlg::kTreatmentText)->text(), QStringLiteral("Mezza pensione"));
    CheckShown(choice, QStringLiteral("group_rooms"));
    {
        // With name and contact empty, OnBook shows one box, answered by rejection, and books
        // nothing.
        ModalAnswerer missing([](QDialog* box) { box->reject(); });
        choice.OnBook();
        EXPECT_EQ(missing.Count(), 1) << "name and contact are required";
    }
    Find<QLineEdit>(choice, CRoomSelectDlg::kName)->setText(QStringLiteral("Gita"));
    Find<QLineEdit>(choice, CRoomSelectDlg::kContact)->setText(QStringLiteral("333"));
    // After the Yes, the dialog is accepted and rooms is narrowed to the ticked rows in list
    // order: m_state.rooms[1] and m_state.rooms[3].
    ModalAnswerer yes([](QDialog* box) { PressButton(box, QMessageBox::Yes); });
    choice.OnBook();
    EXPECT_EQ(choice.result(), QDialog::Accepted);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].id, m_state.rooms[1].id);
    EXPECT_EQ(rooms[1].id, m_state.rooms[3].id);
    // Only language 2 is shown here, with no price callback. It saves under the same name as the
    // language 1 picture above, with its own language suffix.
    for (int language : {2}) {
        SetLanguage(language);
        std::vector<RoomRecord> again = m_state.rooms;
        CRoomSelectDlg shown(again, {});
        CheckShown(shown, QStringLiteral("group_rooms"));
    }
    SetLanguage(1);
}

TEST_P(DeskWindowsTest, ViewOpensItsWindowsOneAtATimeAndPrintsThroughThePreview)
{
    // The settings are saved into the documents folder first; the last block reads them back to
    // check the applied change.
    m_state.settingsFile = m_folder.filePath(QStringLiteral("LodgixSettings.cfg"));
    SetDefaultPrintSettings(m_state.printSettings);
    ASSERT_TRUE(SaveSettings(m_state.settingsFile, m_state.printSettings, m_state.hotelSettings));
    CLodgixView view(m_state);
    // The command opens the list window in the kList slot of the view's modeless slots, in
    // check-in list mode.
    ASSERT_TRUE(RunCommand(view, 32798));  // "Lista check in"
    auto list = qobject_cast<CFrontDeskListDlg*>(view.WindowSlots().At(ModelessWindowSlots::kList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CurrentMode(), CFrontDeskListDlg::kCheckInList);
    ASSERT_TRUE(RunCommand(view, 32812));  // a window is open: no statistics
    EXPECT_FALSE(view.WindowSlots().IsOpen(ModelessWindowSlots::kStatistics));
    // Cancel's notice reaches the view through the event loop, so events are processed before the
    // slots are checked.
    Find<QPushButton>(*list, CFrontDeskListDlg::kCancel)->click();  // WM_USER+101 to the view
    QApplication::processEvents();
    EXPECT_FALSE(view.WindowSlots().AnyOpen());
    ASSERT_TRUE(RunCommand(view, 32812));
    EXPECT_TRUE(view.WindowSlots().IsOpen(ModelessWindowSlots::kStatistics));
    // Closes the statistics window so the later commands start with no modeless window open.
    view.CloseModelessWindows();

    // Two documents: the first is previewed; closing the preview keeps the queue.
    QStringList names;
    for (int number : {1, 2}) {
        DocumentRecord document;
        document.issued = OleDate::Now();
        document.number = QStringLiteral("%1 / 2026").arg(number);
        // Each name is "Recv2026" followed by a five-digit number, so 1 gives "Recv202600001.psx".
        names << QStringLiteral("Recv2026%1.psx").arg(number, 5, 10, QChar(u'0'));
        ASSERT_TRUE(SaveDocumentFile(document, m_folder.filePath(names.back())));
    }
    int previews = 0;
    {
        // Every dialog is rejected, and only print previews are counted.
        ModalAnswerer closer([&](QDialog* dialog) {
            if (qobject_cast<QPrintPreviewDialog*>(dialog))
                ++previews;
            dialog->reject();
        });
        // PrintDocuments previews the first name. Rejecting the preview leaves both names queued
        // and the first document loaded in the buffer.
        view.Printing().PrintDocuments(names);
        QApplication::processEvents();
    }
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(view.Printing().Queue(), names);
    EXPECT_EQ(view.Printing().DocumentBuffer().number, QStringLiteral("1 / 2026"));

    // "Opzioni di stampa": the accepted record is the program's and its settings file's.
    {
        // The answerer acts only on the options dialog: it writes "31" into field 1133 and
        // applies.
        ModalAnswerer apply([](QDialog* dialog) {
            if (auto options = qobject_cast<CPrintSettingsDlg*>(dialog)) {
                Find<QLineEdit>(*options, 1133)->setText(QStringLiteral("31"));
                options->OnApply();
            }
        });
        ASSERT_TRUE(RunCommand(view, 32796));
    }
    EXPECT_EQ(m_state.printSettings.topMargin, 31);
    PrintSettings stored;
    HotelSettings hotel;
    // LoadSettings returns 1 for this file, and the stored top margin is 31, like the state's.
    ASSERT_EQ(LoadSettings(m_state.settingsFile, stored, hotel), 1);
    EXPECT_EQ(stored.topMargin, 31);
}

// Runs each DeskWindowsTest test on each database backend, the backends named at the top of the
// file.
INSTANTIATE_DB_TEST(DeskWindowsTest);

}  // namespace
}  // namespace lodgix
