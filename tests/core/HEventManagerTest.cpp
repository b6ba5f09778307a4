// The event queue: stamping, duplicate filters, the ring, sources, and a
// journal record not written whole.
#include "engine/core/HEventManager.h"
#include "engine/core/HEventSource.h"
#include "engine/core/HFile.h"
#include "engine/core/HPlatform.h"
#include "engine/core/HStandardFileSystem.h"

#include "tests/core/HEventManagerFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// 127 appends succeed; the 128th returns false and is not queued. The drained events keep their
// order of arrival, and fetching them frees their slots.
TEST_F(HEventManagerTest, RingHolds127Events)
{
    HEventManager m;
    for (int i = 0; i < 127; ++i) {
        HEvent e = HEvent::s_make(ET_KEYDOWN);
        e.keyCode = static_cast<uint32_t>(i);
        ASSERT_TRUE(m.appendEvent(e)) << i;
    }
    EXPECT_FALSE(m.appendEvent(HEvent::s_make(ET_QUIT)));
    const std::vector<HEvent> got = drain(m);
    ASSERT_EQ(got.size(), 127u);
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(got[static_cast<size_t>(i)].keyCode, static_cast<uint32_t>(i));
    EXPECT_TRUE(m.appendEvent(HEvent::s_make(ET_QUIT))) << "room again once fetched";
}

TEST_F(HEventManagerTest, EventsAreStampedWhenQueued)
{
    HEventManager m;
    HEvent e = HEvent::s_make(ET_KEYDOWN);
    // The time set before queuing is replaced by the clock's reading at append, 1000 ms from
    // SetUp, not by the 5000 the clock shows at fetch.
    e.time = MvTime{77, 77};
    m.appendEvent(e);
    g_nowMs = 5000;
    HEvent out;
    ASSERT_TRUE(m.getEvent(&out, false));
    EXPECT_EQ(out.time.getTime64(), 1000u);
}

TEST_F(HEventManagerTest, DuplicateMouseMovesAreDropped)
{
    HEventManager m;
    // Each move is compared with the last point, which starts at (0,0). The move to (0,0) and the
    // second (5,5) match it and are dropped, even with a paint between them, while (6,5) differs
    // and is kept.
    EXPECT_TRUE(m.appendEvent(mouseMove(0, 0)));
    EXPECT_TRUE(m.appendEvent(mouseMove(5, 5)));
    EXPECT_TRUE(m.appendEvent(HEvent::s_make(ET_PAINT)));
    EXPECT_TRUE(m.appendEvent(mouseMove(5, 5)));
    EXPECT_TRUE(m.appendEvent(mouseMove(6, 5)));
    const std::vector<HEvent> got = drain(m);
    ASSERT_EQ(got.size(), 3u) << "the first move to (0,0) and the repeat at (5,5) are dropped";
    EXPECT_EQ(got[0].type, ET_MOUSEMOVE);
    EXPECT_EQ(got[1].type, ET_PAINT);
    EXPECT_EQ(got[2].point.x, 6);
}

TEST_F(HEventManagerTest, IdleFetchQueuesOneTimeStampPerMillisecond)
{
    HEventManager m;
    HEvent out;
    // No time has passed since the last delivery (0 < 1000 though): no sleep.
    EXPECT_FALSE(m.getEvent(&out, false));
    EXPECT_EQ(g_sleeps, 0);
    // The fetch that returned false left a stamp of the current time in the ring, and this fetch
    // delivers it.
    ASSERT_TRUE(m.getEvent(&out, false));
    EXPECT_EQ(out.type, ET_TIMESTAMP);
    EXPECT_EQ(out.time.getTime64(), 1000u);

    // Same millisecond again: the ring is empty, no time passed since the
    // delivered stamp, so the manager sleeps (our clock moves on 1 ms).
    EXPECT_FALSE(m.getEvent(&out, false));
    EXPECT_EQ(g_sleeps, 1);
    ASSERT_TRUE(m.getEvent(&out, false));
    EXPECT_EQ(out.time.getTime64(), 1001u);

    // Two stamps in one millisecond collapse into one.
    HEventManager n;
    // A fresh manager at 2000 ms: both appended stamps carry the same millisecond, so only one
    // stays.
    g_nowMs = 2000;
    n.appendEvent(HEvent::s_make(ET_TIMESTAMP));
    n.appendEvent(HEvent::s_make(ET_TIMESTAMP));
    EXPECT_EQ(drain(n).size(), 1u);
}

TEST_F(HEventManagerTest, WaitAlwaysYields)
{
    HEventManager m;
    g_nowMs = 3000;
    HEvent out;
    // A waiting fetch sleeps once even with nothing delivered before. The clock moves to 3001, and
    // the stamp queued after the sleep carries that time, which peek then shows.
    EXPECT_FALSE(m.getEvent(&out, true));
    EXPECT_EQ(g_sleeps, 1);
    EXPECT_TRUE(m.peekEvent(&out));
    EXPECT_EQ(out.type, ET_TIMESTAMP);
    EXPECT_EQ(out.time.getTime64(), 3001u);
}

TEST_F(HEventManagerTest, PeekOnEmptyGivesNone)
{
    HEventManager m;
    // Seeded with ET_QUIT, so the test sees that a failed peek overwrites the output with ET_NONE.
    HEvent out = HEvent::s_make(ET_QUIT);
    EXPECT_FALSE(m.peekEvent(&out));
    EXPECT_EQ(out.type, ET_NONE);
}

TEST_F(HEventManagerTest, MousePointFollowsMovesAndLeftButton)
{
    HEventManager m;
    // The point changes as events are fetched. The first fetch sets (10,20) from the move, the
    // left-button press sets (30,40), and the right-button press at (99,99) leaves it unchanged.
    m.appendEvent(mouseMove(10, 20));
    m.appendEvent(click(ET_KEYDOWN, 30, 40));
    HEvent right = click(ET_KEYDOWN, 99, 99);
    right.keyCode = KC_RBUTTON;
    m.appendEvent(right);
    HEvent e;
    ASSERT_TRUE(m.getEvent(&e, false));
    EXPECT_EQ(m.getMousePoint().x, 10);
    ASSERT_TRUE(m.getEvent(&e, false));
    EXPECT_EQ(m.getMousePoint().y, 40);
    ASSERT_TRUE(m.getEvent(&e, false));
    EXPECT_EQ(m.getMousePoint().x, 30) << "the right button does not move the point";
}

TEST_F(HEventManagerTest, SourcesArePolledInOrderAndCanBeRemoved)
{
    HEventManager m;
    // Each source queues one key per poll while its pending count lasts. Polling follows
    // registration order, so A's key comes before B's.
    ScriptedSource a(KC_A), b(KC_B);
    a.pending = 1;
    b.pending = 1;
    m.registerEventSource(&a);
    m.registerEventSource(&b);
    std::vector<HEvent> got = drain(m);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].keyCode, static_cast<uint32_t>(KC_A));
    EXPECT_EQ(got[1].keyCode, static_cast<uint32_t>(KC_B));

    // Once removed, A is never polled again though it still has a key pending. B, still
    // registered, is polled on the empty fetches of both drains.
    m.unregisterEventSource(&a);
    a.pending = 1;
    const int pollsBefore = a.polls;
    drain(m);
    drain(m);
    EXPECT_EQ(a.polls, pollsBefore) << "an unregistered source is never polled";
    EXPECT_GT(b.polls, 1);
}

TEST_F(HEventManagerTest, RegistrationsAreCounted)
{
    HEventManager m;
    ScriptedSource a(KC_A), b(KC_B);
    EXPECT_EQ(m.countEventSource(&a), 0);
    m.registerEventSource(&a);
    m.registerEventSource(&b);
    // Registering A a second time adds a second entry rather than being ignored, so A is polled
    // twice per empty fetch; one unregister removes both entries.
    m.registerEventSource(&a);
    EXPECT_EQ(m.countEventSource(&a), 2);
    EXPECT_EQ(m.countEventSource(&b), 1);
    const int pollsBefore = a.polls;
    drain(m);
    EXPECT_EQ(a.polls - pollsBefore, 2) << "polled once per registration on the empty queue";
    m.unregisterEventSource(&a);
    EXPECT_EQ(m.countEventSource(&a), 0);
    EXPECT_EQ(m.countEventSource(&b), 1);
}

// A file in memory that takes only `m_iTake` bytes of its `m_iCutWrite`th
// write (counting from 1) and every byte of the others, as a disk that fills
// up and then frees space again.
class CuttingFile : public HFile {
public:
    CuttingFile(int cutWrite, int take) : m_iCutWrite(cutWrite), m_iTake(take), m_iWrites(0), m_bytes() {}
    int read(void*, int) override { return 0; }
    int write(const void* data, int len) override
    {
        ++m_iWrites;
        // Only the write whose count equals m_iCutWrite is short. A cut number of 0 never matches
        // a count that starts at 1, so that file takes every byte, as the trace file here does.
        const int n = m_iWrites == m_iCutWrite ? m_iTake : len;
        m_bytes.append(static_cast<const char*>(data), static_cast<size_t>(n));
        return n;
    }
    // Reads give nothing and rewinding fails: this file is only written to here.
    bool rewind() override { return false; }

    int m_iCutWrite;
    int m_iTake;
    int m_iWrites;
    std::string m_bytes;
};

TEST_F(HEventManagerTest, AJournalRecordNotWrittenWholeEndsTheJournal)
{
    // Each journal record is one raw HEvent. The third write is cut to 10 bytes, then to none,
    // then to one byte short of a record, one pass each.
    const int record = static_cast<int>(sizeof(HEvent));
    for (const int take : {10, 0, record - 1}) {
        SCOPED_TRACE(take);
        // Reset on each pass, so every pass starts from the queue's shared state as SetUp left it.
        HEventManager::s_resetSharedState();
        CuttingFile journal(3, take);
        CuttingFile trace(0, 0);
        // The trace file catches the single line that reports the short write with its byte
        // counts.
        HPlatform::s_setTraceFile(&trace);
        HEventManager m;
        m.beginJournal(&journal);
        for (int i = 0; i < 5; ++i) {
            g_nowMs += 10;
            EXPECT_TRUE(m.appendEvent(click(ET_KEYDOWN, i, i))) << "the event itself is still queued";
        }
        m.endJournal();
        HPlatform::s_setTraceFile(nullptr);

        // Writes 1 and 2 are whole and write 3 is the short one. Events 4 and 5 are queued but
        // never written, because recording stopped.
        EXPECT_EQ(journal.m_iWrites, 3) << "nothing is written after the short record";
        EXPECT_EQ(journal.m_bytes.size(), static_cast<size_t>(2 * record + take));
        EXPECT_EQ(trace.m_bytes, "HEventManager::appendEvent - wrote " + std::to_string(take) + " of " +
                                     std::to_string(record) + " bytes of a journal record; recording stopped\n");
        EXPECT_EQ(drain(m).size(), 5u);

        // Played back, the journal is the two whole records and then ends.
        std::vector<HEvent> played;
        // Only whole records are read back, so the trailing partial record of `take` bytes is left
        // out.
        for (size_t at = 0; at + sizeof(HEvent) <= journal.m_bytes.size(); at += sizeof(HEvent)) {
            HEvent e;
            std::memcpy(static_cast<void*>(&e), journal.m_bytes.data() + at, sizeof(e));
            played.push_back(e);
        }
        ASSERT_EQ(played.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(played[i].type, ET_KEYDOWN);
            EXPECT_EQ(played[i].point.x, i);
        }
    }
}

} // namespace
