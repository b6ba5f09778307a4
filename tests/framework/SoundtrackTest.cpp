// The soundtrack and sound effects on the silent audio device: the mixer is
// pulled by the test instead of an audio thread, so what the game starts,
// stops, rewinds and turns up is read straight from the mixed chunks.
#include "engine/media/HOggVorbisAudioStream.h"
#include "tests/support/DiagnosticRecorder.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/OggFixtures.h"
#include "tests/support/TestGame.h"
#include "tests/support/WavFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One mixed chunk is 4096 bytes, which is 2048 16-bit samples, interleaved over the device's two
// channels.
constexpr int kChunkBytes = 4096;

// Each test gets a fresh in-memory file system and a game whose audio device runs on the null
// sound driver, so the mixer advances only when mix() pulls it.
class SoundtrackTest : public testing::Test {
protected:
    void SetUp() override
    {
        // `music` keeps theme.ogg's bytes so that raw() can decode them apart from the game and
        // the tests can compare the loaded size with them.
        music = OggFixtures::vorbis(OggFixtures::tone(22050, 2, 22050, 440), 2, 22050);
        files.add("music/theme.ogg", music);
        files.add("music/other.ogg", OggFixtures::vorbis(OggFixtures::tone(11025, 2, 22050, 660), 2, 22050));
        files.add("music/short.ogg", music);
        // short.ogg holds the same bytes as theme.ogg, but the file system reads it short, so its
        // load fails on the read and not on the content.
        files.setShortRead("music/short.ogg", true);
        // Three thousand filler bytes with no Ogg header at all.
        files.add("music/not_ogg.ogg", std::string(3000, 'x'));
        // A mono 16-bit sound whose every sample is 10000, so a mixed sample can be worked out
        // from the volumes alone.
        files.add("sound/flat.wav", WavFixtures::wav(1, 16, 22050, WavFixtures::pcm16(std::vector<int16_t>(2000, 10000))));
        ASSERT_TRUE(game.getCvarManager()->initCvarManager());
        game.m_initCvars();
        // The variables exist before the sound driver is set to null, and the driver is set before
        // the device is created.
        game.getCvarManager()->setVariableString("c_soundDriver", "null");
        ASSERT_TRUE(game.m_createAudioDevice(&files, 2, 16, 22050));
    }
    void TearDown() override { game.m_shutdownAudioDevice(); }

    // Pulls one whole chunk, as the audio thread would; a short read fails the expectation but the
    // buffer is still returned.
    std::vector<int16_t> mix()
    {
        std::vector<int16_t> out(kChunkBytes / 2);
        EXPECT_EQ(game.getMixer()->readNextChunk(out.data(), kChunkBytes), kChunkBytes);
        return out;
    }
    // The soundtrack's first chunk decoded by a stream of its own.
    std::vector<int16_t> raw()
    {
        // A stream of its own on the same bytes, with loop position 0, gives the samples the mixer
        // should play at full volume; it is shut down before returning.
        HOggVorbisAudioStream stream;
        EXPECT_TRUE(stream.initStreamingAudioSource());
        EXPECT_TRUE(stream.setDataSource(music.data(), static_cast<int>(music.size()), 16, 22050, 0));
        std::vector<int16_t> out(kChunkBytes / 2);
        EXPECT_EQ(stream.readNextChunk(out.data(), kChunkBytes), kChunkBytes);
        stream.shutdownStreamingAudioSource();
        return out;
    }
    // Volume on a 0–255 scale, applied as a multiply and then an arithmetic shift right by 8:
    // 10000 at 63 is 630000 >> 8 = 2460.
    static std::vector<int16_t> scaled(const std::vector<int16_t>& pcm, int volume)
    {
        std::vector<int16_t> out;
        for (int16_t v : pcm)
            out.push_back(static_cast<int16_t>((v * volume) >> 8));
        return out;
    }
    // True for an empty vector as well.
    static bool silent(const std::vector<int16_t>& pcm)
    {
        for (int16_t v : pcm) {
            if (v != 0)
                return false;
        }
        return true;
    }

    Bytes music;
    MemoryFileSystem files;
    TestGame game;
};

// With no audio device, the load reports success but keeps no bytes and opens no file, and play
// fails.
TEST_F(SoundtrackTest, LoadedBeforeTheAudioSetUpDoesNothing)
{
    TestGame other;
    EXPECT_TRUE(other.m_loadSoundtrack("music/theme.ogg", &files, 0));
    EXPECT_EQ(other.m_pSoundtrackData, nullptr);
    EXPECT_EQ(files.openCount("music/theme.ogg"), 0);
    EXPECT_FALSE(other.m_playSoundtrack(true));
}

TEST_F(SoundtrackTest, StartsStopsRewindsAndChangesVolume)
{
    ASSERT_TRUE(game.m_loadSoundtrack("music/theme.ogg", &files, 0));
    // The whole file is held in memory and the file is closed again.
    EXPECT_EQ(game.m_iSoundtrackBytes, static_cast<int32_t>(music.size()));
    EXPECT_EQ(files.openFiles(), 0);
    // Loading alone starts nothing.
    EXPECT_TRUE(silent(mix())) << "not started yet";

    const std::vector<int16_t> pcm = raw();
    ASSERT_FALSE(silent(pcm));
    EXPECT_TRUE(game.m_playSoundtrack(true));
    EXPECT_TRUE(game.isSoundtrackPlaying());
    // The default music volume 0.25 is 63 of 255.
    EXPECT_EQ(mix(), scaled(pcm, 63));

    // The rewind brings back the first chunk, so the same reference compares at the new level: 0.5
    // × 255 = 127.5 is cut to 127.
    game.m_rewindSoundtrack();
    game.setSoundtrackVolume(0.5f);
    EXPECT_EQ(mix(), scaled(pcm, 127));

    game.m_rewindSoundtrack();
    // Out-of-range volumes are held to 0.0–1.0; 1.5 reads back as 1.0, which is 255.
    game.setSoundtrackVolume(1.5f);
    EXPECT_FLOAT_EQ(game.getSoundtrackVolume(), 1.0f);
    EXPECT_EQ(mix(), scaled(pcm, 255));

    game.setSoundtrackVolume(-3.0f);
    EXPECT_FLOAT_EQ(game.getSoundtrackVolume(), 0.0f);
    EXPECT_TRUE(silent(mix()));
    game.setSoundtrackVolume(1.0f);

    // Stopping reports false and leaves the mixer silent.
    EXPECT_FALSE(game.m_playSoundtrack(false));
    EXPECT_FALSE(game.isSoundtrackPlaying());
    EXPECT_TRUE(silent(mix()));
}

TEST_F(SoundtrackTest, StartingTwiceStartsOnce)
{
    ASSERT_TRUE(game.m_loadSoundtrack("music/theme.ogg", &files, 0));
    game.setSoundtrackVolume(1.0f);
    EXPECT_TRUE(game.m_playSoundtrack(true));
    const std::vector<int16_t> first = mix();
    // A second start while playing reports success.
    EXPECT_TRUE(game.m_playSoundtrack(true));
    // Not restarted: the music goes on where it was.
    EXPECT_NE(mix(), first);
    game.m_rewindSoundtrack();
    EXPECT_EQ(mix(), first);
}

TEST_F(SoundtrackTest, UnloadTwiceIsHarmless)
{
    ASSERT_TRUE(game.m_loadSoundtrack("music/theme.ogg", &files, 0));
    ASSERT_TRUE(game.m_playSoundtrack(true));
    game.m_unloadSoundtrack();
    EXPECT_EQ(game.m_pSoundtrackData, nullptr);
    EXPECT_EQ(game.m_pSoundtrackStream, nullptr);
    EXPECT_FALSE(game.isSoundtrackPlaying());
    EXPECT_TRUE(silent(mix()));
    // A second unload and a rewind with nothing loaded change nothing.
    game.m_unloadSoundtrack();
    game.m_rewindSoundtrack();
    EXPECT_FALSE(game.m_playSoundtrack(true)) << "no stream to play";
    // Without a stream a load waits for the next audio set-up.
    EXPECT_TRUE(game.m_loadSoundtrack("music/theme.ogg", &files, 0));
    EXPECT_EQ(game.m_pSoundtrackData, nullptr);
}

// Loading a new file while another plays swaps the bytes, and the mixer then plays the new file
// from its start.
TEST_F(SoundtrackTest, ReloadReplacesTheBytes)
{
    ASSERT_TRUE(game.m_loadSoundtrack("music/other.ogg", &files, 0));
    ASSERT_TRUE(game.m_playSoundtrack(true));
    mix();
    ASSERT_TRUE(game.m_loadSoundtrack("music/theme.ogg", &files, 0));
    EXPECT_EQ(game.m_iSoundtrackBytes, static_cast<int32_t>(music.size()));
    game.setSoundtrackVolume(1.0f);
    EXPECT_EQ(mix(), scaled(raw(), 255));
}

// None of the four failures (short read, missing file, null name, no file system) replaces the
// data pointer or leaves a file open.
TEST_F(SoundtrackTest, AFailedReadKeepsTheSoundtrackThatPlays)
{
    ASSERT_TRUE(game.m_loadSoundtrack("music/theme.ogg", &files, 0));
    const uint8_t* before = game.m_pSoundtrackData;
    EXPECT_FALSE(game.m_loadSoundtrack("music/short.ogg", &files, 0));
    EXPECT_FALSE(game.m_loadSoundtrack("music/missing.ogg", &files, 0));
    EXPECT_FALSE(game.m_loadSoundtrack(nullptr, &files, 0));
    EXPECT_FALSE(game.m_loadSoundtrack("music/theme.ogg", nullptr, 0));
    EXPECT_EQ(game.m_pSoundtrackData, before);
    EXPECT_EQ(files.openFiles(), 0);
    game.setSoundtrackVolume(1.0f);
    ASSERT_TRUE(game.m_playSoundtrack(true));
    EXPECT_EQ(mix(), scaled(raw(), 255));
}

// Music that would not play as meant is refused with one alert that names
// it, and the mixer plays silence.
TEST_F(SoundtrackTest, MusicThatCannotPlayAsMeantFailsToLoad)
{
    files.add("music/fast.ogg", OggFixtures::vorbis(OggFixtures::tone(4410, 2, 44100, 440), 2, 44100));
    files.add("music/three.ogg", OggFixtures::vorbis(OggFixtures::tone(2205, 3, 22050, 440), 3, 22050));
    files.add("music/six.ogg", OggFixtures::vorbis(OggFixtures::tone(2205, 6, 22050, 440), 6, 22050));
    const struct {
        const char* name;
        const char* alert;
    } cases[] = {
        {"music/not_ogg.ogg", "file 'music/not_ogg.ogg' is not Ogg Vorbis"},
        {"music/fast.ogg", "file 'music/fast.ogg' frequency 44100 != requested frequency 22050"},
        {"music/three.ogg", "file 'music/three.ogg' has 3 channels, not 1 or 2"},
        {"music/six.ogg", "file 'music/six.ogg' has 6 channels, not 1 or 2"},
    };
    // For each file, one alert, silence from a play that still reports success, and a rewind and
    // stop before the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosticRecorder diagnostics;
        EXPECT_FALSE(game.m_loadSoundtrack(c.name, &files, 0));
        int alerts = 0;
        for (const std::string& m : diagnostics.messages())
            alerts += m.find("m_seekStream") == std::string::npos ? 1 : 0;
        EXPECT_EQ(alerts, 1);
        // On a mismatch the last message is printed, to show what was said instead.
        EXPECT_EQ(diagnostics.count(std::string("HPuzzleGame::m_loadSoundtrack - ") + c.alert), 1)
            << (diagnostics.messages().empty() ? std::string("(none)") : diagnostics.messages().back());
        ASSERT_TRUE(game.m_playSoundtrack(true));
        EXPECT_TRUE(silent(mix()));
        game.m_rewindSoundtrack();
        game.m_playSoundtrack(false);
    }
}

// Creating the device again drops the loaded bytes and stops the music, yet a stream is in place
// again.
TEST_F(SoundtrackTest, SecondAudioSetUpReleasesTheFirstStream)
{
    ASSERT_TRUE(game.m_loadSoundtrack("music/theme.ogg", &files, 0));
    ASSERT_TRUE(game.m_playSoundtrack(true));
    ASSERT_TRUE(game.m_createAudioDevice(&files, 2, 16, 22050));
    EXPECT_FALSE(game.isSoundtrackPlaying());
    EXPECT_EQ(game.m_pSoundtrackData, nullptr);
    EXPECT_NE(game.m_pSoundtrackStream, nullptr);
    EXPECT_TRUE(silent(mix()));
}

TEST_F(SoundtrackTest, SoundsPlayAtTheGameSoundVolume)
{
    // Game volume 0.5 with level 128 gives 64: 10000 × 64 >> 8 = 2500, in both channels of the
    // first frame.
    game.soundVolume = 0.5f;
    game.playSound("sound/flat.wav", 128, 0, false);
    std::vector<int16_t> out = mix();
    EXPECT_EQ(out[0], (10000 * 64) >> 8);
    EXPECT_EQ(out[1], (10000 * 64) >> 8);

    // Every voice stopped before the next play.
    game.getMixer()->shutdownStreamingAudioSource();
    game.soundVolume = 0.0f;
    game.playSound("sound/flat.wav", 128, 0, false);
    EXPECT_TRUE(silent(mix()));

    // Out-of-range levels are held to the byte's range.
    game.getMixer()->shutdownStreamingAudioSource();
    // Volume 4.0 with level 255 is held to 255, giving 10000 × 255 >> 8 = 9960.
    game.soundVolume = 4.0f;
    game.playSound("sound/flat.wav", 255, 0, false);
    EXPECT_EQ(mix()[0], (10000 * 255) >> 8);
}

// Muting silences music that is playing, and unmuting brings it back.
TEST_F(SoundtrackTest, MuteSilencesTheMixer)
{
    ASSERT_TRUE(game.m_loadSoundtrack("music/theme.ogg", &files, 0));
    ASSERT_TRUE(game.m_playSoundtrack(true));
    game.mute(true);
    EXPECT_TRUE(silent(mix()));
    game.mute(false);
    EXPECT_FALSE(silent(mix()));
}

} // namespace
