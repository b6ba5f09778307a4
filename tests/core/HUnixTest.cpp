// Start-up helpers and platform services, run in child processes where they
// end the process or change its environment.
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

// Runs the option parser on args as if they followed a program name and returns the token string
// it built. size is the buffer's length, so the builder's cut at the end of the buffer can be
// checked.
std::string commandLine(std::vector<std::string> args, int size = 1024)
{
    // argv[0] holds a program name, as in a real start-up; it adds no token to any expected
    // string.
    args.insert(args.begin(), "qvgame");
    std::vector<char*> argv;
    // args is a copy taken by value, so its strings live until the return and data() gives the
    // writable char* that argv needs.
    for (std::string& a : args)
        argv.push_back(a.data());
    // Pre-filled with 'x': any byte the builder leaves unwritten before its terminator would show
    // up in the returned string.
    std::vector<char> buf(static_cast<size_t>(size), 'x');
    // The last argument reappears as the last part of the registry file's name in the fullscreen
    // test below.
    EXPECT_TRUE(HUnix::s_buildCommandLine(buf.data(), size, static_cast<int>(argv.size()), argv.data(), "Test"));
    // The returned text ends at the builder's terminator, not at the buffer's end.
    return buf.data();
}

TEST(HUnix, TokenStrings)
{
    // Read together, the cases show the rules. Options match with one or two dashes and in any
    // case, and unknown words are dropped. The software cursor is off unless -swcursor is given.
    // The tokens come in a fixed order (sound driver, cursor, demo file, trace, journal), whatever
    // the order of the options, and the journal token alone has no blank after it. -demo takes the
    // next word as its file, whatever it looks like, so "-demo -trace" names a file "-trace" and
    // sets no trace; a later -demo replaces an earlier one.
    const struct {
        std::vector<std::string> args;
        const char* tokens;
    } cases[] = {
        {{}, "+set mv_spriteCursor 0 "},
        {{"-s", "-trace"}, "+set c_soundDriver null +set mv_spriteCursor 0 +set mv_trace 1 "},
        {{"-swcursor", "-s"}, "+set c_soundDriver null "},
        {{"--NoSound", "--SWCURSOR", "whatever"}, "+set c_soundDriver null "},
        {{"-demo", "d.dem", "-trace", "-journal"},
         "+set mv_spriteCursor 0 +set mv_demoFile d.dem +set mv_trace 1 +set mv_journal 1"},
        {{"-demo", "-trace"}, "+set mv_spriteCursor 0 +set mv_demoFile -trace "},
        {{"--demo", "a.dem", "-DEMO", "b.dem"}, "+set mv_spriteCursor 0 +set mv_demoFile b.dem "},
        {{"--journal", "--trace"}, "+set mv_spriteCursor 0 +set mv_trace 1 +set mv_journal 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandLine(c.args), c.tokens);
    // With size 10 the builder keeps 9 characters and its terminator: "+set c_so".
    EXPECT_EQ(commandLine({"-s"}, 10), "+set c_so") << "cut at size - 1";
}

// Handed to the parser so that the usage text starts with a known game name.
const char* testGameName()
{
    return "Test Game";
}

TEST(HUnix, HelpPrintsTheUsageAndExits42)
{
    // --HELP ends the process, so it runs in a child. The -s before it adds nothing to the output,
    // which holds only the usage on standard output.
    const ChildResult r = runInChild([] {
        HUnix::s_setGameNameFunction(testGameName);
        commandLine({"-s", "--HELP"});
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 42);
    EXPECT_EQ(r.out,
              "Test Game\n"
              " Made by Moravel.\n"
              " http://www.moravel.example.org/\n"
              "\n"
              "Options:\n"
              "   --help         -h    Print this information and exit.\n"
              "   --nosound      -s    Don't play any sound/music.\n"
              "   --swcursor           Use the pretty software cursor (may be slower).\n"
              "   --fullscreen   -f    Force fullscreen mode.\n"
              "   --windowed     -w    Force windowed mode.\n"
              "\n");
}

TEST(HUnix, DemoWithoutAFileNameExits42)
{
    // Both cases count as no file name: a -demo with no word after it, and one followed by an
    // empty word. The message goes to standard output.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-trace", "-demo"}, std::vector<std::string>{"-demo", "", "-trace"}}) {
        const ChildResult r = runInChild([&] { commandLine(args); });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 42);
        EXPECT_EQ(r.out, "Failed to specify demo file, e.g. -demo demo.dem\n");
    }
}

TEST(HUnix, ADemoFileNameTheTokensWouldSplitIsRefusedWithExit42)
{
    // A blank or ';' anywhere in the name (inside it, at either end, or as the whole name) would
    // break the single "+set mv_demoFile" token apart, so ";+set;mv_journal;1" would read as a
    // further setting. Each such name is refused with the reason on standard error and nothing on
    // standard output. The loop after this one shows that tabs, quotes and "$HOME*" pass through
    // unexpanded.
    const char* const refused[] = {"my demo.dem", ";+set;mv_journal;1", "a;b.dem", " lead.dem", "trail.dem ", ";"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        const ChildResult r = runInChild([&] { commandLine({"-s", "-demo", name, "-trace"}); });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 42);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("The demo file name '") + name +
                             "' holds a blank or a ';', which the game cannot take; rename the file.\n");
    }
    // Anything else goes through whole, as one value.
    for (const char* name : {"d.dem", "/abs/dir/x-y_z.dem", "-trace", "tab\there", "quote'd\"name", "$HOME*"})
        EXPECT_EQ(commandLine({"-demo", name}), std::string("+set mv_spriteCursor 0 +set mv_demoFile ") + name + " ");
}

TEST(HUnix, FullscreenOptionsWriteTheRegistryAtOnce)
{
    // HOME points at a temporary folder, so the registry file lands under it and the real one is
    // untouched.
    TempDir home;
    const ChildResult r = runInChild([&] {
        setenv("HOME", home.path().c_str(), 1);
        // -F is taken like -f, and the later --windowed wins.
        commandLine({"-F", "--windowed"});
        int kept = -1;
        // Stored: nothing is kept for the game. The registry's exit-time
        // close must not write again.
        std::_Exit(HUnix::s_takeUnstoredFullscreenValue(&kept) ? 4 : 0);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    const std::string bytes = readFileBytes(home.file(".moravel/registry_Moravel_Test"));
    // The whole file is one record: the key "Fullscreen" with its terminator, a four-byte field
    // holding 4, then four zero bytes. Those are the windowed choice stored as 0; the next test
    // keeps 1 for -f.
    const std::string expected = std::string("Fullscreen\0", 11) + std::string("\4\0\0\0", 4) + std::string(4, '\0');
    EXPECT_EQ(bytes, expected);
}

// Not stored, the last choice is kept for the game, which takes it once.
TEST(HUnix, WithoutAHomeDirectoryTheChoiceIsKeptForTheGameAndTheRunGoesOn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to take a user id without a password entry";
    const ChildResult r = runInChild([] {
        // With HOME unset and a user id that has no password entry, no home folder can be found,
        // so the registry cannot be opened.
        unsetenv("HOME");
        // Exit code 3 marks a failed setup: setuid was refused, or 54321 has a password entry
        // after all.
        if (setuid(54321) != 0 || getpwuid(54321) != nullptr)
            std::_Exit(3);
        // -f comes last, so the kept value is 1.
        commandLine({"-w", "-f"});
        int kept = -1;
        int again = -1;
        const bool first = HUnix::s_takeUnstoredFullscreenValue(&kept);
        // The second take finds nothing: the value is handed over once.
        const bool second = HUnix::s_takeUnstoredFullscreenValue(&again);
        std::_Exit(first && kept == 1 && !second ? 0 : 4);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    // The failure is reported on standard output and the run carries on.
    EXPECT_NE(r.out.find("Failed to open registry. Can't change fullscreen state.\n"), std::string::npos);
}

// Returns what the resource-directory search wrote into a 1024-byte buffer for argv0 as the
// program's first argument.
std::string resourceDir(const char* argv0)
{
    char dir[1024];
    HUnix::s_calcResourceDir(dir, sizeof(dir), argv0);
    return dir;
}

// A shell script header with mode 0755 makes the file an executable that a PATH search can pick.
void makeExecutable(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("#!/bin/sh\n", f);
    std::fclose(f);
    chmod(path.c_str(), 0755);
}

TEST(HUnix, ResourceDirectoryFromTheExecutablesPlace)
{
    TempDir root;
    root.write("opt/x/bin/prog", "");
    root.write("usr/games/.keep", "");
    makeExecutable(root.file("opt/x/bin/prog"));
    char real[4096];
    // The expected paths use the folder with its symbolic links resolved, as the search returns
    // them; a temporary folder may sit behind a link.
    ASSERT_NE(realpath(root.path().c_str(), real), nullptr);
    const std::string base = real;

    // For an absolute path the result is the folder above the executable's own, plus "Resources/":
    // opt/x/bin/prog gives opt/x/Resources/.
    EXPECT_EQ(resourceDir(root.file("opt/x/bin/prog").c_str()), base + "/opt/x/Resources/");

    // Runs in a child, since it changes PATH and the working folder.
    const ChildResult r = runInChild([&] {
        // usr/games is searched first and holds no prog, so the search goes on to opt/x/bin and
        // finds it there.
        setenv("PATH", (root.file("usr/games") + ":" + root.file("opt/x/bin")).c_str(), 1);
        std::fputs(resourceDir("prog").c_str(), stdout);
        std::fputc('\n', stdout);
        setenv("PATH", root.file("usr/games").c_str(), 1);
        // prog is not on PATH here, so it is taken to be in the working folder, root/usr, and that
        // folder's parent gives root/Resources/.
        chdir(root.file("usr").c_str());
        std::fputs(resourceDir("prog").c_str(), stdout); // not found: current directory
        std::fputc('\n', stdout);
        // Without any PATH the same fallback applies, still from root/usr.
        unsetenv("PATH");
        std::fputs(resourceDir("prog").c_str(), stdout);
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.out, base + "/opt/x/Resources/\n" + base + "/Resources/\n" + base + "/Resources/");
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with __SANITIZE_ADDRESS__ and Clang through
// __has_feature(address_sanitizer); either one makes the heap test skip.
#define QV_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SANITIZED_HEAP 1
#endif
#endif

// The heap holds the reserve at once, the reserve is marked for huge pages
// where the kernel has them, and memory freed afterwards is used again
// without new page faults. In a child: it changes the process's allocator
// settings. The child is a copy of this test program, whose heap the tests
// before have used and freed: only what the reserve adds to it is measured,
// and once more with the whole reserve free at the heap's top already.
TEST(HUnix, ThePreparedHeapKeepsWhatTheStartUpFrees)
{
#ifdef QV_SANITIZED_HEAP
    GTEST_SKIP() << "the sanitizer's allocator owns the heap";
#else
    // The test runs twice: once on the heap as the earlier tests left it, and once with a freed
    // block larger than the reserve already at the heap's top.
    for (const bool heldAlready : {false, true}) {
        SCOPED_TRACE(heldAlready ? "the heap held the reserve already" : "the heap as the tests left it");
        const ChildResult r = runInChild([heldAlready] {
            // 24 MiB.
            constexpr size_t kReserve = 24u << 20;
            if (heldAlready) {
                // A block larger than the reserve from the heap, freed and kept.
                mallopt(M_MMAP_THRESHOLD, 32 << 20);
                mallopt(M_TRIM_THRESHOLD, 1 << 30);
                // volatile keeps the compiler from removing the malloc and free as unused.
                char* volatile held = static_cast<char*>(std::malloc(kReserve + (1u << 20)));
                std::free(held);
            }
            HUnix::s_prepareHeap(kReserve);
            // A block of the reserve's size, less the allocator's own share of
            // it, now lies in the heap without the heap growing.
            char* const end = static_cast<char*>(sbrk(0));
            // 24 MiB less 64 KiB, which is 25,100,288 bytes; the gap leaves room for the
            // allocator's own bookkeeping inside the reserve.
            constexpr size_t kBlock = kReserve - (64u << 10);
            char* volatile block = static_cast<char*>(std::malloc(kBlock));
            char* const grown = static_cast<char*>(sbrk(0));
            // The block must end at or below the break read before it was asked for.
            const bool inHeap = block && block + kBlock <= end;
            std::free(block);
            // Exit codes 1, 2 and 3 name the check that failed. The printf text reaches the parent
            // because std::exit flushes stdout.
            if (grown != end || !inHeap) {
                std::printf("the reserve was not in the heap: it grew by %td bytes for a block of it%s\n", grown - end,
                            inHeap ? "" : ", which lies outside");
                std::exit(1);
            }
            // A decoder's buffer, freed and asked for again: the second time the
            // pages are already there.
            auto faults = [] {
                rusage u;
                getrusage(RUSAGE_SELF, &u);
                return u.ru_minflt;
            };
            // 4 MiB is 1024 pages of 4 KiB. The limit of 16 faults allows a few new pages, not a
            // fresh buffer.
            constexpr size_t kBuffer = 4u << 20;
            char* volatile first = static_cast<char*>(std::malloc(kBuffer));
            // memset touches every page, so the first use pays its faults before the count starts.
            std::memset(first, 1, kBuffer);
            std::free(first);
            const long start = faults();
            char* volatile second = static_cast<char*>(std::malloc(kBuffer));
            std::memset(second, 2, kBuffer);
            const long again = faults() - start;
            std::free(second);
            if (again > 16) {
                std::printf("%ld page faults for a buffer used before\n", again);
                std::exit(2);
            }
            // Where the kernel offers huge pages on request, the reserve asks for them.
            std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
            std::string mode((std::istreambuf_iterator<char>(thp)), std::istreambuf_iterator<char>());
            // An empty read means the file is absent and "[never]" means the mode is off; in both
            // cases no mark is expected.
            if (mode.find("[never]") == std::string::npos && !mode.empty()) {
                // smaps lists each mapping as a header line followed by its fields; the VmFlags
                // field carries "hg" for a mapping marked with MADV_HUGEPAGE.
                std::ifstream maps("/proc/self/smaps");
                std::string line;
                bool inHeap = false;
                bool marked = false;
                while (std::getline(maps, line)) {
                    // A mapping's first line: "start-end perms ... [name]".
                    const size_t space = line.find(' ');
                    // Only a header line has nothing but hex digits and '-' before its first
                    // blank. Each header decides whether the field lines after it belong to
                    // [heap].
                    if (space != std::string::npos && line.find('-') < space &&
                        line.find_first_not_of("0123456789abcdef-") == space)
                        inHeap = line.find("[heap]") != std::string::npos;
                    else if (inHeap && line.rfind("VmFlags:", 0) == 0 && line.find(" hg") != std::string::npos)
                        marked = true;
                }
                if (!marked) {
                    std::printf("no part of the heap asks for huge pages\n");
                    std::exit(3);
                }
            }
            std::exit(0);
        });
        // The child's exit code names the failing check, and r.out carries its message.
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0) << r.out;
    }
#endif
}

// Sizes outside what the heap can take in one block leave everything alone.
TEST(HUnix, AHeapReserveOfAnUnusableSizeChangesNothing)
{
    const ChildResult r = runInChild([] {
        // Each of these sizes counts as unusable: 0, one 4096-byte page, and 64 MiB. The break
        // must not move for any of them.
        for (size_t bytes : {size_t(0), size_t(4096), size_t(64u) << 20}) {
            char* const before = static_cast<char*>(sbrk(0));
            HUnix::s_prepareHeap(bytes);
            if (static_cast<char*>(sbrk(0)) != before)
                std::exit(1);
        }
        std::exit(0);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST(HUnix, FatalSignalPrintsAStackDumpAndExits138)
{
    const ChildResult r = runInChild([] {
        // raise delivers the signal to this thread at once, so the handler runs before raise could
        // return.
        HUnix::s_initBacktraceSignals();
        std::raise(SIGSEGV);
    });
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    // SIGSEGV is 11 on Linux, so the expected exit code is 138, as the test's name says.
    EXPECT_EQ(r.exitCode, SIGSEGV + 127);
    // The dump goes to standard output. It opens with the signal's name and a brace, frames follow
    // tab-indented, and it closes with "}" and a blank line.
    const std::string head = "Signal SIGSEGV received.\n\nStack dump:\n{\n\t";
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    ASSERT_GE(r.out.size(), 3u);
    EXPECT_EQ(r.out.substr(r.out.size() - 3), "}\n\n");
    EXPECT_NE(r.out.find("\n\t"), std::string::npos) << "one frame per line, each after a tab";
}

TEST(HUnix, TerminationSignalsOnlyAskTheEventLoopsToEnd)
{
    const ChildResult r = runInChild([] {
        // ChildChecks gathers failures, and their count becomes the exit code, so 0 means every
        // check held.
        ChildChecks check;
        HUnix::s_initBacktraceSignals();
        struct sigaction fatalBefore;
        // The fatal handler is read first, to show that the termination set-up leaves it in place.
        sigaction(SIGSEGV, nullptr, &fatalBefore);
        // Default dispositions first, so the set-up below sees none of the four signals ignored.
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGXCPU})
            std::signal(sig, SIG_DFL);
        HUnix::s_initTerminationSignals();
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGXCPU}) {
            // The shared request flag is cleared before each signal, so each check sees only its
            // own signal's effect.
            HEventManager::s_resetSharedState();
            // A handled signal raised in the process runs its handler before raise returns, so the
            // flag can be read right away.
            std::raise(sig);
            // The process goes on; the request waits for the loops.
            check(HEventManager::s_isTerminationRequested(), "signal " + std::to_string(sig) + " requested the end");
        }
        struct sigaction fatalAfter;
        sigaction(SIGSEGV, nullptr, &fatalAfter);
        check(fatalAfter.sa_handler == fatalBefore.sa_handler, "the fatal-signal handler stays");

        // Started ignored (nohup, a background job): SIGINT and SIGHUP stay
        // ignored; SIGTERM and SIGXCPU are taken all the same.
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGXCPU})
            std::signal(sig, SIG_IGN);
        // The second set-up runs over ignored dispositions.
        HUnix::s_initTerminationSignals();
        for (int sig : {SIGINT, SIGHUP}) {
            HEventManager::s_resetSharedState();
            std::raise(sig);
            check(!HEventManager::s_isTerminationRequested(), "ignored signal " + std::to_string(sig));
        }
        for (int sig : {SIGTERM, SIGXCPU}) {
            HEventManager::s_resetSharedState();
            std::raise(sig);
            check(HEventManager::s_isTerminationRequested(),
                  "signal " + std::to_string(sig) + " though started ignored");
        }
        std::exit(check.failures());
    });
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST(HUnix, ClosedStandardStreamsAreOpenedOnDevNullAndOpenOnesAreLeft)
{
    // Every mix of closed standard descriptors is tried, as well as none closed.
    const std::vector<std::vector<int>> cases = {{0}, {1}, {2}, {0, 2}, {1, 2}, {0, 1, 2}, {}};
    for (const std::vector<int>& closed : cases) {
        const ChildResult r = runInChild([&] {
            ChildChecks check;
            struct stat before[3];
            // Device and inode identify each open file. A descriptor left alone keeps them, and a
            // reopened one must match /dev/null's.
            for (int fd = 0; fd < 3; ++fd)
                fstat(fd, &before[fd]);
            for (int fd : closed)
                close(fd);
            HUnix::s_openClosedStandardStreams();
            struct stat null;
            stat("/dev/null", &null);
            for (int fd = 0; fd < 3; ++fd) {
                const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
                struct stat now;
                check(fstat(fd, &now) == 0, "descriptor " + std::to_string(fd) + " open");
                const struct stat& expected = wasClosed ? null : before[fd];
                check(now.st_dev == expected.st_dev && now.st_ino == expected.st_ino,
                      "descriptor " + std::to_string(fd) + (wasClosed ? " on /dev/null" : " left as it was"));
            }
            // The next file takes a descriptor above them.
            const int next = open("/dev/null", O_RDONLY);
            // open takes the lowest free descriptor, so a result above 2 means 0, 1 and 2 are all
            // in use.
            check(next > 2, "the next file takes descriptor " + std::to_string(next));
            std::exit(check.failures());
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0) << r.out;
    }
}

TEST(HUnix, WritesPastTheFileSizeLimitOrIntoABrokenPipeFailInsteadOfEndingTheProcess)
{
    const TempDir dir;
    const ChildResult r = runInChild([&] {
        ChildChecks check;
        // By default, a write into a pipe with no reader raises SIGPIPE and a write past
        // RLIMIT_FSIZE raises SIGXFSZ, and both end the process. With them ignored, the writes
        // fail with EPIPE and EFBIG instead.
        HUnix::s_ignoreWriteSignals();
        int ends[2];
        check(pipe(ends) == 0, "pipe");
        // Closing the read end leaves the pipe without a reader.
        close(ends[0]);
        errno = 0;
        check(write(ends[1], "x", 1) == -1 && errno == EPIPE, "the write into the pipe fails with EPIPE");

        // A 16-byte file size limit: the 32-byte write stops at 16 bytes and returns 16, and the
        // next byte, at offset 16, fails.
        const rlimit limit = {16, 16};
        check(setrlimit(RLIMIT_FSIZE, &limit) == 0, "the limit is set");
        const int fd = open(dir.file("big").c_str(), O_WRONLY | O_CREAT, 0600);
        const char bytes[32] = {};
        check(write(fd, bytes, sizeof(bytes)) == 16, "the write stops at the limit");
        errno = 0;
        check(write(fd, bytes, 1) == -1 && errno == EFBIG, "the next write fails with EFBIG");
        close(fd);
        std::exit(check.failures());
    });
    // A child ended by a signal would mean that one of the two signals still ended the process.
    ASSERT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

} // namespace
