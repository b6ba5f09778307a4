// Tile shadows in the game's drawing: the top and right strips cut by the
// faces around them, on a recording memory screen with plain painted art.
#include "engine/media/HImage.h"
#include "game/Qinvar.h"
#include "game/ScreenGeometry.h"
#include "tests/game/GameScreen.h"
#include "tests/game/QinvarDrawingFixture.h"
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

namespace {

struct ShadowCase {
    const char* name;
    std::vector<TilePosition> neighbours; // around the subject at (4, 4, 0)
    bool top;
    HScreenRect topDst, topSrc;
    bool right;
    HScreenRect rightDst, rightSrc;
};

// The subject's face is (203, 126, 236, 174); a full top strip is
// (203, 120, 236, 126), a full right strip (236, 121, 242, 174).
const HScreenRect kTopStrip(203, 120, 236, 126);
const HScreenRect kTopSource(0, 0, 33, 6);
const HScreenRect kRightStrip(236, 121, 242, 174);
const HScreenRect kRightSource(0, 0, 6, 53);

void PrintTo(const ShadowCase& c, std::ostream* os)
{
    *os << c.name;
}

class QinvarShadows : public QinvarDrawing, public testing::WithParamInterface<ShadowCase> {};

TEST_P(QinvarShadows, StripsAreCutByTheFacesAroundThem)
{
    const ShadowCase& c = GetParam();
    QVTile* subject = game.place(4, 4, 0);
    for (const TilePosition& p : c.neighbours) {
        QVTile* n = game.place(p.x, p.y, p.z);
        // A layer of 9 marks a tile that was taken off the board.
        if (p.z == 9) {
            n->z = 0;
            n->present = false;
        }
    }
    game.m_drawTile(*subject, kScreen, geo::kLookPlain, 1.0f, 1.0f, 0.0f);
    const std::vector<Draw> top = game.drawsOf(QVS_SHADOW_TOP);
    const std::vector<Draw> right = game.drawsOf(QVS_SHADOW_RIGHT);
    ASSERT_EQ(top.size(), c.top ? 1u : 0u);
    ASSERT_EQ(right.size(), c.right ? 1u : 0u);
    if (c.top) {
        EXPECT_RECT(top[0].dst, c.topDst);
        EXPECT_RECT(top[0].src, c.topSrc);
        EXPECT_TRUE(top[0].blend);
    }
    if (c.right) {
        EXPECT_RECT(right[0].dst, c.rightDst);
        EXPECT_RECT(right[0].src, c.rightSrc);
        EXPECT_TRUE(right[0].blend);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Neighbours, QinvarShadows,
    testing::Values(
        ShadowCase{"alone", {}, true, kTopStrip, kTopSource, true, kRightStrip, kRightSource},
        ShadowCase{"tile_behind_no_top", {{4, 2, 0}}, false, {}, {}, true, kRightStrip, kRightSource},
        ShadowCase{"row_neighbour_no_right", {{6, 4, 0}}, true, kTopStrip, kTopSource, false, {}, {}},
        // Its face starts where the strip ends: the top strip keeps its
        // length, the right strip starts below that face.
        ShadowCase{"right_half_up", {{6, 3, 0}}, true, kTopStrip, kTopSource, true, {236, 150, 242, 174},
                   {0, 29, 6, 53}},
        ShadowCase{"behind_half_left", {{3, 2, 0}}, true, {219, 120, 236, 126}, {16, 0, 33, 6}, true, kRightStrip,
                   kRightSource},
        ShadowCase{"behind_half_right", {{5, 2, 0}}, true, {203, 120, 219, 126}, {0, 0, 16, 6}, true,
                   {236, 126, 242, 174}, {0, 5, 6, 53}},
        ShadowCase{"behind_right", {{6, 2, 0}}, true, kTopStrip, kTopSource, true, {236, 126, 242, 174},
                   {0, 5, 6, 53}},
        ShadowCase{"right_half_down", {{6, 5, 0}}, true, kTopStrip, kTopSource, true, {236, 121, 242, 150},
                   {0, 0, 6, 29}},
        // Cut from the left and then from the right, nothing is left.
        ShadowCase{"behind_both_halves", {{3, 2, 0}, {5, 2, 0}}, false, {}, {}, true, {236, 126, 242, 174},
                   {0, 5, 6, 53}},
        // Only present tiles of the same layer count.
        ShadowCase{"other_layer", {{6, 4, 1}, {4, 2, 1}}, true, kTopStrip, kTopSource, true, kRightStrip,
                   kRightSource},
        ShadowCase{"removed_neighbours", {{6, 4, 9}, {4, 2, 9}}, true, kTopStrip, kTopSource, true, kRightStrip,
                   kRightSource}),
    [](const testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

} // namespace
