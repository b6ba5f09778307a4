// Forked child processes with captured output.
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

void takeWaitStatus(int status, ChildResult* result)
{
    if (WIFEXITED(status)) {
        result->exited = true;
        result->exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result->signal = WTERMSIG(status);
    }
}

// A stopped or continued status matches neither branch and leaves the defaults: exited false,
// exitCode -1, signal 0.
void endWithParent(pid_t parent, int signal)
{
    // The getppid check covers a parent that ended between fork and prctl: the child has then been
    // reparented, so no death signal would ever come, and it exits with 127 instead.
    if (prctl(PR_SET_PDEATHSIG, signal) != 0 || getppid() != parent)
        _exit(127);
}

ChildResult runInChild(const std::function<void()>& body, int timeoutSeconds)
{
    ChildResult result;
    int outPipe[2];
    int errPipe[2];
    // A failed pipe returns the default result, which is neither exited nor timed out, so
    // EXPECT_EXITED_WITH fails on it.
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return result;
    // Flushing before fork keeps text still buffered in the parent from being written a second
    // time by the child's copy of the buffers.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        endWithParent(parent);
        // The child's standard output and error now go into the pipes; its copies of the read ends
        // and the original write descriptors are closed.
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(errPipe[0]);
        close(outPipe[1]);
        close(errPipe[1]);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        // _exit skips the atexit handlers and static destructors that the child inherited from the
        // test program.
        _exit(0);
    }
    // The parent must close its write ends, or read would never return 0 and the loop would never
    // see the end of either stream.
    close(outPipe[1]);
    close(errPipe[1]);

    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Only whole seconds are compared: a start at 10.9 s and a now of 30.0 s give 20, which
        // already counts as the 20-second timeout.
        if (now.tv_sec - start.tv_sec >= timeoutSeconds) {
            kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        // The 200 ms wait makes the timeout get checked even when the child writes nothing; poll
        // errors and empty waits just go round again.
        if (poll(fds, 2, 200) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof(buf));
            // End of file or a read error closes that stream; the loop ends once both are closed.
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
            }
        }
    }
    // Only after a timeout can a stream still be open here.
    for (pollfd& f : fds) {
        if (f.fd >= 0)
            close(f.fd);
    }
    int status = 0;
    // After SIGKILL, waitpid reaps the child at once; otherwise it waits for the child to end
    // after it has closed its output.
    waitpid(pid, &status, 0);
    takeWaitStatus(status, &result);
    return result;
}

void closeInChild(int fd)
{
    ::close(fd);
}

void brokenPipeInChild(int fd)
{
    // The read end is closed at once, so writes to `fd` find no reader.
    int ends[2];
    if (::pipe(ends) != 0)
        _exit(126);
    ::close(ends[0]);
    // When pipe handed back `fd` itself, dup2 and close would close it, so that step is skipped.
    if (ends[1] != fd) {
        ::dup2(ends[1], fd);
        ::close(ends[1]);
    }
}

namespace {

// `ends[1]` filled up to the last byte through a description that does not
// wait, then made to wait again, as the program's own end does, and put on
// `fd`; `ends[0]` stays open in the program, never read.
void fillAndKeep(int ends[2], int fd)
{
    const int flags = ::fcntl(ends[1], F_GETFL);
    if (flags == -1 || ::fcntl(ends[1], F_SETFL, flags | O_NONBLOCK) != 0)
        _exit(126);
    char block[4096];
    std::memset(block, '.', sizeof(block));
    while (::write(ends[1], block, sizeof(block)) > 0) {
    }
    while (::write(ends[1], block, 1) > 0) {
    }
    if (::fcntl(ends[1], F_SETFL, flags) != 0)
        _exit(126);
    if (ends[1] != fd) {
        ::dup2(ends[1], fd);
        ::close(ends[1]);
    }
}

} // namespace

void stalledPipeInChild(int fd)
{
    int ends[2];
    if (::pipe(ends) != 0)
        _exit(126);
    fillAndKeep(ends, fd);
}

void stalledSocketInChild(int fd)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        _exit(126);
    fillAndKeep(ends, fd);
}

void fileSizeLimitInChild(unsigned long bytes)
{
    const rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        _exit(126);
}
