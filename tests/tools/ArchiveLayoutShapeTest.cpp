// Every layout of the archive is built as a heap of whole tiles: each tile
// above the table lies squarely on one tile (or, as a crowning tile, across
// four), no stack stands more than one layer above a stack it touches, and
// rows are whole or parted by at least a whole tile.
#include "tests/support/ArchiveBoard.h"
#include "tests/support/LayoutShape.h"

#include "game/QVBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ArchiveLayoutShape : public testing::TestWithParam<int32_t> {};

TEST_P(ArchiveLayoutShape, IsAHeapOfWholeTiles)
{
    ArchiveBoard archive;
    ASSERT_TRUE(archive.ok()) << ArchiveBoard::s_archivePath();
    ASSERT_TRUE(archive.deal(1, GetParam()));
    std::vector<TilePosition> tiles;
    for (const QVTile& t : archive.board.tiles)
        tiles.push_back(TilePosition{t.x, t.y, t.z});
    const std::vector<std::string> faults = LayoutShape::s_faults(tiles);
    EXPECT_LE(LayoutShape::s_largestStep(tiles), 1);
    EXPECT_TRUE(faults.empty()) << QVBoard::s_akpLayouts[GetParam()] << ": " << faults.size()
                                << " breaks, the first: " << (faults.empty() ? std::string() : faults.front());
}

std::string layoutName(const testing::TestParamInfo<int32_t>& info)
{
    return ArchiveBoard::s_layoutName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Archive, ArchiveLayoutShape, testing::Range(0, QVBoard::kLayoutCount), layoutName);

} // namespace
