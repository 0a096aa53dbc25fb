/*
 * Writes the suite folder to the registry file through RegistryKey.
 */
#include "suitelocationregistry.h"

#include "folders.h"
#include "registrykey.h"

bool RegisterSuiteLocation()
{
    QString folder = GetSuiteFolder();
    // Only one trailing slash is removed.
    if (folder.endsWith(u'/'))
        folder.chop(1);
    return RegistryKey(kSuiteRegistryKey).WriteString(kInstallLocationValue, folder);
}
