// The game's buttons, in the game started in the test's process: where each
// one sits and which pictures of the archive it shows there, drawn on the
// screen; which buttons each game state (and a suspended game) shows, and
// that only those are drawn; the pictures that follow the selection and the
// pause, and the hidden buttons that let clicks through to the game.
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

class QinvarControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.start());
        const HObjectList* list = game().getUIManager()->getControlList();
        ASSERT_NE(list, nullptr);
        for (HContainerNode* n = list->beginIteration(); n; n = list->next(n))
            buttons.push_back(static_cast<UIControl*>(n->getNodeContents()));
        // The manager keeps the newest first.
        std::reverse(buttons.begin(), buttons.end());
        ASSERT_EQ(buttons.size(), static_cast<size_t>(B_COUNT));
        quietVoices();
    }

    ButtonsGame& game() { return session.game(); }
    UIControl* button(Button b) { return buttons[b]; }
    MVSprite* sprite(int slot) { return slot < 0 ? nullptr : game().getSprite(static_cast<QVSprite_t>(slot)); }
    MVSprite* shown(Button b)
    {
        return static_cast<MVControlDelegate*>(button(b)->getControlDelegate())->m_getSpriteForControl(button(b));
    }
    // A point inside the button that no other button covers.
    HScreenPoint inside(Button b)
    {
        const HScreenRect& r = button(b)->getControlRect();
        return HScreenPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // The silent device never pulls the mixer, so a voice once started stays
    // busy: every check starts from idle voices.
    void quietVoices() { game().getMixer()->shutdownStreamingAudioSource(); }
    bool playing(const char* name) { return game().getSoundManager()->m_soundIsPlaying(name); }

    // Through the framework's routing, as the main loop offers it; true when
    // a control took the event.
    bool offer(const HEvent& e) { return game().m_processEvent(e); }

    std::vector<Button> activeButtons()
    {
        std::vector<Button> out;
        for (int b = 0; b < B_COUNT; ++b) {
            if (buttons[b]->isActive())
                out.push_back(static_cast<Button>(b));
        }
        return out;
    }
    // What the game shows: the active buttons that are enabled (a disabled
    // button draws no picture and takes no event).
    std::vector<Button> shownButtons()
    {
        std::vector<Button> out;
        for (Button b : activeButtons()) {
            if (button(b)->isEnabled())
                out.push_back(b);
        }
        return out;
    }
    // The pictures the button takes now: the hint button's while a tile is
    // selected, the pause button's while the game is suspended.
    const Look& lookNow(Button b)
    {
        if (b == B_HINT && game().getBoard()->selectedTile)
            return kFindMatch;
        if (b == B_PAUSE && game().isSuspended())
            return kResume;
        return kLooks[b];
    }

    // The whole screen through the game's drawing passes, presented.
    void drawScreen()
    {
        game().invalidateWholeScreen();
        game().drawGame(false);
        game().updateScreen();
    }
    // The archive's picture against the screen at the button's place.
    ArchivePictures::Match onScreen(Button b, const char* art) { return pictureAt(pictures, session, button(b), art); }
    void expectOnScreen(Button b, const char* art) { expectPictureAt(pictures, session, button(b), art); }

    GameSession<ButtonsGame> session;
    std::vector<UIControl*> buttons;
    ArchivePictures pictures;
};

std::string names(const std::vector<Button>& list)
{
    std::string out;
    for (Button b : list)
        out += std::string(out.empty() ? "" : ", ") + kNames[b];
    return out;
}

TEST_F(QinvarControlsTest, EachButtonSitsInItsPlaceWithItsPictures)
{
    // The left panel is its picture's size; the board area is the rest of
    // the screen; each label of the strip stands left of its own counter.
    const H2DDisplayDevice* display = game().getDisplayDevice();
    ASSERT_NE(display, nullptr);
    const HScreenRect panel(0, 0, screen::widthOf(kLeftPanel), screen::heightOf(kLeftPanel));
    ASSERT_GT(panel.right, 0);
    const HScreenRect boardArea(panel.right, 0, display->m_iScreenWidth, display->m_iScreenHeight);
    for (int b = 0; b < B_COUNT; ++b) {
        SCOPED_TRACE(kNames[b]);
        const Look& look = kLooks[b];
        UIControl* c = button(static_cast<Button>(b));
        // No class record of their own.
        EXPECT_EQ(c->getClassInfo(), &UIControl::sm_classInfoUIControl);
        // Sized by the lit picture, which is also the pushed one: the size
        // the archive's manifest gives it.
        const HScreenRect& r = c->getControlRect();
        EXPECT_EQ(r.width(), screen::widthOf(look.lit));
        EXPECT_EQ(r.height(), screen::heightOf(look.lit));
        EXPECT_TRUE(within(r, look.region == R_PANEL ? panel : boardArea)) << "at " << r.left << "," << r.top;
        if (look.region == R_STRIP) {
            EXPECT_EQ(r.top, button(B_LABEL_TIME)->getControlRect().top) << "the labels stand on one row";
            const geo::Box counter = b == B_LABEL_TIME    ? geo::kClockArea
                                     : b == B_LABEL_MOVES ? geo::kPairsArea
                                                          : geo::kTilesLeftArea;
            EXPECT_LE(r.right, counter.x);
        }

        // Unlit, lit, pushed: the archive's pictures that the delegate holds
        // (a disabled button shows none; enabled for a moment, it shows what
        // it holds). The hint and pause buttons' pictures are checked where
        // they swap.
        if (b == B_HINT || b == B_PAUSE)
            continue;
        const bool enabled = c->isEnabled();
        c->enableControl(true);
        c->m_setLit(false);
        c->m_setPushed(false);
        EXPECT_EQ(artShown(c), artOf(look.normal));
        c->m_setLit(true);
        EXPECT_EQ(artShown(c), look.lit);
        const MVSprite* lit = shown(static_cast<Button>(b));
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(r.width(), lit->getSpriteWidth());
        EXPECT_EQ(r.height(), lit->getSpriteHeight());
        c->m_setLit(false);
        c->m_setPushed(true);
        EXPECT_EQ(artShown(c), look.lit);
        c->m_setPushed(false);
        c->enableControl(enabled);
    }
    // The game keeps the buttons that the play flow reaches.
    EXPECT_EQ(game().showMovesButton(), button(B_SHOW_MOVES));
    EXPECT_EQ(game().undoButton(), button(B_UNDO));
    EXPECT_EQ(game().getUndoButton(), button(B_UNDO));
    EXPECT_EQ(game().shuffleButton(), button(B_SHUFFLE));
    EXPECT_EQ(game().newGameButton(), button(B_NEW_GAME));
}

TEST_F(QinvarControlsTest, TheButtonsShownTogetherDoNotOverlap)
{
    // A full board: the shuffle button shows whenever a game is in play.
    game().getBoard()->tilesLeft = QVBoard::kTileCount;
    for (int32_t state : {GS_START, GS_PLAYING, GS_WON, GS_NO_MORE_MOVES}) {
        SCOPED_TRACE("state " + std::to_string(state));
        game().setState(state);
        const std::vector<Button> shown = shownButtons();
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(overlap(button(shown[i])->getControlRect(), button(shown[j])->getControlRect()))
                    << kNames[shown[i]] << " and " << kNames[shown[j]];
        }
    }
    game().getBoard()->tilesLeft = 0;
    game().setState(GS_START);
}

TEST_F(QinvarControlsTest, TheButtonsAreMadeOnce)
{
    game().m_createControls();
    int count = 0;
    const HObjectList* list = game().getUIManager()->getControlList();
    for (HContainerNode* n = list->beginIteration(); n; n = list->next(n))
        ++count;
    EXPECT_EQ(count, B_COUNT);
    EXPECT_EQ(game().newGameButton(), button(B_NEW_GAME));
}

TEST_F(QinvarControlsTest, TheNoMatchMessageIsCentredAboveTheBoardsMiddle)
{
    MVSprite* message = sprite(QVS_NO_MATCH);
    ASSERT_NE(message, nullptr);
    const int32_t w = message->getSpriteWidth();
    const int32_t h = message->getSpriteHeight();
    const HScreenRect& area = game().getNoMatchArea();
    // Its middle on the board area's middle across (to the pixel that the
    // halving loses), 50 pixels above the screen's middle.
    const H2DDisplayDevice* display = game().getDisplayDevice();
    ASSERT_NE(display, nullptr);
    const int32_t boardLeft = sprite(QVS_LEFT_PANEL)->getSpriteWidth();
    EXPECT_LE(std::abs((area.left + area.right) - (boardLeft + display->m_iScreenWidth)), 1);
    EXPECT_LE(std::abs((area.top + area.bottom) - (display->m_iScreenHeight - 2 * 50)), 1);
    EXPECT_EQ(area.right, area.left + w);
    EXPECT_EQ(area.bottom, area.top + h);
}

TEST_F(QinvarControlsTest, TheHiddenButtonsAreDisabledAndShowNothing)
{
    for (Button b : {B_SHOW_MOVES, B_UNDO}) {
        SCOPED_TRACE(kNames[b]);
        EXPECT_FALSE(button(b)->isEnabled());
        // No disabled picture: nothing is drawn, lit or not.
        button(b)->m_setLit(true);
        EXPECT_EQ(shown(b), nullptr);
        button(b)->m_setLit(false);
        EXPECT_EQ(shown(b), nullptr);
    }
}

// Which buttons each state shows, and what the screen holds: each shown
// button's own picture of the archive in its place, its lit picture while
// the pointer is over it, and nothing of a hidden button's.
TEST_F(QinvarControlsTest, EachStateShowsItsButtons)
{
    const std::vector<Button> always = {B_EXIT, B_OPTIONS, B_RULES};
    const std::vector<Button> labels = {B_LABEL_TIME, B_LABEL_MOVES, B_LABEL_TILES};
    struct Case {
        const char* what;
        int32_t state;
        bool suspended;
        bool selected; // a tile of the board selected
        std::vector<Button> more;
    };
    const Case cases[] = {
        {"the start screen", GS_START, false, false,
         {B_START, B_TABLE_TOP_DOWN, B_TABLE_TOP_UP, B_TILE_SET_DOWN, B_TILE_SET_UP, B_LAYOUT_DOWN, B_LAYOUT_UP}},
        {"the start screen, suspended", GS_START, true, false, {}},
        {"a board in play", GS_PLAYING, false, false, {B_HINT, B_PAUSE, B_NEW_GAME, B_SHUFFLE}},
        {"a board in play, a tile selected", GS_PLAYING, false, true, {B_HINT, B_PAUSE, B_NEW_GAME, B_SHUFFLE}},
        // The shuffle button stays; its action refuses while suspended.
        {"a board in play, suspended", GS_PLAYING, true, false, {B_PAUSE, B_SHUFFLE}},
        {"won", GS_WON, false, false, {B_CONTINUE_WON}},
        {"won, suspended", GS_WON, true, false, {}},
        {"no more moves", GS_NO_MORE_MOVES, false, false, {B_CONTINUE_NO_MORE_MOVES}},
        {"no more moves, suspended", GS_NO_MORE_MOVES, true, false, {}},
        {"quitting", GS_QUITTING, false, false, {}},
        {"quitting, suspended", GS_QUITTING, true, false, {}},
    };
    ASSERT_TRUE(pictures.ok()) << ArchiveBoard::s_archivePath();
    // A board dealt and in play (a full one: the shuffle button shows
    // whenever a game is in play); the other states are set over it.
    game().startBoard();
    ASSERT_EQ(game().getState(), GS_PLAYING);
    ASSERT_EQ(game().getBoard()->tilesLeft, QVBoard::kTileCount);
    QVTile* selectable = &game().getBoard()->tiles[0];
    // Where the pointer rests between checks: on the left panel, over no
    // button.
    const HScreenPoint away{5, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game().setState(c.state);
        game().m_suspendGame(c.suspended);
        ASSERT_EQ(game().isSuspended(), c.suspended);
        if (c.selected)
            game().selectTile(selectable);
        else
            game().deselect();
        offer(move(away.x, away.y));

        std::vector<Button> expected = always;
        expected.insert(expected.end(), c.more.begin(), c.more.end());
        if ((c.state == GS_WON || c.state == GS_NO_MORE_MOVES || c.state == GS_PLAYING) && !c.suspended)
            expected.insert(expected.end(), labels.begin(), labels.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names(shownButtons()), names(expected));
        // The show-moves button counts as active in every state; being
        // disabled it is never drawn nor offered events all the same.
        std::vector<Button> active = expected;
        active.push_back(B_SHOW_MOVES);
        std::sort(active.begin(), active.end());
        EXPECT_EQ(names(activeButtons()), names(active));

        drawScreen();
        for (int i = 0; i < B_COUNT; ++i) {
            const Button b = static_cast<Button>(i);
            SCOPED_TRACE(kNames[b]);
            const bool isShown = std::find(expected.begin(), expected.end(), b) != expected.end();
            const Look& look = lookNow(b);
            if (isShown && look.normal) {
                expectOnScreen(b, look.normal);
            } else if (look.normal) {
                EXPECT_GT(onScreen(b, look.normal).differing, 0) << "a hidden button is not drawn";
            } else {
                EXPECT_GT(onScreen(b, look.lit).differing, 0) << "invisible away from the pointer";
            }
        }
        // The pointer over each shown button lights it.
        for (Button b : expected) {
            SCOPED_TRACE(kNames[b]);
            const HScreenPoint at = inside(b);
            offer(move(at.x, at.y));
            EXPECT_TRUE(button(b)->isLit());
            drawScreen();
            const Look& look = lookNow(b);
            expectOnScreen(b, look.lit);
            if (look.normal && std::string(look.normal) != look.lit) {
                EXPECT_GT(onScreen(b, look.normal).differing, 0) << "the lit picture is another";
            }
            offer(move(away.x, away.y));
            EXPECT_FALSE(button(b)->isLit());
        }
    }
    game().deselect();
    game().m_suspendGame(false);
    game().setState(GS_START);
}

TEST_F(QinvarControlsTest, TheShuffleButtonHidesAtTwoTilesOrFewer)
{
    QVBoard* board = game().getBoard();
    game().setState(GS_PLAYING);
    for (int32_t tiles : {144, 4, 3, 2, 1, 0}) {
        board->tilesLeft = tiles;
        EXPECT_EQ(button(B_SHUFFLE)->isActive(), tiles > 2) << tiles << " tiles";
    }
    board->tilesLeft = 144;
    for (int32_t state : {GS_START, GS_WON, GS_NO_MORE_MOVES, GS_QUITTING}) {
        game().setState(state);
        EXPECT_FALSE(button(B_SHUFFLE)->isActive()) << "state " << state;
    }
    board->tilesLeft = 0;
    game().setState(GS_START);
}

TEST_F(QinvarControlsTest, TheUndoButtonWouldShowOnlyWithAPairToTakeBack)
{
    // It stays disabled in the game; its own test still has to make sense.
    QVBoard* board = game().getBoard();
    game().setState(GS_PLAYING);
    board->undoTop = -1;
    EXPECT_FALSE(button(B_UNDO)->isActive());
    board->undoTop = 0;
    EXPECT_TRUE(button(B_UNDO)->isActive());
    game().setSuspended(true);
    EXPECT_FALSE(button(B_UNDO)->isActive());
    game().setSuspended(false);
    game().setState(GS_WON);
    EXPECT_FALSE(button(B_UNDO)->isActive());
    board->undoTop = -1;
    game().setState(GS_START);
}

TEST_F(QinvarControlsTest, TheContinueButtonShowsOnlyUnderThePointer)
{
    for (Button b : {B_CONTINUE_WON, B_CONTINUE_NO_MORE_MOVES}) {
        SCOPED_TRACE(kNames[b]);
        game().setState(b == B_CONTINUE_WON ? GS_WON : GS_NO_MORE_MOVES);
        const Button other = b == B_CONTINUE_WON ? B_CONTINUE_NO_MORE_MOVES : B_CONTINUE_WON;
        // One rectangle, never both active.
        EXPECT_EQ(button(b)->getControlRect().left, button(other)->getControlRect().left);
        EXPECT_TRUE(button(b)->isActive());
        EXPECT_FALSE(button(other)->isActive());

        const HScreenPoint at = inside(b);
        EXPECT_FALSE(offer(move(at.x, at.y)));
        EXPECT_TRUE(button(b)->isLit());
        EXPECT_EQ(artShown(button(b)), kLooks[b].lit);
        // The pointer leaves: nothing shows.
        EXPECT_FALSE(offer(move(5, 5)));
        EXPECT_FALSE(button(b)->isLit());
        EXPECT_EQ(shown(b), nullptr);
    }
    game().setState(GS_START);
}

// Which buttons show follows the game's state, its pause and the board, and
// a hidden button is offered no mouse move. Each button is lit exactly while
// it shows under the pointer, through every event the game gets (a tick
// here): it goes out when it goes while lit, lights when it comes back under
// a pointer at rest, and stays out when the pointer left it while it was
// hidden.
TEST_F(QinvarControlsTest, AButtonIsLitExactlyWhileItShowsUnderThePointer)
{
    struct Case {
        const char* name;
        Button button;
        std::function<void(bool show)> set;
    };
    QVBoard* board = game().getBoard();
    const Case cases[] = {
        {"shuffle, by the tiles left", B_SHUFFLE, [&](bool show) { board->tilesLeft = show ? 4 : 2; }},
        {"new game, by the state", B_NEW_GAME, [&](bool show) { game().setState(show ? GS_PLAYING : GS_START); }},
        {"hint, by the pause", B_HINT, [&](bool show) { game().setSuspended(!show); }},
    };
    uint64_t t = 3000;
    const auto tick = [&] { offer(InputEvents::s_timestamp(t += 10)); };
    game().setState(GS_PLAYING);
    board->tilesLeft = 144;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIControl* b = button(c.button);
        const HScreenPoint at = inside(c.button);
        offer(move(at.x, at.y, t += 10));
        ASSERT_TRUE(b->isLit());
        c.set(false);
        tick();
        EXPECT_FALSE(b->isActive());
        EXPECT_FALSE(b->isLit()) << "went while lit";
        c.set(true);
        tick();
        EXPECT_TRUE(b->isLit()) << "came back under the pointer";
        EXPECT_EQ(artShown(b), kLooks[c.button].lit);
        c.set(false);
        tick();
        offer(move(5, 5, t += 10));
        c.set(true);
        tick();
        EXPECT_TRUE(b->isActive());
        EXPECT_FALSE(b->isLit()) << "came back with the pointer elsewhere";
        EXPECT_EQ(artShown(b), kLooks[c.button].normal);
    }
    board->tilesLeft = 0;
    game().setState(GS_START);
}

TEST_F(QinvarControlsTest, TheHiddenButtonsLetClicksThroughToTheGame)
{
    game().setState(GS_PLAYING);
    for (Button b : {B_SHOW_MOVES, B_UNDO}) {
        SCOPED_TRACE(kNames[b]);
        // A point of the hidden button that no visible button covers.
        const HScreenPoint at = b == B_SHOW_MOVES ? HScreenPoint{60, 305} : HScreenPoint{60, 375};
        for (int other = 0; other < B_COUNT; ++other) {
            if (other != b && buttons[other]->isActive() && buttons[other]->isEnabled()) {
                EXPECT_FALSE(buttons[other]->getControlRect().containsPoint(at)) << kNames[other];
            }
        }
        EXPECT_TRUE(button(b)->getControlRect().containsPoint(at));
        EXPECT_FALSE(offer(press(at.x, at.y)));
        EXPECT_FALSE(offer(release(at.x, at.y)));
        EXPECT_FALSE(button(b)->m_isPushed());
        EXPECT_EQ(game().getUIManager()->getCapture(), nullptr);
    }
    game().setState(GS_START);
}

TEST_F(QinvarControlsTest, ALabelTakesAPressAndDoesNothing)
{
    game().setState(GS_PLAYING);
    const HScreenPoint at = inside(B_LABEL_TILES);
    EXPECT_TRUE(offer(press(at.x, at.y)));
    EXPECT_EQ(game().getState(), GS_PLAYING);
    EXPECT_TRUE(offer(release(at.x, at.y)));
    EXPECT_EQ(game().getUIManager()->getCapture(), nullptr);
    EXPECT_FALSE(playing(kClick));
    game().setState(GS_START);
}

TEST_F(QinvarControlsTest, ThePauseButtonShowsResumeWhileSuspended)
{
    game().setState(GS_PLAYING);
    UIControl* pause = button(B_PAUSE);
    pause->drawControl(HScreenRect(0, 0, 640, 480));
    EXPECT_EQ(artShown(button(B_PAUSE)), kLooks[B_PAUSE].normal);
    pause->m_setLit(true);
    EXPECT_EQ(artShown(button(B_PAUSE)), kLooks[B_PAUSE].lit);

    game().setSuspended(true);
    EXPECT_TRUE(pause->isActive());
    game().getDirtyList()->clearDirtyList();
    pause->drawControl(HScreenRect(0, 0, 640, 480));
    EXPECT_EQ(artShown(button(B_PAUSE)), kResume.lit);
    pause->m_setLit(false);
    EXPECT_EQ(artShown(button(B_PAUSE)), kResume.normal);
    // The change of pictures asked for the button to be drawn again.
    ASSERT_GE(game().getDirtyList()->getRectangleCount(), 1);

    game().setSuspended(false);
    pause->drawControl(HScreenRect(0, 0, 640, 480));
    EXPECT_EQ(artShown(button(B_PAUSE)), kLooks[B_PAUSE].normal);
    game().setState(GS_START);
}

TEST_F(QinvarControlsTest, TheHintButtonShowsFindMatchWhileATileIsSelected)
{
    game().setState(GS_PLAYING);
    UIControl* hint = button(B_HINT);
    QVBoard* board = game().getBoard();
    board->selectedTile = nullptr;
    hint->drawControl(HScreenRect(0, 0, 640, 480));
    EXPECT_EQ(artShown(button(B_HINT)), kLooks[B_HINT].normal);

    board->selectedTile = &board->tiles[0];
    game().getDirtyList()->clearDirtyList();
    hint->drawControl(HScreenRect(0, 0, 640, 480));
    EXPECT_EQ(artShown(button(B_HINT)), kFindMatch.normal);
    hint->m_setLit(true);
    EXPECT_EQ(artShown(button(B_HINT)), kFindMatch.lit);
    ASSERT_GE(game().getDirtyList()->getRectangleCount(), 1);

    board->selectedTile = nullptr;
    hint->drawControl(HScreenRect(0, 0, 640, 480));
    EXPECT_EQ(artShown(button(B_HINT)), kLooks[B_HINT].lit);
    hint->m_setLit(false);
    game().setState(GS_START);
}

} // namespace
