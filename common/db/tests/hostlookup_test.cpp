// A database server named by its host name: the name is looked up off the waiting thread, a name server
// that does not answer is awaited under the observer and given up, and the driver is given the address
// found, never the name to look up again on the window's thread.
#include "hostlookup.h"

#include "busywaitobserver.h"
#include "dbconnection.h"
#include "engineerrorcode.h"
#include "freezableserverhost.h"
#include "sqldatabase.h"
#include "testcatalog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

namespace {

using Clock = std::chrono::steady_clock;

// A name that no name server knows: only the test's resolver gives its address.
const QString kServerName = QStringLiteral("corvanti-db.invalid");

// The test's name server: answers with the address given, or, held, does not answer until let go.
class TestNameServer {
public:
    explicit TestNameServer(QString address) : m_state(std::make_shared<State>())
    {
        m_state->address = std::move(address);
        HostLookup::SetResolver([state = m_state](const QByteArray& name, QString& address, QString& why) {
            std::unique_lock lock(state->mutex);
            ++state->asked;
            state->released.wait(lock, [&] { return !state->held; });
            if (QString::fromUtf8(name) != kServerName) {
                why = QStringLiteral("unknown");
                return false;
            }
            address = state->address;
            return true;
        });
    }
    ~TestNameServer()
    {
        Hold(false);
        HostLookup::SetResolver(nullptr);
    }
    void Hold(bool held)
    {
        {
            std::lock_guard lock(m_state->mutex);
            m_state->held = held;
        }
        m_state->released.notify_all();
    }
    int Asked() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->asked;
    }

private:
    // Shared with look-ups that may outlive a wait that gave them up.
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        bool held = false;
        int asked = 0;
        QString address;
    };
    std::shared_ptr<State> m_state;
};

class GiveUpAfter : public BusyWaitObserver {
public:
    explicit GiveUpAfter(int calls) : m_calls(calls) {}
    void WaitIsFor(Wait wait) override { waits.push_back(wait); }
    bool KeepWaiting() override { return ++keepCalls < m_calls; }
    void WaitEnded() override { ++ended; }
    std::vector<Wait> waits;
    int keepCalls = 0;
    int ended = 0;

private:
    const int m_calls;
};

class HostLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_catalog.SkipReason().isEmpty())
            GTEST_SKIP() << m_catalog.SkipReason().toStdString();
        m_host = std::make_unique<FreezableServerHost>(m_catalog.Parameters());
        if (!m_host->SkipReason().isEmpty())
            GTEST_SKIP() << m_host->SkipReason().toStdString();
        CDbConnection server(m_catalog.Parameters());
        server.SetTarget(QString(), false);
        ASSERT_EQ(server.Open(), kNoError);
        ASSERT_EQ(server.Dialect().CreateCatalog(server), kNoError);
    }

    // The catalog reached through the TCP host under the server's name.
    DbParameters ByName() const
    {
        DbParameters parameters = m_host->Parameters();
        parameters.host = kServerName;
        return parameters;
    }

    TestCatalog m_catalog{DbBackend::kPostgres};
    std::unique_ptr<FreezableServerHost> m_host;
};

TEST_F(HostLookupTest, AServerNamedByItsHostNameIsReachedByTheAddressItsNameServerGives)
{
    TestNameServer names(QStringLiteral("127.0.0.1"));
    CDbConnection connection(ByName());
    ASSERT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();
    EXPECT_EQ(HostLookup::Remembered(kServerName), QStringLiteral("127.0.0.1"));
    ASSERT_EQ(connection.OpenRecordset(QStringLiteral("SELECT 1 AS One")), kNoError);
    EXPECT_FALSE(connection.IsEof());
    // The driver was given the address: only the connection's own look-up asked the name server.
    EXPECT_EQ(names.Asked(), 1);
}

// The name server does not answer (the network's DNS is down): the connection's open waits under the
// observer, told that it waits for the server, and the user's Cancel gives it up at once.
TEST_F(HostLookupTest, ANameServerThatDoesNotAnswerIsAwaitedUnderTheObserverAndGivenUp)
{
    TestNameServer names(QStringLiteral("127.0.0.1"));
    names.Hold(true);
    constexpr int kCancelAt = 10;
    GiveUpAfter notice(kCancelAt);
    CDbConnection connection(ByName());
    connection.SetBusyWaitObserver(&notice);
    const auto started = Clock::now();
    EXPECT_EQ(connection.Open(), kDbConnectionFailed);
    const auto waited = Clock::now() - started;
    EXPECT_EQ(notice.waits, std::vector<BusyWaitObserver::Wait>{BusyWaitObserver::Wait::kConnection});
    EXPECT_EQ(notice.keepCalls, kCancelAt);
    EXPECT_EQ(notice.ended, 1);
    EXPECT_TRUE(connection.LastError().contains(QStringLiteral("name server did not answer")))
        << connection.LastError().toStdString();
    EXPECT_EQ(names.Asked(), 1);
    std::cout << "silent name server: the open was given up by Cancel after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms\n";

    // Once the name server answers, the next open works.
    names.Hold(false);
    connection.SetBusyWaitObserver(nullptr);
    EXPECT_EQ(connection.Open(), kNoError) << connection.LastError().toStdString();
}

// An engine's start asks whether its settings' server is this computer: the name is looked up as the
// connection's open looks it up, under the observer, and never by the system's look-up on the waiting
// thread, which a name server that does not answer holds for as long as it likes.
TEST_F(HostLookupTest, AnEngineStartLooksTheServersNameUpUnderTheObserverAndGivesItUpOnCancel)
{
    TestNameServer names(QStringLiteral("127.0.0.1"));
    names.Hold(true);
    constexpr int kCancelAt = 10;
    GiveUpAfter notice(kCancelAt);
    CSqlDatabase engine(ByName());
    engine.SetBusyWaitObserver(&notice);
    EXPECT_EQ(engine.ConnectAndClaim(QStringLiteral("workstation-a")), kDbNotConnected);
    EXPECT_EQ(engine.Refusal(), CSqlDatabase::ServerRefusal::kNone);
    EXPECT_EQ(notice.keepCalls, kCancelAt);
    EXPECT_EQ(notice.ended, 1);
    EXPECT_EQ(names.Asked(), 1);
    EXPECT_TRUE(engine.LastError().contains(QStringLiteral("name server did not answer")))
        << engine.LastError().toStdString();
    EXPECT_FALSE(engine.IsOpen());
}

// The name server's answer decides: a name of one of this computer's addresses is this computer (the engine
// serves its catalog), a name of another computer's address is refused without a connection.
TEST_F(HostLookupTest, AnEngineStartServesTheCatalogOfANameTheNameServerGivesThisComputersAddress)
{
    const struct {
        QString address;
        int result;
        CSqlDatabase::ServerRefusal refusal;
    } cases[] = {
        {QStringLiteral("127.0.0.1"), kNoError, CSqlDatabase::ServerRefusal::kNone},
        {QStringLiteral("192.0.2.10"), kDbNotConnected, CSqlDatabase::ServerRefusal::kDatabaseElsewhere},
    };
    for (const auto& c : cases) {
        TestNameServer names(c.address);
        CSqlDatabase engine(ByName());
        EXPECT_EQ(engine.ConnectAndClaim(QStringLiteral("workstation-a")), c.result)
            << c.address.toStdString() << ": " << engine.LastError().toStdString();
        EXPECT_EQ(engine.Refusal(), c.refusal) << c.address.toStdString();
        EXPECT_GE(names.Asked(), 1) << c.address.toStdString();
    }
}

// What the system's look-up found, in its order: a server with an IPv6 address alone is reached by it.
TEST(HostLookupAddress, TheFirstIpv4AddressIsTakenElseTheFirstIpv6One)
{
    struct Case {
        const char* what;
        std::vector<const char*> found;  // numeric addresses in the look-up's order
        QString expected;
    };
    const std::vector<Case> cases = {
        {"IPv4 alone", {"192.0.2.7"}, QStringLiteral("192.0.2.7")},
        {"IPv6 alone", {"2001:db8::5"}, QStringLiteral("2001:db8::5")},
        {"IPv6 listed first", {"2001:db8::5", "192.0.2.7", "192.0.2.8"}, QStringLiteral("192.0.2.7")},
        {"two IPv6", {"2001:db8::5", "2001:db8::6"}, QStringLiteral("2001:db8::5")},
        {"nothing", {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<sockaddr_storage> addresses(c.found.size());
        std::vector<addrinfo> entries(c.found.size());
        for (std::size_t i = 0; i < c.found.size(); ++i) {
            addrinfo& entry = entries[i];
            auto* ipv4 = reinterpret_cast<sockaddr_in*>(&addresses[i]);
            auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&addresses[i]);
            if (::inet_pton(AF_INET, c.found[i], &ipv4->sin_addr) == 1) {
                ipv4->sin_family = AF_INET;
                entry.ai_family = AF_INET;
                entry.ai_addrlen = sizeof(sockaddr_in);
            } else {
                ASSERT_EQ(::inet_pton(AF_INET6, c.found[i], &ipv6->sin6_addr), 1);
                ipv6->sin6_family = AF_INET6;
                entry.ai_family = AF_INET6;
                entry.ai_addrlen = sizeof(sockaddr_in6);
            }
            entry.ai_addr = reinterpret_cast<sockaddr*>(&addresses[i]);
            entry.ai_next = i + 1 < c.found.size() ? &entries[i + 1] : nullptr;
        }
        EXPECT_EQ(HostLookup::PreferredAddress(entries.empty() ? nullptr : entries.data()), c.expected);
    }
}

}  // namespace
