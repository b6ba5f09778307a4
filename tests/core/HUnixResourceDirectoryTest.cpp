// The resource directory of a program in a build tree and of one installed in
// the GNU layout, a package's games layout included: "Resources" beside the
// program's folder wins, else the data folder at the installed place.
#include "engine/core/HUnix.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <climits>
#include <string>

namespace {

TEST(HUnixResourceDirectory, TheBuildTreesFolderElseTheInstalledDataFolder)
{
    const struct {
        const char* what;
        const char* program;        // under the root
        const char* installedDir;   // relative to the program's folder
        const char* folders;        // made under the root, ';' between
        const char* expected;       // under the root
    } cases[] = {
        {"a build tree", "b/bin/qvgame", "../share/qinvar", "b/Resources", "b/Resources/"},
        {"an install", "usr/bin/qvgame", "../share/qinvar", "usr/share/qinvar", "usr/share/qinvar/"},
        {"a package's games layout", "usr/games/qvgame", "../share/games/qinvar", "usr/share/games/qinvar",
         "usr/share/games/qinvar/"},
        {"the build tree's folder where both are there", "p/bin/qvgame", "../share/qinvar",
         "p/Resources;p/share/qinvar", "p/Resources/"},
        {"neither: the build tree's name for the message", "p/bin/qvgame", "../share/qinvar", "", "p/Resources/"},
        {"no installed place given", "u/bin/qvgame", nullptr, "u/share/qinvar", "u/Resources/"},
        {"dots and doubled slashes walked", "o/bin/qvgame", "./..//share/./x/", "o/share/x", "o/share/x/"},
        {"two folders up", "g/h/qvgame", "../../d", "d", "d/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        const std::string program = root.write(c.program, "#!/bin/sh\n");
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        std::string folders = c.folders;
        while (!folders.empty()) {
            const size_t end = folders.find(';');
            root.write(folders.substr(0, end) + "/.keep", "");
            folders = end == std::string::npos ? "" : folders.substr(end + 1);
        }
        char real[PATH_MAX];
        ASSERT_NE(::realpath(root.path().c_str(), real), nullptr);
        char dir[1024];
        HUnix::s_calcResourceDir(dir, sizeof(dir), program.c_str(), c.installedDir);
        EXPECT_EQ(std::string(dir), std::string(real) + "/" + c.expected);
    }
}

TEST(HUnixResourceDirectory, ALongInstalledPlaceStaysWithinTheBuffer)
{
    TempDir root;
    const std::string program = root.write("bin/qvgame", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    const std::string longPlace = "../" + std::string(300, 'x') + "/" + std::string(300, 'y');
    char dir[64 + 1];
    dir[64] = '#';
    HUnix::s_calcResourceDir(dir, 64, program.c_str(), longPlace.c_str());
    EXPECT_EQ(dir[64], '#') << "nothing written past the length given";
    EXPECT_LT(std::string(dir, 64).find('\0'), 64u) << "terminated";
}

} // namespace
