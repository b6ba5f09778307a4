// The game's buttons in the running game, through the game's own main loop
// over a script of event batches: the pointer moves onto a button and presses
// it, modal dialogs that a button opens take the next batches, and checks run
// between batches.
#include "engine/core/HObjectList.h"
#include "engine/media/H2DDisplayDevice.h"
#include "engine/media/HAudioMixerStreamingAudioSource.h"
#include "game/ScreenGeometry.h"
#include "tests/game/PlayFixture.h"
#include "tests/game/QinvarControlsFixture.h"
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

namespace {

class ButtonFlow : public play::GameFixture<ButtonsGame> {
protected:
    // The game, its first event (which seeds the deal) at seedTime; the
    // mirror holds that deal.
    void start(uint64_t seedTime = 20000)
    {
        m_t = seedTime;
        ASSERT_TRUE(mirror.deal(ArchiveBoard::s_seedForTime(seedTime)));
        startSession(seedTime);
    }

    uint64_t next() { return m_t += 10; }
    // The pointer onto the button, then the left button down there.
    void pressOn(Button b)
    {
        const HScreenPoint p = centreOf(b);
        at({move(p.x, p.y, next()), press(p.x, p.y, next())});
    }
    void releaseOn(Button b)
    {
        const HScreenPoint p = centreOf(b);
        at({release(p.x, p.y, next())});
    }
    void clickOn(Button b)
    {
        pressOn(b);
        releaseOn(b);
    }
    void clickAt(HScreenPoint p, bool right = false)
    {
        const uint32_t button = right ? KC_RBUTTON : KC_LBUTTON;
        at({move(p.x, p.y, next()), InputEvents::s_buttonDown(next(), p, button)});
        at({InputEvents::s_buttonUp(next(), p, button)});
    }
    // Return, which closes a dialog through its default item.
    void enter() { at({play::enter(next())}); }
    // A batch with no events but a check, run while a dialog waits.
    void whileUp(std::function<void()> fn) { at({play::tick(next())}, std::move(fn)); }

    UIControl* button(Button b)
    {
        std::vector<UIControl*> list;
        const HObjectList* controls = game().getUIManager()->getControlList();
        for (HContainerNode* n = controls->beginIteration(); n; n = controls->next(n))
            list.push_back(static_cast<UIControl*>(n->getNodeContents()));
        // Newest first in the manager.
        return list[list.size() - 1 - static_cast<size_t>(b)];
    }
    MVSprite* shown(Button b)
    {
        return static_cast<MVControlDelegate*>(button(b)->getControlDelegate())->m_getSpriteForControl(button(b));
    }
    // The screen shows the archive's picture at the button's place.
    void expectOnScreen(Button b, const char* art) { expectPictureAt(pictures, *session, button(b), art); }
    // The button neither held nor holding the capture.
    void expectLetGo(Button b)
    {
        EXPECT_FALSE(button(b)->m_isPushed()) << kNames[b];
        EXPECT_EQ(game().getUIManager()->getCapture(), nullptr) << kNames[b];
    }
    // A free tile of the deal that a click on its face's middle hits.
    int freeTile()
    {
        for (int i = 0; i < QVBoard::kTileCount; ++i) {
            if (ArchiveBoard::s_clickable(mirror.board, i) && mirror.board.tileIsFree(&mirror.board.tiles[i]))
                return i;
        }
        return -1;
    }
    // The middle of a button where the game placed it.
    HScreenPoint centreOf(Button b) { return screen::middle(button(b)->getControlRect()); }
    // A fingerprint of the screen inside the button's rectangle.
    uint64_t screenAt(Button b)
    {
        const HScreenRect r = button(b)->getControlRect();
        uint64_t h = 1469598103934665603ull;
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x)
                h = (h ^ session->rgbAt(x, y)) * 1099511628211ull;
        }
        return h;
    }
    // Saves the screen into the build directory, to look at.
    void savePicture(const std::string& name) { session->savePng(pictureFile("buttons_" + name + ".png")); }

    ArchivePictures pictures;

private:
    uint64_t m_t = 0;
};

const std::string kClickPlayed = std::string(kClick) + "+";
const std::string kArrowPlayed = std::string(kArrow) + "+";
const std::string kHintPlayed = std::string(kHintSound) + "+";

TEST_F(ButtonFlow, ThePickersStepTheirChoiceAndStartDealsTheBoard)
{
    start();
    check([this] {
        EXPECT_EQ(game().getState(), GS_START);
        game().takeEffects();
        savePicture("start");
    });
    struct Step {
        Button button;
        int32_t background, tileSet, layout;
    };
    const Step steps[] = {
        {B_TABLE_TOP_DOWN, Qinvar::kBackgroundCount - 1, 0, 0},
        {B_TABLE_TOP_UP, 0, 0, 0},
        {B_TABLE_TOP_UP, 1, 0, 0},
        {B_TILE_SET_DOWN, 1, Qinvar::kTileSetCount - 1, 0},
        {B_TILE_SET_UP, 1, 0, 0},
        {B_LAYOUT_UP, 1, 0, 1},
        {B_LAYOUT_DOWN, 1, 0, 0},
        {B_LAYOUT_DOWN, 1, 0, Qinvar::kLayoutCount - 1},
        {B_LAYOUT_UP, 1, 0, 0},
    };
    for (const Step& step : steps) {
        clickOn(step.button);
        check([this, step] {
            SCOPED_TRACE(kNames[step.button]);
            const QVOptions* o = game().getOptions();
            EXPECT_EQ(o->background, step.background);
            EXPECT_EQ(o->tileSet, step.tileSet);
            EXPECT_EQ(o->layout, step.layout);
            EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kArrowPlayed});
            EXPECT_EQ(game().getState(), GS_START);
            expectLetGo(step.button);
        });
    }
    clickOn(B_START);
    check([this] {
        EXPECT_EQ(game().getState(), GS_PLAYING);
        EXPECT_EQ(game().getBoard()->tilesLeft, QVBoard::kTileCount);
        EXPECT_TRUE(mirror.sameDeal(*game().getBoard())) << "the start button deals the chosen layout";
        const std::vector<std::string> effects = game().takeEffects();
        ASSERT_FALSE(effects.empty());
        EXPECT_EQ(effects.front(), kClickPlayed);
        // The start screen's buttons went, the play buttons came.
        for (Button b : {B_START, B_TABLE_TOP_DOWN, B_TABLE_TOP_UP, B_TILE_SET_DOWN, B_TILE_SET_UP, B_LAYOUT_DOWN,
                         B_LAYOUT_UP})
            EXPECT_FALSE(button(b)->isActive()) << kNames[b];
        for (Button b : {B_HINT, B_PAUSE, B_NEW_GAME, B_SHUFFLE, B_LABEL_TIME, B_LABEL_MOVES, B_LABEL_TILES})
            EXPECT_TRUE(button(b)->isActive()) << kNames[b];
        savePicture("playing");
    });
    run();
}

TEST_F(ButtonFlow, ThePauseButtonSuspendsAndResumesWithItsPictures)
{
    start();
    clickOn(B_START);
    uint64_t pausePicture = 0;
    // The pointer off the button, so it shows its unlit picture.
    at({move(300, 5, next())}, [this] { game().takeEffects(); });
    check([this, &pausePicture] {
        EXPECT_EQ(artShown(button(B_PAUSE)), kLooks[B_PAUSE].normal);
        expectOnScreen(B_PAUSE, kLooks[B_PAUSE].normal);
        pausePicture = screenAt(B_PAUSE);
    });
    clickOn(B_PAUSE);
    at({move(300, 5, next())}, [this] {
        EXPECT_TRUE(game().isSuspended());
        EXPECT_TRUE(game().isPaused());
        EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kClickPlayed});
        expectLetGo(B_PAUSE);
    });
    check([this, &pausePicture] {
        EXPECT_EQ(artShown(button(B_PAUSE)), kResume.normal);
        // The screen shows another picture there: the resume picture.
        EXPECT_NE(screenAt(B_PAUSE), pausePicture);
        expectOnScreen(B_PAUSE, kResume.normal);
        // While suspended only pause, shuffle and the always-there buttons remain.
        for (Button b : {B_HINT, B_NEW_GAME, B_LABEL_TIME, B_LABEL_MOVES, B_LABEL_TILES})
            EXPECT_FALSE(button(b)->isActive()) << kNames[b];
        EXPECT_TRUE(button(B_PAUSE)->isActive());
        savePicture("paused");
    });
    clickOn(B_PAUSE);
    at({move(300, 5, next())}, [this] {
        EXPECT_FALSE(game().isSuspended());
        EXPECT_FALSE(game().isPaused());
        EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kClickPlayed});
    });
    check([this, &pausePicture] {
        EXPECT_EQ(artShown(button(B_PAUSE)), kLooks[B_PAUSE].normal);
        EXPECT_EQ(screenAt(B_PAUSE), pausePicture);
    });
    run();
}

TEST_F(ButtonFlow, TheHintButtonHintsAndReadsFindMatchWhileATileIsSelected)
{
    start();
    clickOn(B_START);
    check([this] { game().takeEffects(); });
    clickOn(B_HINT);
    check([this] {
        // The hint plays its own sound; the button none.
        EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kHintPlayed});
        EXPECT_EQ(game().getGameStats().hints, 1);
        EXPECT_NE(game().getHintTile(0), nullptr);
        EXPECT_EQ(game().getPenaltySeconds(), 30);
        EXPECT_EQ(artShown(button(B_HINT)), kLooks[B_HINT].lit) << "the pointer is still over it";
        expectOnScreen(B_HINT, kLooks[B_HINT].lit);
    });
    const int slot = freeTile();
    ASSERT_GE(slot, 0);
    clickAt(ArchiveBoard::s_faceCentre(mirror.board.tiles[slot]));
    check([this, slot] {
        ASSERT_EQ(game().getBoard()->selectedTile, &game().getBoard()->tiles[slot]);
        EXPECT_EQ(artShown(button(B_HINT)), kFindMatch.normal);
        expectOnScreen(B_HINT, kFindMatch.normal);
        savePicture("find_match");
    });
    // The right button drops the selection: the hint picture comes back.
    clickAt(HScreenPoint{400, 470}, true);
    check([this] {
        EXPECT_EQ(game().getBoard()->selectedTile, nullptr);
        EXPECT_EQ(artShown(button(B_HINT)), kLooks[B_HINT].normal);
        expectOnScreen(B_HINT, kLooks[B_HINT].normal);
    });
    run();
}

TEST_F(ButtonFlow, TheShuffleButtonShufflesAndDisablesUndo)
{
    start();
    clickOn(B_START);
    check([this] { game().takeEffects(); });
    clickOn(B_SHUFFLE);
    check([this] {
        EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kHintPlayed});
        EXPECT_EQ(game().getGameStats().shuffles, 1);
        EXPECT_EQ(game().getPenaltySeconds(), 120);
        EXPECT_FALSE(game().undoButton()->isEnabled());
        EXPECT_FALSE(mirror.sameDeal(*game().getBoard())) << "the tiles moved";
    });
    run();
}

// The buttons that open a dialog are pushed and hold the capture when they
// run it; the dialog drops the capture when it closes, so a dialog closed
// with the keyboard leaves no button held, and the press's own release goes
// to the game.
TEST_F(ButtonFlow, NewGameAsksFirstAndLetsGoWhenTheKeyboardSaysNo)
{
    start();
    clickOn(B_START);
    check([this] { game().takeEffects(); });
    pressOn(B_NEW_GAME);
    whileUp([this] {
        EXPECT_EQ(game().confirmations(), 1);
        EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kClickPlayed});
        EXPECT_TRUE(button(B_NEW_GAME)->m_isPushed()) << "held while its dialog runs";
    });
    enter(); // no
    check([this] {
        EXPECT_EQ(game().getState(), GS_PLAYING);
        expectLetGo(B_NEW_GAME);
        game().takeMouse();
    });
    releaseOn(B_NEW_GAME);
    check([this] {
        const HScreenPoint p = centreOf(B_NEW_GAME);
        EXPECT_EQ(game().takeMouse(),
                  std::vector<std::string>{"release " + std::to_string(p.x) + "," + std::to_string(p.y)});
        expectLetGo(B_NEW_GAME);
    });
    // Asked again and answered yes: back to the start screen.
    clickOn(B_NEW_GAME);
    const HScreenPoint yes = play::confirmationButton(true);
    at({move(yes.x, yes.y, next()), press(yes.x, yes.y, next())});
    check([this] {
        EXPECT_EQ(game().confirmations(), 2);
        EXPECT_EQ(game().getState(), GS_START);
        expectLetGo(B_NEW_GAME);
    });
    run();
}

// A button shows lit only while the pointer is over it, also one that was lit
// when a dialog took the pointer and the screen changed under it. New game,
// yes, a layout arrow, start, again and again, the pointer parked in the
// corner between the clicks: the input device sends a click's press without
// the move that brought the pointer there (the press carries the point), and
// the event manager drops a move to where the last move went; so from the
// start screen on no move reaches the new-game button.
TEST_F(ButtonFlow, NewGameIsNotLitOnANewBoardWithThePointerElsewhere)
{
    start();
    clickOn(B_START);
    const HScreenPoint corner{600, 470};
    const HScreenPoint yes = play::confirmationButton(true);
    for (int round = 0; round < 3; ++round) {
        pressOn(B_NEW_GAME);
        whileUp([this, round] { EXPECT_EQ(game().confirmations(), round + 1); });
        at({move(yes.x, yes.y, next()), press(yes.x, yes.y, next())});
        at({release(yes.x, yes.y, next())});
        at({move(corner.x, corner.y, next())}, [this] { EXPECT_EQ(game().getState(), GS_START); });
        for (Button b : {B_LAYOUT_UP, B_START}) {
            const HScreenPoint p = centreOf(b);
            at({press(p.x, p.y, next())});
            at({release(p.x, p.y, next())});
            at({move(corner.x, corner.y, next())});
        }
        check([this, round] {
            SCOPED_TRACE("round " + std::to_string(round));
            ASSERT_EQ(game().getState(), GS_PLAYING);
            EXPECT_EQ(game().getOptions()->layout, round + 1);
            EXPECT_FALSE(button(B_NEW_GAME)->isLit());
            EXPECT_FALSE(button(B_NEW_GAME)->m_isPushed());
            EXPECT_EQ(artShown(button(B_NEW_GAME)), kLooks[B_NEW_GAME].normal);
            expectOnScreen(B_NEW_GAME, kLooks[B_NEW_GAME].normal);
            savePicture("new_board_pointer_in_the_corner");
        });
    }
    run();
}

TEST_F(ButtonFlow, ExitWhileSuspendedResumesAsksAndQuitsOnYes)
{
    start();
    clickOn(B_START);
    clickOn(B_PAUSE);
    check([this] {
        EXPECT_TRUE(game().isSuspended());
        game().takeEffects();
    });
    pressOn(B_EXIT);
    whileUp([this] {
        // Resumed before the question.
        EXPECT_FALSE(game().isSuspended());
        EXPECT_EQ(game().confirmations(), 1);
        EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kClickPlayed});
        EXPECT_TRUE(button(B_EXIT)->m_isPushed());
    });
    enter(); // no
    check([this] {
        EXPECT_EQ(game().getState(), GS_PLAYING);
        EXPECT_FALSE(game().isSuspended());
        expectLetGo(B_EXIT);
    });
    releaseOn(B_EXIT);
    check([this] { expectLetGo(B_EXIT); });
    clickOn(B_EXIT);
    const HScreenPoint yes = play::confirmationButton(true);
    at({move(yes.x, yes.y, next()), press(yes.x, yes.y, next())});
    run();
    EXPECT_EQ(game().getState(), GS_QUITTING);
    EXPECT_EQ(game().confirmations(), 2);
}

TEST_F(ButtonFlow, ExitFromTheStartScreenQuitsWithoutAQuestion)
{
    start();
    check([this] { game().takeEffects(); });
    pressOn(B_EXIT);
    run();
    EXPECT_EQ(game().getState(), GS_QUITTING);
    EXPECT_EQ(game().confirmations(), 0);
    EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kClickPlayed});
}

TEST_F(ButtonFlow, RulesShowTheSlideShowAndTheButtonLetsGoWhenTheKeyboardClosesIt)
{
    start();
    check([this] { game().takeEffects(); });
    for (int round = 0; round < 2; ++round) {
        pressOn(B_RULES);
        whileUp([this] {
            EXPECT_TRUE(game().isPaused()) << "the rules run on a paused clock";
            EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kClickPlayed});
            EXPECT_TRUE(button(B_RULES)->m_isPushed());
            savePicture("rules");
        });
        enter(); // done
        check([this] {
            EXPECT_FALSE(game().isPaused());
            expectLetGo(B_RULES);
            game().takeMouse();
        });
        releaseOn(B_RULES);
        check([this] {
            EXPECT_EQ(game().takeMouse().size(), 1u) << "the release went to the game";
            expectLetGo(B_RULES);
        });
    }
    run();
}

TEST_F(ButtonFlow, OptionsOpensItsDialogWithoutHoldingTheButton)
{
    start();
    check([this] { game().takeEffects(); });
    pressOn(B_OPTIONS);
    whileUp([this] {
        EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kClickPlayed});
        // Not pushable: nothing held, and not lit behind the dialog.
        EXPECT_FALSE(button(B_OPTIONS)->m_isPushed());
        EXPECT_EQ(game().getUIManager()->getCapture(), nullptr);
        EXPECT_FALSE(button(B_OPTIONS)->isLit());
        savePicture("options");
    });
    const HScreenPoint ok = screen::middle(screen::optionsOkButton());
    at({move(ok.x, ok.y, next()), press(ok.x, ok.y, next())});
    check([this] {
        EXPECT_EQ(game().getState(), GS_START);
        expectLetGo(B_OPTIONS);
    });
    run();
}

// The continue button of each end screen: invisible until the pointer is
// over it; a press enters the new best time (the name entry and the
// best-times dialog, both closed with Return) and returns to the start
// screen, leaving no button held.
TEST_F(ButtonFlow, ContinueEntersTheBestTimeAndReturnsToTheStartScreen)
{
    for (int32_t end : {GS_WON, GS_NO_MORE_MOVES}) {
        SCOPED_TRACE("state " + std::to_string(end));
        start();
        clickOn(B_START);
        const Button cont = end == GS_WON ? B_CONTINUE_WON : B_CONTINUE_NO_MORE_MOVES;
        at({move(300, 5, next())}, [this, end] {
            game().m_setGameState(end);
            game().invalidateWholeScreen();
            game().takeEffects();
        });
        check([this, cont] {
            EXPECT_TRUE(button(cont)->isActive());
            EXPECT_EQ(shown(cont), nullptr) << "invisible away from the pointer";
        });
        const HScreenPoint p = centreOf(cont);
        at({move(p.x, p.y, next())});
        check([this, cont] {
            EXPECT_EQ(artShown(button(cont)), kLooks[cont].lit);
            expectOnScreen(cont, kLooks[cont].lit);
            savePicture(std::string("continue_") + (cont == B_CONTINUE_WON ? "won" : "no_more_moves"));
        });
        at({press(p.x, p.y, next())});
        whileUp([this, cont] {
            EXPECT_EQ(game().takeEffects(), std::vector<std::string>{kClickPlayed});
            EXPECT_TRUE(button(cont)->m_isPushed());
            EXPECT_EQ(game().getLastHighScorePlace(), 0) << "the name entry is up";
        });
        enter(); // the name entry
        enter(); // the best times
        check([this, cont] {
            EXPECT_EQ(game().getState(), GS_START);
            expectLetGo(cont);
            game().takeMouse();
        });
        at({release(p.x, p.y, next())});
        check([this, cont] {
            EXPECT_EQ(game().takeMouse().size(), 1u) << "the release went to the game";
            expectLetGo(cont);
        });
        run();
        session.reset();
    }
}

} // namespace
