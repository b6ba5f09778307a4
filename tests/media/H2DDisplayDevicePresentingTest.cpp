// Presenting on the display device over a memory screen, on a test clock: the
// dirty list presented once and cleared, dirty areas staying on the screen,
// and the frame times and rate.
#include "engine/media/H2DDisplayDevice.h"

#include "tests/media/H2DDisplayDeviceFixture.h"
#include "tests/support/DiagnosticRecorder.h"
#include "tests/support/RecordingDisplayDevice.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using D = H2DDisplayDevice;

MvTime g_now = {0, 0};

MvTime testClock()
{
    return g_now;
}

class H2DDisplayDevicePresenting : public H2DDisplayDeviceTest {
protected:
    void SetUp() override
    {
        H2DDisplayDeviceTest::SetUp();
        g_now = MvTime{5000, 0};
        D::s_setClock(testClock);
    }
    void TearDown() override
    {
        D::s_setClock(nullptr);
        H2DDisplayDeviceTest::TearDown();
    }
};

TEST_F(H2DDisplayDevicePresenting, UpdateScreenPresentsTheDirtyListOnceAndClearsIt)
{
    TestSurface source(4, 4, false);
    const HScreenRect src(0, 0, 4, 4);
    const HScreenRect a(0, 0, 4, 4);
    const HScreenRect b(20, 20, 24, 24);
    const HScreenRect c(2, 2, 6, 6); // merges with a
    device.blitPartialSurface(&a, &src, source.get());
    device.blitPartialSurface(&b, &src, source.get());
    device.blitPartialSurface(&c, &src, source.get());
    device.updateScreen();
    ASSERT_EQ(device.presents().size(), 1u);
    EXPECT_TRUE(sameList(device.presents()[0], {{20, 20, 24, 24}, {0, 0, 6, 6}})) << text(device.presents()[0]);
    EXPECT_EQ(device.getDirtyList().getRectangleCount(), 0);
    EXPECT_EQ(device.getLastDirtyArea(), 16 + 36);

    // Nothing drawn: nothing presented, but the frame still counts.
    g_now = MvTime{5040, 0};
    device.updateScreen();
    EXPECT_EQ(device.presents().size(), 1u);
    EXPECT_EQ(device.getFrameCount(), 2);
    EXPECT_EQ(device.getLastDirtyArea(), 0);
    EXPECT_EQ(device.getFrameTimes()[14], 0); // the first frame time is 0
    EXPECT_EQ(device.getFrameTimes()[15], 40);
}

TEST_F(H2DDisplayDevicePresenting, DirtyAreasStayOnTheScreen)
{
    TestSurface source(4, 4, false);
    const HScreenRect src(0, 0, 4, 4);
    const HScreenRect off(-10, -10, 2, 3); // unclipped call, partly off screen
    device.blitPartialSurface(&off, &src, source.get());
    device.updateScreen();
    ASSERT_EQ(device.presents().size(), 1u);
    EXPECT_TRUE(sameList(device.presents()[0], {{0, 0, 2, 3}})) << text(device.presents()[0]);
}

TEST_F(H2DDisplayDevicePresenting, FrameTimesAndRate)
{
    EXPECT_EQ(device.getFrameRate(), 0.0f);
    for (int i = 0; i < 20; ++i) {
        device.updateScreen();
        g_now = MvTime{g_now.low + 20, 0};
    }
    // Sixteen frames of 20 ms: 50 per second.
    EXPECT_FLOAT_EQ(device.getFrameRate(), 50.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(device.getFrameTimes()[i], 20);
    // A clock that runs backwards reads as no time passed.
    g_now = MvTime{100, 0};
    device.updateScreen();
    EXPECT_EQ(device.getFrameTimes()[15], 0);
    EXPECT_EQ(device.getFrameCount(), 21);
}

} // namespace
