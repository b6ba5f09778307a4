// The layouts the player chooses from, in the order of the layout option:
// each one's file in the resource archive, the title that its art shows, and
// its map (drawn in tools/mkarchive/Layouts.cpp, named here). The game, the
// archive generator and the tests take the layouts, their count and the
// names of their previews and titles from this one list. Only constants, no
// engine types, so that all three include it.
//
// Layouts are only ever appended. A layout's index is its identity: the
// layout option is stored as an index ("Layout"), the best times are stored
// under keys by layout index ("HSn:<layout>x<place>", ...), the preview and
// title art are numbered by it, and each saved input of the play fuzzer picks
// its layout by index (modulo the count, so that even an appended layout
// moves the inputs whose byte wraps). A layout inserted, removed or moved
// would give every later layout the player's choice and the best times of
// another.
//
// Adding a layout: draw its map in tools/mkarchive/Layouts.cpp, append its
// row here, and append its row to the README's table of layouts.
#pragma once

#include "game/NumberedArt.h"

#include <cstdint>

// One row a layout: its file, its title, how its map is drawn (Layers: a
// list of maps, bottom first, a tile a block of '#'; Stacks: one map in which
// a block of the digit d is a stack of d tiles) and the map's name.
#define QV_LAYOUT_CATALOGUE(ROW)                                      \
    ROW("layouts/classic.qvl", "Classic", Layers, kClassic)           \
    ROW("layouts/coliseum.qvl", "Coliseum", Layers, kColiseum)        \
    ROW("layouts/pyramid.qvl", "Pyramid", Stacks, kPyramid)           \
    ROW("layouts/quin.qvl", "Quincunx", Stacks, kQuin)                \
    ROW("layouts/temple.qvl", "Temple", Stacks, kTemple)              \
    ROW("layouts/hurricane.qvl", "Hurricane", Stacks, kHurricane)     \
    ROW("layouts/mora.qvl", "Blackberry", Stacks, kMora)              \
    ROW("layouts/moravel0.qvl", "Butterfly", Stacks, kMoravel0)       \
    ROW("layouts/moravel1.qvl", "Cross", Stacks, kMoravel1)           \
    ROW("layouts/moravel2.qvl", "Diamond", Stacks, kMoravel2)         \
    ROW("layouts/moravel3.qvl", "Twin Peaks", Stacks, kMoravel3)      \
    ROW("layouts/moravel4.qvl", "Fortress", Stacks, kMoravel4)        \
    ROW("layouts/moravel5.qvl", "Staircase", Stacks, kMoravel5)       \
    ROW("layouts/moravel6.qvl", "Hourglass", Stacks, kMoravel6)       \
    ROW("layouts/moravel7.qvl", "Waves", Stacks, kMoravel7)           \
    ROW("layouts/moravel8.qvl", "Lantern", Stacks, kMoravel8)         \
    ROW("layouts/moravel9.qvl", "Colonnade", Stacks, kMoravel9)       \
    ROW("layouts/moravel10.qvl", "Crown", Stacks, kMoravel10)

namespace catalogue {

struct Layout {
    const char* file;  // the archive's entry
    const char* title; // the name the start screen and the best times show
};

#define QV_LAYOUT_FILE_AND_TITLE(file, title, kind, map) Layout{file, title},
inline constexpr Layout kLayouts[] = {QV_LAYOUT_CATALOGUE(QV_LAYOUT_FILE_AND_TITLE)};
#undef QV_LAYOUT_FILE_AND_TITLE

constexpr int32_t kLayoutCount = int32_t(sizeof(kLayouts) / sizeof(kLayouts[0]));

// The start screen's preview and the title art of each layout, numbered
// from 1 by layout.
inline constexpr art::Names<kLayoutCount> kLayoutPreviewArt =
    art::numberedRun<kLayoutCount>("art/preview_layout_", 1, ".jpg");
inline constexpr art::Names<kLayoutCount> kLayoutTitleArt =
    art::numberedRun<kLayoutCount>("art/title_layout_", 1, ".tga");

constexpr const char* layoutPreviewArt(int32_t layout) { return kLayoutPreviewArt.at[layout].text; }
constexpr const char* layoutTitleArt(int32_t layout) { return kLayoutTitleArt.at[layout].text; }

} // namespace catalogue
