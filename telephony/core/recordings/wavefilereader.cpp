/*
 * Parses a RIFF/WAVE file chunk by chunk until it reaches the data chunk, keeping the format
 * fields and leaving the file positioned at the samples. Read then returns samples up to the data
 * size. Open gives 1 on success and 0 otherwise, closing the file on each failure.
 */
#include "wavefilereader.h"

#include "binaryrecord.h"

namespace {
constexpr qsizetype kRiffHeader = 12;  // "RIFF", size, "WAVE"
constexpr qsizetype kChunkHeader = 8;  // name, size
constexpr qsizetype kFormatFields = 16;
}  // namespace

int CWaveFileReader::Open(const QString& path)
{
    Close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray riff = m_file.read(kRiffHeader);
    if (riff.size() != kRiffHeader || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") {
        Close();
        return 0;
    }
    bool format = false;
    while (true) {
        const QByteArray chunk = m_file.read(kChunkHeader);
        if (chunk.size() != kChunkHeader)
            break;
        const qint64 size = GetU32(chunk, 4);
        // What a chunk claims is only believed as far as the file goes: a header of a few bytes may
        // claim gigabytes.
        const qint64 left = m_file.size() - m_file.pos();
        if (chunk.startsWith("fmt ")) {
            // A format chunk shorter than its 16 fixed fields, or longer than what remains of the
            // file, ends the parse.
            if (size < kFormatFields || size > left)
                break;
            const QByteArray fields = m_file.read(size);
            if (fields.size() != size)
                break;
            m_formatTag = GetU16(fields, 0);
            m_channels = GetU16(fields, 2);
            m_sampleRate = GetU32(fields, 4);
            m_byteRate = GetU32(fields, 8);
            m_blockAlign = GetU16(fields, 12);
            m_bitsPerSample = GetU16(fields, 14);
            format = true;
            if (size % 2 != 0)
                m_file.skip(1);  // chunks are padded to even lengths
        } else if (chunk.startsWith("data")) {
            // A data chunk that comes before any format chunk is refused, since its samples could
            // not be interpreted.
            if (!format)
                break;
            // The samples the file really holds, whatever the chunk claims.
            m_dataSize = qMin(size, m_file.size() - m_file.pos());
            m_left = m_dataSize;
            return 1;
        } else if (size > left || !m_file.skip(size + size % 2)) {
            break;
        }
    }
    Close();
    return 0;
}

qint64 CWaveFileReader::Read(char* buffer, qint64 length)
{
    if (!m_file.isOpen() || m_left <= 0 || length <= 0)
        return 0;
    // Reading never goes past the data chunk's end, because m_left counts the bytes still owed.
    const qint64 read = m_file.read(buffer, qMin(length, m_left));
    if (read <= 0)
        return 0;
    m_left -= read;
    return read;
}

void CWaveFileReader::Close()
{
    m_file.close();
    m_dataSize = 0;
    m_left = 0;
    // Clearing the fields makes a closed or failed reader report no format and no data.
    m_formatTag = m_channels = m_blockAlign = m_bitsPerSample = 0;
    m_sampleRate = m_byteRate = 0;
}
