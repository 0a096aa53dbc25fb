// The recorder's listing: a file name of any text is a recording or not; a recording keeps the name and
// the folder (as far as their fields hold), its parties and direction are of the coded kinds, its date is valid and its text is short.
// The input is the name; a line break in it splits off the folder.
#include "recordinginfo.h"

#include <cstdlib>

namespace {

bool IsParty(int party)
{
    return (party >= RecordingInfo::kExtensionParty && party < RecordingInfo::kExtensionParty + 1000) ||
           (party >= RecordingInfo::kLineParty && party < RecordingInfo::kLineParty + 1000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf(u'\n');
    const QString name = split < 0 ? input : input.left(split);
    const QString folder = split < 0 ? QStringLiteral("Hard Disk 1") : input.mid(split + 1);
    const std::optional<RecordingInfo> recording = ParseRecordingName(name, folder);
    if (!recording)
        return 0;
    if (recording->fileName != name.left(RecordingInfo::kMaxFileName) ||
        recording->folder != folder.left(RecordingInfo::kMaxFolderName) || name.size() < 26 ||
        !name.endsWith(QStringLiteral(".psx")) || !IsParty(recording->firstParty) ||
        !IsParty(recording->secondParty) || (recording->direction != 1 && recording->direction != 2) ||
        !recording->time.IsValid() || recording->text.size() > RecordingInfo::kMaxText)
        std::abort();
    return 0;
}
