/*
 * Plays a downloaded WAVE recording on a worker thread. Start checks the header and the playing
 * length, then hands the open reader to Play, which reads all samples, expands A-law or µ-law
 * bytes to 16-bit PCM and opens a sound stream. Play posts a start message, one tick per interval
 * and an end message to the target while waiting on the stream's done event and the shared stop
 * event. The file is deleted when playing ends.
 */
#include "recordingplayer.h"

#include "sound.h"
#include "wavefilereader.h"

#include <QFile>

#include <array>

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kALaw = 6;
constexpr std::uint16_t kMuLaw = 7;

// G.711 companded bytes to 16-bit linear samples (the recorder writes telephone audio).
qint16 MuLawToLinear(std::uint8_t byte)
{
    // µ-law stores the complement of the code: 0xFF expands to 0, and 0x00 to 132 - 32256 =
    // -32124.
    const int value = ~byte & 0xFF;
    const int exponent = (value >> 4) & 0x07;
    const int sample = (((value & 0x0F) << 3) + 0x84) << exponent;
    return static_cast<qint16>((value & 0x80) ? 0x84 - sample : sample - 0x84);
}

qint16 ALawToLinear(std::uint8_t byte)
{
    // A-law inverts alternate bits: 0xD5 becomes 0x80, exponent 0, which gives +8.
    const int value = byte ^ 0x55;
    const int exponent = (value >> 4) & 0x07;
    int sample = (value & 0x0F) << 4;
    sample = exponent == 0 ? sample + 8 : (sample + 0x108) << (exponent - 1);
    return static_cast<qint16>((value & 0x80) ? sample : -sample);
}

// The samples as the output takes them: linear ones as they are, companded ones expanded to 16 bits.
QByteArray LinearSamples(std::uint16_t formatTag, const QByteArray& data, int& bitsPerSample)
{
    if (formatTag != kMuLaw && formatTag != kALaw)
        return data;
    // Each companded byte becomes two little-endian bytes, so the data doubles in size and the bit
    // depth passed back is set to 16.
    QByteArray linear(data.size() * 2, '\0');
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(data.at(i));
        const qint16 sample = formatTag == kMuLaw ? MuLawToLinear(byte) : ALawToLinear(byte);
        linear[2 * i] = static_cast<char>(sample & 0xFF);
        linear[2 * i + 1] = static_cast<char>((sample >> 8) & 0xFF);
    }
    bitsPerSample = 16;
    return linear;
}

}  // namespace

std::optional<std::uint32_t> PlayingSeconds(qint64 dataSize, int channels, std::uint32_t sampleRate, int bitsPerSample)
{
    // 16000 data bytes, mono, 8000 Hz, 8 bits give 16000 * 8 / 8 / 8000 / 1 = 2 seconds; the
    // integer division drops any fraction.
    if (channels <= 0 || sampleRate == 0 || bitsPerSample <= 0 || dataSize < 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(dataSize * 8 / bitsPerSample / sampleRate / channels);
}

CRecordingPlayer::CRecordingPlayer(MessageTarget& target, Event& stop, StreamOpener opener)
    : m_target(target), m_stop(stop), m_opener(opener ? std::move(opener) : StreamOpener(&Sound::PlayStream))
{
}

CRecordingPlayer::~CRecordingPlayer()
{
    // The stop event is set only while playing, so a finished play's event is left alone; the join
    // then waits for Play to make its last posts.
    if (m_playing)
        m_stop.Set();
    Join();
}

void CRecordingPlayer::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool CRecordingPlayer::Start(const QString& path)
{
    // Assigning to a std::thread that can still be joined terminates the program, so any earlier
    // play thread must end first.
    Join();
    auto reader = std::make_unique<CWaveFileReader>();
    if (reader->Open(path) != 1)
        return false;
    const auto seconds =
        PlayingSeconds(reader->DataSize(), reader->Channels(), reader->SampleRate(), reader->BitsPerSample());
    if (!seconds)
        return false;
    // Cleared here, before the player thread exists: a stop asked for as soon as Start returns (the
    // dialog's Stop, or this object going) must end this playing, not be cleared by the thread.
    m_stop.ResetSignal();
    m_playing = true;
    m_thread = std::thread(&CRecordingPlayer::Play, this, std::move(reader), path, *seconds);
    return true;
}

void CRecordingPlayer::Play(std::unique_ptr<CWaveFileReader> reader, QString path, std::uint32_t seconds)
{
    QByteArray data(reader->DataSize(), '\0');
    data.resize(reader->Read(data.data(), data.size()));
    const std::uint16_t formatTag = reader->FormatTag();
    WaveFormat format{reader->Channels(), static_cast<int>(reader->SampleRate()), reader->BitsPerSample()};
    reader->Close();
    reader.reset();
    const QByteArray samples = formatTag == kPcm ? data : LinearSamples(formatTag, data, format.bitsPerSample);

    Event done(Event::Reset::Automatic);
    // The start message carries the length in seconds and the address of the stop event.
    m_target.Post(kStarted, seconds, static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(&m_stop)));
    std::unique_ptr<SoundStream> stream = m_opener(format, samples, done);
    if (stream) {
        std::uint64_t elapsed = 0;
        const std::array<Event*, 2> events{&done, &m_stop};
        for (;;) {
            // Index 1 is m_stop, as laid out in events; a timeout only counts another tick.
            const int signalled = Event::WaitAny(events, kTickInterval);
            if (signalled == Event::kTimedOut) {
                m_target.Post(kTick, ++elapsed, 0);
                continue;
            }
            if (signalled == 1) {
                stream->Stop();
                // Set again: the stop event is the dialog's, and says "stopped" until the next play.
                m_stop.Set();
            }
            break;
        }
        stream.reset();
    }
    // The recording is deleted whether it played to its end, was stopped, or its stream failed to
    // open.
    QFile::remove(path);
    m_playing = false;
    m_target.Post(kEnded, 0, 0);
}
