// The game run whole over a copy of its archive whose tile sets or table top
// are valid pictures of another size than the game draws: each is told,
// naming its file, and another that fits draws the boards; when no tile set
// fits, start-up stops as for art that cannot be loaded.
#include "engine/core/HUnix.h"
#include "game/QVOptions.h"
#include "game/Qinvar.h"
#include "game/ScreenGeometry.h"
#include "tests/game/GameScreen.h"
#include "tests/game/ProgramRuns.h"
#include "tests/support/ArchiveCopy.h"
#include "tests/support/DemoWriter.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kWrongSize = 16;

std::string toldSize(const char* what, const std::string& name, int32_t w, int32_t h)
{
    return messageBox("Error", "The " + std::string(what) + " '" + name + "' is " + std::to_string(kWrongSize) + " x " +
                      std::to_string(kWrongSize) + " pixels; the game draws " + std::to_string(w) + " x " +
                      std::to_string(h));
}

std::string asString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A valid top-down 24-bit TGA of kWrongSize x kWrongSize, as the tile sets
// are stored.
std::string smallTga()
{
    return asString(ImageFixtures::tgaHeader(2, kWrongSize, kWrongSize, 24, 0x20) +
                    ImageFixtures::fill(kWrongSize, kWrongSize, Bytes{40, 80, 120}));
}

// A valid JPEG of kWrongSize x kWrongSize, as the table tops are stored.
std::string smallJpeg()
{
    return asString(ImageFixtures::jpeg(kWrongSize, kWrongSize, ImageFixtures::fill(kWrongSize, kWrongSize,
                                                                                    Bytes{40, 90, 60}),
                                        2));
}

class WrongSizedArt : public testing::Test {
protected:
    void SetUp() override
    {
        program = copyProgram(tree, "qvgame");
        // Start a board, then leave it through the exit button and its
        // confirmation: the game ends on that, never on the demo's quit.
        const HScreenPoint start = screen::middle(screen::startButton());
        const HScreenPoint exit = screen::middle(screen::exitButton());
        const HScreenPoint yes = screen::middle(screen::confirmationButton(true));
        DemoWriter demo;
        demo.timestamp(1000).mouseMove(1100, start.x, start.y).click(1200, start.x, start.y, false, 50);
        demo.timestamp(1500).mouseMove(1600, exit.x, exit.y).click(1700, exit.x, exit.y, false, 50);
        demo.timestamp(2000).mouseMove(2100, yes.x, yes.y).click(2200, yes.x, yes.y, false, 50);
        demo.timestamp(2500).quit(2600);
        ASSERT_TRUE(demo.writeTo(sandbox.work().file("demo.bin")));
    }

    // Runs the copy and checks that a board was dealt and left through its
    // confirmation, with `told` on standard output.
    void expectPlayedTelling(const std::string& told)
    {
        const ChildResult r = sandbox.run(program, {"-s", "-journal", "-demo", "demo.bin"});
        EXPECT_EXITED_WITH(r, 0);
        EXPECT_EQ(r.out, told);
        const std::vector<HEvent> journal = DemoWriter::s_decode(sandbox.workFile("journal.bin"));
        ASSERT_FALSE(journal.empty());
        EXPECT_GE(journal.back().time.getTime64(), 2200u);
        for (const HEvent& e : journal)
            EXPECT_NE(e.type, ET_QUIT);
    }

    TempDir tree;
    std::string program;
    ProgramSandbox sandbox;
};

TEST_F(WrongSizedArt, ATileSetOfAnotherSizeIsToldAndAnotherDrawsTheBoards)
{
    const std::string chosen = Qinvar::s_akpTileSets[QVOptions().tileSet];
    ASSERT_TRUE(writeArchiveReplacing(tree, {{chosen, smallTga()}}));
    expectPlayedTelling(toldSize("tile set", chosen, geo::kTileSheetW, geo::kTileSheetH));
}

TEST_F(WrongSizedArt, NoTileSetOfTheRightSizeStopsTheStartUp)
{
    std::vector<std::pair<std::string, std::string>> replacements;
    std::string told;
    for (const char* name : Qinvar::s_akpTileSets) {
        replacements.emplace_back(name, smallTga());
        told += toldSize("tile set", name, geo::kTileSheetW, geo::kTileSheetH);
    }
    ASSERT_TRUE(writeArchiveReplacing(tree, replacements));
    const ChildResult r = sandbox.run(program, {"-s", "-demo", "demo.bin"});
    EXPECT_EXITED_WITH(r, HUnix::kExitStartupFailed);
    EXPECT_EQ(r.out, told + messageBox("Error", "Failed to load bitmaps"));
}

TEST_F(WrongSizedArt, ATableTopOfAnotherSizeIsToldAndAnotherIsUsed)
{
    const std::string chosen = Qinvar::s_akpBackgrounds[QVOptions().background];
    ASSERT_TRUE(writeArchiveReplacing(tree, {{chosen, smallJpeg()}}));
    expectPlayedTelling(toldSize("table top", chosen, geo::kTableTopW, geo::kTableTopH));
}

} // namespace
