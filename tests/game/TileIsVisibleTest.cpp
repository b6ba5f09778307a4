// Whether a tile is visible: at least a quarter of it open from above, among
// neighbours laid by hand.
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

// The neighbour cases have the same shape as for freedom, but here only tiles one layer up decide
// the answer, which is tileIsVisible's.
class TileIsVisible : public testing::TestWithParam<NeighbourCase> {};

TEST_P(TileIsVisible, NeedsAQuarterOpenFromAbove)
{
    HandBoard h;
    // With the subject at (4, 4, 0), a tile at (4, 3, 1) covers its top half only; adding (4, 5,
    // 1) covers both halves and hides it.
    QVTile* subject = h.place(4, 4, 0);
    h.placeAll(GetParam().neighbours);
    EXPECT_EQ(h.board.tileIsVisible(subject), GetParam().expected);
}

// Three tiles one step off diagonally still leave one quarter open, so it stays visible; a fourth
// closes it, and tiles on the same layer never hide it.
INSTANTIATE_TEST_SUITE_P(
    Covers, TileIsVisible,
    testing::Values(NeighbourCase{"Alone", {}, true},
                    NeighbourCase{"Straight", {{4, 4, 1, 0}}, false},
                    NeighbourCase{"TopHalfOnly", {{4, 3, 1, 0}}, true},
                    NeighbourCase{"TopAndBottomHalves", {{4, 3, 1, 0}, {4, 5, 1, 0}}, false},
                    NeighbourCase{"LeftAndRightHalves", {{3, 4, 1, 0}, {5, 4, 1, 0}}, false},
                    NeighbourCase{"FourCorners", {{3, 3, 1, 0}, {5, 3, 1, 0}, {3, 5, 1, 0}, {5, 5, 1, 0}}, false},
                    NeighbourCase{"ThreeCorners", {{3, 3, 1, 0}, {5, 3, 1, 0}, {3, 5, 1, 0}}, true},
                    NeighbourCase{"SameLayerDoesNotHide", {{4, 4, 0, 0}, {2, 4, 0, 0}}, true}),
    caseName);

} // namespace
