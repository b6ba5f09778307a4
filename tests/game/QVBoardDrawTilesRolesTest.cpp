// The passes the board's drawing walk asks for one tile by its role: plain,
// free and highlighted, selected, hinted, and their combinations.
#include "game/QVBoard.h"
#include "game/QVTilePainter.h"
#include "tests/game/QVBoardDrawTilesFixture.h"
#include "tests/support/DealtBoard.h"
#include "tests/support/TestLayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The calls for one subject tile by its role.
struct RoleCase {
    const char* name;
    bool blocked;  // a neighbour on each side
    bool selected;
    bool hint;
    float showMoves;
    std::vector<PaintCall> expected; // tile left out
};

void PrintTo(const RoleCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVBoardDrawTilesRoles : public QVBoardDrawTiles, public testing::WithParamInterface<RoleCase> {};

TEST_P(QVBoardDrawTilesRoles, EachRoleHasItsPasses)
{
    const RoleCase& c = GetParam();
    HandBoard h;
    QVTile* subject = h.place(10, 4, 0);
    if (c.blocked) {
        h.place(8, 4, 0);
        h.place(12, 4, 0);
    }
    if (c.selected) {
        subject->selected = true;
        h.board.selectedTile = subject;
    }
    draw(h.board, kScreen, c.hint ? subject : nullptr, 0.25f, c.showMoves);
    const std::vector<PaintCall> calls = painter.of(subject);
    ASSERT_EQ(calls.size(), c.expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(calls[i].outline);
        EXPECT_EQ(calls[i].look, c.expected[i].look);
        EXPECT_EQ(calls[i].shadow, c.expected[i].shadow);
        EXPECT_FLOAT_EQ(calls[i].alpha, c.expected[i].alpha);
        EXPECT_FLOAT_EQ(calls[i].tint, c.expected[i].tint);
    }
}

PaintCall pass(geo::TileLook look, float shadow, float alpha, float tint)
{
    return PaintCall{nullptr, false, look, shadow, alpha, tint, false};
}

// The hint's pulse here is 0.25: the glow fades in 0.5 + 0.5 x 0.25 of the
// hinted look.
INSTANTIATE_TEST_SUITE_P(
    Roles, QVBoardDrawTilesRoles,
    testing::Values(
        RoleCase{"plain_free", false, false, false, 0.0f, {pass(geo::kLookPlain, 1, 1, 0)}},
        RoleCase{"free_highlighted",
                 false,
                 false,
                 false,
                 0.5f,
                 {pass(geo::kLookPlain, 1, 1, 0), pass(geo::kLookLit, 0, 0.5f, 0.5f)}},
        RoleCase{"blocked_not_highlighted", true, false, false, 0.5f, {pass(geo::kLookPlain, 1, 1, 0)}},
        // The selection is its own look, drawn once.
        RoleCase{"selected", false, true, false, 0.0f, {pass(geo::kLookSelected, 1, 1, 0)}},
        // Neither a glow nor the highlight on a selected tile.
        RoleCase{"selected_hint_highlighted", false, true, true, 0.5f, {pass(geo::kLookSelected, 1, 1, 0)}},
        // The glow follows the pulse; no highlight on a hint tile.
        RoleCase{"hint",
                 false,
                 false,
                 true,
                 0.0f,
                 {pass(geo::kLookPlain, 1, 1, 0), pass(geo::kLookHinted, 0, 0.625f, 0.375f)}},
        RoleCase{"hint_highlighted",
                 false,
                 false,
                 true,
                 0.5f,
                 {pass(geo::kLookPlain, 1, 1, 0), pass(geo::kLookHinted, 0, 0.625f, 0.375f)}},
        RoleCase{"blocked_hint",
                 true,
                 false,
                 true,
                 0.5f,
                 {pass(geo::kLookPlain, 1, 1, 0), pass(geo::kLookHinted, 0, 0.625f, 0.375f)}}),
    [](const testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

} // namespace
