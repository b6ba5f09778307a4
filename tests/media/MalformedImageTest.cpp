// Damaged, hostile and unusual image files: every one either fails cleanly
// or decodes to exactly the right pixels, and none reads or writes out of
// bounds (the asan build checks that) or ends the process.
#include "engine/core/HStandardFileSystem.h"
#include "engine/media/HImage.h"
#include "engine/media/HImageLoaderProxy.h"

#include "tests/support/ImageFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

// Keeps at most the first size bytes; std::min clamps, so asking for more than the file holds
// returns the whole file unchanged.
Bytes cut(const Bytes& file, size_t size)
{
    return Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(size, file.size())));
}

// Sets only the colour type and leaves every other PNG option at its default.
ImageFixtures::PngOptions pngOf(int colourType)
{
    ImageFixtures::PngOptions options;
    options.colourType = colourType;
    return options;
}

// The expected pixel at (x, y) of an image that decodes.
using PixelFn = uint32_t (*)(int32_t x, int32_t y);

// Matches gradientPixels with alpha: red is the low byte of x, green the high byte and blue y, so
// x = 1999 gives red 207 and green 7.
uint32_t wideGradient(int32_t x, int32_t y)
{
    return HImage::s_packRGBA(x & 255, x >> 8, y, 200);
}

// The same gradient for the RGB file, expected back opaque with alpha 255.
uint32_t wideRgbGradient(int32_t x, int32_t y)
{
    return HImage::s_packRGBA(x & 255, x >> 8, y, 255);
}

// The colour that ImageFixtures::fill is given for the JPEG rows that must decode.
uint32_t flatOrange(int32_t, int32_t)
{
    return HImage::s_packRGBA(200, 100, 50, 255);
}

uint32_t flatGrey(int32_t, int32_t)
{
    return HImage::s_packRGBA(77, 77, 77, 255);
}

// Builds rows top to bottom, three bytes a pixel or four with alpha 200. y is cut to a byte, which
// is exact for heights up to 256.
Bytes gradientPixels(int32_t width, int32_t height, bool alpha)
{
    Bytes pixels;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            pixels.insert(pixels.end(), {static_cast<unsigned char>(x & 255), static_cast<unsigned char>(x >> 8),
                                         static_cast<unsigned char>(y)});
            if (alpha)
                pixels.push_back(200);
        }
    }
    return pixels;
}

// One file to load and what the load must give.
struct Row {
    std::string what;
    const char* name;
    Bytes file;
    // Null: the load must fail.
    PixelFn pixel;
    // Width and height are checked only when pixel is set.
    int32_t width;
    int32_t height;
};

std::vector<Row> rows()
{
    std::vector<Row> r;
    // Type 2, 2 x 2 at 24 bits: exactly 12 bytes of pixels follow, so every cut of it is short.
    const Bytes tga24 = ImageFixtures::tgaHeader(2, 2, 2, 24) + Bytes(12, 9);
    // 17 bytes is one short of the 18-byte TGA header.
    r.push_back({"TGA shorter than its header", "a.tga", cut(tga24, 17), nullptr, 0, 0});
    r.push_back({"TGA missing its last pixel byte", "a.tga", cut(tga24, tga24.size() - 1), nullptr, 0, 0});
    // Four bytes a pixel over 65535 x 65535 pixels, with only 64 bytes present.
    r.push_back({"TGA claiming 65535 x 65535", "a.tga", ImageFixtures::tgaHeader(2, 65535, 65535, 32) + Bytes(64, 1),
                 nullptr, 0, 0});
    // The data is complete here, so only the width can be refused; 2000-wide PNG and JPEG files
    // decode.
    r.push_back({"TGA 4097 pixels wide", "a.tga", ImageFixtures::tgaHeader(3, 4097, 1, 8) + Bytes(4097, 1), nullptr,
                 0, 0});
    r.push_back({"TGA 0 pixels high", "a.tga", ImageFixtures::tgaHeader(2, 4, 0, 24) + Bytes(12, 1), nullptr, 0, 0});
    // 0x81 is a run packet of 2 that covers both pixels, so the file is whole but must still be
    // refused.
    r.push_back({"RLE true-colour TGA", "a.tga", ImageFixtures::tgaHeader(10, 2, 1, 24) + Bytes{0x81, 1, 2, 3},
                 nullptr, 0, 0});
    r.push_back({"RLE greyscale TGA", "a.tga", ImageFixtures::tgaHeader(11, 2, 1, 8) + Bytes{0x81, 1}, nullptr, 0, 0});
    // Two 3-byte palette entries, then one index byte for each of the two pixels.
    r.push_back({"colour-mapped TGA", "a.tga",
                 ImageFixtures::tgaHeader(1, 2, 1, 8, 0, 0, 1, 2, 24) + Bytes{0, 0, 255, 255, 0, 0} + Bytes{0, 1},
                 nullptr, 0, 0});
    r.push_back({"TGA without image data (type 0)", "a.tga", ImageFixtures::tgaHeader(0, 1, 1, 8) + Bytes{1}, nullptr,
                 0, 0});
    r.push_back({"true-colour TGA at 8 bits", "a.tga", ImageFixtures::tgaHeader(2, 1, 1, 8) + Bytes{1}, nullptr, 0, 0});
    r.push_back({"TGA whose ID field runs past the end", "a.tga",
                 ImageFixtures::tgaHeader(3, 1, 1, 8, 0, 255) + Bytes(10, 1), nullptr, 0, 0});
    // 65535 entries of 32 bits would take 262140 bytes, against the 100 that follow.
    r.push_back({"TGA whose colour map runs past the end", "a.tga",
                 ImageFixtures::tgaHeader(2, 1, 1, 24, 0, 0, 1, 65535, 32) + Bytes(100, 1), nullptr, 0, 0});

    const Bytes png = ImageFixtures::png(40, 30, gradientPixels(40, 30, true), pngOf(PNG_COLOR_TYPE_RGB_ALPHA));
    // 8 bytes is the signature alone; 33 is the signature plus the 25-byte IHDR chunk with no
    // image data; size - 13 drops the 12-byte IEND and the last byte before it.
    for (size_t size : {size_t{0}, size_t{8}, size_t{20}, size_t{33}, png.size() / 2, png.size() - 13})
        r.push_back({"PNG cut to " + std::to_string(size) + " bytes", "a.png", cut(png, size), nullptr, 0, 0});
    r.push_back({"RGBA PNG 2000 pixels wide", "a.png",
                 ImageFixtures::png(2000, 3, gradientPixels(2000, 3, true), pngOf(PNG_COLOR_TYPE_RGB_ALPHA)),
                 wideGradient, 2000, 3});
    r.push_back({"RGB PNG 2000 pixels wide", "a.png",
                 ImageFixtures::png(2000, 2, gradientPixels(2000, 2, false), pngOf(PNG_COLOR_TYPE_RGB)),
                 wideRgbGradient, 2000, 2});
    r.push_back({"PNG 4097 pixels wide", "a.png",
                 ImageFixtures::png(4097, 1, Bytes(4097 * 3, 5), pngOf(PNG_COLOR_TYPE_RGB)), nullptr, 0, 0});
    ImageFixtures::PngOptions palette = pngOf(PNG_COLOR_TYPE_PALETTE);
    // Nine bytes make three entries; the PLTE rewritten to six bytes keeps two, so index 2 points
    // past it.
    palette.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    r.push_back({"PNG palette index beyond the palette", "a.png",
                 ImageFixtures::withChunkData(ImageFixtures::png(3, 1, {0, 1, 2}, palette), "PLTE",
                                              Bytes{1, 2, 3, 4, 5, 6}),
                 nullptr, 0, 0});
    ImageFixtures::PngOptions interlaced = pngOf(PNG_COLOR_TYPE_RGB_ALPHA);
    interlaced.interlaced = true;
    // A valid file, yet the test expects interlaced PNGs to be refused.
    r.push_back({"interlaced PNG", "a.png", ImageFixtures::png(9, 9, gradientPixels(9, 9, true), interlaced), nullptr,
                 0, 0});
    // The header of a 1 x 1 file rewritten to 65535 x 65535, checksum included.
    Bytes huge = ImageFixtures::png(1, 1, Bytes{1, 2, 3}, pngOf(PNG_COLOR_TYPE_RGB));
    // Bytes 16 to 23 are the IHDR width and height, big-endian; the pattern 00 00 FF FF writes
    // 65535 into each.
    for (int i = 16; i < 24; ++i)
        huge[i] = i % 4 < 2 ? 0 : 0xFF;
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // big-endian at 29, so the chunk still passes its checksum.
    const uLong crc = crc32(0, huge.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    r.push_back({"PNG claiming 65535 x 65535", "a.png", huge, nullptr, 0, 0});

    // Busy pictures, so that most of each file is scan data.
    const Bytes jpeg = ImageFixtures::jpeg(64, 48, gradientPixels(64, 48, false), JCS_RGB);
    // 2 bytes is the start-of-image marker alone, 100 ends inside the headers, and the larger cuts
    // end inside the scan data.
    for (size_t size : {size_t{0}, size_t{2}, size_t{100}, jpeg.size() / 2, jpeg.size() - 40})
        r.push_back({"JPEG cut to " + std::to_string(size) + " of " + std::to_string(jpeg.size()) + " bytes", "a.jpg",
                     cut(jpeg, size), nullptr, 0, 0});
    const Bytes progressive =
        ImageFixtures::jpeg(64, 48, gradientPixels(64, 48, false), JCS_RGB, 100, ImageFixtures::JPEG_PROGRESSIVE);
    for (size_t size : {progressive.size() / 2, progressive.size() - 40})
        r.push_back({"progressive JPEG cut to " + std::to_string(size) + " of " + std::to_string(progressive.size()) +
                         " bytes",
                     "a.jpg", cut(progressive, size), nullptr, 0, 0});
    r.push_back({"JPEG 2000 pixels wide", "a.jpg",
                 ImageFixtures::jpeg(2000, 9, ImageFixtures::fill(2000, 9, {200, 100, 50}), JCS_RGB), flatOrange,
                 2000, 9});
    r.push_back({"JPEG 4100 pixels wide", "a.jpg",
                 ImageFixtures::jpeg(4100, 1, ImageFixtures::fill(4100, 1, {200, 100, 50}), JCS_RGB), nullptr, 0, 0});
    r.push_back({"greyscale JPEG", "a.jpg", ImageFixtures::jpeg(17, 5, ImageFixtures::fill(17, 5, {77}), JCS_GRAYSCALE),
                 flatGrey, 17, 5});
    r.push_back({"CMYK JPEG", "a.jpg", ImageFixtures::jpeg(8, 8, ImageFixtures::fill(8, 8, {0, 50, 100, 0}), JCS_CMYK),
                 nullptr, 0, 0});
    Bytes garbage = cut(jpeg, 200);
    // Everything after the two-byte start marker is overwritten with a byte pattern of i * 37.
    for (size_t i = 2; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char>(i * 37);
    r.push_back({"JPEG of garbage after its start marker", "a.jpg", garbage, nullptr, 0, 0});
    return r;
}

TEST(MalformedImageTest, EveryFileFailsCleanlyOrDecodesExactly)
{
    // Rows are written into the temporary directory and the file system is rooted there, so the
    // bare names resolve.
    TempDir dir;
    HStandardFileSystem fs;
    fs.initFileSystem(dir.path().c_str());
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        // Rows sharing a name overwrite the previous file.
        dir.write(row.name, row.file);
        // A fresh proxy for each row keeps one load from leaking into the next.
        HImageLoaderProxy proxy;
        testing::internal::CaptureStdout(); // libpng's fatal errors show an alert
        const bool loaded = proxy.load(&fs, row.name);
        // The captured output is thrown away; only the result matters.
        testing::internal::GetCapturedStdout();
        if (!row.pixel) {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(proxy.getImage(), nullptr);
            continue;
        }
        ASSERT_TRUE(loaded);
        const HImage* image = proxy.getImage();
        ASSERT_NE(image, nullptr);
        // Every decoded file is expected as 32-bit, greyscale included.
        ASSERT_EQ(image->getFormat(), HImage::FORMAT_32BIT);
        ASSERT_EQ(image->getWidth(), row.width);
        ASSERT_EQ(image->getHeight(), row.height);
        // ASSERT stops at the first wrong pixel and reports its place rather than flooding the
        // log.
        for (int32_t y = 0; y < row.height; ++y)
            for (int32_t x = 0; x < row.width; ++x)
                ASSERT_EQ(image->getPixel32(x, y), row.pixel(x, y)) << "at " << x << "," << y;
        proxy.unload();
    }
}

} // namespace
