// A save: the whole store written to a new file beside the registry file,
// which replaces the old one only once every byte of it is on disk; before
// it, the copy of a damaged file and the removal of the temporary files of
// saves cut short.
#include "engine/core/HUnixRegistryFiles.h"

#include "engine/core/HErrorManager.h"
#include "engine/core/HUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace HUnixRegistryFiles;

bool HUnixSystemRegistry::m_saveToPath()
{
    // The file written must read back whole.
    int64_t bytes = 0;
    for (const Entry* e = m_pHead; e; e = e->m_pNext)
        bytes += static_cast<int64_t>(std::strlen(e->m_pszKey)) + 1 + kLengthBytes + e->m_iLength;
    if (bytes > kMaxFileBytes) {
        m_alert("failed to write registry: it would take %lld bytes, more than the %d a registry file "
                "may hold",
                static_cast<long long>(bytes), static_cast<int>(kMaxFileBytes));
        return false;
    }
    // What a damaged file held after its damage is only lost from the store,
    // never from the disk: no save replaces it before its copy is made.
    if (m_bDamaged && !m_keepDamagedCopy())
        return false;
    if (m_bLocked)
        m_removeStaleTemporaries();

    char temp[kDerivedPathBytes];
    const int fd = m_createTemporaryForSave(temp);
    if (fd < 0)
        return false;
    size_t size = 0;
    char* image = s_recordsOf(m_pHead, &size);
    char tempPath[kDerivedPathBytes];
    m_besideTarget(temp, tempPath, sizeof(tempPath));
    const char* step = nullptr;
    int err = 0;
    const WriteResult written = m_writeTemporary(fd, temp, image, size, -1, &step, &err);
    if (written == WRITE_LATE) {
        m_alert("failed to write registry: cannot write %s in time: the last saves of a game that ends may take "
                "%d seconds in all",
                tempPath, kLastSavesTimeoutMs / 1000);
        return false;
    }
    // "failed to write registry: cannot <step> <temp>: <reason>"
    if (written == WRITE_FAILED) {
        m_alert("failed to write registry: cannot %s %s: %s", step, tempPath, std::strerror(err));
        return false;
    }
    return m_renameIntoPlace(temp, tempPath);
}

int HUnixSystemRegistry::m_createTemporaryForSave(char (&temp)[kDerivedPathBytes])
{
    // The whole store goes to a new file in the same folder, which only
    // replaces the old one once every byte of it is on disk. It keeps the
    // access, the owner and the group of the file it replaces; a new file
    // is this process's user's only, or, made by root, the folder owner's.
    const char* name = m_targetName();
    struct stat old;
    const bool replaces = m_iFolderFd >= 0 && ::fstatat(m_iFolderFd, name, &old, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISREG(old.st_mode);
    struct stat folder;
    const bool forTheFolderOwner =
        !replaces && m_iFolderFd >= 0 && makesForTheFolderOwner() && ::fstat(m_iFolderFd, &folder) == 0;
    const mode_t mode = replaces ? (old.st_mode & 07777) : 0600;
    int fd = -1;
    if (m_iFolderFd >= 0)
        fd = createTemporary(m_iFolderFd, name, mode, replaces ? &old : (forTheFolderOwner ? &folder : nullptr), temp);
    else
        errno = m_iFolderOpenError;
    if (fd < 0) {
        const int err = errno;
        char dir[kPathBytes];
        HUtil::s_strcpy(dir, m_pszPath, sizeof(dir));
        if (char* slash = std::strrchr(dir, '/'))
            *slash = '\0';
        if (err == ENOENT && m_iFolderError != 0)
            m_alert("failed to write registry: cannot create the folder %s: %s", dir,
                    std::strerror(m_iFolderError));
        else
            m_alert("failed to write registry: cannot create a temporary file beside %s: %s",
                    m_pszTarget, std::strerror(err));
        return -1;
    }
    return fd;
}

bool HUnixSystemRegistry::m_renameIntoPlace(const char* temp, const char* tempPath)
{
    const char* name = m_targetName();
    // Without the lock another window's save may have replaced the file
    // since it was read: this store's would put back what that one removed
    // and lose what it added.
    if (!m_bLocked && !m_isTheFileRead()) {
        ::unlinkat(m_iFolderFd, temp, 0);
        m_bOvertaken = true;
        HErrorManager::s_trace("...registry file %s replaced by another window's save since it was read, without "
                               "the lock: not saved over it\n",
                               m_pszTarget);
        return false;
    }
    if (::renameat(m_iFolderFd, temp, m_iFolderFd, name) != 0) {
        const int err = errno;
        ::unlinkat(m_iFolderFd, temp, 0);
        m_alert("failed to write registry: cannot rename %s to %s: %s", tempPath, m_pszTarget, std::strerror(err));
        return false;
    }
    if (!m_bLocked && !m_confirmSaved()) {
        m_bOvertaken = true;
        HErrorManager::s_trace("...registry file %s replaced by another window's save, without the lock: this "
                               "save's values are not all in it\n",
                               m_pszTarget);
        return false;
    }
    return true;
}

void HUnixSystemRegistry::m_removeStaleTemporaries() const
{
    // Listed through a description of its own: the locked one stays as it is.
    const int listing = ::openat(m_iFolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!d) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    const char* name = m_targetName();
    while (const dirent* e = ::readdir(d)) {
        if (!isTemporaryOf(e->d_name, name))
            continue;
        struct stat st;
        if (::fstatat(m_iFolderFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(m_iFolderFd, e->d_name, 0);
    }
    ::closedir(d);
}
