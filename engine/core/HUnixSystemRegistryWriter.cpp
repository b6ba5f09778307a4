// The writing of a new file, bounded in time when the game ends: its bytes,
// or the whole of another file, written, flushed to disk and closed on a
// thread of its own, which the caller waits for only until the last saves'
// deadline and then gives up.
#include "engine/core/HUnixRegistryFiles.h"

#include "engine/core/HUtil.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

using namespace HUnixRegistryFiles;

namespace {

// The writing of one new file: its bytes or the file it copies, flushed to
// disk and closed. It runs on a thread of its own when it must be over by a
// deadline, for slow storage may keep a write or its flush for any time: the
// caller then waits for it no longer than that, and gives it up. Whichever
// of the two is last frees it; a write given up removes its file when it
// ends.
struct TemporaryWrite {
    pthread_mutex_t mutex;
    bool done;     // the write is over: `failure` says how
    bool givenUp;  // its caller waits no more
    int folder;    // the folder, a descriptor of the write's own (-1 while run in place)
    int fd;        // the new file
    char temp[kDerivedPathBytes];
    char* bytes;   // what to write (new[]), or
    size_t size;
    int source;    // the file to copy whole, a descriptor of the write's own; -1 for `bytes`
    Failure failure;
};

TemporaryWrite* newTemporaryWrite(int fd, const char* temp, char* bytes, size_t size, int source)
{
    TemporaryWrite* w = new TemporaryWrite{PTHREAD_MUTEX_INITIALIZER, false, false, -1, fd, {}, bytes, size, source,
                                           {nullptr, 0}};
    HUtil::s_strcpy(w->temp, temp, sizeof(w->temp));
    return w;
}

void freeTemporaryWrite(TemporaryWrite* w)
{
    if (w->folder >= 0)
        ::close(w->folder);
    if (w->source >= 0)
        ::close(w->source);
    delete[] w->bytes;
    ::pthread_mutex_destroy(&w->mutex);
    delete w;
}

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

// The work of a TemporaryWrite: write, flush to disk, close.
void runTemporaryWrite(TemporaryWrite* w)
{
    Failure failed = {nullptr, 0};
    if (w->source < 0) {
        if (!writeWhole(w->fd, w->bytes, w->size))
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
            else if (!writeWhole(w->fd, buffer, static_cast<size_t>(n)))
                failed = {"write", errno};
            at += n > 0 ? n : 0;
        }
        delete[] buffer;
    }
    if (!failed.step && ::fsync(w->fd) != 0)
        failed = {"flush to disk", errno};
    if (::close(w->fd) != 0 && !failed.step)
        failed = {"close", errno};
    w->fd = -1;
    failed.err = failed.step && failed.err == 0 ? EIO : failed.err;
    w->failure = failed;
}

void* runTemporaryWriteAlone(void* argument)
{
    TemporaryWrite* w = static_cast<TemporaryWrite*>(argument);
    runTemporaryWrite(w);
    ::pthread_mutex_lock(&w->mutex);
    w->done = true;
    const bool givenUp = w->givenUp;
    ::pthread_mutex_unlock(&w->mutex);
    // Given up: nobody else has it any more.
    if (givenUp) {
        ::unlinkat(w->folder, w->temp, 0);
        freeTemporaryWrite(w);
    }
    return nullptr;
}

// Starts `w` on a thread of its own, which takes no signal (the process's
// handlers run on the thread that waits), with a descriptor of its own of
// the folder `folder`. False when no thread can be started.
bool startTemporaryWrite(TemporaryWrite* w, int folder)
{
    w->folder = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (w->folder < 0)
        return false;
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return false;
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    sigset_t all;
    sigset_t was;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &was);
    pthread_t thread;
    const bool started = ::pthread_create(&thread, &attributes, runTemporaryWriteAlone, w) == 0;
    ::pthread_sigmask(SIG_SETMASK, &was, nullptr);
    ::pthread_attr_destroy(&attributes);
    if (!started) {
        ::close(w->folder);
        w->folder = -1;
    }
    return started;
}

} // namespace

int64_t HUnixSystemRegistry::m_lastSavesDeadlineMs() const
{
    return m_bLastSave && m_iLastSavesStartMs >= 0 ? m_iLastSavesStartMs + kLastSavesTimeoutMs : -1;
}

HUnixSystemRegistry::WriteResult HUnixSystemRegistry::m_writeTemporary(int fd, const char* temp, char* bytes,
                                                                       size_t size, int source, const char** step,
                                                                       int* err)
{
    TemporaryWrite* w = newTemporaryWrite(fd, temp, bytes, size, source);
    // The last saves, all together, are over by their deadline; any other
    // save writes in place.
    const int64_t deadlineMs = m_lastSavesDeadlineMs();
    bool alone = false;
    if (deadlineMs >= 0) {
        if (m_now() >= deadlineMs) {
            ::close(w->fd);
            ::unlinkat(m_iFolderFd, w->temp, 0);
            freeTemporaryWrite(w);
            return WRITE_LATE;
        }
        alone = startTemporaryWrite(w, m_iFolderFd);
    }
    if (!alone) {
        runTemporaryWrite(w);
    } else {
        for (;;) {
            ::pthread_mutex_lock(&w->mutex);
            const bool done = w->done;
            const bool late = !done && m_now() >= deadlineMs;
            w->givenUp = late;
            ::pthread_mutex_unlock(&w->mutex);
            // Given up, it is the thread's: it removes the file when its
            // write ends, or the next holder of the lock does.
            if (late)
                return WRITE_LATE;
            if (done)
                break;
            m_pause();
        }
    }
    const Failure failure = w->failure;
    freeTemporaryWrite(w);
    if (!failure.step)
        return WRITE_DONE;
    ::unlinkat(m_iFolderFd, temp, 0);
    *step = failure.step;
    *err = failure.err;
    return WRITE_FAILED;
}
