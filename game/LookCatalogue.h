// The tile sets and the table tops the player chooses from, in the order of
// their options: each one's art in the resource archive and the preview that
// the start screen shows for it. The game loads the chosen one's art when a
// board starts; the archive generator draws each (its drawing is chosen by
// the same index: tools/mkarchive/TileStyle.h, TableTops.cpp); the tests
// read both. Only constants, no engine types.
//
// Like the layouts, they are only ever appended: the options "TileSet" and
// "Background" are stored as indexes.
#pragma once

#include <cstdint>

// One row a tile set: its sheet, its preview.
#define QV_TILE_SET_CATALOGUE(ROW)                                        \
    ROW("art/tileset_1.tga", "art/preview_tile_1.tga")                    \
    ROW("art/tileset_2.tga", "art/preview_tile_2.tga")                    \
    ROW("art/tileset_tovani.tga", "art/preview_tile_tovani.tga")          \
    ROW("art/tileset_3.tga", "art/preview_tile_3.tga")                    \
    ROW("art/tileset_4.tga", "art/preview_tile_4.tga")                    \
    ROW("art/tileset_5.tga", "art/preview_tile_5.tga")                    \
    ROW("art/tileset_6.tga", "art/preview_tile_6.tga")                    \
    ROW("art/tileset_7.tga", "art/preview_tile_7.tga")                    \
    ROW("art/tileset_8.tga", "art/preview_tile_8.tga")

// One row a table top: its picture, its preview.
#define QV_TABLE_TOP_CATALOGUE(ROW)                                       \
    ROW("art/arena10_qz.jpg", "art/preview_background_10.jpg")            \
    ROW("art/arena1_qz.jpg", "art/preview_background_1.jpg")              \
    ROW("art/arena2_qz.jpg", "art/preview_background_2.jpg")              \
    ROW("art/arena3_qz.jpg", "art/preview_background_3.jpg")              \
    ROW("art/arena4_qz.jpg", "art/preview_background_4.jpg")              \
    ROW("art/arena5_qz.jpg", "art/preview_background_5.jpg")              \
    ROW("art/arena6_qz.jpg", "art/preview_background_6.jpg")              \
    ROW("art/arena7_qz.jpg", "art/preview_background_7.jpg")              \
    ROW("art/arena8_qz.jpg", "art/preview_background_8.jpg")              \
    ROW("art/arena9_qz.jpg", "art/preview_background_9.jpg")

// Expands a row to its art or to its preview alone, for arrays of names.
#define QV_LOOK_ART(art, preview) art,
#define QV_LOOK_PREVIEW(art, preview) preview,

namespace catalogue {

struct Look {
    const char* art;     // the sheet or the picture
    const char* preview; // the start screen's preview
};

#define QV_LOOK_ROW(art, preview) Look{art, preview},
inline constexpr Look kTileSets[] = {QV_TILE_SET_CATALOGUE(QV_LOOK_ROW)};
inline constexpr Look kTableTops[] = {QV_TABLE_TOP_CATALOGUE(QV_LOOK_ROW)};
#undef QV_LOOK_ROW

constexpr int32_t kTileSetCount = int32_t(sizeof(kTileSets) / sizeof(kTileSets[0]));
constexpr int32_t kTableTopCount = int32_t(sizeof(kTableTops) / sizeof(kTableTops[0]));

} // namespace catalogue
