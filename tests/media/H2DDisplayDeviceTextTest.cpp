// Text drawn by the display device over a memory screen from a font sheet:
// justification, the blank, characters outside the sheet, narrow sheets,
// clipping, and colour against the text blend.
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

// The test's stand-in for a sprite is the sheet surface itself.
const H2DSurface* sheetOf(const MVSprite* sheet)
{
    // Undoes spriteOf's cast: the device asks this hook for a font's sheet surface and gets back
    // the same TestSurface the font was created from, or null for a null sprite.
    return reinterpret_cast<const H2DSurface*>(sheet);
}

const MVSprite* spriteOf(const TestSurface& sheet)
{
    return reinterpret_cast<const MVSprite*>(sheet.get());
}

// Pixel (x, y) of the glyph of character c.
uint16_t glyphPixel(int32_t c, int32_t x, int32_t y)
{
    // Each character owns a block of 128 values, more than its 96 pixels, so no two sheet pixels
    // match; 'A' (65) at (1, 2) is 65 * 128 + 2 * 8 + 1 = 8337, and the largest, character 111 at
    // (7, 11), is 14303, well inside 16 bits.
    return static_cast<uint16_t>(c * 128 + y * 8 + x);
}

class H2DDisplayDeviceText : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 160;
    static constexpr int32_t kHeight = 30;
    // Row of every glyph's top edge; a 12-row glyph covers rows 10 to 21 of the 30-row screen.
    static constexpr int32_t kTop = 10;

    // 8 x 12 cells, six rows: characters 16 to 111. A mask makes the
    // plain-alpha text blend walk the pixels.
    H2DDisplayDeviceText() : sheet(128, 72, true), font(nullptr) {}

    void SetUp() override
    {
        D::sm_configurePixelFormat(5, 6, 5, 11, 5, 0);
        ASSERT_TRUE(device.initScreen(kWidth, kHeight, "text", false, false));
        device.fill(kBackground);
        // Character c sits in column c % 16 and row c / 16 - 1 of the sheet, so 16 starts the
        // first row; 'A' (65) lands in column 1, row 3, with its pixels starting at (8, 36).
        for (int32_t c = 16; c < 112; ++c) {
            for (int32_t y = 0; y < 12; ++y) {
                for (int32_t x = 0; x < 8; ++x)
                    sheet.setPixel((c % 16) * 8 + x, (c / 16 - 1) * 12 + y, glyphPixel(c, x, y));
            }
        }
        // The hook is set before createFont and cleared in TearDown, so no test leaves it set for
        // the next.
        D::s_setFontSheetSurfaceHook(sheetOf);
        font = device.createFont(spriteOf(sheet), 8, 12);
    }
    void TearDown() override
    {
        device.destroyFont(font);
        D::s_setFontSheetSurfaceHook(nullptr);
        // Checked after every test, including the clipping cases that draw past the screen's right
        // edge.
        EXPECT_TRUE(device.guardIntact());
    }

    // The cells expected on the screen: character and left edge; everything
    // else is background, within `clip`.
    void expectCells(const std::vector<std::pair<int32_t, int32_t>>& cells, const HScreenRect& clip,
                     const std::string& name)
    {
        // Only the first three wrong pixels are reported, so a broken case cannot flood the log; a
        // single report already fails the test.
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                uint16_t expected = kBackground;
                // Outside the clip nothing may change, even under a glyph, so a glyph pixel is
                // expected only where the clip and the cell both cover it.
                const bool visible = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
                for (const auto& cell : cells) {
                    if (visible && x >= cell.second && x < cell.second + 8 && y >= kTop && y < kTop + 12)
                        expected = glyphPixel(cell.first, x - cell.second, y - kTop);
                }
                if (device.pixel(x, y) != expected && ++wrong <= 3)
                    ADD_FAILURE() << name << ": pixel " << x << "," << y << " is " << device.pixel(x, y)
                                  << ", expected " << expected;
            }
        }
    }

    RecordingDisplayDevice device;
    TestSurface sheet;
    H2DFont* font;
    const HScreenRect screen{0, 0, kWidth, kHeight};
};

TEST_F(H2DDisplayDeviceText, Justification)
{
    // Expected starts: centre subtracts half the text's 8-pixel cells, 100 - 24 / 2 = 88 for "abc"
    // and 100 - 16 / 2 = 92 for "ab"; right subtracts all of it, 100 - 24 = 76; an unknown
    // justification falls back to left, and empty text draws nothing.
    const struct {
        const char* text;
        int32_t x;
        TextJustification justification;
        int32_t start;
    } cases[] = {
        {"abc", 100, TJ_LEFT, 100},
        {"abc", 100, TJ_CENTER, 88},
        {"abc", 100, TJ_RIGHT, 76},
        {"ab", 100, TJ_CENTER, 92},
        {"a b", 20, static_cast<TextJustification>(7), 20}, // unknown: left
        {"", 20, TJ_RIGHT, 20},
    };
    for (const auto& c : cases) {
        device.fill(kBackground);
        device.drawText(c.text, c.x, kTop, screen, c.justification, font, nullptr);
        std::vector<std::pair<int32_t, int32_t>> cells;
        // The blank counts as character 32, so "a b" expects the blank's glyph at x 28 rather than
        // plain background.
        for (int32_t i = 0; c.text[i]; ++i)
            cells.emplace_back(static_cast<unsigned char>(c.text[i]), c.start + 8 * i);
        expectCells(cells, screen, std::string(c.text) + " at " + std::to_string(c.x));
    }
}

TEST_F(H2DDisplayDeviceText, TheBlankComesFromTheSecondRowsFirstCell)
{
    // The blank is 32: column 0 of the second sheet row, whose pixels start at (0, 12).
    device.drawText(" ", 4, kTop, screen, TJ_LEFT, font, nullptr);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(device.pixel(4 + x, kTop + y), sheet.pixel(x, 12 + y));
    }
}

TEST_F(H2DDisplayDeviceText, CharactersOutsideTheSheetAreSkippedWithTheUsualAdvance)
{
    // 5 and 15 lie above the sheet, 0xC8 is negative, 'x' (120) and 127 are
    // past its six rows.
    const char text[] = {'A', 5, 'B', static_cast<char>(0xC8), 'C', 'x', 'D', 127, 'E', 15, 0};
    // Every skipped character still advances 8 pixels, so the letters land in every other cell: A
    // at 0, B at 16, up to E at 64.
    device.drawText(text, 0, kTop, screen, TJ_LEFT, font, nullptr);
    expectCells({{'A', 0}, {'B', 16}, {'C', 32}, {'D', 48}, {'E', 64}}, screen, "skipped");
}

TEST_F(H2DDisplayDeviceText, ANarrowSheetSkipsTheColumnsItLacks)
{
    TestSurface narrow(64, 72, false); // only columns 0 to 7 exist
    narrow.fillPattern(14);
    H2DFont* small = device.createFont(spriteOf(narrow), 8, 12);
    // 'H' (72) wants column 8, past the 64-pixel sheet, so its cell stays background; 'P' (80) is
    // column 0, row 4, read from sheet row 48 and drawn at x 8.
    device.drawText("HP", 0, kTop, screen, TJ_LEFT, small, nullptr); // 'H' column 8, 'P' column 0
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(device.pixel(x, kTop), kBackground);
    EXPECT_EQ(device.pixel(8, kTop), narrow.pixel(0, 48));
    device.destroyFont(small);
}

TEST_F(H2DDisplayDeviceText, GlyphsAreClippedToTheClipRectangle)
{
    const HScreenRect clip(12, 13, 150, 30);
    device.drawText("abc", 8, kTop, clip, TJ_LEFT, font, nullptr);
    expectCells({{'a', 8}, {'b', 16}, {'c', 24}}, clip, "clipped");
    // The dirty rectangle is the text's box cut by the clip: left 12 and top 13 from the clip,
    // right 32 where 'c' ends, bottom 22 = kTop + 12.
    EXPECT_TRUE(sameList(dirtyOf(device), {{12, 13, 32, 22}})) << text(dirtyOf(device));

    device.fill(kBackground);
    // 'a' covers 150 to 157, 'b' from 158 is cut at the screen's width of 160, and 'c' at 166 lies
    // wholly outside.
    device.drawText("abc", 150, kTop, screen, TJ_LEFT, font, nullptr); // off the right edge
    expectCells({{'a', 150}, {'b', 158}}, screen, "screen edge");
}

TEST_F(H2DDisplayDeviceText, TheColourChangesNothingButTheTextBlendDoes)
{
    const HColor4f red{1.0f, 0.0f, 0.0f, 1.0f};
    device.drawText("Q", 0, kTop, screen, TJ_LEFT, font, &red);
    expectCells({{'Q', 0}}, screen, "red");

    // Faded alpha at c = 128 halves the glyphs over the background.
    device.fill(kBackground);
    device.setTextBlendFunction(BAS_SRC_ALPHA, BPS_CONST0, CO_PRODUCT, 128, BAS_SRC_ALPHA, BPS_CONST0,
                                CO_INV_PRODUCT, 255, BO_ADD);
    device.drawText("Q", 0, kTop, screen, TJ_LEFT, font, nullptr);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            ASSERT_EQ(device.pixel(x, kTop + y), D::sm_blendPixels16(glyphPixel('Q', x, y), kBackground, 255));
    }
    // Fails if the blend left the glyph pixels as they are on the sheet.
    EXPECT_NE(device.pixel(3, kTop + 3), glyphPixel('Q', 3, 3));
}

TEST_F(H2DDisplayDeviceText, NothingToDrawWithout)
{
    DiagnosticRecorder diagnostics;
    // Four ways to lack something: no font, no text, a font whose sheet hook answered null, and no
    // hook at all; only the last is reported, and only once.
    device.drawText("abc", 0, kTop, screen, TJ_LEFT, nullptr, nullptr);
    device.drawText(nullptr, 0, kTop, screen, TJ_LEFT, font, nullptr);
    H2DFont* unloaded = device.createFont(nullptr, 8, 12); // the hook answers null
    device.drawText("abc", 0, kTop, screen, TJ_LEFT, unloaded, nullptr);
    device.destroyFont(unloaded);
    D::s_setFontSheetSurfaceHook(nullptr);
    device.drawText("abc", 0, kTop, screen, TJ_LEFT, font, nullptr);
    EXPECT_EQ(diagnostics.count("no font sheet surface hook"), 1);
    expectCells({}, screen, "nothing");
    // None of the four draws marks anything dirty.
    EXPECT_EQ(device.getDirtyList().getRectangleCount(), 0);
}

} // namespace
