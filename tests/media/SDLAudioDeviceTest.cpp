// The audio device through SDL's own drivers: the buffer SDL asks to have
// filled in each format, a played sample in the file of the disk driver, and
// the failures. Tests that need another driver than the dummy one run in a
// child process.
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

TEST(SDLAudioDevice, AsksForABufferSizedByTheRateInItsOwnFormat)
{
    struct Case {
        int channels;
        int bits;
        int rate;
        int bytes; // per callback
    };
    const Case cases[] = {
        {2, 16, 22050, 4096}, // the framework's format: 1024 frames
        {2, 8, 22050, 2048},  // unsigned 8-bit
        {2, 24, 22050, 4096}, // anything but 8 opens 16-bit output
        {1, 16, 11025, 1024}, {1, 8, 8000, 512},   {2, 16, 11026, 4096},
        {2, 16, 44100, 8192}, {2, 16, 48000, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits, " << c.rate << " Hz");
        RecordingAudioSource source;
        HAudioDevice* device = HAudioDevice::s_createAudioDevice(nullptr, &source, c.channels, c.bits, c.rate);
        ASSERT_NE(device, nullptr);
        EXPECT_TRUE(source.waitForChunks(2));
        HAudioDevice::s_destroyAudioDevice(device);
        for (int length : source.lengths())
            EXPECT_EQ(length, c.bytes);
    }
    struct Frames {
        int rate;
        int frames;
    };
    for (const Frames f : {Frames{8000, 512}, Frames{11025, 512}, Frames{11026, 1024}, Frames{22050, 1024},
                           Frames{22051, 2048}, Frames{44100, 2048}, Frames{44101, 4096}, Frames{48000, 4096}})
        EXPECT_EQ(HSDLAudioDevice::s_framesPerCallback(f.rate), f.frames) << f.rate;
}

TEST(SDLAudioDevice, RefusesANullSourceAndClosesWhenDeletedOpen)
{
    EXPECT_EQ(HAudioDevice::s_createAudioDevice(nullptr, nullptr, 2, 16, kRate), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    RecordingAudioSource source;
    HSDLAudioDevice* device = new HSDLAudioDevice();
    ASSERT_TRUE(device->m_createAudioDevice(&source, 2, 16, kRate));
    EXPECT_EQ(device->getSource(), &source);
    EXPECT_TRUE(source.waitForChunks(1));
    delete device;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(SDLAudioDevice, ABogusDriverMakesTheFactoryFail)
{
    const ChildResult r = runInChild([] {
        setenv("SDL_AUDIODRIVER", "bogus", 1);
        RecordingAudioSource source;
        HAudioDevice* device = HAudioDevice::s_createAudioDevice(nullptr, &source, 2, 16, kRate);
        if (device)
            _exit(2);
        _exit(SDL_WasInit(SDL_INIT_AUDIO) == 0 ? 0 : 3);
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Which step refuses the driver is SDL's business: SDL 1.2 starts audio
    // without one and refuses only the opening, which the device does not
    // report; SDL 1.2 over SDL2 refuses the start, which the device reports
    // in one alert.
    const std::string refusal = "createAudioDevice: SDL_Init() failed: ";
    if (!r.out.empty()) {
        EXPECT_NE(r.out.find(refusal), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(refusal), r.out.rfind(refusal)) << r.out;
    }
}

// The value the disk driver's file holds for a sample value through the
// loader (8 to 16 bits) and the mixer's volume, on both channels.
int16_t mixed(uint8_t u, int volume)
{
    const int32_t m = static_cast<int32_t>(u) - 128;
    const int32_t v = m >= 0 ? m * 257 : m * 255;
    return static_cast<int16_t>((v * volume) >> 8);
}

TEST(SDLAudioDevice, APlayedSampleReachesTheDiskDriversFileAsTheMixerComputesIt)
{
    constexpr int kFrames = 1500; // across the first two callbacks of 1024 frames
    constexpr int kVolume = 200;
    constexpr size_t kChunkBytes = 4096;
    Bytes pcm(kFrames);
    for (int i = 0; i < kFrames; ++i)
        pcm[static_cast<size_t>(i)] = static_cast<uint8_t>(i == 0 ? 255 : (i * 37) % 256);

    TempDir dir;
    const std::string output = dir.file("out.raw");
    const ChildResult r = runInChild([&] {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        MemoryFileSystem fs;
        fs.add("sound/ramp.wav", WavFixtures::wav(1, 8, kRate, pcm));
        Mixer mixer;
        mixer.configureStreamingAudioSource(2, 16, kRate);
        HSoundManager sounds;
        sounds.initSoundManager(&fs, &mixer, 2, 16, kRate);
        if (sounds.playSoundByName(nullptr, "sound/ramp.wav", 0, kVolume, 0, false) != 1)
            _exit(2);
        RecordingAudioSource recorder(&mixer);
        HAudioDevice* device = HAudioDevice::s_createAudioDevice(nullptr, &recorder, 2, 16, kRate);
        if (!device)
            _exit(3);
        const bool pulled = recorder.waitForChunks(4);
        HAudioDevice::s_destroyAudioDevice(device);
        mixer.shutdownStreamingAudioSource();
        sounds.shutdownSoundManager();
        _exit(pulled ? 0 : 4);
    });
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    const std::string raw = readFileBytes(output);
    ASSERT_EQ(raw.size() % kChunkBytes, 0u);
    // The output thread may write a few silent buffers before playback
    // resumes; the first sound starts a buffer.
    size_t start = 0;
    while (start < raw.size() && raw.compare(start, kChunkBytes, std::string(kChunkBytes, '\0')) == 0)
        start += kChunkBytes;
    ASSERT_GE(raw.size() - start, 3 * kChunkBytes) << "the sample's two buffers and one after them";
    std::vector<int16_t> got((raw.size() - start) / 2);
    std::memcpy(got.data(), raw.data() + start, got.size() * 2);

    // How SDL writes the file is its business: SDL 1.2 at the rate the
    // device asked for, SDL 1.2 over SDL2 at its disk driver's own rate (a
    // whole multiple of the mixer's), resampled. Each of the sound's frames
    // then stands at every factor-th frame, as near as the resampler's
    // filter leaves it; without resampling, exactly.
    size_t soundFrames = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != 0)
            soundFrames = i / 2 + 1;
    }
    const size_t frames = kFrames;
    const size_t factor = (soundFrames + frames / 2) / frames;
    ASSERT_GE(factor, 1u) << "the sound is in the file";
    ASSERT_GE(got.size(), 2 * factor * frames);
    const int tolerance = factor == 1 ? 0 : 256;
    std::vector<int16_t> atMixerFrames;
    std::vector<int16_t> expected;
    int worst = 0;
    for (size_t i = 0; i < frames; ++i) {
        const int16_t want = mixed(pcm[i], kVolume);
        for (size_t channel = 0; channel < 2; ++channel) {
            const int16_t value = got[2 * i * factor + channel];
            worst = std::max(worst, std::abs(value - want));
            atMixerFrames.push_back(std::abs(value - want) <= tolerance ? want : value);
            expected.push_back(want);
        }
    }
    EXPECT_EQ(atMixerFrames, expected) << "every " << factor << " frames; the largest difference " << worst;
    if (factor == 1) {
        expected.resize(got.size(), 0);
        EXPECT_EQ(got, expected) << "silence after the sound";
    }
}

} // namespace
