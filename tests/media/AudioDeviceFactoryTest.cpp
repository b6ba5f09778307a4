// The audio device factory's choice by "c_soundDriver": null in any case gives
// the silent device, which never calls back; anything else gives the SDL
// device.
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

// Sample rate handed to every device; the SDL cases read it back through getSampleRate.
constexpr int kRate = 22050;

// Owns one cvar manager for one loop pass. It is initialised on construction and shut down on
// destruction, so no c_soundDriver value from an earlier case carries over.
class Cvars {
public:
    Cvars() { EXPECT_TRUE(m_cvars.initCvarManager()); }
    ~Cvars() { m_cvars.shutdownCvarManager(); }
    // A null driver leaves c_soundDriver undefined, which is the "no variable" case; any other
    // string becomes the variable's value. The manager is returned for the factory call.
    HCvarManager* withDriver(const char* driver)
    {
        if (driver)
            m_cvars.addVariable("c_soundDriver", driver, 0);
        return &m_cvars;
    }

private:
    HCvarManager m_cvars;
};

TEST(AudioDeviceFactory, NullInAnyCaseGivesTheSilentDeviceWhichNeverCallsBack)
{
    // Three spellings of the same word: the factory's match on null ignores letter case.
    for (const char* value : {"null", "NULL", "nUlL"}) {
        SCOPED_TRACE(value);
        Cvars cvars;
        RecordingAudioSource silent;
        // After the source come 2 channels, 16 bits per sample and kRate; the silent device keeps
        // none of them.
        HAudioDevice* device = HAudioDevice::s_createAudioDevice(cvars.withDriver(value), &silent, 2, 16, kRate);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getNumChannels(), 0) << "the silent device records no format";
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "and opens nothing";
        device->suspendAudioDevice();
        device->resumeAudioDevice();

        // Meanwhile a real device pulls its own source a few times: the
        // silent device's source has still never been read.
        RecordingAudioSource pulled;
        // A null manager selects the SDL device, which does call back. Waiting for three of its
        // chunks gives the silent device time in which it could have been pulled too.
        HAudioDevice* sdl = HAudioDevice::s_createAudioDevice(nullptr, &pulled, 2, 16, kRate);
        ASSERT_NE(sdl, nullptr);
        EXPECT_TRUE(pulled.waitForChunks(3));
        HAudioDevice::s_destroyAudioDevice(sdl);
        // The silent source is counted only after both devices are gone, so a read at any point up
        // to destruction would show.
        HAudioDevice::s_destroyAudioDevice(device);
        EXPECT_EQ(silent.chunks(), 0);
    }
}

TEST(AudioDeviceFactory, AnythingElseGivesTheSDLDevice)
{
    struct Case {
        const char* name;
        const char* value; // null: the variable is not there
        bool manager;
    };
    // Near misses of null (a prefix, a trailing blank, the empty string) still select SDL, so the
    // match is on the whole string.
    const Case cases[] = {
        {"default", "default", true}, {"sdl", "sdl", true},  {"a prefix of null", "nul", true},
        {"null and a blank", "null ", true}, {"empty", "", true}, {"no variable", nullptr, true},
        {"no manager", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cvars cvars;
        RecordingAudioSource source;
        HCvarManager* manager = c.manager ? cvars.withDriver(c.value) : nullptr;
        HAudioDevice* device = HAudioDevice::s_createAudioDevice(manager, &source, 2, 16, kRate);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getNumChannels(), 2);
        EXPECT_EQ(device->getBitsPerSample(), 16);
        EXPECT_EQ(device->getSampleRate(), kRate);
        // Each pass starts with SDL audio shut down by the previous pass's destroy, so this shows
        // the device itself brought it up.
        EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_TRUE(source.waitForChunks(1)) << "SDL calls back once the device is open";
        HAudioDevice::s_destroyAudioDevice(device);
        // Closed: audio shut down again, and no timer subsystem was ever
        // started.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_TIMER), 0u);
    }
    // Destroying a null device must simply return.
    HAudioDevice::s_destroyAudioDevice(nullptr);
}

} // namespace
