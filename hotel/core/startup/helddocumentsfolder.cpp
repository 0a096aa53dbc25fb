#include "helddocumentsfolder.h"

#include "settingsfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lodgix {

HeldDocumentsFolder::HeldDocumentsFolder(const QString& folder) : m_folder(folder)
{
    if (!folder.isEmpty())
        m_descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

HeldDocumentsFolder::~HeldDocumentsFolder()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool HeldDocumentsFolder::StillHotels() const
{
    if (m_descriptor < 0)
        return false;
    struct stat held {};
    struct stat named {};
    struct stat settings {};
    return ::fstat(m_descriptor, &held) == 0 && ::stat(QFile::encodeName(m_folder).constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
           ::fstatat(m_descriptor, kSettingsFileName, &settings, 0) == 0 && S_ISREG(settings.st_mode);
}

}  // namespace lodgix
