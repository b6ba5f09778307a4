// Registry files that cannot be read: one the player may not read, and what is
// not a regular file (a folder, a FIFO without a writer, a link to a device).
// The open fails, and a run that sets values anyway leaves the file as it was.
#include "engine/core/HSystemRegistry.h"
#include "engine/core/HUnixSystemRegistry.h"

#include "engine/core/HFile.h"
#include "engine/core/HPlatform.h"
#include "engine/core/HStandardFileSystem.h"
#include "tests/core/HUnixSystemRegistryFixture.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/RegistryFile.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

// A file that is there but cannot be read holds best times the store never
// saw: the open fails, the registry stays closed, and a run that sets values
// anyway (and the close at exit) leaves the file as it was.
class HUnixSystemRegistryUnreadableTest : public HUnixSystemRegistryTest {
protected:
    void runThatChangesValuesAndCloses(const std::string& alert)
    {
        const std::string out = captureStdout([&] { EXPECT_FALSE(open()); });
        EXPECT_NE(out.find(alert), std::string::npos) << out;
        EXPECT_EQ(occurrences(out, "failed to"), 1) << out;
        EXPECT_EQ(reg.getHead(), nullptr);
        EXPECT_EQ(reg.getPath(), nullptr) << "nothing is left that could be saved over the file";
        EXPECT_FALSE(reg.isLocked());
        reg.setStringValue("Volume", "10", 3);
        reg.setU32Value("Fullscreen", 1);
        EXPECT_TRUE(reg.closeRegistry());
        EXPECT_EQ(namesIn(dir()), namesBeside()) << "no temporary file either";
    }

    const std::string oldFile = record("Best 1", std::string(48, 'b')) + record("Volume", "200");
};

TEST_F(HUnixSystemRegistryUnreadableTest, AFileThatMayNotBeReadIsNeverReplaced)
{
    writeFile(oldFile);
    ASSERT_EQ(::chmod(file().c_str(), 0000), 0);
    {
        AsOrdinaryUser user(home.path());
        if (!user.active())
            GTEST_SKIP() << "cannot leave root here, so file permissions do not apply";
        runThatChangesValuesAndCloses("failed to open registry: cannot read " + file() + ": Permission denied");
    }
    ASSERT_EQ(::chmod(file().c_str(), 0600), 0);
    EXPECT_EQ(readFileBytes(file()), oldFile);
}

// Only a regular file is read, and nothing waits on what is not one: a
// folder, a FIFO without a writer, a link to a device that never ends. Each
// is reported by what it is and left as it is.
TEST_F(HUnixSystemRegistryUnreadableTest, WhatIsNotARegularFileIsNeitherReadNorReplaced)
{
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
        mode_t type;
    } cases[] = {
        {"a folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }, "Is a directory",
         S_IFDIR},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "it is a FIFO, not a regular file", S_IFIFO},
        {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         "it is a device, not a regular file", S_IFLNK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir other;
        ScopedEnv env("HOME", other.path().c_str());
        const std::string path = other.file(".moravel/registry_Acme_Tiles");
        ASSERT_EQ(::mkdir(other.file(".moravel").c_str(), 0700), 0);
        c.make(path);
        HUnixSystemRegistry run;
        bool opened = true;
        const std::string out = captureStdout([&] { opened = run.openRegistry(nullptr, kCompany, kProduct); });
        EXPECT_FALSE(opened);
        const std::string target = c.type == S_IFLNK ? "/dev/zero" : path;
        EXPECT_NE(out.find("failed to open registry: cannot read " + target + ": " + c.reason), std::string::npos)
            << out;
        run.setStringValue("Volume", "10", 3);
        EXPECT_TRUE(run.closeRegistry());
        struct stat st;
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
        EXPECT_EQ(namesIn(other.file(".moravel")), namesBeside());
    }
    EXPECT_FALSE(fileExists("/dev/zero.lock"));
}

} // namespace
