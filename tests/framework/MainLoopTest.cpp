// The main loop in-process on a recording display: batches of events with
// chosen times, one per pass, and the drawing passes that follow each.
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

TEST_F(MainLoopTest, FirstPassDrawsTheWholeScreen)
{
    // One move makes the first batch, so the loop runs exactly one pass before the next batch;
    // that pass must cover the whole 640x480 screen.
    batch(DemoWriter().mouseMove(1000, 5, 5));
    // The script ends with a quit once every batch has been handed out, and that quit ends the
    // loop.
    EXPECT_TRUE(game.m_runGame());
    // Board and overlays are each drawn once for the full-screen rectangle with the dialog flag 0,
    // and the cursor is drawn after end draw.
    EXPECT_EQ(pass(0), (Lines{"begin draw", "board 0,0,640,480 0", "overlays 0,0,640,480 0", "end draw",
                              "cursor 0,0,640,480"}));
    // The loop empties the dirty list after drawing, so no rectangle is left.
    EXPECT_EQ(game.getDirtyList()->getRectangleCount(), 0);
}

TEST_F(MainLoopTest, ThreePassesPerDirtyRectangleInOrder)
{
    // The control sits in the top right corner, outside both rectangles invalidated below, yet it
    // is still drawn once per dirty rectangle.
    game.m_insertControl(new TestControl(&game, HScreenRect(600, 0, 640, 40)));
    // A key down invalidates two separate areas; only a quit makes the handler return true and end
    // the loop.
    game.eventHandler = [this](const HEvent& e) {
        if (e.type == ET_KEYDOWN) {
            game.invalidateArea(HScreenRect(10, 10, 50, 50));
            game.invalidateArea(HScreenRect(400, 300, 460, 340));
        }
        return e.type == ET_QUIT;
    };
    batch(DemoWriter().mouseMove(1000, 5, 5));
    // The press is the second batch, so its invalidation is drawn in pass 1.
    batch(DemoWriter().press(2000, 300, 300));
    EXPECT_TRUE(game.m_runGame());
    // Each layer walks the whole list in insertion order before the next layer starts: board,
    // controls, overlays, then end draw, and the cursor last for each rectangle.
    EXPECT_EQ(pass(1), (Lines{"begin draw", "board 10,10,50,50 0", "board 400,300,460,340 0",
                              "control 10,10,50,50", "control 400,300,460,340", "overlays 10,10,50,50 0",
                              "overlays 400,300,460,340 0", "end draw", "cursor 10,10,50,50",
                              "cursor 400,300,460,340"}));
}

TEST_F(MainLoopTest, PassesWalkTheListAsItWasWhenDrawingBegan)
{
    // A board pass that invalidates more: the new area is drawn next frame.
    class Game : public TestGame {
    public:
        void m_drawPuzzleBoard(const HScreenRect& dirty, bool inDialog) override
        {
            TestGame::m_drawPuzzleBoard(dirty, inDialog);
            // The flag limits this to one invalidation, so the expected count of rectangles is
            // fixed.
            if (!invalidated) {
                invalidated = true;
                invalidateArea(HScreenRect(500, 400, 520, 420));
            }
        }
        bool invalidated = false;
    } g;
    // This game is not the fixture's, so it needs its own recording display before it can draw.
    g.setup().recordingDisplay = true;
    ASSERT_TRUE(g.m_createDisplayDevice("walk", false, false, 640, 480));
    g.invalidateArea(HScreenRect(0, 0, 20, 20));
    // drawGame is called directly, with no main loop around it.
    g.drawGame(false);
    // Only the rectangle listed when drawing began gets a board call; the one added during the
    // board pass does not.
    EXPECT_EQ(g.callsStartingWith("board"), (Lines{"board 0,0,20,20 0"}));
    EXPECT_EQ(g.callsStartingWith("overlays"), (Lines{"overlays 0,0,20,20 0"}));
    // After this single drawGame the list holds two rectangles: the one just drawn and the one
    // left for a later frame.
    EXPECT_EQ(g.getDirtyList()->getRectangleCount(), 2);
}

TEST_F(MainLoopTest, DrawingUnderADialogPassesTheFlag)
{
    game.invalidateArea(HScreenRect(1, 2, 3, 4));
    // True means drawing under a dialog; it reaches both board and overlays as the trailing 1.
    game.drawGame(true);
    EXPECT_EQ(game.callsStartingWith("board"), (Lines{"board 1,2,3,4 1"}));
    EXPECT_EQ(game.callsStartingWith("overlays"), (Lines{"overlays 1,2,3,4 1"}));
}

TEST_F(MainLoopTest, FocusLossRedrawsTheScreenFocusGainDoesNot)
{
    batch(DemoWriter().mouseMove(1000, 5, 5));
    // Losing focus is the second batch and gives pass 1; regaining it at 3000 gives pass 2.
    batch(DemoWriter().activate(2000, false));
    batch(DemoWriter().activate(3000, true));
    EXPECT_TRUE(game.m_runGame());
    // Each change of focus is recorded in order, lost first and then regained.
    EXPECT_EQ(game.callsStartingWith("active"), (Lines{"active 0", "active 1"}));
    EXPECT_TRUE(game.isActive());
    // The framework's handling consumes nothing: the game sees both.
    EXPECT_TRUE(sawEvent("ET_ACTIVATE(2000)"));
    EXPECT_TRUE(sawEvent("ET_ACTIVATE(3000)"));
    // Index 1 is the first line after begin draw: losing focus redrew the whole screen.
    EXPECT_EQ(pass(1)[1], "board 0,0,640,480 0");
    // Regaining focus invalidates nothing, so its pass is empty between begin and end.
    EXPECT_EQ(pass(2), (Lines{"begin draw", "end draw"}));
}

TEST_F(MainLoopTest, PaintRedrawsTheWholeScreen)
{
    batch(DemoWriter().mouseMove(1000, 5, 5));
    // A batch holding only a timestamp gives a pass with nothing invalidated, shown as empty pass
    // 1.
    batch(DemoWriter().timestamp(1500));
    batch(DemoWriter().paint(2000));
    EXPECT_TRUE(game.m_runGame());
    EXPECT_EQ(pass(1), (Lines{"begin draw", "end draw"}));
    // The paint in the third batch invalidates the whole screen for pass 2.
    EXPECT_EQ(pass(2)[1], "board 0,0,640,480 0");
    EXPECT_TRUE(sawEvent("ET_PAINT(2000)"));
}

// The input device never reports a minimised window; a demo record may, and
// the framework keeps to it.
TEST_F(MainLoopTest, MinimisedDrawsNothingAndThePaintAfterRestoringRedraws)
{
    game.eventHandler = [this](const HEvent& e) {
        // Invalidated while minimised: never drawn later.
        if (e.type == ET_KEYDOWN)
            game.invalidateArea(HScreenRect(30, 30, 60, 60));
        return e.type == ET_QUIT;
    };
    batch(DemoWriter().mouseMove(1000, 5, 5));
    // Minimise, paint and press share one batch and so one pass, all handled while minimised.
    batch(DemoWriter().minimize(2000, true).paint(2001).press(2002, 40, 40));
    batch(DemoWriter().minimize(3000, false));
    batch(DemoWriter().paint(4000));
    EXPECT_TRUE(game.m_runGame());
    // While minimised the display refuses begin draw, and nothing else is recorded for that pass.
    EXPECT_EQ(pass(1), (Lines{"begin draw refused"}));
    // Restoring alone invalidates nothing.
    EXPECT_EQ(pass(2), (Lines{"begin draw", "end draw"}));
    // The paint after restoring is what redraws the full screen.
    EXPECT_EQ(pass(3)[1], "board 0,0,640,480 0");
    EXPECT_FALSE(game.isMinimized());
    // The area the press invalidated while minimised never shows up as its own board rectangle.
    EXPECT_EQ(game.callsStartingWith("board 30,30").size(), 0u);
}

TEST_F(MainLoopTest, GameClockFollowsEventTimesAndTheFirstNonZeroTimeSeeds)
{
    // Two to the power 32 plus 5, that is 4294967301: a time that needs more than 32 bits.
    const uint64_t late = (uint64_t{1} << 32) + 5;
    batch(DemoWriter().mouseMove(0, 1, 1));
    batch(DemoWriter().mouseMove(1234, 2, 2));
    batch(DemoWriter().key(late, 'G', 'g'));
    EXPECT_TRUE(game.m_runGame());
    const Lines moves = game.callsStartingWith("event ET_MOUSEMOVE");
    ASSERT_EQ(moves.size(), 2u);
    // A time of zero leaves the random generator unseeded.
    EXPECT_EQ(moves[0], "event ET_MOUSEMOVE(0) - pt=1,1 clock=0 seed=none");
    // The first non-zero time, 1234, is the seed.
    EXPECT_EQ(moves[1], "event ET_MOUSEMOVE(1234) - pt=2,2 clock=1234 seed=1234");
    const Lines keys = game.callsStartingWith("event ET_KEYDOWN");
    ASSERT_EQ(keys.size(), 1u);
    // The event text shows only the low 32 bits of the time (5), while the clock keeps all 64
    // bits; the seed stays 1234, set only once.
    EXPECT_EQ(keys[0], "event ET_KEYDOWN(5) - key=KC_G pt=0,0 clock=4294967301 seed=1234");
    EXPECT_EQ(game.getRNG()->getSeed(), 1234u);
    EXPECT_TRUE(game.isRNGSeeded());
}

TEST_F(MainLoopTest, ADemoStartingAtTimeZeroSeedsFromItsFirstLaterTime)
{
    MemoryFileSystem files;
    // Two records at time 0, then a key at 750 and one at 900; each key gives both a down and an
    // up record.
    files.add("demo.bin", DemoWriter().paint(0).mouseMove(0, 3, 3).key(750, 'A', 'a').key(900, 'B', 'b').bytes());
    // Once the demo is over, live input brings nothing before the quit.
    script.batch({});
    HFile* demo = files.openFileForRead("demo.bin");
    ASSERT_NE(demo, nullptr);
    game.getEventManager()->beginDemo(demo);
    EXPECT_TRUE(game.m_runGame());
    demo->close();
    // Both time-0 records are passed over, and 750, the first non-zero time, seeds.
    EXPECT_EQ(game.getRNG()->getSeed(), 750u);
    const Lines keys = game.callsStartingWith("event ET_KEYDOWN");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1], "event ET_KEYDOWN(900) - key=KC_B pt=0,0 clock=900 seed=750");
    // The demo's records are handled in one pass: its end is the first draw.
    EXPECT_EQ(game.indexOf("begin draw"), game.indexOf("event ET_KEYUP(900) - key=KC_B pt=0,0 clock=900 seed=750") + 1);
}

TEST_F(MainLoopTest, AnEventAControlTakesNeverReachesTheGame)
{
    TestControl* control = new TestControl(&game, HScreenRect(100, 100, 150, 150));
    game.m_insertControl(control);
    batch(DemoWriter().mouseMove(1000, 5, 5));
    // A click inside the control at 120,120 and one outside at 300,300; each lasts 10, so its key
    // up comes at 2010 or 3010.
    batch(DemoWriter().click(2000, 120, 120, false, 10).click(3000, 300, 300, false, 10).mouseMove(3100, 125, 125));
    EXPECT_TRUE(game.m_runGame());
    EXPECT_EQ(game.callsStartingWith("control click"), (Lines{"control click"}));
    EXPECT_EQ(game.callsStartingWith("control unclick"), (Lines{"control unclick"}));
    // The control took both halves of the click inside it, so the game never sees them.
    EXPECT_FALSE(sawEvent("ET_KEYDOWN(2000) - key=KC_LBUTTON pt=120,120"));
    EXPECT_FALSE(sawEvent("ET_KEYUP(2010) - key=KC_LBUTTON pt=120,120"));
    // The click outside the control reaches the game in full.
    EXPECT_TRUE(sawEvent("ET_KEYDOWN(3000) - key=KC_LBUTTON pt=300,300"));
    EXPECT_TRUE(sawEvent("ET_KEYUP(3010) - key=KC_LBUTTON pt=300,300"));
    // Moves light controls but are not taken: the game sees them too.
    EXPECT_TRUE(sawEvent("ET_MOUSEMOVE(3100) - pt=125,125"));
    EXPECT_TRUE(control->isLit());
}

TEST_F(MainLoopTest, AHandlerThatEndsTheLoopSkipsTheDrawingOfThatPass)
{
    // Returning true on key down ends the loop from inside the second batch.
    game.eventHandler = [](const HEvent& e) { return e.type == ET_KEYDOWN; };
    batch(DemoWriter().mouseMove(1000, 5, 5));
    batch(DemoWriter().keyDown(2000, 'Q', 'q').mouseMove(2001, 9, 9));
    EXPECT_TRUE(game.m_runGame());
    // Only the first pass ran; the pass for the batch with the key down is never drawn.
    EXPECT_EQ(passCount(), 1);
    EXPECT_FALSE(sawEvent("ET_MOUSEMOVE(2001) - pt=9,9"));
    HEvent next;
    // The move that followed the key is left queued, not handled, and peekEvent shows it next.
    ASSERT_TRUE(game.getEventManager()->peekEvent(&next));
    EXPECT_EQ(next.type, static_cast<uint32_t>(ET_MOUSEMOVE));
}

TEST_F(MainLoopTest, ATerminationRequestEndsTheLoopAtOnceWithoutDrawing)
{
    // Made while an event is handled (as a signal may come at any time):
    // the rest of the batch and the batches after it are never handled.
    game.eventHandler = [](const HEvent& e) {
        if (e.type == ET_KEYDOWN)
            HEventManager::s_requestTermination();
        // Returning false leaves the request as the only thing that can end the loop.
        return false;
    };
    batch(DemoWriter().mouseMove(1000, 5, 5));
    batch(DemoWriter().keyDown(2000, 'Q', 'q').mouseMove(2001, 9, 9));
    batch(DemoWriter().mouseMove(3000, 20, 20));
    // No quit at the end of the script, so only the termination request can stop the loop.
    script.setQuitWhenDone(false);
    EXPECT_TRUE(game.m_runGame());
    // The flag is read before the shared state is reset, and that reset runs before any assertion
    // so the request does not carry into other tests.
    const bool requested = HEventManager::s_isTerminationRequested();
    HEventManager::s_resetSharedState();
    EXPECT_TRUE(requested);
    EXPECT_EQ(passCount(), 1);
    EXPECT_TRUE(sawEvent("ET_KEYDOWN(2000) - key=KC_Q pt=0,0"));
    EXPECT_FALSE(sawEvent("ET_MOUSEMOVE(2001) - pt=9,9"));
    // The third batch was never fetched.
    EXPECT_FALSE(script.done());
}

TEST_F(MainLoopTest, InvalidationIsClampedToTheScreen)
{
    // Emptied first so the count reflects only the next call.
    game.getDirtyList()->clearDirtyList();
    // A rectangle past every edge is clamped to the full 640x480 screen.
    game.invalidateArea(HScreenRect(-10, -10, 700, 500));
    ASSERT_EQ(game.getDirtyList()->getRectangleCount(), 1);
    const HScreenRect r = *game.getDirtyList()->getRectangle(0);
    EXPECT_EQ(TestGame::s_rect(r), "0,0,640,480");

    game.getDirtyList()->clearDirtyList();
    // A rectangle lying wholly left of the screen clamps to nothing and adds no rectangle.
    game.invalidateArea(HScreenRect(-50, 10, -5, 20));
    EXPECT_EQ(game.getDirtyList()->getRectangleCount(), 0);
    // An update with an empty list; nothing is checked after it.
    game.updateScreen();
}

TEST_F(MainLoopTest, LitControlIsFoundUnderTheMouse)
{
    TestControl* control = new TestControl(&game, HScreenRect(100, 100, 150, 150));
    game.m_insertControl(control);
    // The move lands at 110,140, inside the control's 100..150 square.
    game.getEventManager()->appendEvent(InputEvents::s_mouseMove(0, HScreenPoint{110, 140}));
    HEvent fetched;
    ASSERT_TRUE(game.getEventManager()->getEvent(&fetched, false));
    // Fetching the event alone does not light the control.
    EXPECT_FALSE(control->isLit());
    // The lit control is found from the mouse position that the fetched move left.
    game.m_findLitControl();
    EXPECT_TRUE(control->isLit());
}

TEST_F(MainLoopTest, SpriteControlsInvalidateThroughTheRunningGame)
{
    // A 16x12 image, every pixel opaque green.
    HImage image(16, 12, HImage::FORMAT_32BIT);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x)
            image.setPixel32(x, y, HImage::s_packRGBA(0, 255, 0, 255));
    }
    MVSprite sprite;
    ASSERT_TRUE(sprite.createSpriteFromImage(game.getDisplayDevice(), &image));
    MVControlDelegate* delegate = new MVControlDelegate();
    UIControl* control = new UIControl(delegate);
    game.m_insertControl(control);
    // Setting the sprites gives the control the 16x12 size used when it is placed.
    delegate->setSprites2(&sprite, &sprite, nullptr, nullptr);
    game.getDirtyList()->clearDirtyList();
    // Moving to 10,20 invalidates 10,20 to 26,32: 10+16 across and 20+12 down.
    control->setLocation(HScreenPoint{10, 20});
    ASSERT_EQ(game.getDirtyList()->getRectangleCount(), 1);
    EXPECT_EQ(TestGame::s_rect(*game.getDirtyList()->getRectangle(0)), "10,20,26,32");
    // Drawn in the controls' pass.
    game.drawGame(false);
    uint8_t r, g, b;
    // 25,31 is the control's bottom-right pixel, as the right and bottom edges 26 and 32 are
    // excluded.
    game.recordingDisplay()->rgbAt(25, 31, &r, &g, &b);
    EXPECT_EQ(g, 255);
    // The control is removed from the game before the test deletes it.
    game.m_removeControl(control);
    delete control;
    sprite.unloadSprite();
}

} // namespace
