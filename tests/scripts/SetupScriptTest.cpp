// scripts/setup on a machine that lacks every package, run by root, by users
// whom sudo lets in with or without a password, by one on a machine without
// sudo, by one whom sudo refuses, and offline. The commands it calls are
// stand-ins on its search path: `id` says who runs it, `dpkg-query` finds
// nothing installed, `apt-get` writes down what it was asked, through sudo
// or not, and whether apt was told to ask nothing; `sudo` lets in or
// refuses, and drops the caller's environment as sudo's env_reset does.
#include "tests/support/CommandStandIns.h"
#include "tests/support/ProgramSandbox.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

const char* const kSetup = QV_SOURCE_DIR "/scripts/setup";
const std::string kCannotInstall = "scripts/setup installs Debian packages and must run as root or with sudo; "
                                   "an administrator can install what is missing with: ";
const std::string kOffline = "scripts/setup cannot reach the Debian archive (is the machine offline?); missing: ";

// sudo's behaviour once it lets the user in: the caller's environment
// reset, the VAR=value words before the command set, the command run.
const char* const kSudoRuns = "unset DEBIAN_FRONTEND\n"
                              "while case \"$1\" in *=*) true ;; *) false ;; esac; do export \"$1\"; shift; done\n"
                              "VIA_SUDO='sudo ' exec \"$@\"\n";

struct SetupRun {
    ChildResult result;
    std::string calls;   // "[sudo ]<first argument> <DEBIAN_FRONTEND>" a line
    std::string install; // "apt-get <arguments>" of the install
};

// scripts/setup play as user `uid`, with `sudo` as the stand-in's script
// (none: no sudo on the machine) and `update` as apt-get update's output.
SetupRun setupPlay(const char* uid, const char* sudo, const std::string& update = "")
{
    ProgramSandbox box;
    CommandStandIns bin;
    const std::string calls = box.work().file("apt-get.txt");
    const std::string install = box.work().file("install.txt");
    bin.add("id", std::string("echo ") + uid + "\n");
    bin.add("dpkg-query", "exit 1\n");
    bin.add("apt-get", "echo \"${VIA_SUDO:-}$1 ${DEBIAN_FRONTEND:-}\" >> " + calls + "\n" +
                           "[ \"$1\" = install ] && echo \"apt-get $*\" > " + install + "\n" +
                           "[ \"$1\" = update ] && printf '" + update + "'\nexit 0\n");
    const std::string grep = ::access("/usr/bin/grep", X_OK) == 0 ? "/usr/bin/grep" : "/bin/grep";
    bin.add("grep", "exec " + grep + " \"$@\"\n");
    bin.add("true", "exit 0\n");
    if (sudo)
        bin.add("sudo", sudo);
    SetupRun run;
    run.result = box.run(kSetup, {"play"}, {{"PATH", bin.path()}});
    run.calls = readFileBytes(calls);
    run.install = readFileBytes(install);
    return run;
}

TEST(SetupScript, InstallsAsRootOrThroughSudoWithoutAskingAndElseSaysSoInOneLine)
{
    const SetupRun root = setupPlay("0", nullptr);
    EXPECT_EXITED_CLEANLY(root.result);
    EXPECT_EQ(root.calls, "update noninteractive\ninstall noninteractive\n");
    ASSERT_NE(root.install.find(" libsdl1.2-dev"), std::string::npos) << root.install;

    const struct {
        const char* who;
        const char* sudo; // the stand-in's script; none: no sudo on the machine
        int exitCode;
        const char* calls;
    } cases[] = {
        // A rule without a password beside the stock rule that needs one:
        // "sudo -v" would ask, "sudo -n" lets in.
        {"a user whose sudo needs no password", "case \"$1\" in\n"
                                                "-v) echo 'sudo: a password is required' >&2; exit 1 ;;\n"
                                                "-n) shift ;;\n"
                                                "esac\n",
         0, "sudo update noninteractive\nsudo install noninteractive\n"},
        // Without a terminal nobody could answer a prompt: refused at once.
        {"a user whose sudo needs a password that nobody can type",
         "echo 'sudo: a terminal is required to read the password' >&2\nexit 1\n", 1, ""},
        {"a user on a machine without sudo", nullptr, 1, ""},
        {"a user whom sudo refuses", "echo 'Sorry, user player may not run sudo here.' >&2\nexit 1\n", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const std::string sudo = c.sudo ? std::string(c.sudo) + (c.exitCode == 0 ? kSudoRuns : "") : "";
        const SetupRun r = setupPlay("1000", c.sudo ? sudo.c_str() : nullptr);
        EXPECT_EXITED_WITH(r.result, c.exitCode);
        EXPECT_EQ(r.calls, c.calls);
        if (c.exitCode == 0) {
            EXPECT_EQ(r.result.err, "");
            EXPECT_EQ(r.install, root.install);
        } else {
            // One line, and nothing but it: the command that installs what
            // root's run installed.
            EXPECT_EQ(r.result.err, kCannotInstall + root.install);
        }
    }
}

TEST(SetupScript, OfflineSaysSoInOneLine)
{
    const SetupRun r = setupPlay("0", nullptr,
                            "Err:1 http://deb.debian.org/debian bookworm InRelease\\n"
                            "  Temporary failure resolving \\x27deb.debian.org\\x27\\n");
    EXPECT_EXITED_WITH(r.result, 1);
    EXPECT_EQ(r.calls, "update noninteractive\n") << "no install tried";
    EXPECT_EQ(r.result.err.compare(0, kOffline.size(), kOffline), 0) << r.result.err;
    EXPECT_EQ(r.result.err.find('\n'), r.result.err.size() - 1) << "not one line:\n" << r.result.err;
    EXPECT_NE(r.result.err.find(" libsdl1.2-dev"), std::string::npos) << r.result.err;
}

} // namespace
