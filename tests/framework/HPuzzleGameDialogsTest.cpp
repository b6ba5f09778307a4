// The framework's message box and slide show run on the game.
#include "framework/HPuzzleGame.h"

#include "engine/core/HSystemRegistry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DialogTestGame.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TempDir.h"
#include "ui/MVDialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Start time of the game clock; every scripted event is timed as an offset from it.
constexpr uint64_t kStart = 40000;

// The message box's art on a 640 x 480 screen: background 300 x 200 at
// (170, 140), first button (60 x 30) at (230, 295), second at (350, 295).
class HPuzzleGameDialogsTest : public ::testing::Test {
protected:
    // game is declared before input, so it already exists when this initializer calls
    // getEventManager. files is only used in the body, after every member is constructed.
    HPuzzleGameDialogsTest() : input(game.getEventManager(), kStart)
    {
        game.setGameClock(MvTime::s_fromTime64(kStart));
        game.setReadFileSystem(&files);
        DialogTestGame::s_addArt(&files, "box.tga", 300, 200);
        DialogTestGame::s_addArt(&files, "yes.tga", 60, 30);
        DialogTestGame::s_addArt(&files, "yeslit.tga", 60, 30);
        DialogTestGame::s_addArt(&files, "no.tga", 60, 30);
        DialogTestGame::s_addArt(&files, "nolit.tga", 60, 30);
        for (const char* name : {"s0.tga", "s1.tga"})
            DialogTestGame::s_addArt(&files, name, 400, 300);
        for (const char* name : {"d.tga", "dl.tga", "n.tga", "nl.tga", "p.tga", "pl.tga"})
            DialogTestGame::s_addArt(&files, name, 40, 20);
    }

    // Surfaces made minus surfaces destroyed. Equal values before and after a dialog show that it
    // gave back all its art.
    int32_t liveSurfaces() { return game.screen()->surfacesMade() - game.screen()->surfacesDestroyed(); }
    // Position -1, -1 centres the box: (640 - 300) / 2 = 170 and (480 - 200) / 2 = 140, as in the
    // layout above. Without a second button, null is passed for both of its images.
    int messageBox(int delayMs, bool second = true)
    {
        return game.m_doMessageDialog(-1, -1, delayMs, "box.tga", "yes.tga", "yeslit.tga", second ? "no.tga" : nullptr,
                                      second ? "nolit.tga" : nullptr);
    }

    DialogTestGame game;
    ScriptedInput input;
    MemoryFileSystem files;
};

TEST_F(HPuzzleGameDialogsTest, MessageBoxTellsWhatClosedIt)
{
    struct Case {
        const char* name;
        void (*script)(ScriptedInput&);
        int expected;
    };
    // (240, 300) lies inside the first button (x 230 to 289) and (360, 300) inside the second (x
    // 350 to 409). Return values: 1 for the first button, 0 for the second or for Enter (key 13),
    // 2 for a window close.
    const Case cases[] = {
        {"first button", [](ScriptedInput& in) { in.pressAt(kStart + 10, 240, 300); }, 1},
        {"second button", [](ScriptedInput& in) { in.pressAt(kStart + 10, 360, 300); }, 0},
        {"Enter (the second button)", [](ScriptedInput& in) { in.keyAt(kStart + 10, 13); }, 0},
        {"window closed", [](ScriptedInput& in) { in.quitAt(kStart + 10); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = liveSurfaces();
        c.script(input);
        // Clearing the dirty list first means the one rectangle found afterwards comes from the
        // dialog; its right edge of 640 marks a full-width redraw.
        game.getDirtyList()->clearDirtyList();
        EXPECT_EQ(messageBox(0), c.expected);
        // The art is given back and the screen is to be redrawn.
        EXPECT_EQ(liveSurfaces(), before);
        ASSERT_EQ(game.getDirtyList()->getRectangleCount(), 1);
        EXPECT_EQ(game.getDirtyList()->getRectangle(0)->right, 640);
        // No dialog may stay on the modal stack once the call has returned.
        EXPECT_EQ(MVDialog::sm_modalStack.getNumItems(), 0);
        // The quit request is reported, not passed on.
        for (const HEvent& e : game.drainEvents())
            EXPECT_NE(e.type, ET_QUIT);
    }
}

TEST_F(HPuzzleGameDialogsTest, MessageBoxHoldsTheFirstButtonBackForItsDelay)
{
    // Without a second button Enter goes to the first, which is held back.
    // The single button sits at (290, 295).
    input.keyAt(kStart + 100, 13).pressAt(kStart + 2999, 300, 300).pressAt(kStart + 3050, 300, 300);
    EXPECT_EQ(messageBox(3000, false), 1);
    EXPECT_EQ(game.getGameClock().getTime64(), kStart + 3050);
}

TEST_F(HPuzzleGameDialogsTest, ANegativeDelayHoldsNothingBack)
{
    // A negative delay is treated as no delay, so a press only 5 ms in is taken.
    input.pressAt(kStart + 5, 300, 300);
    EXPECT_EQ(messageBox(-100, false), 1);
}

TEST_F(HPuzzleGameDialogsTest, SlideShowPagesAndGivesEverythingBack)
{
    const char* slides[] = {"s0.tga", "s1.tga"};
    // Slides 400 x 300 at (0, 0): next at (346, 270), done at (100, 275).
    input.pressAt(kStart + 10, 350, 275).quitAt(kStart + 15).pressAt(kStart + 20, 110, 280);
    const int32_t before = liveSurfaces();
    EXPECT_EQ(game.m_doSlideShowDialog(0, 0, "d.tga", "dl.tga", "n.tga", "nl.tga", "p.tga", "pl.tga", slides, 2), 1);
    EXPECT_EQ(liveSurfaces(), before);
    // All three scripted events were used up by the show.
    EXPECT_EQ(input.pending(), 0);
    // The window's close during the show reaches the main loop afterwards.
    bool quit = false;
    for (const HEvent& e : game.drainEvents())
        quit = quit || e.type == ET_QUIT;
    EXPECT_TRUE(quit);
}

TEST_F(HPuzzleGameDialogsTest, SlideShowWithoutSlidesReturnsAtOnce)
{
    const char* slides[] = {"s0.tga"};
    input.pressAt(kStart + 10, 110, 280);
    // With zero slides or a null list, the call returns 1 without opening a file. It also reads no
    // input, since the press stays pending, and the clock stays at kStart.
    EXPECT_EQ(game.m_doSlideShowDialog(0, 0, "d.tga", "dl.tga", "n.tga", "nl.tga", "p.tga", "pl.tga", slides, 0), 1);
    EXPECT_EQ(game.m_doSlideShowDialog(0, 0, "d.tga", "dl.tga", "n.tga", "nl.tga", "p.tga", "pl.tga", nullptr, 3), 1);
    EXPECT_EQ(files.totalOpens(), 0);
    EXPECT_EQ(input.pending(), 1);
    EXPECT_EQ(game.getGameClock().getTime64(), kStart);
}

} // namespace
