// The statistics mode of the view on a real call log: the ten views, their lists and charts, the group
// errors, group ids past one byte, and the extension-groups command.
#include "callstatistics.h"
#include "chartcontrol.h"
#include "dbtest.h"
#include "grouptesting.h"
#include "language.h"
#include "pbxinitialization.h"
#include "pbxtables.h"
#include "ratingdatabase.h"
#include "ratinglist.h"
#include "ratingtestdata.h"
#include "testcallrecords.h"
#include "valuxaview.h"
#include "viewtesting.h"
#include "waitfor.h"
#include "widgettesting.h"

#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>

namespace {

// PBX 0 takes every call Store writes and every group AddGroup adds; PBX 1 has no groups of its
// own and owns the 300 filler groups of one test.
constexpr int kPulsePbx = 0;
constexpr int kTimingPbx = 1;
// Written into PBX 0's initialization block in SetUp; the index right after the last extension, 8,
// is the all-extensions item, so Analyse with 8 asks for all of them.
constexpr int kPulseExtensions = 8;
// As with extensions, the index after the last line, 4, is the all-lines item.
constexpr int kPulseLines = 4;
// The rows one extension, line or group takes in a cost list: one per call type, then the last,
// "Altre", where every call the checks below look at lands.
constexpr int kCostRows = CallStatistics::kCostRows;
constexpr int kOtherRow = kCostRows - 1;
// Every call is stored on this day, and the statistics window runs from it to the next day.
const OleDate kDay(2026, 12, 3);

class ViewStatisticsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // When DbTest skips a backend, the fixture stays unbuilt and nothing after this may touch
        // it.
        if (IsSkipped())
            return;
        // The expected titles, headings and number formats below are the Italian ones.
        SetLanguage(kLanguageItalian);
        // A fixed pulse cost and answer charge make costs checkable: 5 pulses over 2 calls cost 5
        // * kTestPulseCost + 2 * kTestAnswerCharge.
        TariffRecord& pulse = data.configuration.tariffs.tariffs[TariffTable::kPulseTariff];
        pulse.pulseCost = kTestPulseCost;
        pulse.answerCharge = kTestAnswerCharge;
        // catalog writes the logged calls; database is a second connection that the view and the
        // statistics read through, with the groups table the group analyses need.
        catalog = StartEngineDatabaseWithPbx(kPulsePbx, QStringLiteral("A"));
        ASSERT_EQ(catalog->InsertEngineConfiguration(kTimingPbx, QStringLiteral("B"), 0), kNoError);
        ASSERT_EQ(catalog->ConnectAndCreateSchema(kServer), kNoError);
        database = std::make_unique<CRatingDatabase>(Parameters());
        ASSERT_EQ(database->Connect(kServer), kNoError);
        ASSERT_EQ(database->CreateGroupsTable(), kNoError);
        // PBX 0 handles 12 extensions and found 8: the statistics know the 8.
        QByteArray initialization = TestInitialization(12, kPulseLines);
        initialization[PbxInitialization::kExtensionCountOffset] = kPulseExtensions;
        tables.SetPbx(kPulsePbx, QStringLiteral("A"), initialization, TestSystemConfiguration(false), {});
        // PBX 1 gets 5 extensions and 2 lines.
        SetTestPbx(tables, kTimingPbx, 5, 2, true);
        // Built once per test on the fixture's database, tables, configuration and call types;
        // each view MakeView builds is given a pointer to it.
        statistics = std::make_unique<CallStatistics>(*database, tables, data.configuration, callTypes);
        MakeView();
    }

    void TearDown() override
    {
        // The view goes first, while the database and statistics it was handed still exist; the
        // language and default locale then return to what a fresh test starts from.
        view.reset();
        SetLanguage(kLanguageItalian);
        QLocale::setDefault(QLocale::c());
    }

    void MakeView()
    {
        // Each call replaces the previous view, so EveryViewInBothLanguages gets one built in the
        // language set at that moment.
        view = std::make_unique<CValuxaView>(data.configuration, data.pbxs, data.tariffPictures, data.rulePictures,
                                             false);
        view->SetDatabase(database.get());
        view->SetStatistics(statistics.get());
        view->SetGroupLister(DatabaseGroupLister(*database));
        view->show();
        // The date window is written after the initial update, so it is one day, kDay to the next.
        view->OnInitialUpdate();
        view->m_statisticsStart = kDay;
        view->m_statisticsEnd = kDay.AddDays(1);
    }

    // An outgoing call of extension index `extension` of PBX 0, `minutes` after the day began.
    void Store(int extension, int minutes, quint32 pulses, const QString& number, int seconds = 65)
    {
        // The extension number is kFirstExtensionNumber plus the index; index 2 is titled INT. 12
        // below.
        ASSERT_EQ(catalog->InsertLoggedCall(kPulsePbx,
                                            PbxLogRecord(kDay.AddSeconds(minutes * 60), seconds, 1, pulses, 1, number),
                                            ViewFixtureData::kFirstExtensionNumber + extension),
                  kNoError);
    }

    std::int32_t AddGroup(const QString& name, int pbx, std::vector<int> members)
    {
        // Returns the id the database gave the group, which analyses 3 and 4 take as their
        // subject.
        return InsertTestGroup(*database, name, pbx, members);
    }

    // Shows an analysis with its subject (an index, or a group id for analyses 3 and 4) and runs it; the
    // texts of the boxes it shows are kept.
    void Analyse(int analysis, int pbx, int subject)
    {
        // Extension and line subjects are narrowed to a byte, while the group id is kept whole;
        // AGroupIdPastOneByteNamesItsOwnGroup relies on that.
        view->m_statisticsAnalysis = static_cast<std::uint8_t>(analysis);
        view->m_statisticsPbx = static_cast<std::uint8_t>(pbx);
        // Analyses 3 and 4 are the group views, 2 the line view, and 0 and 1 the extension views;
        // only the field its analysis reads is set.
        if (analysis >= 3)
            view->m_statisticsGroup = subject;
        else if (analysis == 2)
            view->m_statisticsLine = static_cast<std::uint8_t>(subject);
        else
            view->m_statisticsExtension = static_cast<std::uint8_t>(subject);
        view->ResetMode();
        view->SetViewMode(kStatisticsMode, analysis, 0);
        // Computing goes through Run, so a test reads both the filled list and the texts of any
        // boxes the computation opened.
        Run(CValuxaView::kComputeCommand);
    }

    void Run(int command)
    {
        // Only the boxes of this run are kept, while dialogs gathers names across every run of the
        // fixture.
        boxes.clear();
        // Every modal window is rejected as soon as it shows, so a command that opens one returns
        // instead of blocking the test; message boxes are kept by text, other dialogs by object
        // name.
        ModalAnswerer answerer([&](QDialog* shown) {
            if (auto box = qobject_cast<QMessageBox*>(shown))
                boxes.append(box->text());
            else
                dialogs.append(shown->objectName());
            shown->reject();
        });
        PostAndSettle(*view, command);
    }

    // The texts of one list row across all its columns, empty cells included.
    QStringList Row(int row) const
    {
        QStringList texts;
        for (int column = 0; column < view->List()->ColumnCount(); ++column)
            texts << view->List()->Text(row, column);
        return texts;
    }

    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < view->List()->RowCount(); ++row)
            texts << view->List()->Text(row, column);
        return texts;
    }

    ViewFixtureData data;
    PbxTables tables;
    // Built with its names in the language set at that time; EveryViewInBothLanguages rebuilds it
    // after each change of language.
    CallTypeTable callTypes = TestCallTypes();
    std::unique_ptr<CSqlDatabase> catalog;
    std::unique_ptr<CRatingDatabase> database;
    std::unique_ptr<CallStatistics> statistics;
    std::unique_ptr<CValuxaView> view;
    QStringList boxes;
    QStringList dialogs;
};

TEST_P(ViewStatisticsTest, OneExtensionsCostsByCallTypeWithTheTotal)
{
    // Only index 2's two calls count: 3 + 2 pulses over 2 calls and 65 + 125 = 190 seconds; index
    // 3's call stays out.
    Store(2, 10, 3, QStringLiteral("8001"));
    Store(2, 20, 2, QStringLiteral("8002"), 125);
    Store(3, 30, 4, QStringLiteral("8003"));  // another extension's call
    Analyse(0, kPulsePbx, 2);

    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(view->Title()->text(), QStringLiteral("Analisi dei costi INT. 12 (03/12/2026 : 04/12/2026)"));
    // The name comes first, then cost, average cost, cost share, total duration, average duration
    // and one more numeric column.
    ASSERT_EQ(view->List()->ColumnCount(), 7);
    EXPECT_EQ(view->List()->Heading(3), QStringLiteral("Costo %"));
    // One row per cost row, then an empty row, then the total.
    ASSERT_EQ(view->List()->RowCount(), kCostRows + 2);
    QStringList names;
    for (const RatingRule& type : callTypes.rules)
        names << type.name;
    EXPECT_EQ(Column(0).mid(0, kCostRows), names + QStringList{QStringLiteral("Altre")});

    // A call type without calls: zeros, and no label on its bar.
    EXPECT_EQ(Row(0).mid(1), (QStringList{"0.00", "0.00", "0.00", "0:00:00", "0:00:00", "0.00"}));
    // The average is cost / 2 over the two calls; 190 seconds prints as 0:03:10 and its half, 95
    // seconds, as 0:01:35.
    const double cost = 5 * kTestPulseCost + 2 * kTestAnswerCharge;
    const QStringList other = Row(kOtherRow);
    EXPECT_EQ(other[1], QString::asprintf("%0.2f", cost));
    EXPECT_EQ(other[2], QString::asprintf("%0.2f", cost / 2));
    // All the cost is in this row, so its share is 100.00 and the total row repeats its cost.
    EXPECT_EQ(other[3], QStringLiteral("100.00"));
    EXPECT_EQ(other[4], QStringLiteral("0:03:10"));
    EXPECT_EQ(other[5], QStringLiteral("0:01:35"));
    // The row between the types and the total holds seven empty texts.
    EXPECT_EQ(Row(kCostRows), QStringList(7));
    const QStringList total = Row(kCostRows + 1);
    EXPECT_EQ(total[0], QStringLiteral("TOTALE"));
    EXPECT_EQ(total[1], other[1]);
    EXPECT_EQ(total[4], QStringLiteral("0:03:10"));

    // The charts: values and labels in the user's decimal separator.
    CChartControl* chart1 = view->Chart1();
    // Chart 1 holds the costs and chart 2 the shares; only a row with a cost gets point labels.
    CChartControl* chart2 = view->Chart2();
    EXPECT_TRUE(chart2->isVisible());
    ASSERT_EQ(chart1->ColumnCount(), kCostRows);
    EXPECT_EQ(chart1->ColumnLabel(kOtherRow), QStringLiteral("Altre"));
    EXPECT_FALSE(chart1->PointLabelsShown(0));
    EXPECT_TRUE(chart1->PointLabelsShown(kOtherRow));
    // In Italian the label is the cost with a decimal comma, followed by the euro sign.
    EXPECT_EQ(chart1->PointLabel(0, kOtherRow), QString::asprintf("%0.2f", cost).replace(u'.', u',') + u'\u20AC');
    EXPECT_EQ(chart2->PointLabel(0, kOtherRow), QStringLiteral("100,0%"));
    EXPECT_FALSE(chart2->PointLabelsShown(1));
    // After a computed single-extension view, buttons 1009 and 1010 are on; GroupErrors checks
    // that 1009 is off when no group loads.
    EXPECT_TRUE(Button(*view, 1009)->isEnabled());
    EXPECT_TRUE(Button(*view, 1010)->isEnabled());
}

TEST_P(ViewStatisticsTest, CallsThatCostNothingShowNoShare)
{
    // Zero pulses give a cost of 0.00 even though an answer charge is set, so the total is zero
    // too.
    Store(1, 10, 0, QStringLiteral("8001"));
    Store(1, 20, 0, QStringLiteral("0612345678"));
    Analyse(0, kPulsePbx, 1);
    ASSERT_EQ(view->List()->RowCount(), kCostRows + 2);
    // With a zero total, every share prints 0.00 and no point on either chart gets a label.
    EXPECT_EQ(Column(3).mid(0, kCostRows), QStringList(kCostRows, QStringLiteral("0.00")));
    EXPECT_EQ(Row(kCostRows + 1)[1], QStringLiteral("0.00"));
    for (int type = 0; type < kCostRows; ++type) {
        EXPECT_FALSE(view->Chart1()->PointLabelsShown(type)) << type;
        EXPECT_FALSE(view->Chart2()->PointLabelsShown(type)) << type;
    }
}

TEST_P(ViewStatisticsTest, AllExtensionsAreTheDetectedOnesWithOneChart)
{
    // Indexes 0 and 7 make one call each: 3 + 2 pulses and 65 + 65 seconds.
    Store(0, 10, 3, QStringLiteral("8001"));
    Store(7, 20, 2, QStringLiteral("8002"));
    Analyse(0, kPulsePbx, kPulseExtensions);  // the item after the last extension

    EXPECT_EQ(view->Title()->text(), QStringLiteral("Analisi dei costi Tutti i derivati (03/12/2026 : 04/12/2026)"));
    EXPECT_EQ(view->List()->Heading(0), QStringLiteral("Derivato"));
    // kCostRows rows for each of the 8 detected extensions, not for the 12 the PBX handles, then
    // the empty row and the total.
    ASSERT_EQ(view->List()->RowCount(), kPulseExtensions * kCostRows + 2);
    // An extension column comes first here, so index 7's "Altre" row starts with INT. 17.
    EXPECT_EQ(Row(7 * kCostRows + kOtherRow).mid(0, 2), (QStringList{"INT. 17", "Altre"}));
    // Every column sits one place right of the single view, so the total cost is in column 2 and
    // the total duration, 130 seconds shown as 0:02:10, in column 5.
    const QStringList total = Row(kPulseExtensions * kCostRows + 1);
    EXPECT_EQ(total[0], QStringLiteral("TOTALE"));
    EXPECT_EQ(total[2], QString::asprintf("%0.2f", 5 * kTestPulseCost + 2 * kTestAnswerCharge));
    EXPECT_EQ(total[5], QStringLiteral("0:02:10"));
    // The all-extensions view draws one chart with a row per extension, and chart 2 is hidden.
    EXPECT_FALSE(view->Chart2()->isVisible());
    CChartControl* chart = view->Chart1();
    ASSERT_EQ(chart->RowCount(), kPulseExtensions);
    EXPECT_EQ(chart->RowLabel(7), QStringLiteral("INT. 17"));
    // Index 7's call is 2 pulses plus one answer charge.
    EXPECT_DOUBLE_EQ(chart->Value(7, kOtherRow), 2 * kTestPulseCost + kTestAnswerCharge);
    EXPECT_TRUE(chart->PointLabelsShown(0));
}

TEST_P(ViewStatisticsTest, EfficiencyAndLineViews)
{
    // One call of index 2, lasting 150 seconds.
    Store(2, 10, 3, QStringLiteral("8001"), 150);
    Analyse(1, kPulsePbx, 2);
    // The efficiency list has four columns and four direction rows, then the empty row and the
    // total.
    ASSERT_EQ(view->List()->ColumnCount(), 4);
    ASSERT_EQ(view->List()->RowCount(), 4 + 2);
    EXPECT_EQ(Column(0).mid(0, 4),
              (QStringList{"IN - Interne", "OUT - Interne", "IN - Esterne", "OUT - Esterne"}));
    // The call counts as OUT - Esterne: total and average are both 0:02:30, since it is the only
    // call, with a 100.00 share.
    EXPECT_EQ(Row(3).mid(1), (QStringList{"0:02:30", "0:02:30", "100.00"}));
    EXPECT_EQ(Row(5)[1], QStringLiteral("0:02:30"));
    // The chart is in minutes: 150 seconds is 2.50, printed with the Italian decimal comma.
    EXPECT_EQ(view->Chart1()->PointLabel(0, 3), QStringLiteral("2,50min"));
    EXPECT_EQ(view->Title()->text(), QStringLiteral("Analisi di efficienza INT. 12 (03/12/2026 : 04/12/2026)"));

    // All extensions: four rows for each detected extension.
    Analyse(1, kPulsePbx, kPulseExtensions);
    EXPECT_EQ(view->List()->RowCount(), kPulseExtensions * 4 + 2);
    // As in the cost view, the all view shifts the columns right by one, so the total duration is
    // in column 2.
    EXPECT_EQ(Row(kPulseExtensions * 4 + 1)[2], QStringLiteral("0:02:30"));
    EXPECT_FALSE(view->Chart1()->PointLabelsShown(3));

    // kPulseLines asks for all lines: kCostRows rows per line, and the chart rows are labelled per
    // line, index 0 as EXT. 1.
    Analyse(2, kPulsePbx, kPulseLines);
    EXPECT_EQ(view->List()->Heading(0), QStringLiteral("Linea"));
    EXPECT_EQ(view->List()->RowCount(), kPulseLines * kCostRows + 2);
    EXPECT_EQ(view->Chart1()->RowLabel(0), QStringLiteral("EXT. 1"));
    Analyse(2, kPulsePbx, 1);  // the line the call took
    // Line index 1 is titled EXT. 2, and all of its cost is in the "Altre" row.
    EXPECT_EQ(Row(kOtherRow)[3], QStringLiteral("100.00"));
    EXPECT_EQ(view->Title()->text(), QStringLiteral("Analisi dei costi EXT. 2 (03/12/2026 : 04/12/2026)"));
}

TEST_P(ViewStatisticsTest, GroupErrors)
{
    // A PBX without groups, in both all-groups views.
    for (const int analysis : {3, 4}) {
        // PBX 1 has no groups, so both group views show the box, an empty list and button 1009
        // off.
        Analyse(analysis, kTimingPbx, 0);
        EXPECT_EQ(boxes, QStringList{"Non ci sono gruppi impostati per il centralino selezionato"}) << analysis;
        EXPECT_EQ(view->List()->RowCount(), 0);
        EXPECT_FALSE(Button(*view, 1009)->isEnabled());
    }

    Store(1, 10, 3, QStringLiteral("8001"));
    AddGroup(QStringLiteral("Primo"), kPulsePbx, {1});
    // The middle of three groups has its member count set to 0 in the table directly, so it cannot
    // load while the groups around it can.
    const std::int32_t empty = AddGroup(QStringLiteral("Vuoto"), kPulsePbx, {2});
    AddGroup(QStringLiteral("Terzo"), kPulsePbx, {3});
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("UPDATE Groups SET NumElement=0 WHERE ID=%1").arg(empty)));
    for (const int analysis : {3, 4}) {
        // One group without members: the error, and nothing but the columns.
        Analyse(analysis, kPulsePbx, empty);
        EXPECT_EQ(boxes, QStringList{"Errore nel caricamento dei dati del gruppo"}) << analysis;
        EXPECT_EQ(view->List()->RowCount(), 0);
        EXPECT_GT(view->List()->ColumnCount(), 0);
        // All groups stop at it: the first group's rows stay, no total.
        Analyse(analysis, kPulsePbx, 0);
        EXPECT_EQ(boxes, QStringList{"Errore nel caricamento dei dati del gruppo"}) << analysis;
        const int rows = analysis == 3 ? kCostRows : 4;
        ASSERT_EQ(view->List()->RowCount(), rows) << analysis;
        EXPECT_EQ(Column(0), QStringList(rows, QStringLiteral("Primo")));
    }
}

TEST_P(ViewStatisticsTest, AGroupIdPastOneByteNamesItsOwnGroup)
{
    // Ids up to 300 on the other PBX, so that this PBX's group has an id that a byte cannot hold.
    ASSERT_TRUE(Catalog().Execute(
        GetParam() == DbBackend::kSqlite
            ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<300) "
                             "INSERT INTO Groups (GroupName,PBXIdentifier,NumElement,Index1) SELECT 'G'||i,1,1,0 FROM n")
            : QStringLiteral("INSERT INTO Groups (GroupName,PBXIdentifier,NumElement,Index1) "
                             "SELECT 'G'||i,1,1,0 FROM generate_series(1,300) AS n(i)")));
    // Only indexes 2 and 3 belong to the group, so its cost is 5 pulses and 2 answer charges over
    // 2 calls.
    Store(2, 10, 3, QStringLiteral("8001"));
    Store(3, 20, 2, QStringLiteral("8002"));
    Store(4, 30, 9, QStringLiteral("8003"));  // not a member
    const std::int32_t id = AddGroup(QStringLiteral("Vendite"), kPulsePbx, {2, 3});
    // Above 300 the id cannot fit in a byte; a non-zero low byte means a truncated id would point
    // at some other id, not at 0, the all-groups subject.
    ASSERT_GT(id, 300);
    ASSERT_NE(id & 0xFF, 0);

    // The all-groups view comes first so that the subject combo, 1012, lists every group with its
    // id as item data.
    Analyse(3, kPulsePbx, 0);
    QComboBox* subjects = Combo(*view, 1012);
    const int item = subjects->findText(QStringLiteral("Vendite"));
    ASSERT_GE(item, 0);
    EXPECT_EQ(subjects->itemData(item).toInt(), id);
    subjects->setCurrentIndex(item);
    // Picking the item the way a user does must store the whole id in the view, not its low byte.
    emit subjects->activated(item);
    EXPECT_EQ(view->m_statisticsGroup, id);
    // Run, not Analyse, which would overwrite the chosen group with its subject argument.
    Run(CValuxaView::kComputeCommand);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(view->Title()->text(), QStringLiteral("Analisi dei costi Vendite (03/12/2026 : 04/12/2026)"));
    ASSERT_EQ(view->List()->RowCount(), kCostRows + 2);
    EXPECT_EQ(Row(kOtherRow)[1], QString::asprintf("%0.2f", 5 * kTestPulseCost + 2 * kTestAnswerCharge));
    EXPECT_EQ(Row(kOtherRow)[2], QString::asprintf("%0.2f", (5 * kTestPulseCost + 2 * kTestAnswerCharge) / 2));
}

TEST_P(ViewStatisticsTest, TheGroupsCommandRebuildsOnlyTheStatistics)
{
    // An account view of index 1 is computed first, to compare against after the groups command.
    Store(1, 10, 3, QStringLiteral("8001"));
    view->m_accountPbx = kPulsePbx;
    view->m_accountExtension = 1;
    view->m_accountStart = kDay;
    view->m_accountEnd = kDay.AddDays(1);
    view->ResetMode();
    view->SetViewMode(kAccountMode, 1, kPulsePbx);
    Run(CValuxaView::kComputeCommand);
    const int rows = view->List()->RowCount();
    const QString title = view->Title()->text();
    ASSERT_GT(rows, 0);
    AddGroup(QStringLiteral("Nuovo gruppo"), kPulsePbx, {1});
    Run(CValuxaView::kExtensionGroupsCommand);
    // The command opens dialog "146", which the answerer rejects; in account mode the list and the
    // title stay as they were.
    EXPECT_EQ(dialogs, QStringList{"146"});
    EXPECT_EQ(view->mode(), kAccountMode);
    EXPECT_EQ(view->List()->RowCount(), rows);
    EXPECT_EQ(view->Title()->text(), title);

    Analyse(3, kPulsePbx, 0);
    QComboBox* subjects = Combo(*view, 1012);
    EXPECT_EQ(subjects->count(), 2);  // the group and "Tutti i gruppi"
    // In statistics mode the same command refills the group combo, now with one more item, and
    // clears the computed list.
    AddGroup(QStringLiteral("Altro gruppo"), kPulsePbx, {2});
    Run(CValuxaView::kExtensionGroupsCommand);
    EXPECT_EQ(view->mode(), kStatisticsMode);
    EXPECT_EQ(subjects->count(), 3);
    EXPECT_EQ(view->List()->RowCount(), 0);
}

// The tests of one backend only.
class ViewStatisticsSqliteTest : public ViewStatisticsTest {};

// Every statistics view in both languages, pictured; the English ones keep no Italian heading or name.
TEST_P(ViewStatisticsSqliteTest, EveryViewInBothLanguages)
{
    // Index e makes e % 3 + 1 calls, at minute 10e + call, with 1 + call + e pulses, 60 + 30 *
    // call seconds and the number (e + call) % 5; for example, index 2 makes three calls at
    // minutes 20 to 22 with 3, 4 and 5 pulses.
    for (int extension = 0; extension < kPulseExtensions; ++extension)
        for (int call = 0; call <= extension % 3; ++call)
            Store(extension, 10 * extension + call,
                  static_cast<quint32>(1 + call + extension),
                  QStringList{"0044123456", "0612345678", "021234567", "3471234567", "8001"}[(extension + call) % 5],
                  60 + 30 * call);
    // Two groups, so the all-groups views list more than one.
    const std::int32_t group = AddGroup(QStringLiteral("Vendite"), kPulsePbx, {1, 2, 3});
    AddGroup(QStringLiteral("Amministrazione"), kPulsePbx, {4, 5});
    struct View {
        int analysis;
        int subject;
        bool all;
        const char* name;
    };
    // Each view with its subject: an index, the all item (kPulseExtensions or kPulseLines), or a
    // group id, with 0 standing for all groups.
    const View views[] = {{0, 2, false, "cost_extension"},       {0, kPulseExtensions, true, "cost_all_extensions"},
                          {1, 2, false, "efficiency_extension"}, {1, kPulseExtensions, true, "efficiency_all_extensions"},
                          {2, 1, false, "cost_line"},            {2, kPulseLines, true, "cost_all_lines"},
                          {3, group, false, "cost_group"},       {3, 0, true, "cost_all_groups"},
                          {4, group, false, "efficiency_group"}, {4, 0, true, "efficiency_all_groups"}};
    for (const int language : {kLanguageItalian, kLanguageEnglish}) {
        SetLanguage(language);
        callTypes = TestCallTypes();  // named in the language, as the program builds them at start
        // A new view per language, built with that language's texts.
        MakeView();
        const QString suffix = language == kLanguageEnglish ? QStringLiteral("_en") : QStringLiteral("_it");
        for (const View& shown : views) {
            Analyse(shown.analysis, kPulsePbx, shown.subject);
            // Every view must compute without a box and show rows.
            EXPECT_TRUE(boxes.isEmpty()) << shown.name;
            EXPECT_GT(view->List()->RowCount(), 0) << shown.name;
            SaveScreenshot(*view, QStringLiteral("rating_statistics_") + QLatin1StringView(shown.name) + suffix);
            if (language == kLanguageEnglish) {
                const QString title = view->Title()->text();
                EXPECT_TRUE(title.startsWith(QStringLiteral("Cost analysis")) ||
                            title.startsWith(QStringLiteral("Efficiency analysis")))
                    << title.toStdString();
                // In English neither the Italian total label nor the name "Altre" may show; in all
                // views the type names sit in column 1, after the subject column.
                EXPECT_FALSE(Column(0).contains(QStringLiteral("TOTALE"))) << shown.name;
                EXPECT_FALSE(Column(shown.all ? 1 : 0)
                                 .contains(QStringLiteral("Altre")))
                    << shown.name;
                // The first chart label must use the English decimal point.
                EXPECT_EQ(view->Chart1()->PointLabel(0, 0).contains(u','), false) << shown.name;
            }
        }
    }
}

// This fixture runs on every backend the macro covers; the screenshot test runs on SQLite only.
INSTANTIATE_DB_TEST(ViewStatisticsTest);
INSTANTIATE_DB_TEST_ON(ViewStatisticsSqliteTest, DbBackend::kSqlite);

}  // namespace
