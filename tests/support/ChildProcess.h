// Runs a piece of a test in a forked child process with its standard output
// and error captured, for code that ends the process (usage texts, fatal
// signals, the web browser) or changes process-wide state.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <csignal>
#include <string>

struct ChildResult {
    bool exited = false;  // ended through exit/_exit (else killed by a signal or timed out)
    int exitCode = -1;
    int signal = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
};

// A child (a program run, or a body run by runInChild) ended in time through
// exit with `code`; on failure, what it wrote. For use in GoogleTest tests.
#define EXPECT_EXITED_WITH(result, code)                                                                              \
    do {                                                                                                              \
        EXPECT_FALSE((result).timedOut);                                                                              \
        EXPECT_TRUE((result).exited) << "signal " << (result).signal << "\n" << (result).err;                         \
        EXPECT_EQ((result).exitCode, code) << (result).out << (result).err;                                           \
    } while (0)

#define EXPECT_EXITED_CLEANLY(result) EXPECT_EXITED_WITH(result, 0)

// The exit code, or the signal, of a child's wait status (waitpid).
void takeWaitStatus(int status, ChildResult* result);

// The body runs in the child; if it returns, the child exits with code 0.
// The child is killed after timeoutSeconds, and at once when the test
// program ends first (endWithParent).
ChildResult runInChild(const std::function<void()>& body, int timeoutSeconds = 20);

// For a forked child, called first thing with the pid of the process that
// forked it (taken before the fork): the child is killed when that process
// ends, however it ends (a crash, an X error that exits, a killed test
// program), and ends at once when it has ended already. A change of user
// takes this away (the kernel clears it): a child that becomes another user
// calls it again afterwards. So no X server or game of a test outlives it.
// `signal` is what the child is sent: SIGKILL, or SIGTERM for a program that
// must tidy up as it ends (an X server removes its socket and lock file in
// /tmp on SIGTERM, never on SIGKILL).
void endWithParent(pid_t parent, int signal = SIGKILL);

// Steps a child takes before it becomes a program, for the edges a hostile
// environment gives a process (ProgramSandbox::inEveryChild): `fd` closed;
// `fd` the writing end of a pipe whose reading end is already closed, so
// every write to it fails (EPIPE) or raises SIGPIPE; a file-size limit of
// `bytes`, past which writes fail (EFBIG) or raise SIGXFSZ, as under
// `ulimit -f`; `fd` the writing end of a full pipe that nobody reads (its
// reading end stays open in the program), so that a write to it waits, as
// on a terminal stopped with Ctrl-S; `fd` one end of a full Unix socket
// whose peer lives (open in the program) but never reads, as a launcher or
// a service manager that hangs: a socket cannot be opened again through
// /proc, so the program has only this description, which waits.
void closeInChild(int fd);
void brokenPipeInChild(int fd);
void fileSizeLimitInChild(unsigned long bytes);
void stalledPipeInChild(int fd);
void stalledSocketInChild(int fd);

// Checks made inside a child process, where GoogleTest's own would not reach
// the parent: each failure is printed ("FAIL: ...") and counted, and the
// child's exit code tells the parent whether any failed.
class ChildChecks {
public:
    void operator()(bool ok, const std::string& what)
    {
        if (!ok) {
            std::printf("FAIL: %s\n", what.c_str());
            ++m_iFailures;
        }
    }
    int failures() const { return m_iFailures; }

private:
    int m_iFailures = 0;
};
