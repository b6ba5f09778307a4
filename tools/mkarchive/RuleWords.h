// The words of the art that state a rule's amount: the penalties on the
// rules' slide and on the no-more-moves buttons, the automatic hint's delay
// in the options dialog and on the rules' slide, and the number of best times
// in the options and the clearing's confirmation. Each is made here from the
// amounts of game/RuleAmounts.h, and the drawing takes it from here, so that
// a changed amount changes the art; the tests read the same words back
// through this header and hold them to the amounts. Header-only, so that
// the tests include it without the generator.
#pragma once

#include "game/RuleAmounts.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace mkarchive {

// "+m:ss", the time that a kind of help adds to the clock.
inline std::string penaltyWords(int32_t seconds)
{
    char text[24];
    std::snprintf(text, sizeof(text), "+%d:%02d", seconds / 60, seconds % 60);
    return text;
}

// A no-more-moves button: the action, two spaces, its penalty.
inline std::string noMoreMovesLabel(const char* action, int32_t seconds)
{
    return std::string(action) + "  " + penaltyWords(seconds);
}

// Small counts in words, as the art's sentences write them; a larger count
// in digits.
inline std::string countWords(int32_t n)
{
    static const char* const kWords[] = {
        "no",      "one",     "two",       "three",    "four",     "five",   "six",
        "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve", "thirteen",
        "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty",
    };
    if (n >= 0 && n < int32_t(sizeof(kWords) / sizeof(kWords[0])))
        return kWords[n];
    return std::to_string(n);
}

// The options dialog's line under the automatic hints' switch.
inline std::string autoHintNote()
{
    return "A free hint after " + std::to_string(rules::kAutoHintIdleSeconds) + " s idle.";
}

// The rules' slide's paragraph on automatic hints.
inline std::string autoHintRule()
{
    return "When they are on (Options), a hint shows by itself after " + std::to_string(rules::kAutoHintIdleSeconds) +
           " seconds without a move, at no cost.";
}

// The options dialog's note beside Best times.
inline std::string bestTimesNote()
{
    return "The " + countWords(rules::kBestTimePlaces) + " best results of every layout.";
}

// The text of the confirmation before a layout's best times are cleared.
inline std::string clearBestTimesText()
{
    return "The " + countWords(rules::kBestTimePlaces) + " best results of this\nlayout will be lost for good.";
}

} // namespace mkarchive
