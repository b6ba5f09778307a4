// The fixture of the board solver's tests: the archive's boards mirrored,
// and moves played through the board's own rules.
#pragma once

#include "tests/support/ArchiveBoard.h"
#include "tests/support/BoardInvariants.h"
#include "tests/support/BoardSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Plays the moves on the board through its rules; false at the first pair
// that is not two free, present tiles of one group.
inline bool playable(QVBoard& board, const std::vector<BoardSolver::Move>& moves)
{
    for (const BoardSolver::Move& m : moves) {
        const std::vector<BoardSolver::Move> legal = BoardInvariants::s_freePairs(board);
        if (std::find(legal.begin(), legal.end(), m) == legal.end())
            return false;
        board.removeTiles(&board.tiles[m.first], &board.tiles[m.second], MvTime{0, 0});
    }
    return true;
}

class BoardSolverTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mirror.ok()) << ArchiveBoard::s_archivePath(); }
    ArchiveBoard mirror;
};
