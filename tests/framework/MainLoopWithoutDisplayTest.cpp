// The main loop without a display: nothing is invalidated or drawn.
#include "engine/core/HEventManager.h"
#include "engine/media/HImage.h"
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

TEST(MainLoopWithoutDisplayTest, NothingIsInvalidatedOrDrawn)
{
    // No display device is created for this game.
    TestGame game;
    game.invalidateArea(HScreenRect(0, 0, 10, 10));
    game.invalidateWholeScreen();
    // Neither invalidation call adds a rectangle when there is no display.
    EXPECT_EQ(game.getDirtyList()->getRectangleCount(), 0);
    // A list filled some other way is still not drawn.
    game.getDirtyList()->addScreenRectToDirtyList(HScreenRect(0, 0, 10, 10));
    // Every drawing entry point is tried in turn while the list holds a rectangle.
    game.drawGame(false);
    game.drawCursor();
    game.m_drawCursor(HScreenRect(0, 0, 10, 10));
    game.updateScreen();
    EXPECT_TRUE(game.callsStartingWith("board").empty());
    EXPECT_TRUE(game.callsStartingWith("overlays").empty());
    // Across both cursor calls only one cursor line is recorded, and board and overlays record
    // none.
    EXPECT_EQ(game.callsStartingWith("cursor").size(), 1u);
    // The rectangle added directly is gone afterwards, although nothing was drawn for it.
    EXPECT_EQ(game.getDirtyList()->getRectangleCount(), 0);
    // Switching to full screen fails when there is no display.
    EXPECT_FALSE(game.m_quickToggleFullScreen());
}

} // namespace
