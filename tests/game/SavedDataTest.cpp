// The per-user registry treated as a hostile machine treats it, through the
// real program (build/bin/qvgame) under SDL's dummy drivers: a registry that
// cannot be read, or its folder written, when the game starts or when a best
// time is stored; damaged files, one run after another and twice in one run;
// several windows of the game at once, saving at the same moment or one
// after another (an earlier choice of one never puts back another's newer
// one); a Clear whose save failed; a demo whose clock jumps; a save that
// was killed midway; a FIFO, a device and a symbolic link in the registry
// file's place; a file-size limit, a full disk, a standard error nobody
// reads and one that cannot take more; a result left on its end screen; a
// home directory too long for the registry's path; a window stopped with
// the lock held, a lock that is always interrupted, a folder that cannot be
// locked and slow storage, against the bound on an ending, also under a
// save in play or the start-up's store of -f when a signal comes; no lock
// to be had at all, neither the folder's nor a lock file's; a run as root
// over a player's file, in a player's home without one, and through the
// player's link into a folder of root's; a folder of another user and
// folders of the player's own group; a processor-time limit; and the
// partner link after another window's choice. Several windows ended at once
// and the display going away have files of their own (SeveralWindowsTest,
// LostDisplayTest). Each test compares the registry file's bytes before and
// after; an ending that could not store what it held is told by the exit
// code.
//
// A program that must wait at a chosen point is either left there at the
// end of its demo (it then waits for live input, which the dummy video
// driver never sends) and ended with SIGTERM, which ends it at once: a name
// entry left open then keeps the entry under the name typed so far, an end
// screen stores its result under the last name entered; or it is held at an
// event of its demo by its journal read at the test's pace (JournalGate).
#include "engine/core/HUnix.h"
#include "game/RuleAmounts.h"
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
#include <fcntl.h>
#include <unistd.h>
#include <sys/file.h>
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

// A registry that cannot be read, or whose folder cannot be written, when
// the game starts, and that is fine again before a won game is stored:
// every other best time survives, and so does every stored option the run
// did not change. The game runs as an ordinary user, whom file permissions
// bind.
TEST_F(SavedDataTest, AStartUpFailureThatClearsLaterLosesNothing)
{
    const struct {
        const char* what;
        const char* path; // under HOME
        mode_t during, after;
        std::vector<std::string> extra;
        const char* message; // before the registry file's path
    } cases[] = {
        {"the file may not be read", kGameRegistryFile, 0000, 0600, {}, "failed to open registry: cannot read "},
        // The full-screen switch of the command line saves at once, and
        // that save fails, as on a full disk; the choice waits for the next
        // save, the entry's.
        {"the folder may not be written", ".moravel", 0500, 0700, {"-f"},
         "failed to write registry: cannot create a temporary file beside "},
    };
    if (!programsCanRunAsTheOrdinaryUser())
        GTEST_SKIP() << "cannot leave root here, so file permissions do not apply";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramSandbox box;
        box.asOrdinaryUser();
        box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
        const std::string before = registryOf(box);
        ASSERT_EQ(::chmod(box.home().file(c.path).c_str(), c.during), 0);

        PlayerSession s = wonGameUpToTheName("amy");
        RunningProgram program;
        ASSERT_TRUE(startWaitingAtTheDemosEnd(box, &program, s, c.extra)) << program.wait(1).out;
        ASSERT_EQ(::chmod(box.home().file(c.path).c_str(), c.after), 0);
        const ChildResult r = endBySigterm(&program);
        EXPECT_EXITED_CLEANLY(r);
        // The start-up did fail (the run was an ordinary user's), and said
        // which step and why.
        EXPECT_NE(r.out.find(c.message + gameRegistryPath(box.home().path()) + ": Permission denied"),
                  std::string::npos)
            << r.out;

        const std::string after = registryOf(box);
        const bool chosen = !c.extra.empty();
        std::vector<std::string> alsoChanged;
        if (chosen)
            alsoChanged.push_back("Fullscreen");
        expectAmysEntryStored(before, after, alsoChanged);
        std::string value;
        ASSERT_TRUE(registryValue(after, "Fullscreen", &value));
        EXPECT_EQ(value, u32Bytes(chosen ? 1 : 0));
    }
}

// A best time whose store failed (the folder may not be written) is shown
// all the same and stays pending; the folder recovers, and the player quits
// from the start screen, or a termination signal ends the game: the entry,
// ranked into what the file holds then, and the name are in the file.
TEST_F(SavedDataTest, AStoreThatFailedIsWrittenWhenTheGameEnds)
{
    if (!programsCanRunAsTheOrdinaryUser())
        GTEST_SKIP() << "cannot leave root here, so directory permissions do not apply";
    for (bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "the player quits" : "a termination signal");
        ProgramSandbox box;
        const std::string before = playersRegistryInAFolderNotWritable(box);
        const std::string folder = box.home().file(".moravel");

        PlayerSession s = wonGameUpToTheName("amy");
        enterTheName(s);
        RunningProgram program;
        ChildResult r;
        if (quit) {
            // Held on the start screen after the store, then the quit.
            const size_t point = static_cast<size_t>(s.demo.count());
            padForTheGate(s);
            s.quit();
            JournalGate gate;
            ASSERT_TRUE(startGated(box, &program, &gate, s));
            ASSERT_TRUE(gate.readUntil(&program, point + 1, 60)) << program.wait(1).out;
            EXPECT_TRUE(registryOf(box) == before) << "the store did not fail";
            ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
            gate.release();
            r = program.wait(60);
        } else {
            ASSERT_TRUE(startWaitingAtTheDemosEnd(box, &program, s)) << program.wait(1).out;
            EXPECT_TRUE(registryOf(box) == before) << "the store did not fail";
            ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
            r = endBySigterm(&program);
        }
        EXPECT_EXITED_CLEANLY(r);
        EXPECT_NE(r.out.find("failed to write registry: cannot create a temporary file beside " +
                             gameRegistryPath(box.home().path()) + ": Permission denied"),
                  std::string::npos)
            << r.out;

        expectAmysEntryStored(before, registryOf(box));
    }
}

// The options cannot be read at start-up (a folder in the file's place);
// then the file is back, with the player's choices. A choice changed and
// changed back (tile set 1, a board, tile set 0 again, a board) leaves the
// last choice in the file, and only that key changed.
TEST_F(SavedDataTest, AChoiceChangedAndChangedBackIsSavedWhenTheOptionsDidNotLoad)
{
    ProgramSandbox box;
    box.home().write(std::string(kGameRegistryFile) + "/inside", "x");
    PlayerSession s(1000);
    const size_t point = static_cast<size_t>(s.demo.count());
    padForTheGate(s);
    pickAndStartABoard(s, screen::kTileSetUp);
    pickAndStartABoard(s, screen::kTileSetDown);
    s.quit();

    JournalGate gate;
    RunningProgram program;
    ASSERT_TRUE(startGated(box, &program, &gate, s));
    // The first event came: the start-up, and its reading, is over.
    ASSERT_TRUE(gate.readUntil(&program, point + 1, 60)) << program.wait(1).out;
    const std::string path = gameRegistryPath(box.home().path());
    ASSERT_EQ(::unlink((path + "/inside").c_str()), 0);
    ASSERT_EQ(::rmdir(path.c_str()), 0);
    box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string before = registryOf(box);
    gate.release();
    const ChildResult r = program.wait(60);
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_NE(r.out.find("failed to open registry: cannot read " + path + ": Is a directory"), std::string::npos)
        << r.out;

    const std::string after = registryOf(box);
    EXPECT_EQ(changedKeys(before, after), std::vector<std::string>{"Tileset"});
    std::string value;
    ASSERT_TRUE(registryValue(after, "Tileset", &value));
    EXPECT_EQ(value, u32Bytes(0));
}

// Every damaged original is kept: a start and a quit leave a damaged file
// byte for byte; a run that saves keeps the original bytes in
// "<registry>.damaged", the next run's other damage in ".damaged.2", and two
// damaged files in one run in the next two names; each time the player is
// told on standard error and in the trace, and the save writes what it
// could read and what the run chose.
TEST_F(SavedDataTest, EveryDamagedOriginalIsKept)
{
    ProgramSandbox box;
    const std::vector<RegistryRecord> records = playersRegistry();
    const std::string path = box.home().file(kGameRegistryFile);
    auto copy = [&](int n) { return path + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n)); };
    const std::vector<std::string> originals = {damagedRegistryBytes(records, 1), damagedRegistryBytes(records, 2),
                                                damagedRegistryBytes(records, 3), damagedRegistryBytes(records, 4)};

    box.home().write(kGameRegistryFile, originals[0]);
    ChildResult r = play(box, quitAtOnce(), {"-trace"});
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(readFileBytes(path) == originals[0]) << "the damaged file was written";
    EXPECT_EQ(namesIn(box.home().file(".moravel")), theRegistryAlone());

    // One damaged file in each of two runs.
    std::string err;
    Lines trace;
    auto noteOutput = [&](const ChildResult& run) {
        err += run.err;
        const Lines more = splitLines(box.workFile("trace.txt"));
        trace.insert(trace.end(), more.begin(), more.end());
    };
    for (int run = 0; run < 2; ++run) {
        box.home().write(kGameRegistryFile, originals[static_cast<size_t>(run)]);
        r = play(box, pickStartABoardAndQuit(), {"-trace"});
        EXPECT_EXITED_CLEANLY(r);
        noteOutput(r);
        EXPECT_TRUE(readFileBytes(copy(run + 1)) == originals[static_cast<size_t>(run)]) << run;
    }
    // The records before the damage, and the one choice of the run.
    EXPECT_EQ(readFileBytes(path), registryBytes({{"Tileset", u32Bytes(1)}, records[0], records[1]}));

    // Two in one run: the file is damaged again while the game runs.
    box.home().write(kGameRegistryFile, originals[2]);
    PlayerSession s(1000);
    pickAndStartABoard(s);
    const size_t point = static_cast<size_t>(s.demo.count());
    padForTheGate(s);
    pickAndStartABoard(s);
    s.quit();
    JournalGate gate;
    RunningProgram program;
    ASSERT_TRUE(startGated(box, &program, &gate, s, {"-trace"}));
    ASSERT_TRUE(gate.readUntil(&program, point + 1, 60)) << program.wait(1).out;
    box.home().write(kGameRegistryFile, originals[3]);
    gate.release();
    r = program.wait(60);
    EXPECT_EXITED_CLEANLY(r);
    noteOutput(r);

    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(readFileBytes(copy(n)) == originals[static_cast<size_t>(n - 1)]) << "copy " << n;
        EXPECT_NE(err.find("The registry file " + path + " was damaged: only the records before the damage could "
                           "be read. The file as it was is kept in " + copy(n) + ".\n"),
                  std::string::npos)
            << err;
        EXPECT_NE(std::find(trace.begin(), trace.end(),
                            "...registry file damaged: the file as it was is kept in " + copy(n)),
                  trace.end())
            << n;
    }
}

// A file-size limit of 1 KiB (`ulimit -f 1`), below the registry's size:
// the won game's best time cannot be written. The save fails and says why,
// the registry stays byte for byte with no temporary file beside it, and the
// game goes on to its quit, which cannot store the entry either: the exit
// code and standard error say what was lost.
TEST_F(SavedDataTest, AFileSizeLimitFailsTheSaveAndTheGameGoesOn)
{
    ProgramSandbox box;
    box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string before = registryOf(box);
    ASSERT_GT(before.size(), 1024u);
    box.inEveryChild([] { fileSizeLimitInChild(1024); });
    PlayerSession s = wonGameUpToTheName("amy");
    enterAndQuit(s);
    const ChildResult r = play(box, s);
    expectEndedWithoutStoring(r, {bestTimeNotStored("amy"), kOptionsNotStored});
    EXPECT_NE(r.out.find(std::strerror(EFBIG)), std::string::npos) << r.out;
    EXPECT_TRUE(registryOf(box) == before) << "changed: " << testing::PrintToString(changedKeys(before, registryOf(box)));
    EXPECT_EQ(namesIn(box.home().file(".moravel")), theRegistryAlone());
}

// Standard error a pipe whose reader has gone, and a damaged registry: the
// first save (the won game's best time) keeps the damaged copy and says so
// on standard error, into the pipe. The message is lost; the
// board is dealt and played, and its best time stored.
TEST_F(SavedDataTest, AStandardErrorNobodyReadsLosesTheMessageAndTheGameIsPlayed)
{
    ProgramSandbox box;
    const std::string bytes = damagedRegistryBytes(playersRegistry());
    box.home().write(kGameRegistryFile, bytes);
    const std::string path = box.home().file(kGameRegistryFile);
    box.inEveryChild([] { brokenPipeInChild(STDERR_FILENO); });

    PlayerSession s = wonGameUpToTheName("amy");
    enterAndQuit(s);
    const ChildResult r = play(box, s);
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_TRUE(readFileBytes(path + ".damaged") == bytes) << "the copy is not the original";
    const std::vector<std::string> names = storedNames(registryOf(box), 0);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "amy");
}

// Standard error a full pipe that nobody reads (a terminal stopped with
// Ctrl-S, a log reader that hangs), and a damaged registry: window A's
// first save (a board started) keeps the damaged copy and tells so on
// standard error, which cannot take it. The save lets the lock go before it
// tells: window B, ended by a termination signal in its name entry, stores
// its entry within seconds. And a termination signal ends A, whose message
// is given up, with everything it saved kept.
TEST_F(SavedDataTest, AStalledStandardErrorHoldsNoLockAndASignalStillEndsTheGame)
{
    ProgramSandbox a;
    ProgramSandbox b;
    const std::string bytes = damagedRegistryBytes(playersRegistry());
    a.home().write(kGameRegistryFile, bytes);
    const std::string path = a.home().file(kGameRegistryFile);
    const ProgramSandbox::Environment sameHome = {{"HOME", a.home().path()}};

    RunningProgram windowB;
    const PlayerSession sb = wonGameUpToTheName("bea");
    ASSERT_TRUE(startWaitingAtTheDemosEnd(b, &windowB, sb, {}, sameHome)) << windowB.wait(1).out;

    a.inEveryChild([] { stalledPipeInChild(STDERR_FILENO); });
    PlayerSession sa(1000);
    pickAndStartABoard(sa);
    RunningProgram windowA;
    ASSERT_TRUE(startOver(a, &windowA, sa));
    ASSERT_TRUE(waitFor(30, [&] { return fileExists(path + ".damaged") || !windowA.running(); }));
    ASSERT_TRUE(windowA.running()) << windowA.wait(1).out;
    EXPECT_TRUE(readFileBytes(path + ".damaged") == bytes) << "the copy is not the original";

    ::kill(windowB.pid(), SIGTERM);
    const double signalled = monotonicSeconds();
    const ChildResult rb = windowB.wait(60);
    EXPECT_LE(monotonicSeconds() - signalled, 15.0) << "B waited for the lock";
    EXPECT_EXITED_CLEANLY(rb);
    EXPECT_EQ(storedName(registryOf(a), 0, 0), "bea");

    EXPECT_TRUE(windowA.running()) << "A's message did not wait";
    ::kill(windowA.pid(), SIGTERM);
    const ChildResult ra = windowA.wait(15);
    EXPECT_EXITED_CLEANLY(ra);
    std::string value;
    ASSERT_TRUE(registryValue(registryOf(a), "Tileset", &value));
    EXPECT_EQ(value, u32Bytes(1)) << "A's choice was lost";
}

// Standard error a stream that cannot be opened again and takes nothing
// more: a Unix socket whose peer lives but does not read (how a desktop
// launcher or a service manager connects a program's streams), or a full
// pipe of another user (the game run as the ordinary user). The disk is
// full, so the last saves cannot store the won game's entry, and the lines
// that say so cannot be written either. A termination signal in the name
// entry ends the game within seconds; a quit, or the maker's link with no
// browser to start (which says so on standard error too), ends it within
// the ending's bound (the window's clock runs fast). Each time the exit
// code says what was lost, the lines are in the trace, and the file is as
// it was.
TEST_F(SavedDataTest, AStalledStreamThatCannotBeOpenedAgainLetsTheGameEndInTime)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ASSERT_TRUE(fileExists(buildProgram("libqv_fast_clock.so")));
    enum Ending { kSignal, kQuit, kPartnerLink };
    const struct {
        const char* what;
        bool socket; // else a pipe of another user
        Ending ending;
    } cases[] = {
        {"a Unix socket, a termination signal in the name entry", true, kSignal},
        {"a pipe of another user, a termination signal in the name entry", false, kSignal},
        {"a Unix socket, a quit", true, kQuit},
        {"a Unix socket, the maker's link", true, kPartnerLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The pipe is made by root before the game becomes the ordinary user.
        if (!c.socket && !(runsAsRoot() && programsCanRunAsTheOrdinaryUser()))
            continue;
        ProgramSandbox box;
        if (!c.socket)
            box.asOrdinaryUser();
        box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
        const std::string before = registryOf(box);
        const bool socket = c.socket;
        box.inEveryChild([socket] {
            if (socket)
                stalledSocketInChild(STDERR_FILENO);
            else
                stalledPipeInChild(STDERR_FILENO);
        });
        RunningProgram program;
        double asked = 0;
        double bound = 15.0;
        std::vector<std::string> told = {bestTimeNotStored("amy"), kOptionsNotStored};
        if (c.ending == kSignal) {
            ASSERT_TRUE(startWaitingAtTheDemosEnd(box, &program, wonGameUpToTheName("amy"), {"-trace"}, fullDisk()))
                << program.wait(1).out;
            ::kill(program.pid(), SIGTERM);
            asked = monotonicSeconds();
        } else {
            // Held on the start screen after the name was entered (its
            // store failed), then the quit, or the link.
            PlayerSession s = wonGameUpToTheName("amy");
            enterTheName(s);
            const size_t point = static_cast<size_t>(s.demo.count());
            padForTheGate(s);
            ProgramSandbox::Environment env = together(fullDisk(), fastClock());
            if (c.ending == kQuit) {
                s.quit();
            } else {
                s.click(screen::optionsButton(), 500);
                s.click(screen::optionsVisitButton(), 500);
                // An empty search path: no browser.
                env.push_back({"PATH", box.work().path()});
                told.push_back("we can't launch a browser");
            }
            JournalGate gate;
            ASSERT_TRUE(gate.open(box.work().path()));
            ASSERT_TRUE(startOver(box, &program, s, {"-trace"}, env));
            ASSERT_TRUE(gate.readUntil(&program, point + 1, 60)) << program.wait(1).out;
            gate.release();
            asked = monotonicSeconds();
            bound = kEndingBoundSeconds;
        }
        const ChildResult r = program.wait(30);
        EXPECT_LE(monotonicSeconds() - asked, bound) << "the ending took longer than its bound";
        EXPECT_EXITED_WITH(r, HUnix::kExitNotStored);
        const std::string trace = box.workFile("trace.txt");
        for (const std::string& line : told)
            EXPECT_NE(trace.find(line), std::string::npos) << line << " is not in the trace:\n" << trace;
        EXPECT_TRUE(registryOf(box) == before)
            << "changed: " << testing::PrintToString(changedKeys(before, registryOf(box)));
    }
}

// A processor-time limit reached (`ulimit -t`: the kernel sends SIGXCPU)
// while the game sits in its name entry: it ends as on SIGTERM, the entry
// and the name typed so far stored, without a stack dump.
TEST_F(SavedDataTest, AProcessorTimeLimitInTheNameEntryStoresTheName)
{
    ProgramSandbox box;
    box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string before = registryOf(box);
    RunningProgram program;
    ASSERT_TRUE(startWaitingAtTheDemosEnd(box, &program, wonGameUpToTheName("amy"))) << program.wait(1).out;
    ::kill(program.pid(), SIGXCPU);
    const ChildResult r = program.wait(60);
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_EQ(r.out, "");
    expectAmysEntryStored(before, registryOf(box));
}

// The game started as root on the player's home (`sudo qvgame`, which
// keeps HOME): over the player's registry file (0640), in the player's own
// empty ~/.moravel, and in a home without one. Root's save replaces the
// file or makes it, and the folder, and all of them are the player's
// (owner and group; the file's mode kept, 0600 and 0700 when made new):
// the player's next run reads the file, saves over it as before and exits
// with 0.
TEST_F(SavedDataTest, ARootSaveInAPlayersHomeLeavesItThePlayers)
{
    if (!runsAsRoot() || !programsCanRunAsTheOrdinaryUser())
        GTEST_SKIP() << "needs root, and an ordinary user to give the files to";
    enum Before { A_FILE, AN_EMPTY_FOLDER, NOTHING };
    const char* const names[] = {"over the player's file", "in the player's own empty ~/.moravel", "no ~/.moravel"};
    for (Before before : {A_FILE, AN_EMPTY_FOLDER, NOTHING}) {
        SCOPED_TRACE(names[before]);
        ProgramSandbox players;
        const std::string home = players.home().path();
        const std::string folder = players.home().file(".moravel");
        const std::string path = gameRegistryPath(home);
        if (before == A_FILE) {
            players.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
            ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
            ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        } else if (before == AN_EMPTY_FOLDER) {
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        }
        ASSERT_TRUE(giveToOrdinaryUser(home));
        auto tileSet = [&] {
            std::string value;
            return registryValue(readFileBytes(path), "Tileset", &value) ? u32Of(value) : 99u;
        };
        const uint32_t first = before == A_FILE ? tileSet() : 0u;

        ProgramSandbox asRoot;
        PlayerSession up(1000);
        pickAndStartABoard(up, screen::kTileSetUp);
        up.quit();
        const ChildResult r = play(asRoot, up, {}, {{"HOME", home}});
        EXPECT_EXITED_CLEANLY(r);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(tileSet(), first + 1) << "root's save did not happen";
        for (const std::string& at : {folder, path}) {
            SCOPED_TRACE(at);
            struct stat st;
            ASSERT_EQ(::lstat(at.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, kOrdinaryUserId) << "root took or kept it";
            EXPECT_EQ(st.st_gid, kOrdinaryUserId);
            EXPECT_EQ(st.st_mode & 07777, at == folder ? 0700u : (before == A_FILE ? 0640u : 0600u));
        }

        ProgramSandbox asPlayer;
        asPlayer.asOrdinaryUser();
        PlayerSession down(1000);
        pickAndStartABoard(down, screen::kTileSetDown);
        down.quit();
        const ChildResult again = play(asPlayer, down, {}, {{"HOME", home}});
        EXPECT_EXITED_CLEANLY(again);
        EXPECT_EQ(again.out, "") << "the player's save failed";
        EXPECT_EQ(tileSet(), first) << "the player's save did not happen";
    }
}

// A machine with a group per user, where umask 002 lets the player's own
// group write every folder the player makes: a ~/.moravel made by hand
// (0775), and one that a dotfiles manager links to ~/dotfiles/moravel (the
// home, the dotfiles and the folder all 0775). That group has no member but
// the player, so the game trusts the folders as an SSH client does: the won
// game's entry is stored and the exit code is 0. Where the group has
// another member (another account's primary group, or one it lists, also
// under a second name of the same number, as `groupadd -o` makes), or no
// member at all, the folder is refused as before, and the exit code says
// what was not stored.
// The accounts and groups are the test's (a preloaded library), whatever
// the machine's.
TEST_F(SavedDataTest, AFolderWritableByThePlayersOwnGroupIsTrusted)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_user_database.so")));
    if (!programsCanRunAsTheOrdinaryUser())
        GTEST_SKIP() << "cannot leave root here, so the player's folders are root's";
    const std::string uid = std::to_string(runsAsRoot() ? kOrdinaryUserId : ::getuid());
    const std::string gid = std::to_string(runsAsRoot() ? kOrdinaryUserId : ::getgid());
    const std::string player = "player:" + uid + ":" + gid;
    const std::string ownGroup = "player:" + gid + ":";
    const struct {
        const char* what;
        bool linked;
        std::string users;
        std::string groups;
        bool trusted;
    } cases[] = {
        {"a folder made by hand", false, player, ownGroup, true},
        {"a dotfiles link", true, player, ownGroup, true},
        {"a group that is another account's primary group", false, player + ";other:4321:" + gid, ownGroup, false},
        {"a group that lists another member, with a dotfiles link", true, player, ownGroup + "player,other", false},
        {"a second name of the group's number that lists another member", false, player,
         ownGroup + ";share:" + gid + ":other", false},
        {"a group with no member at all", false, "player:" + uid + ":4321", ownGroup, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramSandbox box;
        box.asOrdinaryUser();
        const std::string home = box.home().path();
        std::string folder = box.home().file(".moravel");
        std::vector<std::string> made = {home};
        if (c.linked) {
            made.push_back(box.home().file("dotfiles"));
            folder = box.home().file("dotfiles/moravel");
            ASSERT_EQ(::mkdir(made.back().c_str(), 0775), 0);
            ASSERT_EQ(::symlink("dotfiles/moravel", box.home().file(".moravel").c_str()), 0);
        }
        ASSERT_EQ(::mkdir(folder.c_str(), 0775), 0);
        made.push_back(folder);
        for (const std::string& f : made)
            ASSERT_EQ(::chmod(f.c_str(), 0775), 0) << f;
        box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
        const std::string before = registryOf(box);
        box.inEveryChild([] { ::umask(002); });

        PlayerSession s = wonGameUpToTheName("amy");
        enterAndQuit(s);
        const ChildResult r = play(box, s, {}, userDatabase(c.users, c.groups));
        if (c.trusted) {
            EXPECT_EXITED_CLEANLY(r);
            EXPECT_EQ(r.out, "");
            expectAmysEntryStored(before, registryOf(box));
        } else {
            expectEndedWithoutStoring(r, {bestTimeNotStored("amy"), kOptionsNotStored});
            EXPECT_NE(r.out.find("failed to open registry: refusing the folder " + (c.linked ? home : folder) +
                                 ": other users may write to it"),
                      std::string::npos)
                << r.out;
            EXPECT_TRUE(registryOf(box) == before) << "a refused folder was written";
        }
    }
}

// The player's registry folder belongs to another user and all may write
// to it (sticky, as a shared folder is), and a link planted there as the
// registry file leads to the player's own notes: the game refuses the
// folder, says so, reads and writes nothing through it, and ends saying
// its choice was not stored; the notes stay as they were.
TEST_F(SavedDataTest, ALinkPlantedInAnotherUsersFolderIsNotFollowed)
{
    if (!runsAsRoot() || !programsCanRunAsTheOrdinaryUser())
        GTEST_SKIP() << "needs root, to make a folder of another user";
    ProgramSandbox box;
    box.asOrdinaryUser();
    const std::string notes = box.home().write("notes.txt", "the player's notes\n");
    const std::string folder = box.home().file(".moravel");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(notes.c_str(), gameRegistryPath(box.home().path()).c_str()), 0);
    // The sandbox gives the home to the player before the run; the folder
    // is then given to another user.
    box.inEveryChild([folder] {
        if (::lchown(folder.c_str(), 12345, 12345) != 0 || ::chmod(folder.c_str(), 01777) != 0)
            _exit(126);
    });
    const ChildResult r = play(box, pickStartABoardAndQuit());
    expectEndedWithoutStoring(r, {kOptionsNotStored});
    EXPECT_NE(r.out.find("failed to open registry: refusing the folder " + folder + ": it belongs to another user"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(readFileBytes(notes), "the player's notes\n");
    struct stat st;
    ASSERT_EQ(::stat(notes.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOrdinaryUserId);
}

// A build that the ordinary user cannot reach, as a checkout under /root
// (0700) is: the game, its archive and a library it preloads in a folder of
// root's that only root may enter. A run as that user still starts the
// game, with the library loaded (it writes its count of flock calls at the
// exit), and ends it cleanly.
TEST_F(SavedDataTest, ARunAsTheOrdinaryUserWorksFromABuildClosedToThatUser)
{
    if (!runsAsRoot() || !programsCanRunAsTheOrdinaryUser())
        GTEST_SKIP() << "needs root, and an ordinary user to run the game as";
    const TempDir closed; // 0700, root's
    auto copy = [&](const std::string& from, const std::string& to) {
        const std::string bytes = readFileBytes(from);
        const std::string path = closed.write(to, bytes);
        EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
        return !bytes.empty() ? path : std::string();
    };
    const std::string game = copy(buildProgram("qvgame"), "build/bin/qvgame");
    const std::string library = copy(buildProgram("libqv_odd_locks.so"), "build/bin/libqv_odd_locks.so");
    ASSERT_FALSE(copy(buildArchivePath(), "build/Resources/qinvar.mvz").empty());
    ASSERT_FALSE(game.empty());
    ASSERT_FALSE(library.empty());

    ProgramSandbox box;
    box.asOrdinaryUser();
    ASSERT_TRUE(quitAtOnce().demo.writeTo(box.work().file("demo.bin")));
    const ChildResult r = box.run(game, {"-s", "-demo", "demo.bin"},
                                  oddLocks("files only", box.work().file("flocks.txt"), library), 60);
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fileExists(box.work().file("flocks.txt"))) << "the library was not preloaded";
}

// Window A starts windowed, as stored; window B then switches to full
// screen (its command line's -f stores the choice at once); A, which never
// touched the switch, opens the options and follows the maker's link
// (there is no browser to start): B's choice is still in the file.
TEST_F(SavedDataTest, ThePartnerLinkPutsBackNoFullScreenChoiceOfAnotherWindow)
{
    ProgramSandbox a;
    ProgramSandbox b;
    a.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string before = registryOf(a);
    std::string value;
    ASSERT_TRUE(registryValue(before, "Fullscreen", &value));
    ASSERT_EQ(value, u32Bytes(0));

    PlayerSession sa(1000);
    const size_t point = static_cast<size_t>(sa.demo.count());
    padForTheGate(sa);
    sa.click(screen::optionsButton(), 500);
    sa.click(screen::optionsVisitButton(), 500);
    JournalGate gate;
    RunningProgram windowA;
    ASSERT_TRUE(gate.open(a.work().path()));
    ASSERT_TRUE(sa.demo.writeTo(a.work().file("demo.bin")));
    // An empty search path: no browser, so the link only says so and ends.
    ASSERT_TRUE(a.start(&windowA, buildProgram("qvgame"), {"-s", "-journal", "-demo", "demo.bin"},
                        {{"PATH", a.work().path()}}));
    ASSERT_TRUE(gate.readUntil(&windowA, point + 1, 60)) << windowA.wait(1).out;

    const ChildResult rb = play(b, quitAtOnce(), {"-f"}, {{"HOME", a.home().path()}});
    EXPECT_EXITED_CLEANLY(rb);
    ASSERT_TRUE(registryValue(registryOf(a), "Fullscreen", &value));
    ASSERT_EQ(value, u32Bytes(1)) << "B's choice was not stored";

    gate.release();
    const ChildResult ra = windowA.wait(60);
    EXPECT_EXITED_CLEANLY(ra);
    EXPECT_NE(ra.err.find("we can't launch a browser"), std::string::npos) << ra.err;
    ASSERT_TRUE(registryValue(registryOf(a), "Fullscreen", &value));
    EXPECT_EQ(value, u32Bytes(1)) << "A put its window back";
    EXPECT_EQ(changedKeys(before, registryOf(a)), std::vector<std::string>{"Fullscreen"});
}

// The command line's -f or -w whose store at start-up fails is not lost:
// the game starts in the mode chosen, keeps the choice pending as one made
// in its window, and stores it with its next save; an ending that cannot
// store it says so, by the exit code and on standard error. A home that is
// a file never takes it. Another window stopped inside its save, with the
// registry's lock held for longer than a save during play waits: a window
// that ends while the lock is still held (its clock runs fast, so that its
// last save's wait passes in seconds) cannot store it either; one whose
// quit comes after the holder went on stores it, and ends cleanly.
TEST_F(SavedDataTest, AFullScreenChoiceOfTheCommandLineThatCouldNotBeStoredIsStoredLaterOrTold)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ASSERT_TRUE(fileExists(buildProgram("libqv_fast_clock.so")));
    const std::string refused = "Failed to open registry. Can't change fullscreen state.\n";
    for (const char* option : {"-f", "-w"}) {
        SCOPED_TRACE(std::string("a home that is a file, ") + option);
        ProgramSandbox box;
        const std::string notAFolder = box.home().write("home", "a file");
        const ChildResult r = play(box, quitAtOnce(), {option}, {{"HOME", notAFolder}});
        expectEndedWithoutStoring(r, {kOptionsNotStored});
        EXPECT_NE(r.out.find(refused), std::string::npos) << r.out;
    }

    ProgramSandbox home;
    home.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string at = home.home().path();
    std::vector<Window> holder = windowsInTheNameEntry(at, "holder", 1, slowStorage(0, true));
    signalAll(holder);
    ASSERT_TRUE(waitFor(30, [&] { return isStopped(holder[0].program->pid()); })) << "the holder did not stop";
    std::string value;
    {
        SCOPED_TRACE("the lock held until the window has ended");
        ProgramSandbox box;
        const ChildResult r = play(box, quitAtOnce(), {"-f"}, together({{"HOME", at}}, fastClock()));
        expectEndedWithoutStoring(r, {kOptionsNotStored});
        EXPECT_NE(r.out.find(refused), std::string::npos) << r.out;
        ASSERT_TRUE(registryValue(registryOf(home), "Fullscreen", &value));
        EXPECT_EQ(value, u32Bytes(0));
    }
    SCOPED_TRACE("the lock let go before the window quits");
    ProgramSandbox box;
    PlayerSession s(1000);
    const size_t point = static_cast<size_t>(s.demo.count());
    padForTheGate(s);
    s.quit();
    JournalGate gate;
    RunningProgram program;
    ASSERT_TRUE(gate.open(box.work().path()));
    ASSERT_TRUE(startOver(box, &program, s, {"-f"}, {{"HOME", at}}));
    // The first event came: the start-up, and its store of the choice, is
    // over.
    ASSERT_TRUE(gate.readUntil(&program, point + 1, 60)) << program.wait(1).out;
    ::kill(holder[0].program->pid(), SIGCONT);
    EXPECT_EQ(waitForAll(holder).out, "");
    gate.release();
    const ChildResult r = program.wait(60);
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_NE(r.out.find(refused), std::string::npos) << r.out;
    ASSERT_TRUE(registryValue(registryOf(home), "Fullscreen", &value));
    EXPECT_EQ(value, u32Bytes(1)) << "the choice was not stored";
    EXPECT_EQ(storedName(registryOf(home), 0, 0), "holder0");
}

// Two windows of the game at once, both winning on layout 0: window A is in
// its name entry when window B starts, wins and stores "bea"; then A stores
// "amy". Both are in the table, ranked together (the same game: B's, stored
// first, stays ahead).
TEST_F(SavedDataTest, TwoWindowsWinningOnOneLayoutKeepBothEntries)
{
    ProgramSandbox a;
    ProgramSandbox b;
    const ProgramSandbox::Environment sameHome = {{"HOME", a.home().path()}};

    RunningProgram windowA;
    ASSERT_TRUE(startWaitingAtTheDemosEnd(a, &windowA, wonGameUpToTheName("amy"))) << windowA.wait(1).out;
    PlayerSession sb = wonGameUpToTheName("bea");
    enterAndQuit(sb);
    const ChildResult rb = play(b, sb, {}, sameHome);
    EXPECT_EXITED_CLEANLY(rb);
    EXPECT_EQ(storedNames(registryOf(a), 0)[0], "bea");

    const ChildResult ra = endBySigterm(&windowA);
    EXPECT_EXITED_CLEANLY(ra);
    std::vector<std::string> expected = {"bea", "amy"};
    expected.insert(expected.end(), std::begin(rules::kDefaultNames), std::end(rules::kDefaultNames) - 2);
    EXPECT_EQ(storedNames(registryOf(a), 0), expected);
}

// A registry folder that cannot be locked (it may be written but not read),
// and a folder where its lock file would be: the player is told once, with
// the reasons of both, on standard error and in the trace, and every save
// still happens.
TEST_F(SavedDataTest, ALockThatCannotBeHadIsToldOnceAndTheSavesHappen)
{
    if (!programsCanRunAsTheOrdinaryUser())
        GTEST_SKIP() << "cannot leave root here, so folder permissions do not apply";
    ProgramSandbox box;
    box.asOrdinaryUser();
    box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string before = registryOf(box);
    const std::string folder = box.home().file(".moravel");
    ASSERT_EQ(::mkdir((gameRegistryPath(box.home().path()) + ".lock").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0300), 0);
    // A board started saves the options; the won game, its best time and
    // the name.
    PlayerSession s = wonGameUpToTheName("amy");
    enterAndQuit(s);
    const ChildResult r = play(box, s, {"-trace"});
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_EQ(r.out, "");
    const std::string lockFile = gameRegistryPath(box.home().path()) + ".lock";
    EXPECT_EQ(r.err, "The registry folder " + folder + " cannot be locked: Permission denied. Its lock file " +
                         lockFile + " cannot be used either: it is a folder, not a regular file. The registry is "
                         "saved without the lock: windows of the game that save at the same moment may lose each "
                         "other's changes.\n");
    const Lines trace = splitLines(box.workFile("trace.txt"));
    const std::string told = "...registry folder " + folder + " cannot be locked: Permission denied; its lock file " +
                             lockFile + " cannot be used: it is a folder, not a regular file; saving without the lock";
    EXPECT_EQ(std::count(trace.begin(), trace.end(), told), 1)
        << box.workFile("trace.txt");
    expectAmysEntryStored(before, registryOf(box));
}

// Where no lock can be had (folders cannot be locked and a FIFO stands
// where the lock file would be), a temporary file that no save claims (a
// save given up at an ending's deadline, or cut short, left it moments ago)
// is removed by the next save, not waited for; one that a save under way
// claims (the test holds the claim, as the writing window does) is left to
// that save.
TEST_F(SavedDataTest, WithoutAnyLockATemporaryFileGivenUpIsRemovedAndOneUnderWayKept)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_odd_locks.so")));
    ProgramSandbox box;
    box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string path = gameRegistryPath(box.home().path());
    ASSERT_EQ(::mkfifo((path + ".lock").c_str(), 0600), 0);
    const std::string givenUp = box.home().write(std::string(kGameRegistryFile) + ".#saving#g1v3nU", "cut short");
    const std::string underWay = box.home().write(std::string(kGameRegistryFile) + ".#saving#w0rk1n", "writing");
    const int claim = ::open(underWay.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(claim, 0);
    ASSERT_EQ(::flock(claim, LOCK_EX), 0);
    const ChildResult r = play(box, quitAtOnce(), {"-f"}, oddLocks("files only"));
    ::close(claim);
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_FALSE(fileExists(givenUp)) << "the temporary file that no save claims was left";
    EXPECT_EQ(readFileBytes(underWay), "writing");
    std::string value;
    ASSERT_TRUE(registryValue(registryOf(box), "Fullscreen", &value));
    EXPECT_EQ(value, u32Bytes(1));
}

// Where no lock can be had, another window's save takes the place of the
// file while this window's start-up store of -f is flushing its own, and a
// third window's while its second try is: that store is not renamed over
// either, and the game makes it again into what the file holds then, each
// time (a game that made it only at its ending would be overtaken there
// too). Every window's value is kept, the game ends cleanly, and nothing is
// left beside the file.
TEST_F(SavedDataTest, WithoutAnyLockAStoreOvertakenByAnotherWindowIsMadeAgain)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_odd_locks.so")));
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ProgramSandbox box;
    box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string path = gameRegistryPath(box.home().path());
    ASSERT_EQ(::mkfifo((path + ".lock").c_str(), 0600), 0);
    std::vector<RegistryRecord> theirs = playersRegistry();
    theirs.push_back({"AnotherWindow", "theirs"});
    const std::string spare = box.home().write(".moravel/another-window", registryBytes(theirs));
    theirs.push_back({"ThirdWindow", "third"});
    const std::string third = box.home().write(".moravel/third-window", registryBytes(theirs));
    const ChildResult r = play(box, quitAtOnce(), {"-f"},
                               together(oddLocks("files only"), overtakenSaves({spare, third}, path)));
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_FALSE(fileExists(third)) << "the other windows' saves never came";
    const std::string after = registryOf(box);
    std::string value;
    ASSERT_TRUE(registryValue(after, "AnotherWindow", &value));
    EXPECT_EQ(value, "theirs");
    ASSERT_TRUE(registryValue(after, "ThirdWindow", &value));
    EXPECT_EQ(value, "third");
    ASSERT_TRUE(registryValue(after, "Fullscreen", &value));
    EXPECT_EQ(value, u32Bytes(1));
    EXPECT_EQ(namesIn(box.home().file(".moravel")),
              (std::vector<std::string>{"registry_Moravel_Qinvar", "registry_Moravel_Qinvar.lock"}));
}

// One window stops inside its save, holding the registry's lock, for
// several seconds (a stalled disk, a stopped process), while five others
// are ended by a termination signal in their name entries: they wait for it
// and keep their entries. A window started meanwhile starts at once with
// the options as stored (its entry, left under the name it offers, is
// under the stored last name "Ada"), and keeps its entry too.
TEST_F(SavedDataTest, AWindowHoldingTheLockForSecondsKeepsEveryEntryAndAnotherStartsAtOnce)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ProgramSandbox home;
    home.home().write(kGameRegistryFile, registryBytes(chosenOptionRecords(0)));
    const std::string at = home.home().path();
    std::vector<Window> holder = windowsInTheNameEntry(at, "holder", 1, slowStorage(0, true));
    std::vector<Window> others = windowsInTheNameEntry(at, "w", 5);
    signalAll(holder);
    ASSERT_TRUE(waitFor(30, [&] { return isStopped(holder[0].program->pid()); })) << "the holder did not stop";
    signalAll(others);
    const double signalled = monotonicSeconds();

    // The start reads the options without the lock; starting a board saves
    // them, which must wait for the lock, and keeps them pending.
    PlayerSession s = wonGameUpToContinue();
    s.idle(500);
    Window started{"Ada", s, std::make_unique<ProgramSandbox>(), std::make_unique<RunningProgram>()};
    ASSERT_TRUE(startOver(*started.box, started.program.get(), started.session, {}, {{"HOME", at}}));
    ASSERT_TRUE(waitForTheDemo(*started.box, started.program.get(), started.session, 30))
        << started.program->wait(1).out;
    EXPECT_TRUE(isStopped(holder[0].program->pid()));
    ::kill(started.program->pid(), SIGTERM);

    // The lock stays held for seven seconds after the signal: longer than
    // any wait during play, and every window still waits for it.
    sleepMilliseconds(static_cast<int>(std::max(0.0, 7.0 - (monotonicSeconds() - signalled)) * 1000));
    for (const Window& w : others)
        EXPECT_TRUE(w.program->running()) << w.name << " did not wait for the lock";
    EXPECT_TRUE(started.program->running()) << "the started window did not wait for the lock";
    ::kill(holder[0].program->pid(), SIGCONT);

    const ChildResult held = waitForAll(holder);
    EXPECT_EQ(held.out, "");
    EXPECT_EQ(waitForAll(others).out, "");
    const ChildResult r = started.program->wait(60);
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_EQ(r.out.find("could not load"), std::string::npos) << r.out;
    std::vector<std::string> names = namesOf(others);
    names.push_back(holder[0].name);
    names.push_back("Ada");
    const std::vector<std::string> stored = storedNames(registryOf(home), 0);
    for (const std::string& name : names)
        EXPECT_NE(std::find(stored.begin(), stored.end(), name), stored.end()) << name << " is not in the file";
}

// A window stops inside its save with the registry's lock held and stays
// stopped (a hung window), while four others in their name entries are
// ended by a termination signal: each of them ends within the bound, a
// minute on its clock, however many saves its ending makes, and its entry
// is in the file or said to be lost, by the exit code and on standard
// error. Their clocks run fast, so that the minute passes in seconds.
TEST_F(SavedDataTest, AWindowStoppedWithTheLockLetsEveryOtherEndWithinTheBound)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ASSERT_TRUE(fileExists(buildProgram("libqv_fast_clock.so")));
    ProgramSandbox home;
    const std::string at = home.home().path();
    std::vector<Window> holder = windowsInTheNameEntry(at, "holder", 1, slowStorage(0, true));
    std::vector<Window> others = windowsInTheNameEntry(at, "w", 4, fastClock());
    signalAll(holder);
    ASSERT_TRUE(waitFor(30, [&] { return isStopped(holder[0].program->pid()); })) << "the holder did not stop";
    signalAll(others);
    const double signalled = monotonicSeconds();
    std::vector<ChildResult> ended;
    for (const Window& w : others) {
        ended.push_back(w.program->wait(120));
        EXPECT_LE(monotonicSeconds() - signalled, kEndingBoundSeconds) << w.name << " took longer than the bound";
    }
    EXPECT_TRUE(isStopped(holder[0].program->pid())) << "the holder went on before the others ended";
    ::kill(holder[0].program->pid(), SIGCONT);
    EXPECT_EQ(waitForAll(holder).out, "");

    const std::vector<std::string> stored = storedNames(registryOf(home), 0);
    EXPECT_NE(std::find(stored.begin(), stored.end(), "holder0"), stored.end());
    for (size_t i = 0; i < others.size(); ++i) {
        SCOPED_TRACE(others[i].name);
        if (std::find(stored.begin(), stored.end(), others[i].name) == stored.end())
            expectEndedWithoutStoring(ended[i], {bestTimeNotStored(others[i].name)});
        else
            EXPECT_EXITED_CLEANLY(ended[i]);
    }
}

// A -f whose store at start-up opens the registry but cannot save it (the
// disk full when the file is flushed): the choice is kept as one made in
// the window, and when the game ends and it still cannot be stored, that
// is told with exit code 3; the file stays as it was.
TEST_F(SavedDataTest, AFullScreenChoiceWhoseStartUpSaveFailsIsToldAtTheEnd)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ProgramSandbox box;
    box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string before = registryOf(box);
    const ChildResult r = play(box, quitAtOnce(), {"-f"}, fullDisk());
    expectEndedWithoutStoring(r, {kOptionsNotStored});
    EXPECT_NE(r.out.find("failed to write registry: cannot flush to disk "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Failed to open registry. Can't change fullscreen state."), std::string::npos) << r.out;
    EXPECT_TRUE(registryOf(box) == before) << "a failed save changed the file";
}

// Storage so slow that every fsync of the registry takes a minute of the
// test's time (ten on the window's clock, which runs `speed` times as
// fast), the window stopped inside the first one (`stop`), and a
// termination signal then: the save under way is one of the ending's saves
// from the signal on, and the game ends within the ending's bound, the old
// file whole or the new one. A game that waited for the fsync would take
// the whole minute: the tests allow twice the bound (roomyBound), which a
// slow machine keeps, and which is still far from that minute.
constexpr double kSlowSyncSeconds = 60.0;
double roomyBound(int speed)
{
    return 2 * kEndingBoundSeconds * kClockSpeed / speed;
}
// What the window ran over (its environment; `extra` on its command line)
// and how it ended.
struct SignalledSave {
    ChildResult result;
    double seconds;
    std::string before;
    std::string after;
};
SignalledSave signalInsideTheFirstSlowSave(const PlayerSession& s, const std::vector<std::string>& extra,
                                           int speed)
{
    ProgramSandbox box;
    box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    SignalledSave run;
    run.before = readFileBytes(gameRegistryPath(box.home().path()));
    EXPECT_TRUE(s.demo.writeTo(box.work().file("demo.bin")));
    std::vector<std::string> args = {"-s", "-demo", "demo.bin"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunningProgram program;
    EXPECT_TRUE(box.start(&program, buildProgram("qvgame"), args,
                          together(fastClock(speed), slowStorage(static_cast<int>(kSlowSyncSeconds * 1000), true))));
    EXPECT_TRUE(waitFor(30, [&] { return isStopped(program.pid()); })) << "the save did not begin";
    ::kill(program.pid(), SIGTERM);
    const double signalled = monotonicSeconds();
    ::kill(program.pid(), SIGCONT);
    run.result = program.wait(120);
    run.seconds = monotonicSeconds() - signalled;
    run.after = readFileBytes(gameRegistryPath(box.home().path()));
    return run;
}

// A tile set picked and a board started, which saves the pick during play;
// a termination signal while that save waits on the storage (a logout on a
// stalled network home): the game ends within the ending's bound, the old
// file whole, and says that the choice was not stored, and why.
TEST_F(SavedDataTest, ASignalDuringASaveInPlayOnSlowStorageEndsWithinTheBound)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ASSERT_TRUE(fileExists(buildProgram("libqv_fast_clock.so")));
    // The 60 s of the bound are 6 s of the test's.
    constexpr int kSpeed = 10;
    PlayerSession s(1000);
    s.click(screen::pickerArrow(screen::kTileSetUp), 500);
    s.click(screen::startButton(), 1000);
    s.idle(200);
    const SignalledSave run = signalInsideTheFirstSlowSave(s, {}, kSpeed);
    EXPECT_LE(run.seconds, roomyBound(kSpeed)) << "the save in play held the ending";
    EXPECT_LE(roomyBound(kSpeed), kSlowSyncSeconds / 2);
    expectEndedWithoutStoring(run.result, {kOptionsNotStored});
    EXPECT_TRUE(run.after == run.before) << "the file is not the old one";
    // The last save finds the lock held by the save given up, still in its
    // flush to disk, and names it.
    EXPECT_NE(run.result.out.find("this window's own earlier save, given up unfinished, still held it"),
              std::string::npos)
        << run.result.out;
}

// The same signal while the start-up stores the command line's -f (the
// player's file holds the windowed choice): the
// handlers are in place, so the game ends as any ending does, within the
// bound, with the choice stored or exit code 3 and its line, never killed
// by the signal.
TEST_F(SavedDataTest, ASignalDuringTheStartUpStoreOfTheCommandLineChoiceEndsAsAnyEnding)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ASSERT_TRUE(fileExists(buildProgram("libqv_fast_clock.so")));
    constexpr int kSpeed = 10;
    const SignalledSave run = signalInsideTheFirstSlowSave(quitAtOnce(), {"-f"}, kSpeed);
    EXPECT_LE(run.seconds, roomyBound(kSpeed)) << "the start-up's store held the ending";
    std::string value;
    ASSERT_TRUE(registryValue(run.before, "Fullscreen", &value));
    ASSERT_EQ(value, u32Bytes(0));
    if (registryValue(run.after, "Fullscreen", &value) && value == u32Bytes(1))
        EXPECT_EXITED_CLEANLY(run.result);
    else
        expectEndedWithoutStoring(run.result, {kOptionsNotStored});
    EXPECT_FALSE(registryRecords(run.after).empty()) << "the file is not whole";
}

// The game started as root on the player's home (`sudo qvgame`), where the
// player linked the registry file to a file of root's, or ~/.moravel to a
// folder of root's (both stand for /etc): root's run writes only where the
// player could, so it refuses that folder, changes nothing there, makes
// nothing there, and says that the choice was not stored.
TEST_F(SavedDataTest, ARootRunWritesNothingThroughAPlayersLinkIntoAFolderOfRoots)
{
    if (!runsAsRoot() || !programsCanRunAsTheOrdinaryUser())
        GTEST_SKIP() << "needs root, and an ordinary user to give the home to";
    for (bool linkedFolder : {false, true}) {
        SCOPED_TRACE(linkedFolder ? "~/.moravel linked to a folder of root's"
                                  : "the registry file linked to a file of root's");
        ProgramSandbox roots;
        const std::string etc = roots.work().path();
        const std::string rootsFile = roots.work().write("crontab", "root's own lines\n");
        ASSERT_EQ(::chmod(etc.c_str(), 0755), 0);
        ProgramSandbox players;
        const std::string home = players.home().path();
        const std::string folder = players.home().file(".moravel");
        if (linkedFolder) {
            ASSERT_EQ(::symlink(etc.c_str(), folder.c_str()), 0);
        } else {
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
            ASSERT_EQ(::symlink(rootsFile.c_str(), gameRegistryPath(home).c_str()), 0);
        }
        ASSERT_TRUE(giveToOrdinaryUser(home));
        const std::vector<std::string> there = namesIn(etc);

        ProgramSandbox asRoot;
        const ChildResult r = play(asRoot, pickStartABoardAndQuit(), {}, {{"HOME", home}});
        expectEndedWithoutStoring(r, {kOptionsNotStored});
        EXPECT_NE(r.out.find("failed to open registry: refusing the folder " + etc + ": it belongs to another user"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(readFileBytes(rootsFile), "root's own lines\n");
        EXPECT_EQ(namesIn(etc), there) << "root's run made something in root's folder";
    }
}

// Slow storage when the game ends: every fsync takes 40 seconds longer
// (on the windows' clock, which runs ten times fast), and three windows in
// their name entries are ended by one termination signal. The first to
// have the lock stores its entry in one slow save; neither of the others
// holds its ending past the bound for its own write or its wait: each
// window ends within 75 seconds of its clock, its entry stored, or said not
// to be by its exit code and on standard error. The file is whole.
TEST_F(SavedDataTest, SlowStorageAtTheEndingKeepsEveryWindowWithinTheBound)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ASSERT_TRUE(fileExists(buildProgram("libqv_fast_clock.so")));
    constexpr int kSpeed = 10;
    constexpr int kSyncMs = 40000;
    constexpr double kBoundSeconds = 75.0 / kSpeed;
    ProgramSandbox home;
    std::vector<Window> windows =
        windowsInTheNameEntry(home.home().path(), "w", 3, together(fastClock(kSpeed), slowStorage(kSyncMs / kSpeed)));
    signalAll(windows);
    const double signalled = monotonicSeconds();
    std::vector<ChildResult> ended;
    for (const Window& w : windows) {
        ended.push_back(w.program->wait(120));
        EXPECT_LE(monotonicSeconds() - signalled, kBoundSeconds) << w.name << " took longer than the bound";
    }
    const std::string after = registryOf(home);
    EXPECT_FALSE(registryRecords(after).empty()) << "no window stored its entry";
    const std::vector<std::string> stored = storedNames(after, 0);
    for (size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(windows[i].name);
        if (std::find(stored.begin(), stored.end(), windows[i].name) == stored.end())
            expectEndedWithoutStoring(ended[i], {bestTimeNotStored(windows[i].name)});
        else
            EXPECT_EXITED_CLEANLY(ended[i]);
    }
}

// A full disk when the game ends: the entry of the name entry, stored when
// a termination signal ends the game there, cannot be flushed to disk. The
// file stays as it was with nothing left beside it, and the exit code and
// standard error say which entry, and that the name, were not stored.
TEST_F(SavedDataTest, AFullDiskAtTheEndingIsToldByTheExitCode)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ProgramSandbox box;
    box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string before = registryOf(box);
    RunningProgram program;
    ASSERT_TRUE(startWaitingAtTheDemosEnd(box, &program, wonGameUpToTheName("amy"), {}, fullDisk()))
        << program.wait(1).out;
    const ChildResult r = endBySigterm(&program);
    expectEndedWithoutStoring(r, {bestTimeNotStored("amy"), kOptionsNotStored});
    EXPECT_NE(r.out.find("failed to write registry: cannot flush to disk "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": No space left on device"), std::string::npos) << r.out;
    EXPECT_TRUE(registryOf(box) == before) << "changed: " << testing::PrintToString(changedKeys(before, registryOf(box)));
    EXPECT_EQ(namesIn(box.home().file(".moravel")), theRegistryAlone());
}

// A lock whose every try is interrupted (flock answers EINTR, as under a
// storm of signals): a use during play gives up after its wait, and the
// ending after a termination signal in the name entry comes within the
// bound; neither spins (each try is one pause of a wait, not a loop at full
// speed), and the entry is said to be lost. The window's clock runs fast.
TEST_F(SavedDataTest, ALockThatKeepsBeingInterruptedEndsWithinTheBoundWithoutSpinning)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_odd_locks.so")));
    ASSERT_TRUE(fileExists(buildProgram("libqv_fast_clock.so")));
    ProgramSandbox box;
    const std::string count = box.work().file("flock-calls");
    const PlayerSession s = wonGameUpToTheName("amy");
    RunningProgram program;
    ASSERT_TRUE(startOver(box, &program, s, {}, together(oddLocks("interrupted", count), fastClock())));
    ASSERT_TRUE(waitForTheDemo(box, &program, s, 20)) << "a wait during play did not end";
    ::kill(program.pid(), SIGTERM);
    const double signalled = monotonicSeconds();
    const ChildResult r = program.wait(20);
    EXPECT_LE(monotonicSeconds() - signalled, kEndingBoundSeconds) << "the ending took longer than the bound";
    expectEndedWithoutStoring(r, {bestTimeNotStored("amy")});
    // Some hundreds of tries, a pause of 10 ms each: a loop without pauses
    // would make millions.
    const long calls = std::atol(readFileBytes(count).c_str());
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls, 5000);
}

// Window A loaded its options at start and sits in the name entry; window
// B turns automatic hints on in the options dialog, picks the next tile set
// and starts a board; then A stores its best time and the name: B's choices
// are still in the file, since A set neither.
TEST_F(SavedDataTest, AnotherWindowsChoiceSurvivesThisOnesLaterSave)
{
    ProgramSandbox a;
    ProgramSandbox b;
    a.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string before = registryOf(a);
    RunningProgram windowA;
    ASSERT_TRUE(startWaitingAtTheDemosEnd(a, &windowA, wonGameUpToTheName("amy"))) << windowA.wait(1).out;

    PlayerSession sb(1000);
    sb.click(screen::optionsButton(), 500);
    sb.click(screen::autoHintButton(), 500);
    sb.click(screen::optionsOkButton(), 500);
    pickAndStartABoard(sb);
    sb.quit();
    const ChildResult rb = play(b, sb, {}, {{"HOME", a.home().path()}});
    EXPECT_EXITED_CLEANLY(rb);
    const std::string betweenRuns = registryOf(a);
    EXPECT_EQ(changedKeys(before, betweenRuns), (std::vector<std::string>{"Autohint", "Tileset"}));

    const ChildResult ra = endBySigterm(&windowA);
    EXPECT_EXITED_CLEANLY(ra);
    const std::string after = registryOf(a);
    std::string value;
    ASSERT_TRUE(registryValue(after, "Autohint", &value));
    EXPECT_EQ(value, u32Bytes(1)) << "B's automatic hints were put back";
    ASSERT_TRUE(registryValue(after, "Tileset", &value));
    EXPECT_EQ(value, u32Bytes(4)) << "B's tile set was put back";
    EXPECT_EQ(storedName(after, 0, 0), "amy");
    expectOnlyAllowedChanged(changedKeys(betweenRuns, after), layoutZeroAndTheName());
}

// A result the end screen showed is stored however the game ends from
// there without Continue. The exit button and the window's close bring up
// the name entry; the name typed and Return, the game quits without showing
// the best times (they would wait for input the demo never gives, and the
// run would not end). SIGTERM stores the result at once under the last name
// entered, with no dialog. Both end screens: a cleared board, and a game
// ended from the no-more-moves dialog. Only layout 0's best times, and the
// last name when one was typed, change in the file.
TEST_F(SavedDataTest, AResultLeftOnItsEndScreenIsStoredHoweverTheGameEnds)
{
    struct Ending {
        const char* name;
        PlayerSession upToTheEndScreen;
        uint32_t tilesLeft;
    };
    std::vector<Ending> endings = {{"a cleared board", wonGameUpToTheEndScreen(), 0}};
    std::vector<Move> deadEnd;
    const uint64_t deadEndSeed = findEarlyDeadEnd(mirror, &deadEnd);
    ASSERT_NE(deadEndSeed, 0u) << "no deal ran out of moves early";
    PlayerSession ended(deadEndSeed);
    ended.click(screen::startButton(), 1000);
    ended.playPairs(mirror, deadEnd);
    ended.click(screen::endGameButton(), 2000);
    endings.push_back({"a game without moves, ended", ended, 144u - 2u * static_cast<uint32_t>(deadEnd.size())});

    enum Leaving { EXIT_BUTTON, WINDOW_CLOSED, TERMINATED };
    const char* const leavingNames[] = {"the exit button", "the window closed", "SIGTERM"};
    // The stored options: layout 0, the last name "Ada", no best times yet.
    const std::vector<RegistryRecord> records = chosenOptionRecords(0);
    for (const Ending& ending : endings) {
        for (Leaving leaving : {EXIT_BUTTON, WINDOW_CLOSED, TERMINATED}) {
            SCOPED_TRACE(std::string(ending.name) + ", left by " + leavingNames[leaving]);
            ProgramSandbox box;
            box.home().write(kGameRegistryFile, registryBytes(records));
            const std::string before = registryOf(box);
            PlayerSession s = ending.upToTheEndScreen;
            ChildResult r;
            std::string name = "Ada";
            if (leaving == TERMINATED) {
                s.idle(1000);
                RunningProgram program;
                ASSERT_TRUE(startWaitingAtTheDemosEnd(box, &program, s)) << program.wait(1).out;
                r = endBySigterm(&program);
            } else {
                if (leaving == EXIT_BUTTON)
                    s.click(screen::exitButton(), 1000);
                else
                    s.quit();
                name = "bea";
                s.typeName(name);
                s.key('\r');
                r = play(box, s);
            }
            EXPECT_EXITED_CLEANLY(r);
            EXPECT_EQ(r.out, "");

            const std::string after = registryOf(box);
            const std::vector<std::string> names = storedNames(after, 0);
            ASSERT_FALSE(names.empty()) << "no best time stored";
            EXPECT_EQ(names[0], name);
            std::string tiles;
            ASSERT_TRUE(registryValue(after, "HStl:0x0", &tiles));
            EXPECT_EQ(u32Of(tiles), ending.tilesLeft);
            std::string last;
            ASSERT_TRUE(registryValue(after, "LastHighScoreName", &last));
            EXPECT_EQ(std::string(last.c_str()), name);
            const std::vector<std::string> changed = changedKeys(before, after);
            expectOnlyAllowedChanged(changed, layoutZeroAndTheName());
            EXPECT_TRUE(leaving != TERMINATED ||
                        std::find(changed.begin(), changed.end(), "LastHighScoreName") == changed.end())
                << "no name was entered";
        }
    }
}

// A demo whose clock jumps by 3e12 ms in the middle of a won game: the time
// would not fit what a best time holds, so the game is not ranked, and no
// real entry is pushed out; the file stays byte for byte.
TEST_F(SavedDataTest, AClockJumpStoresNoImpossibleTime)
{
    ProgramSandbox box;
    box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
    const std::string before = registryOf(box);
    // Had a name entry come up, the quit would still store the entry.
    PlayerSession s = wonGameUpToContinue(3000000000000ull);
    s.idle(1000);
    s.quit();
    const ChildResult r = play(box, s);
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_EQ(r.out, "");
    const std::string after = registryOf(box);
    EXPECT_TRUE(after == before) << "changed: " << testing::PrintToString(changedKeys(before, after));
    for (const RegistryRecord& rec : registryRecords(after)) {
        if (rec.key.rfind("HSgt:", 0) == 0 || rec.key.rfind("HSrt:", 0) == 0) {
            EXPECT_LE(u32Of(rec.value), 0x7FFFFFFFu) << rec.key;
        }
    }
}

// A save killed midway leaves its temporary file ("<registry>.#saving#" and
// six letters or digits); the next save, which holds the lock, removes every
// one of them, however young, and leaves every other name alone, byte for
// byte: a player's "<registry>.backup" and ".bak001", a temporary file of an
// older version ("<registry>.Ab12Cd"); and beside a link's target in a
// dotfiles folder, "qinvar.backup" and "qinvar.README" as well.
TEST_F(SavedDataTest, OnlyTheGamesOwnTemporaryFilesAreRemoved)
{
    std::vector<RegistryRecord> records = playersRegistry();
    for (RegistryRecord& r : records) {
        if (r.key == "Fullscreen")
            r.value = u32Bytes(1);
    }
    const std::string bytes = registryBytes(records);
    const struct {
        const char* suffix;
        int ageSeconds;
        bool removed;
    } strays[] = {
        {".#saving#Ab12Cd", 120, true}, {".#saving#Zz99Yy", 0, true}, {".Ab12Cd", 120, false},
        {".backup", 120, false},        {".bak001", 0, false},        {".README", 0, false},
    };
    for (bool link : {false, true}) {
        SCOPED_TRACE(link ? "beside a link's target" : "beside the registry file");
        ProgramSandbox box;
        TempDir dotfiles;
        std::string folder;
        std::string name;
        if (link) {
            const std::string target = dotfiles.write("qinvar", bytes);
            ASSERT_EQ(::mkdir(box.home().file(".moravel").c_str(), 0700), 0);
            ASSERT_EQ(::symlink(target.c_str(), gameRegistryPath(box.home().path()).c_str()), 0);
            folder = dotfiles.path();
            name = "qinvar";
        } else {
            box.home().write(kGameRegistryFile, bytes);
            folder = box.home().file(".moravel");
            name = "registry_Moravel_Qinvar";
        }
        std::map<std::string, std::string> kept = {{name, ""}};
        std::vector<std::string> others = {name + ".#saving#", "registry_Moravel_Other.#saving#Ab12Cd"};
        for (const auto& stray : strays)
            others.push_back(name + stray.suffix);
        for (const std::string& other : others) {
            const auto* stray = std::find_if(std::begin(strays), std::end(strays),
                                             [&](const auto& st) { return name + st.suffix == other; });
            const bool removed = stray != std::end(strays) && stray->removed;
            const std::string content = "the player's own " + other;
            const std::string file = folder + "/" + other;
            std::ofstream(file, std::ios::binary) << content;
            const time_t then = std::time(nullptr) - (stray != std::end(strays) ? stray->ageSeconds : 120);
            const timeval times[2] = {{then, 0}, {then, 0}};
            ASSERT_EQ(::utimes(file.c_str(), times), 0);
            if (!removed)
                kept[other] = content;
        }

        // "-w" changes the stored full-screen choice: a save.
        const ChildResult r = play(box, quitAtOnce(), {"-w"});
        EXPECT_EXITED_CLEANLY(r);
        EXPECT_EQ(r.out, "");
        std::vector<std::string> names;
        for (const auto& [other, content] : kept) {
            names.push_back(other);
            if (other != name) {
                EXPECT_EQ(readFileBytes(folder + "/" + other), content) << other;
            }
        }
        EXPECT_EQ(namesIn(folder), names);
        EXPECT_EQ(changedKeys(bytes, readFileBytes(folder + "/" + name)), std::vector<std::string>{"Fullscreen"});
    }
}

// What is not a regular file in the registry file's place: a FIFO that no
// one writes, a link to a device that never ends. The game starts without
// waiting, reads nothing, says what it found, stays small, plays, and ends
// on a termination signal, saying that its choice was not stored; the FIFO
// and the link stay as they were.
TEST_F(SavedDataTest, AFifoOrADeviceAsTheRegistryIsNeitherReadNorReplaced)
{
    PlayerSession s(1000);
    pickAndStartABoard(s);
    // The most memory of the same play on a plain registry file, in KiB.
    auto playAndEnd = [&](const ProgramSandbox& box, long* peak) {
        RunningProgram program;
        EXPECT_TRUE(startOver(box, &program, s));
        EXPECT_TRUE(waitForTheDemo(box, &program, s, 20)) << "the game did not play its demo";
        *peak = peakKilobytes(program.pid());
        ::kill(program.pid(), SIGTERM);
        return program.wait(20);
    };
    long plain = 0;
    {
        ProgramSandbox box;
        box.home().write(kGameRegistryFile, registryBytes(playersRegistry()));
        const ChildResult r = playAndEnd(box, &plain);
        EXPECT_EXITED_CLEANLY(r);
        ASSERT_GT(plain, 0);
    }

    const struct {
        const char* what;
        bool fifo;
        const char* found; // what the message says
    } cases[] = {
        {"a FIFO", true, ": it is a FIFO, not a regular file"},
        {"a link to /dev/zero", false, ": it is a device, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramSandbox box;
        const std::string path = gameRegistryPath(box.home().path());
        ASSERT_EQ(::mkdir(box.home().file(".moravel").c_str(), 0700), 0);
        ASSERT_EQ(c.fifo ? ::mkfifo(path.c_str(), 0600) : ::symlink("/dev/zero", path.c_str()), 0);
        long peak = 0;
        const ChildResult r = playAndEnd(box, &peak);
        EXPECT_LT(peak, plain + 32 * 1024) << "KiB, where a plain registry file takes " << plain;
        // The tile set chosen could not be stored.
        expectEndedWithoutStoring(r, {kOptionsNotStored});
        EXPECT_NE(r.out.find("failed to open registry: cannot read " + std::string(c.fifo ? path : "/dev/zero") +
                             c.found),
                  std::string::npos)
            << r.out;
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.fifo ? S_IFIFO : S_IFLNK);
        EXPECT_EQ(namesIn(box.home().file(".moravel")), theRegistryAlone());
    }
}

// A registry file that is a symbolic link into a dotfiles folder: after a
// save it is still the same link, its target holds the save, with the mode
// it had, and nothing else is left beside the target.
TEST_F(SavedDataTest, ASymbolicLinkStaysALinkAfterASave)
{
    ProgramSandbox box;
    TempDir dotfiles;
    const std::string target = dotfiles.write("qinvar-registry", registryBytes(playersRegistry()));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string before = readFileBytes(target);
    const std::string path = gameRegistryPath(box.home().path());
    ASSERT_EQ(::mkdir(box.home().file(".moravel").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);

    const ChildResult r = play(box, pickStartABoardAndQuit());
    EXPECT_EXITED_CLEANLY(r);
    EXPECT_EQ(r.out, "");
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    ASSERT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    char link[4096] = {};
    ASSERT_GT(::readlink(path.c_str(), link, sizeof(link) - 1), 0);
    EXPECT_EQ(std::string(link), target);
    const std::string after = readFileBytes(target);
    EXPECT_EQ(changedKeys(before, after), std::vector<std::string>{"Tileset"});
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(dotfiles.path()), std::vector<std::string>{"qinvar-registry"});
}

// A home directory too long for the registry's path: a clear message,
// nothing read or written under a cut name, and the exit code says the
// choice was not stored.
TEST_F(SavedDataTest, AHomeTooLongForTheRegistryPathIsRefused)
{
    for (size_t length : {1016u, 1000u}) {
        SCOPED_TRACE("a home of " + std::to_string(length) + " characters");
        ProgramSandbox box;
        const std::string home = box.home().folderOfLength(length);
        ASSERT_EQ(home.size(), length);
        // "-w" stores the window at once; starting a board saves the options.
        const ChildResult r = play(box, pickStartABoardAndQuit(), {"-w"}, {{"HOME", home}});
        expectEndedWithoutStoring(r, {kOptionsNotStored});
        EXPECT_NE(r.out.find("failed to open registry: the path of the registry file under the home directory "
                             "would be longer than 1023 characters"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(namesIn(home), std::vector<std::string>{}) << "something was made under a cut name";
    }
}

// Window A picks the next tile set (3) and starts a board, which saves it;
// window B later picks tile set 1 and starts a board; then A starts
// another board without touching the tile set: B's choice stays in the
// file. A saved choice is saved: only one set again is written again.
TEST_F(SavedDataTest, AnEarlierChoiceSavedOnceDoesNotPutBackAnotherWindowsNewerOne)
{
    ProgramSandbox a;
    ProgramSandbox b;
    std::vector<RegistryRecord> records = playersRegistry();
    for (RegistryRecord& r : records) {
        if (r.key == "Tileset")
            r.value = u32Bytes(2);
    }
    a.home().write(kGameRegistryFile, registryBytes(records));
    auto tileSet = [&] {
        std::string value;
        return registryValue(registryOf(a), "Tileset", &value) ? u32Of(value) : 99u;
    };

    PlayerSession sa(1000);
    pickAndStartABoard(sa, screen::kTileSetUp);
    const size_t point = static_cast<size_t>(sa.demo.count());
    padForTheGate(sa);
    sa.click(screen::startButton(), 1000);
    sa.click(screen::newGameButton(), 1000);
    sa.click(screen::confirmationButton(true), 1000);
    sa.idle(200);
    sa.quit();
    JournalGate gate;
    RunningProgram windowA;
    ASSERT_TRUE(startGated(a, &windowA, &gate, sa));
    ASSERT_TRUE(gate.readUntil(&windowA, point + 1, 60)) << windowA.wait(1).out;
    EXPECT_EQ(tileSet(), 3u) << "A's choice was saved";

    PlayerSession sb(1000);
    pickAndStartABoard(sb, screen::kTileSetDown);
    pickAndStartABoard(sb, screen::kTileSetDown);
    sb.quit();
    const ChildResult rb = play(b, sb, {}, {{"HOME", a.home().path()}});
    EXPECT_EXITED_CLEANLY(rb);
    EXPECT_EQ(tileSet(), 1u) << "B's choice was saved";

    const std::string betweenRuns = registryOf(a);
    gate.release();
    const ChildResult ra = windowA.wait(60);
    EXPECT_EXITED_CLEANLY(ra);
    EXPECT_EQ(ra.out, "");
    EXPECT_EQ(tileSet(), 1u) << "A's earlier choice put back B's newer one";
    EXPECT_EQ(changedKeys(betweenRuns, registryOf(a)), std::vector<std::string>{});
}

// A Clear of layout 0's best times whose save fails (the folder may not be
// written) is told, and the table shows cleared; the folder recovers, and
// the clear is in the file: written at the end of the game, or with the
// next ranking on that layout, which ranks the new entry into the cleared
// table, not into what the file held. Or, while the clear is pending,
// another window (root's, which may write there) wins on layout 0 and
// stores "bea": the clear removes the entries the table showed when the
// player cleared it, and keeps bea's, stored since, at the head of the
// table. The game runs as an ordinary user.
TEST_F(SavedDataTest, AClearThatFailedStaysClearedOnceTheFolderRecovers)
{
    if (!programsCanRunAsTheOrdinaryUser())
        GTEST_SKIP() << "cannot leave root here, so directory permissions do not apply";
    enum Then { ENDS, RANKED, ANOTHER_WINDOW_STORES };
    for (Then then : {ENDS, RANKED, ANOTHER_WINDOW_STORES}) {
        SCOPED_TRACE(then == ENDS ? "then the game ends"
                                  : (then == RANKED ? "then a won game is ranked" : "another window stores meanwhile"));
        if (then == ANOTHER_WINDOW_STORES && !runsAsRoot())
            continue; // no other window may write where this one may not
        ProgramSandbox box;
        const std::string before = playersRegistryInAFolderNotWritable(box);
        const std::string folder = box.home().file(".moravel");

        PlayerSession s(seedTime);
        clearLayoutZeroInTheOptions(s);
        const size_t point = static_cast<size_t>(s.demo.count());
        padForTheGate(s);
        if (then == RANKED) {
            s.click(screen::startButton(), 1000);
            s.playPairs(mirror, moves);
            s.click(screen::continueButton(), 1500);
            s.typeName("amy");
            enterTheName(s);
        }
        s.quit();
        JournalGate gate;
        RunningProgram program;
        ASSERT_TRUE(startGated(box, &program, &gate, s));
        ASSERT_TRUE(gate.readUntil(&program, point + 1, 60)) << program.wait(1).out;
        EXPECT_TRUE(registryOf(box) == before) << "the clear's save did not fail";
        if (then == ANOTHER_WINDOW_STORES) {
            ProgramSandbox other;
            PlayerSession bea = wonGameUpToTheName("bea");
            enterAndQuit(bea);
            const ChildResult stored = play(other, bea, {}, {{"HOME", box.home().path()}});
            EXPECT_EXITED_CLEANLY(stored);
            EXPECT_EQ(storedName(registryOf(box), 0, 0), "bea");
        }
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        gate.release();
        const ChildResult r = program.wait(60);
        EXPECT_EXITED_CLEANLY(r);
        EXPECT_NE(r.out, "") << "the failed save was not told";

        const std::string after = registryOf(box);
        std::vector<std::string> want(8, "nobody");
        if (then == RANKED)
            want[0] = "amy";
        if (then == ANOTHER_WINDOW_STORES)
            want[0] = "bea";
        EXPECT_EQ(storedNames(after, 0), want);
        EXPECT_EQ(storedNames(after, 1), storedNames(before, 1)) << "another layout changed";
    }
}

} // namespace
