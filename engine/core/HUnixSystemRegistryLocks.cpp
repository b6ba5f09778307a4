// The lock that keeps the saves of several processes of the game apart: an
// exclusive flock on the folder that holds the file, else on the lock file
// beside it, waited for on the lock's clock; and the one message when
// neither can be had.
#include "engine/core/HUnixSystemRegistryFiles.h"

#include "engine/core/HErrorManager.h"
#include "engine/core/HUtil.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

using namespace HUnixSystemRegistryFiles;

namespace {

// The reason the lock file `name` of the open folder `folder` cannot be
// used, opening or locking it having failed with `err`: what is there when
// it is not a regular file (a link is never followed), else the system's
// text.
const char* lockFileFailure(int folder, const char* name, int err)
{
    struct stat st;
    if (folder >= 0 && ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return notRegular(st.st_mode);
    return std::strerror(err);
}

// The lock file of the registry file `name` in the open folder `folder`
// (whose status is `folderStatus`, when known), for a folder that cannot
// be locked itself: "<name>.lock", opened for writing (a network file
// system locks only such a file) without following a link and without
// waiting, made when missing (the folder's owner's, so that a run as root
// leaves the player's windows a file they can lock), never removed. -1
// with errno set when it cannot be opened or is not a regular file.
int openLockFile(int folder, const char* name, const struct stat* folderStatus)
{
    char lockName[kDerivedPathBytes];
    HUtil::s_sprintf(lockName, sizeof(lockName), "%s%s", name, kLockFileSuffix);
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(folder, lockName, flags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        if (folderStatus)
            takeOwnerOf(fd, *folderStatus);
    } else if (errno == EEXIST) {
        fd = ::openat(folder, lockName, flags);
    }
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

void pauseMilliseconds(void* /*context*/, int ms)
{
    timespec t = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    ::nanosleep(&t, nullptr);
}

} // namespace

void HUnixSystemRegistry::setLockPause(LockPause pause, void* context)
{
    m_pLockPause = pause;
    m_pLockPauseContext = context;
}

int64_t HUnixSystemRegistry::m_now() const
{
    return HEnding::s_now();
}

HUnixSystemRegistry::LockResult HUnixSystemRegistry::m_lockFolder(Opening& o, const struct stat* folderStatus,
                                                                   int readError)
{
    // The folder itself, else (a folder that may not be read, a network
    // file system that locks files only) the lock file beside the file.
    char lockPath[kDerivedPathBytes];
    HUtil::s_strcpy(lockPath, o.folder, sizeof(lockPath));
    LockResult locked = LOCK_FAILED;
    int folderError = readError;
    if (readError == 0) {
        locked = m_lock(m_iFolderFd, o.startMs + o.timeoutMs);
        folderError = errno;
    }
    int lockFileError = 0;
    if (locked == LOCK_FAILED) {
        HUtil::s_sprintf(lockPath, sizeof(lockPath), "%s/%s%s", std::strcmp(o.folder, "/") == 0 ? "" : o.folder, o.name,
                         kLockFileSuffix);
        m_iLockFileFd = openLockFile(m_iFolderFd, o.name, folderStatus);
        locked = m_iLockFileFd >= 0 ? m_lock(m_iLockFileFd, o.startMs + o.timeoutMs) : LOCK_FAILED;
        lockFileError = errno;
    }
    if (locked == LOCK_HELD_ELSEWHERE) {
        m_closeFolder();
        // A step given up at the ending's deadline holds the lock it was
        // started under until the storage lets it end.
        if (m_hasUnfinishedSteps())
            m_alert("failed to open registry: cannot lock %s: this window's own earlier save, given up unfinished, "
                    "still held it %lld ms after this game began to wait for it",
                    lockPath, static_cast<long long>(m_now() - o.startMs));
        else
            m_alert("failed to open registry: cannot lock %s: another process of the game still held it %lld ms "
                    "after this game began to wait for it",
                    lockPath, static_cast<long long>(m_now() - o.startMs));
        return locked;
    }
    if (locked == LOCK_FAILED) {
        // Neither lock: the folder's reason is told, and the lock file's.
        if (m_iLockFileFd >= 0)
            ::close(m_iLockFileFd);
        m_iLockFileFd = -1;
        o.lockError = folderError != 0 ? folderError : ENOLCK;
        char lockName[kDerivedPathBytes];
        HUtil::s_sprintf(lockName, sizeof(lockName), "%s%s", o.name, kLockFileSuffix);
        HUtil::s_strcpy(o.lockFilePath, lockPath, sizeof(o.lockFilePath));
        HUtil::s_strcpy(o.lockFileReason,
                        lockFileFailure(m_iFolderFd, lockName, lockFileError != 0 ? lockFileError : ENOLCK),
                        sizeof(o.lockFileReason));
    }
    return locked;
}

HUnixSystemRegistry::LockResult HUnixSystemRegistry::m_lock(int fd, int64_t deadlineMs)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return LOCK_TAKEN;
        // An interrupted try is tried again as a busy lock is, within the
        // same wait: a call that keeps being interrupted never spins.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return LOCK_FAILED;
        if (m_now() >= deadlineMs)
            return LOCK_HELD_ELSEWHERE;
        m_pause();
    }
}

void HUnixSystemRegistry::m_pause() const
{
    (m_pLockPause ? m_pLockPause : pauseMilliseconds)(m_pLockPauseContext, kLockPauseMs);
}

void HUnixSystemRegistry::m_tellLockProblem(const char* folder, int err, const char* lockFile,
                                            const char* lockFileReason)
{
    if (m_bLockProblemTold)
        return;
    m_bLockProblemTold = true;
    m_tell("The registry folder %s cannot be locked: %s. Its lock file %s cannot be used either: %s. The "
           "registry is saved without the lock: windows of the game that save at the same moment may lose each "
           "other's changes.\n",
           folder, std::strerror(err), lockFile, lockFileReason);
    HErrorManager::s_trace("...registry folder %s cannot be locked: %s; its lock file %s cannot be used: %s; saving "
                           "without the lock\n",
                           folder, std::strerror(err), lockFile, lockFileReason);
}

void HUnixSystemRegistry::m_closeFolder()
{
    // Closing the only descriptor of the folder, or of the lock file, lets
    // the lock go.
    if (m_iLockFileFd >= 0)
        ::close(m_iLockFileFd);
    m_iLockFileFd = -1;
    if (m_iFolderFd >= 0)
        ::close(m_iFolderFd);
    m_iFolderFd = -1;
    m_bLocked = false;
}
