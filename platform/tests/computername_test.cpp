#include "computername.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Names are looked up by the caller's look-up alone: this one knows two names, and counts what it is asked.
TEST(ComputerNameTest, TellsTheNamesThatReachThisComputerFromThoseOfOthers)
{
    const QString own = ComputerName();
    ASSERT_FALSE(own.isEmpty());
    QStringList asked;
    const AddressLookUp lookUp = [&asked](const QString& name, QString& address) {
        asked << name;
        if (name == QStringLiteral("db-here.invalid"))
            address = QStringLiteral("127.0.0.1");
        else if (name == QStringLiteral("db-there.invalid"))
            address = QStringLiteral("192.0.2.10");
        return !address.isEmpty();
    };
    const struct {
        QString host;
        bool here;
        bool lookedUp;
    } cases[] = {
        {QString(), true, false},                                 // the local socket
        {QStringLiteral("/tmp/pg-cluster"), true, false},         // a socket folder
        {QStringLiteral("localhost"), true, false},
        {QStringLiteral("LOCALHOST"), true, false},
        {QStringLiteral("127.0.0.1"), true, false},
        {QStringLiteral("127.0.1.1"), true, false},
        {QStringLiteral("::1"), true, false},
        {own, true, false},
        {own.toUpper(), true, false},
        {QStringLiteral("db-here.invalid"), true, true},          // a name of one of this computer's addresses
        {QStringLiteral("db-there.invalid"), false, true},        // a name of another computer
        {QStringLiteral("corvanti-server.invalid"), false, true}, // a name nobody knows
        {QStringLiteral("192.0.2.10"), false, false},             // an address of another computer
    };
    for (const auto& [host, here, lookedUp] : cases) {
        asked.clear();
        EXPECT_EQ(NamesThisComputer(host, lookUp), here) << host.toStdString();
        EXPECT_EQ(asked, lookedUp ? QStringList{host} : QStringList{}) << host.toStdString();
    }
    EXPECT_FALSE(NamesThisComputer(QStringLiteral("db-here.invalid"), nullptr));
}

}  // namespace
