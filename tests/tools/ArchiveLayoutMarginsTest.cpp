// Every layout of the archive sits in the middle of the board area and
// clear of the window's top and bottom edges: the tiles as the game places
// them (their rectangles, whatever the deal put on them) are centred across
// the board area within a few pixels, and keep a margin from the top of the
// window and from its bottom. Layouts as wide as the board area (Classic
// spans it) are held only to the centring across it.
#include "tests/support/ArchiveBoard.h"

#include "game/QVBoard.h"
#include "game/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// How far, in pixels, the middle of the tiles may lie from the middle of
// the board area, and how far they keep from the window's top and bottom.
constexpr int32_t kMostOffCentre = 5;
constexpr int32_t kLeastMargin = 12;

class ArchiveLayoutMargins : public testing::TestWithParam<int32_t> {};

TEST_P(ArchiveLayoutMargins, IsCentredAndClearOfTheWindowsEdges)
{
    ArchiveBoard archive;
    ASSERT_TRUE(archive.ok()) << ArchiveBoard::s_archivePath();
    ASSERT_TRUE(archive.deal(1, GetParam()));
    int32_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const QVTile& t : archive.board.tiles) {
        HScreenRect r;
        t.getTileRect(&r);
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    const char* name = QVBoard::s_akpLayouts[GetParam()];
    // Twice the offset, so that a half pixel counts.
    const int32_t off = (left + right) - (geo::kBoardArea.x + geo::kBoardArea.right());
    EXPECT_LE(std::abs(off), 2 * kMostOffCentre)
        << name << ": the tiles span " << left << " to " << right << ", " << off / 2.0 << " px off the middle";
    EXPECT_GE(left, geo::kBoardArea.x) << name;
    EXPECT_LE(right, geo::kBoardArea.right()) << name;
    EXPECT_GE(top, kLeastMargin) << name << ": the top tile is " << top << " px from the window's top";
    EXPECT_LE(bottom, geo::kScreenH - kLeastMargin) << name;
}

std::string layoutName(const testing::TestParamInfo<int32_t>& info)
{
    return ArchiveBoard::s_layoutName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Archive, ArchiveLayoutMargins, testing::Range(0, QVBoard::kLayoutCount), layoutName);

} // namespace
