/*
 * Tests CPbxLink, which picks a channel from the resource name given to Open and passes Close,
 * Setup, Send, the frame-slot queries and the LAN address through to it. Each test's fixture maps
 * COM5 to a pseudo-terminal through the SerialPorts registry key, opens a traffic log in a
 * temporary folder, and points the LAN settings at a loopback LanPeer that plays the PBX. Every
 * link a test builds shares those settings, so all of them write to the one Engine.log that
 * LogFolder reads back.
 */
#include "pbxlink.h"

#include "channeltesting.h"
#include "pbxlanenvelope.h"
#include "pseudoterminal.h"
#include "registrykey.h"
#include "tempsuite.h"
#include "trafficlog.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

class PbxLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        terminal = PseudoTerminal::Open();
        ASSERT_TRUE(terminal);
        // Open resolves "\\\\.\\COM5" through this entry, so it must be written before any link
        // opens the serial channel.
        ASSERT_TRUE(RegistryKey(QStringLiteral("SerialPorts")).WriteString(QStringLiteral("COM5"), terminal->SlavePath()));
        ASSERT_TRUE(log.Open(logFolder.Path()));
        // The remote port is the LanPeer's own port, so whatever the link sends arrives at
        // pbx.Receive.
        settings.lan = LanChannelSettings{0, pbx.Port(), "127.0.0.1"};
        settings.log = &log;
    }

    TempSuite suite;
    LogFolder logFolder;
    // Declared after logFolder, so the log is destroyed before the temporary folder that holds
    // Engine.log is removed.
    CTrafficLog log;
    std::unique_ptr<PseudoTerminal> terminal;
    LanPeer pbx;
    PbxLinkSettings settings;
    RecordingTarget target;
};

// A "\\\\.\\COM" name gets a serial channel even when the port cannot open (the COM and COMX
// cases); "ETH" with digits gets a LAN channel; bare ETH, COM5 without the prefix and the empty
// name get none. ResourceName echoes the name whether or not Open succeeds.
TEST_F(PbxLinkTest, ResourceNameDecidesTheChannel)
{
    const struct {
        const char* name;
        EngineErrorCode result;
        int kind;  // -1: no channel
        bool lan;
    } cases[] = {
        {"\\\\.\\COM5", kNoError, CPbxChannel::kSerialKind, false},
        {"ETH0", kNoError, CPbxChannel::kLanKind, true},
        {"ETH", kResourceNotAvailable, -1, false},
        {"COM5", kResourceNotAvailable, -1, false},
        {"", kResourceNotAvailable, -1, false},
        {"\\\\.\\COM", kResourceNotAvailable, CPbxChannel::kSerialKind, false},
        {"\\\\.\\COMX", kResourceNotAvailable, CPbxChannel::kSerialKind, false},
    };
    for (const auto& c : cases) {
        // A fresh link for each case, so no channel from an earlier case carries over.
        CPbxLink link(settings);
        EXPECT_EQ(link.Open(QString::fromLatin1(c.name), &target, 0, 1, 512, 512), c.result) << c.name;
        EXPECT_EQ(link.Channel() ? link.Channel()->Kind() : -1, c.kind) << c.name;
        EXPECT_EQ(link.IsLanChannel(), c.lan) << c.name;
        EXPECT_EQ(link.IsOpen(), c.result == kNoError) << c.name;
        EXPECT_EQ(link.ResourceName(), QString::fromLatin1(c.name));
    }
    CPbxLink tooLong(settings);
    // "ETH" plus 62 zeros is 65 characters; it is refused and, unlike the malformed COM names,
    // leaves no channel.
    EXPECT_EQ(tooLong.Open(QStringLiteral("ETH") + QString(62, u'0'), &target, 0, 1, 512, 512), kResourceNotAvailable);
    EXPECT_EQ(tooLong.Channel(), nullptr);
}

// With no channel every call returns kResourceNotOpen or an empty value, and SetNotifyTarget must
// simply return.
TEST_F(PbxLinkTest, WithoutAChannelNothingHappens)
{
    CPbxLink link(settings);
    const Bytes frame = Frame(60);
    EXPECT_EQ(link.Close(), kResourceNotOpen);
    EXPECT_EQ(link.Setup(9600, 8, 0, 0), kResourceNotOpen);
    EXPECT_EQ(link.Send(frame.data(), frame.size(), nullptr, nullptr, false, 0), kResourceNotOpen);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.GetFrameSlot(0), nullptr);
    EXPECT_EQ(link.GetFrameLength(0), 0u);
    EXPECT_EQ(link.SetRemoteAddress("127.0.0.1", 61), 0u);
    EXPECT_EQ(link.LanAddressText(), "");
    link.SetNotifyTarget(&target);
}

TEST_F(PbxLinkTest, OperationsReachTheLanChannel)
{
    // The observer hears of each frame that is no answer before its slot is posted.
    std::mutex observed;
    std::vector<Bytes> frames;
    std::size_t postedWhenObserved = 0;
    settings.onFrame = [&](std::span<const std::uint8_t> frame) {
        std::lock_guard lock(observed);
        frames.emplace_back(frame.begin(), frame.end());
        postedWhenObserved = target.Count();
    };
    CPbxLink link(settings);
    // Opened with a null target and tag 4; the target set afterwards still receives the post, and
    // its lParam is that 4.
    ASSERT_EQ(link.Open(QStringLiteral("ETH0"), nullptr, 0, 4, 512, 512), kNoError);
    EXPECT_EQ(link.Setup(9600, 8, 0, 0), kNoError);
    link.SetNotifyTarget(&target);
    const auto* channel = dynamic_cast<CUdpChannel*>(link.Channel());
    ASSERT_TRUE(channel);

    pbx.SendTo(channel->LocalPort(), BuildPbxAnnouncement("127.0.0.1"));
    // The peer's announcement must be handled before a frame is sent, so the test waits until the
    // link reports its address.
    ASSERT_TRUE(WaitFor([&] { return link.LanAddressText() == "127.0.0.1"; }));
    pbx.SendTo(channel->LocalPort(), BuildLanFrameDatagram(Frame(60, {2})));
    ASSERT_TRUE(WaitFor([&] { return target.Count() == 1; }));
    EXPECT_EQ(target.At(0).lParam, 4);
    EXPECT_EQ(Bytes(link.GetFrameSlot(0), link.GetFrameSlot(0) + link.GetFrameLength(0)), Frame(60, {2}));

    const Bytes request = Frame(0x25);
    auto answered = std::make_shared<Event>(Event::Reset::Manual);
    std::shared_ptr<PbxRequestRecord> record;
    ASSERT_EQ(link.Send(request.data(), request.size(), answered, &record, true, 10000), kNoError);
    EXPECT_EQ(pbx.Receive(), BuildLanFrameDatagram(request));
    // The answer carries the request's code 0x25, which is how it finishes the record rather than
    // being posted to a slot.
    pbx.SendTo(channel->LocalPort(), BuildLanFrameDatagram(Frame(0x25, {1, 2, 3, 4, 5, 6})));
    ASSERT_TRUE(answered->Wait(std::chrono::seconds(10)));
    EXPECT_EQ(record->answer, Frame(0x25, {1, 2, 3, 4, 5, 6}));
    {
        std::lock_guard lock(observed);
        EXPECT_EQ(frames, std::vector<Bytes>({Frame(60, {2})}));
        // The observer saw only the event frame, not the answer, and saw it while the target still
        // held no post.
        EXPECT_EQ(postedWhenObserved, 0u);
    }

    EXPECT_EQ(link.Close(), kNoError);
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(PbxLinkTest, DestroyingTheLinkLetsGoOfThePort)
{
    {
        CPbxLink link(settings);
        ASSERT_EQ(link.Open(QStringLiteral("\\\\.\\COM5"), &target, 0, 0, 512, 512), kNoError);
        CPbxLink second(settings);
        EXPECT_EQ(second.Open(QStringLiteral("\\\\.\\COM5"), &target, 0, 1, 512, 512), kResourceAccessDenied);
        // Opening again replaces the channel, closing the first.
        EXPECT_EQ(link.Open(QStringLiteral("\\\\.\\COM5"), &target, 0, 0, 512, 512), kNoError);
    }
    CPbxLink again(settings);
    EXPECT_EQ(again.Open(QStringLiteral("\\\\.\\COM5"), &target, 0, 0, 512, 512), kNoError);
    // One CLOSE from the second Open replacing the first channel, one from destroying the link at
    // the end of the block.
    EXPECT_EQ(logFolder.LinesWith(QStringLiteral("CLOSE")).size(), 2);
}

}  // namespace
