// The build of a layout as a heap, from its positions alone: how far its
// stacks step up from each other, and where it breaks the rules that keep
// it a heap of whole tiles. A stack is what stands on one cell (half a tile
// square) of the table, as high as its top tile's layer plus one; two stacks
// touch when their cells share a side.
//
// The rules: every tile above the table lies exactly on one tile of the
// layer below, or across four (a crowning tile, half a tile off both ways
// from each); a stack is at most one layer higher than any stack it touches;
// and a row is whole or parted by a gap of at least a whole tile (a tile
// half a tile away closes no side, but shows a crack).
#pragma once

#include "game/TilePosition.h"

#include <cstdint>
#include <string>
#include <vector>

class LayoutShape {
public:
    // The largest difference in height between two touching stacks.
    static int32_t s_largestStep(const std::vector<TilePosition>& tiles);
    // One line for each break of the rules, empty when there is none.
    static std::vector<std::string> s_faults(const std::vector<TilePosition>& tiles);
};
