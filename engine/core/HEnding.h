// The one deadline of a game that ends: set once, when the ending begins
// (the first last save, or a termination signal during a save in play), on
// one clock, and read by every wait that the ending bounds: the registry's
// wait for the lock and its steps on the storage, and the waits for a
// standard stream. Any thread may read it.
#pragma once

#include <cstdint>

class HEnding {
public:
    // Everything an ending waits for is over this long after it began.
    static constexpr int kBoundMs = 60000;
    // Of that time, what is kept for the last save to write its file and
    // flush it to disk once it has the lock: a lock had only later is given
    // up.
    static constexpr int kWriteReserveMs = kBoundMs / 6;

    // Milliseconds that never go back; null context allowed.
    using Clock = int64_t (*)(void* context);

    // The clock the deadline is set and read on (null: the monotonic
    // clock, HPlatform::s_monotonicMilliseconds). Tests give one of their
    // own, and s_reset when they are done.
    static void s_setClock(Clock clock, void* context);
    static int64_t s_now();

    // The ending begins now, unless it has: the deadline is set. The
    // deadline comes back.
    static int64_t s_begin();
    // Whether the ending has begun.
    static bool s_hasBegun();
    // When it began, its deadline, and the last moment a save may take the
    // lock (the deadline less kWriteReserveMs), on the clock; -1 each
    // before it begins.
    static int64_t s_startMs();
    static int64_t s_deadlineMs();
    static int64_t s_lockDeadlineMs();

    // No ending begun, and the monotonic clock again: for a new game
    // object, and for tests.
    static void s_reset();
};
