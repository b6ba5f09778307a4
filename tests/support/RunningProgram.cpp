// Programs started for a test and left running while it acts on them.
#include "tests/support/RunningProgram.h"

#include "tests/support/OrdinaryUser.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

void execInChild(char* const* argv, const std::string& workDir, const RunningProgram::Environment& env,
                 bool ordinaryUser, const RunningProgram::ChildSetup& setup)
{
    // Taken before setup and any change of user, while the parent is still the test, for
    // endWithParent to watch.
    const pid_t parent = getppid();
    if (setup)
        setup();
    if (ordinaryUser) {
        if (!becomeOrdinaryUser()) {
            std::perror("setuid");
            _exit(127);
        }
        endWithParent(parent);
    }
    // The directory is entered as the user the program will run as, so that user must be able to
    // reach it; m_handOverFolders gives it the sandbox's folders.
    if (::chdir(workDir.c_str()) != 0) {
        std::perror("chdir");
        _exit(127);
    }
    for (const auto& [name, value] : env) {
        // An empty value unsets the variable. setenv overwrites, so a later entry for the same
        // name wins.
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    ::execv(argv[0], argv);
    // execv does no PATH search, so argv[0] must be a path. Returning at all means failure,
    // reported as exit code 127; _exit skips the atexit handlers and stdio flushes copied from the
    // test.
    std::perror("execv");
    _exit(127);
}

double monotonicSeconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // The monotonic clock is used, so changes to the wall clock don't move the deadlines.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void sleepMilliseconds(int ms)
{
    // E.g. 1500 ms becomes {1 s, 500000000 ns}.
    const timespec pause = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

RunningProgram::RunningProgram() : m_output(), m_pid(-1), m_bEnded(false), m_iStatus(0) {}

RunningProgram::~RunningProgram()
{
    // A program still running, or ended but not yet reaped, is killed and reaped, so no child
    // outlives the object.
    if (m_pid > 0 && !m_bEnded) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool RunningProgram::start(const std::vector<std::string>& argv, const std::string& workDir, const Environment& env,
                           bool ordinaryUser, const ChildSetup& setup)
{
    // A RunningProgram starts only once: m_pid stays set after the program ends.
    if (m_pid > 0 || argv.empty())
        return false;
    // Everything the child needs is made before the fork.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string out = m_output.file("out.txt");
    const std::string err = m_output.file("err.txt");
    // Flushed before the fork so the child doesn't inherit the test's pending buffered output and
    // write it a second time.
    std::fflush(stdout);
    std::fflush(stderr);
    // Read before the fork, so in the child this is the parent's pid, for endWithParent.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        endWithParent(parent);
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Each start truncates out.txt and err.txt. A failure to open or redirect them exits with
        // 127 before anything runs.
        if (outFd < 0 || errFd < 0 || dup2(outFd, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0)
            _exit(127);
        // The output files are opened first: they lie in a folder of the test's.
        execInChild(args.data(), workDir, env, ordinaryUser, setup);
    }
    m_pid = pid;
    m_bEnded = false;
    return true;
}

bool RunningProgram::running()
{
    if (m_pid <= 0 || m_bEnded)
        return false;
    // WNOHANG polls without blocking. Once the child is reaped, its status stays in m_iStatus and
    // later calls answer from m_bEnded.
    if (waitpid(m_pid, &m_iStatus, WNOHANG) == m_pid)
        m_bEnded = true;
    return !m_bEnded;
}

ChildResult RunningProgram::wait(double timeoutSeconds)
{
    ChildResult result;
    if (m_pid <= 0)
        return result;
    // waitFor polls running() until it turns false or the timeout passes. A program still running
    // then is killed and reaped, and result.timedOut is set.
    if (!waitFor(timeoutSeconds, [this] { return !running(); }, 5)) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &m_iStatus, 0);
        m_bEnded = true;
        result.timedOut = true;
    }
    takeWaitStatus(m_iStatus, &result);
    // The files are read after the program is reaped, so they hold everything it wrote.
    result.out = readFileBytes(m_output.file("out.txt"));
    result.err = readFileBytes(m_output.file("err.txt"));
    return result;
}
