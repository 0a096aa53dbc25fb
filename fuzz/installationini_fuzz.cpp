// Installation.ini of any bytes: it loads or is refused, and what loads is saved and loads back the same.
#include "fuzzapplication.h"
#include "installationsettings.h"

#include <QFile>

#include <cstdlib>

namespace {

// Compares the eight values read through the getters; any difference means the save and reload did
// not keep what was loaded.
bool SameValues(const InstallationSettings& a, const InstallationSettings& b)
{
    return a.ServerName() == b.ServerName() && a.InstallationMode() == b.InstallationMode() &&
           a.PbxIdentifier() == b.PbxIdentifier() && a.AssociatedExtension() == b.AssociatedExtension() &&
           a.Language() == b.Language() && a.Protection() == b.Protection() &&
           a.AccessPassword() == b.AccessPassword() && a.Database() == b.Database();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureFuzzApplication();
    static const QString folder = FuzzFolder();
    const QString path = folder + QStringLiteral("/Installation.ini");
    // Each input starts without a file of this name left over from an earlier input.
    QFile::remove(path + QStringLiteral(".damaged"));
    if (!WriteFuzzInput(path, data, size))
        std::abort();
    InstallationSettings settings(path);
    const auto result = settings.Load();
    // A refused file ends the input here; only a file that loads must survive the round trip.
    if (result != InstallationSettings::LoadResult::Loaded)
        return 0;
    if (!settings.Save())
        std::abort();
    InstallationSettings reread(path);
    // The save overwrote the same path, so a fresh object reads the saved file and must load it
    // with the same values.
    if (reread.Load() != InstallationSettings::LoadResult::Loaded || !SameValues(settings, reread))
        std::abort();
    return 0;
}
