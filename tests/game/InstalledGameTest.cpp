// The installed game: "cmake --install" of this build into a fresh prefix
// puts it in the GNU layout (programs in bin/, everything else under
// share/, nothing else at the prefix's root) with what a desktop needs: a
// menu entry and metainfo that their validators pass, the icon at every
// size, a manual page in section 6 that renders and names every option the
// README documents. The game, started by its name from the search path in
// another folder, finds its archive and plays a demo that quits. The
// install records itself in its own manifest: the build's
// install_manifest.txt, the player's record of a real install, stays as
// it was.
#include "tests/support/DemoWriter.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tools/mkarchive/DesktopIcons.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

#if defined(QV_CMAKE_COMMAND) && defined(QV_BUILD_DIR) && defined(QV_SOURCE_DIR)

bool executable(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A PNG file's width and height from its header chunk; 0 x 0 when it is none.
std::pair<uint32_t, uint32_t> pngSize(const std::string& bytes)
{
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto be32 = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// The first word of every backticked name in the first column of the
// README's command-line table ("-demo <file>" gives "-demo").
std::vector<std::string> readmeOptions()
{
    const std::string readme = readFileBytes(QV_SOURCE_DIR "/README.md");
    const size_t from = readme.find("### Command line");
    const size_t to = readme.find("\n#", from + 1);
    std::vector<std::string> options;
    for (const std::string& line : splitLines(readme.substr(from, to - from))) {
        if (line.compare(0, 3, "| `") != 0)
            continue;
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            const size_t close = cell.find('`', open + 1);
            const std::string name = cell.substr(open + 1, close - open - 1);
            options.push_back(name.substr(0, name.find(' ')));
            open = close + 1;
        }
    }
    return options;
}

class InstalledGame : public ::testing::Test {
protected:
    // Runs `program` with `args` from the sandbox's folder, the system's
    // search path behind the prefix's bin/.
    ChildResult run(const std::string& program, const std::vector<std::string>& args) const
    {
        return m_box.run(program, args,
                         {{"PATH", m_prefix.file("bin") + ":/usr/local/bin:/usr/bin:/bin"}, {"LC_ALL", "C"},
                          {"MANWIDTH", "1000"}});
    }

    ProgramSandbox m_box;
    TempDir m_prefix;
};

TEST_F(InstalledGame, InstallsInTheGnuLayoutWithItsDesktopFilesAndPlaysStartedByName)
{
    const std::string build = QV_BUILD_DIR;
    const std::string manifest = build + "/install_manifest.txt";
    struct stat before = {};
    const bool hadManifest = ::stat(manifest.c_str(), &before) == 0;
    const std::string recorded = readFileBytes(manifest);

    const ChildResult installed =
        run(QV_CMAKE_COMMAND, {"--install", build, "--prefix", m_prefix.path(), "--component", "qinvar"});
    EXPECT_EXITED_CLEANLY(installed);

    struct stat after = {};
    EXPECT_EQ(::stat(manifest.c_str(), &after) == 0, hadManifest);
    EXPECT_EQ(readFileBytes(manifest), recorded) << "the player's record of an install";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    EXPECT_EQ(namesIn(m_prefix.path()), (std::vector<std::string>{"bin", "share"})) << "nothing else at the root";
    EXPECT_EQ(namesIn(m_prefix.file("bin")), (std::vector<std::string>{"qvgame", "qvgame-shared"}));
    EXPECT_TRUE(executable(m_prefix.file("bin/qvgame")));
    EXPECT_TRUE(executable(m_prefix.file("bin/qvgame-shared")));
    const std::string archive = readFileBytes(m_prefix.file("share/qinvar/qinvar.mvz"));
    EXPECT_FALSE(archive.empty());
    EXPECT_EQ(archive, readFileBytes(buildArchivePath())) << "the archive the build made";

    // The desktop files, as the distributions' checks judge them.
    const std::string entry = m_prefix.file("share/applications/qvgame.desktop");
    const ChildResult desktop = run("/usr/bin/desktop-file-validate", {entry});
    EXPECT_EXITED_CLEANLY(desktop);
    EXPECT_EQ(desktop.out + desktop.err, "") << "no warning either";
    const std::string entryText = readFileBytes(entry);
    for (const char* line : {"\nExec=qvgame\n", "\nIcon=qvgame\n", "\nCategories=Game;BoardGame;\n"})
        EXPECT_NE(entryText.find(line), std::string::npos) << line;
    const std::vector<std::string> metainfo = namesIn(m_prefix.file("share/metainfo"));
    ASSERT_EQ(metainfo.size(), 1u);
    const ChildResult appstream =
        run("/usr/bin/appstreamcli", {"validate", "--no-net", m_prefix.file("share/metainfo/" + metainfo[0])});
    EXPECT_EXITED_CLEANLY(appstream);
    const std::string metainfoText = readFileBytes(m_prefix.file("share/metainfo/" + metainfo[0]));
    EXPECT_NE(metainfoText.find("<launchable type=\"desktop-id\">qvgame.desktop</launchable>"), std::string::npos);

    for (const int32_t size : mkarchive::kDesktopIconSizes) {
        const std::string n = std::to_string(size);
        SCOPED_TRACE("icon " + n);
        const auto got = pngSize(readFileBytes(m_prefix.file("share/icons/hicolor/" + n + "x" + n + "/apps/qvgame.png")));
        EXPECT_EQ(got.first, static_cast<uint32_t>(size));
        EXPECT_EQ(got.second, static_cast<uint32_t>(size));
    }

    // The manual page, as man shows it: every option of the README, the
    // exit codes, the files.
    const ChildResult man = run("/usr/bin/man", {"-l", m_prefix.file("share/man/man6/qvgame.6")});
    EXPECT_EXITED_CLEANLY(man);
    const std::vector<std::string> options = readmeOptions();
    ASSERT_FALSE(options.empty()) << "the README's table was read";
    for (const std::string& option : options)
        EXPECT_NE(man.out.find(" " + option), std::string::npos) << option << " is not in the manual page";
    const size_t exitStatus = man.out.find("EXIT STATUS");
    ASSERT_NE(exitStatus, std::string::npos) << man.out;
    const std::string codes = man.out.substr(exitStatus, man.out.find("FILES", exitStatus) - exitStatus);
    for (const char* code : {" 0 ", " 1 ", " 3 ", " 42 ", "127"})
        EXPECT_NE(codes.find(code), std::string::npos) << "exit code" << code;
    for (const char* file : {"qinvar.mvz", ".moravel/registry_Moravel_Qinvar", "trace.txt", "journal.bin"})
        EXPECT_NE(man.out.find(file), std::string::npos) << file;
    EXPECT_TRUE(fileExists(m_prefix.file("share/man/man6/qvgame-shared.6")));

    // Each program by its name, from the sandbox's folder, away from the
    // build tree and the prefix.
    const DemoWriter quit = DemoWriter().timestamp(1000).mouseMove(1100, 320, 240).quit(1500);
    ASSERT_TRUE(quit.writeTo(m_box.work().file("quit.bin")));
    for (const char* name : {"qvgame", "qvgame-shared"}) {
        SCOPED_TRACE(name);
        const ChildResult r = run("/bin/sh", {"-c", std::string("exec ") + name + " -s -demo quit.bin"});
        EXPECT_EXITED_CLEANLY(r);
        EXPECT_EQ(r.out, "") << "no message box at all";
    }
}

#endif

} // namespace
