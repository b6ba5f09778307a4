// The game's application class started in the test's process with the
// build's archive: the sprite table, sounds, font and music it loads, the
// start screen it ends on, getSprite's alerts, playSound's volume, the sound
// driver it picks, the options it reads from the per-user registry (held
// to their ranges), and the font it gives back at shutdown.
#include "engine/core/HSystemRegistry.h"
#include "engine/media/HAudioMixerStreamingAudioSource.h"
#include "engine/media/H2DMemorySurface.h"
#include "engine/media/HAudioSample.h"
#include "tests/game/GameScreen.h"
#include "tests/support/ArchiveBoard.h"
#include "tests/support/ArchiveCopy.h"
#include "tests/support/InputEvents.h"
#include "tests/support/QinvarSession.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The game with the soundtrack's members opened up.
class AppGame : public Qinvar {
public:
    QVBoard& board() { return m_board; }
    bool soundtrackLoaded() const { return m_pSoundtrackStream != nullptr && m_iSoundtrackBytes > 0; }
    // Asked without getSprite, which would alert on the empty slots.
    bool spriteLoaded(int slot) const { return m_aSprites[slot].isSpriteValid(); }
    const MVSprite& sprite(int slot) const { return m_aSprites[slot]; }
};

using AppSession = GameSession<AppGame>;

// The slots empty after start-up: the four without art. The asset loader
// leaves out the chosen table top and tile set too, which the game then
// loads itself.
bool emptyAtStart(int slot)
{
    return slot == QVS_UNUSED_A || slot == QVS_UNUSED_B || slot == QVS_UNUSED_C || slot == QVS_UNUSED_D;
}

// How many screen pixels of `area` differ from the sprite drawn with its
// top-left corner at (x, y); -1 when the screen or sprite cannot be read.
int differingPixels(const MVSprite& sprite, int32_t x, int32_t y, const HScreenRect& area)
{
    const H2DMemorySurface* s = static_cast<const H2DMemorySurface*>(sprite.getSpriteSurface());
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!s || !screen || screen->format->BytesPerPixel != 2)
        return -1;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0)
        return -1;
    int bad = 0;
    for (int32_t sy = area.top; sy < area.bottom; ++sy) {
        const uint16_t* screenRow =
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(screen->pixels) + sy * screen->pitch);
        const uint16_t* spriteRow =
            reinterpret_cast<const uint16_t*>(s->getPixels() + static_cast<size_t>(sy - y) * s->getStride());
        for (int32_t sx = area.left; sx < area.right; ++sx)
            bad += screenRow[sx] != spriteRow[sx - x] ? 1 : 0;
    }
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
    return bad;
}

// The registry file of a session's HOME written through the engine's own
// registry, as the game would have written it in an earlier run.
class RegistryWriter {
public:
    RegistryWriter() : m_pRegistry(HSystemRegistry::s_getSystemRegistry())
    {
        m_bOpen = m_pRegistry->openRegistry(nullptr, "Moravel", "Qinvar");
    }
    ~RegistryWriter() { close(); }
    bool close()
    {
        const bool ok = m_bOpen && m_pRegistry->closeRegistry();
        m_bOpen = false;
        return ok;
    }
    HSystemRegistry* operator->() { return m_pRegistry; }
    bool isOpen() const { return m_bOpen; }

private:
    HSystemRegistry* m_pRegistry;
    bool m_bOpen;
};

TEST(QinvarApp, LoadsEverySpriteSoundFontAndMusicAndShowsTheStartScreen)
{
    std::unique_ptr<AppSession> session(new AppSession());
    ASSERT_TRUE(session->start());
    AppGame& game = session->game();

    for (int slot = 0; slot < QVS_COUNT; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        EXPECT_EQ(game.spriteLoaded(slot), !emptyAtStart(slot));
        if (kSpriteArt.art[slot] != nullptr && game.spriteLoaded(slot)) {
            EXPECT_STREQ(game.sprite(slot).getSpriteName(), kSpriteArt.art[slot]);
        }
    }
    EXPECT_STREQ(game.sprite(QVS_TILE_SET).getSpriteName(), "art/tileset_1.tga") << "the default";
    EXPECT_STREQ(game.sprite(QVS_TABLE_TOP).getSpriteName(), "art/arena10_qz.jpg");

    for (const char* const* name = Qinvar::s_akpSounds; *name; ++name)
        EXPECT_NE(game.getSoundManager()->m_findAudioSample(*name), nullptr) << *name;
    EXPECT_NE(game.getGameFont(), nullptr);
    EXPECT_TRUE(game.soundtrackLoaded());

    EXPECT_EQ(game.getState(), GS_START);
    EXPECT_FALSE(game.isSuspended());
    // After the first drawing pass: the left panel and the start screen's
    // picture (drawn at x 120), where no preview and no button lies.
    session->script().batch({InputEvents::s_timestamp(1500)});
    session->script().batch({}, [&] {
        EXPECT_EQ(differingPixels(game.sprite(QVS_LEFT_PANEL), 0, 0, HScreenRect(0, 0, 120, 100)), 0);
        EXPECT_EQ(differingPixels(game.sprite(QVS_START_SCREEN), 120, 0, HScreenRect(130, 0, 260, 30)), 0);
    });
    session->run();
    EXPECT_TRUE(session->script().done());
}

TEST(QinvarApp, GetSpriteAlertsOutOfRangeAndEmptySlots)
{
    std::unique_ptr<AppSession> session(new AppSession());
    ASSERT_TRUE(session->start());
    Qinvar& game = session->game();
    struct Case {
        int slot;
        std::string alert; // empty: the sprite, no alert
    };
    const auto outOfRange = [](int slot) { return "getSprite - t out of range, value = " + std::to_string(slot) + "\n"; };
    const auto notValid = [](int slot) { return "getSprite - sprite " + std::to_string(slot) + " is not valid\n"; };
    const Case cases[] = {
        {-1, outOfRange(-1)},
        {QVS_COUNT, outOfRange(QVS_COUNT)},
        // Slots without art stay empty.
        {QVS_UNUSED_A, notValid(QVS_UNUSED_A)},
        {QVS_UNUSED_D, notValid(QVS_UNUSED_D)},
        {QVS_FONT, ""},
        {QVS_OUTLINE_RED, ""},
        // The tile set and the table top are there before the first board.
        {QVS_TILE_SET, ""},
        {QVS_TABLE_TOP, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot));
        testing::internal::CaptureStdout();
        MVSprite* sprite = game.getSprite(static_cast<QVSprite_t>(c.slot));
        const std::string out = testing::internal::GetCapturedStdout();
        if (!c.alert.empty()) {
            EXPECT_EQ(sprite, nullptr);
            EXPECT_EQ(out, std::string("\n\n+-------+\n| Alert |\n+-------+\n") + c.alert + "\n\n");
        } else {
            EXPECT_NE(sprite, nullptr);
            EXPECT_EQ(out, "");
        }
    }
}

// A tile set that cannot be loaded (the default one, replaced in a copy of
// the archive by bytes that are no picture): start-up says which file it
// could not load and takes the next tile set that loads, so the board that
// Start deals shows its tiles: at the middle of every face that shows, the
// screen is not the table top under it. With no tile set that loads,
// start-up stops with "Failed to load bitmaps".
TEST(QinvarApp, ATileSetThatCannotBeLoadedIsToldAndAnotherDrawsTheBoard)
{
    const std::string box = "\n\n+-------+\n| Error |\n+-------+\n";
    TempDir damaged;
    ASSERT_TRUE(writeArchiveWith(damaged, "art/tileset_1.tga", "this is no picture"));
    {
        std::unique_ptr<AppSession> session(new AppSession());
        testing::internal::CaptureStdout();
        const bool started = session->start("", damaged.file("Resources/"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  box + "Could not load the tile set 'art/tileset_1.tga'\n\n");
        ASSERT_TRUE(started);
        AppGame& game = session->game();
        EXPECT_STREQ(game.sprite(QVS_TILE_SET).getSpriteName(), "art/tileset_2.tga");
        EXPECT_EQ(game.getOptions()->tileSet, 0) << "the player's choice stays";

        const HScreenPoint start = screen::middle(screen::startButton());
        session->script().batch({InputEvents::s_mouseMove(2000, start), InputEvents::s_buttonDown(2000, start),
                                 InputEvents::s_buttonUp(2050, start)});
        int faces = 0;
        session->script().batch({InputEvents::s_timestamp(2100)}, [&] {
            ASSERT_EQ(game.getState(), GS_PLAYING);
            session->savePng(pictureFile("app_board_without_the_default_tile_set.png"));
            QVBoard& board = game.board();
            for (int32_t slot = 0; slot < QVBoard::kTileCount; ++slot) {
                if (!ArchiveBoard::s_clickable(board, slot))
                    continue;
                const HScreenPoint p = ArchiveBoard::s_faceCentre(board.tiles[slot]);
                ++faces;
                EXPECT_GT(differingPixels(game.sprite(QVS_TABLE_TOP), geo::kTableTop.x, geo::kTableTop.y,
                                          HScreenRect(p.x - 2, p.y - 2, p.x + 3, p.y + 3)),
                          0)
                    << "tile " << slot << " at (" << p.x << ", " << p.y << ") shows only the table top";
            }
        });
        session->run();
        EXPECT_GT(faces, 20);
    }

    // No tile set loads: each is told, then start-up stops.
    TempDir none;
    std::vector<std::pair<std::string, const char*>> changes;
    for (const char* name : Qinvar::s_akpTileSets)
        changes.emplace_back(name, "this is no picture");
    ASSERT_TRUE(writeArchiveWith(none, changes));
    std::unique_ptr<AppSession> session(new AppSession());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(session->start("", none.file("Resources/")));
    std::string expected;
    for (const char* name : Qinvar::s_akpTileSets)
        expected += box + "Could not load the tile set '" + name + "'\n\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected + box + "Failed to load bitmaps\n\n");
}

TEST(QinvarApp, PlaySoundScalesByTheSoundVolume)
{
    std::unique_ptr<AppSession> session(new AppSession());
    ASSERT_TRUE(session->start());
    Qinvar& game = session->game();
    HAudioMixerStreamingAudioSource* mixer = game.getMixer();
    const char* const name = "sound/qv_guiclick.wav";
    const HAudioSample* sample = game.getSoundManager()->m_findAudioSample(name);
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->bits, 16);
    ASSERT_EQ(sample->channels, 1);
    // The output is 16-bit stereo; the silent device never pulls it, so the
    // test mixes the chunks itself.
    constexpr int kFrames = 256;
    ASSERT_GE(sample->size, 2 * kFrames);
    std::vector<int16_t> source(kFrames);
    std::memcpy(source.data(), sample->data, sizeof(int16_t) * kFrames);
    int32_t loudest = 0;
    for (int16_t v : source)
        loudest = std::max<int32_t>(loudest, std::abs(v));
    ASSERT_GT(loudest, 1000) << "the click starts too quietly to tell volumes apart";

    struct Case {
        float soundVolume;
        int volume;
        int32_t expectedLevel; // what the voice plays at
    };
    const Case cases[] = {{0.5f, 128, 64}, {1.0f, 128, 128}, {0.0f, 128, 0}, {0.25f, 200, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE("sound volume " + std::to_string(c.soundVolume) + " x " + std::to_string(c.volume));
        // No music, no voice left from the splash or an earlier case.
        game.m_playSoundtrack(false);
        mixer->shutdownStreamingAudioSource();
        game.getOptions()->soundVolume = c.soundVolume;
        game.playSound(name, c.volume, 0, true);
        std::vector<int16_t> out(2 * kFrames, 12345);
        ASSERT_EQ(mixer->readNextChunk(out.data(), static_cast<int>(sizeof(int16_t) * out.size())),
                  static_cast<int>(sizeof(int16_t) * out.size()));
        for (int f = 0; f < kFrames; ++f) {
            const int32_t expected = (source[f] * c.expectedLevel) >> 8;
            ASSERT_EQ(out[2 * f], expected) << "frame " << f;
            ASSERT_EQ(out[2 * f + 1], expected) << "frame " << f;
        }
    }
}

TEST(QinvarApp, TheSoundDriverNullInAnyCaseRunsSilent)
{
    // SDL cannot open this driver: a game that asked SDL for sound would
    // end up with no audio device at all, one that chose the silent device
    // has one.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    struct Case {
        const char* tokens;
        bool silent;
    };
    const Case cases[] = {
        {"+set c_soundDriver NuLl", true},
        {"+set c_soundDriver NULL", true},
        {"+set c_soundDriver null", true},
        {"+set c_soundDriver sdl", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tokens);
        std::unique_ptr<AppSession> session(new AppSession());
        ASSERT_TRUE(session->start(c.tokens));
        EXPECT_EQ(session->game().getAudioDevice() != nullptr, c.silent);
        // Without sound the game runs all the same.
        EXPECT_EQ(session->game().getState(), GS_START);
        session->run();
    }
}

TEST(QinvarApp, AFirstStartThatChangedNothingLeavesNoRegistryFile)
{
    std::unique_ptr<AppSession> session(new AppSession());
    ASSERT_TRUE(session->start());
    session->script().batch({InputEvents::s_timestamp(1500)});
    session->run();
    EXPECT_FALSE(fileExists(session->registryPath()));
}

TEST(QinvarApp, ReadsTheStoredOptionsAndLeavesTheRegistryFileAsItWas)
{
    std::unique_ptr<AppSession> session(new AppSession());
    {
        RegistryWriter registry;
        ASSERT_TRUE(registry.isOpen());
        registry->setStringValue("LastHighScoreName", "Ada", 4);
        registry->setU32Value("Layout", 5);
        registry->setU32Value("Background", 3);
        registry->setU32Value("Tileset", 2);
        registry->setU32Value("Autohint", 0);
        registry->setFloatValue("Sound Volume", 0.5f);
        registry->setFloatValue("Music Volume", 0.75f);
        const int32_t fullscreen = 0;
        registry->setBinaryValue("Fullscreen", &fullscreen, 4);
        // A best time of the first layout.
        registry->setStringValue("HSn:0x0", "Grace", 6);
        registry->setU32Value("HSv:0x0", 768);
        registry->setU32Value("HSgt:0x0", 321);
        registry->setU32Value("HSrt:0x0", 300);
        registry->setU32Value("HStl:0x0", 0);
        ASSERT_TRUE(registry.close());
    }
    const std::string before = readFileBytes(session->registryPath());
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(session->start());
    const QVOptions* options = session->game().getOptions();
    EXPECT_EQ(options->layout, 5);
    EXPECT_EQ(options->background, 3);
    EXPECT_EQ(options->tileSet, 2);
    EXPECT_EQ(options->autoHint, 0);
    EXPECT_EQ(options->soundVolume, 0.5f);
    EXPECT_EQ(options->musicVolume, 0.75f);
    EXPECT_EQ(options->fullscreen, 0);
    EXPECT_STREQ(options->lastHighScoreName, "Ada");
    // The volumes reach the framework's hooks.
    EXPECT_EQ(session->game().getSoundVolume(), 0.5f);
    EXPECT_EQ(session->game().getMusicVolume(), 0.75f);

    session->script().batch({InputEvents::s_timestamp(1500)});
    session->run();
    EXPECT_EQ(readFileBytes(session->registryPath()), before);
}

TEST(QinvarApp, StoredVolumesAreHeldToTheirRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float storedSound, storedMusic;
        float sound, music;
    };
    const Case cases[] = {
        {2.0f, -1.0f, 1.0f, 0.0f},
        {-0.25f, 1.5f, 0.0f, 1.0f},
        // Not a number counts as nothing stored: the defaults.
        {nan, nan, 1.0f, 0.25f},
        {inf, -inf, 1.0f, 0.0f},
        {0.3f, 0.6f, 0.3f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedSound) + " / " + std::to_string(c.storedMusic));
        std::unique_ptr<AppSession> session(new AppSession());
        {
            RegistryWriter registry;
            ASSERT_TRUE(registry.isOpen());
            registry->setFloatValue("Sound Volume", c.storedSound);
            registry->setFloatValue("Music Volume", c.storedMusic);
        }
        ASSERT_TRUE(session->start());
        EXPECT_EQ(session->game().getOptions()->soundVolume, c.sound);
        EXPECT_EQ(session->game().getOptions()->musicVolume, c.music);
        session->run();
    }
}

TEST(QinvarApp, TheFontIsForgottenOnceItIsDestroyed)
{
    std::unique_ptr<AppSession> session(new AppSession());
    ASSERT_TRUE(session->start());
    ASSERT_NE(session->game().getGameFont(), nullptr);
    session->run();
    EXPECT_EQ(session->game().getGameFont(), nullptr);
}

} // namespace
