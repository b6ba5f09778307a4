// Dealing, solving and playing a run of boards of one layout.
#include "tests/support/LayoutFairness.h"

#include "tests/support/BoardSolver.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

// Deals happen here, one after another, before any thread starts, since they all go through the
// one archive. Only the searches and plays run in parallel.
LayoutFairness::Tally LayoutFairness::s_measure(ArchiveBoard& archive, int32_t layout, uint32_t first, int32_t deals,
                                                int32_t budget, int32_t plays, int32_t threads)
{
    Tally tally;
    tally.deals = deals;
    // Counted for every deal asked for, failed ones too, so a failed deal's plays count as played
    // and lost.
    tally.carelessPlays = deals * plays;
    std::vector<BoardSolver> boards;
    std::vector<uint32_t> seeds;
    for (int32_t i = 0; i < deals; ++i) {
        const uint32_t seed = first + static_cast<uint32_t>(i);
        if (archive.deal(seed, layout)) {
            boards.emplace_back(archive.board);
            // seeds stays parallel to boards, so index i of either names the same deal.
            seeds.push_back(seed);
        } else {
            ++tally.undecided;
        }
    }
    struct Outcome {
        BoardSolver::Verdict verdict = BoardSolver::Verdict::Undecided;
        int32_t carelessCleared = 0;
        bool greedyCleared = false;
        bool sightedCleared = false;
    };
    // Each outcome is written only by the thread that claimed its index, so no lock is needed;
    // they are summed after every thread has joined.
    std::vector<Outcome> outcomes(boards.size());
    std::atomic<size_t> next{0};
    auto work = [&]() {
        std::vector<BoardSolver::Move> moves;
        // The atomic counter hands each index out exactly once; a thread stops when the index it
        // draws is past the end.
        for (size_t i = next++; i < boards.size(); i = next++) {
            Outcome& o = outcomes[i];
            // With a budget of 0 the verdict stays Undecided and is counted as undecided below.
            if (budget > 0)
                o.verdict = boards[i].solve(budget, &moves);
            // Each play of each deal draws its own moves.
            for (int32_t p = 0; p < plays; ++p)
                o.carelessCleared += boards[i].playCarelessly(seeds[i] * 1000u + static_cast<uint32_t>(p)) ? 1 : 0;
            o.greedyCleared = boards[i].playGreedily();
            o.sightedCleared = boards[i].playSightedly(seeds[i]);
        }
    };
    std::vector<std::thread> pool;
    // The calling thread is one of the workers: threads 4 starts 3 more, and 0 or 1 starts none.
    for (int32_t t = 1; t < std::max<int32_t>(threads, 1); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    for (const Outcome& o : outcomes) {
        tally.cleared += o.verdict == BoardSolver::Verdict::Cleared ? 1 : 0;
        tally.unwinnable += o.verdict == BoardSolver::Verdict::Unwinnable ? 1 : 0;
        tally.undecided += o.verdict == BoardSolver::Verdict::Undecided ? 1 : 0;
        tally.carelessCleared += o.carelessCleared;
        tally.greedyCleared += o.greedyCleared ? 1 : 0;
        tally.sightedCleared += o.sightedCleared ? 1 : 0;
    }
    return tally;
}
