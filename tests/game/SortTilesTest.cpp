// The drawing order of tiles placed by hand: by layer, then right to left,
// then back to front.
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

struct Spot {
    int32_t x, y, z;
};

// Puts the tiles into the first slots of drawOrder in the given order, sorts,
// and returns the resulting order as indices into `spots`.
std::vector<int> sorted(const std::vector<Spot>& spots)
{
    QVBoard b;
    for (size_t i = 0; i < spots.size(); ++i) {
        b.tiles[i].present = true;
        b.tiles[i].x = spots[i].x;
        b.tiles[i].y = spots[i].y;
        b.tiles[i].z = spots[i].z;
        b.drawOrder[i] = &b.tiles[i];
    }
    b.sortTiles();
    std::vector<int> order;
    for (size_t i = 0; i < spots.size(); ++i)
        order.push_back(static_cast<int>(b.drawOrder[i] - b.tiles));
    return order;
}

TEST(SortTiles, OrdersByLayerThenRightToLeftThenBackToFront)
{
    struct OrderCase {
        const char* name;
        std::vector<Spot> spots;
        std::vector<int> order;
    };
    const OrderCase cases[] = {
        {"further right first", {{4, 0, 0}, {8, 0, 0}}, {1, 0}},
        {"further right first, already so", {{8, 0, 0}, {4, 0, 0}}, {0, 1}},
        {"within one column the one further back", {{4, 3, 0}, {5, 1, 0}}, {1, 0}},
        {"same column, back first", {{4, 2, 0}, {4, 0, 0}}, {1, 0}},
        {"lower layer first", {{0, 0, 1}, {20, 10, 0}, {4, 4, 0}}, {1, 2, 0}},
        // (0,0) before (1,1) before (2,2) by rows, yet (2,2) before (0,0) by
        // columns: no strict order exists, and the adjacent swaps settle
        // where they settle.
        {"cycle left as found", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, {0, 1, 2}},
        {"cycle from the other end", {{2, 2, 0}, {1, 1, 0}, {0, 0, 0}}, {1, 0, 2}},
    };
    for (const OrderCase& c : cases)
        EXPECT_EQ(sorted(c.spots), c.order) << c.name;
}

} // namespace
