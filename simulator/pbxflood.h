#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class PbxPort;

// A flood of one piece of output, repeated a given number of times on a set of ports as fast as each line
// takes it: a batch goes out whenever the port has written out the previous one, so that a serial line
// whose reader is slow holds the sender back (the line fills up, nothing is dropped) and the simulator
// stays free for its commands meanwhile. A new flood replaces the one running.
class PbxFlood : public QObject {
    Q_OBJECT
public:
    // About one pseudo-terminal's read buffer of frames per batch; a LAN port sends this many datagrams.
    static constexpr qsizetype kBatchBytes = 4096;
    static constexpr int kBatchDatagrams = 64;

    // Sends `piece` `count` times on each of the ports (raw: as it is; else a frame, which a LAN port wraps).
    void Start(const QList<PbxPort*>& ports, const QByteArray& piece, bool raw, int count);
    void Stop();

    // Copies handed to the slowest port so far, of how many; done once each port has written out all.
    int Sent() const;
    int Count() const { return m_count; }
    bool IsDone() const;
    bool IsRunning() const { return !m_lanes.isEmpty(); }

private:
    struct Lane {
        PbxPort* port;
        int sent = 0;
    };

    void TopUp(PbxPort* port);

    QList<Lane> m_lanes;
    QByteArray m_piece;
    bool m_raw = false;
    int m_count = 0;
};
