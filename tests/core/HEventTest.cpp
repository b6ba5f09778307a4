// Events as text: each type with its key code, character, point and state.
#include "engine/core/HEventManager.h"
#include "engine/core/HEventSource.h"
#include "engine/core/HFile.h"
#include "engine/core/HPlatform.h"
#include "engine/core/HStandardFileSystem.h"

#include "tests/core/HEventManagerFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One row per event: the fields set on it and the text toString must give for them.
struct TextCase {
    HEventType type;
    uint32_t keyCode;
    char character;
    int32_t x, y;
    uint32_t state;
    const char* text;
};

TEST(HEvent, Texts)
{
    // The text shows only what each type uses: key and point for key events, point for moves,
    // state for minimising, and nothing more for stamps. A key code of 0 shows the character if
    // one is set, else KC_INVALID, and a code with no name shows as Unknown with its hex value
    // (300 is 0x12c).
    const TextCase cases[] = {
        {ET_KEYDOWN, KC_G, 0, 10, 20, 0, "ET_KEYDOWN(5000) - key=KC_G pt=10,20"},
        {ET_KEYUP, KC_LBUTTON, 0, -1, 7, 0, "ET_KEYUP(5000) - key=KC_LBUTTON pt=-1,7"},
        {ET_KEYDOWN, 0, 'x', 0, 0, 0, "ET_KEYDOWN(5000) - key=x pt=0,0"},
        {ET_KEYDOWN, 0, 0, 0, 0, 0, "ET_KEYDOWN(5000) - key=KC_INVALID pt=0,0"},
        {ET_KEYDOWN, 300, 0, 0, 0, 0, "ET_KEYDOWN(5000) - key=Unknown(0x12c) pt=0,0"},
        {ET_KEYDOWN, KC_F12, 0, 0, 0, 0, "ET_KEYDOWN(5000) - key=KC_F12 pt=0,0"},
        {ET_KEYDOWN, KC_NUMPAD7, 0, 0, 0, 0, "ET_KEYDOWN(5000) - key=KC_NUMPAD7 pt=0,0"},
        {ET_MOUSEMOVE, 0, 0, 3, 4, 0, "ET_MOUSEMOVE(5000) - pt=3,4"},
        {ET_WINDOW_MINIMIZED, 0, 0, 0, 0, 1, "ET_WINDOW_MINIMIZED(5000): minimized=1"},
        {ET_TIMESTAMP, 0, 0, 0, 0, 0, "ET_TIMESTAMP(5000)"},
        {ET_TOGGLE_FULLSCREEN, 0, 0, 0, 0, 0, "ET_TOGGLE_FULLSCREEN(5000)"},
        {static_cast<HEventType>(99), 0, 0, 0, 0, 0, "Unknown(5000)"},
    };
    for (const TextCase& c : cases) {
        HEvent e = HEvent::s_make(c.type);
        // Every row's time is 5000, and it appears in parentheses after the type's name.
        e.time = MvTime{5000, 0};
        e.keyCode = c.keyCode;
        e.character = c.character;
        e.point = HScreenPoint{c.x, c.y};
        e.state = c.state;
        char buf[128];
        EXPECT_STREQ(e.toString(buf, sizeof(buf)), c.text);
    }
    EXPECT_STREQ(HEvent::s_make(ET_PAINT).getKeyString(), "Not A Key");
    HEvent cut = HEvent::s_make(ET_TIMESTAMP);
    // An 8-byte buffer holds 7 characters and the terminator, cutting the stamp's text to
    // "ET_TIME".
    char small[8];
    EXPECT_STREQ(cut.toString(small, sizeof(small)), "ET_TIME");
}

} // namespace
