// The game program run whole under SDL's dummy drivers with a tile set that
// cannot be loaded: it is told once and another draws the boards; when none
// loads, start-up stops.
#include "engine/core/HSystemRegistry.h"
#include "engine/core/HUnix.h"
#include "game/Qinvar.h"
#include "tests/game/GameScreen.h"
#include "tests/game/ProgramRuns.h"
#include "tests/support/ArchiveCopy.h"
#include "tests/support/DemoWriter.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/RegistryFile.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A tile set that cannot be loaded (the default, in a copy of the archive)
// is told once, naming its file, and the next that loads draws every board:
// the board is dealt and played (its quit asks first). When no tile set
// loads, each is told and start-up stops as for any art that cannot be
// loaded.
TEST(DamagedTileSet, IsToldOnceAndAnotherDrawsTheBoards)
{
    TempDir tree;
    const std::string copy = copyProgram(tree, "qvgame");
    ASSERT_TRUE(writeArchiveWith(tree, "art/tileset_1.tga", "this is no picture"));
    ProgramSandbox sandbox;
    const HScreenPoint start = screen::middle(screen::startButton());
    const HScreenPoint newGame = screen::middle(screen::newGameButton());
    const HScreenPoint exit = screen::middle(screen::exitButton());
    const HScreenPoint yes = screen::middle(screen::confirmationButton(true));
    DemoWriter demo;
    demo.timestamp(1000).mouseMove(1100, start.x, start.y).click(1200, start.x, start.y, false, 50);
    demo.timestamp(1500).mouseMove(1600, newGame.x, newGame.y).click(1700, newGame.x, newGame.y, false, 50);
    demo.timestamp(2000).mouseMove(2100, yes.x, yes.y).click(2200, yes.x, yes.y, false, 50);
    demo.timestamp(2500).mouseMove(2600, start.x, start.y).click(2700, start.x, start.y, false, 50);
    demo.timestamp(3000).mouseMove(3100, exit.x, exit.y).click(3200, exit.x, exit.y, false, 50);
    demo.timestamp(3500).mouseMove(3600, yes.x, yes.y).click(3700, yes.x, yes.y, false, 50);
    demo.timestamp(4000).quit(4100);
    ASSERT_TRUE(demo.writeTo(sandbox.work().file("demo.bin")));
    const ChildResult r = sandbox.run(copy, {"-s", "-journal", "-demo", "demo.bin"});
    EXPECT_EXITED_WITH(r, 0);
    EXPECT_EQ(r.out, messageBox("Error", "Could not load the tile set 'art/tileset_1.tga'")) << "told once";
    // Both boards were in play: the game ended on the second's confirmation,
    // and the demo's own quit was never delivered.
    const std::vector<HEvent> journal = DemoWriter::s_decode(sandbox.workFile("journal.bin"));
    ASSERT_FALSE(journal.empty());
    EXPECT_GE(journal.back().time.getTime64(), 3700u);
    for (const HEvent& e : journal)
        EXPECT_NE(e.type, ET_QUIT);

    std::vector<std::pair<std::string, const char*>> changes;
    std::string told;
    for (const char* name : Qinvar::s_akpTileSets) {
        changes.emplace_back(name, "this is no picture");
        told += messageBox("Error", std::string("Could not load the tile set '") + name + "'");
    }
    ASSERT_TRUE(writeArchiveWith(tree, changes));
    ProgramSandbox none;
    const ChildResult failed = none.run(copy, {"-s", "-demo", "demo.bin"});
    EXPECT_EXITED_WITH(failed, HUnix::kExitStartupFailed);
    EXPECT_EQ(failed.out, told + messageBox("Error", "Failed to load bitmaps"));
}

} // namespace
