// The amounts of the rules of play: what each kind of help adds to the
// clock, how long the board must lie untouched before the automatic hint,
// how many best times each layout keeps and whom a table holds before any
// player does. The game plays by them, the archive generator writes them
// into the art's words (the rules' slides, the no-more-moves buttons, the
// options and best-times dialogs), the play fuzzer checks the clock by them,
// and the tests take their bounds from them; a test holds the art's words
// and the README's table of amounts to them. Only constants, no engine
// types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rules {

// Seconds that each kind of help adds to the game time.
constexpr int32_t kHintPenaltySeconds = 30;
constexpr int32_t kUndoPenaltySeconds = 60;
constexpr int32_t kShufflePenaltySeconds = 120;

// With automatic hints on, a hint shows by itself once the board has gone
// more than this long without a move.
constexpr int32_t kAutoHintIdleSeconds = 45;

// The best times kept for each layout. The table's rows on the screen
// (game/ScreenGeometry.h: bestTimesRowY) and the dialog's art are laid out
// for this many; the registry holds one set of keys a place.
constexpr int32_t kBestTimePlaces = 8;

// The names in a table that the registry does not fill, by place.
inline constexpr const char* kDefaultNames[] = {"Vot", "Ressa", "Ondi", "Brum", "Tamsi", "Kelp", "Pell", "Snorkel"};
static_assert(sizeof(kDefaultNames) / sizeof(kDefaultNames[0]) == size_t(kBestTimePlaces),
              "one default name for every place");

} // namespace rules
