// The fixture of the display device's tests over a memory screen: a 64 x 48
// screen filled with a background, each pixel checked against what a draw
// makes of its source, and dirty lists compared and written out.
#pragma once

#include "engine/media/H2DDisplayDevice.h"
#include "tests/support/RecordingDisplayDevice.h"
#include "tests/support/TestSurface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The screen's background pixel before anything is drawn.
constexpr uint16_t kBackground = 0x0842;

inline std::string text(const HScreenRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

inline std::string text(const std::vector<HScreenRect>& list)
{
    std::string s;
    for (const HScreenRect& r : list)
        s += text(r);
    return s.empty() ? "none" : s;
}

inline std::vector<HScreenRect> dirtyOf(const H2DDisplayDevice& device)
{
    const HDirtyRectangleManager& d = device.getDirtyList();
    return std::vector<HScreenRect>(d.getRectangleList(), d.getRectangleList() + d.getRectangleCount());
}

inline bool sameList(const std::vector<HScreenRect>& a, const std::vector<HScreenRect>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
            return false;
    }
    return true;
}

class H2DDisplayDeviceTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 64;
    static constexpr int32_t kHeight = 48;

    void SetUp() override
    {
        H2DDisplayDevice::sm_configurePixelFormat(5, 6, 5, 11, 5, 0);
        ASSERT_TRUE(device.initScreen(kWidth, kHeight, "test", false, false));
        device.fill(kBackground);
    }
    void TearDown() override { EXPECT_TRUE(device.guardIntact()) << "a write landed outside the screen"; }

    // Every screen pixel: inside `region` it is what `drawn` makes of the
    // source pixel at (x - ox, y - oy) and the background, elsewhere the
    // background.
    void expectScreen(const TestSurface& source, const HScreenRect& region, int32_t ox, int32_t oy,
                      const std::function<uint16_t(uint16_t s, int32_t sx, int32_t sy)>& drawn, const char* name)
    {
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const bool inside = x >= region.left && x < region.right && y >= region.top && y < region.bottom;
                const uint16_t expected = inside ? drawn(source.pixel(x - ox, y - oy), x - ox, y - oy) : kBackground;
                if (device.pixel(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << name << ": pixel " << x << "," << y << " is " << device.pixel(x, y)
                                  << ", expected " << expected;
            }
        }
    }

    RecordingDisplayDevice device;
};
