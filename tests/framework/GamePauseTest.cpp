// The framework's pause operations, measured on the game clock: pauses before
// the first event add nothing, and the trace prints whole times.
#include "framework/HPauseClock.h"
#include "tests/support/DiagnosticRecorder.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class GamePauseTest : public testing::Test {
protected:
    void at(uint64_t t) { game.setGameClock(MvTime::s_fromTime64(t)); }
    uint64_t pauseTime() const { return game.m_getPauseTime().getTime64(); }

    TestGame game;
};

TEST_F(GamePauseTest, PausesAreMeasuredOnTheGameClock)
{
    EXPECT_FALSE(game.isPaused());
    EXPECT_EQ(game.m_getPauseCount(), 0);
    EXPECT_EQ(pauseTime(), 0u);
    at(1000);
    game.m_beginPause();
    at(2000);
    game.m_beginPause();
    EXPECT_EQ(game.m_getPauseCount(), 2);
    at(3000);
    game.m_endPause();
    EXPECT_TRUE(game.isPaused());
    // Still measured from the outer begin.
    EXPECT_EQ(pauseTime(), 2000u);
    at(5000);
    game.m_endPause();
    EXPECT_FALSE(game.isPaused());
    EXPECT_EQ(pauseTime(), 4000u);
    at(9000);
    EXPECT_EQ(pauseTime(), 4000u) << "no pause runs";
    game.m_resetPauseTime();
    EXPECT_EQ(pauseTime(), 0u);
}

TEST_F(GamePauseTest, APauseBeforeTheFirstEventAddsNothing)
{
    // The game clock is 0 until an event is fetched.
    game.m_beginPause();
    at(3000);
    EXPECT_EQ(pauseTime(), 0u);
    game.m_endPause();
    EXPECT_EQ(pauseTime(), 0u);
}

TEST_F(GamePauseTest, TraceLinesPrintWholeTimes)
{
    DiagnosticRecorder diagnostics;
    const uint64_t start = (uint64_t{1} << 32) + 100;
    at(start);
    game.m_beginPause();
    at(start + 50);
    game.m_endPause();
    EXPECT_EQ(diagnostics.count("m_beginPause - pause = 1, beginPause = 4294967396, pauseTime = 0"), 1);
    EXPECT_EQ(diagnostics.count("m_endPause - pauseCount = 0, endPause = 4294967446, pauseTime = 50"), 1);
}

} // namespace
