// The relay of the links' receive threads: one PBX's sending that waits holds up no other PBX's link, and a
// sender is replaced only once the send under way through it has ended.
#include "pbxeventrelay.h"

#include "clientregistry.h"
#include "eventsender.h"
#include "pbxframe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Event 51: the extension rings from line 2.
std::vector<std::uint8_t> Ring(std::uint8_t extension)
{
    return {kPbxSync, kPbxSync, 51, 4, extension, 8, 2, 3};
}

// A relay whose next send waits in the client registry's clock (as it may wait on the disk when it logs a
// full queue) until Release; the send's end and what the test notes are kept in their order.
class HeldSend {
public:
    HeldSend() { m_relay.SetSender(&m_sender); }
    ~HeldSend() { m_relay.SetSender(nullptr); }

    PbxEventRelay& Relay() { return m_relay; }
    // The next send waits from now on.
    void Arm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = true;
    }
    void WaitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held; });
    }
    void Note(const char* what)
    {
        std::lock_guard lock(m_mutex);
        m_order.push_back(what);
        m_changed.notify_all();
    }
    // Waits until `what` is noted or `bound` passes.
    void AwaitNoted(const std::string& what, std::chrono::milliseconds bound)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, bound,
                           [&] { return std::find(m_order.begin(), m_order.end(), what) != m_order.end(); });
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    std::vector<std::string> Order()
    {
        std::lock_guard lock(m_mutex);
        return {m_order.begin(), m_order.end()};
    }

private:
    std::chrono::steady_clock::time_point Clock()
    {
        std::unique_lock lock(m_mutex);
        if (m_armed) {
            m_armed = false;
            m_held = true;
            m_changed.notify_all();
            // Only a net: a send that holds up what it should not would otherwise hang the test.
            if (m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_released; }))
                m_order.push_back("send ended");
            else
                m_order.push_back("send given up waiting");
        }
        return std::chrono::steady_clock::now();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_held = false;
    bool m_released = false;
    // Notes are literals: a std::string built and moved here tripped g++ 12's -Warray-bounds at -O2.
    std::vector<std::string_view> m_order;
    ClientRegistry m_registry{[this] { return Clock(); }};
    CEventSender m_sender{&m_registry, CEventSender::kEventPort};
    PbxEventRelay m_relay;
};

// PBX 0's send is held until PBX 1's frame has been relayed.
TEST(PbxEventRelay, APbxWhoseSendingWaitsHoldsUpNoOtherPbx)
{
    HeldSend held;
    held.Arm();
    std::thread first([&] { held.Relay().OnFrame(0, Ring(5)); });
    held.WaitUntilHeld();
    held.Relay().OnFrame(1, Ring(6));
    held.Note("PBX 1 relayed");
    held.Release();
    first.join();
    EXPECT_EQ(held.Order(), (std::vector<std::string>{"PBX 1 relayed", "send ended"}));
}

// An engine that stops or restarts takes its sender from the relay before freeing what the sender uses:
// the sender is replaced only once a send through it has ended.
TEST(PbxEventRelay, ReplacingTheSenderWaitsForTheSendUnderWay)
{
    HeldSend held;
    held.Arm();
    std::thread sending([&] { held.Relay().OnFrame(0, Ring(5)); });
    held.WaitUntilHeld();
    std::thread replacing([&] {
        held.Relay().SetSender(nullptr);
        held.Note("sender replaced");
    });
    // A replacement that does not wait is done well within this; one that waits is still waiting.
    held.AwaitNoted("sender replaced", std::chrono::seconds(1));
    held.Release();
    sending.join();
    replacing.join();
    EXPECT_EQ(held.Order(), (std::vector<std::string>{"send ended", "sender replaced"}));
}

}  // namespace
