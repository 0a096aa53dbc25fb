/*
 * Serves the simulator's serial line through the master descriptor of a pseudo-terminal, which
 * Open makes non-blocking. A read notifier drains that descriptor in chunks and feeds each byte to
 * the frame assembler, emitting FrameReceived for each complete frame. Write adds a piece to a
 * pending buffer capped at kMaxPendingBytes and flushes at once. When the terminal is full, a
 * write notifier resumes flushing later and calls OutputWritten once the buffer has emptied.
 */
#include "serialpbxport.h"

#include "pseudoterminal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kReadChunk = 512;

}  // namespace

std::unique_ptr<SerialPbxPort> SerialPbxPort::Open(const QString& name, const QString& linkPath, QString* error)
{
    std::unique_ptr<PseudoTerminal> terminal = PseudoTerminal::Open();
    if (!terminal) {
        if (error)
            *error = QStringLiteral("no pseudo-terminal for %1").arg(name);
        return nullptr;
    }
    if (!terminal->PublishAs(linkPath)) {
        if (error)
            *error = QStringLiteral("cannot publish %1 at %2").arg(name, linkPath);
        return nullptr;
    }
    const int master = terminal->MasterDescriptor();
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The constructor is private, so make_unique cannot reach it and plain new is used.
    return std::unique_ptr<SerialPbxPort>(new SerialPbxPort(name, linkPath, std::move(terminal)));
}

SerialPbxPort::SerialPbxPort(const QString& name, const QString& linkPath, std::unique_ptr<PseudoTerminal> terminal)
    : m_name(name), m_linkPath(linkPath), m_terminal(std::move(terminal)), m_assembler(IsPbxCommandCode)
{
    const int master = m_terminal->MasterDescriptor();
    m_readNotifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SerialPbxPort::ReadAvailable);
    m_writeNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
    // Enabled only while bytes wait; an always-enabled write notifier would fire whenever the
    // master is writable.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] {
        Flush();
        if (!HasPendingOutput())
            OutputWritten();
    });
}

SerialPbxPort::~SerialPbxPort()
{
    // The notifiers go before the descriptor they watch.
    delete m_readNotifier;
    delete m_writeNotifier;
}

QString SerialPbxPort::DevicePath() const { return m_terminal->SlavePath(); }

void SerialPbxPort::ReadAvailable()
{
    char buffer[kReadChunk];
    for (;;) {
        const ssize_t n = ::read(m_terminal->MasterDescriptor(), buffer, sizeof buffer);
        // A return of 0 or less (EAGAIN once drained, or EOF or an error) ends the drain until the
        // notifier fires again.
        if (n <= 0)
            return;
        // One timestamp is taken per chunk and shared by all of its bytes.
        const auto now = CPbxFrameAssembler::Clock::now();
        for (ssize_t i = 0; i < n; ++i) {
            if (m_assembler.Feed(static_cast<std::uint8_t>(buffer[i]), now)) {
                const auto frame = m_assembler.Frame();
                emit FrameReceived(QByteArray(reinterpret_cast<const char*>(frame.data()),
                                              static_cast<qsizetype>(frame.size())));
            }
        }
    }
}

void SerialPbxPort::Write(const PortPiece& piece)
{
    // The whole piece is dropped, never part of it: with 60 KiB pending, an 8 KiB piece exceeds 64
    // KiB, so it is counted in m_droppedPieces and the bytes already pending stay.
    if (m_pending.size() + piece.bytes.size() > kMaxPendingBytes) {
        ++m_droppedPieces;
        return;
    }
    m_pending += piece.bytes;
    Flush();
}

void SerialPbxPort::Flush()
{
    while (!m_pending.isEmpty()) {
        const ssize_t n = ::write(m_terminal->MasterDescriptor(), m_pending.constData(), static_cast<size_t>(m_pending.size()));
        // An interrupted write is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Full: go on when the engine has read some.
            m_writeNotifier->setEnabled(true);
            return;
        }
        // Any other error, or a zero-byte write, discards all pending output instead of looping
        // forever.
        if (n <= 0) {
            m_pending.clear();
            break;
        }
        // A partial write removes only the written prefix; the rest is tried again in the next
        // pass.
        m_pending.remove(0, n);
    }
    // Reached only once the buffer is empty, so the notifier stops firing.
    m_writeNotifier->setEnabled(false);
}
