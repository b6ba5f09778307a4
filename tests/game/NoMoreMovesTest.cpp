// The no-more-moves dialog reached by play: a game played with the debug match
// key until no pair is left; ending it stops the music and freezes the clock,
// and a quit request there quits.
#include "tests/game/PlayFixture.h"

#include <algorithm>

using namespace play;

namespace {

// A seed whose deal the debug match key leaves without a free pair; the
// number of matches until then.
int matchesUntilStuck(ArchiveBoard& m)
{
    const int matches = takeDebugMatches(m);
    return m.board.tilesLeft > 0 ? matches : -1;
}

// The middle of the no-more-moves dialog's end-game button.
HScreenPoint endGameButton()
{
    return screen::middle(screen::endGameButton());
}

class NoMoreMovesTest : public PlayFixture {
protected:
    // A game played with the debug match key until no pair is left.
    void playUntilStuck()
    {
        int matches = -1;
        const uint64_t t0 = findSeedTime(70000, [&matches](ArchiveBoard& m) {
            matches = matchesUntilStuck(m);
            return matches > 0;
        });
        ASSERT_NE(t0, 0u);
        ASSERT_TRUE(mirror.deal(ArchiveBoard::s_seedForTime(t0)));
        start = t0 + kBoardDelay;
        startGame(t0);
        at({key(start + 100, 'q'), key(start + 110, 'v'), key(start + 120, 'd')});
        uint64_t t = start + 1000;
        for (int i = 0; i < matches; ++i, t += 100)
            at({key(t, 'm')});
        stuck = t - 100;
    }

    uint64_t start = 0;
    uint64_t stuck = 0;
};

TEST_F(NoMoreMovesTest, EndingTheGameStopsTheMusicAndFreezesTheClock)
{
    playUntilStuck();
    at({press(stuck + 1000, endGameButton())});
    check([&] {
        EXPECT_EQ(game().getState(), GS_NO_MORE_MOVES);
        EXPECT_FALSE(game().isSoundtrackPlaying());
        const QVGameStats& stats = game().getGameStats();
        EXPECT_EQ(stats.realSeconds, static_cast<int32_t>((stuck - start) / 1000));
        EXPECT_EQ(stats.gameSeconds, stats.realSeconds);
        EXPECT_EQ(game().getNoMatchTime().getTime64(), 0u);
        EXPECT_EQ(game().getBoard()->undoTop, -1);
        bool gameOverSound = false;
        for (const std::string& e : game().takeEffects())
            gameOverSound = gameOverSound || e == "sound/qv_gameover.ogg";
        EXPECT_TRUE(gameOverSound);
    });
    at({tick(stuck + 60000)});
    check([&] { EXPECT_EQ(game().m_getClockSeconds(), game().getGameStats().gameSeconds); });
    run();
}

TEST_F(NoMoreMovesTest, AQuitRequestThereQuits)
{
    playUntilStuck();
    at({quitRequest(stuck + 1000)});
    run();
    // The dialog's own decision (ending the game) may come first; the quit
    // holds either way, and the start screen never comes back.
    const std::vector<int32_t>& states = game().states();
    EXPECT_EQ(states.back(), GS_QUITTING);
    EXPECT_EQ(std::count(states.begin(), states.end(), GS_START), 1);
    EXPECT_EQ(game().confirmations(), 0) << "no game in play: no question";
}

} // namespace
