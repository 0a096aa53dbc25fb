#include "internetgateway.h"

#include "blockingsocket.h"
#include "socketaddress.h"

#include <QRandomGenerator>

#include <array>

namespace lodgix {

namespace {

constexpr int kCodeBytes = 6;

}  // namespace

CInternetGateway::CInternetGateway(GatewayLink link) : m_link(std::move(link)) {}

bool CInternetGateway::CreateUser(QString& code, const QString& name, const QString& birth, const QString& document,
                                  int minutes)
{
    QStringList uncertain;
    bool created = false;
    for (int attempt = 0; attempt < kTries && !m_cancelled && !created; ++attempt) {
        MakeAccessCode(code);
        const AddResult result = TryAddUser(code, name, birth, document, minutes);
        created = result == AddResult::kAccepted;
        if (result == AddResult::kUnknown)
            uncertain << code;
    }
    RemoveUncertainUsers(uncertain, created);
    return created;
}

std::uint8_t CInternetGateway::DeleteUser(const QString& code)
{
    for (int attempt = 0; attempt < kTries && !m_cancelled; ++attempt) {
        if (SendDeleteUser(code))
            return 1;
    }
    return 0;
}

CInternetGateway::AddResult CInternetGateway::TryAddUser(const QString& code, const QString& name,
                                                         const QString& birth, const QString& document, int minutes)
{
    const QByteArray request =
        GatewayPacket::BuildAddUser(code, {name, birth, document}, static_cast<std::uint32_t>(minutes));
    if (request.isEmpty())
        return AddResult::kRefused;
    QByteArray reply;
    switch (Send(request, reply)) {
    case Exchange::kNotSent:
        return AddResult::kRefused;
    case Exchange::kUnanswered:
        return AddResult::kUnknown;
    case Exchange::kAnswered:
        break;
    }
    if (GatewayPacket::AcceptsRequest(reply, request))
        return AddResult::kAccepted;
    return GatewayPacket::AnswersRequest(reply, request) ? AddResult::kRefused : AddResult::kUnknown;
}

void CInternetGateway::RemoveUncertainUsers(const QStringList& codes, bool answering)
{
    // Its own object: what this one's Cancel stopped must still go out.
    CInternetGateway sender(m_link);
    for (const QString& code : codes) {
        if (answering && !m_cancelled && DeleteUser(code) == 1)
            continue;
        QByteArray ignored;
        sender.Send(GatewayPacket::BuildDeleteUser(code), ignored, false);
    }
}

bool CInternetGateway::SendAddUser(const QString& code, const QString& name, const QString& birth,
                                   const QString& document, int minutes)
{
    return TryAddUser(code, name, birth, document, minutes) == AddResult::kAccepted;
}

bool CInternetGateway::SendDeleteUser(const QString& code)
{
    const QByteArray request = GatewayPacket::BuildDeleteUser(code);
    QByteArray reply;
    return !request.isEmpty() && Transact(request, reply) && GatewayPacket::AcceptsRequest(reply, request);
}

bool CInternetGateway::Transact(const QByteArray& request, QByteArray& reply)
{
    return Send(request, reply) == Exchange::kAnswered;
}

CInternetGateway::Exchange CInternetGateway::Send(const QByteArray& request, QByteArray& reply, bool waitForReply)
{
    reply.clear();
    if (request.isEmpty())
        return Exchange::kNotSent;
    CBlockingSocket socket;
    {
        std::lock_guard lock(m_socketMutex);
        if (m_cancelled)
            return Exchange::kNotSent;
        m_socket = &socket;
    }
    bool sent = false;
    bool whole = false;
    try {
        socket.Create(CBlockingSocket::kDatagram);
        // Cancel may have come before the socket existed: Interrupt reaches only an open one.
        if (m_cancelled)
            socket.Interrupt();
        socket.Bind(AnySocketAddress(m_link.replyPort));
        socket.EnableBroadcast();
        const sockaddr_in to = MakeSocketAddress(m_link.address, m_link.port);
        const auto length = static_cast<std::size_t>(request.size());
        sent = socket.SendDatagram(request.constData(), length, to, m_link.sendSeconds) == length;
        if (sent && waitForReply) {
            std::array<char, GatewayPacket::kMaxDatagramSize> buffer{};
            const std::size_t received = socket.ReceiveDatagram(buffer.data(), buffer.size(), m_link.replySeconds);
            reply = QByteArray(buffer.data(), static_cast<qsizetype>(received));
            whole = GatewayPacket::IsWholeDatagram(reply);
        }
    } catch (const CBlockingSocketException&) {
        whole = false;
    }
    {
        std::lock_guard lock(m_socketMutex);
        m_socket = nullptr;
    }
    socket.CloseSilently();
    if (!sent)
        return Exchange::kNotSent;
    return whole ? Exchange::kAnswered : Exchange::kUnanswered;
}

void CInternetGateway::MakeAccessCode(QString& code)
{
    std::array<std::uint8_t, kCodeBytes> bytes{};
    QRandomGenerator* random = QRandomGenerator::system();
    for (std::uint8_t& byte : bytes)
        byte = static_cast<std::uint8_t>(random->bounded(256));
    code.clear();
    for (std::uint8_t byte : bytes)
        code += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    ScrambleAccessCode(code);
}

void CInternetGateway::Cancel()
{
    std::lock_guard lock(m_socketMutex);
    m_cancelled = true;
    if (m_socket)
        m_socket->Interrupt();
}

}  // namespace lodgix
