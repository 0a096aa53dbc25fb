// The gateway link against a gateway peer on 127.0.0.1: the requests it sends, how it judges replies,
// its tries and its access codes.
#include "binaryrecord.h"
#include "gatewaypacket.h"
#include "gatewaypeer.h"
#include "internetgateway.h"
#include "registrykey.h"
#include "tempsuite.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <future>

namespace lodgix {
namespace {

using Script = GatewayPeer::Script;

// Builds a script that answers every request, whatever its index, with the peer's reply carrying
// this result. Result 0 is the one the tests treat as accepted.
Script AlwaysReply(std::uint8_t result = 0) { return [result](const QByteArray& r, int) { return GatewayPeer::Reply(r, result); }; }

TEST(InternetGateway, AddedUserTravelsInItsFields)
{
    GatewayPeer peer(AlwaysReply());
    CInternetGateway gateway(peer.Link());
    QString code;
    // CreateUser fills code with the access code it generated. The 90 travels as the U32 at offset
    // 216.
    ASSERT_TRUE(gateway.CreateUser(code, QStringLiteral("Niccolò Rossi"), QStringLiteral("Città, 1/2/1980"),
                                   QStringLiteral("CI AB123"), 90));
    EXPECT_EQ(code.size(), 12);
    const std::vector<QByteArray> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const QByteArray& r = requests[0];
    // 220 bytes: a U16 length at 0, a U32 sum at 2, byte 6, the operation at 7, then fields at 8,
    // 24, 88, 152 and 216. The length is 220 - 7 = 213, the bytes from the operation on.
    ASSERT_EQ(r.size(), 220);
    EXPECT_EQ(GetU16(r, 0), 213);
    // The sum adds the 213 bytes from offset 7, the operation byte and every field.
    EXPECT_EQ(GetU32(r, 2), ByteSum(reinterpret_cast<const std::uint8_t*>(r.constData()) + 7, 213));
    EXPECT_EQ(GetU8(r, 6), 0);
    EXPECT_EQ(GetU8(r, 7), GatewayPacket::kAddUser);
    // The code fills 12 bytes of a 16-byte field. The remaining 4 must be zero.
    EXPECT_EQ(ReadAnsiField(r, 8, 16), code);
    EXPECT_EQ(r.mid(8 + 12, 4), QByteArray(4, '\0'));
    EXPECT_EQ(ReadAnsiField(r, 24, 64), QStringLiteral("Niccolò Rossi"));
    // 'ò' sits at index 6 of the name and takes a single byte, so each character of the field is
    // one byte.
    EXPECT_EQ(static_cast<std::uint8_t>(r.at(24 + 6)), 0xF2);  // Windows-1252 'ò'
    EXPECT_EQ(ReadAnsiField(r, 88, 64), QStringLiteral("Città, 1/2/1980"));
    EXPECT_EQ(ReadAnsiField(r, 152, 64), QStringLiteral("CI AB123"));
    EXPECT_EQ(GetU32(r, 216), 90u);
}

TEST(InternetGateway, RequestsThatCannotBeSentAreNotSent)
{
    GatewayPeer peer(AlwaysReply());
    CInternetGateway gateway(peer.Link());
    // 63 characters fit a 64-byte field; 64 do not, as the refusals below show.
    const QString text63(63, u'x');
    const QString text64(64, u'x');
    EXPECT_TRUE(gateway.SendAddUser(QStringLiteral("ABCDEFGHIJKL"), text63, text63, text63, 1));
    ASSERT_EQ(peer.Requests().size(), 1u);
    // A code must be exactly 12 characters: 11 and 13 are both refused before anything is sent.
    EXPECT_FALSE(gateway.SendAddUser(QStringLiteral("ABCDEFGHIJK"), {}, {}, {}, 1));
    EXPECT_FALSE(gateway.SendAddUser(QStringLiteral("ABCDEFGHIJKLM"), {}, {}, {}, 1));
    EXPECT_FALSE(gateway.SendAddUser(QStringLiteral("ABCDEFGHIJKL"), text64, {}, {}, 1));
    EXPECT_FALSE(gateway.SendAddUser(QStringLiteral("ABCDEFGHIJKL"), {}, {}, text64, 1));
    EXPECT_FALSE(gateway.SendDeleteUser(QStringLiteral("ABCDEFGHIJK")));
    // No refused request reached the peer: only the first, valid one is counted.
    EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST(InternetGateway, RefusedOrBrokenRepliesFailEveryTry)
{
    struct ReplyCase {
        const char* what;
        std::function<QByteArray(const QByteArray&)> reply;  // empty: silence
        bool answered;  // a refusal of that very request: no user was made
    };
    // Changes the first character of the code, so the reply names a request that was never sent.
    const auto otherCode = [](const QByteArray& r) {
        QByteArray other = r;
        other[8] = other[8] == 'Z' ? 'Y' : 'Z';
        return GatewayPeer::Reply(other);
    };
    // Offset 20 is the first padding byte after the twelve code characters. The sum is recomputed,
    // so the only fault is in the field itself.
    const auto codeRunningOn = [](const QByteArray& r) {
        // The same twelve characters, but the field's padding carries more: another field.
        QByteArray reply = GatewayPeer::Reply(r);
        reply[7 + 1 + 12] = 'X';
        PutU32(reply, 2, ByteSum(reinterpret_cast<const std::uint8_t*>(reply.constData()) + 7, 18));
        return reply;
    };
    // Everything is right except the checksum, which is off by one.
    const auto badSum = [](const QByteArray& r) {
        QByteArray reply = GatewayPeer::Reply(r);
        PutU32(reply, 2, GetU32(reply, 2) + 1);
        return reply;
    };
    // The reply is cut to 24 bytes, fewer than its length field announces.
    const auto cutShort = [](const QByteArray& r) { return GatewayPeer::Reply(r).left(24); };
    const ReplyCase cases[] = {
        {"another code", otherCode, false},
        {"a code that runs on past its twelve characters", codeRunningOn, false},
        {"6 bytes", [](const QByteArray& r) { return GatewayPeer::Reply(r).left(6); }, false},
        {"shorter than its payload", cutShort, false},
        {"bad sum", badSum, false},
        {"result 1", [](const QByteArray& r) { return GatewayPeer::Reply(r, 1); }, true},
        {"status 1", [](const QByteArray& r) { return GatewayPeer::Reply(r, 0, 1); }, true},
        {"another operation", [](const QByteArray& r) {
             QByteArray other = r;
             other[7] = 1;
             return GatewayPeer::Reply(other);
         }, false},
        {"silence", nullptr, false},
    };
    for (const ReplyCase& c : cases) {
        // An empty reply function means the peer stays silent by returning nullopt.
        GatewayPeer peer([&c](const QByteArray& r, int) -> std::optional<QByteArray> {
            if (!c.reply)
                return std::nullopt;
            return c.reply(r);
        });
        // Silence costs the reply time five times over: none here.
        CInternetGateway gateway(peer.Link(c.reply ? 5 : 0));
        QString code;
        EXPECT_FALSE(gateway.CreateUser(code, QStringLiteral("Rossi"), {}, {}, 60)) << c.what;
        // A try left without its answer may have made a user: each such code is deleted again, once, since
        // the gateway does not answer as it should.
        const std::vector<QByteArray> requests = peer.WaitForRequests(c.answered ? 5 : 10);
        // A refusal means no user was made, so only the 5 adds go out. Any other failure adds 5
        // deletes, one per try.
        ASSERT_EQ(requests.size(), c.answered ? 5u : 10u) << c.what;
        // After failing, code holds the last try's code, the one sent fifth.
        EXPECT_EQ(ReadAnsiField(requests[4], 8, 16), code) << c.what;
        for (std::size_t i = 0; i < requests.size(); ++i)
            EXPECT_EQ(GetU8(requests[i], 7), i < 5 ? GatewayPacket::kAddUser : GatewayPacket::kDeleteUser) << c.what;
        // Delete i carries the same code as add i - 5, so each uncertain add is undone exactly
        // once.
        for (std::size_t i = 5; i < requests.size(); ++i)
            EXPECT_EQ(ReadAnsiField(requests[i], 8, 16), ReadAnsiField(requests[i - 5], 8, 16)) << c.what;
    }
}

TEST(InternetGateway, DeleteIsRetriedWithTheSameCode)
{
    // The first two deletes are refused with result 1, and the third is accepted.
    GatewayPeer peer([](const QByteArray& r, int index) { return GatewayPeer::Reply(r, index < 2 ? 1 : 0); });
    CInternetGateway gateway(peer.Link());
    // DeleteUser returns 1 once a delete is accepted, after three requests here.
    EXPECT_EQ(gateway.DeleteUser(QStringLiteral("A1B2C3D4E5F6")), 1);
    const std::vector<QByteArray> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const QByteArray& r : requests) {
        // A delete is 24 bytes: the 8-byte header followed by the 16-byte code field.
        ASSERT_EQ(r.size(), 24);
        EXPECT_EQ(GetU8(r, 7), GatewayPacket::kDeleteUser);
        EXPECT_EQ(ReadAnsiField(r, 8, 16), QStringLiteral("A1B2C3D4E5F6"));
    }

    // Result 3 is refused on every try: five tries, then DeleteUser returns 0.
    GatewayPeer refusing(AlwaysReply(3));
    CInternetGateway refused(refusing.Link());
    EXPECT_EQ(refused.DeleteUser(QStringLiteral("A1B2C3D4E5F6")), 0);
    EXPECT_EQ(refusing.Requests().size(), 5u);
}

TEST(InternetGateway, RetriesCarryCodesOfTheirOwn)
{
    // The first four adds are refused and the fifth is accepted, so CreateUser succeeds on its
    // last try.
    GatewayPeer peer([](const QByteArray& r, int index) { return GatewayPeer::Reply(r, index < 4 ? 1 : 0); });
    CInternetGateway gateway(peer.Link());
    QString code;
    ASSERT_TRUE(gateway.CreateUser(code, QStringLiteral("Rossi"), {}, {}, 60));
    QStringList codes;
    for (const QByteArray& r : peer.Requests())
        codes << ReadAnsiField(r, 8, 16);
    ASSERT_EQ(codes.size(), 5);
    EXPECT_EQ(codes.back(), code);
    codes.removeDuplicates();
    EXPECT_EQ(codes.size(), 5);  // all within one second, each its own
}

TEST(InternetGateway, CancelEndsTheTryUnderWayAndTheRest)
{
    // The promise is fulfilled at the first request, so Cancel comes only after an add is already
    // on its way.
    std::promise<void> asked;
    GatewayPeer peer([&asked](const QByteArray&, int index) -> std::optional<QByteArray> {
        if (index == 0)
            asked.set_value();
        return std::nullopt;
    });
    // A reply time of 600 is long, so only Cancel can end the wait.
    CInternetGateway gateway(peer.Link(600));
    bool created = true;
    std::thread worker([&] {
        QString code;
        created = gateway.CreateUser(code, QStringLiteral("Rossi"), {}, {}, 60);
    });
    asked.get_future().wait();
    gateway.Cancel();
    worker.join();
    EXPECT_FALSE(created);
    // The request went out: its user may exist, and its delete goes out without waiting for an answer.
    const std::vector<QByteArray> requests = peer.WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(GetU8(requests[1], 7), GatewayPacket::kDeleteUser);
    EXPECT_EQ(ReadAnsiField(requests[1], 8, 16), ReadAnsiField(requests[0], 8, 16));
    // Once cancelled, DeleteUser returns 0 and sends nothing, so the count stays at 2.
    EXPECT_EQ(gateway.DeleteUser(QStringLiteral("A1B2C3D4E5F6")), 0);
    EXPECT_EQ(peer.Requests().size(), 2u);
}

TEST(InternetGateway, AUserWhoseAnswerWasLostIsDeletedOnceAnotherIsMade)
{
    // The first add's answer is lost; the second is accepted; deletes are refused once, then done.
    GatewayPeer peer([](const QByteArray& r, int index) -> std::optional<QByteArray> {
        if (index == 0)
            return std::nullopt;
        return GatewayPeer::Reply(r, index == 2 ? 1 : 0);
    });
    // A reply time of 1 keeps the wait for the lost answer short.
    CInternetGateway gateway(peer.Link(1));
    QString code;
    ASSERT_TRUE(gateway.CreateUser(code, QStringLiteral("Rossi"), {}, {}, 60));
    const std::vector<QByteArray> requests = peer.Requests();
    // Four requests: the lost add, the accepted add, the refused delete and the accepted delete.
    ASSERT_EQ(requests.size(), 4u);
    const QString lost = ReadAnsiField(requests[0], 8, 16);
    EXPECT_EQ(ReadAnsiField(requests[1], 8, 16), code);
    EXPECT_NE(lost, code);
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(GetU8(requests[i], 7), GatewayPacket::kDeleteUser) << i;
        EXPECT_EQ(ReadAnsiField(requests[i], 8, 16), lost) << i;
    }
}

TEST(InternetGateway, AccessCodesAreRandomHexadecimalScrambled)
{
    QStringList codes;
    for (int i = 0; i < 50; ++i) {
        QString code;
        CInternetGateway::MakeAccessCode(code);
        ASSERT_EQ(code.size(), 12);
        for (QChar c : code)
            EXPECT_TRUE(c.isDigit() || (c >= u'A' && c <= u'Z')) << code.toStdString();
        codes << code;
    }
    codes.removeDuplicates();
    // Fifty codes, with no two alike.
    EXPECT_EQ(codes.size(), 50);
}

TEST(GatewayLink, RegistryGivesPortsAndAddress)
{
    TempSuite suite;
    const GatewayLink defaults = GatewayLink::FromRegistry();
    // With nothing written to the registry, the defaults are ports 2212 and 2213 and the broadcast
    // address.
    EXPECT_EQ(defaults.port, 2212);
    EXPECT_EQ(defaults.replyPort, 2213);
    EXPECT_EQ(defaults.address, "255.255.255.255");
    const RegistryKey network(QStringLiteral("Network"));
    ASSERT_TRUE(network.WriteInt(GatewayLink::kPortName, 32212));
    ASSERT_TRUE(network.WriteInt(GatewayLink::kReplyPortName, 32213));
    // The surrounding spaces are trimmed when the address is read.
    ASSERT_TRUE(network.WriteString(GatewayLink::kAddressName, QStringLiteral(" 127.0.0.1 ")));
    const GatewayLink link = GatewayLink::FromRegistry();
    EXPECT_EQ(link.port, 32212);
    EXPECT_EQ(link.replyPort, 32213);
    EXPECT_EQ(link.address, "127.0.0.1");
}

TEST(GatewayPacket, ScrambleShiftsByPosition)
{
    // Each character moves forward by its index, wrapping within its class. '0' at index 10 gives
    // '0', 'Z' at 1 gives 'A', 'z' at 3 gives 'c', and '-' is left unchanged.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("000000000000"), QStringLiteral("012345678901")},
        {QStringLiteral("AAAAAAAAAAAA"), QStringLiteral("ABCDEFGHIJKL")},
        {QStringLiteral("9Z"), QStringLiteral("9A")},
        {QStringLiteral("zz-z"), QStringLiteral("za-c")},
        {QString(), QString()},
    };
    for (const auto& [plain, scrambled] : cases) {
        QString code = plain;
        ScrambleAccessCode(code);
        EXPECT_EQ(code, scrambled) << plain.toStdString();
    }
    const std::uint8_t bytes[] = {255, 255, 1};
    // The sum is not cut to 8 bits: 255 + 255 + 1 gives 511. A length of 0 gives 0.
    EXPECT_EQ(ByteSum(bytes, 3), 511u);
    EXPECT_EQ(ByteSum(bytes, 0), 0u);
}

}  // namespace
}  // namespace lodgix
