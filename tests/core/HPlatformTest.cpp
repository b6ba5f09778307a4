// Platform services: the trace file written through at once, a write to a
// stalled standard stream, the user's name and the clipboard, and the event
// clock's start and steadiness.
#include "engine/core/HEnding.h"
#include "engine/core/HErrorManager.h"
#include "engine/core/HEventManager.h"
#include "engine/core/HFile.h"
#include "engine/core/HPlatform.h"
#include "engine/core/HStandardFileSystem.h"
#include "engine/core/HSystemRegistry.h"
#include "engine/core/HUnix.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(HPlatform, TraceReachesTheDiskAtOnce)
{
    TempDir dir;
    HStandardFileSystem fs;
    fs.initFileSystem(dir.path().c_str());
    HFile* trace = fs.openFileForWrite("trace.txt");
    ASSERT_NE(trace, nullptr);

    HErrorManager::s_trace("before\n"); // no trace file yet: goes nowhere
    HPlatform::s_setTraceFile(trace);
    HErrorManager::s_trace("...Creating display device\n");
    EXPECT_EQ(readFileBytes(dir.file("trace.txt")), "...Creating display device\n");
    HErrorManager::s_trace("%d%%\n", 50);
    EXPECT_EQ(readFileBytes(dir.file("trace.txt")), "...Creating display device\n50%\n");

    HPlatform::s_setTraceFile(nullptr);
    trace->close();
    HErrorManager::s_trace("after\n");
    EXPECT_EQ(readFileBytes(dir.file("trace.txt")), "...Creating display device\n50%\n");
}

// A standard stream that cannot take a message, of each kind a game meets:
// a full pipe nobody reads (as a terminal stopped with Ctrl-S), which the
// write opens again on a description of its own that never waits; a full
// Unix socket whose peer lives but does not read (a launcher's or a service
// manager's stream), which cannot be opened again; and a full pipe of
// another user, which cannot be opened again either, so that only the
// description shared with the shell is left; and such a pipe with room
// for a page only (a reader took that much and stopped), less than the
// message: the shared description takes the message in pieces that never
// make the write wait inside the kernel. Each time the write waits
// until the reader takes the bytes, and the whole message arrives after
// them; or, while it waits, a termination signal comes (from another
// thread, whatever thread the signal reaches), or the ending's deadline
// passes, and the write gives up within a moment, the message kept whole
// in the trace.
TEST(HPlatform, AWriteToAStalledStreamWaitsUntilItMovesATerminationSignalOrTheDeadline)
{
    enum Stream { kPipe, kSocket, kPipeOfAnotherUser, kPartlyFullPipeOfAnotherUser };
    enum End { kReaderReads, kSignal, kDeadline };
    const char* const streamNames[] = {"a pipe", "a Unix socket", "a pipe of another user",
                                       "a pipe of another user with a page of room"};
    const char* const endNames[] = {"the reader reads", "a termination signal", "the deadline"};
    // Longer than a piece written at a time through a shared description,
    // and than a page of a pipe.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    std::string message;
    while (message.size() < page + 2000)
        message += "The registry file was damaged: only the records before the damage could be read.\n";
    for (Stream stream : {kPipe, kSocket, kPipeOfAnotherUser, kPartlyFullPipeOfAnotherUser}) {
        const bool ofAnotherUser = stream == kPipeOfAnotherUser || stream == kPartlyFullPipeOfAnotherUser;
        if (ofAnotherUser && !runsAsRoot())
            continue; // no pipe of another user can be made
        for (End end : {kReaderReads, kSignal, kDeadline}) {
            SCOPED_TRACE(std::string(streamNames[stream]) + ", " + endNames[end]);
            const TempDir dir;
            // Where the trace is read back, by whoever the child becomes.
            ASSERT_TRUE(!ofAnotherUser || giveToOrdinaryUser(dir.path()));
            const ChildResult r = runInChild([&] {
                ChildChecks check;
                HUnix::s_initTerminationSignals();
                HStandardFileSystem files;
                files.initFileSystem(dir.path().c_str());
                HFile* trace = files.openFileForWrite("trace.txt");
                check(trace != nullptr, "the trace");
                HPlatform::s_setTraceFile(trace);
                int ends[2];
                check((stream == kSocket ? socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : pipe(ends)) == 0, "the stream");
                const int flags = fcntl(ends[1], F_GETFL);
                fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
                std::string filler;
                for (ssize_t n = 0; (n = write(ends[1], "f", 1)) > 0;)
                    filler += 'f';
                fcntl(ends[1], F_SETFL, flags);
                // A write that waits inside the kernel would wait for good:
                // the alarm ends the child instead.
                alarm(10);
                if (stream == kPartlyFullPipeOfAnotherUser) {
                    std::string took(page, '\0');
                    check(::read(ends[0], &took[0], page) == static_cast<ssize_t>(page), "a page read");
                    filler.erase(0, page);
                }
                dup2(ends[1], STDERR_FILENO);
                if (ofAnotherUser)
                    check(becomeOrdinaryUser(), "the ordinary user");
                const int again = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK);
                check((again >= 0) == (stream == kPipe), "opened again only when it is the player's pipe");
                if (again >= 0)
                    close(again);
                // The ending's clock 200 times as fast: its bound is 300 ms.
                if (end == kDeadline) {
                    HEnding::s_setClock([](void*) { return HPlatform::s_monotonicMilliseconds() * 200; }, nullptr);
                    HEnding::s_begin();
                }
                std::string read;
                std::thread other([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    if (end == kSignal)
                        kill(getpid(), SIGTERM);
                    if (end != kReaderReads)
                        return;
                    char buf[4096];
                    while (read.size() < filler.size() + message.size()) {
                        const ssize_t n = ::read(ends[0], buf, sizeof(buf));
                        if (n <= 0)
                            break;
                        read.append(buf, static_cast<size_t>(n));
                    }
                });
                const double start = monotonicSeconds();
                const bool written = HPlatform::s_writeToStream(STDERR_FILENO, message.c_str());
                const double took = monotonicSeconds() - start;
                other.join();
                check(took >= 0.25, "the write waited");
                check(took < 3.0, "the write ended in time");
                const std::string traced = readFileBytes(dir.file("trace.txt"));
                if (end == kReaderReads) {
                    check(written, "the write was whole");
                    check(read == filler + message, "the message arrived after what the stream held");
                    check(traced.empty(), "nothing in the trace");
                } else {
                    check(!written, "the write gave up");
                    check(traced == message, "the message is in the trace");
                    if (stream == kPartlyFullPipeOfAnotherUser) {
                        // What the page of room took: the start of the message.
                        fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
                        std::string held;
                        char buf[4096];
                        for (ssize_t n = 0; (n = ::read(ends[0], buf, sizeof(buf))) > 0;)
                            held.append(buf, static_cast<size_t>(n));
                        check(held.compare(0, filler.size(), filler) == 0, "what the stream held first");
                        const std::string part = held.substr(std::min(filler.size(), held.size()));
                        check(!part.empty() && part.size() <= page && message.compare(0, part.size(), part) == 0,
                              "the room taken by the start of the message");
                    }
                }
                std::exit(check.failures());
            });
            EXPECT_TRUE(r.exited) << "signal " << r.signal;
            EXPECT_EQ(r.exitCode, 0) << r.out;
        }
    }
}

TEST(HPlatform, UserNameAndClipboard)
{
    char buf[256];
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    ASSERT_NE(HPlatform::s_getUserName(buf, sizeof(buf)), nullptr);
    EXPECT_STREQ(buf, pw->pw_name);
    char tiny[2];
    ASSERT_NE(HPlatform::s_getUserName(tiny, sizeof(tiny)), nullptr);
    EXPECT_EQ(tiny[1], '\0');

    char clip[4] = "abc";
    EXPECT_EQ(HPlatform::s_getClipboardText(clip, sizeof(clip)), 0);
    EXPECT_STREQ(clip, "abc");
}

// The wall clock's milliseconds since 1970.
uint64_t wallClockMs()
{
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// The event clock: each run starts at the wall clock's milliseconds (so two
// runs started at different moments give different first times, and the
// deal they seed differs), and within a run it never goes back. Each start
// is a child process of its own, as a run is.
TEST(HPlatform, EachStartOfTheClockBeginsAtTheWallClockAndItNeverGoesBack)
{
    uint64_t firsts[2] = {0, 0};
    for (uint64_t& first : firsts) {
        // The second start comes in a later millisecond than the first run's
        // first time: at most a millisecond's wait.
        while (firsts[0] != 0 && wallClockMs() <= firsts[0]) {
        }
        const ChildResult r = runInChild([&] {
            ChildChecks check;
            const uint64_t before = wallClockMs();
            HPlatform::s_startClock();
            const uint64_t t = HPlatform::s_getAbsoluteTimeMilliseconds().getTime64();
            const uint64_t after = wallClockMs();
            check(t >= before && t <= after, "the first time is the wall clock's at the start");
            uint64_t last = t;
            for (int i = 0; i < 200000; ++i) {
                const uint64_t now = HPlatform::s_getAbsoluteTimeMilliseconds().getTime64();
                if (now < last) {
                    check(false, "the clock went back from " + std::to_string(last) + " to " + std::to_string(now));
                    break;
                }
                last = now;
            }
            std::printf("%llu", static_cast<unsigned long long>(t));
            std::fflush(stdout);
            _exit(check.failures());
        });
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        first = std::strtoull(r.out.c_str(), nullptr, 10);
        EXPECT_NE(first, 0u) << r.out;
    }
    EXPECT_NE(firsts[0], firsts[1]) << "two starts gave the same first time";
    EXPECT_GT(firsts[0] >> 32, 0u) << "the high word holds the wall clock's count";
}

} // namespace
