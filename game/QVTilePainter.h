// What the board's drawing walk draws with: the game implements it (one tile
// with its shadows, and the hover outline). The board library knows nothing
// of the display, so it reaches the game through this interface.
#pragma once

#include "engine/core/HScreenRect.h"
#include "game/ScreenGeometry.h"

struct QVTile;

class QVTilePainter {
public:
    virtual ~QVTilePainter() = default;

    // One tile in one of its looks (geo::TileLook) with its shadows,
    // touching nothing outside clip: the look's cell x alpha over what is
    // there x tint, all 0..1 (alpha 1 and tint 0 copy the cell; alpha a and
    // tint 1 - a fade it in over what is there); shadow is the shadows'
    // strength.
    virtual void m_drawTile(const QVTile& tile, const HScreenRect& clip, geo::TileLook look, float shadow, float alpha,
                            float tint) = 0;
    // The hover outline within the tile's face: green when free, else red.
    virtual void m_drawTileOutline(const QVTile& tile, const HScreenRect& clip, bool free) = 0;
};
