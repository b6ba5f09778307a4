// The desktop icon: two tiles of the classic set drawn as vectors at every
// size, so the small ones are as sharp as cairo's filtering makes them.
#include "tools/mkarchive/DesktopIcons.h"

#include "game/ScreenGeometry.h"
#include "tools/mkarchive/AssetSet.h"
#include "tools/mkarchive/Canvas.h"
#include "tools/mkarchive/TileSets.h"

#include <cairo.h>
#include <cstdio>

namespace mkarchive {

namespace {

// The first dragon: the bottom row of the sheet holds the winds, then the
// dragons.
constexpr int32_t kIconFace = 3 * geo::kTileSheetColumns + 4;
// The back tile's offset from the front one, in tile pixels: up and right,
// as a pair lies on the table.
constexpr double kBackX = 26.0;
constexpr double kBackY = -10.0;

bool writeIcon(int32_t size, const std::string& path)
{
    Canvas canvas(size, size);
    cairo_t* cr = canvas.cr();
    const double width = geo::kTileW + kBackX;
    const double height = geo::kTileH - kBackY;
    // A margin of a sixteenth on every side, the pair centred.
    const double scale = size * (1.0 - 2.0 / 16.0) / (width > height ? width : height);
    cairo_translate(cr, (size - width * scale) / 2.0, (size - height * scale) / 2.0);
    cairo_scale(cr, scale, scale);
    for (const double dx : {kBackX, 0.0}) {
        cairo_save(cr);
        cairo_translate(cr, dx, dx > 0.0 ? 0.0 : -kBackY);
        paintTileCell(cr, 0, kIconFace);
        cairo_restore(cr);
    }
    if (!makeParentFolders(path) || cairo_surface_write_to_png(canvas.surface(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "mkarchive: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

bool writeDesktopIcons(const std::string& folder)
{
    for (const int32_t size : kDesktopIconSizes) {
        const std::string n = std::to_string(size);
        if (!writeIcon(size, folder + "/hicolor/" + n + "x" + n + "/apps/qvgame.png"))
            return false;
    }
    return true;
}

} // namespace mkarchive
