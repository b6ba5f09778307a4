// The table tops (520 x 480, drawn at (120, 0) behind the board), in the
// order of the table-top option (game/LookCatalogue.h), for other art that
// shows a board on one.
#pragma once

#include "game/LookCatalogue.h"
#include "tools/mkarchive/Image.h"

#include <cstdint>

namespace mkarchive {

constexpr int32_t kTableTopCount = catalogue::kTableTopCount;
constexpr int32_t kTableTopW = 520;
constexpr int32_t kTableTopH = 480;

// Table top `option` (an index of the catalogue), opaque; other sizes give the same surface over a
// larger or smaller area (for pictures of boards outside the game's screen).
Image tableTopImage(int32_t option, int32_t w = kTableTopW, int32_t h = kTableTopH);

} // namespace mkarchive
