// The relay of the links' receive threads: one PBX's sending that waits holds up no other PBX's link, and a
// sender is replaced only once the send under way through it has ended.
#include "pbxeventrelay.h"

#include "clientregistry.h"
#include "eventsender.h"
#include "pbxframe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Event 51: the extension rings from line 2.
std::vector<std::uint8_t> Ring(std::uint8_t extension)
{
    return {kPbxSync, kPbxSync, 51, 4, extension, 8, 2, 3};
}

// The sender of PBX 0's frame waits in the client registry's clock (as it may wait on the disk when it logs
// a full queue) until PBX 1's frame has been relayed.
TEST(PbxEventRelay, APbxWhoseSendingWaitsHoldsUpNoOtherPbx)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool waiting = false;
    bool released = false;
    std::vector<std::string> order;
    ClientRegistry registry([&] {
        std::unique_lock lock(mutex);
        if (armed) {
            armed = false;
            waiting = true;
            changed.notify_all();
            // Only a net: relaying under one lock for every PBX would otherwise hang the test.
            if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; }))
                order.push_back("PBX 0 given up waiting");
        }
        return std::chrono::steady_clock::now();
    });
    CEventSender sender(&registry, CEventSender::kEventPort);
    PbxEventRelay relay;
    relay.SetSender(&sender);

    {
        std::lock_guard lock(mutex);
        armed = true;
    }
    std::thread first([&] { relay.OnFrame(0, Ring(5)); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return waiting; });
    }
    relay.OnFrame(1, Ring(6));
    {
        std::lock_guard lock(mutex);
        order.push_back("PBX 1 relayed");
        released = true;
    }
    changed.notify_all();
    first.join();
    relay.SetSender(nullptr);
    EXPECT_EQ(order, std::vector<std::string>{"PBX 1 relayed"});
}

}  // namespace

// An engine that stops or restarts takes its sender from the relay before freeing what the sender uses:
// the sender is replaced only once a send through it, waiting in the registry's clock, has ended.
TEST(PbxEventRelay, ReplacingTheSenderWaitsForTheSendUnderWay)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool waiting = false;
    bool released = false;
    bool replaced = false;
    std::vector<std::string> order;
    ClientRegistry registry([&] {
        std::unique_lock lock(mutex);
        if (armed) {
            armed = false;
            waiting = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            order.push_back("send ended");
        }
        return std::chrono::steady_clock::now();
    });
    CEventSender sender(&registry, CEventSender::kEventPort);
    PbxEventRelay relay;
    relay.SetSender(&sender);
    {
        std::lock_guard lock(mutex);
        armed = true;
    }
    std::thread sending([&] { relay.OnFrame(0, Ring(5)); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return waiting; });
    }
    std::thread replacing([&] {
        relay.SetSender(nullptr);
        std::lock_guard lock(mutex);
        order.push_back("sender replaced");
        replaced = true;
        changed.notify_all();
    });
    {
        // A replacement that does not wait is done well within this; one that waits is still waiting.
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(1), [&] { return replaced; });
        released = true;
    }
    changed.notify_all();
    sending.join();
    replacing.join();
    EXPECT_EQ(order, (std::vector<std::string>{"send ended", "sender replaced"}));
}
