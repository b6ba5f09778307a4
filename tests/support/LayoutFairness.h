// How fair a layout of the build's archive is, and how much it asks of a
// player: boards dealt from a run of seeds through the game's own deal
// (ArchiveBoard), each searched by the test support's solver for a
// clearing order without a shuffle (BoardSolver, every face seen) and
// counted by what the search found: a clearing order, a proof that there is
// none, or neither within its budget; and each played to its end by two
// players who never look ahead (BoardSolver's careless and greedy plays) and
// by a careful one who sees what the screen shows (its sighted play),
// counted by the boards they cleared.
#pragma once

#include "tests/support/ArchiveBoard.h"

#include <cstdint>

class LayoutFairness {
public:
    struct Tally {
        int32_t deals = 0;
        int32_t cleared = 0;
        int32_t unwinnable = 0;
        int32_t undecided = 0;
        // The careless player's plays (so many a deal) and those it cleared.
        int32_t carelessPlays = 0;
        int32_t carelessCleared = 0;
        // The deals the greedy player cleared (one play a deal: it has no
        // choice to make).
        int32_t greedyCleared = 0;
        // The deals the sighted player cleared (one play a deal, its
        // guesses seeded by the deal's seed).
        int32_t sightedCleared = 0;
    };

    // Deals layout `layout` (an index of game/LayoutCatalogue.h) with the
    // seeds first, first + 1, ..., searches each board within `budget`
    // positions and plays it `plays` times carelessly, once greedily and once
    // sightedly, on `threads` threads (the deals
    // themselves one after the other, as the archive is one). A deal that
    // fails counts as neither cleared nor proven, and as played and lost.
    // A budget of 0 leaves the search out (every deal undecided), for a
    // measure of the players alone.
    static Tally s_measure(ArchiveBoard& archive, int32_t layout, uint32_t first, int32_t deals, int32_t budget,
                           int32_t plays, int32_t threads = 1);

    // Percentages of the tally, 0 for an empty one.
    static double s_percent(int32_t part, int32_t whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }
};
