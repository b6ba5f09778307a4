// The mixer as the framework sets it up, pulled on SDL's audio thread (dummy
// driver): chunks come from the mixer, and sounds start and stop while the
// thread mixes.
#include "engine/core/HCvarManager.h"
#include "engine/media/HAudioDevice.h"
#include "engine/media/HAudioMixerStreamingAudioSource.h"
#include "engine/media/HSDLAudioDevice.h"
#include "engine/media/HSoundManager.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/RecordingAudioSource.h"
#include "tests/support/TempDir.h"
#include "tests/support/WavFixtures.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 22050;
using Mixer = HAudioMixerStreamingAudioSource;

// The mixer as the framework sets it up, with sounds loaded through the
// sound manager and an SDL device pulling it through a recorder.
class MixerOnDevice : public testing::Test {
protected:
    void SetUp() override
    {
        mixer.configureStreamingAudioSource(2, 16, kRate);
        ASSERT_TRUE(sounds.initSoundManager(&fs, &mixer, 2, 16, kRate));
    }
    void TearDown() override
    {
        // The framework's order: the device first, then the voices' data.
        HAudioDevice::s_destroyAudioDevice(device);
        mixer.shutdownStreamingAudioSource();
        sounds.shutdownSoundManager();
    }

    MemoryFileSystem fs;
    Mixer mixer;
    HSoundManager sounds;
    RecordingAudioSource recorder{&mixer};
    HAudioDevice* device = nullptr;
};

TEST_F(MixerOnDevice, TheDummyDriverPullsChunksFromTheMixer)
{
    fs.add("sound/short.wav", WavFixtures::wav(1, 16, kRate, WavFixtures::pcm16(std::vector<int16_t>(300, 500))));
    ASSERT_EQ(sounds.playSoundByName(nullptr, "sound/short.wav", 0, 255, 0, false), 1);
    ASSERT_TRUE(sounds.m_soundIsPlaying("sound/short.wav"));
    device = HAudioDevice::s_createAudioDevice(nullptr, &recorder, 2, 16, kRate);
    ASSERT_NE(device, nullptr);
    // The 300 frames end within the first chunk the device mixes.
    ASSERT_TRUE(recorder.waitForChunks(2));
    EXPECT_FALSE(sounds.m_soundIsPlaying("sound/short.wav"));
}

// Sounds started, stopped and unloaded on this thread while SDL's audio
// thread mixes them: meant for the thread sanitizer as much as for the
// result. Stopping a voice before its data is freed is what keeps the
// threads apart.
TEST_F(MixerOnDevice, SoundsStartAndStopWhileTheAudioThreadMixes)
{
    const char* names[] = {"sound/a.wav", "sound/b.wav", "sound/c.wav"};
    for (int i = 0; i < 3; ++i)
        fs.add(names[i], WavFixtures::wav(i == 1 ? 2 : 1, i == 2 ? 8 : 16, kRate,
                                          Bytes(static_cast<size_t>(3000 + 1000 * i), 0x30)));
    device = HAudioDevice::s_createAudioDevice(nullptr, &recorder, 2, 16, kRate);
    ASSERT_NE(device, nullptr);
    for (int round = 0; round < 60; ++round) {
        int voice = -1;
        EXPECT_EQ(sounds.playSoundByName(&voice, names[round % 3], round % 4 == 0 ? -1 : 0, 200, 0, true), 1);
        if (round % 5 == 4) {
            // Asks the mixer about the voices without a break until the
            // audio thread has mixed another chunk, so that the two threads
            // really overlap.
            const int target = recorder.chunks() + 1;
            for (int spins = 0; recorder.chunks() < target && spins < 100000000; ++spins)
                sounds.m_soundIsPlaying(names[spins % 3]);
            ASSERT_TRUE(recorder.waitForChunks(target));
        }
        if (round % 10 == 9) {
            for (int v = 0; v < Mixer::kNumVoices; ++v)
                sounds.stopSound(v);
            EXPECT_FALSE(sounds.m_soundIsPlaying(names[round % 3]));
            sounds.unloadAudioSample(names[round % 3]);
        }
    }
    ASSERT_TRUE(recorder.waitForChunks(recorder.chunks() + 2));
}

} // namespace
