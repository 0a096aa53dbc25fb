// PrcCnf.psx with any bytes changed: a file that loads saves back to the same bytes' meaning, and holds
// no price that is not a number. The file's size is fixed, so the input is a list of patches on a good
// file: 3 bytes of offset (high first), 1 byte of length, then that many bytes.
#include "binaryrecord.h"
#include "ratingconfigurationfile.h"

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

const QByteArray& GoodFile()
{
    static const QByteArray file = EncodeRatingConfiguration(RatingConfiguration(), kRatingFileTag);
    return file;
}

bool AllFinite(const RatingConfiguration& configuration)
{
    for (int t = 0; t < configuration.tariffs.Count(); ++t) {
        const TariffRecord& tariff = configuration.tariffs.tariffs[t];
        if (!std::isfinite(tariff.coveredSeconds) || !std::isfinite(tariff.answerCharge) ||
            !std::isfinite(tariff.pulseCost))
            return false;
        for (const TariffDay& day : tariff.days)
            for (const TariffBand& band : day.bands)
                if (!std::isfinite(band.start) || !std::isfinite(band.end) || !std::isfinite(band.value))
                    return false;
    }
    for (int slot = 0; slot < configuration.variations.count; ++slot)
        if (!std::isfinite(configuration.variations.values[slot]))
            return false;
    return true;
}

}  // namespace

// The good files stay in memory for the whole run: each input patches one in place and puts the bytes it
// changed back afterwards, and the round trip encodes into buffers kept from one input to the next (a copy
// of the megabytes of the file for every input held a run to a few hundred inputs a second).
class PatchedFile {
public:
    explicit PatchedFile(QByteArray& file) : m_file(file) {}
    ~PatchedFile()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            m_file[it->first] = it->second;
    }
    void Set(qsizetype offset, char byte)
    {
        m_saved.emplace_back(offset, m_file.at(offset));
        m_file[offset] = byte;
    }

private:
    QByteArray& m_file;
    std::vector<std::pair<qsizetype, char>> m_saved;
};

QByteArray& OlderFile()
{
    static QByteArray file = [] {
        QByteArray older = GoodFile();
        older.truncate(kVariationsOffset);
        PutF64(older, 0, kRatingFileOlderTag);
        return older;
    }();
    return file;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QByteArray current = GoodFile();
    static QByteArray encoded;
    static QByteArray reencoded;
    std::size_t i = 0;
    // The first byte may cut the file to the older size, where the variations block is missing.
    QByteArray* file = &current;
    if (size > 0 && data[0] == 0xFF) {
        file = &OlderFile();
        i = 1;
    }
    PatchedFile patched(*file);
    while (i + 4 <= size) {
        const qsizetype offset = (qsizetype{data[i]} << 16 | qsizetype{data[i + 1]} << 8 | data[i + 2]) % file->size();
        const std::size_t length = data[i + 3];
        i += 4;
        for (std::size_t k = 0; k < length && i < size; ++k, ++i)
            patched.Set((offset + static_cast<qsizetype>(k)) % file->size(), static_cast<char>(data[i]));
    }
    RatingConfiguration configuration;
    if (DecodeRatingConfiguration(*file, kRatingFileOlderTag, kRatingFileTag, configuration) != RatingFileResult::Ok)
        return 0;
    if (!AllFinite(configuration))
        std::abort();
    RatingConfiguration reread;
    EncodeRatingConfiguration(configuration, kRatingFileTag, encoded);
    if (DecodeRatingConfiguration(encoded, kRatingFileOlderTag, kRatingFileTag, reread) != RatingFileResult::Ok)
        std::abort();
    EncodeRatingConfiguration(reread, kRatingFileTag, reencoded);
    if (reencoded != encoded)
        std::abort();
    return 0;
}
