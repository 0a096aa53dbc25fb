/*
 * Test helpers for the PBX channels, standing in for the notify target and for a LAN peer. They
 * also build frames and requests, read back the traffic log, and drive sends from several threads
 * across repeated closes and reopens. Posts are recorded under a mutex, and an optional action
 * runs after each one.
 */
#include "channeltesting.h"

#include "event.h"
#include "socketaddress.h"

#include "joinbytes.h"
#include "waitfor.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <mutex>
#include <thread>

void RecordingTarget::Post(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam)
{
    std::function<void()> action;
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back({message, wParam, lParam});
        // The action is copied under the lock and run after the lock is released, so it runs
        // without m_mutex held.
        action = m_onPost;
    }
    if (action)
        action();
}

void RecordingTarget::OnPost(std::function<void()> action)
{
    std::lock_guard lock(m_mutex);
    m_onPost = std::move(action);
}

std::size_t RecordingTarget::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_posted.size();
}

RecordingTarget::Posted RecordingTarget::At(std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    return m_posted.at(index);
}

LanPeer::LanPeer(const std::string& address)
{
    m_socket.Create(CBlockingSocket::kDatagram);
    // Binding to port 0 lets the system pick a free port, which is read back after the bind.
    m_socket.Bind(MakeSocketAddress(address, 0));
    m_port = PortOf(m_socket.GetSockAddr());
}

void LanPeer::SendTo(std::uint16_t port, const Bytes& datagram)
{
    m_socket.SendDatagram(datagram.data(), datagram.size(), MakeSocketAddress("127.0.0.1", port), 1);
}

Bytes LanPeer::Receive(int seconds)
{
    Bytes buffer(1024);
    try {
        // Any socket exception from the receive gives an empty result. Otherwise the buffer is
        // trimmed to the bytes that arrived.
        buffer.resize(m_socket.Receive(buffer.data(), buffer.size(), seconds));
    } catch (const CBlockingSocketException&) {
        buffer.clear();
    }
    return buffer;
}

QStringList LogFolder::Lines() const
{
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // Each log line loses everything up to its first tab; with no tab, indexOf gives -1 and
        // the whole line is kept. The newline is added back to each line.
        const qsizetype tab = line.indexOf('\t');
        lines << QString::fromUtf8(line.mid(tab + 1)) + u'\n';
    }
    return lines;
}

QStringList LogFolder::LinesWith(const QString& text) const
{
    return Lines().filter(text);
}

Bytes Frame(std::uint8_t code, const Bytes& payload)
{
    // The frame holds two fixed bytes, the code, the payload length in one byte, then the payload.
    // For example, code 60 with payload {1, 2} gives 0x16 0x16 60 2 1 2.
    return JoinBytes({Bytes{0x16, 0x16, code, static_cast<std::uint8_t>(payload.size())}, payload});
}

std::shared_ptr<PbxRequestRecord> SendRequest(CPbxChannel& channel, const Bytes& frame, int timeoutMs)
{
    std::shared_ptr<PbxRequestRecord> record;
    EXPECT_EQ(channel.Send(frame.data(), frame.size(), std::make_shared<Event>(Event::Reset::Manual), &record, true,
                           timeoutMs),
              kNoError);
    return record;
}

bool RequestFinished(const std::shared_ptr<PbxRequestRecord>& record)
{
    // Returns false for a null record, or when its answer event is not set within kLongMs.
    return record && record->answerEvent->Wait(std::chrono::milliseconds(kLongMs));
}

Bytes FrameSlotBytes(const CPbxChannel& channel, int slot)
{
    const std::uint8_t* bytes = channel.GetFrameSlot(slot);
    return Bytes(bytes, bytes + channel.GetFrameLength(slot));
}

void SendWhileReopening(CPbxChannel& channel, const std::function<EngineErrorCode()>& reopen, int rounds)
{
    constexpr int kSenders = 3;
    std::atomic<bool> stop{false};
    std::mutex queuedMutex;
    std::vector<std::shared_ptr<PbxRequestRecord>> queued;
    std::vector<EngineErrorCode> unexpected;
    std::vector<std::thread> senders;
    const Bytes frame = Frame(60);
    for (int i = 0; i < kSenders; ++i) {
        // Each sender loops until stop is set. A not-open or queue-full result is expected during
        // a reopen, and any other failure is collected as unexpected.
        senders.emplace_back([&] {
            while (!stop) {
                std::shared_ptr<PbxRequestRecord> record;
                const EngineErrorCode result = channel.Send(frame.data(), frame.size(), std::make_shared<Event>(Event::Reset::Manual),
                                                            &record, false, 0);
                std::lock_guard lock(queuedMutex);
                if (result == kNoError)
                    queued.push_back(record);
                else if (result != kResourceNotOpen && result != kSendQueueFull)
                    unexpected.push_back(result);
            }
        });
    }
    const auto sent = [&] {
        std::lock_guard lock(queuedMutex);
        return queued.size();
    };
    for (int round = 0; round < rounds; ++round) {
        // A send got through while the channel was open, however busy the machine, before it closes.
        const std::size_t before = sent();
        EXPECT_TRUE(WaitFor([&] { return sent() > before; })) << round;
        EXPECT_EQ(channel.Close(), kNoError) << round;
        EXPECT_EQ(reopen(), kNoError) << round;
    }
    EXPECT_EQ(channel.Close(), kNoError);
    stop = true;
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " unexpected results, the first " << unexpected.front();
    EXPECT_FALSE(queued.empty());
    // After the final close, every queued request's answer event must be signalled, including
    // those of requests the closes cut off.
    for (const auto& record : queued)
        ASSERT_TRUE(record->answerEvent->IsSignalled());
}
