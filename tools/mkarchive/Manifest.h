// Every entry of the resource archive "qinvar.mvz": name, format and the size
// that the game's drawing positions assume. The generator refuses to write an
// archive that disagrees with this table, and the archive tests read it to
// check the archive they open. Header-only so that both can include it.
#pragma once

#include "game/LayoutCatalogue.h"
#include "game/LookCatalogue.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mkarchive {

enum class AssetFormat : uint8_t {
    Tga,    // type 2, 32-bit BGRA (24-bit for opaque art), bottom-up rows
    Jpeg,   // baseline, three components
    Wav,    // canonical 44-byte header, PCM, 22050 Hz
    Ogg,    // Ogg Vorbis, 22050 Hz
    Layout, // 144 "x,y,z\n" lines, at most 8192 bytes
    Text,   // plain text (config.txt)
};

enum ManifestFlags : uint32_t {
    kAlpha = 1u << 0,      // drawn with blending: must hold some alpha below 255
    kOpaque = 1u << 1,     // copied plainly: every pixel opaque, no colour key
    kStereo = 1u << 2,     // sound must have two channels
};

struct ManifestEntry {
    const char* name;
    AssetFormat format;
    uint32_t flags;
    int32_t width;  // images: exact pixels; sounds: shortest length in ms
    int32_t height; // images: exact pixels; sounds: longest length in ms
};

constexpr ManifestEntry tga(const char* n, int32_t w, int32_t h, uint32_t f) { return {n, AssetFormat::Tga, f, w, h}; }
constexpr ManifestEntry jpg(const char* n, int32_t w, int32_t h, uint32_t f) { return {n, AssetFormat::Jpeg, f | kOpaque, w, h}; }
constexpr ManifestEntry wav(const char* n, int32_t minMs, int32_t maxMs) { return {n, AssetFormat::Wav, 0, minMs, maxMs}; }
constexpr ManifestEntry ogg(const char* n, int32_t minMs, int32_t maxMs, uint32_t f = 0) { return {n, AssetFormat::Ogg, f, minMs, maxMs}; }
constexpr ManifestEntry layout(const char* n) { return {n, AssetFormat::Layout, 0, 0, 0}; }
constexpr ManifestEntry text(const char* n) { return {n, AssetFormat::Text, 0, 0, 0}; }

// Shorthand for the table below.
constexpr uint32_t A = kAlpha;

// Fixed facts of the archive that the table's sizes follow from.
constexpr int32_t kSampleRate = 22050;
constexpr int32_t kLayoutTiles = 144;
constexpr int32_t kLayoutMaxBytes = 8192;

// The manifest is written as pieces joined in order: literal lists of
// entries, and runs made from a catalogue, one entry an item, so that a
// layout, a tile set or a table top appended to its catalogue brings its
// entries by itself. The order is the archive's.
template <size_t N>
using Entries = std::array<ManifestEntry, N>;

template <typename... E>
constexpr Entries<sizeof...(E)> entries(E... e)
{
    return Entries<sizeof...(E)>{e...};
}

// N entries, make(i) the i-th.
template <size_t N>
constexpr Entries<N> run(ManifestEntry (*make)(int32_t))
{
    Entries<N> out{};
    for (size_t i = 0; i < N; ++i)
        out[i] = make(int32_t(i));
    return out;
}

template <size_t A, size_t B>
constexpr Entries<A + B> join(const Entries<A>& a, const Entries<B>& b)
{
    Entries<A + B> out{};
    for (size_t i = 0; i < A; ++i)
        out[i] = a[i];
    for (size_t i = 0; i < B; ++i)
        out[A + i] = b[i];
    return out;
}

template <size_t A, size_t B, typename... Rest>
constexpr auto join(const Entries<A>& a, const Entries<B>& b, const Rest&... rest)
{
    return join(join(a, b), rest...);
}

constexpr size_t kLayouts = size_t(catalogue::kLayoutCount);
constexpr size_t kTileSets = size_t(catalogue::kTileSetCount);
constexpr size_t kTableTops = size_t(catalogue::kTableTopCount);

// The entries of each catalogue's items, by index.
constexpr ManifestEntry tileSetEntry(int32_t i) { return tga(catalogue::kTileSets[i].art, 507, 880, A); }
constexpr ManifestEntry tileSetPreviewEntry(int32_t i) { return tga(catalogue::kTileSets[i].preview, 200, 80, A); }
constexpr ManifestEntry tableTopEntry(int32_t i) { return jpg(catalogue::kTableTops[i].art, 520, 480, 0); }
constexpr ManifestEntry tableTopPreviewEntry(int32_t i) { return jpg(catalogue::kTableTops[i].preview, 228, 110, 0); }
constexpr ManifestEntry layoutEntry(int32_t i) { return layout(catalogue::kLayouts[i].file); }
constexpr ManifestEntry layoutPreviewEntry(int32_t i) { return jpg(catalogue::layoutPreviewArt(i), 300, 210, 0); }
constexpr ManifestEntry layoutTitleEntry(int32_t i) { return tga(catalogue::layoutTitleArt(i), 160, 20, 0); }

inline constexpr auto kManifest = join(
    entries(
    // --- The font, digits and board overlays.
    tga("art/font.tga", 128, 84, A), // 16 columns of 8 x 12, characters 16-127
    tga("art/font_number_0.tga", 12, 20, A),
    tga("art/font_number_1.tga", 12, 20, A),
    tga("art/font_number_2.tga", 12, 20, A),
    tga("art/font_number_3.tga", 12, 20, A),
    tga("art/font_number_4.tga", 12, 20, A),
    tga("art/font_number_5.tga", 12, 20, A),
    tga("art/font_number_6.tga", 12, 20, A),
    tga("art/font_number_7.tga", 12, 20, A),
    tga("art/font_number_8.tga", 12, 20, A),
    tga("art/font_number_9.tga", 12, 20, A),
    tga("art/font_colon.tga", 12, 20, A),
    tga("art/font_comma.tga", 12, 20, A),
    tga("art/shadow_top.tga", 33, 6, A),
    tga("art/shadow_right.tga", 6, 53, A), // 48 + shadow_top's height - 1
    tga("art/outline_green.tga", 33, 48, A),
    tga("art/outline_red.tga", 33, 48, A)),

    // --- Tile sets, in the order of the tile-set option.
    run<kTileSets>(tileSetEntry),

    // --- Layouts, in the order of the layout option.
    run<kLayouts>(layoutEntry),

    entries(
    // --- Sounds and music (lengths in milliseconds: shortest, longest).
    wav("sound/qv_guiclick.wav", 30, 120),
    wav("sound/qv_click.wav", 30, 120),
    wav("sound/qv_unclick.wav", 30, 120),
    ogg("sound/qv_match.ogg", 200, 450),
    ogg("sound/qv_blocked.ogg", 120, 300),
    ogg("sound/qv_youwin.ogg", 1500, 2600),
    ogg("sound/qv_hint.ogg", 200, 450),
    ogg("sound/qv_splash.ogg", 1000, 2000),
    ogg("sound/qv_gameover.ogg", 1500, 2600),
    ogg("music/theme_qz.ogg", 40000, 90000, kStereo),

    text("config.txt"),

    // --- Screens, panels and previews of the sprite table.
    jpg("art/pause_qz.jpg", 515, 480, 0),
    jpg("art/left_qz.jpg", 125, 480, 0),
    jpg("art/start_qz.jpg", 520, 480, 0),
    tga("art/arrow_left_qz.tga", 30, 30, A),
    tga("art/arrow_right_qz.tga", 30, 30, A),
    tga("art/arrow_left_lit_qz.tga", 30, 30, A),
    tga("art/arrow_right_lit_qz.tga", 30, 30, A),
    tga("art/nomatch_alpha_qz.tga", 300, 60, A),
    jpg("art/board_complete_qz.jpg", 515, 480, 0),
    jpg("art/gameover_qz.jpg", 515, 480, 0)),
    run<kLayouts>(layoutPreviewEntry),
    run<kLayouts>(layoutTitleEntry),
    run<kTileSets>(tileSetPreviewEntry),
    run<kTableTops>(tableTopPreviewEntry),

    entries(
    // --- Buttons and labels of the sprite table.
    tga("art/icon_start_qz.tga", 120, 40, 0),
    tga("art/icon_start_lit_qz.tga", 120, 40, 0),
    tga("art/icon_clicktocontinue_lit.tga", 144, 40, 0),
    tga("art/icon_exit_qz.tga", 55, 30, 0),
    tga("art/icon_exit_lit_qz.tga", 55, 30, 0),
    tga("art/icon_showmoves_qz.tga", 125, 30, 0),
    tga("art/icon_showmoves_lit_qz.tga", 125, 30, 0),
    tga("art/icon_hint_qz.tga", 113, 30, 0),
    tga("art/icon_hint_lit_qz.tga", 113, 30, 0),
    tga("art/icon_findmatch_qz.tga", 113, 30, 0),
    tga("art/icon_findmatch_lit_qz.tga", 113, 30, 0),
    tga("art/icon_options_qz.tga", 91, 30, 0),
    tga("art/icon_options_lit_qz.tga", 91, 30, 0),
    tga("art/icon_pause_qz.tga", 93, 30, 0),
    tga("art/icon_pause_lit_qz.tga", 93, 30, 0),
    tga("art/icon_resume_qz.tga", 93, 30, 0),
    tga("art/icon_resume_lit_qz.tga", 93, 30, 0),
    tga("art/icon_moravel_qz.tga", 64, 32, 0),
    tga("art/icon_moravel_lit_qz.tga", 64, 32, 0),
    tga("art/icon_newgame_qz.tga", 123, 30, 0),
    tga("art/icon_newgame_lit_qz.tga", 123, 30, 0),
    tga("art/icon_rules_qz.tga", 71, 30, 0),
    tga("art/icon_rules_lit_qz.tga", 71, 30, 0),
    tga("art/icon_shuffle_qz.tga", 101, 30, 0),
    tga("art/icon_shuffle_lit_qz.tga", 101, 30, 0),
    tga("art/icon_undo_qz.tga", 55, 30, 0),
    tga("art/icon_undo_lit_qz.tga", 55, 30, 0),
    tga("art/icon_score_qz.tga", 75, 30, 0),
    tga("art/icon_tiles_left_qz.tga", 110, 30, 0),
    tga("art/icon_available_qz.tga", 110, 30, 0)),

    // --- Table tops, in the order of the table-top option.
    run<kTableTops>(tableTopEntry),

    entries(
    // --- Loading screen.
    jpg("art/loading_qz.jpg", 640, 480, 0),
    jpg("art/loading_partner_qz.jpg", 160, 80, 0),
    tga("art/progress_qz.tga", 400, 24, 0),

    // --- Options dialog.
    jpg("art/options_qz.jpg", 515, 480, 0),
    tga("art/options_done_qz.tga", 150, 40, 0),
    tga("art/options_done_lit_qz.tga", 150, 40, 0),
    tga("art/options_besttimes_qz.tga", 150, 40, 0),
    tga("art/options_besttimes_lit_qz.tga", 150, 40, 0),
    tga("art/options_visit_qz.tga", 150, 40, 0),
    tga("art/options_visit_lit_qz.tga", 150, 40, 0),
    tga("art/options_slider_tab_qz.tga", 16, 24, 0),
    tga("art/options_on_qz.tga", 60, 28, 0),
    tga("art/options_on_lit_qz.tga", 60, 28, 0),
    tga("art/options_off_qz.tga", 60, 28, 0),
    tga("art/options_off_lit_qz.tga", 60, 28, 0),

    // --- Best times and name entry.
    jpg("art/besttimes_qz.jpg", 515, 480, 0),
    tga("art/ok_lit_qz.tga", 80, 36, 0),
    tga("art/besttimes_clear_lit_qz.tga", 100, 40, 0),
    jpg("art/entername_qz.jpg", 300, 240, 0),
    tga("art/entername_ok_qz.tga", 80, 30, 0),
    tga("art/entername_ok_lit_qz.tga", 80, 30, 0),

    // --- Confirmations, no more moves, rules.
    jpg("art/besttimes_areyousure.jpg", 300, 160, 0),
    tga("art/besttimes_areyousure_yes.tga", 80, 30, 0),
    tga("art/besttimes_areyousure_yes_lit.tga", 80, 30, 0),
    tga("art/besttimes_areyousure_no.tga", 80, 30, 0),
    tga("art/besttimes_areyousure_no_lit.tga", 80, 30, 0),
    jpg("art/restart_areyousure.jpg", 300, 160, 0),
    jpg("art/no_more_moves.jpg", 300, 250, 0),
    tga("art/no_more_moves_shuffle.tga", 140, 30, 0),
    tga("art/no_more_moves_shuffle_lit.tga", 140, 30, 0),
    tga("art/no_more_moves_undo.tga", 140, 30, 0),
    tga("art/no_more_moves_undo_lit.tga", 140, 30, 0),
    tga("art/no_more_moves_endgame.tga", 140, 30, 0),
    tga("art/no_more_moves_endgame_lit.tga", 140, 30, 0),
    jpg("art/rules_0_qz.jpg", 515, 480, 0),
    jpg("art/rules_1_qz.jpg", 515, 480, 0),
    tga("art/rules_close_qz.tga", 80, 30, 0),
    tga("art/rules_close_lit_qz.tga", 80, 30, 0),
    tga("art/rules_prev_qz.tga", 50, 30, 0),
    tga("art/rules_prev_lit_qz.tga", 50, 30, 0),
    tga("art/rules_next_qz.tga", 50, 30, 0),
    tga("art/rules_next_lit_qz.tga", 50, 30, 0)));

constexpr int32_t kManifestSize = int32_t(kManifest.size());

// The manifest entry of `name` (exact, case-sensitive), or null.
inline const ManifestEntry* findManifestEntry(const char* name)
{
    for (const ManifestEntry& e : kManifest) {
        const char* a = e.name;
        const char* b = name;
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == '\0' && *b == '\0')
            return &e;
    }
    return nullptr;
}

} // namespace mkarchive
