// The game's sprite table: every slot, in order, with the art file that it
// is loaded from. A slot's number is its place in this list, and a run of
// slots (the layouts' previews and titles, the tile sets' and table tops'
// previews, the digits) is as long as the catalogue that it shows, so that a
// layout, a tile set or a table top appended to its catalogue moves every
// later slot by itself. Each slot's art stands beside the slot in the same
// row: a slot without art, or art without a slot, cannot be written. A slot
// whose art is null is left empty by the asset loader, or (the current
// table top and tile set) filled when a board starts.
#pragma once

#include "game/LayoutCatalogue.h"
#include "game/LookCatalogue.h"
#include "game/NumberedArt.h"

namespace catalogue {

// The ten digits' art of the information strip, "art/font_number_0.tga" up.
constexpr int32_t kDigitCount = 10;
inline constexpr art::Names<kDigitCount> kDigitArt = art::numberedRun<kDigitCount>("art/font_number_", 0, ".tga");

constexpr const char* digitArt(int32_t digit) { return kDigitArt.at[digit].text; }
constexpr const char* tileSetPreviewArt(int32_t set) { return kTileSets[set].preview; }
constexpr const char* tableTopPreviewArt(int32_t top) { return kTableTops[top].preview; }

} // namespace catalogue

// ONE(slot, art): one slot and its art (null: none).
// RUN(slot, count, art): `count` slots from `slot`; art(i) is the i-th's.
#define QV_SPRITE_TABLE(ONE, RUN)                                                       \
    ONE(QVS_FONT, "art/font.tga") /* 16 columns of 8 x 12 glyphs */                     \
    ONE(QVS_PAUSE_SCREEN, "art/pause_qz.jpg")                                           \
    ONE(QVS_LEFT_PANEL, "art/left_qz.jpg")                                              \
    ONE(QVS_START_SCREEN, "art/start_qz.jpg")                                           \
    ONE(QVS_ARROW_LEFT, "art/arrow_left_qz.tga")                                        \
    ONE(QVS_ARROW_RIGHT, "art/arrow_right_qz.tga")                                      \
    ONE(QVS_ARROW_LEFT_LIT, "art/arrow_left_lit_qz.tga")                                \
    ONE(QVS_ARROW_RIGHT_LIT, "art/arrow_right_lit_qz.tga")                              \
    ONE(QVS_TABLE_TOP, nullptr) /* the chosen table top, loaded when a board starts */  \
    ONE(QVS_SHADOW_TOP, "art/shadow_top.tga")                                           \
    ONE(QVS_SHADOW_RIGHT, "art/shadow_right.tga")                                       \
    ONE(QVS_NO_MATCH, "art/nomatch_alpha_qz.tga")                                       \
    ONE(QVS_BOARD_COMPLETE, "art/board_complete_qz.jpg")                                \
    ONE(QVS_GAME_OVER, "art/gameover_qz.jpg")                                           \
    ONE(QVS_UNUSED_A, nullptr)                                                          \
    ONE(QVS_UNUSED_B, nullptr)                                                          \
    RUN(QVS_LAYOUT_PREVIEW, catalogue::kLayoutCount, catalogue::layoutPreviewArt)       \
    RUN(QVS_LAYOUT_TITLE, catalogue::kLayoutCount, catalogue::layoutTitleArt)           \
    RUN(QVS_TILE_SET_PREVIEW, catalogue::kTileSetCount, catalogue::tileSetPreviewArt)   \
    RUN(QVS_TABLE_TOP_PREVIEW, catalogue::kTableTopCount, catalogue::tableTopPreviewArt) \
    ONE(QVS_START_BUTTON, "art/icon_start_qz.tga")                                      \
    ONE(QVS_START_BUTTON_LIT, "art/icon_start_lit_qz.tga")                              \
    ONE(QVS_CONTINUE_LIT, "art/icon_clicktocontinue_lit.tga")                           \
    ONE(QVS_UNUSED_C, nullptr)                                                          \
    ONE(QVS_UNUSED_D, nullptr)                                                          \
    ONE(QVS_EXIT, "art/icon_exit_qz.tga")                                               \
    ONE(QVS_EXIT_LIT, "art/icon_exit_lit_qz.tga")                                       \
    ONE(QVS_SHOW_MOVES, "art/icon_showmoves_qz.tga")                                    \
    ONE(QVS_SHOW_MOVES_LIT, "art/icon_showmoves_lit_qz.tga")                            \
    ONE(QVS_HINT, "art/icon_hint_qz.tga")                                               \
    ONE(QVS_HINT_LIT, "art/icon_hint_lit_qz.tga")                                       \
    ONE(QVS_FIND_MATCH, "art/icon_findmatch_qz.tga")                                    \
    ONE(QVS_FIND_MATCH_LIT, "art/icon_findmatch_lit_qz.tga")                            \
    ONE(QVS_OPTIONS, "art/icon_options_qz.tga")                                         \
    ONE(QVS_OPTIONS_LIT, "art/icon_options_lit_qz.tga")                                 \
    ONE(QVS_PAUSE, "art/icon_pause_qz.tga")                                             \
    ONE(QVS_PAUSE_LIT, "art/icon_pause_lit_qz.tga")                                     \
    ONE(QVS_RESUME, "art/icon_resume_qz.tga")                                           \
    ONE(QVS_RESUME_LIT, "art/icon_resume_lit_qz.tga")                                   \
    ONE(QVS_MORAVEL, "art/icon_moravel_qz.tga") /* loaded, never drawn */               \
    ONE(QVS_MORAVEL_LIT, "art/icon_moravel_lit_qz.tga")                                 \
    ONE(QVS_NEW_GAME, "art/icon_newgame_qz.tga")                                        \
    ONE(QVS_NEW_GAME_LIT, "art/icon_newgame_lit_qz.tga")                                \
    ONE(QVS_RULES, "art/icon_rules_qz.tga")                                             \
    ONE(QVS_RULES_LIT, "art/icon_rules_lit_qz.tga")                                     \
    ONE(QVS_SHUFFLE, "art/icon_shuffle_qz.tga")                                         \
    ONE(QVS_SHUFFLE_LIT, "art/icon_shuffle_lit_qz.tga")                                 \
    ONE(QVS_UNDO, "art/icon_undo_qz.tga")                                               \
    ONE(QVS_UNDO_LIT, "art/icon_undo_lit_qz.tga")                                       \
    ONE(QVS_SCORE_LABEL, "art/icon_score_qz.tga")                                       \
    ONE(QVS_TILES_LEFT_LABEL, "art/icon_tiles_left_qz.tga")                             \
    ONE(QVS_AVAILABLE_LABEL, "art/icon_available_qz.tga")                               \
    RUN(QVS_DIGIT_0, catalogue::kDigitCount, catalogue::digitArt)                       \
    ONE(QVS_COLON, "art/font_colon.tga")                                                \
    ONE(QVS_COMMA, "art/font_comma.tga")                                                \
    ONE(QVS_OUTLINE_GREEN, "art/outline_green.tga")                                     \
    ONE(QVS_OUTLINE_RED, "art/outline_red.tga")                                         \
    ONE(QVS_TILE_SET, nullptr) /* the chosen tile set, loaded when a board starts */

// A run's first slot is its name; <name>_LAST is its last.
#define QV_SPRITE_SLOT(slot, art) slot,
#define QV_SPRITE_RUN_SLOTS(slot, count, art) slot, slot##_LAST = slot + (count)-1,
enum QVSprite_t : int { QV_SPRITE_TABLE(QV_SPRITE_SLOT, QV_SPRITE_RUN_SLOTS) QVS_COUNT };
#undef QV_SPRITE_SLOT
#undef QV_SPRITE_RUN_SLOTS

// The art of every slot, in slot order (null for a slot without art).
struct QVSpriteArt {
    const char* art[QVS_COUNT];
};

constexpr QVSpriteArt spriteArt()
{
    QVSpriteArt table{};
#define QV_SPRITE_ONE_ART(slot, name) table.art[slot] = name;
#define QV_SPRITE_RUN_ART(slot, count, name) \
    for (int32_t i = 0; i < (count); ++i)    \
        table.art[slot + i] = name(i);
    QV_SPRITE_TABLE(QV_SPRITE_ONE_ART, QV_SPRITE_RUN_ART)
#undef QV_SPRITE_ONE_ART
#undef QV_SPRITE_RUN_ART
    return table;
}

inline constexpr QVSpriteArt kSpriteArt = spriteArt();
