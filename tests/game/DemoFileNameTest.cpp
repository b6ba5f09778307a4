// The game program refusing a demo file name that the command-line tokens
// would split: exit 42 before anything starts.
#include "engine/core/HSystemRegistry.h"
#include "engine/core/HUnix.h"
#include "game/Qinvar.h"
#include "tests/game/GameScreen.h"
#include "tests/game/ProgramRuns.h"
#include "tests/support/ArchiveCopy.h"
#include "tests/support/DemoWriter.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/RegistryFile.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each name holds a blank or a ';', and is refused with exit 42 and one line on standard error
// before any file is made.
TEST(DemoFileName, ANameTheTokensWouldSplitEndsTheProgramWith42BeforeAnythingStarts)
{
    // The first name holds a blank and the second holds ';'.
    for (const char* name : {"my demo.dem", "x;+set;mv_journal;1"}) {
        SCOPED_TRACE(name);
        ProgramSandbox sandbox;
        // -trace is asked for so that a missing trace.txt shows the program stopped before opening
        // any file.
        const ChildResult r = sandbox.run(buildProgram("qvgame"), {"-s", "-trace", "-demo", name});
        EXPECT_EXITED_WITH(r, 42);
        EXPECT_EQ(r.err, std::string("The demo file name '") + name +
                             "' holds a blank or a ';', which the game cannot take; rename the file.\n");
        // No trace, no journal and no .moravel under HOME: the refusal came before anything
        // started.
        EXPECT_FALSE(fileExists(sandbox.work().file("trace.txt")));
        EXPECT_FALSE(fileExists(sandbox.work().file("journal.bin")));
        EXPECT_FALSE(fileExists(sandbox.home().file(".moravel")));
    }
}

} // namespace
