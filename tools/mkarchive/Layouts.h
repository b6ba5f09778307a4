// The layouts' tile positions, read from the maps drawn in Layouts.cpp. Their
// files, titles and order are the catalogue's (game/LayoutCatalogue.h);
// other art (the layout previews and titles) takes them from there.
#pragma once

#include "game/LayoutCatalogue.h"
#include "tools/mkarchive/AssetSet.h"

#include <vector>

namespace mkarchive {

constexpr int32_t kLayoutCount = catalogue::kLayoutCount;

// The 144 positions of layout `index` in file order, or an empty vector
// (after printing why) when its drawing breaks a rule of the board.
std::vector<TilePos> layoutPositions(int32_t index);

} // namespace mkarchive
