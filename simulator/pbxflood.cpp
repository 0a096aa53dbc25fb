#include "pbxflood.h"

#include "pbxport.h"

#include <algorithm>

void PbxFlood::Start(const QList<PbxPort*>& ports, const QByteArray& piece, bool raw, int count)
{
    Stop();
    m_piece = piece;
    m_raw = raw;
    m_count = std::max(count, 0);
    for (PbxPort* port : ports) {
        m_lanes.append(Lane{port});
        // Queued: the next batch goes out from the event loop, never from inside the port's own writing,
        // and commands and signals are heard between batches.
        connect(port, &PbxPort::Drained, this, [this, port] { TopUp(port); }, Qt::QueuedConnection);
        TopUp(port);
    }
}

void PbxFlood::Stop()
{
    for (const Lane& lane : std::as_const(m_lanes))
        disconnect(lane.port, &PbxPort::Drained, this, nullptr);
    m_lanes.clear();
}

int PbxFlood::Sent() const
{
    if (m_lanes.isEmpty())
        return 0;
    int sent = m_count;
    for (const Lane& lane : m_lanes)
        sent = std::min(sent, lane.sent);
    return sent;
}

bool PbxFlood::IsDone() const
{
    return std::all_of(m_lanes.begin(), m_lanes.end(),
                       [this](const Lane& lane) { return lane.sent == m_count && lane.port->IsIdle(); });
}

void PbxFlood::TopUp(PbxPort* port)
{
    const auto lane = std::find_if(m_lanes.begin(), m_lanes.end(), [port](const Lane& l) { return l.port == port; });
    if (lane == m_lanes.end() || lane->sent >= m_count || !port->IsIdle())
        return;
    const qsizetype size = std::max<qsizetype>(m_piece.size(), 1);
    const int batch = std::min<int>(m_count - lane->sent,
                                    port->IsStream() ? std::max<int>(1, int(kBatchBytes / size)) : kBatchDatagrams);
    QList<PortPiece> pieces;
    if (port->IsStream()) {
        // A stream carries frames and raw bytes alike: the whole batch goes as one write.
        pieces.append(PortPiece{m_piece.repeated(batch), 0, true});
    } else {
        pieces.reserve(batch);
        for (int i = 0; i < batch; ++i)
            pieces.append(PortPiece{m_piece, 0, m_raw});
    }
    lane->sent += batch;
    port->Transmit(pieces);
}
