// scripts/test-on-debian's chroot folder: it takes a relative --dir from the
// folder it was started in, makes and marks a new folder, removes what it
// made, and refuses a folder of other files without touching it. The
// machine's commands that would make the chroot are stand-ins: `id` says
// root, `dpkg-query` finds debootstrap installed, `debootstrap` writes down
// where it was asked to build and whether the folder was marked, then fails,
// so the run ends before anything is mounted.
#include "tests/support/CommandStandIns.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

const char* const kScript = QV_SOURCE_DIR "/scripts/test-on-debian";

struct Machine {
    ProgramSandbox box;
    CommandStandIns bin;
    std::string calls;

    Machine()
        : calls(box.home().file("debootstrap.txt"))
    {
        bin.add("id", "echo 0\n");
        bin.add("dpkg-query", "echo 'install ok installed'\n");
        // Its arguments: --variant --include <codename> <folder> <mirror>.
        bin.add("debootstrap",
                "ls -A \"$4\" >> " + calls + "\necho \"$4\" >> " + calls + "\nexit 1\n");
    }

    ChildResult run(const std::string& dir) const
    {
        return box.run(kScript, {"--dir", dir, "12"}, {{"PATH", bin.beforeSystemPath()}});
    }
};

std::string realPath(const std::string& path)
{
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? real : path;
}

TEST(TestOnDebianScript, ARelativeFolderIsTakenFromWhereItWasStartedMarkedAndRemovedAfterwards)
{
    for (const bool existsEmpty : {false, true}) {
        SCOPED_TRACE(existsEmpty ? "an empty folder" : "a new folder");
        Machine m;
        if (existsEmpty) {
            m.box.work().write("chroots/.keep", "");
            ASSERT_EQ(::mkdir(m.box.work().file("chroots/d12").c_str(), 0755), 0);
        }
        const ChildResult r = m.run("chroots/d12");
        EXPECT_EXITED_WITH(r, 1);
        // The folder's only name when debootstrap began is the mark.
        EXPECT_EQ(readFileBytes(m.calls),
                  ".made-by-qinvar-test-on-debian\n" + realPath(m.box.work().path()) + "/chroots/d12\n");
        EXPECT_FALSE(fileExists(m.box.work().file("chroots/d12"))) << "what it made is removed";
    }
}

TEST(TestOnDebianScript, AFolderOfOtherFilesIsRefusedAndLeftAsItWas)
{
    const struct {
        const char* what;
        const char* file; // under the folder named, or the name itself when empty
    } cases[] = {
        {"a folder of files", "mine/notes.txt"},
        {"a folder holding a hidden file", "mine/.profile"},
        {"a plain file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        const std::string kept = m.box.work().write(c.file[0] ? c.file : "mine", "keep me\n");
        const ChildResult r = m.run(m.box.work().file("mine"));
        EXPECT_EXITED_WITH(r, 2);
        EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
        EXPECT_EQ(readFileBytes(kept), "keep me\n");
        EXPECT_EQ(readFileBytes(m.calls), "") << "debootstrap never ran";
    }
}

} // namespace
