// The one deadline of a game that ends, and the clock it is kept on.
#include "engine/core/HEnding.h"

#include "engine/core/HPlatform.h"

#include <atomic>

namespace {

// When the ending began on the clock; -1: it has not. Set once by whichever
// thread begins it, read by any.
std::atomic<int64_t> s_beganMs{-1};
// The clock; set only while no other thread reads it (at start-up, in tests).
HEnding::Clock s_clock = nullptr;
void* s_clockContext = nullptr;

} // namespace

void HEnding::s_setClock(Clock clock, void* context)
{
    s_clock = clock;
    s_clockContext = context;
}

int64_t HEnding::s_now()
{
    return s_clock ? s_clock(s_clockContext) : HPlatform::s_monotonicMilliseconds();
}

int64_t HEnding::s_begin()
{
    int64_t unset = -1;
    s_beganMs.compare_exchange_strong(unset, s_now());
    return s_deadlineMs();
}

bool HEnding::s_hasBegun()
{
    return s_beganMs.load() >= 0;
}

int64_t HEnding::s_startMs()
{
    return s_beganMs.load();
}

int64_t HEnding::s_deadlineMs()
{
    const int64_t began = s_beganMs.load();
    return began >= 0 ? began + kBoundMs : -1;
}

int64_t HEnding::s_lockDeadlineMs()
{
    const int64_t began = s_beganMs.load();
    return began >= 0 ? began + kBoundMs - kWriteReserveMs : -1;
}

void HEnding::s_reset()
{
    s_beganMs = -1;
    s_setClock(nullptr, nullptr);
}
