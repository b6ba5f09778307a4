// Whether a tile is free: nothing on it and an open side, among neighbours
// laid by hand.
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

// Each case lays its neighbours around one subject tile and names the answer tileIsFree must give
// for it.
class TileIsFree : public testing::TestWithParam<NeighbourCase> {};

TEST_P(TileIsFree, NeedsNothingOnItAndAnOpenSide)
{
    HandBoard h;
    // The subject sits at (4, 4) on layer 0, so the cases read as offsets: a tile on layer 1 one
    // step off in both x and y, as at (5, 3), still blocks it, while one two steps off, as at (6,
    // 4), does not.
    QVTile* subject = h.place(4, 4, 0);
    h.placeAll(GetParam().neighbours);
    // Sides count only on the same layer: a neighbour at x 2 or 6 closes that side when its y is
    // within one step, so (6, 6) leaves the right open and (2, 4, 1) closes nothing.
    EXPECT_EQ(h.board.tileIsFree(subject), GetParam().expected);
}

// A tile two layers straight above is expected to leave the subject free.
INSTANTIATE_TEST_SUITE_P(
    Neighbours, TileIsFree,
    testing::Values(NeighbourCase{"Alone", {}, true},
                    NeighbourCase{"QuarterCoveredFromAboveRight", {{5, 3, 1, 0}}, false},
                    NeighbourCase{"QuarterCoveredFromBelowLeft", {{3, 5, 1, 0}}, false},
                    NeighbourCase{"FullyCovered", {{4, 4, 1, 0}}, false},
                    NeighbourCase{"LayerAboveOutOfReach", {{6, 4, 1, 0}, {4, 6, 1, 0}}, true},
                    NeighbourCase{"TwoLayersUpIsNotLookedAt", {{4, 4, 2, 0}}, true},
                    NeighbourCase{"BothSidesClosedByOffsetNeighbours", {{2, 5, 0, 0}, {6, 4, 0, 0}}, false},
                    NeighbourCase{"LeftClosedRightOpen", {{2, 5, 0, 0}}, true},
                    NeighbourCase{"RightClosedLeftOpen", {{6, 3, 0, 0}}, true},
                    NeighbourCase{"RightNeighbourTooFarDown", {{2, 4, 0, 0}, {6, 6, 0, 0}}, true},
                    NeighbourCase{"SidesOfAnotherLayerDoNotClose", {{2, 4, 1, 0}, {6, 4, 1, 0}}, true}),
    caseName);

} // namespace
