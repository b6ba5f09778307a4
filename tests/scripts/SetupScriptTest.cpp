// scripts/setup on a machine that lacks every package, run by root, by a
// user who may use sudo, by one on a machine without sudo and by one whom
// sudo refuses. The commands it calls are stand-ins on its search path:
// `id` says who runs it, `dpkg-query` finds nothing installed, `apt-get`
// writes down what it was asked (and whether through sudo), `sudo` accepts
// or refuses.
#include "tests/support/ProgramSandbox.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

const char* const kSetup = QV_SOURCE_DIR "/scripts/setup";
const std::string kCannotInstall =
    "scripts/setup installs Debian packages with apt-get and must run as root or with sudo; missing: ";

// A stand-in for the command `name`: a shell script in `bin`.
void standIn(const TempDir& bin, const std::string& name, const std::string& body)
{
    const std::string path = bin.write(name, "#!/bin/sh\n" + body);
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

TEST(SetupScript, InstallsAsRootOrThroughSudoAndElseSaysSoInOneLine)
{
    const struct {
        const char* who;
        const char* uid;
        const char* sudo;        // the stand-in's script; none: no sudo on the machine
        int exitCode;
        const char* aptGet;      // the first word of each call, after "sudo " when through it
        std::string err;
    } cases[] = {
        {"root", "0", nullptr, 0, "update\ninstall\n", ""},
        {"a user who may use sudo", "1000", "[ \"$1\" = -v ] && exit 0\nVIA_SUDO='sudo ' exec \"$@\"\n", 0,
         "sudo update\nsudo install\n", ""},
        {"a user on a machine without sudo", "1000", nullptr, 1, "", kCannotInstall},
        {"a user whom sudo refuses", "1000", "echo 'Sorry, user player may not run sudo here.' >&2\nexit 1\n", 1, "",
         "Sorry, user player may not run sudo here.\n" + kCannotInstall},
    };
    const std::string grep = ::access("/usr/bin/grep", X_OK) == 0 ? "/usr/bin/grep" : "/bin/grep";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        ProgramSandbox box;
        const TempDir bin;
        const std::string calls = box.work().file("apt-get.txt");
        standIn(bin, "id", std::string("echo ") + c.uid + "\n");
        standIn(bin, "dpkg-query", "exit 1\n");
        standIn(bin, "apt-get", "echo \"${VIA_SUDO:-}$1\" >> " + calls + "\n");
        standIn(bin, "grep", "exec " + grep + " \"$@\"\n");
        if (c.sudo)
            standIn(bin, "sudo", c.sudo);

        const ChildResult r = box.run(kSetup, {"play"}, {{"PATH", bin.path()}});
        EXPECT_EXITED_WITH(r, c.exitCode);
        EXPECT_EQ(readFileBytes(calls), c.aptGet);
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            // One line that names what is missing, the libraries among it.
            EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
            const std::string rest = r.err.size() > c.err.size() ? r.err.substr(c.err.size()) : "";
            EXPECT_TRUE(!rest.empty() && rest.find('\n') == rest.size() - 1) << "not one line:\n" << r.err;
            EXPECT_NE(rest.find("libsdl1.2-dev"), std::string::npos) << r.err;
        }
    }
}

} // namespace
