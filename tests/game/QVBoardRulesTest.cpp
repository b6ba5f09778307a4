// The rules: free tiles beside removed ones, available moves, pairs in
// rotation, removal and undo, the shuffle, and removed tiles under a point.
// Free and visible tiles and hit-testing among tiles laid by hand are in
// TileIsFreeTest, TileIsVisibleTest and FindTileAtPointTest.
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

// Tests QVBoard's rules on boards laid tile by tile with HandBoard or dealt whole with DealtBoard:
// counting free and open tiles, finding a tile's partners, rotating through hint pairs with
// matchExists, removing and undoing pairs on the undo stack, shuffling, and finding removed tiles
// under a point. HandBoard hands out slots in the order tiles are placed, so the slot numbers in
// the expectations follow each test's placement order. The shuffle tests compare BoardSnapshot
// values taken before and after. These snapshots check that only the group and face at each slot
// move, while positions, presence and removal times stay.
TEST(QVBoardRules, TileIsFreeAbsentNeighboursNeitherCoverNorClose)
{
    HandBoard h;
    QVTile* subject = h.place(4, 4, 0);
    h.place(4, 4, 1)->present = false;
    h.place(2, 4, 0);
    h.place(6, 4, 0)->present = false;
    EXPECT_TRUE(h.board.tileIsFree(subject));
}

// --- Counting -------------------------------------------------------------------

TEST(QVBoardRules, CountFreeTilesEachGroupAddsHalfItsFreeTilesRoundedDown)
{
    // Four tiles of group 0 in a spaced row; the first `covered` of them each
    // carry a tile of a group of its own on top.
    for (int covered = 0; covered <= 4; ++covered) {
        // A fresh board for each count of covered tiles, so no tile or count carries over from the
        // previous round.
        HandBoard h;
        for (int i = 0; i < 4; ++i)
            h.place(10 * i, 0, 0, 0);
        // Each covering tile sits at z 1 in a group of its own, 10 + i. It is free, but alone in
        // its group, so it adds 1 / 2 = 0 pairs.
        for (int i = 0; i < covered; ++i)
            h.place(10 * i, 0, 1, 10 + i);
        const int freeOfGroup = 4 - covered;
        // For example, covered = 1 leaves three free tiles of group 0, giving 3 / 2 = 1. With
        // covered = 4 none are free, giving 0.
        EXPECT_EQ(h.board.countFreeTiles(), freeOfGroup / 2) << covered << " covered";
        // The open count stays 4 whatever the value of covered: each covered group-0 tile is
        // replaced in the count by the free tile on top of it.
        EXPECT_EQ(h.board.countOpenTiles(), 4) << covered << " covered";
    }
}

TEST(QVBoardRules, CountFreeTilesAddsUpOverGroupsAndSkipsRemovedTiles)
{
    HandBoard h;
    // Group 1 has two free tiles (1 pair), group 2 has three (3 / 2 = 1), and group 3 has one (0),
    // for 1 + 1.
    h.placeAll({{0, 0, 0, 1}, {10, 0, 0, 1}, {20, 0, 0, 2}, {30, 0, 0, 2}, {40, 0, 0, 2}, {50, 0, 0, 3}});
    EXPECT_EQ(h.board.countFreeTiles(), 1 + 1);
    // Marking slot 1 absent leaves group 1 with a single tile, so that group drops to 0. The
    // absent tile also leaves the open count, giving 5.
    h.board.tiles[1].present = false;
    EXPECT_EQ(h.board.countFreeTiles(), 1);
    EXPECT_EQ(h.board.countOpenTiles(), 5);
}

TEST(QVBoardRules, FindAllMatchingTilesTheOtherPresentTilesOfTheGroupInSlotOrder)
{
    HandBoard h;
    QVTile* a = h.place(0, 0, 0, 3);
    h.place(10, 0, 0, 4);
    QVTile* b = h.place(20, 0, 0, 3);
    h.place(30, 0, 0, 3)->present = false;
    QVTile* c = h.place(40, 0, 0, 3);
    // The array is prefilled with a, so the expectations show which entries the call actually
    // writes, including the null after the last partner.
    QVTile* out[3] = {a, a, a};
    ASSERT_EQ(h.board.findAllMatchingTiles(b, out), 2);
    EXPECT_EQ(out[0], a);
    EXPECT_EQ(out[1], c);
    EXPECT_EQ(out[2], nullptr);
}

TEST(QVBoardRules, FindMatchingFreeTileScansOnFromTheStartAndWraps)
{
    HandBoard h;
    QVTile* a = h.place(0, 0, 0, 5);   // slot 0
    h.place(10, 0, 0, 6);              // slot 1
    QVTile* b = h.place(20, 0, 0, 5);  // slot 2
    h.place(30, 0, 0, 5);              // slot 3, covered:
    h.place(30, 0, 1, 7);              // slot 4
    QVTile* c = h.place(40, 0, 0, 5);  // slot 5
    // Starting at 99, so each later check shows the call wrote the index it found.
    int index = 99;
    // The scan starts at slot 2 and passes over slot 3, which is covered by slot 4, reaching the
    // free partner at slot 5.
    EXPECT_EQ(h.board.findMatchingFreeTile(b, &index, 2), c);
    EXPECT_EQ(index, 5);
    // Nothing free of group 5 lies after slot 5, so the scan goes round to slot 0.
    EXPECT_EQ(h.board.findMatchingFreeTile(c, &index, 5), a) << "wraps past slot 143";
    EXPECT_EQ(index, 0);
    // The third argument, not the subject's own slot, sets where the scan starts. From slot 3 the
    // first free partner is slot 5.
    EXPECT_EQ(h.board.findMatchingFreeTile(a, &index, 3), c);
    EXPECT_EQ(index, 5);

    HandBoard lone;
    QVTile* only = lone.place(0, 0, 0, 5);
    lone.place(2, 0, 0, 6);
    // The tile at x 4 has neighbours at 2 and 6, so it is not free. It is the only other tile of
    // group 5, which leaves no free partner.
    lone.place(4, 0, 0, 5); // its partner, closed in on both sides
    lone.place(6, 0, 0, 6);
    EXPECT_EQ(lone.board.findMatchingFreeTile(only, &index, 0), nullptr);
    // With no partner the index comes back as -1.
    EXPECT_EQ(index, -1);
}

// --- Pairs in rotation ------------------------------------------------------------

TEST(QVBoardRules, MatchExistsSuccessiveHintsRotateThroughThePairs)
{
    // Three groups of two free tiles: pairs (0,3), (1,4), (2,5) in that order.
    HandBoard h;
    h.placeAll({{0, 0, 0, 0}, {10, 0, 0, 1}, {20, 0, 0, 2}, {30, 0, 0, 0}, {40, 0, 0, 1}, {50, 0, 0, 2}});
    ASSERT_EQ(h.board.countFreeTiles(), 3);
    // The pairs do not come in group order. k and k + 3 give the same pair, so the rotation has a
    // period of three, one per free pair counted.
    const std::pair<int, int> expected[] = {{0, 3}, {2, 5}, {1, 4}, {0, 3}, {2, 5}};
    for (int k = 0; k < 5; ++k) {
        QVTile* first = nullptr;
        QVTile* second = nullptr;
        ASSERT_TRUE(h.board.matchExists(&first, &second, k)) << k;
        EXPECT_EQ(h.slotOf(first), expected[k].first) << "k = " << k;
        EXPECT_EQ(h.slotOf(second), expected[k].second) << "k = " << k;
    }
    // Null outputs are accepted, so the call can be used as a plain yes or no test.
    EXPECT_TRUE(h.board.matchExists(nullptr, nullptr, 1)) << "nowhere to put the pair is fine";
}

TEST(QVBoardRules, MatchExistsAGroupOfFourFreeTilesOffersOnlyItsFirstTwoPairs)
{
    // N = 2 but three chained pairs (0,1), (1,2), (2,3): the third never comes.
    HandBoard h;
    // Four free tiles of one group count as 4 / 2 = 2, so k only ever chooses between the first
    // two pairs.
    h.placeAll({{0, 0, 0, 8}, {10, 0, 0, 8}, {20, 0, 0, 8}, {30, 0, 0, 8}});
    ASSERT_EQ(h.board.countFreeTiles(), 2);
    const std::pair<int, int> expected[] = {{0, 1}, {1, 2}, {0, 1}, {1, 2}};
    for (int k = 0; k < 4; ++k) {
        QVTile* first = nullptr;
        QVTile* second = nullptr;
        ASSERT_TRUE(h.board.matchExists(&first, &second, k));
        EXPECT_EQ(h.slotOf(first), expected[k].first) << "k = " << k;
        EXPECT_EQ(h.slotOf(second), expected[k].second) << "k = " << k;
    }
}

TEST(QVBoardRules, MatchExistsWithoutAFreePairLeavesTheOutputsAlone)
{
    HandBoard h;
    h.place(0, 0, 0, 1);
    h.place(10, 0, 0, 1);
    h.place(10, 0, 1, 2); // covers the partner
    // Slot 100 is never placed on this board. Its address serves only as a marker that must come
    // back unchanged.
    QVTile* sentinel = &h.board.tiles[100];
    QVTile* first = sentinel;
    QVTile* second = sentinel;
    EXPECT_FALSE(h.board.matchExists(&first, &second, 0));
    EXPECT_EQ(first, sentinel);
    EXPECT_EQ(second, sentinel);

    HandBoard empty;
    EXPECT_FALSE(empty.board.matchExists(&first, &second, 3));
    EXPECT_EQ(first, sentinel);
}

// --- Removal and undo -------------------------------------------------------------

// The dealt board's tiles by group, in slot order.
std::map<int32_t, std::vector<QVTile*>> byGroup(QVBoard& b)
{
    // The map orders groups by number. A dealt board gives each group four tiles, which the loop
    // below takes as two pairs.
    std::map<int32_t, std::vector<QVTile*>> groups;
    for (QVTile& t : b.tiles)
        groups[t.matchGroup].push_back(&t);
    return groups;
}

TEST(QVBoardRules, RemoveTilesSeventyTwoPairsEmptyTheBoardAndFillTheUndoStack)
{
    DealtBoard t;
    ASSERT_TRUE(t.deal(31));
    QVBoard& b = t.board;
    std::vector<std::pair<QVTile*, QVTile*>> removed;
    uint32_t clock = 1000;
    for (auto& g : byGroup(b)) {
        for (int i = 0; i < 4; i += 2) {
            QVTile* x = g.second[i];
            QVTile* y = g.second[i + 1];
            // Each removal is stamped with a different clock value, which lands in removedAt.low
            // and is checked on the next lines.
            b.removeTiles(x, y, MvTime{clock, 0});
            removed.emplace_back(x, y);
            ASSERT_FALSE(x->present);
            ASSERT_FALSE(y->present);
            ASSERT_EQ(x->removedAt.low, clock);
            ASSERT_EQ(y->removedAt.low, clock);
            ASSERT_EQ(b.undoTop, static_cast<int>(removed.size()) - 1);
            ASSERT_EQ(b.undoStack[b.undoTop].first, x);
            ASSERT_EQ(b.undoStack[b.undoTop].second, y);
            ASSERT_EQ(b.tilesLeft, 144 - 2 * static_cast<int>(removed.size()));
            // After each removal, availableMatches is kept equal to a fresh count of free pairs.
            ASSERT_EQ(b.availableMatches, b.countFreeTiles());
            clock += 10;
        }
    }
    ASSERT_EQ(removed.size(), 72u);
    EXPECT_EQ(b.undoTop, 71);
    EXPECT_EQ(b.tilesLeft, 0);
    EXPECT_EQ(b.availableMatches, 0);
    EXPECT_FALSE(b.matchExists(nullptr, nullptr, 0));

    // A 73rd pair would run past the stack: refused, nothing changes.
    {
        DiagnosticRecorder diagnostics;
        // Tiles 0 and 1 are already gone. The call is refused because the stack holds only 72
        // pairs, and the board stays as it was.
        b.removeTiles(&b.tiles[0], &b.tiles[1], MvTime{99999, 0});
        EXPECT_EQ(diagnostics.count("QVBoard::removeTiles - undo stack full"), 1);
        EXPECT_EQ(b.undoTop, 71);
        EXPECT_EQ(b.tilesLeft, 0);
        EXPECT_NE(b.tiles[0].removedAt.low, 99999u);
    }

    QVTile* first = nullptr;
    QVTile* second = nullptr;
    b.undoLastMatch(&first, &second);
    EXPECT_EQ(first, removed.back().first);
    EXPECT_EQ(second, removed.back().second);
    EXPECT_TRUE(first->present);
    EXPECT_TRUE(second->present);
    // The undo puts the tiles back without resetting removedAt. The clock had been advanced by 10
    // after the last removal, so the value is clock - 10.
    EXPECT_EQ(first->removedAt.low, clock - 10) << "a running fade runs out by itself";
    EXPECT_EQ(b.tilesLeft, 2);
    EXPECT_EQ(b.availableMatches, 1) << "two tiles of one group alone on the board";
    EXPECT_EQ(b.undoTop, 70);

    // Undo all the way back.
    for (int i = 70; i >= 0; --i) {
        b.undoLastMatch(&first, &second);
        ASSERT_EQ(first, removed[i].first);
        ASSERT_EQ(second, removed[i].second);
    }
    EXPECT_EQ(b.tilesLeft, 144);
    EXPECT_EQ(b.undoTop, -1);
    EXPECT_EQ(b.availableMatches, b.countFreeTiles());
}

TEST(QVBoardRules, RemoveTilesClearsTheSelection)
{
    HandBoard h;
    QVTile* a = h.place(0, 0, 0, 1);
    QVTile* b = h.place(10, 0, 0, 1);
    h.place(20, 0, 0, 2);
    h.place(30, 0, 0, 2);
    a->selected = true;
    h.board.selectedTile = a;
    h.board.removeTiles(b, a, MvTime{5, 0});
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(h.board.selectedTile, nullptr);
    EXPECT_EQ(h.board.tilesLeft, 2);
    EXPECT_EQ(h.board.availableMatches, 1);
    EXPECT_EQ(h.board.undoStack[0].first, b) << "the pair is kept in the order given";

    DiagnosticRecorder diagnostics;
    h.board.removeTiles(nullptr, a, MvTime{6, 0});
    EXPECT_EQ(diagnostics.count("QVBoard::removeTiles - null tile"), 1);
    EXPECT_EQ(h.board.undoTop, 0);
}

TEST(QVBoardRules, UndoLastMatchAnEmptyStackYieldsTwoNullsAndChangesNothing)
{
    DealtBoard t;
    ASSERT_TRUE(t.deal(8));
    QVBoard& b = t.board;
    // A value no board would reach, so the check below shows that an empty undo does not recount.
    b.availableMatches = 77; // not recounted
    QVTile* first = &b.tiles[0];
    QVTile* second = &b.tiles[1];
    b.undoLastMatch(&first, &second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(b.tilesLeft, 144);
    EXPECT_EQ(b.availableMatches, 77);
    EXPECT_EQ(b.undoTop, -1);
}

// --- The shuffle ------------------------------------------------------------------

struct BoardSnapshot {
    std::vector<int32_t> groups; // sorted: the multiset of groups on the board
    std::vector<std::pair<int32_t, int32_t>> pairs; // sorted (group, face) pairs
    // Holds x, y, z for every slot, absent or present, so any tile that moves shows up.
    std::vector<int32_t> positions;
    std::vector<bool> present;
    std::vector<uint64_t> removedAt;
};

BoardSnapshot snapshot(const QVBoard& b)
{
    BoardSnapshot s;
    for (const QVTile& t : b.tiles) {
        if (t.present) {
            s.groups.push_back(t.matchGroup);
            s.pairs.emplace_back(t.matchGroup, t.face);
        }
        // Positions, presence and removal times are recorded for all slots. Groups and faces are
        // recorded only for present tiles.
        s.positions.insert(s.positions.end(), {t.x, t.y, t.z});
        s.present.push_back(t.present);
        s.removedAt.push_back(t.removedAt.getTime64());
    }
    std::sort(s.groups.begin(), s.groups.end());
    std::sort(s.pairs.begin(), s.pairs.end());
    return s;
}

// A shuffle may only reassign (group, face) pairs among present slots. The pairs are compared as a
// sorted list, so where each pair ends up does not matter.
void expectOnlyGroupsAndFacesMoved(const BoardSnapshot& before, const BoardSnapshot& after)
{
    EXPECT_EQ(before.pairs, after.pairs) << "groups travel with their faces";
    EXPECT_EQ(before.positions, after.positions);
    EXPECT_EQ(before.present, after.present);
    EXPECT_EQ(before.removedAt, after.removedAt);
}

TEST(QVBoardRules, ShuffleTilesTwoTilesLeftOneOnTheOtherStopsWithoutAPair)
{
    HandBoard h;
    h.place(4, 4, 0, 9);
    h.place(4, 4, 1, 9);
    // A made-up undo entry and stale move count, so the test can show that the shuffle resets
    // both.
    h.board.undoTop = 0;
    h.board.undoStack[0] = {&h.board.tiles[5], &h.board.tiles[6]};
    h.board.availableMatches = 5;
    const BoardSnapshot before = snapshot(h.board);
    // With one tile on top of the other, only the top one is open. No arrangement gives a free
    // pair, yet the shuffle must still return.
    h.board.shuffleTiles();
    expectOnlyGroupsAndFacesMoved(before, snapshot(h.board));
    EXPECT_EQ(h.board.availableMatches, 0);
    EXPECT_EQ(h.board.undoTop, -1);
    EXPECT_EQ(h.board.undoStack[0].first, nullptr);
}

TEST(QVBoardRules, ShuffleTilesTwoTilesLeftSideBySideFormAPair)
{
    HandBoard h;
    h.place(4, 4, 0, 9);
    h.place(6, 4, 0, 9);
    h.board.shuffleTiles();
    EXPECT_EQ(h.board.availableMatches, 1);
    EXPECT_TRUE(h.board.matchExists(nullptr, nullptr, 0));
}

// A row of ten tiles: only the two ends are open, and they start in
// different groups (A B C D E A B C D E).
void placeRow(HandBoard* h)
{
    // An x step of 2 puts the tiles edge to edge, so every tile except the two ends has neighbours
    // on both sides.
    for (int i = 0; i < 10; ++i)
        h->place(2 * i, 0, 0, i % 5);
}

TEST(QVBoardRules, ShuffleTilesRepeatsUntilTheOpenTilesMakeAPair)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        HandBoard h;
        h.rng.seedRNG(seed);
        placeRow(&h);
        ASSERT_EQ(h.board.countOpenTiles(), 2);
        ASSERT_EQ(h.board.countFreeTiles(), 0);
        const BoardSnapshot before = snapshot(h.board);
        h.board.shuffleTiles();
        expectOnlyGroupsAndFacesMoved(before, snapshot(h.board));
        EXPECT_EQ(h.board.availableMatches, 1) << seed;
        // The two ends, slots 0 and 9, are the only open tiles, so the pair found must be made of
        // them.
        EXPECT_EQ(h.board.tiles[0].matchGroup, h.board.tiles[9].matchGroup) << seed;
    }
}

TEST(QVBoardRules, ShuffleTilesAFullBoardEndsWithAPairAndKeepsItsTiles)
{
    DealtBoard t;
    ASSERT_TRUE(t.deal(17));
    // A nonzero removal time on a present tile, to check that the shuffle leaves removal times
    // alone.
    t.board.tiles[0].removedAt = MvTime{123, 0};
    const BoardSnapshot before = snapshot(t.board);
    t.board.shuffleTiles();
    expectOnlyGroupsAndFacesMoved(before, snapshot(t.board));
    EXPECT_GT(t.board.availableMatches, 0);
    EXPECT_EQ(t.board.availableMatches, t.board.countFreeTiles());
}

TEST(QVBoardRules, ShuffleTilesEndsWhateverTheGenerator)
{
    // A generator stuck on one value, and boards the rules never produce
    // (one tile, no tiles): the shuffle still returns.
    for (uint32_t value : {0u, 5u, 143u}) {
        HandBoard h;
        FixedRNG stuck(value);
        h.board.setRandomNumberGenerator(&stuck);
        placeRow(&h);
        const BoardSnapshot before = snapshot(h.board);
        h.board.shuffleTiles();
        expectOnlyGroupsAndFacesMoved(before, snapshot(h.board));
        EXPECT_EQ(h.board.availableMatches, h.board.countFreeTiles());
    }
    HandBoard one;
    one.place(0, 0, 0, 3);
    one.board.shuffleTiles();
    // A lone tile has nothing to swap with, so it keeps its group.
    EXPECT_EQ(one.board.tiles[0].matchGroup, 3);
    HandBoard none;
    none.board.shuffleTiles();
    EXPECT_EQ(none.board.availableMatches, 0);
}

TEST(QVBoardRules, FindTileAtPointRemovedTilesOnlyWhenAskedFor)
{
    HandBoard h;
    h.place(0, 0, 0)->present = false;
    // The point lies on the absent tile at slot 0. With true, the absent tile is skipped and
    // nothing is found; with false, it is returned.
    EXPECT_EQ(h.board.m_findTileAtPoint(HScreenPoint{150, 50}, true), nullptr);
    EXPECT_EQ(h.board.m_findTileAtPoint(HScreenPoint{150, 50}, false), &h.board.tiles[0]);
}

} // namespace
