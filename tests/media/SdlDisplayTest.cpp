// The SDL display device under SDL's dummy video driver (640 x 480, 16-bit
// 5-6-5, no window): clearing, presenting, and the window / full-screen
// switch.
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

// Exposes the presentation call, which the base class keeps protected.
class OpenDevice : public HSDL2DDisplayDevice {
public:
    // The device has no screen until SetUp calls initScreen.
    OpenDevice() : HSDL2DDisplayDevice(nullptr) {}
    using HSDL2DDisplayDevice::m_putToScreen;
    // This lets the tests check that the back buffer points at the screen's own memory.
    const H2DMemorySurface& backBuffer() const { return m_backBuffer; }
};

// Every SDL_UpdateRects call the device makes.
std::vector<std::vector<SDL_Rect>> g_updates;

// Installed in place of SDL_UpdateRects; it copies the count rectangles, so checking them later
// does not depend on the device's array.
void recordUpdate(SDL_Surface* /*screen*/, int count, SDL_Rect* rects)
{
    g_updates.emplace_back(rects, rects + count);
}

// Each rectangle is shown as "(x,y wxh)", and an empty list as "none".
std::string text(const std::vector<SDL_Rect>& rects)
{
    std::string s;
    for (const SDL_Rect& r : rects)
        s += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
             std::to_string(r.h) + ")";
    return s.empty() ? "none" : s;
}

// Says that a window manager is present, so the mode switch really switches.
// The dummy driver has none; its video information is SDL's own record.
class WindowManagerPresent {
public:
    // SDL_GetVideoInfo returns SDL's own record, so writing through the cast changes what the
    // device reads. A null record means video is not open, and nothing is changed.
    WindowManagerPresent() : m_pInfo(const_cast<SDL_VideoInfo*>(SDL_GetVideoInfo())), m_uWas(0)
    {
        if (m_pInfo) {
            m_uWas = m_pInfo->wm_available;
            m_pInfo->wm_available = 1;
        }
    }
    ~WindowManagerPresent()
    {
        // The record may be gone already when video closed in between.
        SDL_VideoInfo* now = const_cast<SDL_VideoInfo*>(SDL_GetVideoInfo());
        // The old value is put back only into the same record it was taken from.
        if (now && now == m_pInfo)
            now->wm_available = m_uWas;
    }

private:
    SDL_VideoInfo* m_pInfo;
    uint32_t m_uWas;
};

class SdlDisplay : public ::testing::Test {
protected:
    // Each test starts from a freshly opened 640 x 480 screen.
    void SetUp() override
    {
        // This runs before initScreen so that the format is known even when an earlier test
        // stopped early.
        restoreFormat();
        g_updates.clear();
        ASSERT_TRUE(device.initScreen(640, 480, "Qinvar test", false, false));
        // Events left from opening are dropped, so later peeks and polls see only what the test
        // itself caused.
        drainSdlEvents();
    }
    void TearDown() override
    {
        // Passing nullptr puts back the real SDL calls, so a hook set by one test does not reach
        // the next test's initScreen.
        HSDL2DDisplayDevice::s_setUpdateRectsFunction(nullptr);
        HSDL2DDisplayDevice::s_setVideoModeFunction(nullptr);
        device.shutdownScreen();
        restoreFormat();
    }

    OpenDevice device;
};

} // namespace

TEST_F(SdlDisplay, ClearFillsTheWholeScreenWithTheMappedColourAndLeavesTheDirtyListAlone)
{
    struct Case {
        HColor4f colour;
        uint16_t pixel;
    };
    // Alpha plays no part: the first case has alpha 0 and still gives full red. The third case
    // narrows 127 >> 3 = 15, 63 >> 2 = 15 and 255 >> 3 = 31.
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f, 0.0f}, 0xF800},
        {{0.0f, 1.0f, 0.0f, 1.0f}, 0x07E0},
        // 127, 63, 255 on 5-6-5.
        {{0.5f, 0.25f, 1.0f, 1.0f}, static_cast<uint16_t>((15 << 11) | (15 << 5) | 31)},
        {{0.0f, 0.0f, 0.0f, 1.0f}, 0x0000},
    };
    // The pointer is read once, so clearing must not replace the screen.
    SDL_Surface* screen = device.getScreen();
    for (const Case& c : cases) {
        device.clear(c.colour);
        EXPECT_EQ(screenPixel(screen, 0, 0), c.pixel);
        EXPECT_EQ(screenPixel(screen, 639, 479), c.pixel);
        EXPECT_EQ(screenPixel(screen, 320, 200), c.pixel);
    }
    // clear writes straight into the screen and adds nothing to the dirty list.
    EXPECT_EQ(device.getDirtyList().getRectangleCount(), 0);
}

// Rectangles run from x1, y1 up to but not including x2, y2, so (10, 20, 30, 60) is 20 x 40. They
// are clipped to 640 x 480.
TEST_F(SdlDisplay, PresentingClipsEveryRectangleToTheScreenAndNarrowsIt)
{
    HSDL2DDisplayDevice::s_setUpdateRectsFunction(recordUpdate);
    struct Case {
        const char* name;
        std::vector<HScreenRect> rects;
        const char* sent; // the one update call, or "-" for none
    };
    // Dropped here: one rectangle right of the screen, one of zero width, one above the top, and
    // one whose x2 is below its x1.
    const Case cases[] = {
        {"inside", {HScreenRect(10, 20, 30, 60)}, "(10,20 20x40)"},
        {"over the top-left corner", {HScreenRect(-5, -8, 10, 10)}, "(0,0 10x10)"},
        {"over the bottom-right corner", {HScreenRect(630, 470, 700, 500)}, "(630,470 10x10)"},
        // Unclipped, these would wrap SDL's 16-bit fields.
        {"far larger than the screen", {HScreenRect(-100000, -70000, 100000, 70000)}, "(0,0 640x480)"},
        {"off-screen and empty ones dropped",
         {HScreenRect(700, 10, 800, 20), HScreenRect(5, 5, 5, 50), HScreenRect(1, 2, 3, 4),
          HScreenRect(10, -50, 20, -1), HScreenRect(40, 40, 30, 50)},
         "(1,2 2x2)"},
        {"nothing left", {HScreenRect(-50, 0, -1, 10), HScreenRect(640, 0, 700, 10)}, "-"},
    };
    for (const Case& c : cases) {
        g_updates.clear();
        device.m_putToScreen(c.rects.data(), static_cast<int32_t>(c.rects.size()));
        // When nothing survives clipping, SDL_UpdateRects is not called at all, not even with a
        // count of 0.
        if (std::string(c.sent) == "-") {
            EXPECT_TRUE(g_updates.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(g_updates.size(), 1u) << c.name;
        EXPECT_EQ(text(g_updates[0]), c.sent) << c.name;
    }
}

TEST_F(SdlDisplay, PresentingMoreThan512RectanglesStillMakesOneUpdateCoveringThemAll)
{
    HSDL2DDisplayDevice::s_setUpdateRectsFunction(recordUpdate);
    std::vector<HScreenRect> rects;
    // This gives 10 rows of 60 blocks, each 2 x 2, spaced 10 pixels apart.
    for (int32_t i = 0; i < 600; ++i) {
        const int32_t x = (i % 60) * 10;
        const int32_t y = (i / 60) * 10;
        rects.emplace_back(x, y, x + 2, y + 2);
    }
    device.m_putToScreen(rects.data(), static_cast<int32_t>(rects.size()));
    ASSERT_EQ(g_updates.size(), 1u);
    const std::vector<SDL_Rect>& sent = g_updates[0];
    // The first 511 go out as they are, and entry 511 is the box around everything left over.
    ASSERT_EQ(sent.size(), 512u);
    EXPECT_EQ(text({sent[0]}), "(0,0 2x2)");
    // Entry 510 is i = 510, at 510 % 60 = 30, which puts it at x 300 in row 8, y 80.
    EXPECT_EQ(text({sent[510]}), "(300,80 2x2)");
    // The last entry covers entries 511 to 599 (the rest of row 8, all of row 9).
    EXPECT_EQ(text({sent[511]}), "(0,80 592x12)");
}

TEST_F(SdlDisplay, EachFramePresentsItsDirtyListInOneUpdate)
{
    HSDL2DDisplayDevice::s_setUpdateRectsFunction(recordUpdate);
    TestSurface tile(16, 16, false);
    tile.fillPattern(3);
    const HScreenRect a(10, 10, 26, 26);
    const HScreenRect b(300, 200, 316, 216);
    // Only 8 x 8 of this tile is on screen.
    const HScreenRect edge(632, 472, 648, 488);
    device.blitSurface(&a, tile.get());
    device.blitSurface(&b, tile.get());
    device.blitSurface(&edge, tile.get());
    device.updateScreen();
    ASSERT_EQ(g_updates.size(), 1u);
    EXPECT_EQ(text(g_updates[0]), "(10,10 16x16)(300,200 16x16)(632,472 8x8)");
    // Screen pixel 639, 479 is tile pixel 7, 7, because the tile starts at 632, 472.
    EXPECT_EQ(screenPixel(device.getScreen(), 639, 479), TestSurface::patternAt(3, 7, 7));
    // Presenting empties the dirty list.
    device.updateScreen(); // nothing drawn: nothing sent
    EXPECT_EQ(g_updates.size(), 1u);
}

TEST_F(SdlDisplay, ToggleWithoutAWindowManagerSucceedsAndChangesNothing)
{
    SDL_Surface* before = device.getScreen();
    const uint8_t* pixels = device.backBuffer().getPixels();
    // Without a window manager the switch reports success but keeps the same surface and memory.
    EXPECT_TRUE(device.toggleFullscreen());
    EXPECT_EQ(device.getScreen(), before);
    EXPECT_EQ(device.getScreen()->flags & SDL_FULLSCREEN, 0u);
    EXPECT_EQ(device.backBuffer().getPixels(), pixels);
    SDL_Event e;
    // SetUp drained the queue, so any event here would have come from the toggle.
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_ALLEVENTS), 0) << "no paint request without a switch";
}

TEST_F(SdlDisplay, ToggleSwitchesModesInPlaceAndAsksForARepaint)
{
    WindowManagerPresent wm;
    TestSurface tile(4, 4, false);
    tile.fillPattern(9);
    const HScreenRect at(600, 400, 604, 404);
    for (const uint32_t fullscreen : {uint32_t{SDL_FULLSCREEN}, uint32_t{0}}) {
        // The pointer is expected to be at the same place after the switch.
        HSDL2DDisplayDevice::s_warpPointer(123, 45);
        // This drops the warp's own events, so the poll below finds only what the switch posted.
        drainSdlEvents();
        ASSERT_TRUE(device.toggleFullscreen());
        SDL_Surface* screen = device.getScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen, SDL_GetVideoSurface());
        EXPECT_EQ(screen->flags & SDL_FULLSCREEN, fullscreen);
        // The back buffer follows the new screen's memory (the old one is
        // freed: a stale pointer would fault under AddressSanitizer).
        EXPECT_EQ(device.backBuffer().getPixels(), static_cast<uint8_t*>(screen->pixels));
        // The stride has to follow the new pitch too, or rows would be written at the old spacing.
        EXPECT_EQ(device.backBuffer().getStride(), screen->pitch);
        device.blitSurface(&at, tile.get());
        device.updateScreen();
        // Screen pixel 602, 401 is tile pixel 2, 1.
        EXPECT_EQ(screenPixel(screen, 602, 401), TestSurface::patternAt(9, 2, 1));

        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        EXPECT_EQ(x, 123);
        EXPECT_EQ(y, 45);
        bool expose = false;
        SDL_Event e;
        while (SDL_PollEvent(&e) == 1)
            expose = expose || e.type == SDL_VIDEOEXPOSE;
        EXPECT_TRUE(expose) << "the framework repaints everything after a switch";
    }
}

TEST_F(SdlDisplay, AFailedToggleForgetsTheScreenAndDrawsNothingAfterwards)
{
    WindowManagerPresent wm;
    // With this hook, the video mode cannot be set when the toggle tries to switch.
    HSDL2DDisplayDevice::s_setVideoModeFunction(failVideoMode);
    HSDL2DDisplayDevice::s_setUpdateRectsFunction(recordUpdate);
    EXPECT_FALSE(device.toggleFullscreen());
    EXPECT_EQ(device.getScreen(), nullptr);
    // The back buffer lets go of the screen's memory along with the screen.
    EXPECT_EQ(device.backBuffer().getPixels(), nullptr);

    // Every drawing call is now a no-op that touches no memory.
    TestSurface tile(8, 8, false);
    const HScreenRect at(0, 0, 8, 8);
    device.blitSurface(&at, tile.get());
    device.clipAndBlitSurface(&at, &at, tile.get());
    device.clear(HColor4f{1, 1, 1, 1});
    device.updateScreen();
    // Presenting sends no rectangles once there is no screen.
    EXPECT_TRUE(g_updates.empty());
    // The second toggle fails because there is no screen left to switch.
    EXPECT_FALSE(device.toggleFullscreen()) << "nothing to switch";
    std::unique_ptr<HImage> image(new HImage(2, 2, HImage::FORMAT_32BIT));
    // Converting images needs no screen, so it still works.
    H2DSurface* surface = device.createSurfaceFromImage(image.get());
    EXPECT_NE(surface, nullptr) << "images still convert";
    device.destroySurface(surface);
}
