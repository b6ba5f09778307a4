// What the tests of the game's buttons share: the game with its protected
// state opened up, the buttons by name with the pictures each shows, the
// sounds they play, and the pointer's events.
#pragma once

#include "engine/core/HObjectList.h"
#include "engine/media/H2DDisplayDevice.h"
#include "engine/media/HAudioMixerStreamingAudioSource.h"
#include "game/ScreenGeometry.h"
#include "tests/game/PlayFixture.h"
#include "tests/support/ArchiveBoard.h"
#include "tests/support/ArchivePictures.h"
#include "tests/support/InputEvents.h"
#include "tests/support/PlayTestGame.h"
#include "tests/support/QinvarSession.h"
#include "tests/support/TestPaths.h"
#include "ui/MVControlDelegate.h"
#include "ui/UIControl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The game with its protected state opened up for the tests; it hears the
// sounds the buttons and the play flow play and counts the confirmations
// (PlayTestGame), and notes which mouse buttons reached the game itself,
// past the controls.
class ButtonsGame : public PlayTestGame {
public:
    // Straight into the member: the tests put the game in states that the
    // play flow would reach only through whole games.
    void setState(int32_t state) { m_iGameState = state; }
    void setSuspended(bool suspended) { m_bSuspended = suspended; }
    UIControl* showMovesButton() const { return m_pShowMovesButton; }
    UIControl* undoButton() const { return m_pUndoButton; }
    UIControl* shuffleButton() const { return m_pShuffleButton; }
    UIControl* newGameButton() const { return m_pNewGameButton; }

    bool m_handleEvent(const HEvent& e) override
    {
        if ((e.type == ET_KEYDOWN || e.type == ET_KEYUP) && e.keyCode == KC_LBUTTON)
            m_mouse.push_back(std::string(e.type == ET_KEYDOWN ? "press " : "release ") + std::to_string(e.point.x) +
                              "," + std::to_string(e.point.y));
        return PlayTestGame::m_handleEvent(e);
    }
    // The left-button presses and releases the game saw since the last call.
    std::vector<std::string> takeMouse()
    {
        std::vector<std::string> out;
        out.swap(m_mouse);
        return out;
    }

private:
    std::vector<std::string> m_mouse;
};

// The buttons in the order the game creates them.
enum Button {
    B_EXIT,
    B_OPTIONS,
    B_SHOW_MOVES,
    B_HINT,
    B_PAUSE,
    B_NEW_GAME,
    B_RULES,
    B_SHUFFLE,
    B_UNDO,
    B_START,
    B_CONTINUE_NO_MORE_MOVES,
    B_CONTINUE_WON,
    B_TABLE_TOP_DOWN,
    B_TABLE_TOP_UP,
    B_TILE_SET_DOWN,
    B_TILE_SET_UP,
    B_LAYOUT_DOWN,
    B_LAYOUT_UP,
    B_LABEL_TIME,
    B_LABEL_MOVES,
    B_LABEL_TILES,
    B_COUNT
};

const char* const kNames[B_COUNT] = {
    "exit",        "options",        "show moves",    "hint",          "pause",         "new game",
    "rules",       "shuffle",        "undo",          "start",         "continue (no more moves)",
    "continue (won)", "table top -", "table top +",   "tile set -",    "tile set +",    "layout -",
    "layout +",    "label time",     "label moves",   "label tiles",
};

// Where on the screen a button belongs: on the left panel's picture, on the
// board area, or on the board area's information strip beside the counters.
enum Region { R_PANEL, R_BOARD, R_STRIP };

// What a button shows: its pictures, entries of the archive (the lit one is
// also the pushed one; the continue buttons have only a lit one, so they
// show nothing until the pointer is over them), and where it belongs.
struct Look {
    const char* normal; // null: none
    const char* lit;
    Region region;
};

const Look kLooks[B_COUNT] = {
    {"art/icon_exit_qz.tga", "art/icon_exit_lit_qz.tga", R_PANEL},
    {"art/icon_options_qz.tga", "art/icon_options_lit_qz.tga", R_PANEL},
    {"art/icon_showmoves_qz.tga", "art/icon_showmoves_lit_qz.tga", R_PANEL},
    {"art/icon_hint_qz.tga", "art/icon_hint_lit_qz.tga", R_PANEL},
    {"art/icon_pause_qz.tga", "art/icon_pause_lit_qz.tga", R_PANEL},
    {"art/icon_newgame_qz.tga", "art/icon_newgame_lit_qz.tga", R_PANEL},
    {"art/icon_rules_qz.tga", "art/icon_rules_lit_qz.tga", R_PANEL},
    {"art/icon_shuffle_qz.tga", "art/icon_shuffle_lit_qz.tga", R_PANEL},
    {"art/icon_undo_qz.tga", "art/icon_undo_lit_qz.tga", R_PANEL},
    {"art/icon_start_qz.tga", "art/icon_start_lit_qz.tga", R_BOARD},
    {nullptr, "art/icon_clicktocontinue_lit.tga", R_BOARD},
    {nullptr, "art/icon_clicktocontinue_lit.tga", R_BOARD},
    {"art/arrow_left_qz.tga", "art/arrow_left_lit_qz.tga", R_BOARD},
    {"art/arrow_right_qz.tga", "art/arrow_right_lit_qz.tga", R_BOARD},
    {"art/arrow_left_qz.tga", "art/arrow_left_lit_qz.tga", R_BOARD},
    {"art/arrow_right_qz.tga", "art/arrow_right_lit_qz.tga", R_BOARD},
    {"art/arrow_left_qz.tga", "art/arrow_left_lit_qz.tga", R_BOARD},
    {"art/arrow_right_qz.tga", "art/arrow_right_lit_qz.tga", R_BOARD},
    {"art/icon_score_qz.tga", "art/icon_score_qz.tga", R_STRIP},
    {"art/icon_available_qz.tga", "art/icon_available_qz.tga", R_STRIP},
    {"art/icon_tiles_left_qz.tga", "art/icon_tiles_left_qz.tga", R_STRIP},
};

// What the hint button shows while a tile is selected, and the pause button
// while the game is suspended.
const Look kFindMatch = {"art/icon_findmatch_qz.tga", "art/icon_findmatch_lit_qz.tga", R_PANEL};
const Look kResume = {"art/icon_resume_qz.tga", "art/icon_resume_lit_qz.tga", R_PANEL};

// The left panel's picture.
const char* const kLeftPanel = "art/left_qz.jpg";

// The archive entry of the picture the button's delegate draws in the
// button's present state; "" for none.
inline std::string artShown(UIControl* c)
{
    const MVSprite* s = static_cast<MVControlDelegate*>(c->getControlDelegate())->m_getSpriteForControl(c);
    return s ? s->getSpriteName() : "";
}

inline std::string artOf(const char* name)
{
    return name ? name : "";
}

// The archive's picture against the session's screen at the button's place.
inline ArchivePictures::Match pictureAt(ArchivePictures& pictures, const QinvarSession& session, UIControl* c,
                                 const char* art)
{
    const HScreenRect& r = c->getControlRect();
    return pictures.compare(art, r.left, r.top, [&session](int32_t x, int32_t y) { return session.rgbAt(x, y); });
}

// The screen shows the whole picture there (every pixel that is drawn as
// it is).
inline void expectPictureAt(ArchivePictures& pictures, const QinvarSession& session, UIControl* c, const char* art)
{
    const ArchivePictures::Match m = pictureAt(pictures, session, c, art);
    EXPECT_GT(m.compared, 0) << art;
    EXPECT_EQ(m.differing, 0) << art << ": " << m.differing << " of " << m.compared << " pixels differ";
}

inline bool within(const HScreenRect& inner, const HScreenRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

inline bool overlap(const HScreenRect& a, const HScreenRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

const char* const kClick = "sound/qv_guiclick.wav";
const char* const kArrow = "sound/qv_click.wav";
const char* const kHintSound = "sound/qv_hint.ogg";

inline HEvent press(int32_t x, int32_t y, uint64_t time = 2000)
{
    return InputEvents::s_buttonDown(time, HScreenPoint{x, y});
}

inline HEvent release(int32_t x, int32_t y, uint64_t time = 2010)
{
    return InputEvents::s_buttonUp(time, HScreenPoint{x, y});
}

inline HEvent move(int32_t x, int32_t y, uint64_t time = 2000)
{
    return InputEvents::s_mouseMove(time, HScreenPoint{x, y});
}
