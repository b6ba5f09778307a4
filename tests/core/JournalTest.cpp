// The event journal and demo playback: a journal plays back as the same
// events, then live input; records reach the disk once queued and hold no
// stray bytes; a demo played while recording; what termination and unknown
// records end.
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

class JournalTest : public HEventManagerTest {
protected:
    void SetUp() override
    {
        HEventManagerTest::SetUp();
        fs.initFileSystem(dir.path().c_str());
    }
    TempDir dir;
    HStandardFileSystem fs;
};

TEST_F(JournalTest, AJournalPlaysBackAsTheSameEventsThenLiveInput)
{
    std::vector<HEvent> recorded;
    {
        HEventManager m;
        HFile* journal = fs.openFileForWrite("journal.bin");
        ASSERT_NE(journal, nullptr);
        m.beginJournal(journal);
        for (int i = 0; i < 3; ++i) {
            g_nowMs += 250;
            m.appendEvent(click(ET_KEYDOWN, 100 + i, 200));
            g_nowMs += 40;
            m.appendEvent(click(ET_KEYUP, 100 + i, 200));
        }
        recorded = drain(m); // also queues the idle time stamp, which is journaled
        m.endJournal();
        journal->close();
    }
    ASSERT_EQ(recorded.size(), 6u);
    EXPECT_EQ(readFileBytes(dir.file("journal.bin")).size(), 7u * sizeof(HEvent));

    HEventManager m;
    HFile* demo = fs.openFileForRead("journal.bin");
    ASSERT_NE(demo, nullptr);
    m.beginDemo(demo);
    g_nowMs = 999999; // playback keeps the recorded times
    HEvent e;
    for (const HEvent& want : recorded) {
        ASSERT_TRUE(m.getEvent(&e, false));
        EXPECT_EQ(std::memcmp(&e, &want, sizeof(HEvent)), 0);
    }
    ASSERT_TRUE(m.getEvent(&e, false));
    EXPECT_EQ(e.type, ET_TIMESTAMP) << "the recorded idle stamp";
    EXPECT_TRUE(m.isPlayingDemo());

    // The end of the demo hands back to live input.
    EXPECT_FALSE(m.getEvent(&e, false)) << "the demo is over; nothing live is pending yet";
    EXPECT_FALSE(m.isPlayingDemo());
    m.appendEvent(HEvent::s_make(ET_QUIT));
    ASSERT_TRUE(m.getEvent(&e, false));
    EXPECT_EQ(e.type, ET_TIMESTAMP) << "the idle stamp queued when the demo ended";
    ASSERT_TRUE(m.getEvent(&e, false));
    EXPECT_EQ(e.type, ET_QUIT);
    demo->close();
}

TEST_F(JournalTest, AReplayDeliversWhatTheProgramQueuedOnceAndFollowsThePointer)
{
    // Recording: a click, then the program itself queues a full-screen
    // request and a mouse move (as the options dialog and a closing dialog do).
    {
        HEventManager m;
        HFile* journal = fs.openFileForWrite("journal.bin");
        ASSERT_NE(journal, nullptr);
        m.beginJournal(journal);
        g_nowMs += 100;
        m.appendEvent(click(ET_KEYDOWN, 30, 40));
        HEvent e;
        ASSERT_TRUE(m.getEvent(&e, false));
        g_nowMs += 10;
        m.appendEvent(HEvent::s_make(ET_TOGGLE_FULLSCREEN));
        HEvent move = HEvent::s_make(ET_MOUSEMOVE);
        move.point = HScreenPoint{31, 41};
        m.appendEvent(move);
        drain(m);
        m.endJournal();
        journal->close();
    }

    // Replay: the program queues the same two events again while the demo
    // plays; each must reach it once, from the demo.
    HEventManager m;
    HFile* demo = fs.openFileForRead("journal.bin");
    ASSERT_NE(demo, nullptr);
    m.beginDemo(demo);
    HEvent e;
    ASSERT_TRUE(m.getEvent(&e, false));
    EXPECT_EQ(e.type, ET_KEYDOWN);
    EXPECT_EQ(m.getMousePoint().x, 30) << "the pointer follows the demo's press";
    EXPECT_EQ(m.getMousePoint().y, 40);
    EXPECT_TRUE(m.appendEvent(HEvent::s_make(ET_TOGGLE_FULLSCREEN)));
    int toggles = 0;
    bool sawMove = false;
    while (m.getEvent(&e, false)) {
        toggles += e.type == ET_TOGGLE_FULLSCREEN;
        if (e.type == ET_MOUSEMOVE) {
            sawMove = true;
            EXPECT_EQ(m.getMousePoint().x, 31);
            EXPECT_EQ(m.getMousePoint().y, 41);
        }
    }
    EXPECT_FALSE(m.isPlayingDemo());
    for (int i = 0; i < 3; ++i) {
        if (m.getEvent(&e, false))
            toggles += e.type == ET_TOGGLE_FULLSCREEN;
    }
    EXPECT_EQ(toggles, 1) << "the recorded request only, never the one queued again during the replay";
    EXPECT_TRUE(sawMove);
    demo->close();
}

TEST_F(JournalTest, EachRecordIsOnDiskOnceItIsQueued)
{
    // Read back through another handle while the journal is still open, as
    // a crash right after the event would leave the file.
    HEventManager m;
    HFile* journal = fs.openFileForWrite("journal.bin");
    ASSERT_NE(journal, nullptr);
    m.beginJournal(journal);
    for (int i = 1; i <= 3; ++i) {
        g_nowMs += 5;
        m.appendEvent(click(ET_KEYDOWN, i, i));
        const std::string bytes = readFileBytes(dir.file("journal.bin"));
        ASSERT_EQ(bytes.size(), static_cast<size_t>(i) * sizeof(HEvent));
        HEvent last;
        std::memcpy(static_cast<void*>(&last), bytes.data() + bytes.size() - sizeof(HEvent), sizeof(last));
        EXPECT_EQ(last.point.x, i);
        EXPECT_EQ(last.time.getTime64(), g_nowMs);
    }
    // The idle stamp that an empty queue produces is on disk at once too.
    drain(m);
    EXPECT_EQ(readFileBytes(dir.file("journal.bin")).size(), 4u * sizeof(HEvent));
    m.endJournal();
    journal->close();
}

TEST_F(JournalTest, ADemoPlayedWhileRecordingIsJournaledAsDeliveredThenTheLiveInput)
{
    // A demo of three records, played with a journal open: the journal takes
    // the demo's records as they are delivered, never what the program
    // queues meanwhile (the demo holds it), then the live input that follows.
    std::string demoBytes;
    for (int i = 0; i < 3; ++i) {
        HEvent r = click(i == 1 ? ET_KEYUP : ET_KEYDOWN, 10 + i, 20);
        r.time = MvTime::s_fromTime64(500 + 10 * static_cast<uint64_t>(i));
        demoBytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
    }
    dir.write("demo.bin", demoBytes);

    HEventManager m;
    HFile* demo = fs.openFileForRead("demo.bin");
    HFile* journal = fs.openFileForWrite("journal.bin");
    ASSERT_NE(demo, nullptr);
    ASSERT_NE(journal, nullptr);
    m.beginDemo(demo);
    m.beginJournal(journal);
    HEvent e;
    ASSERT_TRUE(m.getEvent(&e, false));
    EXPECT_EQ(readFileBytes(dir.file("journal.bin")), demoBytes.substr(0, sizeof(HEvent)))
        << "the delivered record is on disk before the next is fetched";
    m.appendEvent(mouseMove(7, 7)); // dropped: the demo plays
    ASSERT_TRUE(m.getEvent(&e, false));
    ASSERT_TRUE(m.getEvent(&e, false));
    EXPECT_EQ(readFileBytes(dir.file("journal.bin")), demoBytes);

    // The demo is over: live input, journaled as it is queued, on a clock
    // that goes on from the demo's last time.
    EXPECT_FALSE(m.getEvent(&e, false));
    EXPECT_FALSE(m.isPlayingDemo());
    g_nowMs += 1000;
    m.appendEvent(HEvent::s_make(ET_QUIT));
    const std::vector<HEvent> live = drain(m);
    m.endJournal();
    journal->close();
    demo->close();

    const std::string bytes = readFileBytes(dir.file("journal.bin"));
    ASSERT_GE(bytes.size(), demoBytes.size() + 2 * sizeof(HEvent));
    EXPECT_EQ(bytes.substr(0, demoBytes.size()), demoBytes);
    std::vector<HEvent> after;
    for (size_t at = demoBytes.size(); at + sizeof(HEvent) <= bytes.size(); at += sizeof(HEvent)) {
        HEvent r;
        std::memcpy(static_cast<void*>(&r), bytes.data() + at, sizeof(r));
        after.push_back(r);
    }
    bool sawQuit = false;
    for (const HEvent& r : after) {
        EXPECT_NE(r.type, ET_MOUSEMOVE) << "the move queued during the demo";
        EXPECT_GE(r.time.getTime64(), 521u) << "a live time before the demo's last";
        sawQuit = sawQuit || (r.type == ET_QUIT && r.time.getTime64() == 521 + 1000);
    }
    EXPECT_TRUE(sawQuit);
    ASSERT_FALSE(live.empty());
}

// When a demo ends, live input goes on where its clock left it, whatever
// the live clock reads: a demo's small chosen times, a journal recorded on
// another day (the live clock far ahead or behind), a clock that reads the
// same as the demo. Live times then run on at the live clock's pace. A demo
// that delivered no time (only zeros) leaves the live clock as it reads.
TEST_F(JournalTest, AfterADemoTheLiveClockGoesOnFromTheDemosLastTime)
{
    const struct {
        const char* name;
        std::vector<uint64_t> demoTimes;
        uint64_t liveClock; // when the demo ends
        uint64_t firstLive; // the time stamp queued then
    } cases[] = {
        {"small chosen times, a wall clock far ahead", {1000, 1500, 2600}, 1754000000000ull, 2601},
        {"a journal of a later day, a clock behind it", {1754000000000ull, 1754000000040ull}, 1000, 1754000000041ull},
        {"the clock where the demo ended", {900, 999}, 1000, 1000},
        {"only zero times: the clock as it reads", {0, 0}, 1754000000000ull, 1754000000000ull},
        {"a last record of time zero: the last time delivered counts", {3000, 0}, 50, 3001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HEventManager::s_resetSharedState();
        std::string demoBytes;
        for (size_t i = 0; i < c.demoTimes.size(); ++i) {
            HEvent r = click(ET_KEYDOWN, static_cast<int32_t>(i), 0);
            r.time = MvTime::s_fromTime64(c.demoTimes[i]);
            demoBytes.append(reinterpret_cast<const char*>(&r), sizeof(r));
        }
        dir.write("demo.bin", demoBytes);
        HEventManager m;
        HFile* demo = fs.openFileForRead("demo.bin");
        ASSERT_NE(demo, nullptr);
        m.beginDemo(demo);
        g_nowMs = 7; // the clock while the demo plays does not matter
        HEvent e;
        for (size_t i = 0; i < c.demoTimes.size(); ++i)
            ASSERT_TRUE(m.getEvent(&e, false));

        g_nowMs = c.liveClock;
        EXPECT_FALSE(m.getEvent(&e, false));
        EXPECT_FALSE(m.isPlayingDemo());
        ASSERT_TRUE(m.getEvent(&e, false));
        EXPECT_EQ(e.type, ET_TIMESTAMP);
        EXPECT_EQ(e.time.getTime64(), c.firstLive);
        g_nowMs += 250;
        m.appendEvent(click(ET_KEYDOWN, 1, 1));
        ASSERT_TRUE(m.getEvent(&e, false));
        EXPECT_EQ(e.time.getTime64(), c.firstLive + 250) << "live times at the live clock's pace";
        demo->close();
    }
}

TEST_F(JournalTest, OnceTerminationIsRequestedNothingMoreIsDelivered)
{
    std::string demoBytes;
    for (int i = 0; i < 3; ++i) {
        HEvent e = click(ET_KEYDOWN, 10 + i, 20);
        e.time = MvTime::s_fromTime64(5000 + static_cast<uint64_t>(i));
        demoBytes.append(reinterpret_cast<const char*>(&e), sizeof(e));
    }
    dir.write("demo.bin", demoBytes);
    HEventManager m;
    ScriptedSource source(KC_A);
    source.pending = 5;
    m.registerEventSource(&source);
    m.appendEvent(HEvent::s_make(ET_PAINT));
    HFile* journal = fs.openFileForWrite("journal.bin");
    HFile* demo = fs.openFileForRead("demo.bin");
    ASSERT_NE(journal, nullptr);
    ASSERT_NE(demo, nullptr);
    m.beginJournal(journal);
    m.beginDemo(demo);
    HEvent e;
    ASSERT_TRUE(m.getEvent(&e, true));
    EXPECT_EQ(e.time.getTime64(), 5000u);

    HEventManager::s_requestTermination();
    EXPECT_TRUE(HEventManager::s_isTerminationRequested());
    // Neither the rest of the demo, nor the queue, nor the sources; no
    // sleep and no time stamp, however often it is asked.
    const int sleeps = g_sleeps;
    for (bool wait : {true, false, true}) {
        EXPECT_FALSE(m.getEvent(&e, wait));
        EXPECT_TRUE(m.isPlayingDemo());
    }
    EXPECT_EQ(g_sleeps, sleeps);
    EXPECT_EQ(source.polls, 0);
    EXPECT_EQ(readFileBytes(dir.file("journal.bin")).size(), sizeof(HEvent)) << "only the record delivered before";

    // A clean slate for the next test takes the request back.
    HEventManager::s_resetSharedState();
    EXPECT_FALSE(HEventManager::s_isTerminationRequested());
    ASSERT_TRUE(m.getEvent(&e, true));
    EXPECT_EQ(e.time.getTime64(), 5001u);
    m.endDemo();
    m.endJournal();
    demo->close();
    journal->close();
}

TEST_F(JournalTest, JournalRecordsHoldNoStrayBytes)
{
    HEventManager m;
    HFile* journal = fs.openFileForWrite("journal.bin");
    m.beginJournal(journal);
    HEvent e;
    std::memset(static_cast<void*>(&e), 0xAB, sizeof(e));
    e.type = ET_KEYDOWN;
    m.appendEvent(e);
    m.endJournal();
    journal->close();
    const std::string bytes = readFileBytes(dir.file("journal.bin"));
    ASSERT_EQ(bytes.size(), sizeof(HEvent));
    for (size_t i : {20u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 33u, 34u, 35u})
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(static_cast<unsigned char>(bytes[32]), 0xABu) << "the character is kept";
}

TEST_F(JournalTest, ARecordOfAnUnknownTypeEndsTheDemo)
{
    std::string bytes;
    HEvent good = HEvent::s_make(ET_PAINT);
    good.time = MvTime{42, 0};
    HEvent bad = HEvent::s_make(ET_PAINT);
    bad.type = 15;
    bytes.append(reinterpret_cast<const char*>(&good), sizeof(good));
    bytes.append(reinterpret_cast<const char*>(&bad), sizeof(bad));
    bytes.append(reinterpret_cast<const char*>(&good), sizeof(good));
    bytes.append("short", 5);
    dir.write("demo.dem", bytes);

    HEventManager m;
    HFile* demo = fs.openFileForRead("demo.dem");
    m.beginDemo(demo);
    HEvent e;
    ASSERT_TRUE(m.getEvent(&e, false));
    EXPECT_EQ(e.time.getTime64(), 42u);
    EXPECT_FALSE(m.getEvent(&e, false)) << "live now, and nothing is pending";
    EXPECT_FALSE(m.isPlayingDemo());
    demo->close();
}

} // namespace
