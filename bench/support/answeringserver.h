#pragma once

#include "blockingsocket.h"

#include <array>
#include <cstdint>
#include <thread>

// The far end of a bare TCP round trip: a loopback request server that reads each request whole (engine
// request header and body) and answers at once with a reply header and an acknowledgement, one request per
// connection as the engine client makes them. Benchmarks measure their client beside BareTcpRoundTrip to
// this server, in the same run.
class AnsweringServer {
public:
    // A clock-set request and the acknowledgement the server answers with.
    static constexpr std::array<std::uint8_t, 10> kFrame = {0x16, 0x16, 38, 6, 31, 12, 26, 23, 59, 58};
    static constexpr std::array<std::uint8_t, 7> kAnswer = {0x16, 0x16, 32, 3, 38, 0, 0};

    AnsweringServer();
    ~AnsweringServer();
    AnsweringServer(const AnsweringServer&) = delete;
    AnsweringServer& operator=(const AnsweringServer&) = delete;

    std::uint16_t Port() const { return m_port; }

private:
    void Run();

    CBlockingSocket m_listener;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

// The far end of a bare round trip that makes the LAN request path's two hops: a loopback request server
// that reads each request whole, hands its frame on in one UDP datagram to a loopback peer that sends it
// straight back (the PBX's place), waits for that datagram and answers with the reply header and the
// acknowledgement. A request through the engine to a PBX on the LAN makes the same two round trips, so
// this is its baseline; a bare round trip (AnsweringServer) makes one.
class RelayingServer {
public:
    RelayingServer();
    ~RelayingServer();
    RelayingServer(const RelayingServer&) = delete;
    RelayingServer& operator=(const RelayingServer&) = delete;

    std::uint16_t Port() const { return m_port; }

private:
    void Run();
    void RunPeer();

    CBlockingSocket m_listener;
    CBlockingSocket m_relay;  // the server's datagram socket towards the peer
    CBlockingSocket m_peer;
    sockaddr_in m_peerAddress{};
    std::uint16_t m_port = 0;
    std::thread m_thread;
    std::thread m_peerThread;
};

// One connect-send-receive-close of kFrame to the server with plain socket calls; false when it failed.
bool BareTcpRoundTrip(std::uint16_t port);
