// A recording of any bytes: it opens or is refused without asking for more memory than the file holds,
// and what opens reads back no more samples than the file has.
#include "fuzzapplication.h"
#include "recordingplayer.h"
#include "wavefilereader.h"

#include <QFile>

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    static const QString path = FuzzFolder() + QStringLiteral("/TempFile.wav");
    if (!WriteFuzzInput(path, data, size))
        std::abort();
    CWaveFileReader reader;
    if (reader.Open(path) != 1)
        return 0;
    if (reader.DataSize() < 0 || reader.DataSize() > static_cast<qint64>(size))
        std::abort();
    (void)PlayingSeconds(reader.DataSize(), reader.Channels(), reader.SampleRate(), reader.BitsPerSample());
    std::vector<char> buffer(977);
    qint64 total = 0;
    for (qint64 read; (read = reader.Read(buffer.data(), static_cast<qint64>(buffer.size()))) > 0;)
        total += read;
    if (total != reader.DataSize())
        std::abort();
    reader.Close();
    return 0;
}
