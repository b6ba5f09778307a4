// Several windows of the real game (build/bin/qvgame) on one home under SDL's
// dummy drivers, saving at the same moment, or ended by one termination signal
// in their name entries: every window's entry is kept, with an old lock file,
// a read-only registry folder, a folder that cannot be locked, no lock at all,
// two homes linked to one file and a slow disk.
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

// Eight windows of the game on one home, saving at the same moment, round
// after round: every window's entry is in the file.
class SeveralWindowsTest : public SavedDataTest {
protected:
    static constexpr int kWindows = 8;
    static constexpr int kRounds = 3;

    // `signalled`: all sit in the name entry and one termination signal
    // ends them (a logout); otherwise all win, enter the name and quit.
    void playRounds(bool signalled)
    {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ProgramSandbox home;
            const std::string prefix = "r" + std::to_string(round) + "w";
            if (signalled) {
                endAndExpectEveryEntry(windowsInTheNameEntry(home.home().path(), prefix, kWindows),
                                       gameRegistryPath(home.home().path()));
                continue;
            }
            std::vector<Window> windows;
            for (int w = 0; w < kWindows; ++w)
                windows.push_back(startWindow(home.home().path(), prefix + std::to_string(w), true));
            EXPECT_EQ(waitForAll(windows).out, "");
            EXPECT_EQ(sorted(storedNames(registryOf(home), 0)), sorted(namesOf(windows)));
        }
    }
};

TEST_F(SeveralWindowsTest, EndedByOneSignalInTheNameEntryKeepEveryEntry)
{
    playRounds(true);
}

TEST_F(SeveralWindowsTest, WinningAtOnceKeepEveryEntry)
{
    playRounds(false);
}

// What an older version of the game left in place of its lock file beside
// the registry (root's and 0600 after a start under sudo, mode 000, a socket,
// a dangling link), and a registry folder that may not be written whose
// registry file is a link into a dotfiles folder that may: eight windows,
// run as an ordinary user, ended by one termination signal in their name
// entries, keep every entry; nothing is said, and what was left stays.
TEST_F(SeveralWindowsTest, AnOldLockFileOrAReadOnlyRegistryFolderKeepsEveryEntry)
{
    if (!programsCanRunAsTheOrdinaryUser())
        GTEST_SKIP() << "cannot leave root here, so file permissions do not apply";
    const struct {
        const char* what;
        bool rootsOwn;    // the lock file stays root's
        mode_t lockType;  // of what is left at "<registry>.lock"; 0: nothing
        bool linkedFile;  // the registry file a link into a dotfiles folder
    } cases[] = {
        {"a lock file of root's, 0600", true, S_IFREG, false},
        {"a lock file of mode 000", false, S_IFREG, false},
        {"a socket for the lock file", false, S_IFSOCK, false},
        {"a dangling link for the lock file", false, S_IFLNK, false},
        {"a read-only registry folder, the registry a link", false, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rootsOwn && !runsAsRoot())
            continue; // no file of root's can be made
        ProgramSandbox home;
        TempDir dotfiles;
        const std::string folder = home.home().file(".moravel");
        const std::string path = gameRegistryPath(home.home().path());
        const std::string lockFile = path + ".lock";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        std::string target = path;
        if (c.linkedFile) {
            target = dotfiles.file("qinvar");
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        }
        if (c.lockType == S_IFREG) {
            home.home().write(".moravel/registry_Moravel_Qinvar.lock", "");
        } else if (c.lockType == S_IFSOCK) {
            ASSERT_TRUE(leaveSocketAt(lockFile));
        } else if (c.lockType == S_IFLNK) {
            ASSERT_EQ(::symlink("/nonexistent/folder/lock", lockFile.c_str()), 0);
        }
        ASSERT_TRUE(giveToOrdinaryUser(home.home().path()));
        ASSERT_TRUE(giveToOrdinaryUser(dotfiles.path()));
        if (c.rootsOwn) {
            ASSERT_EQ(::lchown(lockFile.c_str(), 0, 0), 0);
            ASSERT_EQ(::chmod(lockFile.c_str(), 0600), 0);
        } else if (c.lockType == S_IFREG) {
            ASSERT_EQ(::chmod(lockFile.c_str(), 0000), 0);
        }
        if (c.linkedFile) {
            ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
        }

        const ChildResult all =
            endAndExpectEveryEntry(windowsInTheNameEntry(home.home().path(), "w", kWindows, {}, true), target);
        EXPECT_EQ(all.err, "");
        struct stat st;
        if (c.lockType != 0) {
            ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, c.lockType);
            EXPECT_EQ(st.st_uid, c.rootsOwn ? 0u : (runsAsRoot() ? kOrdinaryUserId : ::getuid()));
        }
        ::chmod(folder.c_str(), 0700);
    }
}

// A file system that locks files but not folders (a network home): the
// registry folder cannot be locked, and its lock file, beside the registry
// file, serialises the windows instead. Eight windows on a slow disk, ended
// by one termination signal in their name entries, keep every entry;
// nothing is said, and the lock file is a plain file of the player's.
TEST_F(SeveralWindowsTest, AFolderThatCannotBeLockedIsLockedThroughALockFile)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_odd_locks.so")));
    ProgramSandbox home;
    const ChildResult all = endAndExpectEveryEntry(
        windowsInTheNameEntry(home.home().path(), "w", kWindows, together(oddLocks("files only"), slowStorage(200))),
        gameRegistryPath(home.home().path()));
    EXPECT_EQ(all.err, "");
    struct stat st;
    ASSERT_EQ(::lstat((gameRegistryPath(home.home().path()) + ".lock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 0);
}

// Where folders cannot be locked (a network file system that locks only
// files) and a FIFO stands where the lock file would be, eight windows on a
// slow disk are ended by one termination signal in their name entries,
// round after round. Each tells, once, why neither lock can be had: the
// folder's reason and the lock file's. Each save without the lock checks
// that what it stored is in the file, and stores it again when another
// window's save took its place: every window whose entry is not in the file
// says so by its exit code and on standard error. The FIFO stays a FIFO.
TEST_F(SeveralWindowsTest, WithoutAnyLockEveryEntryMissingIsTold)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_odd_locks.so")));
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ProgramSandbox home;
        const std::string folder = home.home().file(".moravel");
        const std::string path = gameRegistryPath(home.home().path());
        const std::string lockFile = path + ".lock";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0);
        const std::vector<Window> windows =
            windowsInTheNameEntry(home.home().path(), "r" + std::to_string(round) + "w", kWindows,
                                  together(oddLocks("files only"), slowStorage(200)));
        signalAll(windows);
        std::vector<ChildResult> ended;
        for (const Window& w : windows)
            ended.push_back(w.program->wait(120));
        const std::vector<std::string> stored = storedNames(registryOf(home), 0);
        for (size_t i = 0; i < windows.size(); ++i) {
            SCOPED_TRACE(windows[i].name);
            const ChildResult& r = ended[i];
            if (std::find(stored.begin(), stored.end(), windows[i].name) == stored.end())
                expectEndedWithoutStoring(r, {bestTimeNotStored(windows[i].name)});
            else
                EXPECT_TRUE(r.exitCode == HUnix::kExitNormal || r.exitCode == HUnix::kExitNotStored) << r.exitCode;
            const std::string told = "The registry folder " + folder + " cannot be locked: " +
                                     std::strerror(ENOLCK) + ". Its lock file " + lockFile +
                                     " cannot be used either: it is a FIFO, not a regular file.";
            size_t count = 0;
            for (size_t at = r.err.find(told); at != std::string::npos; at = r.err.find(told, at + 1))
                ++count;
            EXPECT_EQ(count, 1u) << r.err;
        }
        struct stat st;
        ASSERT_EQ(::lstat(lockFile.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// Two homes whose registry files are links to one shared file: four windows
// on each, their saves slowed by a slow disk, ended by one termination
// signal in their name entries, round after round: every entry is in the
// shared file.
TEST_F(SeveralWindowsTest, TwoHomesLinkedToOneFileKeepEveryEntry)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir shared;
        const std::string target = shared.file("qinvar");
        std::vector<std::unique_ptr<ProgramSandbox>> homes;
        std::vector<Window> windows;
        for (const char* prefix : {"a", "b"}) {
            homes.push_back(std::make_unique<ProgramSandbox>());
            const std::string home = homes.back()->home().path();
            ASSERT_EQ(::mkdir(homes.back()->home().file(".moravel").c_str(), 0700), 0);
            ASSERT_EQ(::symlink(target.c_str(), gameRegistryPath(home).c_str()), 0);
            const std::string names = std::string(prefix) + std::to_string(round);
            std::vector<Window> more = windowsInTheNameEntry(home, names, kWindows / 2, slowStorage(200));
            for (Window& w : more)
                windows.push_back(std::move(w));
        }
        endAndExpectEveryEntry(windows, target);
    }
}

// A slow disk (every fsync a second longer) and eight windows ended by one
// termination signal in their name entries: each window's last save waits
// for the others' as long as they take, and every entry is in the file.
TEST_F(SeveralWindowsTest, ASlowDiskWithWindowsEndingAtOnceKeepsEveryEntry)
{
    ASSERT_TRUE(fileExists(buildProgram("libqv_stretched_sync.so")));
    ProgramSandbox home;
    endAndExpectEveryEntry(windowsInTheNameEntry(home.home().path(), "w", kWindows, slowStorage(1000)),
                           gameRegistryPath(home.home().path()));
}

} // namespace
