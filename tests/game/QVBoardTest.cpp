// A board as constructed: nothing dealt, nothing selected or hovered, an empty
// undo stack.
#include "game/QVBoard.h"

#include "engine/core/HMersenneTwisterRNG.h"
#include "tests/support/DealtBoard.h"
#include "tests/support/FixedRNG.h"
#include "tests/support/TestLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// A default-constructed board is checked field by field; no dealing or shuffling runs before the
// checks.
TEST(QVBoard, ConstructedEmpty)
{
    const QVBoard b;
    // An empty undo stack is -1, not 0, and every slot in it holds two null pointers.
    EXPECT_EQ(b.undoTop, -1);
    for (const QVBoard::UndoEntry& e : b.undoStack)
        EXPECT_TRUE(e.first == nullptr && e.second == nullptr);
    // Every one of the kTileCount slots is checked. matchGroup starts at -1 rather than 0, as
    // QVTile's own constructed test also expects.
    for (int i = 0; i < QVBoard::kTileCount; ++i) {
        EXPECT_EQ(b.drawOrder[i], nullptr);
        EXPECT_FALSE(b.tiles[i].present);
        EXPECT_EQ(b.tiles[i].matchGroup, -1);
    }
    EXPECT_EQ(b.hoverTile, nullptr);
    EXPECT_EQ(b.selectedTile, nullptr);
    EXPECT_EQ(b.tilesLeft, 0);
    EXPECT_EQ(b.availableMatches, 0);
}

} // namespace
