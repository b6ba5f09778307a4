// The two game programs run whole, as a player starts them, under SDL's dummy
// drivers: from the build tree to the start screen and out again through a
// demo, the usage text, a missing archive and an archive missing one
// picture, the silent sound switch, the per-user registry file that a run
// reads and must leave as it found it, and the archive repacked by
// Info-ZIP's zip with Zip64 extra fields.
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

bool contains(const Lines& lines, const std::string& line)
{
    for (const std::string& l : lines) {
        if (l == line)
            return true;
    }
    return false;
}

// The start-up's trace up to the start screen.
const Lines kStartTrace = {"...Creating display device", "...Creating input device",   "...Creating audio device",
                           "...done initializing subsystems", "...loading assets", "...loading sounds"};

class GameProgramTest : public testing::TestWithParam<const char*> {
protected:
    // A demo that quits from the start screen: no confirmation there.
    void writeQuitDemo()
    {
        ASSERT_TRUE(DemoWriter().timestamp(1000).mouseMove(1100, 320, 240).quit(1500).writeTo(
            sandbox.work().file("quit.bin")));
    }
    std::string registryPath() const { return gameRegistryPath(sandbox.home().path()); }

    ProgramSandbox sandbox;
};

TEST_P(GameProgramTest, StartsFromTheBuildTreeAndQuitsFromTheStartScreen)
{
    writeQuitDemo();
    const ChildResult r = sandbox.run(buildProgram(GetParam()), {"-s", "-trace", "-demo", "quit.bin"});
    EXPECT_EXITED_WITH(r, 0);
    // No message box: the archive, every picture and the font were there.
    EXPECT_EQ(r.out, "");
    const Lines trace = splitLines(sandbox.workFile("trace.txt"));
    std::string missing;
    EXPECT_TRUE(inOrder(trace, kStartTrace, &missing)) << "missing or out of order: " << missing;
    EXPECT_FALSE(contains(trace, "...***failed to create audio device***"));
    // A run that changed nothing stores nothing.
    EXPECT_FALSE(fileExists(registryPath()));
}

TEST_P(GameProgramTest, HelpPrintsTheUsageAndExitsBeforeAnythingStarts)
{
    const ChildResult r = sandbox.run(buildProgram(GetParam()), {"-trace", "--help"});
    EXPECT_EXITED_WITH(r, 42);
    EXPECT_EQ(r.out.rfind("Qinvar MahJong\n Made by Moravel.\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("   --help         -h    Print this information and exit.\n"), std::string::npos);
    // Nothing of the game ran: no trace file, no registry folder.
    EXPECT_FALSE(fileExists(sandbox.work().file("trace.txt")));
    EXPECT_FALSE(fileExists(sandbox.home().file(".moravel")));
}

// A start-up that fails shows why and exits with the start-up failure's
// code: no archive, a folder in the archive's place (the game reads only the
// archive, whatever the folder holds), a FIFO that nobody writes and a link
// to a device that never ends there (both refused at once: the open does
// not wait), no video device; and the same when the message goes into a
// pipe that nobody reads.
TEST_P(GameProgramTest, AStartUpThatFailsSaysWhyAndExitsWithItsCode)
{
    TempDir bare;
    const std::string inBare = copyProgram(bare, GetParam());
    TempDir folder;
    const std::string inFolder = copyProgram(folder, GetParam());
    for (const auto& entry : readArchive(buildArchivePath()))
        folder.write("Resources/qinvar.mvz/" + entry.first, entry.second);
    ASSERT_TRUE(fileExists(folder.file("Resources/qinvar.mvz/config.txt")));
    TempDir fifo;
    const std::string inFifo = copyProgram(fifo, GetParam());
    ASSERT_EQ(::mkdir(fifo.file("Resources").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(fifo.file("Resources/qinvar.mvz").c_str(), 0644), 0);
    TempDir device;
    const std::string inDevice = copyProgram(device, GetParam());
    ASSERT_EQ(::mkdir(device.file("Resources").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("/dev/zero", device.file("Resources/qinvar.mvz").c_str()), 0);
    // The resource directory is the real one of the copy, with its links resolved.
    const auto missing = [](const TempDir& tree) {
        char real[PATH_MAX];
        const std::string path = ::realpath(tree.path().c_str(), real) ? real : "";
        return messageBox("Missing Resource File",
                          "Could not load the resource file '" + path + "/Resources/qinvar.mvz'");
    };
    const struct {
        const char* what;
        std::string program;
        ProgramSandbox::Environment env;
        std::string out;
        bool brokenStdout;
    } cases[] = {
        {"no archive", inBare, {}, missing(bare), false},
        {"a folder at the archive's path", inFolder, {}, missing(folder), false},
        {"a FIFO at the archive's path", inFifo, {}, missing(fifo), false},
        {"a link to /dev/zero at the archive's path", inDevice, {}, missing(device), false},
        {"no video device", buildProgram(GetParam()), {{"SDL_VIDEODRIVER", "no-such-driver"}},
         "initScreen: SDL_Init() failed: ", false},
        {"no archive, the message into a pipe nobody reads", inBare, {}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramSandbox box;
        if (c.brokenStdout)
            box.inEveryChild([] { brokenPipeInChild(STDOUT_FILENO); });
        // Every one of them fails at once: a start-up that waits (on a FIFO
        // nobody writes) runs out of this time and is killed.
        const ChildResult r = box.run(c.program, {"-s", "-trace"}, c.env, 5);
        EXPECT_EXITED_WITH(r, HUnix::kExitStartupFailed);
        if (c.out.rfind("\n", 0) == 0)
            EXPECT_EQ(r.out, c.out);
        else
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        // It never got as far as the start screen.
        EXPECT_FALSE(contains(splitLines(box.workFile("trace.txt")), "...loading assets"));
    }
}

TEST_P(GameProgramTest, AnArchiveMissingOnePictureShowsTheLoadFailureAndExitsWithTheStartUpFailure)
{
    TempDir tree;
    const std::string copy = copyProgram(tree, GetParam());
    ASSERT_TRUE(writeArchiveWith(tree, "art/icon_rules_qz.tga", nullptr));
    writeQuitDemo();
    const ChildResult r = sandbox.run(copy, {"-s", "-trace", "-demo", "quit.bin"});
    EXPECT_EXITED_WITH(r, HUnix::kExitStartupFailed);
    EXPECT_EQ(r.out, messageBox("Error", "Failed to load bitmaps"));
    const Lines trace = splitLines(sandbox.workFile("trace.txt"));
    std::string missing;
    EXPECT_TRUE(inOrder(trace, {"...done initializing subsystems", "...loading assets"}, &missing)) << missing;
}

// Info-ZIP's zip program, as a modder repacks the archive.
const char kZipProgram[] = "zip";

// The build's archive unpacked and packed again by `zip -fz`, which gives
// every entry a Zip64 extra field, as tree/Resources/qinvar.mvz. The number
// of entries whose directory record gives its uncompressed size to the
// extra field goes to *zip64Entries.
bool repackWithZip64(const TempDir& tree, int* zip64Entries)
{
    TempDir files;
    const auto entries = readArchive(buildArchivePath());
    for (const auto& entry : entries)
        files.write(entry.first, entry.second);
    const std::string archive = tree.file("Resources/qinvar.mvz");
    tree.write("Resources/.keep", ""); // zip makes the archive, not its folder
    const std::string from = files.path();
    const ChildResult zipped = runInChild(
        [&]() {
            if (::chdir(from.c_str()) != 0)
                _exit(126);
            ::execlp(kZipProgram, kZipProgram, "-q", "-X", "-r", "-fz", archive.c_str(), ".",
                     static_cast<char*>(nullptr));
            _exit(127);
        },
        60);
    EXPECT_EXITED_WITH(zipped, 0);
    const std::string bytes = readFileBytes(archive);
    *zip64Entries = 0;
    const std::string signature("PK\x01\x02", 4);
    for (size_t at = bytes.find(signature); at != std::string::npos && at + 46 <= bytes.size();
         at = bytes.find(signature, at + 1)) {
        if (bytes.compare(at + 24, 4, std::string(4, '\xff')) == 0)
            ++*zip64Entries;
    }
    return !entries.empty() && zipped.exited && zipped.exitCode == 0;
}

TEST_P(GameProgramTest, StartsFromItsArchiveRepackedWithZip64ExtraFields)
{
    TempDir tree;
    const std::string copy = copyProgram(tree, GetParam());
    int zip64Entries = 0;
    ASSERT_TRUE(repackWithZip64(tree, &zip64Entries));
    EXPECT_GT(zip64Entries, 100) << "the sizes stand in the extra field";
    writeQuitDemo();
    const ChildResult r = sandbox.run(copy, {"-s", "-trace", "-demo", "quit.bin"});
    EXPECT_EXITED_WITH(r, 0);
    EXPECT_EQ(r.out, "") << "every picture, sound and the font read";
    const Lines trace = splitLines(sandbox.workFile("trace.txt"));
    std::string missing;
    EXPECT_TRUE(inOrder(trace, kStartTrace, &missing)) << "missing or out of order: " << missing;
    for (const std::string& line : trace)
        EXPECT_EQ(line.find("***"), std::string::npos) << line;
}

TEST_P(GameProgramTest, TheSoundSwitchRunsSilent)
{
    writeQuitDemo();
    // SDL cannot open this driver: only a game that asks SDL for sound fails.
    const ProgramSandbox::Environment env = {{"SDL_AUDIODRIVER", "no-such-driver"}};
    ChildResult r = sandbox.run(buildProgram(GetParam()), {"-s", "-trace", "-demo", "quit.bin"}, env);
    EXPECT_EXITED_WITH(r, 0);
    Lines trace = splitLines(sandbox.workFile("trace.txt"));
    EXPECT_TRUE(contains(trace, "...Creating audio device"));
    EXPECT_FALSE(contains(trace, "...***failed to create audio device***"));

    r = sandbox.run(buildProgram(GetParam()), {"-trace", "-demo", "quit.bin"}, env);
    EXPECT_EXITED_WITH(r, 0);
    trace = splitLines(sandbox.workFile("trace.txt"));
    EXPECT_TRUE(contains(trace, "...***failed to create audio device***"));
    // The game runs on without sound.
    EXPECT_TRUE(contains(trace, "...loading assets"));
}

TEST_P(GameProgramTest, AStoredRegistryIsReadAndLeftByteForByte)
{
    ASSERT_TRUE(writeRegistry(sandbox.home().path()));
    const std::string before = readFileBytes(registryPath());
    ASSERT_FALSE(before.empty());
    writeQuitDemo();
    const ChildResult r = sandbox.run(buildProgram(GetParam()), {"-s", "-trace", "-demo", "quit.bin"});
    EXPECT_EXITED_WITH(r, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFileBytes(registryPath()), before);
}

INSTANTIATE_TEST_SUITE_P(Programs, GameProgramTest, testing::Values("qvgame", "qvgame-shared"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "qvgame" ? "StaticSDL" : "SharedSDL";
                         });

} // namespace
