/*
 * Routes each frame a port assembles to the request handler and answers on that same port, while
 * events go out on every port that has a peer. AddPort wires a port's FrameReceived signal to
 * OnFrame. OnFrame logs the frame in a bounded history, first sends the record of any call
 * scripted to end before a call-log request, then answers or refuses. The answer is shaped by the
 * fault settings, and the handler's events are sent after it. SendEvents, SendRaw and Flood all
 * skip ports without a peer; events, and floods of events, are also held back while state
 * reporting is off.
 */
#include "pbxsimulator.h"

#include "framebytes.h"
#include "lanpbxport.h"
#include "pbxeventbuilder.h"
#include "pbxcode.h"
#include "pbxframe.h"
#include "pbxframebuilders.h"
#include "serialpbxport.h"

#include <cstdio>

PbxSimulator::PbxSimulator() = default;

PbxSimulator::~PbxSimulator() = default;

bool PbxSimulator::AddSerialPort(const QString& name, const QString& linkPath, QString* error)
{
    std::unique_ptr<SerialPbxPort> port = SerialPbxPort::Open(name, linkPath, error);
    if (!port)
        return false;
    AddPort(std::move(port));
    return true;
}

LanPbxPort* PbxSimulator::AddLanPort(std::uint16_t port, std::uint16_t defaultPeerPort, const QString& address,
                                  QString* error)
{
    std::unique_ptr<LanPbxPort> lan = LanPbxPort::Open(port, defaultPeerPort, address, error);
    if (!lan)
        return nullptr;
    // The raw pointer is taken before ownership moves into m_ports; the lambda uses it later to
    // announce on this port.
    LanPbxPort* raw = lan.get();
    // A silent PBX does not announce itself either.
    connect(raw, &LanPbxPort::AnnouncementReceived, this, [this, raw] {
        if (!m_faults.silence)
            raw->Announce();
    });
    AddPort(std::move(lan));
    return raw;
}

void PbxSimulator::AddPort(std::unique_ptr<PbxPort> port)
{
    PbxPort* raw = port.get();
    // The port pointer is captured so that OnFrame answers on the port the frame arrived on, not
    // on every port.
    connect(raw, &PbxPort::FrameReceived, this, [this, raw](const QByteArray& frame) { OnFrame(raw, frame); });
    m_ports.push_back(std::move(port));
}

void PbxSimulator::Trace(const char* direction, const PbxPort& port, const QByteArray& bytes) const
{
    // Each piece is traced separately, in uppercase hex with no separators.
    if (m_trace)
        std::fprintf(stderr, "%s %s %s\n", direction, qPrintable(port.Name()), bytes.toHex().toUpper().constData());
}

// Handed to ShapeAnswer with every answer; when extension 0 does not exist, a system state event
// with state 0 is used instead.
QByteArray PbxSimulator::InterleavedEvent() const
{
    // A harmless event: the first extension's state as it stands.
    if (!m_model.HasObject(kObjectExtension, 0))
        return BuildStateEvent(kObjectSystem, 0, 0);
    return BuildStateEvent(kObjectExtension, 0, m_model.Status(kObjectExtension, 0).state);
}

void PbxSimulator::OnFrame(PbxPort* port, const QByteArray& frame)
{
    Trace("<-", *port, frame);
    m_received.append(port->Name() + u' ' + QString::fromLatin1(frame.toHex().toUpper()));
    // Only the newest kKeptFrames (100) frames are kept: the 101st frame pushes out the oldest.
    while (m_received.size() > kKeptFrames)
        m_received.removeFirst();

    // A call scripted to end just before this call-log request ends first: its record goes out before the
    // answer, as the PBX reports a call that ends between two requests.
    SendEvents(CallEndingBefore(frame).events);
    const std::uint8_t code = ByteAt(frame, kPbxCodeOffset);
    // A PBX that does not take a setting (a programming write, a wake-up) refuses it and keeps what it has.
    const bool refused =
        m_faults.refuseSettings && (code == PbxCode::kProgrammingWrite || code == PbxCode::kWakeUpWrite);
    // A refused setting never reaches m_handler, so the model keeps its values and the refusal
    // acknowledgement carries no events.
    const PbxRequestResult result =
        refused ? PbxRequestResult{true, BuildAcknowledgement(code, kAcknowledgeRefused), {}} : m_handler.Handle(frame);
    if (result.answered) {
        const QList<PortPiece> pieces = ShapeAnswer(result.answer, code, m_faults,
                                                    port->IsStream(), InterleavedEvent());
        for (const PortPiece& piece : pieces)
            Trace("->", *port, piece.bytes);
        port->Transmit(pieces);
    }
    // Events go out after the answer, so the asking port sees its reply first.
    SendEvents(result.events);
}

PbxCallControl::Outcome PbxSimulator::CallEndingBefore(const QByteArray& frame)
{
    const QByteArray payload = frame.mid(static_cast<qsizetype>(kPbxPayloadOffset));
    // A call-log request needs at least the selector byte and the extension byte after it.
    if (payload.size() < 2 || static_cast<std::uint8_t>(payload.at(0)) != kCallLogSelector)
        return {};
    const std::uint8_t code = ByteAt(frame, kPbxCodeOffset);
    const int extension = static_cast<std::uint8_t>(payload.at(1));
    if (code == PbxCode::kCallLogRead)
        return m_calls.EndCallBeforeLogRequest(PbxModel::LogRequest::kRead, extension);
    if (code == PbxCode::kCallLogClear)  // a clear of every log finds the call on the first extension
        return m_calls.EndCallBeforeLogRequest(PbxModel::LogRequest::kClear, extension == kAllExtensions ? 0 : extension);
    return {};
}

int PbxSimulator::SendEvents(const QList<QByteArray>& events)
{
    if (!m_model.StateReporting() || events.isEmpty())
        return 0;
    QList<PortPiece> pieces;
    for (const QByteArray& event : events)
        pieces << PortPiece{event, 0, false};
    int ports = 0;
    for (const auto& port : m_ports) {
        if (!port->HasPeer())
            continue;
        for (const QByteArray& event : events)
            Trace("->", *port, event);
        port->Transmit(pieces);
        // Only ports actually written to are counted; 0 means reporting is off, there are no
        // events, or no port has a peer.
        ++ports;
    }
    return ports;
}

void PbxSimulator::SendRaw(const QByteArray& bytes)
{
    for (const auto& port : m_ports) {
        if (!port->HasPeer())
            continue;
        Trace("->", *port, bytes);
        port->Transmit({PortPiece{bytes, 0, true}});
    }
}

int PbxSimulator::Flood(const QByteArray& piece, bool raw, int count)
{
    QList<PbxPort*> ports;
    // Raw floods ignore reporting; an event flood with reporting off still starts, but with no
    // ports, and returns 0.
    if (raw || m_model.StateReporting()) {
        for (const auto& port : m_ports) {
            if (port->HasPeer())
                ports.append(port.get());
        }
    }
    m_flood.Start(ports, piece, raw, count);
    return static_cast<int>(ports.size());
}
