/*
 * Checks how the database fills RowList tables for lists and combos: guests, companies, operators,
 * room features, optional and client services, and agreements. Each Fill reports kFilled or
 * kFillFailed, except FillClientServiceCombo, which returns a bool. Each row's itemData is set to
 * the record's id. The guest and operator lists leave deleted records out. The guest list and the
 * convention list and combo drop rows the caller had seeded, while the client-service combo keeps
 * the caller's first row. SetUp ensures the operators table and the master tables, from which the
 * features and the Internet access service come without any insert here.
 */
#include "hoteldbtest.h"
#include "rowlist.h"

#include <QLocale>

namespace lodgix {
namespace {

class HotelListsTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (!IsSkipped()) {
            ASSERT_EQ(Db().EnsureGlobalTable(HotelTable::kOperators), kNoError);
            ASSERT_EQ(CreateMasterTables(Db()), kNoError);
        }
    }

    // Collects one column's text from every row, top to bottom.
    static QStringList Column(const RowList& rows, qsizetype column)
    {
        QStringList texts;
        for (qsizetype row = 0; row < rows.Count(); ++row)
            texts << rows.Text(row, column);
        return texts;
    }
};

TEST_P(HotelListsTest, GuestsAreListedByNameWithTheirBirthDayAsADate)
{
    GuestRecord guest;
    guest.name = QStringLiteral("Zeno");
    guest.address = QStringLiteral("Via Verdi 1");
    guest.issuedBy = QStringLiteral("Comune");
    guest.dateOfBirth = QDate(1975, 4, 25);
    guest.birthPlace = QStringLiteral("Trento");
    guest.taxCode = QStringLiteral("ZNE");
    guest.conventionName = QStringLiteral("Fiera");
    int zeno = 0;
    ASSERT_EQ(Db().InsertGuest(guest, zeno), kNoError);
    guest.name = QStringLiteral("anna");
    int anna = 0;
    ASSERT_EQ(Db().InsertGuest(guest, anna), kNoError);
    guest.name = QStringLiteral("Deleted");
    int deleted = 0;
    ASSERT_EQ(Db().InsertGuest(guest, deleted), kNoError);
    ASSERT_EQ(Db().DeleteGuest(deleted), kNoError);

    RowList rows;
    // A stale row with itemData 99 that must not survive the fill.
    rows.Append({QStringLiteral("stale")}, 99);
    // Rows are ordered by name regardless of case: anna comes before Zeno, although in plain
    // character order 'Z' (90) would sort before 'a' (97).
    ASSERT_EQ(Db().FillGuestList(rows), CHotelDatabase::kFilled);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Rows()[0].itemData, anna);
    EXPECT_EQ(rows.Rows()[1].itemData, zeno);
    const QStringList zenoRow = rows.Rows()[1].texts;
    // Each row has 18 columns. The birth date in column 13 is formatted with the current QLocale's
    // short format.
    ASSERT_EQ(zenoRow.size(), 18);
    EXPECT_EQ(zenoRow[0], QStringLiteral("Zeno"));
    EXPECT_EQ(zenoRow[1], QStringLiteral("Via Verdi 1"));
    EXPECT_EQ(zenoRow[12], QStringLiteral("Comune"));
    EXPECT_EQ(zenoRow[13], QLocale().toString(QDate(1975, 4, 25), QLocale::ShortFormat));
    EXPECT_EQ(zenoRow[14], QStringLiteral("Trento"));
    EXPECT_EQ(zenoRow[16], QStringLiteral("ZNE"));
    EXPECT_EQ(zenoRow[17], QStringLiteral("Fiera"));

    ASSERT_EQ(Db().FillGuestCombo(rows), CHotelDatabase::kFilled);
    // Each combo entry reads "name - birthplace, date", for example "Zeno - Trento, " followed by
    // the same short date.
    EXPECT_EQ(Column(rows, 0), (QStringList{"anna - Trento, " + zenoRow[13], "Zeno - Trento, " + zenoRow[13]}));
}

TEST_P(HotelListsTest, CompaniesShowTheirCityAndVatNumber)
{
    CompanyRecord company;
    company.companyName = QStringLiteral("Alpha");
    company.city = QStringLiteral("Milano");
    company.province = QStringLiteral("MI");
    company.vatNumber = QStringLiteral("0123");
    company.taxCode = QStringLiteral("A1");
    int id = 0;
    ASSERT_EQ(Db().InsertCompany(company, id), kNoError);
    RowList rows;
    ASSERT_EQ(Db().FillCompanyList(rows), CHotelDatabase::kFilled);
    ASSERT_EQ(rows.Count(), 1);
    // The company list has 14 columns, with the city in column 2.
    EXPECT_EQ(rows.Rows()[0].texts.size(), 14);
    EXPECT_EQ(rows.Text(0, 2), QStringLiteral("Milano"));
    EXPECT_EQ(rows.Rows()[0].itemData, id);
    ASSERT_EQ(Db().FillCompanyCombo(rows), CHotelDatabase::kFilled);
    // Each combo entry reads "name, city(province), P. IVA number".
    EXPECT_EQ(Column(rows, 0), QStringList{"Alpha, Milano(MI), P. IVA 0123"});
}

TEST_P(HotelListsTest, OperatorsAreListedWithTheirAdministratorMark)
{
    int id = 0;
    ASSERT_EQ(Db().InsertOperator(QStringLiteral("mario"), QStringLiteral("1"), false, id), kNoError);
    ASSERT_EQ(Db().InsertOperator(QStringLiteral("Admin"), QStringLiteral("2"), true, id), kNoError);
    int gone = 0;
    ASSERT_EQ(Db().InsertOperator(QStringLiteral("Carla"), QStringLiteral("3"), false, gone), kNoError);
    ASSERT_EQ(Db().DeleteOperator(gone), kNoError);
    RowList rows;
    ASSERT_EQ(Db().FillOperatorList(rows), CHotelDatabase::kFilled);
    // The deleted Carla is left out. Column 1 holds "X" for an administrator and is empty
    // otherwise.
    EXPECT_EQ(Column(rows, 0), (QStringList{"Admin", "mario"}));
    EXPECT_EQ(Column(rows, 1), (QStringList{"X", ""}));
    // id was last set by the Admin insert, which is row 0.
    EXPECT_EQ(rows.Rows()[0].itemData, id);
}

TEST_P(HotelListsTest, APricedFeatureMovesToTheOptionalServices)
{
    RowList features;
    RowList optional;
    ASSERT_EQ(Db().FillRoomFeatureList(features), CHotelDatabase::kFilled);
    // Nine features come from the master data, none priced. Money is shown with two decimals and a
    // dot.
    EXPECT_EQ(features.Count(), 9);
    EXPECT_EQ(features.Text(0, 0), QStringLiteral("Cassetta di sicurezza"));  // by name
    EXPECT_EQ(features.Text(0, 1), QStringLiteral("0.00"));
    const qint64 safe = features.Rows()[0].itemData;
    // Giving the safe a price of 250 cents takes it out of the features and into the optional
    // services, shown as "2.50" with the same itemData.
    ASSERT_EQ(Db().UpdateRoomService(static_cast<int>(safe), QStringLiteral("Cassetta di sicurezza"),
                                     Money::FromCents(250), VatRate::FromHundredths(2200)),
              kNoError);
    ASSERT_EQ(Db().FillRoomFeatureList(features), CHotelDatabase::kFilled);
    ASSERT_EQ(Db().FillOptionalServiceList(optional), CHotelDatabase::kFilled);
    EXPECT_EQ(features.Count(), 8);
    ASSERT_EQ(optional.Count(), 1);
    EXPECT_EQ(optional.Rows()[0].texts, (QStringList{"Cassetta di sicurezza", "2.50"}));
    EXPECT_EQ(optional.Rows()[0].itemData, safe);
}

TEST_P(HotelListsTest, TheClientServiceComboKeepsTheCallersFirstRow)
{
    int id = 0;
    ASSERT_EQ(Db().InsertClientService(QStringLiteral("Bar"), Money::FromCents(350), VatRate::FromHundredths(1000), id),
              kNoError);
    RowList rows;
    ASSERT_EQ(Db().FillClientServiceList(rows), CHotelDatabase::kFilled);
    // Columns are name, price and VAT, and Bar sorts before Internet access by name.
    EXPECT_EQ(rows.Rows()[0].texts, (QStringList{"Bar", "3.50", "10.00"}));
    EXPECT_EQ(rows.Rows()[1].texts, (QStringList{"Internet access", "1.00", "20.00"}));

    RowList combo;
    combo.Append({QStringLiteral("Servizio generico")}, 0);
    // The caller's first row, with itemData 0, stays on top, and the services follow by name with
    // their ids.
    ASSERT_TRUE(Db().FillClientServiceCombo(combo));
    EXPECT_EQ(Column(combo, 0), (QStringList{"Servizio generico", "Bar", "Internet access"}));
    EXPECT_EQ(combo.Rows()[1].itemData, id);
}

TEST_P(HotelListsTest, AgreementsListTheirPricesInTheOrderOfTheHeadingsAndTheComboStartsWithNone)
{
    ConventionRecord convention;
    convention.label = QStringLiteral("Fiera");
    // Prices of 1, 4, 2 and 3 are set, in order, for overnight, half board, bed and breakfast and
    // full board. The list shows them as 1, 2, 4 and 3, following its headings.
    convention.prices.Price(Season::kLow, Treatment::kOvernight) = Money::FromCents(100);
    convention.prices.Price(Season::kLow, Treatment::kHalfBoard) = Money::FromCents(400);
    convention.prices.Price(Season::kLow, Treatment::kBedAndBreakfast) = Money::FromCents(200);
    convention.prices.Price(Season::kLow, Treatment::kFullBoard) = Money::FromCents(300);
    convention.vat = VatRate::FromHundredths(1000);
    int id = 0;
    ASSERT_EQ(Db().InsertConvention(convention, &id), kNoError);
    RowList rows;
    ASSERT_EQ(Db().FillConventionList(rows), CHotelDatabase::kFilled);
    ASSERT_EQ(rows.Rows()[0].texts.size(), 14);
    // Overnight only, bed and breakfast, half board, full board: the list's headings.
    EXPECT_EQ(rows.Rows()[0].texts.mid(0, 5), (QStringList{"Fiera", "1.00", "2.00", "4.00", "3.00"}));
    // Column 13 holds the VAT, 1000 hundredths shown as 10.00.
    EXPECT_EQ(rows.Text(0, 13), QStringLiteral("10.00"));

    rows.Append({QStringLiteral("stale")}, 5);
    // The existing rows, the stale one included, are replaced. The given label comes first with
    // itemData 0, followed by each convention with its id.
    ASSERT_EQ(Db().FillConventionCombo(rows, QStringLiteral("Nessuna")), CHotelDatabase::kFilled);
    EXPECT_EQ(Column(rows, 0), (QStringList{"Nessuna", "Fiera"}));
    EXPECT_EQ(rows.Rows()[0].itemData, 0);
    EXPECT_EQ(rows.Rows()[1].itemData, id);
}

TEST_P(HotelListsTest, AListWhoseQueryFailsSaysSo)
{
    // Dropping the table makes the list's query fail.
    ASSERT_TRUE(Catalog().Execute(QStringLiteral("DROP TABLE GuestConventions")));
    RowList rows;
    rows.Append({QStringLiteral("stale")}, 5);
    // On failure the stale row is gone too: the list is left empty.
    EXPECT_EQ(Db().FillConventionList(rows), CHotelDatabase::kFillFailed);
    EXPECT_EQ(rows.Count(), 0);
}

INSTANTIATE_DB_TEST(HotelListsTest);

}  // namespace
}  // namespace lodgix
