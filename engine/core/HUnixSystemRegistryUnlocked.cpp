// A save made where no lock can be had: before its rename, whether the file
// is still the one the store read; after it, once the saves of other
// windows then under way have ended, whether the file holds every value the
// store set. Either failing makes the close overtaken (wasOvertaken), and
// the caller may make its changes again into what the file holds then.
#include "engine/core/HUnixSystemRegistryFiles.h"

#include "engine/core/HUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

using namespace HUnixSystemRegistryFiles;

namespace {

// Whether the temporary file `name` of the open folder `folder` is that of
// a save under way: one that its save claims; where the claim cannot be
// told (a file system that locks nothing), one written within the last
// `recentSeconds`, as a save cut short leaves an older one.
bool isSaveUnderWay(int folder, const char* name, int recentSeconds)
{
    const Claim claim = claimOf(folder, name);
    if (claim != CLAIM_UNKNOWN)
        return claim == CLAIM_HELD;
    struct stat st;
    return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_mtime + recentSeconds >= std::time(nullptr);
}

} // namespace

bool HUnixSystemRegistry::m_isTheFileRead() const
{
    struct stat now;
    if (::fstatat(m_iFolderFd, m_targetName(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT && m_iReadFd < 0;
    struct stat read;
    return m_iReadFd >= 0 && ::fstat(m_iReadFd, &read) == 0 && read.st_dev == now.st_dev && read.st_ino == now.st_ino;
}

bool HUnixSystemRegistry::m_confirmSaved()
{
    const char* name = m_targetName();
    // The saves of other windows under way at the rename: their temporary
    // files, claimed (one given up or left by a save cut short is not).
    // One of them may have read the file before this save's rename, and
    // checked it before too: it is waited for until it is renamed or given
    // up, for as long as a save during play waits for the lock at most (and
    // no later than the last saves' deadline), before the file is looked at.
    char(*underWay)[kDerivedPathBytes] = new char[kMostSavesWaitedFor][kDerivedPathBytes];
    int count = 0;
    const int listing = ::openat(m_iFolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        while (const dirent* e = ::readdir(d)) {
            if (count < kMostSavesWaitedFor && isTemporaryOf(e->d_name, name) &&
                isSaveUnderWay(m_iFolderFd, e->d_name, kSaveUnderWaySeconds))
                HUtil::s_strcpy(underWay[count++], e->d_name, kDerivedPathBytes);
        }
        ::closedir(d);
    } else if (listing >= 0) {
        ::close(listing);
    }
    int64_t untilMs = m_now() + kLockTimeoutMs;
    const int64_t deadlineMs = m_lastSavesDeadlineMs();
    if (deadlineMs >= 0 && deadlineMs < untilMs)
        untilMs = deadlineMs;
    for (int i = 0; i < count; ++i) {
        while (m_now() < untilMs && isSaveUnderWay(m_iFolderFd, underWay[i], kSaveUnderWaySeconds))
            m_pause();
    }
    delete[] underWay;

    // Every value this store set, as it set it.
    const int fd = openRegularFile(m_iFolderFd, name);
    FILE* f = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!f) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    HUnixSystemRegistry file;
    const bool read = file.m_readRegistry(f);
    std::fclose(f);
    if (!read)
        return false;
    for (const Entry* e = m_pHead; e; e = e->m_pNext) {
        if (!e->m_bSet)
            continue;
        const Entry* there = file.m_findEntry(e->m_pszKey);
        if (!there || there->m_iLength != e->m_iLength ||
            std::memcmp(there->m_pData, e->m_pData, static_cast<size_t>(e->m_iLength)) != 0)
            return false;
    }
    return true;
}
