// Sprites: the reference count against the surface's life, loads that fail,
// the missing-file-system message, drawing with and without a surface,
// clones, and the font sheet that the display device reads through the hook.
#include "ui/MVSprite.h"

#include "engine/core/HUnix.h"
#include "engine/media/HImage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DiagnosticRecorder.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/RecordingDisplayDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 32-bit TGA of one colour, rows top first.
Bytes solidTga(uint16_t width, uint16_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    Bytes file = ImageFixtures::tgaHeader(2, width, height, 32, 0x28);
    // Each pixel is written as blue, green, red, alpha; a 4 x 3 file gets 12 such four-byte groups
    // after the header.
    for (int32_t i = 0; i < width * height; ++i)
        file.insert(file.end(), {b, g, r, a});
    return file;
}

// Builds the picture in memory, for the createSpriteFromImage path that needs no file system.
std::unique_ptr<HImage> solidImage(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    std::unique_ptr<HImage> image(new HImage(width, height, HImage::FORMAT_32BIT));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            image->setPixel32(x, y, HImage::s_packRGBA(r, g, b, a));
    }
    return image;
}

// Renders a rectangle as "(left,top,right,bottom)" so a failed comparison prints readable
// coordinates.
std::string text(const HScreenRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Every test gets a fresh 64 x 48 device and a file system holding a 4 x 3 red file and a 9 x 7
// blue one.
class MVSpriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 16-bit pixel values the tests expect below (0xF800 for red, 0x001F for blue, 0xFFFF
        // for white) follow from this layout of five, six and five bits at shifts 11, 5 and 0.
        H2DDisplayDevice::sm_configurePixelFormat(5, 6, 5, 11, 5, 0);
        ASSERT_TRUE(device.initScreen(64, 48, "sprites", false, false));
        fs.add("art/red.tga", solidTga(4, 3, 255, 0, 0));
        fs.add("art/big.tga", solidTga(9, 7, 0, 0, 255));
    }
    // Checked after every test, including the ones that draw clipped at the screen's right and
    // bottom edges.
    void TearDown() override { EXPECT_TRUE(device.guardIntact()); }

    RecordingDisplayDevice device;
    MemoryFileSystem fs;
};

// --- Reference counts ---------------------------------------------------------------

enum class Step { Load, Unload };

// Each of the five vectors holds one entry per step, read at the same index as the step.
struct CountCase {
    const char* name;
    std::vector<Step> steps;
    // After each step: the count, whether a surface exists, and how many
    // surfaces the device has made and destroyed so far.
    std::vector<int> counts;
    std::vector<bool> loaded;
    std::vector<int> made;
    std::vector<int> destroyed;
};

// The second case shows that the count alone does not decide creation: an unload first drives it
// to -1, the load then makes a surface although the count only reaches 0, and the next unload at
// -1 destroys it.
TEST_F(MVSpriteTest, ReferenceCountDecidesTheSurfacesLife)
{
    const Step L = Step::Load;
    const Step U = Step::Unload;
    const std::vector<CountCase> cases = {
        {"two loads then one unload keep the surface; the second unload destroys it",
         {L, L, U, U}, {1, 2, 1, 0}, {true, true, true, false}, {1, 1, 1, 1}, {0, 0, 0, 1}},
        {"an unload before any load goes to -1; the load then makes the surface at 0, the next unload destroys it",
         {U, L, U}, {-1, 0, -1}, {false, true, false}, {0, 1, 1}, {0, 0, 1}},
        {"two unloads too many: the load still makes a surface, the next unload destroys it",
         {U, U, L, U}, {-1, -2, -1, -2}, {false, false, true, false}, {0, 0, 1, 1}, {0, 0, 0, 1}},
        {"a load after the surface went makes a new one",
         {L, U, L, U}, {1, 0, 1, 0}, {true, false, true, false}, {1, 1, 2, 2}, {0, 1, 1, 2}},
    };
    // Every case runs once through file loading and once through image loading, so both paths must
    // keep the same count rules.
    for (const bool fromFile : {true, false}) {
        for (const CountCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromFile ? " (file)" : " (image)"));
            // A fresh device and sprite per case keep the made and destroyed tallies starting from
            // zero.
            RecordingDisplayDevice dev;
            MVSprite sprite;
            // Made for every case, though only the image runs pass it to the sprite.
            std::unique_ptr<HImage> image = solidImage(4, 3, 0, 255, 0);
            for (size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE("step " + std::to_string(i));
                if (c.steps[i] == Step::Load)
                    EXPECT_TRUE(fromFile ? sprite.loadSprite(&dev, &fs, "art/red.tga")
                                         : sprite.createSpriteFromImage(&dev, image.get()));
                else
                    sprite.unloadSprite();
                EXPECT_EQ(sprite.getRefCount(), c.counts[i]);
                EXPECT_EQ(sprite.isSpriteValid(), c.loaded[i]);
                EXPECT_EQ(dev.surfacesMade(), c.made[i]);
                EXPECT_EQ(dev.surfacesDestroyed(), c.destroyed[i]);
            }
        }
    }
}

// A load on a sprite that already has a surface only raises the count; the second path is never
// opened.
TEST_F(MVSpriteTest, ALoadWhileLoadedKeepsTheFirstImageAndName)
{
    MVSprite sprite;
    EXPECT_STREQ(sprite.getSpriteName(), "(unnamed)");
    ASSERT_TRUE(sprite.loadSprite(&device, &fs, "art/red.tga"));
    ASSERT_TRUE(sprite.loadSprite(&device, &fs, "art/big.tga"));
    EXPECT_EQ(fs.openCount("art/big.tga"), 0) << "the second path is not looked at";
    EXPECT_STREQ(sprite.getSpriteName(), "art/red.tga");
    EXPECT_EQ(sprite.getSpriteWidth(), 4);
    EXPECT_EQ(sprite.getSpriteHeight(), 3);
    // Two references, so the surface survives the first of the two unloads below and only one
    // surface is ever destroyed.
    EXPECT_EQ(sprite.getRefCount(), 2);
    // Zero open files shows the loader closed the file it read.
    EXPECT_EQ(fs.openFiles(), 0);
    sprite.unloadSprite();
    sprite.unloadSprite();
    EXPECT_EQ(device.surfacesDestroyed(), 1);
}

TEST_F(MVSpriteTest, TheNameKeepsAtMost63Characters)
{
    // 70 + 9 = 79 characters; the 63 kept are all 'd'.
    const std::string path = std::string(70, 'd') + "/long.tga";
    fs.add(path, solidTga(1, 1, 9, 9, 9));
    MVSprite sprite;
    ASSERT_TRUE(sprite.loadSprite(&device, &fs, path.c_str()));
    EXPECT_EQ(std::string(sprite.getSpriteName()), path.substr(0, 63));
    sprite.unloadSprite();
}

// --- Failed loads -------------------------------------------------------------------

TEST_F(MVSpriteTest, AFailedLoadTakesNoReferenceAndMakesNoSurface)
{
    Bytes shortFile = solidTga(4, 4, 1, 2, 3);
    // The 4 x 4 file has 64 pixel bytes; dropping 5 loses the last pixel and one byte of the one
    // before it.
    shortFile.resize(shortFile.size() - 5);
    fs.add("art/short.tga", shortFile);
    struct Case {
        const char* name;
        const char* path;
        bool refuse; // the device makes no surface from the image
        const char* alert;
    };
    const Case cases[] = {
        {"missing file", "art/none.tga", false, "Could not open 'art/none.tga'"},
        {"unknown kind", "art/red.bmp", false, "Could not open 'art/red.bmp'"},
        {"truncated file", "art/short.tga", false, "Could not open 'art/short.tga'"},
        {"loaded, but no surface comes of it", "art/red.tga", true, "no surface made from 'art/red.tga'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDisplayDevice dev;
        // The device fails surface creation from the image, so the file reads fine but the load
        // still fails.
        dev.refuseImages(c.refuse);
        DiagnosticRecorder diagnostics;
        MVSprite sprite;
        EXPECT_FALSE(sprite.loadSprite(&dev, &fs, c.path));
        // Exactly one message per failure, checked by its text.
        EXPECT_EQ(diagnostics.count(c.alert), 1);
        EXPECT_EQ(sprite.getRefCount(), 0);
        EXPECT_FALSE(sprite.isSpriteValid());
        EXPECT_STREQ(sprite.getSpriteName(), "(unnamed)");
        EXPECT_EQ(fs.openFiles(), 0);
        // The owner's unload finds nothing to destroy.
        sprite.unloadSprite();
        // A failed load took no reference, so the owner's usual unload drives the count to -1
        // without destroying anything.
        EXPECT_EQ(sprite.getRefCount(), -1);
        EXPECT_EQ(dev.surfacesDestroyed(), 0);
        // A later load that works makes the sprite usable.
        dev.refuseImages(false);
        // As in the counting cases, a load from -1 makes a surface even though the count comes
        // back only to 0.
        EXPECT_TRUE(sprite.loadSprite(&dev, &fs, "art/red.tga"));
        EXPECT_TRUE(sprite.isSpriteValid());
        sprite.unloadSprite();
    }
}

TEST_F(MVSpriteTest, AnImageThatGivesNoSurfaceTakesNoReference)
{
    std::unique_ptr<HImage> image = solidImage(2, 2, 1, 2, 3);
    MVSprite sprite;
    device.refuseImages(true);
    // A refused surface, a null image and a null device each fail without touching the count.
    EXPECT_FALSE(sprite.createSpriteFromImage(&device, image.get()));
    EXPECT_EQ(sprite.getRefCount(), 0);
    EXPECT_FALSE(sprite.createSpriteFromImage(&device, nullptr));
    EXPECT_FALSE(sprite.createSpriteFromImage(nullptr, image.get()));
    EXPECT_EQ(sprite.getRefCount(), 0);
    EXPECT_FALSE(sprite.isSpriteValid());
    device.refuseImages(false);
    EXPECT_TRUE(sprite.createSpriteFromImage(&device, image.get()));
    EXPECT_EQ(sprite.getRefCount(), 1);
    // The image stays the caller's and untouched.
    EXPECT_NE(image->getData(), nullptr);
    sprite.unloadSprite();
    EXPECT_EQ(device.surfacesDestroyed(), 1);
}

TEST_F(MVSpriteTest, WithoutAFileSystemTheMessageNamesTheGame)
{
    struct Case {
        const char* name;
        HUnix::GameNameFunction game;
        const char* expected;
    };
    // With no game-name function, the message falls back to "The game".
    const Case cases[] = {
        {"a game is running", [] { return "Tile Test"; },
         "Tile Test's read file system was not initialized.  Please report this error to "
         "support@moravel.example.org\n"},
        {"no game", nullptr,
         "The game's read file system was not initialized.  Please report this error to "
         "support@moravel.example.org\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDisplayDevice* dev = &device;
        // Run in a child process so its standard output can be searched through r.out and the
        // game-name hook set inside does not reach the other tests.
        const ChildResult r = runInChild([&] {
            HUnix::s_setGameNameFunction(c.game);
            MVSprite sprite;
            // A null file system is the case under test; the device pointer is still stored, as
            // the printout shows.
            const bool ok = sprite.loadSprite(dev, nullptr, "art/red.tga");
            std::printf("result=%d count=%d valid=%d device=%d\n", ok, sprite.getRefCount(), sprite.isSpriteValid(),
                        sprite.getDisplayDevice() == dev);
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0);
        // The message appears inside a three-line "Error" box.
        const std::string box = "+-------+\n| Error |\n+-------+\n" + std::string(c.expected);
        EXPECT_NE(r.out.find(box), std::string::npos) << r.out;
        // The load fails and takes no reference, yet the sprite remembers the device.
        EXPECT_NE(r.out.find("result=0 count=0 valid=0 device=1"), std::string::npos) << r.out;
    }
}

// --- Sizes and drawing ----------------------------------------------------------------

TEST_F(MVSpriteTest, AnUnloadedSpriteHasNoSizeAndSaysSo)
{
    DiagnosticRecorder diagnostics;
    MVSprite sprite;
    // Non-zero on purpose, so the zeros read back prove getSizeRect wrote the rectangle.
    HScreenRect r(1, 2, 3, 4);
    sprite.getSizeRect(&r);
    EXPECT_EQ(text(r), "(0,0,0,0)");
    // With no surface, width and height each report once, naming the sprite as "(unnamed)".
    EXPECT_EQ(diagnostics.count("getWidth: m_pSpriteSurface == 0 for sprite '(unnamed)'"), 1);
    EXPECT_EQ(diagnostics.count("getHeight: m_pSpriteSurface == 0 for sprite '(unnamed)'"), 1);

    ASSERT_TRUE(sprite.loadSprite(&device, &fs, "art/big.tga"));
    sprite.getSizeRect(&r);
    // The size rectangle starts at the origin: 9 wide and 7 high.
    EXPECT_EQ(text(r), "(0,0,9,7)");
    sprite.unloadSprite();
}

TEST_F(MVSpriteTest, NoDrawingCallWithoutASurface)
{
    const HScreenRect dst(0, 0, 4, 3);
    const HScreenRect src(0, 0, 4, 3);
    MVSprite neverLoaded;
    MVSprite unloaded;
    // Unloaded after a load, this sprite still points at the device, so only the missing surface
    // can keep its draws from reaching it.
    ASSERT_TRUE(unloaded.loadSprite(&device, &fs, "art/red.tga"));
    unloaded.unloadSprite();
    ASSERT_EQ(unloaded.getDisplayDevice(), &device);
    // A marker value, so any stray write to any pixel shows up in the scan below.
    device.fill(0x1234);
    DiagnosticRecorder diagnostics;
    for (MVSprite* sprite : {&neverLoaded, &unloaded}) {
        sprite->drawSpriteAtPoint(HScreenPoint{1, 1});
        sprite->drawPartialSpriteAtLocation(&dst, &src);
        sprite->blendPartialSpriteAtLocation(&dst, &src, BAS_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255, BAS_INV_SRC_ALPHA,
                                             BPS_ONE, CO_PRODUCT, 255, BO_ADD);
    }
    EXPECT_TRUE(device.drawCalls().empty());
    // Nothing was marked dirty either.
    EXPECT_EQ(device.getDirtyList().getRectangleCount(), 0);
    EXPECT_TRUE(diagnostics.messages().empty());
    for (int32_t y = 0; y < 48; ++y) {
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(device.pixel(x, y), 0x1234);
    }
}

TEST_F(MVSpriteTest, DrawingGoesThroughTheDeviceThatMadeTheSurface)
{
    MVSprite sprite;
    ASSERT_TRUE(sprite.loadSprite(&device, &fs, "art/red.tga"));
    const uint16_t red = 0xF800;

    // The 4 x 3 sprite at (62,46) would reach (66,49); clipping to 64 x 48 leaves a 2 x 2
    // destination and trims the source to its top-left 2 x 2.
    sprite.drawSpriteAtPoint(HScreenPoint{62, 46});
    ASSERT_EQ(device.drawCalls().size(), 1u);
    EXPECT_FALSE(device.drawCalls()[0].blend);
    // Clipped to the screen, the source trimmed alike.
    EXPECT_EQ(text(device.drawCalls()[0].dst), "(62,46,64,48)");
    EXPECT_EQ(text(device.drawCalls()[0].src), "(0,0,2,2)");
    EXPECT_EQ(device.pixel(63, 47), red);
    // The column left of the sprite keeps the device's starting value of 0.
    EXPECT_EQ(device.pixel(61, 47), 0);

    device.clearDrawCalls();
    const HScreenRect dst(10, 10, 12, 11);
    const HScreenRect src(1, 1, 3, 2);
    // Rectangles inside the screen reach the device unchanged, for the blended and the plain call
    // alike.
    sprite.blendPartialSpriteAtLocation(&dst, &src, BAS_SRC_ALPHA, BPS_ONE, CO_PRODUCT, 255, BAS_INV_SRC_ALPHA,
                                        BPS_ONE, CO_PRODUCT, 255, BO_ADD);
    sprite.drawPartialSpriteAtLocation(&dst, &src);
    ASSERT_EQ(device.drawCalls().size(), 2u);
    EXPECT_TRUE(device.drawCalls()[0].blend);
    EXPECT_FALSE(device.drawCalls()[1].blend);
    for (const RecordingDisplayDevice::DrawCall& call : device.drawCalls()) {
        EXPECT_EQ(call.surface, sprite.getSpriteSurface());
        EXPECT_EQ(text(call.dst), "(10,10,12,11)");
        EXPECT_EQ(text(call.src), "(1,1,3,2)");
    }
    EXPECT_EQ(device.pixel(10, 10), red);
    EXPECT_EQ(device.pixel(11, 10), red);
    // x = 12 is the destination's right edge, which is exclusive, so nothing is drawn there.
    EXPECT_EQ(device.pixel(12, 10), 0);
    sprite.unloadSprite();
}

// --- Clones -----------------------------------------------------------------------------

TEST_F(MVSpriteTest, ACloneCopiesALoadedSpritesSurface)
{
    MVSprite sprite;
    HObject notASprite;
    // Cloning returns null both for an object that is not a sprite and for a sprite without a
    // surface.
    EXPECT_EQ(sprite.clone(notASprite), nullptr);
    EXPECT_EQ(sprite.clone(sprite), nullptr) << "an unloaded sprite has nothing to copy";

    ASSERT_TRUE(sprite.loadSprite(&device, &fs, "art/big.tga"));
    // The copy gets its own surface of the same size, but neither the name nor the count; the
    // caller owns the returned object.
    std::unique_ptr<MVSprite> copy(sprite.clone(sprite));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_STREQ(copy->getSpriteName(), "(unnamed)");
    EXPECT_EQ(copy->getRefCount(), 0);
    EXPECT_EQ(copy->getDisplayDevice(), &device);
    ASSERT_TRUE(copy->isSpriteValid());
    EXPECT_NE(copy->getSpriteSurface(), sprite.getSpriteSurface());
    EXPECT_EQ(copy->getSpriteWidth(), 9);
    EXPECT_EQ(copy->getSpriteHeight(), 7);

    // Each surface goes on its own.
    copy->unloadSprite();
    EXPECT_FALSE(copy->isSpriteValid());
    EXPECT_TRUE(sprite.isSpriteValid());
    sprite.drawSpriteAtPoint(HScreenPoint{0, 0});
    // (8,6) is the last pixel of the 9 x 7 blue sprite, so the original surface survived the
    // copy's unload.
    EXPECT_EQ(device.pixel(8, 6), 0x001F);
    sprite.unloadSprite();
}

// --- Font sheets ------------------------------------------------------------------------

TEST_F(MVSpriteTest, TheDeviceDrawsTextFromALoadedSheetSprite)
{
    // One row of 16 cells of 2 x 2 pixels: characters 16 to 31.
    std::unique_ptr<HImage> sheetImage = solidImage(32, 2, 255, 255, 255);
    MVSprite sheet;
    // The hook gives null for a null sprite and for a sprite without a surface.
    EXPECT_EQ(MVSprite::s_getFontSheetSurface(nullptr), nullptr);
    EXPECT_EQ(MVSprite::s_getFontSheetSurface(&sheet), nullptr);
    // The font is built on the sheet before the sheet has a surface; the device reads the surface
    // through the hook only when it draws.
    H2DFont* font = device.createFont(&sheet, 2, 2);
    ASSERT_NE(font, nullptr);
    // Character 17 is the second cell, sheet columns 2 and 3, so drawn at (5,5) it covers pixels 5
    // to 6 on each axis.
    const char glyph[] = {17, 0};
    const HScreenRect clip(0, 0, 64, 48);

    device.drawText(glyph, 5, 5, clip, TJ_LEFT, font, nullptr);
    EXPECT_EQ(device.pixel(5, 5), 0) << "an unloaded sheet draws nothing";

    ASSERT_TRUE(sheet.createSpriteFromImage(&device, sheetImage.get()));
    EXPECT_EQ(MVSprite::s_getFontSheetSurface(&sheet), sheet.getSpriteSurface());
    device.drawText(glyph, 5, 5, clip, TJ_LEFT, font, nullptr);
    // (5,5) and (6,6) are corners of the 2 x 2 cell; (7,5) lies just past it.
    EXPECT_EQ(device.pixel(5, 5), 0xFFFF);
    EXPECT_EQ(device.pixel(6, 6), 0xFFFF);
    EXPECT_EQ(device.pixel(7, 5), 0);

    // The font is destroyed before the sheet it reads from is unloaded.
    device.destroyFont(font);
    sheet.unloadSprite();
}

} // namespace
