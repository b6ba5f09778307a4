// The game's drawing on a recording memory screen with plain painted art:
// where every copy and blend lands and what it takes from its image, the
// blend strengths in pixels, the shadow strength, the digits of the
// information strip, the no-match message's hold and fade, the picture
// of each state, the start-screen pickers and the reloading of the chosen
// tile set and table top.
#include "engine/media/HImage.h"
#include "game/Qinvar.h"
#include "game/ScreenGeometry.h"
#include "tests/game/GameScreen.h"
#include "tests/game/QinvarDrawingFixture.h"
#include "tests/support/DialogTestGame.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/OpenQinvar.h"
#include "tests/support/RecordingDisplayDevice.h"
#include "tests/support/TestLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// --- One tile ------------------------------------------------------------------

TEST_F(QinvarDrawing, ATileIsCutToTheClipAndItsSourceMovesAlike)
{
    // (4, 4, 0): tile (197, 126, 236, 181); face 14 is the cell at column 1,
    // row 1 of the sheet: (39, 55, 78, 110).
    QVTile* t = game.place(4, 4, 0, 14);
    // The clip (200, 140, 600, 150) meets the tile (197, 126, 236, 181) in (200, 140, 236, 150):
    // the left edge moves 3 and the top 14, and the bottom drops by 31. The source moves the same
    // way: 39 + 3 = 42, 55 + 14 = 69, and 110 − 31 = 79. Shadow level 0, alpha 1 and tint 0 make
    // it one plain copy.
    game.m_drawTile(*t, HScreenRect(200, 140, 600, 150), geo::kLookPlain, 0.0f, 1.0f, 0.0f);
    const std::vector<Draw> tiles = game.drawsOf(QVS_TILE_SET);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_RECT(tiles[0].dst, HScreenRect(200, 140, 236, 150));
    EXPECT_RECT(tiles[0].src, HScreenRect(42, 69, 78, 79));
    EXPECT_FALSE(tiles[0].blend);
    EXPECT_TRUE(game.m_screen.guardIntact());

    game.clearDraws();
    // With the whole screen as the clip, nothing is cut: the full tile rectangle and its full
    // cell.
    game.m_drawTile(*t, kScreen, geo::kLookPlain, 0.0f, 1.0f, 0.0f);
    ASSERT_EQ(game.drawsOf(QVS_TILE_SET).size(), 1u);
    EXPECT_RECT(game.drawsOf(QVS_TILE_SET)[0].dst, HScreenRect(197, 126, 236, 181));
    EXPECT_RECT(game.drawsOf(QVS_TILE_SET)[0].src, HScreenRect(39, 55, 78, 110));
}

// Each look's cells lie a block of four rows (220 pixels) below the one before.
TEST_F(QinvarDrawing, EachLookTakesTheFaceFromItsOwnBlockOfTheSheet)
{
    // top is where face 14's row starts in that look's block: 55 plus the block's multiple of 220
    // (lit 275, selected 495, hinted 715). The clip adds 14 to the top and keeps 10 rows.
    struct Case {
        geo::TileLook look;
        int32_t top;
    };
    QVTile* t = game.place(4, 4, 0, 14);
    // This gives the blocks in sheet order: plain 0, lit 1, selected 2, hinted 3. The board-walk
    // test below checks the same rows from faces in row 0.
    for (const Case& c : {Case{geo::kLookLit, 275}, Case{geo::kLookSelected, 495}, Case{geo::kLookHinted, 715}}) {
        SCOPED_TRACE(c.look);
        game.clearDraws();
        game.m_drawTile(*t, HScreenRect(200, 140, 600, 150), c.look, 0.0f, 1.0f, 0.0f);
        ASSERT_EQ(game.drawsOf(QVS_TILE_SET).size(), 1u);
        EXPECT_RECT(game.drawsOf(QVS_TILE_SET)[0].src, HScreenRect(42, c.top + 14, 78, c.top + 24));
    }
    // A look outside the sheet draws nothing of the tile.
    game.clearDraws();
    // kTileLookCount is one past the last look. With shadow level 0 this call draws no shadows, so
    // no draw of the tile sheet means the face was skipped.
    game.m_drawTile(*t, kScreen, static_cast<geo::TileLook>(geo::kTileLookCount), 0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(game.drawsOf(QVS_TILE_SET).empty());
}

TEST_F(QinvarDrawing, ATileMissingTheClipCostsNothingAndAShadowAloneRedrawsAlone)
{
    // The fixture's shadow sizes of 6 pull the span out to 120 at the top (6 above 126) and to 242
    // on the right (6 past 236).
    QVTile* t = game.place(4, 4, 0);
    // The tile with its shadows spans (197, 120, 242, 181).
    game.m_drawTile(*t, HScreenRect(0, 0, 196, 480), geo::kLookPlain, 1.0f, 1.0f, 0.0f);
    // One clip ends at 196 and the other starts at 243, so both lie outside the span; even with
    // shadow level 1, neither call may record a copy.
    game.m_drawTile(*t, HScreenRect(243, 0, 640, 480), geo::kLookPlain, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(game.draws().empty());

    // Only the strip above the face: the top shadow, nothing of the tile.
    game.m_drawTile(*t, HScreenRect(210, 118, 220, 125), geo::kLookPlain, 1.0f, 1.0f, 0.0f);
    // The top shadow starts at x = 203 and is 33 wide, so the clip's left edge of 210 lies 7
    // pixels into its image. The clip ends at 125, above the face's first row at 126, and at 220,
    // before the right shadow at 236.
    const std::vector<Draw> all = game.draws();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].slot, QVS_SHADOW_TOP);
    EXPECT_RECT(all[0].dst, HScreenRect(210, 120, 220, 125));
    EXPECT_RECT(all[0].src, HScreenRect(7, 0, 17, 5));
}

// The face pixel after one m_drawTile over a ground, by the blend's strengths.
TEST_F(QinvarDrawing, TileBlendStrengthsInPixels)
{
    // alpha and tint go to m_drawTile as its last two arguments; ground is what the screen is
    // filled with first. blend is whether the recorded copy is a blend, and expected is the
    // resulting face pixel.
    struct Case {
        const char* name;
        float alpha, tint;
        uint16_t ground;
        bool blend;
        uint16_t expected;
    };
    // Every case weights the face by alpha and the ground by tint, each as whole 255ths. For
    // example, 0.25 gives 63 and 0.75 gives 191. Green in the quarter case: 30 × 63 / 255 = 7 and
    // 40 × 191 / 255 = 29, so 36.
    const Case cases[] = {
        {"plain", 1.0f, 0.0f, kGround, false, kFacePixel},
        // Fading at half (a removed tile over the table, a look over the
        // plain tile, the hint's glow at its low): each side scaled by
        // 127 / 255, rounded down alone.
        {"fading half", 0.5f, 0.5f, kGround, true, rgb565(4 + 9, 14 + 19, 9 + 4)},
        // A look a quarter of the way in: 63 of it over 191 of the ground.
        {"a quarter in", 0.25f, 0.75f, kGround, true, rgb565(2 + 14, 7 + 29, 4 + 7)},
        // Sums are held to the channel's range.
        {"added onto ground", 1.0f, 1.0f, kGround, true, rgb565(30, 63, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new game, so the screen fill, the tile slot and the recorded draws
        // start empty.
        PaintedGame g;
        g.paintAll();
        QVTile* t = g.place(4, 4, 0);
        g.m_screen.fill(c.ground);
        g.m_drawTile(*t, kScreen, geo::kLookPlain, 0.0f, c.alpha, c.tint);
        ASSERT_EQ(g.drawsOf(QVS_TILE_SET).size(), 1u);
        EXPECT_EQ(g.drawsOf(QVS_TILE_SET)[0].blend, c.blend);
        // (210, 150) lies inside the tile (197, 126, 236, 181), away from its corners. (100, 100)
        // below lies outside the tile and its shadows.
        EXPECT_EQ(g.m_screen.pixel(210, 150), c.expected);
        // The sheet's clear pixels leave the ground (the cell at (39, 55)
        // is painted, only the sheet's own corner is clear).
        EXPECT_EQ(g.m_screen.pixel(100, 100), c.ground);
        // With shadow level 0, the tile copy is the only call recorded.
        EXPECT_TRUE(g.draws().size() == 1u) << "no shadow without a shadow level";
    }
}

TEST_F(QinvarDrawing, ShadowStrengthFollowsTheShadowLevel)
{
    struct Case {
        float shadow;
        uint16_t expected; // on white, under an opaque black shadow
    };
    // 65025 - 255 x 127 = 32640: 31 x 32640 / 65025 = 15, 63 x ... = 31.
    const Case cases[] = {{1.0f, 0}, {0.5f, rgb565(15, 31, 15)}, {0.0f, kWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shadow);
        game.m_screen.fill(kWhite);
        // A tile built here, not placed on the board, is enough for m_drawTile. It needs only to
        // be present, to have a grid position (the same 4, 4 as above) and to have a face.
        QVTile t;
        t.present = true;
        t.x = 4;
        t.y = 4;
        t.face = 14;
        game.m_drawTile(t, kScreen, geo::kLookPlain, c.shadow, 1.0f, 0.0f);
        // With the shadows of 6, the top strip covers rows 120 to 125 and the right strip covers
        // columns 236 to 241. Both points therefore get shadow and no face.
        EXPECT_EQ(game.m_screen.pixel(210, 123), c.expected); // top strip
        EXPECT_EQ(game.m_screen.pixel(239, 150), c.expected); // right strip
    }
}

// --- Hover outline -----------------------------------------------------------------

TEST_F(QinvarDrawing, TheOutlineIsGreenOnAFreeTileRedOnABlockedOneWithinTheFace)
{
    QVTile* t = game.place(4, 4, 0);
    // true marks a free tile, which gets the green outline. The 33 × 48 outline sits at (203,
    // 126), inside the tile rectangle (197, 126, 236, 181).
    game.m_drawTileOutline(*t, kScreen, true);
    game.m_drawTileOutline(*t, HScreenRect(220, 100, 640, 150), false);
    const std::vector<Draw> all = game.draws();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].slot, QVS_OUTLINE_GREEN);
    EXPECT_RECT(all[0].dst, HScreenRect(203, 126, 236, 174));
    EXPECT_RECT(all[0].src, HScreenRect(0, 0, 33, 48));
    EXPECT_TRUE(all[0].blend);
    EXPECT_EQ(all[1].slot, QVS_OUTLINE_RED);
    // The clip (220, 100, 640, 150) cuts the red outline at x = 220, which is 17 into its image,
    // and at y = 150, which is 24 rows down. The outline is a blend like the green one.
    EXPECT_RECT(all[1].dst, HScreenRect(220, 126, 236, 150));
    EXPECT_RECT(all[1].src, HScreenRect(17, 0, 33, 24));
}

// --- Numbers -------------------------------------------------------------------------

TEST_F(QinvarDrawing, NumbersRunRightToLeftWithACommaAfterEveryThirdCharacter)
{
    struct Glyph {
        char c;
        int32_t left, top;
    };
    // text is drawn with its last character at x. glyphs lists each copy in the order it is made,
    // so the order of the list is also checked.
    struct Case {
        const char* text;
        int32_t x;
        bool commas;
        std::vector<Glyph> glyphs; // in drawing order
    };
    // Trace of "1234" with commas, with 12-pixel glyphs. The 4 is at 610, the 3 at 598 and the 2
    // at 586. The comma is 9 + 1 to the left, at 576, and 3 px lower. The 1 is one comma step of 9
    // further left, at 567. Without commas, the 1 takes the comma's place at 576. In "03:27" the
    // third character is the colon, so the 3 goes 10 left of it, at 236.
    const Case cases[] = {
        {"144", 610, true, {{'4', 610, 452}, {'4', 598, 452}, {'1', 586, 452}}},
        // After the third character the step is 3/4 of its width plus 1; the
        // comma sits 3 px lower and steps 3/4 of its own width.
        {"1234", 610, true, {{'4', 610, 452}, {'3', 598, 452}, {'2', 586, 452}, {',', 576, 455}, {'1', 567, 452}}},
        {"1234", 610, false, {{'4', 610, 452}, {'3', 598, 452}, {'2', 586, 452}, {'1', 576, 452}}},
        {"03:27", 270, false, {{'7', 270, 452}, {'2', 258, 452}, {':', 246, 452}, {'3', 236, 452}, {'0', 224, 452}}},
        {"100:05",
         270,
         false,
         {{'5', 270, 452}, {'0', 258, 452}, {':', 246, 452}, {'0', 236, 452}, {'0', 224, 452}, {'1', 212, 452}}},
        // A character without a glyph is skipped but still counted and spaced.
        {"1x2", 610, true, {{'2', 610, 452}, {'1', 586, 452}}},
        {"", 610, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.commas ? " with commas" : ""));
        game.clearDraws();
        game.m_drawNumberAtXY(c.text, c.x, 452, c.commas, kScreen);
        const std::vector<Draw> all = game.draws();
        // The count alone shows that skipped characters and an empty text make no copies.
        ASSERT_EQ(all.size(), c.glyphs.size());
        for (size_t i = 0; i < all.size(); ++i) {
            const Glyph& g = c.glyphs[i];
            // This maps the expected character to its glyph slot, just as digitsIn maps slots back
            // to characters.
            const int slot = g.c == ':' ? QVS_COLON : g.c == ',' ? QVS_COMMA : QVS_DIGIT_0 + (g.c - '0');
            EXPECT_EQ(all[i].slot, slot) << i;
            EXPECT_RECT(all[i].dst, HScreenRect(g.left, g.top, g.left + 12, g.top + 20));
            EXPECT_TRUE(all[i].blend);
        }
    }
}

TEST_F(QinvarDrawing, NumbersAreCutToTheClip)
{
    // The clip (600, 452, 640, 462) cuts every glyph to 10 rows. The third glyph, the 1 at 586 to
    // 598, lies left of the clip, so only two copies remain.
    game.m_drawNumberAtXY("144", 610, 452, true, HScreenRect(600, 452, 640, 462));
    const std::vector<Draw> all = game.draws();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_RECT(all[0].dst, HScreenRect(610, 452, 622, 462));
    EXPECT_RECT(all[0].src, HScreenRect(0, 0, 12, 10));
    EXPECT_RECT(all[1].dst, HScreenRect(600, 452, 610, 462));
    // The middle 4 spans 598 to 610. The clip starts at 600, so 2 columns come off its source.
    EXPECT_RECT(all[1].src, HScreenRect(2, 0, 12, 10));
}

TEST_F(QinvarDrawing, GlyphsOfDigitsColonAndCommaOnly)
{
    // Digits are compared by their surfaces, while the colon and the comma are compared by the
    // sprite pointers themselves.
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_EQ(game.m_getSpriteForNumber(c)->getSpriteSurface(),
                  game.getSprite(static_cast<QVSprite_t>(QVS_DIGIT_0 + (c - '0')))->getSpriteSurface());
    EXPECT_EQ(game.m_getSpriteForNumber(':'), game.getSprite(QVS_COLON));
    EXPECT_EQ(game.m_getSpriteForNumber(','), game.getSprite(QVS_COMMA));
    // These characters get no glyph: the null that makes m_drawNumberAtXY skip the 'x' in "1x2"
    // above.
    for (char c : {' ', '.', '-', 'a', '\0', '/'})
        EXPECT_EQ(game.m_getSpriteForNumber(c), nullptr) << static_cast<int>(c);
}

// --- Information strip ---------------------------------------------------------------

const HScreenRect kStrip(125, 445, 640, 480);

TEST_F(QinvarDrawing, TheStripShowsTilesLeftAvailableMovesAndTheClock)
{
    game.place(4, 4, 0);
    // The three counters come from the board's tilesLeft and availableMatches and from the play
    // clock.
    game.m_board.tilesLeft = 144;
    game.m_board.availableMatches = 1234;
    game.m_iGameState = GS_PLAYING;
    game.setGameClock(MvTime::s_fromTime64(1000000));
    // The game started 207.999 s before the clock, which shows as 03:27. Seconds are cut down,
    // never rounded up.
    game.m_gameStartTime = MvTime::s_fromTime64(1000000 - 207999);
    game.m_drawPuzzleBoard(kScreen, false);
    EXPECT_EQ(game.digitsIn(HScreenRect(574, 445, 640, 480)), "144");
    // 1234 gets its comma, so the moves counter is drawn with commas turned on.
    EXPECT_EQ(game.digitsIn(HScreenRect(380, 445, 470, 480)), "1,234");
    EXPECT_EQ(game.digitsIn(HScreenRect(200, 445, 314, 480)), "03:27");
}

TEST_F(QinvarDrawing, TheClockCountsPlayLessPausesPlusPenalties)
{
    struct Case {
        const char* name;
        // state is the game state, startMs the start time and penalty the penalty seconds added to
        // the time. finalSeconds is the stored gameSeconds used once the game is over.
        int32_t state;
        uint64_t startMs;
        int32_t penalty;
        int32_t finalSeconds;
        bool pause; // a pause of 60 s, still running
        const char* expected;
    };
    const uint64_t now = 10000000;
    // Traces from the cases: "penalties" is 1 s of play + 90 = 91 s, shown as 01:31. Minutes are
    // not held to two digits (6005 s shows as 100:05). "pause left out" is 125 s less the 60 s
    // pause, so 65 s. A clock behind the start shows 00:00 rather than a negative time. The
    // finished states show gameSeconds alone, without the 30 penalty seconds added.
    const Case cases[] = {
        {"start", GS_PLAYING, now, 0, 0, false, "00:00"},
        {"59.999 s", GS_PLAYING, now - 59999, 0, 0, false, "00:59"},
        {"penalties", GS_PLAYING, now - 1000, 90, 0, false, "01:31"},
        {"past 99 minutes", GS_PLAYING, now - 6005000, 0, 0, false, "100:05"},
        {"pause left out", GS_PLAYING, now - 125000, 0, 0, true, "01:05"},
        {"clock behind the start", GS_PLAYING, now + 5000, 0, 0, false, "00:00"},
        // The final time, whatever the clock says.
        {"won", GS_WON, now - 999000, 30, 6005, false, "100:05"},
        {"no more moves", GS_NO_MORE_MOVES, now - 999000, 30, 75, false, "01:15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintedGame g;
        g.paintAll();
        g.m_iGameState = c.state;
        g.m_gameStartTime = MvTime::s_fromTime64(c.startMs);
        g.m_iPenaltySeconds = c.penalty;
        g.m_gameStats.gameSeconds = c.finalSeconds;
        if (c.pause) {
            // The pause starts with the clock 60 s before now. The clock then moves on to now with
            // the pause still running, so the 60 s count as paused.
            g.setGameClock(MvTime::s_fromTime64(now - 60000));
            g.m_beginPause();
        }
        g.setGameClock(MvTime::s_fromTime64(now));
        g.m_drawInfo(kScreen);
        // (150, 445, 314, 480) holds only the clock, so the other counters cannot enter the text.
        EXPECT_EQ(g.digitsIn(HScreenRect(150, 445, 314, 480)), c.expected);
    }
}

TEST_F(QinvarDrawing, EachCounterIsDrawnOnlyWhereItsAreaIsDirty)
{
    game.m_iGameState = GS_PLAYING;
    game.m_board.tilesLeft = 36;
    game.m_board.availableMatches = 7;
    // A start at the present clock reads 00:00.
    game.m_gameStartTime = game.getGameClock();
    struct Case {
        HScreenRect clip;
        const char* expected;
    };
    // Each counter's own area shows only that counter. The area (0, 0, 200, 440) ends above the
    // strip, which starts at 445, so it shows nothing. digitsIn sorts glyphs by their left edge,
    // which is why the full screen reads clock, moves, tiles left.
    const Case cases[] = {
        {screen::rectOf(geo::kTilesLeftArea), "36"},
        {screen::rectOf(geo::kPairsArea), "7"},
        {screen::rectOf(geo::kClockArea), "00:00"},
        {HScreenRect(0, 0, 200, 440), ""},
        // Left to right: the clock, the moves, the tiles left.
        {kScreen, "00:00736"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.clip));
        game.clearDraws();
        game.m_drawInfo(c.clip);
        EXPECT_EQ(game.digitsIn(kScreen), c.expected);
    }
}

TEST_F(QinvarDrawing, NoStripOnTheStartScreenUnderADialogOrWhilePaused)
{
    game.m_board.tilesLeft = 144;
    game.m_gameStartTime = game.getGameClock();
    struct Case {
        const char* name;
        int32_t state;
        bool suspended;
        bool underDialog;
        bool strip;
    };
    // The strip appears only in the three states of a game in progress, and only when the game is
    // neither suspended nor drawn under a dialog.
    const Case cases[] = {
        {"start screen", GS_START, false, false, false},
        {"playing", GS_PLAYING, false, false, true},
        {"playing under a dialog", GS_PLAYING, false, true, false},
        {"playing, suspended", GS_PLAYING, true, false, false},
        {"won", GS_WON, false, false, true},
        {"won under a dialog", GS_WON, false, true, false},
        {"no more moves", GS_NO_MORE_MOVES, false, false, true},
        {"no more moves, suspended", GS_NO_MORE_MOVES, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.clearDraws();
        game.m_iGameState = c.state;
        game.m_bSuspended = c.suspended;
        game.m_drawPuzzleBoard(kScreen, c.underDialog);
        // digitsIn prints what was drawn, so the failure message shows what was drawn.
        EXPECT_EQ(game.digitsIn(kStrip).empty(), !c.strip) << game.digitsIn(kStrip);
    }
}

// --- No-match message ----------------------------------------------------------------

TEST_F(QinvarDrawing, TheNoMatchMessageHoldsThenFadesAndIsGoneAt3000Ms)
{
    struct Case {
        int64_t d; // game clock less the no-match time
        bool drawn;
        uint16_t pixel; // white message over black
    };
    // Fading: 1 - (d - 1500) / 1500, as 255ths, then 31 x c / 255.
    const Case cases[] = {
        {-1, false, 0},
        {0, true, kWhite},
        {1499, true, kWhite},
        {1500, true, kWhite},
        {2250, true, rgb565(15, 31, 15)},
        {2999, true, 0},
        {3000, false, 0},
        {9000, false, 0},
    };
    const uint64_t base = 500000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        game.m_screen.fill(0);
        game.clearDraws();
        // The no-match time is set anew in each case, so only d decides.
        game.m_noMatchTime = MvTime::s_fromTime64(base);
        game.setGameClock(MvTime::s_fromTime64(base + c.d));
        game.m_drawNoMatch(kScreen);
        const std::vector<Draw> all = game.drawsOf(QVS_NO_MATCH);
        ASSERT_EQ(all.size(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            EXPECT_RECT(all[0].dst, game.m_noMatchArea);
            EXPECT_TRUE(all[0].blend);
        }
        // (300, 190) lies inside the message area (232, 160, 532, 220), where the white 300 × 60
        // message sits.
        EXPECT_EQ(game.m_screen.pixel(300, 190), c.pixel);
    }
    // No time, no message.
    game.clearDraws();
    game.m_noMatchTime = MvTime{0, 0};
    game.m_drawNoMatch(kScreen);
    EXPECT_TRUE(game.draws().empty());
}

TEST_F(QinvarDrawing, TheNoMatchMessageWaitsWhileTheGameIsPaused)
{
    game.m_iGameState = GS_PLAYING;
    game.m_gameStartTime = game.getGameClock();
    game.m_noMatchTime = game.getGameClock();
    // m_drawInfo draws the no-match message along with the counters.
    game.m_drawInfo(kScreen);
    EXPECT_EQ(game.drawsOf(QVS_NO_MATCH).size(), 1u);
    game.clearDraws();
    game.m_beginPause();
    game.m_drawInfo(kScreen);
    EXPECT_TRUE(game.drawsOf(QVS_NO_MATCH).empty());
    EXPECT_FALSE(game.digitsIn(kStrip).empty()) << "the counters are still drawn";
    // This ends the pause begun above, so m_beginPause and m_endPause come in a pair.
    game.m_endPause();
}

TEST_F(QinvarDrawing, AMessageIsCutToTheClipAndNotDrawnAtNoAlpha)
{
    const HScreenRect where(232, 160, 532, 220);
    // The clip (500, 200, 640, 480) meets the message area at (500, 200, 532, 220), which is 268
    // pixels in and 40 rows down in the 300 × 60 image.
    game.m_drawMessage(HScreenRect(500, 200, 640, 480), where, game.getSprite(QVS_NO_MATCH), 1.0f);
    // This clip misses the area entirely. The calls after it are skipped for an alpha of zero or
    // below and for a null sprite, so only the first call is recorded.
    game.m_drawMessage(HScreenRect(0, 0, 100, 100), where, game.getSprite(QVS_NO_MATCH), 1.0f);
    game.m_drawMessage(kScreen, where, game.getSprite(QVS_NO_MATCH), 0.0f);
    game.m_drawMessage(kScreen, where, game.getSprite(QVS_NO_MATCH), -0.5f);
    game.m_drawMessage(kScreen, where, nullptr, 1.0f);
    const std::vector<Draw> all = game.draws();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_RECT(all[0].dst, HScreenRect(500, 200, 532, 220));
    EXPECT_RECT(all[0].src, HScreenRect(268, 40, 300, 60));
}

// --- The picture of each state ---------------------------------------------------------

TEST_F(QinvarDrawing, TheStartScreenShowsThePicksCentredInTheBoardArea)
{
    // The last tile set and layout, whose previews and title the fixture
    // paints widest.
    const int32_t tileSet = Qinvar::kTileSetCount - 1;
    const int32_t layout = Qinvar::kLayoutCount - 1;
    // These widths are the ones paintAll gives the last tile set, layout preview and layout title.
    const int32_t tileSetW = 200 + tileSet;
    const int32_t layoutW = 260 + 2 * layout;
    const int32_t titleW = 150 + layout;
    const auto at = [](geo::Point p, int32_t w, int32_t h) { return HScreenRect(p.x, p.y, p.x + w, p.y + h); };
    game.m_options.background = 3; // preview 231 wide
    game.m_options.tileSet = tileSet;
    game.m_options.layout = layout;
    // The start-screen picture, 520 wide, goes at x = 120 and the left panel at 0 to 125. The
    // panel is the last copy, so it covers the picture's first 5 columns. Each preview's place
    // comes from the geo function for its width.
    game.m_drawPuzzleBoard(kScreen, false);
    const std::vector<Draw> all = game.draws();
    // The six copies are the start picture, the three previews, the layout title and the panel.
    // They are all plain copies, and no digits are drawn on the start screen.
    ASSERT_EQ(all.size(), 6u);
    const struct {
        int slot;
        HScreenRect dst;
    } expected[] = {
        {QVS_START_SCREEN, {120, 0, 640, 480}},
        {QVS_TABLE_TOP_PREVIEW + 3, {268, 39, 499, 149}},
        {QVS_TILE_SET_PREVIEW + tileSet, at(geo::tileSetPreviewAt(tileSetW), tileSetW, 80)},
        {QVS_LAYOUT_PREVIEW + layout, at(geo::layoutPreviewAt(layoutW), layoutW, 200)},
        {QVS_LAYOUT_TITLE + layout, at(geo::layoutTitleAt(titleW), titleW, 20)},
        {QVS_LEFT_PANEL, {0, 0, 125, 480}},
    };
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].slot, expected[i].slot);
        EXPECT_RECT(all[i].dst, expected[i].dst);
        EXPECT_FALSE(all[i].blend);
    }
}

TEST_F(QinvarDrawing, EachStateDrawsItsPictureUnderTheLeftPanel)
{
    game.place(4, 4, 0);
    game.m_gameStartTime = game.getGameClock();
    struct Case {
        const char* name;
        int32_t state;
        bool suspended;
        std::vector<int> slots; // in drawing order, the strip left out
    };
    // "quitting" draws nothing at all, not even the left panel. A suspended game shows only the
    // pause picture, whatever its state.
    const Case cases[] = {
        {"playing", GS_PLAYING, false, {QVS_TABLE_TOP, QVS_TILE_SET, QVS_SHADOW_TOP, QVS_SHADOW_RIGHT, QVS_LEFT_PANEL}},
        {"won", GS_WON, false, {QVS_TABLE_TOP, QVS_BOARD_COMPLETE, QVS_LEFT_PANEL}},
        {"no more moves", GS_NO_MORE_MOVES, false, {QVS_TABLE_TOP, QVS_GAME_OVER, QVS_LEFT_PANEL}},
        {"paused while playing", GS_PLAYING, true, {QVS_PAUSE_SCREEN, QVS_LEFT_PANEL}},
        {"paused on the start screen", GS_START, true, {QVS_PAUSE_SCREEN, QVS_LEFT_PANEL}},
        {"quitting", GS_QUITTING, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.clearDraws();
        game.m_iGameState = c.state;
        game.m_bSuspended = c.suspended;
        game.m_drawPuzzleBoard(kScreen, false);
        std::vector<int> slots;
        for (const Draw& d : game.draws()) {
            // A draw is left out only when it is a glyph slot lying inside the strip, so glyphs
            // elsewhere would still be counted.
            if (!kStrip.containsRect(d.dst) || d.slot < QVS_DIGIT_0 || d.slot > QVS_COMMA)
                slots.push_back(d.slot);
        }
        EXPECT_EQ(slots, c.slots);
    }
    game.m_bSuspended = false;
}

TEST_F(QinvarDrawing, PicturesAreCutToTheClip)
{
    game.place(4, 4, 0);
    struct Case {
        const char* name;
        int32_t state;
        bool suspended;
        int slot;
        HScreenRect clip;
        HScreenRect dst, src;
    };
    // The sources show where each picture sits: the pause and end pictures at x = 125 and the
    // table top and start picture at x = 120. In the table-top case, for example, 300 − 120 gives
    // 180. A clip past the screen's edge is cut to the screen.
    const Case cases[] = {
        // The pause picture: the clip held to (125, 0, 640, 480).
        {"pause", GS_PLAYING, true, QVS_PAUSE_SCREEN, {100, 10, 300, 40}, {125, 10, 300, 40}, {0, 10, 175, 40}},
        {"table top", GS_PLAYING, false, QVS_TABLE_TOP, {300, 10, 320, 40}, {300, 10, 320, 40}, {180, 10, 200, 40}},
        {"end picture", GS_WON, false, QVS_BOARD_COMPLETE, {600, 470, 700, 490}, {600, 470, 640, 480},
         {475, 470, 515, 480}},
        {"start screen", GS_START, false, QVS_START_SCREEN, {130, 5, 131, 6}, {130, 5, 131, 6}, {10, 5, 11, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.clearDraws();
        game.m_iGameState = c.state;
        game.m_bSuspended = c.suspended;
        // The pictures are drawn even under a dialog (true here); the state tests above show that
        // a dialog leaves out only the strip.
        game.m_drawPuzzleBoard(c.clip, true);
        const std::vector<Draw> pictures = game.drawsOf(c.slot);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_RECT(pictures[0].dst, c.dst);
        EXPECT_RECT(pictures[0].src, c.src);
    }
    game.m_bSuspended = false;
}

TEST_F(QinvarDrawing, ARectangleInTheLeftPanelRedrawsOnlyThePanel)
{
    game.place(0, 0, 0);
    game.m_gameStartTime = game.getGameClock();
    for (int32_t state : {GS_START, GS_PLAYING, GS_WON, GS_NO_MORE_MOVES}) {
        SCOPED_TRACE(state);
        game.clearDraws();
        game.m_iGameState = state;
        // Both clips end left of x = 125. A tile is on the board, yet in every state only the
        // panel is copied, cut exactly to the clip.
        for (const HScreenRect& clip : {HScreenRect(0, 0, 100, 440), HScreenRect(0, 0, 124, 480)}) {
            game.clearDraws();
            game.m_drawPuzzleBoard(clip, false);
            const std::vector<Draw> all = game.draws();
            ASSERT_EQ(all.size(), 1u);
            EXPECT_EQ(all[0].slot, QVS_LEFT_PANEL);
            EXPECT_RECT(all[0].dst, clip);
        }
    }
}

TEST_F(QinvarDrawing, TheBoardIsDrawnThroughTheBoardsWalkWithTheGameState)
{
    // The three tiles sit 4 apart on one row, with faces 1 to 3. The board is walked from c on the
    // right to a on the left.
    QVTile* a = game.place(4, 4, 0, 1);
    QVTile* b = game.place(8, 4, 0, 2);
    QVTile* c = game.place(12, 4, 0, 3);
    game.m_iGameState = GS_PLAYING;
    game.m_gameStartTime = game.getGameClock();
    game.m_board.selectedTile = a;
    a->selected = true;
    // b becomes the hinted tile, with the hint time set to now. The show-moves level of 0.5 fades
    // a look in over a tile's plain face.
    game.m_apHintTiles[0] = b;
    game.m_hintTime = game.getGameClock();
    game.m_fShowMovesLevel = 0.5f;
    game.m_board.hoverTile = c;
    game.m_drawPuzzleBoard(kScreen, false);
    // In draw order (right to left): c, plain, then its lit look faded in;
    // b, plain, then its hinted look faded in; a, its selected look; and c's
    // outline. Faces 1 to 3 lie in the first row of each look's block.
    std::vector<bool> tileBlends;
    std::vector<int32_t> rows;
    for (const Draw& d : game.drawsOf(QVS_TILE_SET)) {
        tileBlends.push_back(d.blend);
        rows.push_back(d.src.top);
    }
    // a, the selected tile, gets one plain copy of its selected look. Each of the other two gets a
    // plain copy followed by a blend.
    EXPECT_EQ(tileBlends, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 220, 0, 3 * 220, 2 * 220}));
    // Only c, the hovered tile, gets an outline, and it is green, as for a free tile.
    EXPECT_EQ(game.drawsOf(QVS_OUTLINE_GREEN).size(), 1u);
    EXPECT_TRUE(game.drawsOf(QVS_OUTLINE_RED).empty());
}

// --- Start-screen pickers --------------------------------------------------------------

TEST_F(QinvarDrawing, PickersWrapAroundAndInvalidateTheScreen)
{
    struct Case {
        const char* name;
        // adjust is the picker being tested and value is the option it changes. Member pointers
        // let one loop drive all three pickers.
        void (Qinvar::*adjust)(int32_t);
        int32_t QVOptions::*value;
        int32_t from, delta, expected;
    };
    constexpr int32_t kLastLayout = Qinvar::kLayoutCount - 1;
    constexpr int32_t kLastTileSet = Qinvar::kTileSetCount - 1;
    constexpr int32_t kLastTableTop = Qinvar::kBackgroundCount - 1;
    // The pickers wrap, but a table top out of range with a delta of 0 is not taken modulo. Past
    // the last it becomes 0, so kLastTableTop + 3 gives 0 and not 2; below 0 it becomes the last.
    const Case cases[] = {
        {"layout back from the first", &Qinvar::adjustLayoutPreview, &QVOptions::layout, 0, -1, kLastLayout},
        {"layout on from the last", &Qinvar::adjustLayoutPreview, &QVOptions::layout, kLastLayout, 1, 0},
        {"layout on", &Qinvar::adjustLayoutPreview, &QVOptions::layout, 4, 1, 5},
        {"tile set on from the last", &Qinvar::adjustTileSetPreview, &QVOptions::tileSet, kLastTileSet, 1, 0},
        {"tile set back from the first", &Qinvar::adjustTileSetPreview, &QVOptions::tileSet, 0, -1, kLastTileSet},
        {"table top past the last into range", &Qinvar::adjustBackgroundPreview, &QVOptions::background,
         kLastTableTop + 3, 0, 0},
        {"table top -3 into range", &Qinvar::adjustBackgroundPreview, &QVOptions::background, -3, 0, kLastTableTop},
        {"table top in range stays", &Qinvar::adjustBackgroundPreview, &QVOptions::background, 6, 0, 6},
        {"table top back from the first", &Qinvar::adjustBackgroundPreview, &QVOptions::background, 0, -1,
         kLastTableTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.getDirtyList()->clearDirtyList();
        game.m_options.*c.value = c.from;
        (game.*c.adjust)(c.delta);
        EXPECT_EQ(game.m_options.*c.value, c.expected);
        // Each call marks the whole 640 × 480 screen dirty, including calls with a delta of 0.
        EXPECT_EQ(game.getDirtyList()->getDirtyRectTotalArea(), 640 * 480);
    }
}

// --- Current images ----------------------------------------------------------------------

TEST_F(QinvarDrawing, TheChosenTileSetAndTableTopAreLoadedOnceReloadedOnAChangeAndReplacedWhenDamaged)
{
    MemoryFileSystem files;
    // Each tile set name gets 507 × 220 art, and each table top the same readable 520 × 480 JPEG,
    // so any choice can load.
    for (const char* name : Qinvar::s_akpTileSets)
        DialogTestGame::s_addArt(&files, name, 507, 220);
    const Bytes table = ImageFixtures::jpeg(520, 480, ImageFixtures::fill(520, 480, Bytes{40, 90, 60}), 2);
    for (const char* name : Qinvar::s_akpBackgrounds)
        files.add(name, table);
    game.m_pReadFileSystem = &files;
    // The painted images go first: the game has loaded none of its own yet.
    while (game.m_aSprites[QVS_TILE_SET].isSpriteValid())
        game.m_aSprites[QVS_TILE_SET].unloadSprite();
    while (game.m_aSprites[QVS_TABLE_TOP].isSpriteValid())
        game.m_aSprites[QVS_TABLE_TOP].unloadSprite();
    EXPECT_EQ(game.m_iLoadedTileSet, -1);
    EXPECT_EQ(game.m_iLoadedBackground, -1);

    game.m_options.tileSet = 2;
    game.m_options.background = 0;
    // The loaded index records the choice, which is then compared on the next call.
    game.m_loadTileSet();
    game.m_loadBackground();
    EXPECT_STREQ(game.getSprite(QVS_TILE_SET)->getSpriteName(), "art/tileset_tovani.tga");
    EXPECT_STREQ(game.getSprite(QVS_TABLE_TOP)->getSpriteName(), "art/arena10_qz.jpg");
    EXPECT_EQ(game.m_iLoadedTileSet, 2);
    EXPECT_EQ(game.m_iLoadedBackground, 0);

    // The same choice: nothing is read again.
    const int opens = files.totalOpens();
    const int32_t made = game.m_screen.surfacesMade();
    game.m_loadTileSet();
    game.m_loadBackground();
    // The file opens and surfaces made stay the same: with the choice unchanged, neither call
    // reads a file or makes a surface.
    EXPECT_EQ(files.totalOpens(), opens);
    EXPECT_EQ(game.m_screen.surfacesMade(), made);

    // A new choice: the old image goes, the new one comes.
    const int32_t destroyed = game.m_screen.surfacesDestroyed();
    game.m_options.tileSet = 8;
    game.m_loadTileSet();
    EXPECT_STREQ(game.getSprite(QVS_TILE_SET)->getSpriteName(), "art/tileset_8.tga");
    EXPECT_EQ(game.m_iLoadedTileSet, 8);
    // Changing the choice frees the old tile-set surface and makes exactly one new one.
    EXPECT_EQ(game.m_screen.surfacesDestroyed(), destroyed + 1);
    EXPECT_EQ(game.m_screen.surfacesMade(), made + 1);

    // An image that cannot be read is told, naming its file, and the first
    // of the others that loads takes its place: no board without art. The
    // choice is settled: asked again, nothing is read or told.
    files.add("art/arena5_qz.jpg", std::string("not an image"));
    game.m_options.background = 5;
    testing::internal::CaptureStdout();
    // It still returns true because another table top loaded. The index stays at 5, the choice,
    // not the image actually shown; that is why the next call finds the choice settled.
    EXPECT_TRUE(game.m_loadBackground());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\n+-------+\n| Error |\n+-------+\nCould not load the table top 'art/arena5_qz.jpg'\n\n");
    EXPECT_STREQ(game.getSprite(QVS_TABLE_TOP)->getSpriteName(), "art/arena10_qz.jpg");
    EXPECT_EQ(game.m_iLoadedBackground, 5);
    const int settled = files.totalOpens();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(game.m_loadBackground());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(files.totalOpens(), settled);
    // A choice out of range is not told: the first that loads is taken
    // (here the second, the first being damaged too).
    files.add("art/tileset_1.tga", std::string("not an image either"));
    // The error names only the damaged tileset_1, never the out-of-range choice 9. The index still
    // records 9.
    game.m_options.tileSet = 9;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(game.m_loadTileSet());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\n+-------+\n| Error |\n+-------+\nCould not load the tile set 'art/tileset_1.tga'\n\n");
    EXPECT_STREQ(game.getSprite(QVS_TILE_SET)->getSpriteName(), "art/tileset_2.tga");
    EXPECT_EQ(game.m_iLoadedTileSet, 9);
    // None that loads: each is told, and the slot stays empty.
    for (const char* name : Qinvar::s_akpTileSets)
        files.add(name, std::string("damaged"));
    game.m_options.tileSet = 4;
    testing::internal::CaptureStdout();
    // When every tile set is damaged, the call returns false and prints one error per file.
    EXPECT_FALSE(game.m_loadTileSet());
    const std::string told = testing::internal::GetCapturedStdout();
    for (const char* name : Qinvar::s_akpTileSets)
        EXPECT_NE(told.find("Could not load the tile set '" + std::string(name) + "'\n"), std::string::npos) << name;
    EXPECT_FALSE(game.m_aSprites[QVS_TILE_SET].isSpriteValid());
    // −1 here differs from the settled 5 above: nothing counts as loaded for choice 4.
    EXPECT_EQ(game.m_iLoadedTileSet, -1);
    // Drawing goes on without tiles then.
    game.place(4, 4, 0);
    game.m_iGameState = GS_PLAYING;
    game.m_gameStartTime = game.getGameClock();
    game.clearDraws();
    // Without a tile set, only the tile faces go: the table top and the shadows are still drawn.
    game.m_drawPuzzleBoard(kScreen, false);
    EXPECT_TRUE(game.drawsOf(QVS_TILE_SET).empty());
    EXPECT_FALSE(game.drawsOf(QVS_TABLE_TOP).empty());
    EXPECT_FALSE(game.drawsOf(QVS_SHADOW_TOP).empty());
    // files is destroyed at the end of this body, before the fixture's game, so the game's pointer
    // to it is cleared first.
    game.m_pReadFileSystem = nullptr;
}

} // namespace
