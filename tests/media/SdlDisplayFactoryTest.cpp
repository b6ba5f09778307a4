// The SDL display device's factory under SDL's dummy video driver (640 x 480,
// 16-bit 5-6-5, no window): opening and closing the screen, its failures, and
// fatal signals that are never SDL's.
#include "engine/media/HSDL2DDisplayDevice.h"

#include "engine/core/HPlatform.h"
#include "engine/core/HUnix.h"
#include "engine/media/HImage.h"
#include "tests/media/SdlDisplayHelpers.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSurface.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using D = H2DDisplayDevice;

TEST(SdlDisplayFactory, OpensA640By480Screen16BitsDeepAndClosesItCleanly)
{
    D::sm_configurePixelFormat(5, 5, 5, 10, 5, 0); // the screen must set its own
    H2DDisplayDevice* base = D::s_create2DDisplayDevice(640, 480, "Qinvar test", false, false, nullptr);
    ASSERT_NE(base, nullptr);
    HSDL2DDisplayDevice* device = static_cast<HSDL2DDisplayDevice*>(base);
    SDL_Surface* screen = device->getScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen, SDL_GetVideoSurface());
    EXPECT_EQ(screen->w, 640);
    EXPECT_EQ(screen->h, 480);
    EXPECT_EQ(screen->format->BitsPerPixel, 16);
    EXPECT_EQ(screen->flags & SDL_FULLSCREEN, 0u);
    EXPECT_EQ(device->m_iScreenWidth, 640);
    EXPECT_EQ(device->m_iScreenHeight, 480);

    int32_t bits[3];
    int32_t shifts[3];
    D::sm_getPixelFormat(&bits[0], &bits[1], &bits[2], &shifts[0], &shifts[1], &shifts[2]);
    EXPECT_EQ(std::vector<int32_t>(bits, bits + 3), (std::vector<int32_t>{5, 6, 5}));
    EXPECT_EQ(std::vector<int32_t>(shifts, shifts + 3), (std::vector<int32_t>{11, 5, 0}));

    // Only video: a timer subsystem would keep a thread waking every millisecond.
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER), 0u);
    int delay = 0;
    int interval = 0;
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, 500);
    EXPECT_EQ(interval, 30);
    EXPECT_EQ(SDL_EnableUNICODE(-1), 1);
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    device->showCursor(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 0);
    device->showCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 1);

    // Draw a frame into the screen's own memory, then close everything.
    TestSurface tile(8, 8, false);
    tile.fillPattern(7);
    const HScreenRect at(100, 50, 108, 58);
    EXPECT_TRUE(device->blitSurface(&at, tile.get()));
    device->updateScreen();
    EXPECT_EQ(screenPixel(screen, 103, 52), TestSurface::patternAt(7, 3, 2));
    // Under AddressSanitizer, anything that touched the freed screen after
    // the video subsystem closed would end the test here.
    D::s_destroy2DDisplayDevice(device);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    restoreFormat();
}

TEST(SdlDisplayFactory, FailsWhenTheScreenCannotBeOpened)
{
    struct Case {
        const char* name;
        const char* driver;
        bool failMode;
        const char* message;
    };
    const Case cases[] = {
        {"unknown video driver", "bogus", false, "initScreen: SDL_Init() failed: "},
        {"no video mode", "dummy", true, "initScreen: SDL_SetVideoMode() failed: no such mode"},
    };
    for (const Case& c : cases) {
        const ChildResult r = runInChild([&c] {
            setenv("SDL_VIDEODRIVER", c.driver, 1);
            if (c.failMode)
                HSDL2DDisplayDevice::s_setVideoModeFunction(failVideoMode);
            H2DDisplayDevice* device = D::s_create2DDisplayDevice(640, 480, "Qinvar test", false, false, nullptr);
            if (device)
                _exit(2);
            // A failed mode leaves no video subsystem behind.
            _exit(SDL_WasInit(SDL_INIT_VIDEO) == 0 ? 0 : 3);
        });
        EXPECT_TRUE(r.exited) << c.name;
        EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.name << ": " << r.out;
    }
}

// SDL's "parachute" takes every fatal signal still at its default when SDL
// starts (and on one shuts SDL down inside the signal handler). The engine
// starts SDL without it, in the clock and in the display, so a fatal signal
// is the engine's handler's (stack dump, exit code signal + 127) or else the
// system's, never SDL's; reopening the screen (the full-screen switch)
// changes nothing.
TEST(SdlDisplayFactory, FatalSignalsAreNeverSDLs)
{
    struct Case {
        const char* name;
        bool engineHandler;
        int raised;
        int exitCode; // -1: killed by the raised signal
    };
    const Case cases[] = {
        {"the engine's handler takes SIGSEGV", true, SIGSEGV, SIGSEGV + 127},
        {"the engine's handler takes SIGFPE", true, SIGFPE, SIGFPE + 127},
        {"without the engine's handler SIGSEGV is the system's", false, SIGSEGV, -1},
        {"without the engine's handler SIGBUS is the system's", false, SIGBUS, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult r = runInChild([&c] {
            // A new process's dispositions: SDL started in this test program
            // before may have left its own behind.
            const int fatal[] = {SIGILL, SIGQUIT, SIGABRT, SIGFPE, SIGSEGV, SIGBUS, SIGPIPE};
            for (int sig : fatal)
                std::signal(sig, SIG_DFL);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            if (c.engineHandler)
                HUnix::s_initBacktraceSignals();
            struct sigaction before[sizeof(fatal) / sizeof(fatal[0])];
            for (size_t i = 0; i < sizeof(fatal) / sizeof(fatal[0]); ++i)
                sigaction(fatal[i], nullptr, &before[i]);

            HPlatform::s_getAbsoluteTimeMilliseconds();
            HSDL2DDisplayDevice device(nullptr);
            for (int i = 0; i < 2; ++i) {
                if (!device.initScreen(640, 480, "Qinvar test", false, false))
                    _exit(2);
                if (i == 0)
                    device.shutdownScreen();
            }
            for (size_t i = 0; i < sizeof(fatal) / sizeof(fatal[0]); ++i) {
                struct sigaction now;
                sigaction(fatal[i], nullptr, &now);
                if (now.sa_handler != before[i].sa_handler)
                    std::printf("signal %d taken by SDL\n", fatal[i]);
            }
            std::fflush(stdout);
            std::raise(c.raised);
            _exit(3);
        });
        EXPECT_EQ(r.out.find("taken by SDL"), std::string::npos) << r.out;
        if (c.exitCode < 0) {
            EXPECT_FALSE(r.exited) << "exit code " << r.exitCode;
            EXPECT_EQ(r.signal, c.raised);
        } else {
            ASSERT_TRUE(r.exited) << "signal " << r.signal;
            EXPECT_EQ(r.exitCode, c.exitCode);
            EXPECT_EQ(r.out.rfind("Signal ", 0), 0u) << r.out;
            EXPECT_NE(r.out.find(" received.\n\nStack dump:\n{\n\t"), std::string::npos) << r.out;
        }
    }
}

} // namespace
