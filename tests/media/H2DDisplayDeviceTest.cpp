// The display device over a memory screen: copies, masked copies, blends and
// their clipping and bounding, the rows' scaling, surfaces and fonts, and
// the device's teardown.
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

// The classic blend is set before expectations are computed with sm_blendPixels16, so they use the
// same factors the device is given.
void classicBlend()
{
    D::sm_configureBlender(BAS_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255, BAS_INV_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255,
                           BO_ADD);
}

// A second initScreen resets the text blend to the classic one, even after a different one was
// set.
TEST_F(H2DDisplayDeviceTest, InitScreenSetsTheSizeAndThePlainAlphaTextBlend)
{
    EXPECT_EQ(device.m_iScreenWidth, kWidth);
    EXPECT_EQ(device.m_iScreenHeight, kHeight);
    device.setTextBlendFunction(BAS_ZERO, BPS_ZERO, CO_INV_PRODUCT, 1, BAS_ZERO, BPS_ZERO, CO_INV_PRODUCT, 2,
                                BO_MULTIPLY);
    ASSERT_TRUE(device.initScreen(kWidth, kHeight, "again", false, false));
    const HBlendFunction& f = device.getTextBlendFunction();
    EXPECT_EQ(f.srcAlphaSource, BAS_SRC_ALPHA);
    EXPECT_EQ(f.srcParameterSource, BPS_ONE);
    EXPECT_EQ(f.srcCombineOp, CO_PRODUCT);
    EXPECT_EQ(f.srcConstantAlpha, 255);
    EXPECT_EQ(f.dstAlphaSource, BAS_INV_SRC_ALPHA);
    EXPECT_EQ(f.dstParameterSource, BPS_ONE);
    EXPECT_EQ(f.dstCombineOp, CO_PRODUCT);
    EXPECT_EQ(f.dstConstantAlpha, 255);
    EXPECT_EQ(f.blendOp, BO_ADD);
}

TEST_F(H2DDisplayDeviceTest, TextBlendIsStoredByFieldName)
{
    // Nine different values, in argument order.
    device.setTextBlendFunction(BAS_CONST1, BPS_INV_CONST0, CO_INV_PRODUCT, 11, BAS_INV_CONST1, BPS_CONST1,
                                CO_PRODUCT, 22, BO_REV_SUBTRACT);
    const HBlendFunction& f = device.getTextBlendFunction();
    EXPECT_EQ(f.srcAlphaSource, BAS_CONST1);
    EXPECT_EQ(f.srcParameterSource, BPS_INV_CONST0);
    EXPECT_EQ(f.srcCombineOp, CO_INV_PRODUCT);
    EXPECT_EQ(f.srcConstantAlpha, 11);
    EXPECT_EQ(f.dstAlphaSource, BAS_INV_CONST1);
    EXPECT_EQ(f.dstParameterSource, BPS_CONST1);
    EXPECT_EQ(f.dstCombineOp, CO_PRODUCT);
    EXPECT_EQ(f.dstConstantAlpha, 22);
    EXPECT_EQ(f.blendOp, BO_REV_SUBTRACT);
}

// --- Clipping and bounding ---------------------------------------------------------

struct ClipCase {
    const char* name;
    // The tests pass copies of both rectangles, which keeps the shared table untouched by the
    // call.
    HScreenRect dst;
    HScreenRect src;
    HScreenRect region; // screen pixels drawn; empty for none
    int32_t ox, oy;     // screen = source + offset
    // The dirty rectangles expected after the call. The list can be larger than the drawn region,
    // as in the cases whose source reaches outside the surface.
    std::vector<HScreenRect> dirty;
};

// The source is 20 x 10 on a 64 x 48 screen.
const std::vector<ClipCase>& clipCases()
{
    // Built once and shared by the copy, masked copy and blend tests. In "source left of the
    // surface" the source starts 5 columns before the surface, so drawing begins at screen 25, yet
    // the whole destination 20 to 35 is dirty. In "source past the surface" only columns 10 to 19
    // and rows 5 to 9 exist, giving a 10 x 5 area at the corner.
    static const std::vector<ClipCase> cases = {
        {"inside", {10, 5, 30, 15}, {0, 0, 20, 10}, {10, 5, 30, 15}, 10, 5, {{10, 5, 30, 15}}},
        {"part of the source", {10, 5, 16, 9}, {3, 2, 9, 6}, {10, 5, 16, 9}, 7, 3, {{10, 5, 16, 9}}},
        {"5 pixels left of the screen", {-5, 5, 15, 15}, {0, 0, 20, 10}, {0, 5, 15, 15}, -5, 5, {{0, 5, 15, 15}}},
        {"off the bottom right", {54, 43, 74, 53}, {0, 0, 20, 10}, {54, 43, 64, 48}, 54, 43, {{54, 43, 64, 48}}},
        {"above the screen", {10, -4, 30, 6}, {0, 0, 20, 10}, {10, 0, 30, 6}, 10, -4, {{10, 0, 30, 6}}},
        {"wholly right of the screen", {70, 0, 90, 10}, {0, 0, 20, 10}, {}, 0, 0, {}},
        {"wholly above the screen", {0, -20, 20, -10}, {0, 0, 20, 10}, {}, 0, 0, {}},
        {"touching the right edge", {64, 0, 84, 10}, {0, 0, 20, 10}, {}, 0, 0, {}},
        // A destination wider than the source places the source at its corner
        // and is dirty as a whole.
        {"destination wider than the source", {10, 5, 50, 25}, {0, 0, 20, 10}, {10, 5, 30, 15}, 10, 5,
         {{10, 5, 50, 25}}},
        // Clipped on both sides, the source is trimmed by more than its width:
        // nothing of it is left, and no negative width reaches a copy.
        {"wider destination clipped to nothing", {-10, 0, 74, 10}, {0, 0, 20, 10}, {}, 0, 0, {}},
        {"wider destination clipped past nothing", {-10, 0, 100, 10}, {0, 0, 20, 10}, {}, 0, 0, {}},
        {"taller destination clipped past nothing", {0, -10, 20, 80}, {0, 0, 20, 10}, {}, 0, 0, {}},
        // A source larger than its destination at the screen's edge writes
        // only what fits on the screen.
        {"larger source at the right edge", {54, 0, 64, 10}, {0, 0, 20, 10}, {54, 0, 64, 10}, 54, 0,
         {{54, 0, 64, 10}}},
        {"larger source at the bottom edge", {0, 43, 20, 48}, {0, 0, 20, 10}, {0, 43, 20, 48}, 0, 43,
         {{0, 43, 20, 48}}},
        {"larger source past the right edge", {64, 0, 64, 10}, {0, 0, 20, 10}, {}, 0, 0, {}},
        // The source rectangle reaching outside the surface reads only what is there.
        {"source left of the surface", {20, 0, 35, 10}, {-5, 0, 10, 10}, {25, 0, 35, 10}, 25, 0, {{20, 0, 35, 10}}},
        {"source past the surface", {0, 0, 30, 20}, {10, 5, 40, 25}, {0, 0, 10, 5}, -10, -5, {{0, 0, 30, 20}}},
        {"source wholly outside the surface", {0, 0, 10, 10}, {30, 0, 40, 10}, {}, 0, 0, {{0, 0, 10, 10}}},
        {"inverted source", {0, 0, 10, 10}, {10, 0, 0, 10}, {}, 0, 0, {}},
    };
    return cases;
}

// 20 x 10, every mask value that matters: 255, 0 and in between.
void maskPattern(TestSurface& s)
{
    // Mask 0 where (x + y) % 3 is 0, else 128 where (x * y) % 7 is 1, else 255. So (0,0) is 0,
    // (1,1) is 128 and (1,0) is 255.
    for (int32_t y = 0; y < s.height(); ++y) {
        for (int32_t x = 0; x < s.width(); ++x)
            s.setMask(x, y, (x + y) % 3 == 0 ? 0 : (x * y) % 7 == 1 ? 128 : 255);
    }
}

uint8_t maskAt(const TestSurface& s, int32_t x, int32_t y)
{
    // Reads the mask as width bytes per row, unpadded, straight from the surface.
    return s.get()->getAlphaMask()[y * s.width() + x];
}

// Each case starts on a fresh background. The updateScreen afterwards empties the dirty list, so
// the next case's list is compared alone.
TEST_F(H2DDisplayDeviceTest, ClippedOpaqueCopies)
{
    TestSurface source(20, 10, false, 2);
    source.fillPattern(3);
    for (const ClipCase& c : clipCases()) {
        device.fill(kBackground);
        HScreenRect dst = c.dst;
        HScreenRect src = c.src;
        EXPECT_TRUE(device.clipAndBlitSurface(&dst, &src, source.get())) << c.name;
        // Opaque copies take the source pixel as it is wherever the region covers.
        expectScreen(source, c.region, c.ox, c.oy, [](uint16_t s, int32_t, int32_t) { return s; }, c.name);
        EXPECT_TRUE(sameList(dirtyOf(device), c.dirty))
            << c.name << ": dirty " << text(dirtyOf(device)) << ", expected " << text(c.dirty);
        device.updateScreen();
    }
}

TEST_F(H2DDisplayDeviceTest, ClippedMaskedCopiesTakeOnlyOpaquePixels)
{
    TestSurface source(20, 10, true);
    source.fillPattern(4);
    maskPattern(source);
    for (const ClipCase& c : clipCases()) {
        device.fill(kBackground);
        HScreenRect dst = c.dst;
        HScreenRect src = c.src;
        EXPECT_TRUE(device.clipAndBlitSurface(&dst, &src, source.get())) << c.name;
        // Only mask 255 copies: pixels of mask 128 stay background just as those of mask 0 do.
        expectScreen(
            source, c.region, c.ox, c.oy,
            [&](uint16_t s, int32_t x, int32_t y) { return maskAt(source, x, y) == 255 ? s : kBackground; }, c.name);
        EXPECT_TRUE(sameList(dirtyOf(device), c.dirty)) << c.name << ": dirty " << text(dirtyOf(device));
        device.updateScreen();
    }
}

TEST_F(H2DDisplayDeviceTest, ClippedMaskedBlends)
{
    TestSurface source(20, 10, true);
    source.fillPattern(5);
    maskPattern(source);
    // The blender is set to the same classic blend the draw receives, so the expected values below
    // match it.
    classicBlend();
    for (const ClipCase& c : clipCases()) {
        device.fill(kBackground);
        HScreenRect dst = c.dst;
        HScreenRect src = c.src;
        EXPECT_TRUE(device.clipAndBlendSurface(&dst, &src, source.get(), BAS_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255,
                                               BAS_INV_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255, BO_ADD))
            << c.name;
        expectScreen(
            source, c.region, c.ox, c.oy,
            [&](uint16_t s, int32_t x, int32_t y) {
                const uint8_t a = maskAt(source, x, y);
                // Mask 0 leaves the background. Any other mask value blends at that alpha, and 255
                // gives the source pixel under the classic fast mode.
                return a == 0 ? kBackground : D::sm_blendPixels16(s, kBackground, a);
            },
            c.name);
        EXPECT_TRUE(sameList(dirtyOf(device), c.dirty)) << c.name << ": dirty " << text(dirtyOf(device));
        device.updateScreen();
    }
}

// --- Copies and blends ----------------------------------------------------------------

TEST_F(H2DDisplayDeviceTest, BlitSurfaceCopiesTheWholeSurfaceAtTheCorner)
{
    TestSurface source(9, 4, false, 5); // padded rows: the padding never shows
    source.fillPattern(6);
    const HScreenRect dst(30, 20, 31, 21);
    // The destination's size plays no part in what is drawn: the whole 9 x 4 surface lands at (30,
    // 20). The dirty list holds the destination as passed, 1 x 1.
    EXPECT_TRUE(device.blitSurface(&dst, source.get()));
    expectScreen(source, {30, 20, 39, 24}, 30, 20, [](uint16_t s, int32_t, int32_t) { return s; }, "blitSurface");
    EXPECT_TRUE(sameList(dirtyOf(device), {{30, 20, 31, 21}})) << text(dirtyOf(device));

    TestSurface masked(9, 4, true);
    masked.fillPattern(7);
    masked.setMask(0, 0, 0);
    // Mask 254 is not copied; only exactly 255 is.
    masked.setMask(8, 3, 254);
    device.fill(kBackground);
    const HScreenRect near(60, 46, 69, 50); // partly off screen: bounded
    EXPECT_TRUE(device.blitSurface(&near, masked.get()));
    // Only columns 60 to 63 and rows 46 and 47 are on the screen.
    expectScreen(
        masked, {60, 46, 64, 48}, 60, 46,
        [&](uint16_t s, int32_t x, int32_t y) { return maskAt(masked, x, y) == 255 ? s : kBackground; },
        "masked blitSurface");
}

// Without a mask, a blend in which a side takes source alpha is drawn as a plain copy; both blends
// below show it.
TEST_F(H2DDisplayDeviceTest, UnmaskedSourceAlphaBlendIsACopy)
{
    TestSurface source(12, 6, false);
    source.fillPattern(8);
    const HScreenRect dst(4, 4, 16, 10);
    const HScreenRect src(0, 0, 12, 6);
    // Faded alpha with c = 128 would darken; without a mask it copies.
    EXPECT_TRUE(device.blendPartialSurface(&dst, &src, source.get(), BAS_SRC_ALPHA, BPS_CONST0, CO_PRODUCT, 128,
                                           BAS_SRC_ALPHA, BPS_CONST0, CO_INV_PRODUCT, 255, BO_ADD));
    expectScreen(source, dst, 4, 4, [](uint16_t s, int32_t, int32_t) { return s; }, "source alpha");
    // Only the destination side taking source alpha is enough.
    device.fill(kBackground);
    EXPECT_TRUE(device.blendPartialSurface(&dst, &src, source.get(), BAS_ZERO, BPS_ZERO, CO_PRODUCT, 0,
                                           BAS_INV_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 0, BO_MULTIPLY));
    expectScreen(source, dst, 4, 4, [](uint16_t s, int32_t, int32_t) { return s; }, "destination alpha");
}

TEST_F(H2DDisplayDeviceTest, UnmaskedBlendWithoutSourceAlphaBlendsEveryPixelAtFullAlpha)
{
    TestSurface source(12, 6, false);
    source.fillPattern(9);
    const HScreenRect dst(4, 4, 16, 10);
    const HScreenRect src(0, 0, 12, 6);
    // No side takes source alpha, so every pixel blends as if its alpha were 255: the source
    // factor is 255 x 100 and the destination factor 255 x 155.
    EXPECT_TRUE(device.blendPartialSurface(&dst, &src, source.get(), BAS_ONE, BPS_CONST0, CO_PRODUCT, 100, BAS_ONE,
                                           BPS_INV_CONST0, CO_PRODUCT, 0, BO_ADD));
    // The expectation relies on the blender still holding the configuration the draw was given.
    expectScreen(source, dst, 4, 4, [](uint16_t s, int32_t, int32_t) { return D::sm_blendPixels16(s, kBackground, 255); },
                 "constant cross-fade");
}

TEST_F(H2DDisplayDeviceTest, MaskedBlendLeavesMaskZeroPixelsAlone)
{
    TestSurface source(20, 10, true);
    source.fillPattern(10);
    maskPattern(source);
    const HScreenRect dst(2, 3, 22, 13);
    const HScreenRect src(0, 0, 20, 10);
    // The tile blend changes the destination side even where a = 0.
    EXPECT_TRUE(device.blendPartialSurface(&dst, &src, source.get(), BAS_SRC_ALPHA, BPS_CONST0, CO_PRODUCT, 200,
                                           BAS_ONE, BPS_CONST1, CO_PRODUCT, 100, BO_ADD));
    expectScreen(
        source, dst, 2, 3,
        [&](uint16_t s, int32_t x, int32_t y) {
            const uint8_t a = maskAt(source, x, y);
            return a == 0 ? kBackground : D::sm_blendPixels16(s, kBackground, a);
        },
        "tile blend");
    // Under the classic blend every pixel of mask 255 is copied unchanged.
    device.fill(kBackground);
    // The classic blend's fast mode copies mask 255 unchanged; mask 128 pixels are left unchecked
    // here.
    EXPECT_TRUE(device.blendPartialSurface(&dst, &src, source.get(), BAS_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255,
                                           BAS_INV_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255, BO_ADD));
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 20; ++x) {
            if (maskAt(source, x, y) == 255) {
                EXPECT_EQ(device.pixel(x + 2, y + 3), source.pixel(x, y));
            } else if (maskAt(source, x, y) == 0) {
                EXPECT_EQ(device.pixel(x + 2, y + 3), kBackground);
            }
        }
    }
}

// Long rows with runs of opaque, transparent and partial mask bytes, at every
// alignment: the row loops take whole runs at once where they can.
TEST_F(H2DDisplayDeviceTest, LongMaskedRowsMatchPixelByPixel)
{
    // Mask bytes come in runs of 1 to 24 pixels. Kind 0 is transparent, kinds 1 and 3 are opaque
    // and kind 2 is random, so opaque runs come up about half the time.
    std::mt19937 rng(99u);
    TestSurface source(61, 8, true);
    source.fillPattern(11);
    for (int32_t y = 0; y < 8; ++y) {
        int32_t x = 0;
        while (x < 61) {
            const int32_t run = 1 + static_cast<int32_t>(rng() % 24);
            const uint32_t kind = rng() % 4;
            for (int32_t k = 0; k < run && x < 61; ++k, ++x)
                source.setMask(x, y, kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? static_cast<uint8_t>(rng()) : 255);
        }
    }
    // One pair of sides for sm_configureBlender; the op is add for both entries.
    struct Blend {
        const char* name;
        BlendAlphaSource sa;
        BlendParameterSource sp;
        CombineOp so;
        uint8_t c0;
        BlendAlphaSource da;
        BlendParameterSource dp;
        CombineOp dop;
        uint8_t c1;
    } blends[] = {
        {"classic", BAS_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255, BAS_INV_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255},
        {"faded", BAS_SRC_ALPHA, BPS_CONST0, CO_PRODUCT, 90, BAS_SRC_ALPHA, BPS_CONST0, CO_INV_PRODUCT, 255},
    };
    // Each shift starts the source one column later, so the runs fall at different alignments.
    // Each shift draws into its own 10-row band, at screen x = source x + 1 - shift.
    for (int32_t shift = 0; shift < 3; ++shift) {
        const HScreenRect src(shift, 0, 61, 8);
        const HScreenRect dst(1, 2 + shift * 10, 1 + 61 - shift, 10 + shift * 10);
        device.fill(kBackground);
        // A masked plain copy comes first, then each blend over a fresh background.
        EXPECT_TRUE(device.blitPartialSurface(&dst, &src, source.get()));
        expectScreen(
            source, dst, 1 - shift, 2 + shift * 10,
            [&](uint16_t s, int32_t x, int32_t y) { return maskAt(source, x, y) == 255 ? s : kBackground; }, "copy");
        for (const Blend& b : blends) {
            device.fill(kBackground);
            EXPECT_TRUE(device.blendPartialSurface(&dst, &src, source.get(), b.sa, b.sp, b.so, b.c0, b.da, b.dp,
                                                   b.dop, b.c1, BO_ADD));
            expectScreen(
                source, dst, 1 - shift, 2 + shift * 10,
                [&](uint16_t s, int32_t x, int32_t y) {
                    const uint8_t a = maskAt(source, x, y);
                    return a == 0 ? kBackground : D::sm_blendPixels16(s, kBackground, a);
                },
                b.name);
        }
    }
}

// Every row width from 1 to 40, every blend op, masked and not, in 5-6-5
// and 5-5-5: the device's rows agree with the blender pixel by pixel.
TEST_F(H2DDisplayDeviceTest, BlendsOfEveryWidthMatchPixelByPixel)
{
    // A fixed seed; the 5-5-5 pass runs after the whole 5-6-5 pass.
    std::mt19937 rng(4242u);
    for (int32_t format = 0; format < 2; ++format) {
        if (format == 1)
            D::sm_configurePixelFormat(5, 5, 5, 10, 5, 0);
        for (int32_t width = 1; width <= 40; ++width) {
            // Even widths get a mask, odd widths none.
            const bool masked = width % 2 == 0;
            TestSurface source(width, 3, masked);
            source.fillPattern(static_cast<uint16_t>(width));
            for (int32_t y = 0; masked && y < 3; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t r = rng() % 4;
                    source.setMask(x, y, r == 0 ? 0 : r == 1 ? 255 : static_cast<uint8_t>(rng()));
                }
            }
            // Unmasked sources take source alpha on neither side (source alpha 4 to 7, destination
            // 0 or 1), since such a blend is drawn as a copy. Masked ones take any of the eight
            // alpha sources.
            const auto sa = static_cast<BlendAlphaSource>(masked ? rng() % 8 : 4 + rng() % 4);
            const auto da = static_cast<BlendAlphaSource>(masked ? rng() % 8 : rng() % 2);
            const auto sp = static_cast<BlendParameterSource>(rng() % 6);
            const auto dp = static_cast<BlendParameterSource>(rng() % 6);
            const auto so = static_cast<CombineOp>(rng() % 2);
            const auto dop = static_cast<CombineOp>(rng() % 2);
            const auto c0 = static_cast<uint8_t>(rng());
            const auto c1 = static_cast<uint8_t>(rng());
            // Each op is used for ten of the forty widths.
            const auto op = static_cast<BlendOp>(width % 4);
            // Random destination pixels make the destination side count.
            for (int32_t y = 0; y < kHeight; ++y) {
                for (int32_t x = 0; x < kWidth; ++x)
                    device.setPixel(x, y, static_cast<uint16_t>(rng()));
            }
            // The destination pixels are saved before drawing so each expected blend can be
            // computed.
            std::vector<uint16_t> before;
            for (int32_t y = 0; y < 3; ++y) {
                for (int32_t x = 0; x < width; ++x)
                    before.push_back(device.pixel(x + 3, y + 7));
            }
            // The pixels just outside the span on row 8 catch a row loop that writes one pixel too
            // many on either side.
            const uint16_t leftOf = device.pixel(2, 8);
            const uint16_t rightOf = device.pixel(3 + width, 8);
            const HScreenRect dst(3, 7, 3 + width, 10);
            const HScreenRect src(0, 0, width, 3);
            ASSERT_TRUE(device.blendPartialSurface(&dst, &src, source.get(), sa, sp, so, c0, da, dp, dop, c1, op));
            for (int32_t y = 0; y < 3; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    const uint16_t d = before[static_cast<size_t>(y * width + x)];
                    // Unmasked pixels blend at alpha 255.
                    const uint8_t a = masked ? maskAt(source, x, y) : 255;
                    const uint16_t expected = a == 0 ? d : D::sm_blendPixels16(source.pixel(x, y), d, a);
                    ASSERT_EQ(device.pixel(x + 3, y + 7), expected)
                        << "format " << format << " width " << width << " at " << x << "," << y << " blend " << sa
                        << sp << so << int(c0) << da << dp << dop << int(c1) << op;
                }
            }
            // Nothing beside the span moved.
            EXPECT_EQ(device.pixel(2, 8), leftOf) << width;
            EXPECT_EQ(device.pixel(3 + width, 8), rightOf) << width;
        }
    }
    // Back to 5-6-5, the format SetUp sets.
    D::sm_configurePixelFormat(5, 6, 5, 11, 5, 0);
}

// Every factor a side can have is alpha x parameter or 65025 minus it. With
// the alpha from the mask (one column per value) and the parameter from a
// constant, every such factor meets every channel value (one row per value)
// once; the other side is zero, so each scaled channel shows unclamped.
TEST(H2DDisplayDevice, RowsEveryFactorScalesEveryChannelExactly)
{
    // There is no fixture here: the format is set directly, and the screen is 256 x 64, one column
    // per alpha value.
    D::sm_configurePixelFormat(5, 6, 5, 11, 5, 0);
    RecordingDisplayDevice device(0);
    ASSERT_TRUE(device.initScreen(256, 64, "factors", false, false));
    TestSurface source(256, 64, true);
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            // Row y holds red y & 31, green y and blue 31 - (y & 31). Across the 64 rows every
            // green value 0 to 63 and every red and blue value 0 to 31 appear; column x carries
            // mask x.
            source.setPixel(x, y, static_cast<uint16_t>(((y & 31) << 11) | (y << 5) | (31 - (y & 31))));
            source.setMask(x, y, static_cast<uint8_t>(x));
        }
    }
    const HScreenRect rect(0, 0, 256, 64);
    std::vector<uint16_t> expected(256 * 64);
    for (int32_t side = 0; side < 2; ++side) {
        for (int32_t parameter = 0; parameter < 256; ++parameter) {
            // The destination side is tried at 0, 17, ..., 255, sixteen parameters.
            if (side == 1 && parameter % 17 != 0)
                continue; // the destination side shares the code; a sample will do
            for (CombineOp op : {CO_PRODUCT, CO_INV_PRODUCT}) {
                const auto c = static_cast<uint8_t>(parameter);
                const BlendAlphaSource sa = side == 0 ? BAS_SRC_ALPHA : BAS_ZERO;
                const BlendAlphaSource da = side == 0 ? BAS_ZERO : BAS_SRC_ALPHA;
                const CombineOp so = side == 0 ? op : CO_PRODUCT;
                const CombineOp dop = side == 0 ? CO_PRODUCT : op;
                for (int32_t y = 0; y < 64; ++y) {
                    // The screen is reset to the source each round, as the previous blend
                    // overwrote it, so the destination equals the source pixel.
                    for (int32_t x = 0; x < 256; ++x)
                        device.setPixel(x, y, source.pixel(x, y));
                }
                // The zero side's alpha gives a product of 0 and its combine op is product, so
                // that side adds nothing.
                D::sm_configureBlender(sa, BPS_CONST0, so, c, da, BPS_CONST0, dop, c, BO_ADD);
                for (int32_t y = 0; y < 64; ++y) {
                    for (int32_t x = 0; x < 256; ++x) {
                        const uint16_t p = source.pixel(x, y);
                        // Column 0 has mask 0 and leaves the pixel as it was.
                        expected[y * 256 + x] = x == 0 ? p : D::sm_blendPixels16(p, p, static_cast<uint8_t>(x));
                    }
                }
                ASSERT_TRUE(device.blendPartialSurface(&rect, &rect, source.get(), sa, BPS_CONST0, so, c, da,
                                                       BPS_CONST0, dop, c, BO_ADD));
                for (int32_t y = 0; y < 64; ++y) {
                    for (int32_t x = 0; x < 256; ++x)
                        ASSERT_EQ(device.pixel(x, y), expected[y * 256 + x])
                            << "side " << side << " parameter " << parameter << " op " << op << " alpha " << x
                            << " row " << y;
                }
            }
        }
    }
}

TEST_F(H2DDisplayDeviceTest, MaskedCopiesOfEveryWidth)
{
    std::mt19937 rng(77u);
    for (int32_t width = 1; width <= 40; ++width) {
        TestSurface source(width, 2, true);
        source.fillPattern(static_cast<uint16_t>(width));
        // Each mask byte is 0 with a chance of one third; otherwise it is 255 or 254 with even
        // odds.
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < width; ++x)
                source.setMask(x, y, rng() % 3 == 0 ? 0 : rng() % 2 ? 255 : 254);
        }
        device.fill(kBackground);
        const HScreenRect dst(5, 5, 5 + width, 7);
        const HScreenRect src(0, 0, width, 2);
        // Only 255 is copied, so pixels of mask 254 keep the background.
        ASSERT_TRUE(device.blitPartialSurface(&dst, &src, source.get()));
        expectScreen(
            source, dst, 5, 5,
            [&](uint16_t s, int32_t x, int32_t y) { return maskAt(source, x, y) == 255 ? s : kBackground; },
            ("width " + std::to_string(width)).c_str());
    }
}

TEST_F(H2DDisplayDeviceTest, BadArgumentsDrawNothingAndSaySo)
{
    DiagnosticRecorder diagnostics;
    TestSurface source(4, 4, false);
    const HScreenRect r(0, 0, 4, 4);
    // Each failing call, with a null rectangle or surface, returns false, adds no dirty area and
    // gives one diagnostic: seven calls, seven messages.
    EXPECT_FALSE(device.blitPartialSurface(nullptr, &r, source.get()));
    EXPECT_FALSE(device.blitPartialSurface(&r, nullptr, source.get()));
    EXPECT_FALSE(device.blitSurface(&r, nullptr));
    EXPECT_FALSE(device.clipAndBlitSurface(&r, &r, nullptr));
    EXPECT_FALSE(device.clipAndBlendSurface(&r, &r, nullptr, BAS_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255,
                                            BAS_INV_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255, BO_ADD));
    // A destroyed surface has no pixels left to copy.
    source.get()->destroySurface();
    // After destroySurface, the same surface is refused by both the copy and the blend.
    EXPECT_FALSE(device.blitPartialSurface(&r, &r, source.get()));
    EXPECT_FALSE(device.blendPartialSurface(&r, &r, source.get(), BAS_ONE, BPS_ONE, CO_PRODUCT, 255, BAS_ZERO,
                                            BPS_ONE, CO_PRODUCT, 255, BO_ADD));
    EXPECT_EQ(device.getDirtyList().getRectangleCount(), 0);
    EXPECT_EQ(static_cast<int32_t>(diagnostics.messages().size()), 7);
}

TEST_F(H2DDisplayDeviceTest, UnknownBlendValuesAreReportedAndDrawBlack)
{
    DiagnosticRecorder diagnostics;
    TestSurface source(3, 2, true);
    source.fillPattern(12);
    // Only pixel (0, 0) is transparent, so five of the six pixels go through the blend op.
    source.setMask(0, 0, 0);
    const HScreenRect dst(0, 0, 3, 2);
    EXPECT_TRUE(device.blendPartialSurface(&dst, &dst, source.get(), BAS_ONE, BPS_ONE, CO_PRODUCT, 0, BAS_ONE,
                                           BPS_ONE, CO_PRODUCT, 0, static_cast<BlendOp>(9)));
    // The transparent pixel is skipped, so it keeps the background and adds no report.
    EXPECT_EQ(device.pixel(0, 0), kBackground);
    // An unknown op gives black.
    EXPECT_EQ(device.pixel(1, 0), 0);
    EXPECT_EQ(device.pixel(2, 1), 0);
    EXPECT_EQ(diagnostics.count("sm_blendPixels16: invalid blend op"), 5);
}

// --- Surfaces and fonts ---------------------------------------------------------------

TEST_F(H2DDisplayDeviceTest, SurfacesAreClonedAndDestroyedThroughTheDevice)
{
    TestSurface source(3, 3, true);
    source.fillPattern(13);
    // The clone keeps the width, the mask and the pixels.
    H2DSurface* clone = device.createSurfaceFromSurface(source.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getSurfaceWidth(), 3);
    const H2DMemorySurface* memory = static_cast<const H2DMemorySurface*>(clone);
    EXPECT_NE(memory->getAlphaMask(), nullptr);
    // Index 4 is (1, 1): the clone's rows are 3 pixels long.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(memory->getPixels())[4], source.pixel(1, 1));
    device.destroySurface(clone); // frees arrays and object (ASan checks)
    device.destroySurface(nullptr);
    // Cloning nothing gives null, and destroying null is accepted.
    EXPECT_EQ(device.createSurfaceFromSurface(nullptr), nullptr);
}

TEST_F(H2DDisplayDeviceTest, FontsKeepTheirCellSize)
{
    // The font is made with no data, only an 8 x 12 cell.
    H2DFont* font = device.createFont(nullptr, 8, 12);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(device.getFontWidth(font), 8);
    EXPECT_EQ(device.getFontHeight(font), 12);
    // A null font measures as 0 wide.
    EXPECT_EQ(device.getFontWidth(nullptr), 0);
    device.destroyFont(font);
    device.destroyFont(nullptr);
}

// Records shutdownScreen and its own destruction in a log that outlives it, so the order can be
// checked after the device is gone.
class TrackedDevice : public RecordingDisplayDevice {
public:
    explicit TrackedDevice(std::vector<std::string>* log) : m_pLog(log) {}
    ~TrackedDevice() override { m_pLog->push_back("deleted"); }
    void shutdownScreen() override { m_pLog->push_back("shutdown"); }

private:
    std::vector<std::string>* m_pLog;
};

TEST(H2DDisplayDevice, TeardownDestroyShutsDownThenDeletes)
{
    // Null is accepted and does nothing.
    D::s_destroy2DDisplayDevice(nullptr);
    std::vector<std::string> log;
    D::s_destroy2DDisplayDevice(new TrackedDevice(&log));
    // shutdownScreen runs before the device is deleted.
    EXPECT_EQ(log, (std::vector<std::string>{"shutdown", "deleted"}));
}

} // namespace
