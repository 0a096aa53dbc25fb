/*
 * Tests operator accounts: login checks that match user names without regard to case and passwords
 * exactly, storage of a salted hash in place of the password, and password change. It also tests
 * deletion, which keeps the name readable but stops the login and frees the name for reuse, and
 * two connections inserting the same names at once. SetUp makes sure the global operators table
 * exists before each test.
 */
#include "hoteldbtest.h"
#include "saltedpassword.h"

#include <latch>
#include <thread>

namespace lodgix {
namespace {

class HotelOperatorsTest : public HotelDbTest {
protected:
    void SetUp() override
    {
        HotelDbTest::SetUp();
        if (!IsSkipped()) {
            ASSERT_EQ(Db().EnsureGlobalTable(HotelTable::kOperators), kNoError);
        }
    }
};

TEST_P(HotelOperatorsTest, PasswordsAreComparedExactlyAndUserNamesWithoutCase)
{
    int id = 0;
    // The password mixes case and holds a quote. The cases below show that other case, a trailing
    // space or an empty password each make the login fail, while the exact text with its quote is
    // accepted.
    ASSERT_EQ(Db().InsertOperator(QStringLiteral("Admin"), QStringLiteral("a'B"), true, id), kNoError);
    struct Case {
        const char* user;
        const char* password;
        bool accepted;
    };
    const Case cases[] = {
        {"Admin", "a'B", true}, {"admin", "a'B", true}, {"Admin", "a'b", false},
        {"Admin", "a'B ", false}, {"Admin", "", false}, {"Other", "a'B", false},
    };
    for (const Case& c : cases) {
        bool administrator = false;
        int found = 0;
        EXPECT_EQ(Db().CheckOperatorLogin(QLatin1String(c.user), QLatin1String(c.password), administrator, found),
                  c.accepted)
            << c.user << " / " << c.password;
        // administrator and found are checked only for accepted logins.
        if (c.accepted) {
            EXPECT_TRUE(administrator);
            EXPECT_EQ(found, id);
        }
    }
    // The store holds a salted hash, never the text.
    ASSERT_EQ(Db().OpenRecordset(QStringLiteral("SELECT Password FROM Operatori")), kNoError);
    QString stored;
    double number = 0;
    ASSERT_EQ(Db().GetFieldValue(QStringLiteral("Password"), stored, number), kNoError);
    Db().CloseRecordset();
    EXPECT_FALSE(stored.contains(QStringLiteral("a'B")));
    // 32 hexadecimal digits of salt, 64 of hash, '*' and the iteration count.
    EXPECT_EQ(stored, stored.left(96) + u'*' + QString::number(SaltedPassword::IterationsForNewPasswords()));

    // After the change the old password is refused and the new one is accepted.
    ASSERT_EQ(Db().ChangeOperatorPassword(id, QStringLiteral("nuova")), kNoError);
    bool administrator = false;
    int found = 0;
    EXPECT_FALSE(Db().CheckOperatorLogin(QStringLiteral("Admin"), QStringLiteral("a'B"), administrator, found));
    EXPECT_TRUE(Db().CheckOperatorLogin(QStringLiteral("Admin"), QStringLiteral("nuova"), administrator, found));
}

TEST_P(HotelOperatorsTest, ADeletedOperatorKeepsItsNameButNotItsLogin)
{
    int first = 0;
    ASSERT_EQ(Db().InsertOperator(QStringLiteral("Giulia"), QStringLiteral("x"), false, first), kNoError);
    int duplicate = 0;
    // The same name in other case is refused with kDbStatementFailed, so names are unique
    // regardless of case.
    EXPECT_EQ(Db().InsertOperator(QStringLiteral("GIULIA"), QStringLiteral("y"), false, duplicate), kDbStatementFailed);
    ASSERT_EQ(Db().DeleteOperator(first), kNoError);
    // administrator starts as true, so the false read after the later login shows that the login
    // wrote it.
    bool administrator = true;
    int found = 0;
    EXPECT_FALSE(Db().CheckOperatorLogin(QStringLiteral("Giulia"), QStringLiteral("x"), administrator, found));
    // A deleted operator's name is still returned, and an unknown id gives an empty string.
    EXPECT_EQ(Db().GetOperatorName(first), QStringLiteral("Giulia"));
    EXPECT_EQ(Db().GetOperatorName(first + 100), QString());

    int second = 0;
    // The freed name can be inserted again, and it gets a new id.
    ASSERT_EQ(Db().InsertOperator(QStringLiteral("Giulia"), QStringLiteral("z"), false, second), kNoError);
    EXPECT_NE(second, first);
    EXPECT_TRUE(Db().CheckOperatorLogin(QStringLiteral("Giulia"), QStringLiteral("z"), administrator, found));
    EXPECT_FALSE(administrator);
    EXPECT_EQ(found, second);
}

TEST_P(HotelOperatorsTest, TwoConnectionsInsertingOneNameAtOnceGiveOneOperator)
{
    constexpr int kNames = 8;
    std::vector<int> results[2];
    // Each thread opens its own connection and waits at the latch, so both insert user0 to user7
    // at the same time. A failed connection records -1 for every name, so the pair check below
    // fails.
    const auto insertAll = [&](int side, std::latch& start) {
        CHotelDatabase database(Parameters());
        const bool connected = database.Connect(kServer) == kNoError;
        start.arrive_and_wait();
        for (int n = 0; n < kNames; ++n) {
            int id = 0;
            results[side].push_back(connected ? database.InsertOperator(QStringLiteral("user%1").arg(n),
                                                                        QStringLiteral("pw"), false, id)
                                              : -1);
        }
    };
    std::latch start(2);
    std::thread left(insertAll, 0, std::ref(start));
    std::thread right(insertAll, 1, std::ref(start));
    left.join();
    right.join();
    for (int n = 0; n < kNames; ++n) {
        // Sorting drops which thread won. For each name, one insert succeeds and the other fails
        // with kDbStatementFailed.
        std::vector<int> pair = {results[0][static_cast<std::size_t>(n)], results[1][static_cast<std::size_t>(n)]};
        std::sort(pair.begin(), pair.end());
        EXPECT_EQ(pair, (std::vector<int>{kNoError, kDbStatementFailed})) << "user" << n;
    }
    // The table holds one row per name.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) AS n FROM Operatori")), kNames);
}

INSTANTIATE_DB_TEST(HotelOperatorsTest);

}  // namespace
}  // namespace lodgix
