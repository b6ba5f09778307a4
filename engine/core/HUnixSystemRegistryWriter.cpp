// The file-system steps of a save (a new file written, a rename, the
// removal of temporary files left by saves cut short), each on a thread of
// its own: slow or frozen storage may hold any of them for any time, and
// once the game is to end the caller waits for them only until the
// ending's deadline, then gives them up, the old file whole.
#include "engine/core/HUnixSystemRegistryFiles.h"

#include "engine/core/HEventManager.h"
#include "engine/core/HUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

using namespace HUnixSystemRegistryFiles;

// How many steps a registry object gave up that have not ended yet: it
// outlives the object while one of them runs. Whichever lets it go last
// frees it.
namespace HUnixSystemRegistryFiles {

struct Unfinished {
    std::atomic<int> refs;
    std::atomic<int> steps;
};

// One step, on its thread or in place. Whichever of the thread and its
// caller is last frees it; a step given up takes back what it made (its
// temporary file) when it ends.
struct FileWork {
    pthread_mutex_t mutex;
    bool done;         // the step is over: `failure` says how
    bool givenUp;      // its caller waits no more
    int wake;          // an eventfd written when the step is over; -1: none
    FileStep step;
    int folder;        // the folder: the step's own descriptor on a thread, the store's in place
    bool ownFolder;
    char name[kDerivedPathBytes]; // the file made a temporary file for, or renamed to
    char temp[kDerivedPathBytes]; // the temporary file
    mode_t mode;
    struct stat owner;
    bool hasOwner;
    char* bytes;       // what to write (new[]), or
    size_t size;
    int source;        // the file to copy whole, a descriptor of the step's own; -1 for `bytes`
    bool made;         // the temporary file is there, and is the step's to remove when given up
    bool claim;        // the temporary file claimed with a lock of its own (a save without the folder's lock)
    int held;          // the descriptor that holds the claim until the caller takes it; -1: none
    bool unclaimedOnly; // the removal takes only the temporary files that no save claims
    Failure failure;
    Unfinished* unfinished; // the object's count, held while given up
};

} // namespace HUnixSystemRegistryFiles

namespace {

// Writes all of `n` bytes at `p` to `fd`; false (errno set) when a write fails.
bool writeWhole(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t written = ::write(fd, p, n);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        p += written;
        n -= static_cast<size_t>(written);
    }
    return true;
}

// Writes the new temporary file: created, its bytes or the source's
// written, flushed to disk and closed. A failure removes it.
void writeNewFile(FileWork* w)
{
    int fd = -1;
    int held = -1;
    for (int attempt = 0; attempt < HUnixSystemRegistry::kTemporaryNameTries && fd < 0; ++attempt) {
        fd = createTemporary(w->folder, w->name, w->mode, w->hasOwner ? &w->owner : nullptr, w->temp);
        if (fd < 0 || !w->claim)
            break;
        // Claimed before anything is written; a save that looked at the
        // file between its creation and the claim, found it unclaimed and
        // removed it, makes another. A file system that locks nothing
        // leaves it unclaimed: it is then waited for while it is recent.
        struct stat st;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink == 0) {
            ::close(fd);
            fd = -1;
            continue;
        }
        held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    if (fd < 0) {
        w->failure = {"create", errno};
        return;
    }
    // Under the mutex: a caller that gives the step up names the file, and
    // lets its claim go.
    ::pthread_mutex_lock(&w->mutex);
    w->made = true;
    w->held = held;
    ::pthread_mutex_unlock(&w->mutex);
    Failure failed = {nullptr, 0};
    if (w->source < 0) {
        if (!writeWhole(fd, w->bytes, w->size))
            failed = {"write", errno};
    } else {
        char* buffer = new char[HUnixSystemRegistry::kChunkBytes];
        for (off_t at = 0; !failed.step;) {
            const ssize_t n = ::pread(w->source, buffer, HUnixSystemRegistry::kChunkBytes, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                failed = {"read", errno};
            else if (n == 0)
                break;
            else if (!writeWhole(fd, buffer, static_cast<size_t>(n)))
                failed = {"write", errno};
            at += n > 0 ? n : 0;
        }
        delete[] buffer;
    }
    if (!failed.step && ::fsync(fd) != 0)
        failed = {"flush to disk", errno};
    if (::close(fd) != 0 && !failed.step)
        failed = {"close", errno};
    failed.err = failed.step && failed.err == 0 ? EIO : failed.err;
    if (failed.step) {
        ::unlinkat(w->folder, w->temp, 0);
        w->made = false;
    }
    w->failure = failed;
}

// Renames the temporary file to its name; a failure removes it.
void renameTemporary(FileWork* w)
{
    if (::renameat(w->folder, w->temp, w->folder, w->name) != 0) {
        w->failure = {"rename", errno};
        ::unlinkat(w->folder, w->temp, 0);
    }
    w->made = false;
}

// Removes every temporary file of the registry file `name`, as left by a
// save cut short: the lock is held, so no save of another process is under
// way. Listed through a description of its own: the locked one stays as it is.
void removeStaleTemporaries(FileWork* w)
{
    // Without the folder's lock, another window's save may be under way:
    // only the files that no save claims are removed.
    const int listing = ::openat(w->folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!d) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(d)) {
        if (!isTemporaryOf(e->d_name, w->name))
            continue;
        struct stat st;
        if (w->unclaimedOnly) {
            // Held by a shared claim while it is removed: a save that
            // creates it meanwhile finds it gone once it claims it.
            const int fd = openRegularFile(w->folder, e->d_name);
            struct stat now;
            if (fd >= 0 && ::flock(fd, LOCK_SH | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 &&
                ::fstatat(w->folder, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_ino == st.st_ino &&
                now.st_dev == st.st_dev)
                ::unlinkat(w->folder, e->d_name, 0);
            if (fd >= 0)
                ::close(fd);
        } else if (::fstatat(w->folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(w->folder, e->d_name, 0);
        }
    }
    ::closedir(d);
}

void runFileWork(FileWork* w)
{
    switch (w->step) {
    case STEP_WRITE_NEW:
        writeNewFile(w);
        break;
    case STEP_RENAME:
        renameTemporary(w);
        break;
    case STEP_REMOVE:
        ::unlinkat(w->folder, w->temp, 0);
        w->made = false;
        break;
    case STEP_REMOVE_STALE:
        removeStaleTemporaries(w);
        break;
    }
}

void freeFileWork(FileWork* w)
{
    if (w->ownFolder && w->folder >= 0)
        ::close(w->folder);
    if (w->source >= 0)
        ::close(w->source);
    if (w->wake >= 0)
        ::close(w->wake);
    if (w->held >= 0)
        ::close(w->held);
    delete[] w->bytes;
    ::pthread_mutex_destroy(&w->mutex);
    delete w;
}

void letGo(Unfinished* u)
{
    if (--u->refs == 0)
        delete u;
}

void* runFileWorkAlone(void* argument)
{
    FileWork* w = static_cast<FileWork*>(argument);
    runFileWork(w);
    ::pthread_mutex_lock(&w->mutex);
    w->done = true;
    const bool givenUp = w->givenUp;
    // Written while the caller cannot have freed it yet.
    if (!givenUp && w->wake >= 0) {
        const uint64_t one = 1;
        (void)!::write(w->wake, &one, sizeof(one));
    }
    ::pthread_mutex_unlock(&w->mutex);
    // Given up: nobody else has it any more.
    if (givenUp) {
        if (w->made)
            ::unlinkat(w->folder, w->temp, 0);
        Unfinished* u = w->unfinished;
        freeFileWork(w);
        --u->steps;
        letGo(u);
    }
    return nullptr;
}

// Starts `w` on a thread of its own, which takes no signal (the process's
// handlers run on the thread that waits), with a descriptor of its own of
// the folder `folder` (the same open description: a lock taken on it is
// held until the step ends, given up or not). False when no thread can be
// started.
bool startFileWork(FileWork* w, int folder)
{
    w->folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (w->folder < 0)
        return false;
    w->ownFolder = true;
    pthread_attr_t attributes;
    bool started = ::pthread_attr_init(&attributes) == 0;
    if (started) {
        ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        sigset_t all;
        sigset_t was;
        ::sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &was);
        pthread_t thread;
        started = ::pthread_create(&thread, &attributes, runFileWorkAlone, w) == 0;
        ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
        ::pthread_attr_destroy(&attributes);
    }
    if (!started) {
        ::close(w->folder);
        w->folder = -1;
        w->ownFolder = false;
    }
    return started;
}

} // namespace

Unfinished* HUnixSystemRegistry::s_newUnfinished()
{
    Unfinished* u = new Unfinished;
    u->refs = 1;
    u->steps = 0;
    return u;
}

void HUnixSystemRegistry::s_letGoUnfinished(Unfinished* u)
{
    letGo(u);
}

bool HUnixSystemRegistry::m_hasUnfinishedSteps() const
{
    return m_pUnfinished->steps > 0;
}

int64_t HUnixSystemRegistry::m_lastSavesDeadlineMs() const
{
    return m_bLastSave ? HEnding::s_deadlineMs() : -1;
}

int64_t HUnixSystemRegistry::m_beginEnding()
{
    // The save under way has become one of the last saves: it and every
    // later one are over by the deadline of the ending, which began now.
    HEnding::s_begin();
    m_bLastSave = true;
    return m_lastSavesDeadlineMs();
}

FileWork* HUnixSystemRegistry::m_newFileWork(FileStep step, const char* name) const
{
    FileWork* w = new FileWork{};
    w->mutex = PTHREAD_MUTEX_INITIALIZER;
    w->wake = ::eventfd(0, EFD_CLOEXEC);
    w->step = step;
    w->folder = m_iFolderFd;
    w->source = -1;
    w->held = -1;
    HUtil::s_strcpy(w->name, name, sizeof(w->name));
    return w;
}

HUnixSystemRegistry::WriteResult HUnixSystemRegistry::m_runFileWork(FileWork* w, const char** step, int* err,
                                                                     char* temp)
{
    // Once the last saves' time is up nothing more is begun, not even the
    // removal of the temporary file a step was handed: the next holder of
    // the lock removes it.
    const int64_t deadlineMs = m_lastSavesDeadlineMs();
    if (deadlineMs >= 0 && m_now() >= deadlineMs) {
        if (temp)
            temp[0] = '\0';
        freeFileWork(w);
        return WRITE_LATE;
    }
    // The thread waits for the mutex until a step given up is counted.
    ::pthread_mutex_lock(&w->mutex);
    if (startFileWork(w, m_iFolderFd)) {
        ::pthread_mutex_unlock(&w->mutex);
        const WriteResult result = m_waitForFileWork(w);
        if (result == WRITE_LATE) {
            m_countGivenUp(w, temp);
            return WRITE_LATE;
        }
        return m_finishFileWork(w, result, step, err, temp);
    }
    ::pthread_mutex_unlock(&w->mutex);
    // No thread: in place, as any program writes.
    runFileWork(w);
    return m_finishFileWork(w, w->failure.step ? WRITE_FAILED : WRITE_DONE, step, err, temp);
}

void HUnixSystemRegistry::m_countGivenUp(FileWork* w, char* temp)
{
    // The mutex is held: the thread sees the count before it can end, and
    // the temporary file it made, if any, is named.
    if (temp)
        HUtil::s_strcpy(temp, w->made ? w->temp : "", kDerivedPathBytes);
    // A file given up is no save under way: later saves, of this window or
    // another, remove it rather than wait for it.
    if (w->held >= 0)
        ::flock(w->held, LOCK_UN);
    ++m_pUnfinished->refs;
    ++m_pUnfinished->steps;
    w->unfinished = m_pUnfinished;
    ::pthread_mutex_unlock(&w->mutex);
}

HUnixSystemRegistry::WriteResult HUnixSystemRegistry::m_finishFileWork(FileWork* w, WriteResult result,
                                                                        const char** step, int* err, char* temp)
{
    if (temp)
        HUtil::s_strcpy(temp, w->temp, kDerivedPathBytes);
    // The claim of the file written is held until its rename.
    if (w->held >= 0 && result == WRITE_DONE) {
        m_letGoClaim();
        m_iClaimFd = w->held;
        w->held = -1;
    }
    *step = w->failure.step;
    *err = w->failure.err;
    freeFileWork(w);
    return result;
}

HUnixSystemRegistry::WriteResult HUnixSystemRegistry::m_waitForFileWork(FileWork* w)
{
    for (;;) {
        ::pthread_mutex_lock(&w->mutex);
        const bool done = w->done;
        // A termination signal during a save in play makes it one of the
        // last saves, under the ending's deadline from now on.
        int64_t deadlineMs = m_lastSavesDeadlineMs();
        if (!done && deadlineMs < 0 && HEventManager::s_isTerminationRequested())
            deadlineMs = m_beginEnding();
        const bool late = !done && deadlineMs >= 0 && m_now() >= deadlineMs;
        w->givenUp = late;
        // Given up, it is the thread's (the mutex is let go once it is
        // counted).
        if (late)
            return WRITE_LATE;
        ::pthread_mutex_unlock(&w->mutex);
        if (done)
            return w->failure.step ? WRITE_FAILED : WRITE_DONE;
        if (deadlineMs >= 0) {
            m_pause();
        } else {
            // During play: woken when the step is over, or by a signal,
            // and looking for a termination request now and then.
            pollfd over = {w->wake, POLLIN, 0};
            ::poll(&over, 1, kTerminationLookMs);
        }
    }
}

HUnixSystemRegistry::WriteResult HUnixSystemRegistry::m_writeNewFile(const char* name, mode_t mode,
                                                                     const struct stat* owner, char* bytes,
                                                                     size_t size, int source,
                                                                     char (&temp)[kDerivedPathBytes],
                                                                     const char** step, int* err)
{
    FileWork* w = m_newFileWork(STEP_WRITE_NEW, name);
    w->mode = mode;
    if (owner) {
        w->owner = *owner;
        w->hasOwner = true;
    }
    w->bytes = bytes;
    w->size = size;
    w->source = source;
    w->claim = !m_bLocked;
    temp[0] = '\0';
    return m_runFileWork(w, step, err, temp);
}

HUnixSystemRegistry::WriteResult HUnixSystemRegistry::m_renameTemporary(const char* temp, const char* name, int* err)
{
    FileWork* w = m_newFileWork(STEP_RENAME, name);
    HUtil::s_strcpy(w->temp, temp, sizeof(w->temp));
    w->made = true;
    const char* step = nullptr;
    return m_runFileWork(w, &step, err, nullptr);
}

HUnixSystemRegistry::WriteResult HUnixSystemRegistry::m_removeTemporary(const char* temp)
{
    FileWork* w = m_newFileWork(STEP_REMOVE, m_targetName());
    HUtil::s_strcpy(w->temp, temp, sizeof(w->temp));
    w->made = true;
    const char* step = nullptr;
    int err = 0;
    return m_runFileWork(w, &step, &err, nullptr);
}

HUnixSystemRegistry::WriteResult HUnixSystemRegistry::m_removeStaleTemporaries()
{
    const char* step = nullptr;
    int err = 0;
    FileWork* w = m_newFileWork(STEP_REMOVE_STALE, m_targetName());
    w->unclaimedOnly = !m_bLocked;
    return m_runFileWork(w, &step, &err, nullptr);
}

void HUnixSystemRegistry::m_letGoClaim()
{
    if (m_iClaimFd >= 0)
        ::close(m_iClaimFd);
    m_iClaimFd = -1;
}
