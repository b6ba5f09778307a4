// Hit-testing: the tile under a point, the higher layer first and then the
// face under the point, among tiles laid by hand.
#include "game/QVBoard.h"

#include "engine/core/HMersenneTwisterRNG.h"
#include "tests/game/HandBoard.h"
#include "tests/support/DealtBoard.h"
#include "tests/support/DiagnosticRecorder.h"
#include "tests/support/FixedRNG.h"
#include "tests/support/TestLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct HitCase {
    const char* name;
    std::vector<Place> tiles; // in slot order
    HScreenPoint point;
    int expectedSlot; // -1: none
};

class FindTileAtPoint : public testing::TestWithParam<HitCase> {};

TEST_P(FindTileAtPoint, HigherLayerFirstThenTheFaceUnderThePoint)
{
    HandBoard h;
    h.placeAll(GetParam().tiles);
    EXPECT_EQ(h.slotOf(h.board.m_findTileAtPoint(GetParam().point, true)), GetParam().expectedSlot);
}

// Tile (0,0,0): 131..170 x 30..85, face 137..169 x 30..77.
// Tile (2,0,0): 164..203, face 170..202. Tile (0,0,1): 137..176 x 23..78.
// Tile (2,0,1): 170..209 x 23..78, face 176..208.
INSTANTIATE_TEST_SUITE_P(
    Points, FindTileAtPoint,
    testing::Values(
        HitCase{"LeftEdgeOverTheLeftNeighboursFace", {{0, 0, 0, 0}, {2, 0, 0, 0}}, {166, 40}, 0},
        HitCase{"LeftEdgeOverTheLeftNeighboursFaceOtherSlots", {{2, 0, 0, 0}, {0, 0, 0, 0}}, {166, 40}, 1},
        HitCase{"OnTheRightTilesFace", {{0, 0, 0, 0}, {2, 0, 0, 0}}, {180, 40}, 1},
        HitCase{"BottomEdgeCountsAsTheTile", {{0, 0, 0, 0}}, {150, 85}, 0},
        HitCase{"BelowTheTile", {{0, 0, 0, 0}}, {150, 86}, -1},
        HitCase{"LeftOfTheTile", {{0, 0, 0, 0}}, {130, 40}, -1},
        HitCase{"RaisedTileOverALowerFace", {{0, 0, 0, 0}, {0, 0, 1, 0}}, {150, 50}, 1},
        HitCase{"RaisedTileOverALowerFaceOtherSlots", {{0, 0, 1, 0}, {0, 0, 0, 0}}, {150, 50}, 0},
        // On a raised tile's edge, not its face: a later lower tile whose face
        // is there wins; an earlier one loses to the higher layer.
        HitCase{"RaisedEdgeLosesToALaterLowerFace", {{2, 0, 1, 0}, {2, 0, 0, 0}}, {172, 60}, 1},
        HitCase{"RaisedEdgeBeatsAnEarlierLowerFace", {{2, 0, 0, 0}, {2, 0, 1, 0}}, {172, 60}, 1}),
    [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

} // namespace
