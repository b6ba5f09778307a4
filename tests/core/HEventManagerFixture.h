// The fixture of the event queue's tests: the queue's clock and sleep
// replaced by a test clock in milliseconds that a sleep advances, the
// queue's shared state reset, and the events the tests queue and take.
#pragma once

#include "engine/core/HEventManager.h"
#include "engine/core/HEventSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The test clock's time and the sleeps taken.
inline uint64_t g_nowMs = 0;
inline int g_sleeps = 0;

inline MvTime testClock()
{
    return MvTime::s_fromTime64(g_nowMs);
}

inline void testSleep(int ms)
{
    g_sleeps += 1;
    g_nowMs += static_cast<uint64_t>(ms);
}

class HEventManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_nowMs = 1000;
        g_sleeps = 0;
        HEventManager::s_resetSharedState();
        HEventManager::s_setClock(testClock, testSleep);
    }
    void TearDown() override { HEventManager::s_setClock(nullptr, nullptr); }
};

inline HEvent click(HEventType type, int32_t x, int32_t y)
{
    HEvent e = HEvent::s_make(type);
    e.keyCode = KC_LBUTTON;
    e.point = HScreenPoint{x, y};
    return e;
}

inline HEvent mouseMove(int32_t x, int32_t y)
{
    HEvent e = HEvent::s_make(ET_MOUSEMOVE);
    e.point = HScreenPoint{x, y};
    return e;
}

// Takes every pending event, stopping at the first false.
inline std::vector<HEvent> drain(HEventManager& m)
{
    std::vector<HEvent> out;
    HEvent e;
    while (m.getEvent(&e, false))
        out.push_back(e);
    return out;
}

class ScriptedSource : public HEventSource {
public:
    explicit ScriptedSource(uint32_t code) : m_code(code) {}
    void queryEventSource(HEventManager* manager) override
    {
        ++polls;
        if (pending > 0) {
            --pending;
            HEvent e = HEvent::s_make(ET_KEYDOWN);
            e.keyCode = m_code;
            manager->appendEvent(e);
        }
    }
    int polls = 0;
    int pending = 0;

private:
    uint32_t m_code;
};
