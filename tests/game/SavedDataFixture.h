// The fixture of the saved-data tests: the real program (build/bin/qvgame)
// run in sandboxes on a hostile machine (slow and stalled storage, a fast
// clock, locks that do not behave, a user and group database of the test's
// choosing), the registry files it reads and leaves, and what it tells.
#pragma once

#include "engine/core/HUnix.h"
#include "tests/game/PlayerSession.h"
#include "tests/game/QinvarDialogProbe.h"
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

using Move = BoardSolver::Move;

// A long-time player's registry: every option, and every best time, the
// layout's places from 1000 s on, so that a won game of a minute or two
// takes place 0 of layout 0.
inline std::vector<RegistryRecord> playersRegistry()
{
    std::vector<RegistryRecord> records = chosenOptionRecords(0);
    for (int layout = 0; layout < catalogue::kLayoutCount; ++layout) {
        for (int place = 0; place < rules::kBestTimePlaces; ++place) {
            QVHighScore e{};
            e.tag = QVHighScore::kTag;
            const std::string name = "L" + std::to_string(layout) + "P" + std::to_string(place);
            std::copy(name.begin(), name.end(), e.name);
            e.gameTime = 1000u * static_cast<uint32_t>(place + 1);
            e.realTime = e.gameTime - 30;
            e.remainingTiles = 0;
            const std::vector<RegistryRecord> more = highScoreRecords(layout, place, e);
            records.insert(records.end(), more.begin(), more.end());
        }
    }
    return records;
}

// The file of `records` with one flipped bit in the length of record k (the
// second unless told): only the records before it can be read.
inline std::string damagedRegistryBytes(const std::vector<RegistryRecord>& records, size_t k = 1)
{
    std::string bytes = registryBytes(records);
    const std::vector<RegistryRecord> before(records.begin(), records.begin() + static_cast<long>(k));
    const size_t length = registryBytes(before).size() + records[k].key.size() + 1;
    bytes[length + 3] = static_cast<char>(bytes[length + 3] ^ 0x80);
    return bytes;
}

// The records of `after` that differ from `before`, or are new or gone, by key.
inline std::vector<std::string> changedKeys(const std::string& before, const std::string& after)
{
    const std::map<std::string, std::string> was = registryByKey(before);
    const std::map<std::string, std::string> is = registryByKey(after);
    std::vector<std::string> changed;
    for (const auto& [key, value] : is) {
        const auto old = was.find(key);
        if (old == was.end() || old->second != value)
            changed.push_back(key);
    }
    for (const auto& [key, value] : was) {
        if (is.count(key) == 0)
            changed.push_back(key);
    }
    std::sort(changed.begin(), changed.end());
    return changed;
}

// The keys of layout 0's best times, and the last name: what storing a best
// time on layout 0 may change, and nothing else.
inline std::vector<std::string> layoutZeroAndTheName()
{
    std::vector<std::string> keys = {"LastHighScoreName"};
    for (const char* field : {"HSn", "HSv", "HSgt", "HSrt", "HStl"}) {
        for (int place = 0; place < rules::kBestTimePlaces; ++place)
            keys.push_back(std::string(field) + ":0x" + std::to_string(place));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Every key of `changed` is one of `allowed` (both sorted).
inline void expectOnlyAllowedChanged(const std::vector<std::string>& changed, const std::vector<std::string>& allowed)
{
    for (const std::string& key : changed)
        EXPECT_TRUE(std::binary_search(allowed.begin(), allowed.end(), key)) << key << " changed";
}

// What the registry's folder holds after runs that leave nothing behind:
// the file alone (its lock makes no file).
inline std::vector<std::string> theRegistryAlone()
{
    return {"registry_Moravel_Qinvar"};
}

inline std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// The most memory the process has held, in KiB (VmHWM); -1 when unknown.
inline long peakKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// The environment that preloads `library`, one of tests/game/preload (its
// file name in bin/, or a path), into the game, with its variables `vars`.
inline ProgramSandbox::Environment preloading(const std::string& library, const ProgramSandbox::Environment& vars)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The sanitizers' runtime would insist on coming first.
    ProgramSandbox::Environment env = {
        {"LD_PRELOAD", library.find('/') == std::string::npos ? buildProgram(library) : library},
        {"ASAN_OPTIONS", (asan && *asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0"}};
    env.insert(env.end(), vars.begin(), vars.end());
    return env;
}

// Two such environments together: both libraries preloaded, both sets of
// variables.
inline ProgramSandbox::Environment together(ProgramSandbox::Environment a, const ProgramSandbox::Environment& b)
{
    for (const auto& [name, value] : b) {
        const auto same = std::find_if(a.begin(), a.end(), [&](const auto& v) { return v.first == name; });
        if (same == a.end())
            a.push_back({name, value});
        else if (name == "LD_PRELOAD")
            same->second += ":" + value;
    }
    return a;
}

// The environment of a window on slow or stalled storage: the library of
// tests/game/preload, preloaded, makes every fsync wait `delayMs` first, and
// with `stop` stops the window (SIGSTOP) at its first one, inside its first
// save and so with the registry's lock held, until the test lets it go on.
inline ProgramSandbox::Environment slowStorage(int delayMs, bool stop = false)
{
    ProgramSandbox::Environment vars;
    if (delayMs > 0)
        vars.push_back({"QV_SYNC_DELAY_MS", std::to_string(delayMs)});
    if (stop)
        vars.push_back({"QV_SYNC_STOP", "1"});
    return preloading("libqv_stretched_sync.so", vars);
}

// Other windows' saves, the files `spares` (beside the registry file
// `path`), each renamed over the registry file while one of this window's
// first saves is flushing its file, in order.
inline ProgramSandbox::Environment overtakenSaves(const std::vector<std::string>& spares, const std::string& path)
{
    std::string list;
    for (const std::string& spare : spares)
        list += (list.empty() ? "" : ":") + spare;
    return preloading("libqv_stretched_sync.so", {{"QV_SYNC_OVERTAKE_FROM", list}, {"QV_SYNC_OVERTAKE_TO", path}});
}

// A disk that is full when a save flushes its file: every fsync fails.
inline ProgramSandbox::Environment fullDisk()
{
    return preloading("libqv_stretched_sync.so", {{"QV_SYNC_FULL", "1"}});
}

// The monotonic clock of a window runs this many times as fast as the
// system's (unless told otherwise): a wait of a minute on it takes three
// seconds.
constexpr int kClockSpeed = 20;
inline ProgramSandbox::Environment fastClock(int speed = kClockSpeed)
{
    return preloading("libqv_fast_clock.so", {{"QV_CLOCK_SPEED", std::to_string(speed)}});
}
// The longest an ending may take on a window's fast clock, in the test's
// seconds: the 60 seconds of the bound, and some for the work around it.
constexpr double kEndingBoundSeconds = 75.0 / kClockSpeed;

// Locks that do not behave (tests/game/preload/OddLocks.cpp): `mode` is
// "interrupted" or "files only"; with `countFile` the number of flock calls
// is written there at the exit. `library` is the build's unless told.
inline ProgramSandbox::Environment oddLocks(const std::string& mode, const std::string& countFile = "",
                                     const std::string& library = "libqv_odd_locks.so")
{
    ProgramSandbox::Environment vars = {{"QV_FLOCK", mode}};
    if (!countFile.empty())
        vars.push_back({"QV_FLOCK_COUNT", countFile});
    return preloading(library, vars);
}

// The user and group database of the game, the test's own
// (tests/game/preload/UserDatabase.cpp): `users` are accounts
// "name:uid:gid" and `groups` are "name:gid:member,member", each list
// separated by ';'.
inline ProgramSandbox::Environment userDatabase(const std::string& users, const std::string& groups)
{
    return preloading("libqv_user_database.so", {{"QV_USERS", users}, {"QV_GROUPS", groups}});
}

// Whether a program started by a test can take the ordinary user, so that
// permissions bind it.
inline bool programsCanRunAsTheOrdinaryUser()
{
    return runInChild([] { _exit(becomeOrdinaryUser() ? 0 : 1); }).exitCode == 0;
}

// What the game tells on standard error of what its last saves could not
// store: the options chosen in its window, a best time (the start of the
// line, up to its time).
const char* const kOptionsNotStored = "Qinvar MahJong could not store the options chosen in this window.\n";
inline std::string bestTimeNotStored(const std::string& name, int layout = 0)
{
    return "Qinvar MahJong could not store the best time of " + name + " on layout " + std::to_string(layout + 1) +
           ": ";
}

// A run that ended without storing what it held: its exit code says so,
// and each of `told` is on its standard error.
inline void expectEndedWithoutStoring(const ChildResult& r, const std::vector<std::string>& told)
{
    EXPECT_EXITED_WITH(r, HUnix::kExitNotStored);
    for (const std::string& line : told)
        EXPECT_NE(r.err.find(line), std::string::npos) << line << " is not in:\n" << r.err;
}

// Whether the process is stopped (by a signal), as /proc tells.
inline bool isStopped(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() && (line[end + 2] == 'T' || line[end + 2] == 't');
}

class SavedDataTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mirror.ok()) << ArchiveBoard::s_archivePath() << " (build the archive)";
        seedTime = mirror.findSeedTime(10026, 40, [&](ArchiveBoard& m) {
            return BoardSolver(m.board).findClearingMoves(400, &moves);
        });
        ASSERT_NE(seedTime, 0u) << "no deal cleared within the search's budget";
    }

    // A won game up to its end screen: the board started and cleared pair
    // by pair. A jump of the clock, when given, comes after the tenth pair.
    PlayerSession wonGameUpToTheEndScreen(uint64_t jumpMs = 0) const
    {
        PlayerSession s(seedTime);
        s.click(screen::startButton(), 1000);
        const std::vector<Move> before(moves.begin(), moves.begin() + 10);
        const std::vector<Move> after(moves.begin() + 10, moves.end());
        s.playPairs(mirror, before);
        s.t += jumpMs;
        s.playPairs(mirror, after);
        return s;
    }
    // The same, and the end screen's continue button clicked.
    PlayerSession wonGameUpToContinue(uint64_t jumpMs = 0) const
    {
        PlayerSession s = wonGameUpToTheEndScreen(jumpMs);
        s.click(screen::continueButton(), 1500);
        return s;
    }
    // The same, then `name` typed in the name entry.
    PlayerSession wonGameUpToTheName(const std::string& name) const
    {
        PlayerSession s = wonGameUpToContinue();
        s.typeName(name);
        return s;
    }
    // The name entered and the best times closed: back on the start screen.
    static void enterTheName(PlayerSession& s)
    {
        s.key('\r');
        s.click(screen::bestTimesOkButton(), 1000);
        s.idle(500);
    }
    // The same, then a quit from the start screen.
    static void enterAndQuit(PlayerSession& s)
    {
        enterTheName(s);
        s.quit();
    }
    // A demo that quits from the start screen.
    static PlayerSession quitAtOnce()
    {
        PlayerSession s(1000);
        s.idle(100);
        s.quit();
        return s;
    }
    // A choice of the start screen (the tile-set picker's arrow), then a
    // board started, which saves the options, and left for the start screen
    // (a new game, confirmed).
    static void pickAndStartABoard(PlayerSession& s, screen::PickerArrow arrow = screen::kTileSetUp)
    {
        s.click(screen::pickerArrow(arrow), 500);
        s.click(screen::startButton(), 1000);
        s.click(screen::newGameButton(), 1000);
        s.click(screen::confirmationButton(true), 1000);
        s.idle(200);
    }
    // The options, their best times, Clear of the shown layout (layout 0),
    // confirmed, and both dialogs closed.
    static void clearLayoutZeroInTheOptions(PlayerSession& s)
    {
        s.click(screen::optionsButton(), 500);
        s.click(screen::optionsBestTimesButton(), 500);
        s.click(screen::bestTimesClearButton(), 500);
        s.click(screen::clearConfirmationButton(true), 500);
        s.click(screen::bestTimesOkButton(), 500);
        s.click(screen::optionsOkButton(), 500);
    }
    static PlayerSession pickStartABoardAndQuit()
    {
        PlayerSession s(1000);
        pickAndStartABoard(s);
        s.quit();
        return s;
    }
    // More idle time than a gate lets the program run ahead: what follows
    // comes only after the test has read past the gate's point.
    static void padForTheGate(PlayerSession& s)
    {
        for (int i = 0; i < JournalGate::kSlackRecords + 8; ++i)
            s.idle(10);
    }

    // Runs the game over the demo to its end (-s, -demo and `extra`).
    static ChildResult play(const ProgramSandbox& box, const PlayerSession& s, const std::vector<std::string>& extra = {},
                            const ProgramSandbox::Environment& env = {})
    {
        EXPECT_TRUE(s.demo.writeTo(box.work().file("demo.bin")));
        std::vector<std::string> args = {"-s", "-demo", "demo.bin"};
        args.insert(args.end(), extra.begin(), extra.end());
        return box.run(buildProgram("qvgame"), args, env, 60);
    }
    // Starts the game over a demo, recording its journal (-s, -journal,
    // -demo and `extra`).
    static bool startOver(const ProgramSandbox& box, RunningProgram* program, const PlayerSession& s,
                          const std::vector<std::string>& extra = {}, const ProgramSandbox::Environment& env = {})
    {
        if (!s.demo.writeTo(box.work().file("demo.bin")))
            return false;
        std::vector<std::string> args = {"-s", "-journal", "-demo", "demo.bin"};
        args.insert(args.end(), extra.begin(), extra.end());
        return box.start(program, buildProgram("qvgame"), args, env);
    }
    // Waits until every record of the demo was delivered (the journal holds
    // them all): the game then waits for live input where the demo left it.
    static bool waitForTheDemo(const ProgramSandbox& box, RunningProgram* program, const PlayerSession& s,
                               double timeoutSeconds = 60)
    {
        const std::string demo = s.demo.bytes();
        return waitFor(timeoutSeconds, [&] {
            const std::string journal = box.workFile("journal.bin");
            return journal.compare(0, demo.size(), demo) == 0 || !program->running();
        }) && program->running();
    }
    // Starts the game over a demo, and waits until the game waits where the
    // demo left it.
    static bool startWaitingAtTheDemosEnd(const ProgramSandbox& box, RunningProgram* program,
                                          const PlayerSession& s, const std::vector<std::string>& extra = {},
                                          const ProgramSandbox::Environment& env = {})
    {
        return startOver(box, program, s, extra, env) && waitForTheDemo(box, program, s);
    }
    // The same start with the journal read through `gate`.
    static bool startGated(const ProgramSandbox& box, RunningProgram* program, JournalGate* gate,
                           const PlayerSession& s, const std::vector<std::string>& extra = {})
    {
        return gate->open(box.work().path()) && startOver(box, program, s, extra);
    }
    // Ends a waiting game with SIGTERM.
    static ChildResult endBySigterm(RunningProgram* program)
    {
        ::kill(program->pid(), SIGTERM);
        return program->wait(60);
    }

    static std::string registryOf(const ProgramSandbox& box)
    {
        return readFileBytes(gameRegistryPath(box.home().path()));
    }
    // The long-time player's registry in a folder that the game, run as the
    // ordinary user from now on, may not write (0500): every save fails
    // until the folder is given back (0700). The file's bytes.
    static std::string playersRegistryInAFolderNotWritable(ProgramSandbox& box)
    {
        box.asOrdinaryUser();
        box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
        EXPECT_EQ(::chmod(box.home().file(".moravel").c_str(), 0500), 0);
        return registryOf(box);
    }

    // A window of the game over a home it shares with others: its own
    // working folder, its demo, and the name it plays under.
    struct Window {
        std::string name;
        PlayerSession session;
        std::unique_ptr<ProgramSandbox> box;
        std::unique_ptr<RunningProgram> program;
    };
    // Starts a window over the home `home` that wins layout 0 and types
    // `name` in the name entry, then, when `enter`, enters it and quits.
    // `env` is more of its environment; with `ordinaryUser` it runs as the
    // ordinary user, who must own the home.
    Window startWindow(const std::string& home, const std::string& name, bool enter,
                       const ProgramSandbox::Environment& env = {}, bool ordinaryUser = false) const
    {
        Window w{name, wonGameUpToTheName(name), std::make_unique<ProgramSandbox>(),
                 std::make_unique<RunningProgram>()};
        if (enter)
            enterAndQuit(w.session);
        if (ordinaryUser)
            w.box->asOrdinaryUser();
        ProgramSandbox::Environment all = {{"HOME", home}};
        all.insert(all.end(), env.begin(), env.end());
        EXPECT_TRUE(startOver(*w.box, w.program.get(), w.session, {}, all)) << name;
        return w;
    }
    // `count` windows over `home`, named `prefix` and their number, each
    // waited for until it sits in its name entry.
    std::vector<Window> windowsInTheNameEntry(const std::string& home, const std::string& prefix, int count,
                                              const ProgramSandbox::Environment& env = {},
                                              bool ordinaryUser = false) const
    {
        std::vector<Window> windows;
        for (int i = 0; i < count; ++i)
            windows.push_back(startWindow(home, prefix + std::to_string(i), false, env, ordinaryUser));
        for (Window& w : windows)
            EXPECT_TRUE(waitForTheDemo(*w.box, w.program.get(), w.session)) << w.name << w.program->wait(1).out;
        return windows;
    }
    // A termination signal to each window, at once (a logout).
    static void signalAll(const std::vector<Window>& windows)
    {
        for (const Window& w : windows)
            ::kill(w.program->pid(), SIGTERM);
    }
    // Waits until every window has ended, each cleanly; what they all wrote.
    static ChildResult waitForAll(const std::vector<Window>& windows)
    {
        ChildResult all;
        for (const Window& w : windows) {
            SCOPED_TRACE(w.name);
            const ChildResult r = w.program->wait(120);
            EXPECT_EXITED_CLEANLY(r);
            all.out += r.out;
            all.err += r.err;
        }
        return all;
    }
    static std::vector<std::string> namesOf(const std::vector<Window>& windows)
    {
        std::vector<std::string> names;
        for (const Window& w : windows)
            names.push_back(w.name);
        return names;
    }
    // Ends the windows, which sit in their name entries, with a termination
    // signal each, at once (a logout): each ends cleanly without a word on
    // standard output, and layout 0's table in the registry file `file` is
    // their entries. What they wrote.
    static ChildResult endAndExpectEveryEntry(const std::vector<Window>& windows, const std::string& file)
    {
        signalAll(windows);
        const ChildResult all = waitForAll(windows);
        EXPECT_EQ(all.out, "");
        EXPECT_EQ(sorted(storedNames(readFileBytes(file), 0)), sorted(namesOf(windows)));
        return all;
    }
    // "amy" won layout 0 over the long-time player's registry: her entry
    // heads the layout, the last name is hers, and nothing but that layout
    // and the name (and the keys of `alsoChanged`) changed.
    static void expectAmysEntryStored(const std::string& before, const std::string& after,
                                      const std::vector<std::string>& alsoChanged = {})
    {
        EXPECT_EQ(storedNames(after, 0),
                  (std::vector<std::string>{"amy", "L0P0", "L0P1", "L0P2", "L0P3", "L0P4", "L0P5", "L0P6"}));
        std::vector<std::string> allowed = layoutZeroAndTheName();
        allowed.insert(allowed.end(), alsoChanged.begin(), alsoChanged.end());
        expectOnlyAllowedChanged(changedKeys(before, after), sorted(allowed));
        std::string name;
        ASSERT_TRUE(registryValue(after, "LastHighScoreName", &name));
        EXPECT_EQ(std::string(name.c_str()), "amy");
    }

    ArchiveBoard mirror;
    std::vector<Move> moves;
    uint64_t seedTime = 0;
};
