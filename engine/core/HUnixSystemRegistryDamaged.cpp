// The copies of a damaged registry file: before a save replaces a file
// whose reading stopped at damage, the file as it was is copied to
// "<file>.damaged" (or ".damaged.2" to ".damaged.9"), unless one of them
// holds its bytes already, and the player is told.
#include "engine/core/HUnixSystemRegistryFiles.h"

#include "engine/core/HErrorManager.h"
#include "engine/core/HUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace HUnixSystemRegistryFiles;

namespace {

// Whether the regular file `name` of the open folder `folder` holds
// exactly the bytes of `file`. -1 when there is nothing of that name (not
// even a link or a folder).
int holdsTheBytesOf(int folder, const char* name, FILE* file)
{
    const int fd = openRegularFile(folder, name);
    if (fd < 0) {
        struct stat st;
        return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT ? -1 : 0;
    }
    FILE* other = ::fdopen(fd, "rb");
    if (!other) {
        ::close(fd);
        return 0;
    }
    bool same = std::fseek(file, 0, SEEK_SET) == 0;
    char* mine = new char[HUnixSystemRegistry::kChunkBytes];
    char* theirs = new char[HUnixSystemRegistry::kChunkBytes];
    while (same) {
        const size_t a = std::fread(mine, 1, HUnixSystemRegistry::kChunkBytes, file);
        const size_t b = std::fread(theirs, 1, HUnixSystemRegistry::kChunkBytes, other);
        same = a == b && std::memcmp(mine, theirs, a) == 0 && !std::ferror(file) && !std::ferror(other);
        if (a < HUnixSystemRegistry::kChunkBytes)
            break;
    }
    delete[] mine;
    delete[] theirs;
    std::fclose(other);
    return same ? 1 : 0;
}

} // namespace

bool HUnixSystemRegistry::m_keepDamagedCopy()
{
    // The first name that is free, unless one holds these bytes already (a
    // save of this file that failed after its copy was made). The names are
    // the file's own and a suffix, in its folder.
    const char* name = m_targetName();
    char copyName[kDerivedPathBytes];
    bool kept = false;
    bool vacant = false;
    for (int n = 1; n <= kMaxDamagedCopies && !kept && !vacant; ++n) {
        if (n == 1)
            HUtil::s_sprintf(copyName, sizeof(copyName), "%s%s", name, kDamagedSuffix);
        else
            HUtil::s_sprintf(copyName, sizeof(copyName), "%s%s.%d", name, kDamagedSuffix, n);
        const int holds = m_pDamagedFile && m_iFolderFd >= 0 ? holdsTheBytesOf(m_iFolderFd, copyName, m_pDamagedFile)
                                                             : -1;
        kept = holds == 1;
        vacant = holds == -1;
    }
    char copy[kDerivedPathBytes];
    m_besideTarget(copyName, copy, sizeof(copy));
    if (!kept && !vacant) {
        m_tell("The registry file %s was damaged: only the records before the damage could be read. It could "
               "not be kept: %s%s to %s%s.%d hold other damaged files. It is replaced by the records that "
               "were read.\n",
               m_pszPath, m_pszTarget, kDamagedSuffix, m_pszTarget, kDamagedSuffix, kMaxDamagedCopies);
        HErrorManager::s_trace("...registry file damaged: no copy kept, %d copies of other damaged files exist\n",
                               kMaxDamagedCopies);
        return true;
    }
    if (vacant && !m_copyDamagedFile(copyName, copy))
        return false;
    m_tell("The registry file %s was damaged: only the records before the damage could be read. "
           "The file as it was is kept in %s.\n",
           m_pszPath, copy);
    HErrorManager::s_trace("...registry file damaged: the file as it was is kept in %s\n", copy);
    return true;
}

bool HUnixSystemRegistry::m_copyDamagedFile(const char* copyName, const char* copy)
{
    // The copy is the damaged file's owner's, as the file was; it is
    // written as every new file is, and renamed to its name.
    const bool source = m_pDamagedFile && m_iFolderFd >= 0;
    struct stat damaged;
    const bool owned = source && ::fstat(::fileno(m_pDamagedFile), &damaged) == 0;
    const char* step = "create";
    int err = EBADF;
    WriteResult copied = WRITE_FAILED;
    const int from = source ? ::fcntl(::fileno(m_pDamagedFile), F_DUPFD_CLOEXEC, 0) : -1;
    if (source && from < 0) {
        err = errno;
        step = "read";
    }
    if (from >= 0) {
        char temp[kDerivedPathBytes];
        copied = m_writeNewFile(m_targetName(), 0600, owned ? &damaged : nullptr, nullptr, 0, from, temp, &step, &err);
        if (copied == WRITE_DONE) {
            copied = m_renameTemporary(temp, copyName, &err);
            step = "rename";
        }
    }
    if (copied == WRITE_LATE) {
        m_alert("failed to write registry: the damaged file could not be kept as %s in time: the last saves "
                "of a game that ends may take %d seconds in all",
                copy, kLastSavesTimeoutMs / 1000);
        return false;
    }
    if (copied != WRITE_DONE) {
        m_alert("failed to write registry: the damaged file could not be kept as %s: cannot %s "
                "it: %s",
                copy, step, std::strerror(err != 0 ? err : EIO));
        return false;
    }
    return true;
}

void HUnixSystemRegistry::m_forgetDamagedFile()
{
    if (m_pDamagedFile)
        std::fclose(m_pDamagedFile);
    m_pDamagedFile = nullptr;
    if (m_iReadFd >= 0)
        ::close(m_iReadFd);
    m_iReadFd = -1;
}
