/*
 * Inflates a zlib file into a save-file. Input is fed in 4096-byte reads, then the stream is
 * finished once the input runs out. A shared drain step writes each filled output buffer, counts
 * bytes against the optional cap and resets the buffer. Progress and status go to the overridable
 * hooks. The output is committed only for a stream that reaches Z_STREAM_END with no write, size
 * or abort failure; every other exit cancels it.
 */
#include "fileinflater.h"

#include <QFile>
#include <QSaveFile>

#include <zlib.h>

#include <array>

namespace {
// Up to this input length the per cent is computed exactly; beyond, on hundredths of the length.
constexpr std::uint64_t kExactPercentLimit = 10000000;
}  // namespace

int CFileInflater::Percent(std::uint64_t consumed, std::uint64_t length) const
{
    if (length == 0)
        return 100;
    // Past ten million bytes the divisor becomes a hundredth of the length, so consumed * 100 is
    // formed only for short inputs: 5,000,000 of 20,000,000 gives 5,000,000 / 200,000 = 25, and
    // 250 of 1000 gives 25 exactly.
    if (length <= kExactPercentLimit)
        return static_cast<int>(consumed * 100 / length);
    return static_cast<int>(consumed / (length / 100));
}

int CFileInflater::Inflate(const QString& inputPath, const QString& outputPath, qint64 maxOutput)
{
    // Cleared on entry so that an abort left over from an earlier run does not stop this one.
    m_abort = false;
    QFile input(inputPath);
    QSaveFile output(outputPath);
    if (!input.open(QIODevice::ReadOnly))
        return Z_ERRNO;
    if (!output.open(QIODevice::WriteOnly))
        return kWriteFailed;
    const std::uint64_t length = static_cast<std::uint64_t>(input.size());

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return Z_STREAM_ERROR;
    std::array<unsigned char, kBufferSize> in{};
    std::array<unsigned char, kBufferSize> out{};
    std::uint64_t consumed = 0;
    int result = Z_OK;
    bool writeFailed = false;
    bool tooLarge = false;
    qint64 written = 0;
    const auto drain = [&] {
        // This is what inflate put in the buffer since the last drain. The cap is checked before
        // writing, so a block that would pass it is never written.
        const qint64 produced = kBufferSize - stream.avail_out;
        if (maxOutput != kNoLimit && written + produced > maxOutput)
            tooLarge = true;
        else if (produced > 0 && output.write(reinterpret_cast<const char*>(out.data()), produced) != produced)
            writeFailed = true;
        written += produced;
        stream.next_out = out.data();
        stream.avail_out = kBufferSize;
    };
    stream.next_out = out.data();
    stream.avail_out = kBufferSize;
    while (result == Z_OK && !writeFailed && !tooLarge && !m_abort) {
        if (stream.avail_in == 0) {
            const qint64 read = input.read(reinterpret_cast<char*>(in.data()), kBufferSize);
            if (read <= 0)
                break;
            stream.next_in = in.data();
            stream.avail_in = static_cast<uInt>(read);
            consumed += static_cast<std::uint64_t>(read);
        }
        result = inflate(&stream, Z_NO_FLUSH);
        drain();
        // Bytes still waiting in the input buffer have been read but not inflated, so they are
        // taken off the count.
        Progress(Percent(consumed - stream.avail_in, length));
    }
    // The input has run out: what is left comes out with the finish, which tells whether the stream ended.
    while (result == Z_OK && !writeFailed && !tooLarge && !m_abort) {
        result = inflate(&stream, Z_FINISH);
        drain();
        // Under Z_FINISH, a Z_BUF_ERROR with an untouched output buffer means zlib is waiting for
        // input that no longer exists.
        if (result == Z_BUF_ERROR && stream.avail_out == kBufferSize)
            break;  // no progress possible: the stream stopped before its end
    }
    Progress(Percent(consumed - stream.avail_in, length));
    inflateEnd(&stream);

    if (m_abort) {
        Status(QStringLiteral("User Abort"));
        output.cancelWriting();
        return kAborted;
    }
    if (writeFailed || tooLarge) {
        Status(QStringLiteral("Zlib Error"));
        output.cancelWriting();
        return writeFailed ? kWriteFailed : kTooLarge;
    }
    if (result != Z_STREAM_END) {
        Status(QStringLiteral("Zlib Error"));
        output.cancelWriting();
        // Z_OK here means the loops stopped for lack of input, which is reported as a stream cut
        // short.
        return result == Z_OK ? Z_BUF_ERROR : result;
    }
    Status(QStringLiteral("Success"));
    return output.commit() ? Z_OK : kWriteFailed;
}
