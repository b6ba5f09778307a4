// The board's drawing walk, seen through a painter that records what it is
// asked to draw: the order, the clip test, the look of the selected tile,
// the hint glow, the free-tile highlight, the fading of removed tiles and the
// hover outline.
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

TEST_F(QVBoardDrawTiles, EveryPresentTileOnceInDrawOrderWithItsShadows)
{
    DealtBoard dealt;
    ASSERT_TRUE(dealt.deal(77));
    QVTile* gone = dealt.board.drawOrder[10];
    gone->present = false; // taken long ago: removedAt is 0
    draw(dealt.board);
    ASSERT_EQ(painter.calls.size(), 143u);
    size_t k = 0;
    for (const QVTile* t : dealt.board.drawOrder) {
        if (t == gone)
            continue;
        SCOPED_TRACE(k);
        EXPECT_EQ(painter.calls[k].tile, t);
        EXPECT_FALSE(painter.calls[k].outline);
        EXPECT_EQ(painter.calls[k].look, geo::kLookPlain);
        EXPECT_EQ(painter.calls[k].shadow, 1.0f);
        EXPECT_EQ(painter.calls[k].alpha, 1.0f);
        EXPECT_EQ(painter.calls[k].tint, 0.0f);
        EXPECT_TRUE(painter.clips[k].left == 0 && painter.clips[k].right == 640 && painter.clips[k].bottom == 480);
        ++k;
    }
}

TEST_F(QVBoardDrawTiles, OnlyTilesWhoseRectangleWithShadowsMeetsTheClip)
{
    DealtBoard dealt;
    ASSERT_TRUE(dealt.deal(5));
    const HScreenRect clips[] = {
        HScreenRect(0, 0, 125, 480),    // the left panel
        HScreenRect(300, 200, 310, 210), // a few tiles
        HScreenRect(131, 24, 170, 85),   // the first corner
        HScreenRect(574, 450, 640, 480), // a counter
        kScreen,
    };
    for (const HScreenRect& clip : clips) {
        SCOPED_TRACE(std::to_string(clip.left) + "," + std::to_string(clip.top));
        painter.calls.clear();
        dealt.board.hoverTile = dealt.board.drawOrder[143];
        draw(dealt.board, clip, nullptr, 1.0f, 0.5f);
        size_t meeting = 0;
        for (const QVTile* t : dealt.board.drawOrder) {
            HScreenRect r;
            t->getTileRectWithShadows(&r);
            const bool meets = r.intersectsRect(clip);
            meeting += meets ? 1 : 0;
            EXPECT_EQ(painter.of(t).empty(), !meets);
        }
        if (clip.right == 125) {
            EXPECT_EQ(meeting, 0u);
        }
    }
}

TEST_F(QVBoardDrawTiles, AnyOfTheFourHintTilesGlows)
{
    HandBoard h;
    QVTile* t[5];
    for (int i = 0; i < 5; ++i)
        t[i] = h.place(4 * i, 4, 0);
    h.board.drawTiles(painter, kNow, kScreen, t[0], t[1], t[2], t[3], 0.75f, 0.0f);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::vector<PaintCall> calls = painter.of(t[i]);
        ASSERT_EQ(calls.size(), i < 4 ? 2u : 1u);
        EXPECT_EQ(calls.back().look, i < 4 ? geo::kLookHinted : geo::kLookPlain);
        EXPECT_FLOAT_EQ(calls.back().alpha, i < 4 ? 0.875f : 1.0f);
    }
}

// At the low of its pulse a hint tile still shows half of its hinted look;
// at the height, the hinted look alone.
TEST_F(QVBoardDrawTiles, TheHintGlowNeverFadesToThePlainTile)
{
    struct Case {
        float pulse, alpha, tint;
    };
    for (const Case& c : {Case{0.0f, 0.5f, 0.5f}, Case{0.5f, 0.75f, 0.25f}, Case{1.0f, 1.0f, 0.0f}}) {
        SCOPED_TRACE(c.pulse);
        HandBoard h;
        QVTile* t = h.place(4, 4, 0);
        painter.calls.clear();
        draw(h.board, kScreen, t, c.pulse, 1.0f);
        const std::vector<PaintCall> calls = painter.of(t);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].look, geo::kLookHinted);
        EXPECT_FLOAT_EQ(calls[1].alpha, c.alpha);
        EXPECT_FLOAT_EQ(calls[1].tint, c.tint);
    }
}

TEST_F(QVBoardDrawTiles, RemovedTilesFadeForHalfASecond)
{
    struct Case {
        int64_t ago; // game time since the removal
        bool drawn;
        float f; // shadow and alpha; the tint is 1 - f
    };
    const Case cases[] = {
        {0, true, 1.0f},      {250, true, 0.5f},     {400, true, 0.2f}, {499, true, 0.002f},
        {500, false, 0.0f},   {5000, false, 0.0f},
        // A clock behind the removal counts as just removed.
        {-30, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ago);
        HandBoard h;
        QVTile* a = h.place(4, 4, 0);
        QVTile* b = h.place(8, 4, 0);
        h.board.removeTiles(a, b, MvTime::s_fromTime64(kNow.getTime64() - c.ago));
        // The pointer still rests on a removed tile: it gets no outline.
        h.board.hoverTile = a;
        painter.calls.clear();
        draw(h.board);
        ASSERT_EQ(painter.calls.size(), c.drawn ? 2u : 0u);
        for (const PaintCall& call : painter.calls) {
            EXPECT_FALSE(call.outline);
            EXPECT_EQ(call.look, geo::kLookPlain);
            EXPECT_NEAR(call.shadow, c.f, 1e-6);
            EXPECT_NEAR(call.alpha, c.f, 1e-6);
            EXPECT_NEAR(call.tint, 1.0f - c.f, 1e-6);
        }
    }
    // A removed tile whose fade was ended (removedAt 0) is not drawn.
    HandBoard h;
    QVTile* a = h.place(4, 4, 0);
    a->present = false;
    painter.calls.clear();
    draw(h.board);
    EXPECT_TRUE(painter.calls.empty());
}

TEST_F(QVBoardDrawTiles, TheHoverTileGetsItsOutlineAfterItsPasses)
{
    struct Case {
        const char* name;
        bool blocked;
        bool selected;
    };
    const Case cases[] = {{"free", false, false}, {"blocked", true, false}, {"selected", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HandBoard h;
        QVTile* subject = h.place(10, 4, 0);
        QVTile* other = h.place(0, 4, 0); // drawn after the subject
        if (c.blocked) {
            h.place(8, 4, 0);
            h.place(12, 4, 0);
        }
        subject->selected = c.selected;
        h.board.hoverTile = subject;
        painter.calls.clear();
        draw(h.board, kScreen, nullptr, 1.0f, 0.5f);
        const std::vector<PaintCall> calls = painter.of(subject);
        ASSERT_GE(calls.size(), 2u);
        EXPECT_TRUE(calls.back().outline);
        EXPECT_EQ(calls.back().free, !c.blocked);
        for (size_t i = 0; i + 1 < calls.size(); ++i)
            EXPECT_FALSE(calls[i].outline);
        for (const PaintCall& call : painter.of(other))
            EXPECT_FALSE(call.outline);
        // The outline comes before the tiles drawn after the hover tile,
        // which cover it where they overlap.
        size_t outline = painter.calls.size();
        size_t firstOther = painter.calls.size();
        for (size_t i = 0; i < painter.calls.size(); ++i) {
            if (painter.calls[i].outline)
                outline = i;
            if (painter.calls[i].tile == other && firstOther == painter.calls.size())
                firstOther = i;
        }
        EXPECT_LT(outline, firstOther);
    }
}

TEST_F(QVBoardDrawTiles, AnEmptyBoardDrawsNothing)
{
    QVBoard board;
    draw(board, kScreen, nullptr, 1.0f, 1.0f);
    EXPECT_TRUE(painter.calls.empty());
}

} // namespace
