// The WAV loader refuses a header that disagrees with itself: a block
// alignment or byte rate that says another frame size than its channels and
// bits make (2 channels over data laid out as 3 would play scrambled).
#include "engine/media/HAudioSample.h"
#include "engine/media/HWAVLoader.h"

#include "tests/support/DiagnosticRecorder.h"
#include "tests/support/WavFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
// Where the canonical header keeps the byte rate and the block alignment.
constexpr size_t kByteRateAt = 28;
constexpr size_t kBlockAlignAt = 32;

TEST(HWAVLoaderHeader, AHeaderThatDisagreesWithItselfIsRefused)
{
    struct Case {
        const char* name;
        int channels;
        int bits;
        uint16_t blockAlign;
        uint32_t byteRate;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"2 channels over frames of 3 16-bit samples", 2, 16, 6, 6 * kRate,
         "file 'test.wav' has 2 channels of 16 bits but a block alignment of 6 and 132300 bytes a second"},
        {"the block alignment alone of 3 channels", 2, 16, 6, 4 * kRate, "a block alignment of 6 and 88200"},
        {"the byte rate alone of 3 channels", 2, 16, 4, 6 * kRate, "a block alignment of 4 and 132300"},
        {"mono 8-bit with a 16-bit frame", 1, 8, 2, 2 * kRate, "has 1 channels of 8 bits but a block alignment of 2"},
        {"a block alignment of 0", 1, 16, 0, 0, "a block alignment of 0 and 0 bytes a second"},
    };
    const Bytes pcm = WavFixtures::pcm16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file = WavFixtures::wav(c.channels, c.bits, kRate, pcm);
        WavFixtures::setU16(file, kBlockAlignAt, c.blockAlign);
        WavFixtures::setU32(file, kByteRateAt, c.byteRate);
        DiagnosticRecorder diagnostics;
        HAudioSample s{nullptr, 0, 0, 0, 0};
        EXPECT_FALSE(HWAVLoader::s_loadFromMemory(file.data(), file.size(), "test.wav", &s, 16, kRate));
        EXPECT_EQ(s.data, nullptr);
        EXPECT_EQ(diagnostics.count(c.message), 1)
            << (diagnostics.messages().empty() ? std::string("(none)") : diagnostics.messages()[0]);
    }
    // The same data with a header that agrees loads.
    HAudioSample s{nullptr, 0, 0, 0, 0};
    const Bytes agreeing = WavFixtures::wav(2, 16, kRate, pcm);
    ASSERT_TRUE(HWAVLoader::s_loadFromMemory(agreeing.data(), agreeing.size(), "test.wav", &s, 16, kRate));
    EXPECT_EQ(s.channels, 2);
    delete[] s.data;
}

} // namespace
