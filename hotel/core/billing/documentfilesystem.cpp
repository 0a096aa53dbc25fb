#include "documentfilesystem.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace lodgix {

namespace {
// Less the umask, as every file of the data folder: the empty claim is replaced by the whole document.
constexpr mode_t kDocumentMode = 0666;
}  // namespace

DocumentFileSystem& DocumentFileSystem::System()
{
    static DocumentFileSystem system;
    return system;
}

int DocumentFileSystem::Link(const char* from, const char* to) { return ::link(from, to); }

int DocumentFileSystem::CreateExclusive(const char* path)
{
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kDocumentMode);
}

int DocumentFileSystem::Rename(const char* from, const char* to) { return ::rename(from, to); }

}  // namespace lodgix
