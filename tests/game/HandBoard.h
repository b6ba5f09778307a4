// Boards laid by hand for the rules' tests: tiles placed in slot order (the
// slots left over are not present), and the cases that place neighbours
// around one subject tile.
#pragma once

#include "game/QVBoard.h"

#include "engine/core/HMersenneTwisterRNG.h"
#include "tests/support/TestLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct Place {
    int32_t x, y, z;
    int32_t group;
};

// A board whose tiles are placed by hand, in slot order; the slots left over
// are not present.
class HandBoard {
public:
    HandBoard() { rng.seedRNG(4242); board.setRandomNumberGenerator(&rng); }

    // A tile of the group (its face the same number) in the next slot.
    QVTile* place(int32_t x, int32_t y, int32_t z, int32_t group = 0)
    {
        return TestLayout::placeTile(board, m_iNext++, x, y, z, group);
    }
    void placeAll(const std::vector<Place>& places)
    {
        for (const Place& p : places)
            place(p.x, p.y, p.z, p.group);
    }
    int slotOf(const QVTile* t) const { return t ? static_cast<int>(t - board.tiles) : -1; }

    HMersenneTwisterRNG rng;
    QVBoard board;

private:
    int m_iNext = 0;
};

struct NeighbourCase {
    const char* name;
    std::vector<Place> neighbours; // around the subject at (4, 4, 0)
    bool expected;
};

inline std::string caseName(const testing::TestParamInfo<NeighbourCase>& info)
{
    return info.param.name;
}
