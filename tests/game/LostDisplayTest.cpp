// The display going away under the real game (build/bin/qvgame): the X server
// ended, a logout that ends it first or a crash of it, or the window destroyed
// by another program. Each window first stores what a termination signal
// would, then ends with the X library's status. Skipped without Xvfb.
#include "engine/core/HUnix.h"
#include "tests/game/PlayerSession.h"
#include "tests/game/QinvarDialogProbe.h"
#include "tests/game/SavedDataFixture.h"
#include "tests/support/JournalGate.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestPaths.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The game's windows on a virtual X server (SDL's X11 driver) that goes
// away under them: the X library ends each game from inside itself (the
// server ended: a logout that ends it first, a crash of it; or an X error:
// the window destroyed by another program). Each window first stores what
// a termination signal would: a name entry's text typed so far, with its
// result; a result on its end screen, under the last name entered; the
// changes of an options dialog that is up; and then ends with the X
// library's status, 1. Skipped without Xvfb.
class LostDisplayTest : public SavedDataTest {
protected:
    void SetUp() override
    {
        if (!XvfbServer::s_isInstalled())
            GTEST_SKIP() << "Xvfb is not installed";
        SavedDataTest::SetUp();
        suppressions = scratch.write("lsan.supp", XvfbServer::s_clientLeakSuppressions());
    }
    // What a game's environment needs to run on the server.
    ProgramSandbox::Environment onTheServer(const XvfbServer& server) const
    {
        return {{"SDL_VIDEODRIVER", "x11"},
                {"DISPLAY", server.display()},
                {"LSAN_OPTIONS", "suppressions=" + suppressions}};
    }
    // A won game left on its end screen.
    PlayerSession wonGameLeftOnTheEndScreen() const
    {
        PlayerSession s = wonGameUpToTheEndScreen();
        s.idle(1000);
        return s;
    }
    // Automatic hints switched on in the options dialog, which stays up.
    static PlayerSession autoHintsSwitchedInTheOptions()
    {
        PlayerSession s(1000);
        s.click(screen::optionsButton(), 500);
        s.click(screen::autoHintButton(), 500);
        s.idle(500);
        return s;
    }
    // A window ended with the X library's status, after its message: an
    // X error's, or a lost connection's (in the words of either version).
    static void expectEndedByTheXLibrary(const ChildResult& r)
    {
        EXPECT_EXITED_WITH(r, 1);
        EXPECT_TRUE(r.err.find("X Error of failed request") != std::string::npos ||
                    r.err.find("XIO:  fatal IO error") != std::string::npos ||
                    r.err.find("X connection to") != std::string::npos)
            << r.err;
    }

    TempDir scratch;
    std::string suppressions;
};

// Round after round, windows on one home sit in the name entry (their
// names typed, no Return), one on its end screen and one in the options
// dialog with automatic hints switched on; the server ends.
TEST_F(LostDisplayTest, TheServerEndingKeepsEveryWindowsEntryAndChoice)
{
    constexpr int kNameEntries = 5;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        XvfbServer server;
        ASSERT_TRUE(server.start("640x480x24", 20)) << "Xvfb did not start";
        ProgramSandbox home;
        // Automatic hints off, the last name "Ada", no best times yet.
        home.home().write(kGameRegistryFile, registryBytes(chosenOptionRecords(0)));
        const ProgramSandbox::Environment env = onTheServer(server);
        std::vector<Window> windows =
            windowsInTheNameEntry(home.home().path(), "r" + std::to_string(round) + "w", kNameEntries, env);
        // A window on its end screen, whose result goes under the last name
        // stored, and one in the options dialog, which makes no entry (the
        // last window, left out of the names).
        for (auto [name, session] : {std::make_pair("Ada", wonGameLeftOnTheEndScreen()),
                                     std::make_pair("", autoHintsSwitchedInTheOptions())}) {
            windows.push_back({name, session, std::make_unique<ProgramSandbox>(), std::make_unique<RunningProgram>()});
            Window& w = windows.back();
            ProgramSandbox::Environment all = {{"HOME", home.home().path()}};
            all.insert(all.end(), env.begin(), env.end());
            ASSERT_TRUE(startOver(*w.box, w.program.get(), w.session, {}, all));
            ASSERT_TRUE(waitForTheDemo(*w.box, w.program.get(), w.session)) << w.program->wait(1).err;
        }
        server.stop();
        for (const Window& w : windows) {
            SCOPED_TRACE(w.name);
            expectEndedByTheXLibrary(w.program->wait(60));
        }
        std::vector<std::string> names = namesOf(windows);
        names.pop_back();

        const std::string after = readFileBytes(gameRegistryPath(home.home().path()));
        std::vector<std::string> stored = storedNames(after, 0);
        stored.resize(names.size());
        EXPECT_EQ(sorted(stored), sorted(names));
        std::string value;
        ASSERT_TRUE(registryValue(after, "LastHighScoreName", &value));
        EXPECT_NE(std::find(names.begin(), names.begin() + kNameEntries, std::string(value.c_str())),
                  names.begin() + kNameEntries)
            << "the last name is none of those typed: " << value.c_str();
        ASSERT_TRUE(registryValue(after, "Autohint", &value));
        EXPECT_EQ(value, u32Bytes(1)) << "the options dialog's change was lost";
    }
}

// The sound stops first when the display goes away: the music does not
// play on while the last saves run. A window in the options dialog (whose
// changes are saved at the end), on a slow disk (every fsync 2 seconds
// longer), plays through SDL's disk audio driver, which writes what it
// plays to a file as it goes: once the server has ended and the save is
// under way (its temporary file is there), the file grows no more.
TEST_F(LostDisplayTest, TheSoundStopsBeforeTheLastSaves)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    XvfbServer server;
    ASSERT_TRUE(server.start("640x480x24", 20)) << "Xvfb did not start";
    ProgramSandbox box;
    box.home().write(kGameRegistryFile, registryBytes(chosenOptionRecords(0)));
    const std::string sound = box.work().file("sound.raw");
    const PlayerSession s = autoHintsSwitchedInTheOptions();
    ASSERT_TRUE(s.demo.writeTo(box.work().file("demo.bin")));
    ProgramSandbox::Environment env = onTheServer(server);
    env.push_back({"SDL_AUDIODRIVER", "disk"});
    env.push_back({"SDL_DISKAUDIOFILE", sound});
    env = together(env, slowStorage(2000));
    RunningProgram program;
    ASSERT_TRUE(box.start(&program, buildProgram("qvgame"), {"-journal", "-demo", "demo.bin"}, env));
    ASSERT_TRUE(waitForTheDemo(box, &program, s)) << program.wait(1).err;
    auto soundBytes = [&] {
        struct stat st;
        return ::stat(sound.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    };
    const long long playing = soundBytes();
    ASSERT_TRUE(waitFor(5, [&] { return soundBytes() > playing; })) << "no sound plays";

    server.stop();
    const std::string folder = box.home().file(".moravel");
    const bool saving = waitFor(20, [&] {
        for (const std::string& name : namesIn(folder)) {
            if (name.find(".#saving#") != std::string::npos)
                return true;
        }
        return !program.running();
    });
    ASSERT_TRUE(saving && program.running()) << "the last save was not seen under way";
    const long long atTheSave = soundBytes();
    sleepMilliseconds(800);
    EXPECT_EQ(soundBytes(), atTheSave) << "the sound played on during the last save";
    expectEndedByTheXLibrary(program.wait(30));
    std::string value;
    ASSERT_TRUE(registryValue(registryOf(box), "Autohint", &value));
    EXPECT_EQ(value, u32Bytes(1)) << "the options dialog's change was lost";
}

// Another program destroys the game's window: the game's next drawing on it
// is an X error (BadDrawable), which ends it. In the name entry, and on
// the end screen.
TEST_F(LostDisplayTest, AWindowDestroyedByAnotherProgramKeepsItsEntry)
{
    const struct {
        const char* what;
        bool nameEntry;
        const char* name;
    } cases[] = {
        {"in the name entry", true, "amy"},
        {"on the end screen", false, "Ada"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XvfbServer server;
        ASSERT_TRUE(server.start("640x480x24", 20)) << "Xvfb did not start";
        ProgramSandbox box;
        box.home().write(kGameRegistryFile, registryBytes(chosenOptionRecords(0)));
        const PlayerSession s = c.nameEntry ? wonGameUpToTheName(c.name) : wonGameLeftOnTheEndScreen();
        RunningProgram program;
        ASSERT_TRUE(startWaitingAtTheDemosEnd(box, &program, s, {}, onTheServer(server)))
            << program.wait(1).err;

        Display* other = XOpenDisplay(server.display().c_str());
        ASSERT_NE(other, nullptr);
        const unsigned long window = XvfbServer::s_findWindow(other, "Qinvar", 640, 480);
        EXPECT_NE(window, 0u);
        if (window != 0) {
            XDestroyWindow(other, window);
            XSync(other, False);
        }
        const ChildResult r = program.wait(20);
        XCloseDisplay(other);
        expectEndedByTheXLibrary(r);

        const std::string after = registryOf(box);
        EXPECT_EQ(storedName(after, 0, 0), c.name);
        std::string last;
        ASSERT_TRUE(registryValue(after, "LastHighScoreName", &last));
        EXPECT_EQ(std::string(last.c_str()), c.name);
    }
}

} // namespace
