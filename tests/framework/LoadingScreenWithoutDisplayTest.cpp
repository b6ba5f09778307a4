// Asset loading without a display: the loading screen draws nothing and no
// sprite loads.
#include "tests/support/ImageDisplayDevice.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestGame.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LoadingScreenWithoutDisplayTest, NothingIsDrawnAndNoSpriteLoads)
{
    TestGame game;
    MVSprite sprite;
    MVSpriteInfo table[1] = {{&sprite, "art/s0.tga"}};
    // The loading screen is asked for with no display device ever created on this game.
    game.m_showLoadingScreen(0.5f, nullptr, nullptr);
    // Without a display the one-entry table does not load, and its sprite is left invalid.
    EXPECT_FALSE(game.m_loadBitmaps(table, 1, 0.75f, nullptr, nullptr));
    EXPECT_FALSE(sprite.isSpriteValid());
    // A null table, or a count of zero, means nothing to load and reports success even with no
    // display.
    EXPECT_TRUE(game.m_loadBitmaps(nullptr, 5, 0.75f, nullptr, nullptr));
    EXPECT_TRUE(game.m_loadBitmaps(table, 0, 0.75f, nullptr, nullptr));
}

} // namespace
