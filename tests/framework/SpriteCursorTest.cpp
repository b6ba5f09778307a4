// The sprite cursor of the main loop on a recording display: moves invalidate
// where it was and where it goes, it is drawn inside the dirty area only, and
// the system cursor serves when the variable is off.
#include "engine/core/HEventManager.h"
#include "engine/media/HImage.h"
#include "tests/framework/MainLoopFixture.h"
#include "tests/support/DemoWriter.h"
#include "tests/support/ImageDisplayDevice.h"
#include "tests/support/InputEvents.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ScriptedEventSource.h"
#include "tests/support/TestGame.h"
#include "ui/MVControlDelegate.h"
#include "ui/UIControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The game's cursor is a 16×16 opaque white sprite on the recording display, so a drawn cursor
// reads red 255 and an undrawn pixel reads 0.
class SpriteCursorTest : public MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        ASSERT_TRUE(game.getCvarManager()->initCvarManager());
        game.m_initCvars();
        HImage image(16, 16, HImage::FORMAT_32BIT);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                image.setPixel32(x, y, HImage::s_packRGBA(255, 255, 255, 255));
        }
        ASSERT_TRUE(cursor.createSpriteFromImage(game.getDisplayDevice(), &image));
        ASSERT_TRUE(cursor.isSpriteValid());
        game.cursorSprite = &cursor;
        // Kept to read pixels, the system cursor's state and the guard after drawing.
        display = game.recordingDisplay();
    }
    void TearDown() override
    {
        // The game lets go of the sprite before it is unloaded.
        game.cursorSprite = nullptr;
        cursor.unloadSprite();
        MainLoopTest::TearDown();
    }
    // Fetches a mouse move so that it becomes the event manager's mouse point.
    HEvent moveTo(int32_t x, int32_t y)
    {
        // Fetching the move without waiting makes its point the event manager's mouse point.
        game.getEventManager()->appendEvent(InputEvents::s_mouseMove(0, HScreenPoint{x, y}));
        HEvent fetched;
        EXPECT_TRUE(game.getEventManager()->getEvent(&fetched, false));
        return fetched;
    }

    MVSprite cursor;
    ImageDisplayDevice* display = nullptr;
};

// From (0, 0), a move to (20, 30) dirties the old and new 16×16 areas, merged into one: 0,0 to 20
// + 16, 30 + 16.
TEST_F(SpriteCursorTest, AMoveInvalidatesWhereTheCursorWasAndWhereItGoes)
{
    game.getDirtyList()->clearDirtyList();
    game.m_processEvent(moveTo(20, 30));
    ASSERT_EQ(game.getDirtyList()->getRectangleCount(), 1);
    EXPECT_EQ(TestGame::s_rect(*game.getDirtyList()->getRectangle(0)), "0,0,36,46");
}

TEST_F(SpriteCursorTest, CursorIsDrawnInsideTheDirtyAreaOnly)
{
    game.getDirtyList()->clearDirtyList();
    game.m_processEvent(moveTo(20, 30));
    game.getDirtyList()->clearDirtyList();
    // Only the strip left of x = 28 is dirty, so the cursor drawn at 20..35 shows only at x =
    // 20..27.
    game.invalidateArea(HScreenRect(0, 0, 28, 640));
    game.drawCursor();
    EXPECT_FALSE(display->cursorShown());
    uint8_t r, g, b;
    display->rgbAt(20, 30, &r, &g, &b);
    EXPECT_EQ(r, 255);
    display->rgbAt(27, 45, &r, &g, &b);
    EXPECT_EQ(r, 255);
    display->rgbAt(28, 30, &r, &g, &b);
    EXPECT_EQ(r, 0) << "outside the dirty area";
    EXPECT_TRUE(display->guardIntact());

    // Off the screen the system cursor comes back.
    moveTo(700, 10);
    // At x = 700, beyond the 640-wide area drawn, the sprite is not drawn and the system cursor is
    // shown.
    game.m_drawCursor(HScreenRect(0, 0, 640, 480));
    EXPECT_TRUE(display->cursorShown());
}

TEST_F(SpriteCursorTest, AHiddenCursorIsNotDrawn)
{
    moveTo(50, 60);
    game.getDirtyList()->clearDirtyList();
    game.showCursor(false);
    ASSERT_EQ(game.getDirtyList()->getRectangleCount(), 1);
    // Hiding dirties the cursor's 16×16 area at (50, 60).
    EXPECT_EQ(TestGame::s_rect(*game.getDirtyList()->getRectangle(0)), "50,60,66,76");
    game.drawCursor();
    uint8_t r, g, b;
    display->rgbAt(55, 65, &r, &g, &b);
    EXPECT_EQ(r, 0);
}

// With mv_spriteCursor at 0, a move dirties nothing, no sprite pixels are drawn and the system
// cursor shows.
TEST_F(SpriteCursorTest, WithTheVariableOffTheSystemCursorIsUsed)
{
    game.getCvarManager()->setVariableString("mv_spriteCursor", "0");
    game.getDirtyList()->clearDirtyList();
    game.m_processEvent(moveTo(20, 30));
    EXPECT_EQ(game.getDirtyList()->getRectangleCount(), 0);
    game.invalidateWholeScreen();
    game.drawCursor();
    EXPECT_TRUE(display->cursorShown());
    uint8_t r, g, b;
    display->rgbAt(20, 30, &r, &g, &b);
    EXPECT_EQ(r, 0);
}

} // namespace
