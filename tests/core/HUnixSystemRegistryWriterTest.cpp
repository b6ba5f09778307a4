// The registry's steps on the storage, each run on a thread of its own: the
// saves during play and the last saves hand every step over and take its
// result back whole, a damaged file's copy included; a step given up at the
// last saves' deadline ends on its own, takes its temporary file back and
// lets the lock go. The suite is "threaded": ThreadSanitizer runs it.
#include "tests/core/HUnixSystemRegistryFixture.h"

#include <time.h>

namespace {

// A clock that stands still until it has been read `still` times, then
// stands at `then`: a step's wait sees the deadline pass while it runs.
struct SteppingClock {
    int reads = 0;
    int still = 0;
    int64_t then = 0;
};

int64_t steppingNow(void* context)
{
    SteppingClock* c = static_cast<SteppingClock*>(context);
    return ++c->reads > c->still ? c->then : 0;
}

void noPause(void* /*context*/, int /*ms*/) {}

// Waits until the registry's folder can be locked: every step given up has
// ended. False when that does not come within a generous bound.
bool untilTheStepsEnd(const std::string& folder)
{
    for (int i = 0; i < 10000; ++i) {
        if (lockIsFree(folder))
            return true;
        const timespec ms = {0, 1000000};
        ::nanosleep(&ms, nullptr);
    }
    return false;
}

} // namespace

class HUnixSystemRegistryWriterTest : public HUnixSystemRegistryTest {
};

// Saves during play and last saves, one after another, each a new file
// renamed into place by the steps' threads: every value is in the file, and
// nothing is left beside it; a damaged file is kept as its copy first.
TEST_F(HUnixSystemRegistryWriterTest, EverySaveHandsItsStepsToThreadsAndEndsWhole)
{
    writeFile(kGood + damages()[0].tail);
    const HSystemRegistry::Use uses[] = {HSystemRegistry::USE_CHANGE, HSystemRegistry::USE_CHANGE,
                                         HSystemRegistry::USE_LAST_SAVE, HSystemRegistry::USE_LAST_SAVE};
    int n = 0;
    for (HSystemRegistry::Use use : uses) {
        SCOPED_TRACE(n);
        const std::string value = "value " + std::to_string(n++);
        ASSERT_TRUE(reg.openRegistryFor(use, nullptr, kCompany, kProduct));
        ASSERT_TRUE(reg.setStringValue("k", value.c_str(), static_cast<int>(value.size())));
        captureStderr([&] { EXPECT_TRUE(reg.closeRegistry()); });
        ASSERT_TRUE(open());
        EXPECT_EQ(text("k"), value);
        EXPECT_EQ(text("first"), "one");
        EXPECT_FALSE(reg.isDamaged());
        ASSERT_TRUE(reg.closeRegistry());
    }
    EXPECT_EQ(namesIn(dir()), namesBeside({"registry_Acme_Tiles.damaged"}));
    EXPECT_EQ(readFileBytes(damagedCopy()), kGood + damages()[0].tail);
}

// A last save whose deadline passes while a step of it runs: the step is
// given up or was over first, whichever the threads make of it; either way
// the file is the old one or the new one, whole, and once the step has
// ended the lock is free, and the next save leaves no temporary file.
TEST_F(HUnixSystemRegistryWriterTest, AStepGivenUpAtTheDeadlineEndsOnItsOwn)
{
    const std::string old = record("k", "v");
    for (int still = 1; still <= 8; ++still) {
        SCOPED_TRACE(still);
        writeFile(old);
        HUnixSystemRegistry last;
        SteppingClock clock;
        clock.then = HSystemRegistry::kLastSavesTimeoutMs;
        // Each round's ending begins anew, on its own clock.
        HEnding::s_reset();
        HEnding::s_setClock(steppingNow, &clock);
        last.setLockPause(noPause, nullptr);
        ASSERT_TRUE(last.openRegistryFor(HSystemRegistry::USE_LAST_SAVE, nullptr, kCompany, kProduct));
        clock.still = clock.reads + still;
        ASSERT_TRUE(last.setStringValue("k", "new", 3));
        captureStdout([&] { last.closeRegistry(); });
        HEnding::s_reset();
        EXPECT_TRUE(untilTheStepsEnd(dir())) << "a step given up never ended";
        const std::string now = readFileBytes(file());
        EXPECT_TRUE(now == old || now == record("k", "new")) << now;
        ASSERT_TRUE(open());
        ASSERT_TRUE(reg.setStringValue("next", "1", 1));
        ASSERT_TRUE(reg.closeRegistry());
        EXPECT_EQ(namesIn(dir()), namesBeside());
    }
}
