// A save: the whole store written to a new file beside the registry file,
// which replaces the old one only once every byte of it is on disk; before
// it, the copy of a damaged file and the removal of the temporary files of
// saves cut short.
#include "engine/core/HUnixSystemRegistryFiles.h"

#include "engine/core/HErrorManager.h"
#include "engine/core/HUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace HUnixSystemRegistryFiles;

bool HUnixSystemRegistry::m_saveToPath()
{
    const bool saved = m_saveSteps();
    m_letGoClaim();
    return saved;
}

bool HUnixSystemRegistry::m_saveSteps()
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
    // Every step that may wait on the storage runs on a thread of its own,
    // which the ending's deadline gives up (see m_runFileWork); none is
    // begun once that time is up.
    const int64_t deadlineMs = m_lastSavesDeadlineMs();
    if (deadlineMs >= 0 && m_now() >= deadlineMs) {
        char what[kPathBytes + 8];
        HUtil::s_sprintf(what, sizeof(what), "write %s", m_pszTarget);
        m_tellLate(what);
        return false;
    }
    if (m_removeStaleTemporaries() == WRITE_LATE) {
        char what[kDerivedPathBytes + 64];
        HUtil::s_sprintf(what, sizeof(what), "remove the temporary files of saves cut short beside %s", m_pszTarget);
        m_tellLate(what);
        return false;
    }
    char temp[kDerivedPathBytes];
    const char* step = nullptr;
    int err = 0;
    const WriteResult written = m_writeTemporaryForSave(temp, &step, &err);
    char tempPath[kDerivedPathBytes];
    m_besideTarget(temp, tempPath, sizeof(tempPath));
    if (written == WRITE_LATE) {
        char what[kDerivedPathBytes + 64];
        if (temp[0])
            HUtil::s_sprintf(what, sizeof(what), "write %s", tempPath);
        else
            HUtil::s_sprintf(what, sizeof(what), "create a temporary file beside %s", m_pszTarget);
        m_tellLate(what);
        return false;
    }
    if (written == WRITE_FAILED && std::strcmp(step, "create") == 0) {
        m_tellCreateFailure(err);
        return false;
    }
    // "failed to write registry: cannot <step> <temp>: <reason>"
    if (written == WRITE_FAILED) {
        m_alert("failed to write registry: cannot %s %s: %s", step, tempPath, std::strerror(err));
        return false;
    }
    return m_renameIntoPlace(temp, tempPath);
}

HUnixSystemRegistry::WriteResult HUnixSystemRegistry::m_writeTemporaryForSave(char (&temp)[kDerivedPathBytes],
                                                                               const char** step, int* err)
{
    // The whole store goes to a new file in the same folder, which only
    // replaces the old one once every byte of it is on disk. It keeps the
    // access, the owner and the group of the file it replaces; a new file
    // is this process's user's only, or, made by root, the folder owner's.
    temp[0] = '\0';
    if (m_iFolderFd < 0) {
        *step = "create";
        *err = m_iFolderOpenError;
        return WRITE_FAILED;
    }
    const char* name = m_targetName();
    struct stat old;
    const bool replaces = ::fstatat(m_iFolderFd, name, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    struct stat folder;
    const bool forTheFolderOwner = !replaces && makesForTheFolderOwner() && ::fstat(m_iFolderFd, &folder) == 0;
    const mode_t mode = replaces ? (old.st_mode & 07777) : 0600;
    size_t size = 0;
    char* image = s_recordsOf(m_pHead, &size);
    return m_writeNewFile(name, mode, replaces ? &old : (forTheFolderOwner ? &folder : nullptr), image, size, -1,
                          temp, step, err);
}

void HUnixSystemRegistry::m_tellCreateFailure(int err)
{
    char dir[kPathBytes];
    HUtil::s_strcpy(dir, m_pszPath, sizeof(dir));
    if (char* slash = std::strrchr(dir, '/'))
        *slash = '\0';
    if (err == ENOENT && m_iFolderError != 0)
        m_alert("failed to write registry: cannot create the folder %s: %s", dir, std::strerror(m_iFolderError));
    else
        m_alert("failed to write registry: cannot create a temporary file beside %s: %s", m_pszTarget,
                std::strerror(err));
}

void HUnixSystemRegistry::m_tellLate(const char* what)
{
    m_alert("failed to write registry: cannot %s in time: the last saves of a game that ends may take %d seconds in "
            "all",
            what, kLastSavesTimeoutMs / 1000);
}

bool HUnixSystemRegistry::m_renameIntoPlace(const char* temp, const char* tempPath)
{
    const char* name = m_targetName();
    // Without the lock another window's save may have replaced the file
    // since it was read: this store's would put back what that one removed
    // and lose what it added.
    if (!m_bLocked && !m_isTheFileRead()) {
        // On a thread as every step on the storage; one given up at the
        // ending's deadline is left unclaimed, for the next save to remove.
        m_removeTemporary(temp);
        m_bOvertaken = true;
        m_bOvertakenUnwritten = true;
        HErrorManager::s_trace("...registry file %s replaced by another window's save since it was read, without "
                               "the lock: not saved over it\n",
                               m_pszTarget);
        return false;
    }
    int err = 0;
    const WriteResult renamed = m_renameTemporary(temp, name, &err);
    if (renamed == WRITE_LATE) {
        char what[2 * kDerivedPathBytes + 16];
        HUtil::s_sprintf(what, sizeof(what), "rename %s to %s", tempPath, m_pszTarget);
        m_tellLate(what);
        return false;
    }
    if (renamed == WRITE_FAILED) {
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
