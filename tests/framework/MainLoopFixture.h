// The fixture of the main loop's tests: a test game on a recording display,
// fed batches of events with chosen times, and the drawing lines of each of
// its passes.
#pragma once

#include "tests/support/DemoWriter.h"
#include "tests/support/ScriptedEventSource.h"
#include "tests/support/TestGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Lines = std::vector<std::string>;

class MainLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        game.setup().recordingDisplay = true;
        ASSERT_TRUE(game.m_createDisplayDevice("main loop", false, false, 640, 480));
        script.install(1);
        game.getEventManager()->registerEventSource(&script);
        // Everything recorded before the loop runs is set-up.
        game.clearCalls();
    }
    void TearDown() override { game.getEventManager()->unregisterEventSource(&script); }

    void batch(const DemoWriter& events) { script.batch(events.events()); }

    // The drawing lines of each pass (the event lines left out): each pass
    // starts at its "begin draw".
    Lines pass(size_t n) const
    {
        std::vector<Lines> passes;
        for (const std::string& line : game.calls()) {
            if (line.rfind("begin draw", 0) == 0)
                passes.emplace_back();
            if (!passes.empty() && line.rfind("event ", 0) != 0 && line.rfind("control click", 0) != 0 &&
                line.rfind("control unclick", 0) != 0)
                passes.back().push_back(line);
        }
        return n < passes.size() ? passes[n] : Lines{"(no pass " + std::to_string(n) + ")"};
    }
    int passCount() const { return static_cast<int>(game.callsStartingWith("begin draw").size()); }
    // The event lines, each cut after its toString text.
    Lines events() const
    {
        Lines out;
        for (const std::string& line : game.callsStartingWith("event "))
            out.push_back(line.substr(6, line.find(" clock=") - 6));
        return out;
    }
    bool sawEvent(const std::string& text) const
    {
        for (const std::string& e : events()) {
            if (e == text)
                return true;
        }
        return false;
    }

    TestGame game;
    ScriptedEventSource script;
};
