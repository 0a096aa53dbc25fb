// The internet gateway's answers, of any bytes, to an add-user and a delete-user request: an answer that
// accepts one is whole, carries the reply's payload and the request's code field, and accepts no request
// of the other operation. The requests come from the input too (up to its first line break: the code, then
// the guest texts after tabs), so that the runs also build requests of any texts.
#include "gatewaypacket.h"

#include <QStringList>

#include <cstdlib>

using namespace lodgix;

namespace {

bool Accepted(QByteArrayView reply, const QByteArray& request)
{
    if (!GatewayPacket::AcceptsRequest(reply, request))
        return false;
    if (!GatewayPacket::IsWholeDatagram(reply) ||
        reply.size() < GatewayPacket::kHeaderSize + GatewayPacket::kReplyPayloadSize)
        std::abort();
    return true;
}

void CheckRequest(const QByteArray& request)
{
    if (!request.isEmpty() && (!GatewayPacket::IsWholeDatagram(request) || request.size() > GatewayPacket::kMaxDatagramSize))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lineEnd = input.indexOf('\n');
    QString code = QStringLiteral("AB12CD34EF56");
    GatewayPacket::GuestTexts texts{QStringLiteral("Rossi Mario"), QStringLiteral("Roma 01/02/1970"), QStringLiteral("CI 123")};
    QByteArrayView reply = input;
    if (lineEnd >= 0) {
        const QStringList parts = QString::fromUtf8(input.left(lineEnd)).split(u'\t');
        code = parts.value(0);
        texts = {parts.value(1), parts.value(2), parts.value(3)};
        reply = QByteArrayView(input).sliced(lineEnd + 1);
    }
    const QByteArray add = GatewayPacket::BuildAddUser(code, texts, 60);
    const QByteArray remove = GatewayPacket::BuildDeleteUser(code);
    CheckRequest(add);
    CheckRequest(remove);
    if (add.isEmpty() != remove.isEmpty() && code.size() == GatewayPacket::kCodeLength &&
        texts.name.size() + texts.birth.size() + texts.document.size() == 0)
        std::abort();  // a code that one request takes the other takes too, when no text stands in the way
    const bool addAccepted = !add.isEmpty() && Accepted(reply, add);
    const bool removeAccepted = !remove.isEmpty() && Accepted(reply, remove);
    if (addAccepted && removeAccepted)
        std::abort();
    QString scrambled = code;
    ScrambleAccessCode(scrambled);
    if (scrambled.size() != code.size())
        std::abort();
    return 0;
}
