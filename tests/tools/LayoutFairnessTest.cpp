// Every layout of the archive is fair and asks for a plan. On a fixed sample
// of seeded deals per layout, through the game's own deal:
// - the test support's solver (every face seen) finds a clearing order for
//   at least 80 % of them and proves at most 5 % dead (its search ran out
//   of moves on every line): deals can usually be cleared without a
//   shuffle, and seldom cannot be cleared at all. An upper tile set half a
//   tile off lies on four below it, and through them on a widening cone of
//   tiles, none of which can ever be free together with it, so a group of
//   four can be dead from the deal on; wide upper layers on long rows do
//   the same over many pairs;
// - a careless player (any free pair, uniformly, never looking ahead)
//   clears at most 15 % of its plays, and a greedy one (a group wholly
//   free, else the pair that frees most) at most 40 % of the deals: long
//   rows that open only at their ends, and tiles lying on their partners,
//   punish play without a plan;
// - a careful player who sees only what the screen shows (BoardSolver's
//   sighted play) clears, on a larger sample of deals, at least three
//   quarters as many as on Classic, the traditional layout: no layout is
//   much harder than Classic for a player who cannot see under the tiles.
// The figures over 200 deals of each layout are in the README
// (build/bin/qv_layout_fairness).
#include "tests/support/ArchiveBoard.h"
#include "tests/support/LayoutFairness.h"

#include "game/QVBoard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The sample: seeds, the positions the solver may search per deal, and the
// careless player's plays per deal.
constexpr uint32_t kFirstSeed = 5001;
constexpr int32_t kDeals = 40;
constexpr int32_t kBudget = 20000;
constexpr int32_t kCarelessPlays = 10;
// The careful player's sample: its figures are smaller than the solver's,
// and so are compared over more deals.
constexpr int32_t kSightedDeals = 60;

// The bounds, in per cent.
constexpr int32_t kMostDead = 5;
constexpr int32_t kFewestCleared = 80;
constexpr int32_t kMostClearedCarelessly = 15;
constexpr int32_t kMostClearedGreedily = 40;
// The careful player's deals cleared against Classic's, as a fraction.
constexpr int32_t kSightedShare = 3;
constexpr int32_t kSightedOf = 4;

class LayoutFairnessTest : public testing::TestWithParam<int32_t> {};

TEST_P(LayoutFairnessTest, DealsAreUsuallyClearedSeldomDeadAndRarelyClearedWithoutAPlan)
{
    ArchiveBoard archive;
    ASSERT_TRUE(archive.ok()) << ArchiveBoard::s_archivePath();
    const char* name = QVBoard::s_akpLayouts[GetParam()];
    const LayoutFairness::Tally t =
        LayoutFairness::s_measure(archive, GetParam(), kFirstSeed, kDeals, kBudget, kCarelessPlays);
    EXPECT_LE(t.unwinnable * 100, kMostDead * t.deals)
        << name << ": " << t.unwinnable << " of " << t.deals << " deals cannot be cleared";
    EXPECT_GE(t.cleared * 100, kFewestCleared * t.deals) << name << ": only " << t.cleared << " of " << t.deals
                                                         << " deals cleared (" << t.unwinnable << " dead, "
                                                         << t.undecided << " undecided)";
    EXPECT_LE(t.carelessCleared * 100, kMostClearedCarelessly * t.carelessPlays)
        << name << ": careless play cleared " << t.carelessCleared << " of " << t.carelessPlays << " plays";
    EXPECT_LE(t.greedyCleared * 100, kMostClearedGreedily * t.deals)
        << name << ": greedy play cleared " << t.greedyCleared << " of " << t.deals << " deals";
}

TEST_P(LayoutFairnessTest, ACarefulPlayerClearsItNearlyAsOftenAsClassic)
{
    ArchiveBoard archive;
    ASSERT_TRUE(archive.ok()) << ArchiveBoard::s_archivePath();
    const int32_t classic = 0;
    const LayoutFairness::Tally t = LayoutFairness::s_measure(archive, GetParam(), kFirstSeed, kSightedDeals, 0, 0);
    const LayoutFairness::Tally c = LayoutFairness::s_measure(archive, classic, kFirstSeed, kSightedDeals, 0, 0);
    ASSERT_GT(c.sightedCleared, 0) << "the careful player clears some of Classic's deals";
    EXPECT_GE(t.sightedCleared * kSightedOf, c.sightedCleared * kSightedShare)
        << QVBoard::s_akpLayouts[GetParam()] << ": the careful player cleared " << t.sightedCleared << " of "
        << t.deals << " deals, on Classic " << c.sightedCleared;
}

std::string layoutName(const testing::TestParamInfo<int32_t>& info)
{
    return ArchiveBoard::s_layoutName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Archive, LayoutFairnessTest, testing::Range(0, QVBoard::kLayoutCount), layoutName);

} // namespace
