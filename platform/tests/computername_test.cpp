#include "computername.h"

#include <gtest/gtest.h>

namespace {

TEST(ComputerNameTest, TellsTheNamesThatReachThisComputerFromThoseOfOthers)
{
    const QString own = ComputerName();
    ASSERT_FALSE(own.isEmpty());
    const struct {
        QString host;
        bool here;
    } cases[] = {
        {QString(), true},                                  // the local socket
        {QStringLiteral("/tmp/pg-cluster"), true},          // a socket folder
        {QStringLiteral("localhost"), true},
        {QStringLiteral("LOCALHOST"), true},
        {QStringLiteral("127.0.0.1"), true},
        {QStringLiteral("127.0.1.1"), true},
        {QStringLiteral("::1"), true},
        {own, true},
        {own.toUpper(), true},
        {QStringLiteral("corvanti-server.invalid"), false},  // a name nobody knows
        {QStringLiteral("192.0.2.10"), false},               // an address of another computer
    };
    for (const auto& [host, here] : cases)
        EXPECT_EQ(NamesThisComputer(host), here) << host.toStdString();
}

}  // namespace
