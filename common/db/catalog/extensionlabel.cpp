/*
 * Names an extension by the label stored for it in the database, or otherwise by "INT. " followed
 * by its dialling number. That number is worked out from the PBX's raw initialization, system
 * configuration and programming blocks, each decoded into its record first.
 */
#include "extensionlabel.h"

#include "pbxinitialization.h"
#include "pbxnumbering.h"
#include "pbxsystemconfiguration.h"
#include "sqldatabase.h"

#include <algorithm>

namespace {

const QString kExtensionPrefix = QStringLiteral("INT. ");

// Copies as many bytes as both the input and the record hold: longer input is cut short, and
// shorter input leaves the rest as the record's construction set it.
template <typename Record>
Record Decoded(QByteArrayView bytes)
{
    Record record;
    const auto size = std::min(static_cast<std::size_t>(bytes.size()), record.bytes.size());
    std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.data()), size, record.bytes.begin());
    return record;
}

}  // namespace

QString GetExtensionLabel(CSqlDatabase& database, int pbx, int extension, const QString& diallingNumber)
{
    const QString label = database.GetDerivedLabel(pbx, extension);
    return label.isEmpty() ? kExtensionPrefix + diallingNumber : label;
}

QString ExtensionDiallingNumber(int extension, QByteArrayView initialization, QByteArrayView systemConfiguration,
                                QByteArrayView programming)
{
    // Only 0 to 255 can be narrowed to the uint8_t that the numbering takes.
    if (extension < 0 || extension > 0xFF)
        return {};
    const std::span<const std::uint8_t> programmed(reinterpret_cast<const std::uint8_t*>(programming.data()),
                                                   static_cast<std::size_t>(programming.size()));
    return DefaultExtensionNumber(static_cast<std::uint8_t>(extension), Decoded<PbxInitialization>(initialization),
                                  Decoded<PbxSystemConfiguration>(systemConfiguration),
                                  ProgrammedExtensionNumber(programmed));
}
