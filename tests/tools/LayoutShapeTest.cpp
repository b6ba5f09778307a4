// The measure of a layout's shape (LayoutShape), on a few tiles laid by hand:
// the largest step between touching stacks, and the breaks of a heap of whole
// tiles (a tile off its support, a row parted by less than a whole tile).
#include "tests/support/ArchiveBoard.h"
#include "tests/support/LayoutShape.h"

#include "game/QVBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ShapeCase {
    const char* what;
    std::vector<TilePosition> tiles;
    int32_t step;
    bool sound;
};

class LayoutShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(LayoutShapeTest, MeasuresTheStepAndFindsTheBreaks)
{
    const ShapeCase& c = GetParam();
    EXPECT_EQ(LayoutShape::s_largestStep(c.tiles), c.step);
    const std::vector<std::string> faults = LayoutShape::s_faults(c.tiles);
    EXPECT_EQ(faults.empty(), c.sound) << (faults.empty() ? std::string() : faults.front());
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, LayoutShapeTest,
    testing::Values(
        ShapeCase{"stack_beside_a_tile", {{0, 0, 0}, {0, 0, 1}, {2, 0, 0}}, 1, true},
        ShapeCase{"tower_beside_a_tile", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {2, 0, 0}}, 2, false},
        // The same stack touching only at a corner: nothing touches its sides.
        ShapeCase{"tower_corner_to_corner", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {2, 2, 0}}, 0, true},
        ShapeCase{"tower_above_a_row_half_a_tile_off", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 2, 0}}, 2, false},
        ShapeCase{"tile_across_two", {{0, 0, 0}, {2, 0, 0}, {1, 0, 1}}, 1, false},
        ShapeCase{"crowning_tile_across_four", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {1, 1, 1}}, 1, true},
        ShapeCase{"tile_half_off_one", {{0, 0, 0}, {1, 1, 1}}, 1, false},
        ShapeCase{"row_parted_by_half_a_tile", {{0, 0, 0}, {3, 0, 0}}, 0, false},
        ShapeCase{"row_parted_by_half_a_tile_half_a_tile_lower", {{0, 0, 0}, {3, 1, 0}}, 0, false},
        ShapeCase{"row_parted_by_a_whole_tile", {{0, 0, 0}, {4, 0, 0}}, 0, true},
        ShapeCase{"rows_half_a_tile_apart_in_height", {{0, 0, 0}, {2, 1, 0}}, 0, true}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.what); });

} // namespace
