/*
 * Converts a RatingConfiguration to and from its fixed-size file layout: a double tag at offset 0,
 * then each block at its constant offset. The layout also accepts an older, shorter form that ends
 * before the variations block. Loading checks the size, reads the whole file and decodes it.
 * Saving encodes and commits through QSaveFile.
 */
#include "ratingconfigurationfile.h"

#include "binaryrecord.h"
#include "folders.h"

#include <QFile>
#include <QSaveFile>

namespace {
// An older file may end before its variations block, which is rebuilt anyway.
constexpr qsizetype kOlderFileSize = kVariationsOffset;
}  // namespace

QByteArray EncodeRatingConfiguration(const RatingConfiguration& configuration, double tag)
{
    QByteArray file;
    EncodeRatingConfiguration(configuration, tag, file);
    return file;
}

void EncodeRatingConfiguration(const RatingConfiguration& configuration, double tag, QByteArray& file)
{
    // The buffer is resized and zero-filled so that bytes no block writes are zero, and a reused
    // buffer carries none of its earlier content.
    file.resize(kRatingFileSize);
    file.fill('\0');
    PutF64(file, 0, tag);
    configuration.prefixGroups.Encode(file, kPrefixGroupsOffset);
    configuration.tariffs.Encode(file, kTariffsOffset);
    configuration.rules.Encode(file, kRulesOffset);
    configuration.printSettings.Encode(file, kPrintSettingsOffset);
    configuration.viewState.Encode(file, kViewStateOffset);
    configuration.variations.Encode(file, kVariationsOffset);
}

RatingFileResult DecodeRatingConfiguration(QByteArrayView file, double olderTag, double currentTag,
                                           RatingConfiguration& configuration)
{
    // Only two sizes pass here: the full layout, or the older one that stops at kVariationsOffset.
    if (file.size() != kRatingFileSize && file.size() != kOlderFileSize)
        return RatingFileResult::WrongSize;
    const double tag = GetF64(file, 0);
    const bool current = tag == currentTag;
    if (!current && tag != olderTag)
        return RatingFileResult::UnknownTag;
    // Only the older tag may come with the shorter size.
    if (current && file.size() != kRatingFileSize)
        return RatingFileResult::WrongSize;

    // Every block is decoded into a local optional first, so a failure returns before
    // configuration is touched.
    std::optional<PrefixGroupTable> groups = PrefixGroupTable::Decode(file, kPrefixGroupsOffset);
    std::optional<TariffTable> tariffs = TariffTable::Decode(file, kTariffsOffset);
    std::optional<RuleTable> rules = RuleTable::Decode(file, kRulesOffset);
    std::optional<PrintSettings> printSettings = PrintSettings::Decode(file, kPrintSettingsOffset);
    std::optional<TariffVariations> variations = TariffVariations();
    if (current)
        variations = TariffVariations::Decode(file, kVariationsOffset);
    else
        ResetTariffVariations(*variations, static_cast<std::uint16_t>(tariffs ? tariffs->Count() : 0));
    if (!groups || !tariffs || !rules || !printSettings || !variations)
        return RatingFileResult::Damaged;

    configuration.prefixGroups = std::move(*groups);
    configuration.tariffs = std::move(*tariffs);
    configuration.rules = std::move(*rules);
    configuration.printSettings = std::move(*printSettings);
    // ViewState::Decode returns a value, not an optional, so the view state never fails a load. It
    // ends exactly at kVariationsOffset, so it fits in the older size too.
    configuration.viewState = ViewState::Decode(file, kViewStateOffset);
    configuration.variations = *variations;
    return RatingFileResult::Ok;
}

RatingFileResult LoadRatingConfiguration(const QString& path, double olderTag, double currentTag,
                                         RatingConfiguration& configuration)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return RatingFileResult::CannotOpen;
    // The size is checked before reading, so that no stray large file is read whole.
    if (file.size() != kRatingFileSize && file.size() != kOlderFileSize)
        return RatingFileResult::WrongSize;
    const QByteArray bytes = file.readAll();
    // A failed read is reported the same way as a failed open.
    if (file.error() != QFileDevice::NoError)
        return RatingFileResult::CannotOpen;
    // Decode checks the size again and also checks the tag, which this function does not.
    return DecodeRatingConfiguration(bytes, olderTag, currentTag, configuration);
}

RatingFileResult SaveRatingConfiguration(const QString& path, double tag, const RatingConfiguration& configuration)
{
    const QByteArray bytes = EncodeRatingConfiguration(configuration, tag);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return RatingFileResult::CannotWrite;
    // A short write or a failed commit returns CannotWrite, and the uncommitted temporary file is
    // discarded, so the old file stays as it was.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return RatingFileResult::CannotWrite;
    return RatingFileResult::Ok;
}

QString RatingConfigurationPath() { return GetSharedFolder() + QLatin1String(kRatingFileName); }
