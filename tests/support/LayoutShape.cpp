// Steps between stacks and the rules of a heap.
#include "tests/support/LayoutShape.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

namespace {

using Cell = std::pair<int32_t, int32_t>;

// The height of every stack: the highest layer covering the cell, plus one.
std::map<Cell, int32_t> heights(const std::vector<TilePosition>& tiles)
{
    std::map<Cell, int32_t> h;
    for (const TilePosition& t : tiles) {
        for (int32_t dy = 0; dy < 2; ++dy) {
            for (int32_t dx = 0; dx < 2; ++dx) {
                int32_t& top = h[Cell(t.x + dx, t.y + dy)];
                top = std::max(top, t.z + 1);
            }
        }
    }
    return h;
}

std::string where(const TilePosition& t)
{
    return std::to_string(t.x) + "," + std::to_string(t.y) + "," + std::to_string(t.z);
}

} // namespace

int32_t LayoutShape::s_largestStep(const std::vector<TilePosition>& tiles)
{
    const std::map<Cell, int32_t> h = heights(tiles);
    int32_t largest = 0;
    for (const auto& [cell, height] : h) {
        // The neighbour to the right and the one below: every touching
        // pair once.
        for (const Cell& next : {Cell(cell.first + 1, cell.second), Cell(cell.first, cell.second + 1)}) {
            const auto it = h.find(next);
            if (it != h.end())
                largest = std::max(largest, std::abs(it->second - height));
        }
    }
    return largest;
}

std::vector<std::string> LayoutShape::s_faults(const std::vector<TilePosition>& tiles)
{
    std::vector<std::string> faults;
    for (const TilePosition& t : tiles) {
        // What it lies on: the tiles of the layer below that it overlaps.
        if (t.z > 0) {
            int32_t under = 0;
            int32_t straight = 0;
            int32_t across = 0;
            for (const TilePosition& u : tiles) {
                const int32_t dx = u.x - t.x;
                const int32_t dy = u.y - t.y;
                if (u.z != t.z - 1 || std::abs(dx) > 1 || std::abs(dy) > 1)
                    continue;
                ++under;
                straight += dx == 0 && dy == 0 ? 1 : 0;
                across += std::abs(dx) == 1 && std::abs(dy) == 1 ? 1 : 0;
            }
            if (!(under == 1 && straight == 1) && !(under == 4 && across == 4))
                faults.push_back("tile " + where(t) + " lies on " + std::to_string(under) +
                                 " tiles, neither squarely on one nor across four");
        }
        // The next tile along its row on its layer, rightwards.
        for (const TilePosition& u : tiles) {
            if (u.z == t.z && u.x - t.x == 3 && std::abs(u.y - t.y) <= 1)
                faults.push_back("tiles " + where(t) + " and " + where(u) + " are half a tile apart");
        }
    }
    const int32_t step = s_largestStep(tiles);
    if (step > 1)
        faults.push_back("a stack stands " + std::to_string(step) + " layers above one it touches");
    return faults;
}
