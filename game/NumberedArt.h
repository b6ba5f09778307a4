// Art names numbered at compile time ("art/preview_layout_1.jpg", ...), so
// that a run of art takes its names from the count of its catalogue and no
// name of the run is written out by hand. Only constants, no engine types:
// the game, the archive generator and the tests include it.
#pragma once

#include <cstdint>

namespace art {

// One name; a name longer than the buffer does not compile (the write past
// its end is no constant expression).
struct Name {
    char text[48];
};

// prefix, the decimal number, suffix.
constexpr Name numbered(const char* prefix, int32_t number, const char* suffix)
{
    Name name{};
    int32_t n = 0;
    for (const char* p = prefix; *p != '\0'; ++p)
        name.text[n++] = *p;
    char digits[12] = {};
    int32_t count = 0;
    do {
        digits[count++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (count > 0)
        name.text[n++] = digits[--count];
    for (const char* p = suffix; *p != '\0'; ++p)
        name.text[n++] = *p;
    name.text[n] = '\0';
    return name;
}

template <int32_t N>
struct Names {
    Name at[N];
};

// N names numbered from `first` up.
template <int32_t N>
constexpr Names<N> numberedRun(const char* prefix, int32_t first, const char* suffix)
{
    Names<N> names{};
    for (int32_t i = 0; i < N; ++i)
        names.at[i] = numbered(prefix, first + i, suffix);
    return names;
}

} // namespace art
