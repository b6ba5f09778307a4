// The fixture of the game's drawing tests: the game on a recording memory
// screen with plain painted art, every copy and blend it makes recorded by
// the sprite slot it came from.
#pragma once

#include "engine/media/HImage.h"
#include "game/Qinvar.h"
#include "game/ScreenGeometry.h"
#include "tests/game/GameScreen.h"
#include "tests/support/DialogTestGame.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/OpenQinvar.h"
#include "tests/support/RecordingDisplayDevice.h"
#include "tests/support/TestLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

constexpr uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// The painted tile face and the ground it is drawn on, in 5-6-5 channels.
constexpr uint16_t kFacePixel = rgb565(10, 30, 20);
constexpr uint16_t kGround = rgb565(20, 40, 10);
constexpr uint16_t kWhite = rgb565(31, 63, 31);

inline bool sameRect(const HScreenRect& a, const HScreenRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string show(const HScreenRect& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

#define EXPECT_RECT(actual, expected) EXPECT_PRED2(sameRect, actual, expected) << show(actual)

// One copy or blend, by the sprite slot it came from.
struct Draw {
    int slot; // -1: not a sprite of the table
    HScreenRect dst;
    HScreenRect src;
    bool blend;
};

// The game on a 640 x 480 recording screen; art is painted per slot.
class PaintedGame : public OpenQinvar {
public:
    PaintedGame() : m_screen(), m_iNextSlot(0)
    {
        H2DDisplayDevice::sm_configurePixelFormat(5, 6, 5, 11, 5, 0);
        m_screen.initScreen(640, 480, "drawing test", false, false);
        m_pDisplayDevice = &m_screen;
    }
    ~PaintedGame() override
    {
        m_unloadGraphics();
        m_uiManager.shutdownUIManager();
        m_pDisplayDevice = nullptr;
        m_pReadFileSystem = nullptr;
        m_screen.shutdownScreen();
    }

    // Slot gets a width x height image of one colour (8-bit channels) and
    // alpha; its top-left pixel is clear, so the image keeps a mask as the
    // game's art does.
    void paint(QVSprite_t slot, int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        HImage image(width, height, HImage::FORMAT_32BIT);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x)
                image.setPixel32(x, y, HImage::s_packRGBA(r, g, b, (x == 0 && y == 0) ? 0 : a));
        }
        while (m_aSprites[slot].isSpriteValid())
            m_aSprites[slot].unloadSprite();
        m_aSprites[slot].createSpriteFromImage(&m_screen, &image);
    }

    // Every slot the drawing uses, in the archive's sizes; distinct colours.
    void paintAll()
    {
        paint(QVS_PAUSE_SCREEN, 515, 480, 8, 8, 8);
        paint(QVS_LEFT_PANEL, 125, 480, 16, 16, 16);
        paint(QVS_START_SCREEN, 520, 480, 24, 24, 24);
        paint(QVS_TABLE_TOP, 520, 480, 160, 160, 80);
        paint(QVS_SHADOW_TOP, 33, 6, 0, 0, 0);
        paint(QVS_SHADOW_RIGHT, 6, 53, 0, 0, 0);
        paint(QVS_NO_MATCH, 300, 60, 255, 255, 255);
        paint(QVS_BOARD_COMPLETE, 515, 480, 40, 40, 40);
        paint(QVS_GAME_OVER, 515, 480, 48, 48, 48);
        for (int i = 0; i < kLayoutCount; ++i) {
            paint(static_cast<QVSprite_t>(QVS_LAYOUT_PREVIEW + i), 260 + 2 * i, 200, 56, 56, 56);
            paint(static_cast<QVSprite_t>(QVS_LAYOUT_TITLE + i), 150 + i, 20, 64, 64, 64);
        }
        for (int i = 0; i < kTileSetCount; ++i)
            paint(static_cast<QVSprite_t>(QVS_TILE_SET_PREVIEW + i), 200 + i, 80, 72, 72, 72);
        for (int i = 0; i < kBackgroundCount; ++i)
            paint(static_cast<QVSprite_t>(QVS_TABLE_TOP_PREVIEW + i), 228 + i, 110, 80, 80, 80);
        for (int d = 0; d < catalogue::kDigitCount; ++d)
            paint(static_cast<QVSprite_t>(QVS_DIGIT_0 + d), 12, 20, 255, 255, 255);
        paint(QVS_COLON, 12, 20, 255, 255, 255);
        paint(QVS_COMMA, 12, 20, 255, 255, 255);
        paint(QVS_OUTLINE_GREEN, 33, 48, 0, 255, 0);
        paint(QVS_OUTLINE_RED, 33, 48, 255, 0, 0);
        paint(QVS_TILE_SET, geo::kTileSheetW, geo::kTileSheetH, 80, 120, 160);
        QVTile::s_setShadowSizes(6, 6);
        // Where the buttons' set-up puts the 300 x 60 message: (232, 160).
        const geo::Point noMatch = geo::noMatchAt(300, 60);
        m_noMatchArea = HScreenRect(noMatch.x, noMatch.y, noMatch.x + 300, noMatch.y + 60);
    }

    // A present tile at (x, y, z) in the next slot, in draw order.
    QVTile* place(int32_t x, int32_t y, int32_t z, int32_t face = 14)
    {
        QVTile* t = TestLayout::placeTile(m_board, m_iNextSlot++, x, y, z, face);
        return t;
    }

    int slotOf(const H2DSurface* surface) const
    {
        for (int slot = 0; slot < QVS_COUNT; ++slot) {
            if (surface && m_aSprites[slot].getSpriteSurface() == surface)
                return slot;
        }
        return -1;
    }
    std::vector<Draw> draws() const
    {
        std::vector<Draw> out;
        for (const RecordingDisplayDevice::DrawCall& c : m_screen.drawCalls())
            out.push_back(Draw{slotOf(c.surface), c.dst, c.src, c.blend});
        return out;
    }
    std::vector<Draw> drawsOf(int slot) const
    {
        std::vector<Draw> out;
        for (const Draw& d : draws()) {
            if (d.slot == slot)
                out.push_back(d);
        }
        return out;
    }
    // The glyphs drawn, left to right, as text ('?' for no glyph slot).
    std::string digitsIn(const HScreenRect& area) const
    {
        std::vector<Draw> glyphs;
        for (const Draw& d : draws()) {
            if (d.slot >= QVS_DIGIT_0 && d.slot <= QVS_COMMA && area.containsRect(d.dst))
                glyphs.push_back(d);
        }
        std::sort(glyphs.begin(), glyphs.end(),
                  [](const Draw& a, const Draw& b) { return a.dst.left < b.dst.left; });
        std::string text;
        for (const Draw& d : glyphs)
            text += d.slot == QVS_COLON ? ':' : d.slot == QVS_COMMA ? ',' : static_cast<char>('0' + d.slot - QVS_DIGIT_0);
        return text;
    }
    void clearDraws() { m_screen.clearDrawCalls(); }

    RecordingDisplayDevice m_screen;

private:
    int m_iNextSlot;
};

const HScreenRect kScreen(0, 0, 640, 480);

class QinvarDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        m_oldTop = QVTile::sm_iTopShadowHeight;
        m_oldRight = QVTile::sm_iRightShadowWidth;
        game.paintAll();
        game.setGameClock(MvTime::s_fromTime64(100000));
    }
    void TearDown() override { QVTile::s_setShadowSizes(m_oldTop, m_oldRight); }

    PaintedGame game;

private:
    int32_t m_oldTop = 0;
    int32_t m_oldRight = 0;
};
