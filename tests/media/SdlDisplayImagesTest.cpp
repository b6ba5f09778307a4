// Images turned into surfaces by the SDL display device: pixel for pixel, the
// ordered dither of every channel value, and empty and missing images.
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

// Channels are 8 bits each, in the order that HImage::s_packRGBA takes them.
struct Pixel {
    uint8_t r, g, b, a;
};

// A one-entry vector paints every pixel; any other vector must hold width * height entries in row
// order, entry i going to column i % width and row i / width (width 3: entry 4 lands at 1, 1).
std::unique_ptr<HImage> image32(int32_t width, int32_t height, const std::vector<Pixel>& pixels)
{
    std::unique_ptr<HImage> image(new HImage(width, height, HImage::FORMAT_32BIT));
    for (int32_t i = 0; i < width * height; ++i) {
        const Pixel& p = pixels.size() == 1 ? pixels[0] : pixels[static_cast<size_t>(i)];
        image->setPixel32(i % width, i / width, HImage::s_packRGBA(p.r, p.g, p.b, p.a));
    }
    return image;
}

// A 16-bit image value: red in bits 1-5, green 6-10, blue 11-15.
uint16_t value16(uint16_t r5, uint16_t g5, uint16_t b5)
{
    // Bit 0 is left clear; value16(31, 0, 31) gives 62 | (31 << 11), that is 0xF83E.
    return static_cast<uint16_t>((r5 << 1) | (g5 << 6) | (b5 << 11));
}

// There is no one-value shortcut here, so values needs width * height entries.
std::unique_ptr<HImage> image16(int32_t width, int32_t height, const std::vector<uint16_t>& values)
{
    std::unique_ptr<HImage> image(new HImage(width, height, HImage::FORMAT_16BIT));
    for (int32_t i = 0; i < width * height; ++i)
        image->setPixel16(i % width, i / width, values[static_cast<size_t>(i)]);
    return image;
}

// Red, green and blue in that order, the same order sm_configurePixelFormat takes its arguments
// in.
struct Format {
    int32_t bits[3];
    int32_t shifts[3];
};

constexpr Format k565 = {{5, 6, 5}, {11, 5, 0}};
constexpr Format k555 = {{5, 5, 5}, {10, 5, 0}};
// Blue sits in the top five bits and red in the bottom five.
constexpr Format kBgr565 = {{5, 6, 5}, {0, 5, 11}};

// image must be set before the loop runs, because its size gives the expected width and height.
struct ImageCase {
    const char* name;
    Format format;
    std::unique_ptr<HImage> image;
    std::vector<uint16_t> pixels; // row order
    std::vector<uint8_t> mask;    // empty: no mask
};

} // namespace

TEST(SdlDisplayImages, SurfacesMatchTheImageToThePixel)
{
    const Pixel white = {255, 255, 255, 255};
    // Magenta (255, 0, 255) on 5-6-5 is 31 << 11 | 31, which is 0xF800 | 0x1F; on 5-5-5 it is 31
    // << 10 | 31, which is 0x7C1F.
    const uint16_t key565 = 0xF81F;
    const uint16_t key555 = 0x7C1F;
    std::vector<ImageCase> cases;
    // Every pixel is opaque and none is the key, so the surface is expected to carry no mask at
    // all.
    cases.push_back({"opaque 32-bit image: no mask", k565, image32(2, 1, {{0, 0, 0, 255}, white}), {0x0000, 0xFFFF},
                     {}});
    // The opaque pixels then store 255 in the mask, and the black pixel keeps its own 254.
    cases.push_back({"one alpha of 254 masks the whole surface", k565,
                     image32(3, 1, {white, {0, 0, 0, 254}, white}), {0xFFFF, 0x0000, 0xFFFF}, {255, 254, 255}});
    // Mask 0 whatever its alpha; the colour is still converted.
    cases.push_back({"the key colour is transparent", k565,
                     image32(3, 1, {{255, 0, 255, 255}, {0, 0, 0, 255}, {255, 0, 255, 40}}),
                     {key565, 0x0000, key565}, {0, 255, 0}});
    // 6 >> 1 = 3, plus 0, 2, 3, 1, then >> 2.
    cases.push_back({"red 6 on five bits dithers 2 x 2", k565, image32(2, 2, {{6, 0, 0, 255}}),
                     {0x0000, 0x0800, 0x0800, 0x0800}, {}});
    // Green 1 on six bits: (1 + t) >> 2 reaches 1 only with t = 3.
    cases.push_back({"green 1 on six bits reaches 1 only where t is 3", k565, image32(2, 2, {{0, 1, 0, 255}}),
                     {0x0000, 0x0000, 0x0020, 0x0000}, {}});
    // On five bits the channel is widened to 7 bits, so 255 >> 1 = 127, plus up to 3 gives 130;
    // that is held at 127 and 127 >> 2 = 31. Green on six bits does the same: 255 + 3 is held at
    // 255, and 255 >> 2 = 63.
    cases.push_back({"white never overflows a channel", k565, image32(2, 2, {white}),
                     {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {}});
    // 16-bit values are copied without dither. Five-bit green is doubled to fill six bits (20
    // becomes 40), and value16(31, 31, 31) gives 0xF800 | (62 << 5) | 31 = 0xFFDF.
    cases.push_back({"16-bit image: undithered, the key masked", k565,
                     image16(3, 1, {value16(10, 20, 3), value16(31, 0, 31), value16(31, 31, 31)}),
                     {static_cast<uint16_t>((10 << 11) | (40 << 5) | 3), key565, 0xFFDF}, {255, 0, 255}});
    // value16(1, 1, 1) gives red 1, green 2 and blue 1. Neither pixel is the key, so there is no
    // mask.
    cases.push_back({"16-bit image without the key: no mask", k565, image16(2, 1, {value16(1, 1, 1), 0}),
                     {static_cast<uint16_t>((1 << 11) | (2 << 5) | 1), 0x0000}, {}});
    // The case is pushed without an image; the block below gives it a 2 x 2 grey image, whose
    // expected conversion is black with no mask.
    cases.push_back({"8-bit image: black, no mask", k565, nullptr, {0, 0, 0, 0}, {}});
    {
        std::unique_ptr<HImage> grey(new HImage(2, 2, HImage::FORMAT_8BIT));
        for (int32_t i = 0; i < 4; ++i)
            grey->setPixel8(i % 2, i / 2, 200);
        // cases.back() is the 8-bit case, because it was the last one pushed.
        cases.back().image = std::move(grey);
    }
    // The screen's own channel positions, not red on top by assumption.
    cases.push_back({"blue on top", kBgr565, image32(2, 1, {{255, 0, 0, 255}, {0, 0, 255, 255}}), {0x001F, 0xF800},
                     {}});
    // Green 255 is 31 << 5 = 0x03E0. The half-transparent white keeps its colour (0x7FFF) and puts
    // its alpha of 128 in the mask.
    cases.push_back({"5-5-5 screen", k555,
                     image32(3, 1, {{0, 255, 0, 255}, {255, 0, 255, 255}, {255, 255, 255, 128}}),
                     {0x03E0, key555, 0x7FFF}, {255, 0, 128}});
    // On five-bit green a 16-bit image's green is copied unchanged (17 stays 17), not doubled.
    cases.push_back({"16-bit image on a 5-5-5 screen", k555,
                     image16(2, 1, {value16(31, 0, 31), value16(3, 17, 9)}),
                     {key555, static_cast<uint16_t>((3 << 10) | (17 << 5) | 9)}, {0, 255}});

    HSDL2DDisplayDevice device(nullptr); // no screen needed
    for (const ImageCase& c : cases) {
        // The format is set before each conversion, because the surface is built in whatever
        // format is current.
        D::sm_configurePixelFormat(c.format.bits[0], c.format.bits[1], c.format.bits[2], c.format.shifts[0],
                                   c.format.shifts[1], c.format.shifts[2]);
        H2DSurface* made = device.createSurfaceFromImage(c.image.get());
        ASSERT_NE(made, nullptr) << c.name;
        const H2DMemorySurface* s = static_cast<const H2DMemorySurface*>(made);
        // Every case has an image by now, including the 8-bit one set above.
        const int32_t w = c.image->getWidth();
        const int32_t h = c.image->getHeight();
        ASSERT_EQ(s->getSurfaceWidth(), w) << c.name;
        ASSERT_EQ(s->getSurfaceHeight(), h) << c.name;
        EXPECT_EQ(s->getBitsPerPixel(), 16) << c.name;
        // The stride is expected to be exactly two bytes per pixel, so the rows are packed and can
        // be compared as one run below.
        EXPECT_EQ(s->getStride(), w * 2) << c.name;
        const uint16_t* p = reinterpret_cast<const uint16_t*>(s->getPixels());
        EXPECT_EQ(std::vector<uint16_t>(p, p + w * h), c.pixels) << c.name;
        // An empty expected mask means the surface must have a null alpha mask, not an all-255
        // one.
        if (c.mask.empty()) {
            EXPECT_EQ(s->getAlphaMask(), nullptr) << c.name;
        } else {
            ASSERT_NE(s->getAlphaMask(), nullptr) << c.name;
            EXPECT_EQ(std::vector<uint8_t>(s->getAlphaMask(), s->getAlphaMask() + w * h), c.mask) << c.name;
        }
        device.destroySurface(made);
    }
    // Later tests assume 5-6-5.
    restoreFormat();
}

// Every 8-bit value of every channel at every place of the 2 x 2 dither, on
// formats met one after another (the conversion keeps per-format tables):
// each channel is the value widened to its bits plus two, plus the dither
// value (0 2 / 3 1), held below the top, then narrowed by two bits.
TEST(SdlDisplayImages, EveryChannelValueDithersAsTheOrderedDitherSays)
{
    HSDL2DDisplayDevice device(nullptr);
    // The table is indexed [y][x & 1], so even rows add 0 or 2 and odd rows add 3 or 1.
    const uint32_t dither[2][2] = {{0, 2}, {3, 1}};
    // k565 comes back after kBgr565, so tables kept from one format must not carry over when an
    // earlier format returns.
    for (const Format& f : {k565, k555, kBgr565, k565}) {
        D::sm_configurePixelFormat(f.bits[0], f.bits[1], f.bits[2], f.shifts[0], f.shifts[1], f.shifts[2]);
        // Row y, column x: red x, green 255 - x, blue (x * 7) & 255.
        std::vector<Pixel> pixels;
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 256; ++x)
                pixels.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(255 - x),
                                  static_cast<uint8_t>((x * 7) & 255), 255});
        }
        // The two rows put each value under both rows of the dither.
        std::unique_ptr<HImage> image = image32(256, 2, pixels);
        H2DSurface* made = device.createSurfaceFromImage(image.get());
        ASSERT_NE(made, nullptr);
        const uint16_t* p = reinterpret_cast<const uint16_t*>(static_cast<H2DMemorySurface*>(made)->getPixels());
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 256; ++x) {
                const Pixel& in = pixels[static_cast<size_t>(y * 256 + x)];
                const uint8_t values[3] = {in.r, in.g, in.b};
                uint32_t expected = 0;
                for (int c = 0; c < 3; ++c) {
                    // Worked example: red 200 on five bits, at an even x in row 1, is widened to
                    // 200 >> 1 = 100, gets 3 added to make 103, and 103 >> 2 gives 25.
                    const int32_t wide = f.bits[c] + 2;
                    uint32_t v = (static_cast<uint32_t>(values[c]) >> (8 - wide)) + dither[y][x & 1];
                    const uint32_t top = (1u << wide) - 1;
                    // Without this hold, 255 plus 2 on five bits (129) would carry into the
                    // channel above once narrowed.
                    if (v > top)
                        v = top;
                    expected |= (v >> 2) << f.shifts[c];
                }
                // ASSERT stops at the first wrong pixel, so one bad table yields one message, not
                // hundreds.
                ASSERT_EQ(p[y * 256 + x], expected) << "x " << x << " y " << y;
            }
        }
        // Every alpha is 255 and no pixel is magenta: red is 255 only at x 255, where blue is 249.
        EXPECT_EQ(static_cast<H2DMemorySurface*>(made)->getAlphaMask(), nullptr);
        device.destroySurface(made);
    }
    restoreFormat();
}

TEST(SdlDisplayImages, EmptyAndMissingImages)
{
    // This runs first, because an earlier test that stopped on an ASSERT returns before its own
    // restoreFormat.
    restoreFormat();
    HSDL2DDisplayDevice device(nullptr);
    // A missing image gives a null surface, unlike the empty image below.
    EXPECT_EQ(device.createSurfaceFromImage(nullptr), nullptr);
    // An image whose size could not be held is empty: an empty surface, which
    // draws nothing.
    HImage empty(-1, 5, HImage::FORMAT_32BIT);
    H2DSurface* s = device.createSurfaceFromImage(&empty);
    ASSERT_NE(s, nullptr);
    // The width of -1 is expected to come back as 0.
    EXPECT_EQ(s->getSurfaceWidth(), 0);
    EXPECT_EQ(static_cast<H2DMemorySurface*>(s)->getAlphaMask(), nullptr);
    device.destroySurface(s);
}
