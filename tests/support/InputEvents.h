// Input events for tests, made only as the input device (HSDLInputDevice)
// makes them: every test event of a key, a button, the pointer or the window
// comes from here. Each builder takes the time the record carries (demo
// records and scripted batches keep it; a source that the event manager
// stamps may pass anything). Fields the device leaves 0 stay 0.
//
// What the device fills, per event type, and what the framework (F), the
// controls and dialogs (U) and the game (G) read of it. Every other field is
// 0; the event manager sets every event's time.
//
// | event                          | the device fills                           | read                               |
// |--------------------------------|--------------------------------------------|------------------------------------|
// | key press (ET_KEYDOWN)         | key code (0: none), character (0: none;    | U: character (9, 13, text);        |
// |                                | 8 on backspace), pointer point, modifiers  | G: character, key code (not 1, 2)  |
// | key release (ET_KEYUP)         | key code, pointer point, modifiers;        | G: key code KC_SPACE (the end of   |
// |                                | no character, ever                         | the held highlight)                |
// | button press (ET_KEYDOWN)      | KC_LBUTTON, KC_RBUTTON or KC_MBUTTON, the  | U: key code, point, character 0;   |
// |                                | button's point, modifiers; no character    | G: key code 1 or 2, point          |
// | button release (ET_KEYUP)      | the same                                   | U: key code, point                 |
// | mouse move (ET_MOUSEMOVE)      | point; modifiers 0                         | F, U, G: point                     |
// | wheel                          | nothing: buttons 4 and 5 make no event     | -                                  |
// | paste (ET_PASTE, Meta+V)       | modifiers                                  | U: the type                        |
// | activation (ET_ACTIVATE)       | state (1 gained, 0 lost), modifiers        | F: state                           |
// | quit (ET_QUIT: close, Meta+Q)  | modifiers                                  | F, U, G: the type                  |
// | Alt+Return (TOGGLE_FULLSCREEN) | modifiers                                  | G: the type                        |
// | paint (ET_PAINT)               | modifiers                                  | F, U: the type                     |
// | time stamp (ET_TIMESTAMP)      | - (the event manager's: the time alone)    | F, U, G: time                      |
// | ET_MOUSEWHEEL, ET_WINDOW_MIN.. | - (no producer)                            | F: a minimise's state              |
//
// The one mismatch was the game's: it ended the held highlight on a release
// whose character was a space, which no release has. Nothing reads the
// modifiers, or the point of a key from the keyboard. The device gives every
// event but a move the modifiers of the latest key press or release. The
// modal dialog loop's closing mouse moves copy the other fields of the last
// event it fetched (a click's key code among them), and nothing reads those
// fields of a move.
//
// Records that neither the device nor the event manager makes (ET_DPAD,
// ET_COMMAND, ET_WINDOW_MINIMIZED, a hand-edited demo record) come from
// s_unmade, and the test that uses one says why.
#pragma once

#include "engine/core/HEvent.h"

#include <cstdint>

class InputEvents {
public:
    // --- Keys -------------------------------------------------------------
    // A key pressed: its key code (0 for a key the device has no code for),
    // the character it typed (0 for none) and the pointer's position.
    static HEvent s_keyDown(uint64_t time, uint32_t keyCode, char character, uint32_t modifiers = 0,
                            HScreenPoint pointer = HScreenPoint{0, 0});
    // A key released: never a character.
    static HEvent s_keyUp(uint64_t time, uint32_t keyCode, uint32_t modifiers = 0,
                          HScreenPoint pointer = HScreenPoint{0, 0});
    // The press of the key that types `c` on a US keyboard: the key's code,
    // `c`, and shift when `c` needs it. Control characters are their keys
    // (8 backspace, 9 tab, 13 Return, 27 Escape, 127 Delete) or Control and
    // a letter (1 to 26 otherwise; 7, Control+G, is the grab, for which the
    // device makes no event); characters of 128 and above come from keys
    // that have no code.
    static HEvent s_typed(uint64_t time, char c, HScreenPoint pointer = HScreenPoint{0, 0});
    // The release of that key, shift still down when it was needed.
    static HEvent s_typedUp(uint64_t time, char c, HScreenPoint pointer = HScreenPoint{0, 0});
    static uint32_t s_keyCodeOf(char c);
    static uint32_t s_modifiersOf(char c);

    // --- Mouse --------------------------------------------------------------
    // A button (KC_LBUTTON, KC_RBUTTON or KC_MBUTTON) pressed or released at p.
    static HEvent s_buttonDown(uint64_t time, HScreenPoint p, uint32_t button = KC_LBUTTON, uint32_t modifiers = 0);
    static HEvent s_buttonUp(uint64_t time, HScreenPoint p, uint32_t button = KC_LBUTTON, uint32_t modifiers = 0);
    // The pointer moved to p.
    static HEvent s_mouseMove(uint64_t time, HScreenPoint p);
    // One of the three by type: ET_KEYDOWN and ET_KEYUP are the button's
    // press and release, ET_MOUSEMOVE a move (no button).
    static HEvent s_mouse(HEventType type, uint64_t time, HScreenPoint p, uint32_t button = KC_LBUTTON);

    // --- The window and the hot keys -----------------------------------------
    static HEvent s_activate(uint64_t time, bool gained, uint32_t modifiers = 0);
    static HEvent s_quit(uint64_t time, uint32_t modifiers = 0);
    static HEvent s_paint(uint64_t time, uint32_t modifiers = 0);
    // Alt+Return: the alt flag of its press.
    static HEvent s_toggleFullscreen(uint64_t time, uint32_t modifiers = KM_ALT);
    // Meta+V.
    static HEvent s_paste(uint64_t time, uint32_t modifiers = 0);

    // --- The event manager's ---------------------------------------------------
    static HEvent s_timestamp(uint64_t time);

    // --- Neither's -------------------------------------------------------------
    // An all-zero record of any type, the time aside.
    static HEvent s_unmade(uint32_t type, uint64_t time);
};
