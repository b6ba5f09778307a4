// The suites bring their own SDL drivers: started straight from build/bin,
// with neither variable set, SDL opens the dummy video and audio drivers.
// What a test starts ends with the test program, however that ends.
#include "tests/support/ChildProcess.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

TEST(TestEnvironment, SDLOpensTheDummyDrivers)
{
    // Another driver that the caller chose on purpose is kept, and is theirs.
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
        const char* value = std::getenv(name);
        ASSERT_NE(value, nullptr) << name << " is set before main";
        if (std::strcmp(value, "dummy") != 0)
            GTEST_SKIP() << name << "=" << value << " was chosen by the caller";
    }
    const ChildResult r = runInChild([] {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_NOPARACHUTE) != 0)
            _exit(2);
        char video[32] = "";
        char audio[32] = "";
        SDL_VideoDriverName(video, sizeof(video));
        SDL_AudioDriverName(audio, sizeof(audio));
        std::printf("%s %s", video, audio);
        SDL_Quit();
    });
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "dummy dummy");
}

// Whether the process is gone: no such process, or one that has ended and
// waits only to be reaped by whoever adopted it.
bool gone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'Z';
}

// A test program that an X error, a crash or a timeout ends never runs its
// destructors: the X server and the program it started must end with it
// all the same, or they run on, orphaned, after the test run; and the X
// server must leave no socket or lock file in /tmp behind. (What the test
// program's own temporary folders hold is its to lose: here they lie in a
// folder of this test's.)
TEST(TestEnvironment, AnXServerAndAProgramEndWithTheTestProgramThatStartedThem)
{
    if (!XvfbServer::s_isInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    const TempDir scratch;
    const ChildResult r = runInChild(
        [&] {
            setenv("TMPDIR", scratch.path().c_str(), 1);
            XvfbServer* server = new XvfbServer;
            if (!server->start("64x64x24", 20))
                _exit(2);
            RunningProgram* program = new RunningProgram;
            if (!program->start({"/bin/sleep", "600"}, "/", {}))
                _exit(3);
            std::printf("%d %d %s", static_cast<int>(server->pid()), static_cast<int>(program->pid()),
                        server->display().c_str() + 1);
            std::fflush(stdout);
            _exit(0); // as Xlib's default handler ends a program: no destructor runs
        },
        30);
    ASSERT_TRUE(r.exited) << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int server = 0;
    int program = 0;
    int display = -1;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%d %d %d", &server, &program, &display), 3) << r.out;
    ASSERT_GT(server, 0);
    ASSERT_GT(program, 0);
    const bool ended = waitFor(10, [&] { return gone(server) && gone(program); });
    if (!ended) {
        kill(server, SIGKILL);
        kill(program, SIGKILL);
    }
    EXPECT_TRUE(ended) << "the X server " << (gone(server) ? "ended" : "runs on") << ", the program "
                       << (gone(program) ? "ended" : "runs on");
    for (const std::string& left :
         {"/tmp/.X11-unix/X" + std::to_string(display), "/tmp/.X" + std::to_string(display) + "-lock"})
        EXPECT_FALSE(fileExists(left)) << left << " left behind";
}

} // namespace
