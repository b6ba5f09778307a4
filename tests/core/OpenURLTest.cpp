// Opening a web address: the browsers tried in their order, each started with
// the address as one argument and no shell, what is no web address refused,
// and the link ending the process with its code.
#include "engine/core/HEventManager.h"
#include "engine/core/HFile.h"
#include "engine/core/HPlatform.h"
#include "engine/core/HStandardFileSystem.h"
#include "engine/core/HSystemRegistry.h"
#include "engine/core/HUnix.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Stub browsers on an otherwise empty search path. Each one appends what it
// was started with to "received": its process id, its session, its parent's
// process id, where its standard streams lead ("null" for /dev/null, else
// "other", for descriptors 0 to 2), its own name and each argument, each
// ended by a NUL, and one more NUL. Called as "netscape -remote ..." the
// netscape stub fails, as a netscape with no window to take the request
// does. A browser started detached may still be starting when the game has
// ended: the records are waited for.
class OpenURLTest : public testing::Test {
protected:
    void addStub(const std::string& name)
    {
        // Shell builtins only: the search path holds nothing but the stubs.
        const std::string script =
            "#!/bin/sh\n"
            "read -r s < /proc/$$/stat\n"
            "s=${s##*) }\n"
            "session() { shift 3; printf %s \"$1\"; }\n"
            "streams=\n"
            "for fd in 0 1 2; do if [ /proc/$$/fd/$fd -ef /dev/null ]; then streams=${streams}n; else "
            "streams=${streams}o; fi; done\n"
            "{ printf '%s\\0' \"$$\" \"$(session $s)\" \"$PPID\" \"$streams\" \"${0##*/}\"; for a in \"$@\"; do "
            "printf '%s\\0' \"$a\"; done; printf '\\0'; } >> '" +
            dir.file("received") + "'\n" + (name == "netscape" ? "[ \"$1\" = -remote ] && exit 1\n" : "") +
            "exit 0\n";
        dir.write("bin/" + name, script);
        chmod(dir.file("bin/" + name).c_str(), 0755);
        stubs.push_back(name);
    }
    void removeStubs()
    {
        for (const std::string& name : stubs)
            ::unlink(dir.file("bin/" + name).c_str());
        stubs.clear();
        ::unlink(dir.file("received").c_str());
    }

    // Opens the address in a child process whose search path holds only the
    // stubs, with or without a display; the child's process id and session
    // are written to "opener" first.
    ChildResult open(const std::string& url, bool display, int exitCode = 0)
    {
        return runInChild([&] {
            if (display)
                setenv("DISPLAY", ":77", 1);
            else
                unsetenv("DISPLAY");
            setenv("PATH", dir.file("bin").c_str(), 1);
            if (chdir(dir.path().c_str()) != 0)
                _exit(90);
            dir.write("opener", std::to_string(getpid()) + " " + std::to_string(getsid(0)));
            HPlatform::s_openURL(url.c_str(), exitCode);
        });
    }

    // One started program: its name, then its arguments; where it ran.
    struct Start {
        std::vector<std::string> words;
        std::string pid;
        std::string session;
        std::string parent;
        std::string streams; // "nnn": all three on /dev/null
    };
    // The whole records in "received" once it holds `count` of them (or
    // after a few seconds).
    std::vector<Start> received(size_t count = 0) const
    {
        std::vector<Start> out;
        waitFor(count > 0 ? 5.0 : 0.0, [&] {
            out = receivedNow();
            return out.size() >= count;
        });
        return out;
    }
    std::vector<Start> receivedNow() const
    {
        std::vector<Start> out;
        const std::string text = readFileBytes(dir.file("received"));
        std::vector<std::string> fields;
        std::string field;
        for (char c : text) {
            if (c != '\0') {
                field += c;
                continue;
            }
            if (field.empty() && fields.size() >= 4) {
                Start start;
                start.pid = fields[0];
                start.session = fields[1];
                start.parent = fields[2];
                start.streams = fields[3];
                start.words.assign(fields.begin() + 4, fields.end());
                out.push_back(start);
                fields.clear();
            } else {
                fields.push_back(field);
            }
            field.clear();
        }
        return out;
    }
    std::vector<std::vector<std::string>> startedWords(size_t count) const
    {
        std::vector<std::vector<std::string>> out;
        for (const Start& s : received(count))
            out.push_back(s.words);
        return out;
    }
    // The opener's process id and session.
    std::pair<std::string, std::string> opener() const
    {
        const std::string text = readFileBytes(dir.file("opener"));
        const size_t blank = text.find(' ');
        return {text.substr(0, blank), blank == std::string::npos ? "" : text.substr(blank + 1)};
    }

    TempDir dir;
    std::vector<std::string> stubs;
};

const char kCantLaunch[] = "You should be looking at [%s],\n but we can't launch a browser.\n";

std::string cantLaunch(const std::string& url)
{
    char text[512];
    std::snprintf(text, sizeof(text), kCantLaunch, url.c_str());
    return text;
}

TEST_F(OpenURLTest, EachRowStartsItsProgramWithTheAddressAsItsFormatSays)
{
    const std::string url = "http://www.example.org/a?b=c";
    using Words = std::vector<std::string>;
    const struct Case {
        const char* name;
        bool display;
        std::vector<std::string> stubs;
        std::vector<Words> started;
    } cases[] = {
        {"the desktop's launcher first", true, {"lynx", "links", "mozilla", "x-www-browser", "xdg-open"},
         {{"xdg-open", url}}},
        {"then the default browser", true, {"lynx", "mozilla", "x-www-browser"}, {{"x-www-browser", url}}},
        {"detached", true, {"lynx", "konqueror", "mozilla"}, {{"mozilla", url}}},
        {"phoenix", true, {"phoenix", "galeon"}, {{"phoenix", url}}},
        {"an option before the address", true, {"gnome-moz-remote", "galeon"}, {{"gnome-moz-remote", "--newwin", url}}},
        {"galeon", true, {"galeon", "netscape"}, {{"galeon", url}}},
        {"the remote call fails: the second command", true, {"netscape", "konqueror"},
         {{"netscape", "-remote", "openURL(" + url + ",new-window)"}, {"netscape", url}}},
        {"konqueror", true, {"konqueror", "opera"}, {{"konqueror", url}}},
        {"quoted into an option", true, {"opera", "NetPositive"}, {{"opera", "-page=" + url}}},
        {"NetPositive", true, {"NetPositive", "links"}, {{"NetPositive", url}}},
        {"a text browser in a terminal window", true, {"links", "lynx", "xterm"},
         {{"xterm", "-T", "Web Browser", "-e", "links", url}}},
        {"lynx in a terminal window", true, {"lynx", "xterm"}, {{"xterm", "-T", "Web Browser", "-e", "lynx", url}}},
        {"no display: only the text browsers", false, {"xdg-open", "x-www-browser", "mozilla", "links", "lynx"},
         {{"links", url}}},
        {"no display: lynx", false, {"xdg-open", "lynx"}, {{"lynx", url}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeStubs();
        for (const std::string& stub : c.stubs)
            addStub(stub);
        const ChildResult r = open(url, c.display);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(startedWords(c.started.size()), c.started);
        // With a display every browser is detached: a session of its own,
        // which it does not lead (so it can never take a terminal), and no
        // stream of the game's. Without one the text browser is the game's
        // own child in its session, on its streams.
        const auto [openerPid, openerSession] = opener();
        for (const Start& start : received()) {
            if (c.display) {
                EXPECT_NE(start.session, openerSession);
                EXPECT_NE(start.session, start.pid);
                EXPECT_EQ(start.streams, "nnn");
            } else {
                EXPECT_EQ(start.session, openerSession);
                EXPECT_EQ(start.parent, openerPid) << "no shell between them";
                EXPECT_EQ(start.streams.substr(1), "oo") << "the game's output and error";
            }
        }
    }
}

TEST_F(OpenURLTest, TheAddressIsOneArgumentExactlyAsGivenAndNoShellRuns)
{
    addStub("xdg-open");
    addStub("links");
    // Names a shell's globbing would match.
    dir.write("aXb", "");
    dir.write("passwd", "");
    const char* const addresses[] = {
        "http://x/*",
        "http://x/a?b[c]*",
        "http://x/pass*",
        "http://x/~root/x",
        "https://~root",
        "http://x/#frag &",
        "http://x/ --opt",
        "http://x/-",
        "http://x/'single' \"double\"",
        "http://x/$(touch made)",
        "http://x/`touch made`",
        "http://x/;touch made|touch made&touch made",
        "http://x/ a  b\tc ",
        "http://x/\ntouch made",
        "http://x/${HOME}$PATH\\n",
        "HTTPS://EXAMPLE.ORG/",
        "http://x",
    };
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        ::unlink(dir.file("received").c_str());
        // The text browser first: it has ended when the game has.
        std::string textOpener;
        for (bool display : {false, true}) {
            const ChildResult r = open(address, display);
            ASSERT_TRUE(r.exited);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, "");
            if (!display)
                textOpener = opener().first;
        }
        const std::vector<Start> started = received(2);
        ASSERT_EQ(started.size(), 2u);
        EXPECT_EQ(started[0].words, (std::vector<std::string>{"links", address}));
        EXPECT_EQ(started[1].words, (std::vector<std::string>{"xdg-open", address}));
        // The text browser's parent is the game's process itself: no shell
        // ran between them.
        EXPECT_EQ(started[0].parent, textOpener);
        EXPECT_FALSE(fileExists(dir.file("made")));
    }
}

TEST_F(OpenURLTest, AnythingButAWebAddressIsRefusedAndNothingStarts)
{
    for (const char* stub : {"xdg-open", "links"})
        addStub(stub);
    const char* const refused[] = {
        "",
        "/etc/pass*",
        "~root/x",
        "--opt",
        "-http://x/",
        " http://x/",
        "http://",
        "https://",
        "http:/x",
        "file:///etc/passwd",
        "ftp://x/",
        "javascript:alert(1)",
        "mailto:a@b",
    };
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        for (bool display : {true, false}) {
            const ChildResult r = open(address, display);
            ASSERT_TRUE(r.exited);
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_EQ(r.err, cantLaunch(address));
            EXPECT_FALSE(fileExists(dir.file("received")));
        }
    }
}

// The link ends the process with the code it is given: 0, or the code of
// a game that could not store what it held.
TEST_F(OpenURLTest, TheLinkEndsTheProcessWithTheCodeItIsGiven)
{
    addStub("xdg-open");
    for (int code : {0, HUnix::kExitNotStored}) {
        SCOPED_TRACE(code);
        std::remove(dir.file("received").c_str());
        const ChildResult r = open("http://x/", true, code);
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, code);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(received(1).size(), 1u) << "the launcher did not start";
    }
    const ChildResult none = open("http://x/", false, HUnix::kExitNotStored);
    EXPECT_EQ(none.exitCode, HUnix::kExitNotStored) << "a link that starts nothing";
}

TEST_F(OpenURLTest, NoBrowserSaysSoAndStillExits0)
{
    for (bool display : {true, false}) {
        SCOPED_TRACE(display);
        // No stub at all; without a display the desktop's launcher is no use.
        const ChildResult none = open("http://x/", display);
        ASSERT_TRUE(none.exited);
        EXPECT_EQ(none.exitCode, 0);
        EXPECT_EQ(none.err, cantLaunch("http://x/"));
    }
    addStub("xdg-open");
    const ChildResult r = open("http://x/", false);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, cantLaunch("http://x/"));
    EXPECT_FALSE(fileExists(dir.file("received")));
}

TEST_F(OpenURLTest, ABrowserThatCannotBeExecutedIsNoBrowser)
{
    // Found on the path (executable, a regular file) but not a program: a
    // shell would run it as a script; without one it does not start.
    dir.write("bin/links", "printf started > '" + dir.file("received") + "'\n");
    chmod(dir.file("bin/links").c_str(), 0755);
    const ChildResult r = open("http://x/", false);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, cantLaunch("http://x/"));
    EXPECT_FALSE(fileExists(dir.file("received")));

    // The terminal window of the text browser is missing: nothing starts.
    addStub("links");
    const ChildResult noTerminal = open("http://x/", true);
    EXPECT_EQ(noTerminal.err, cantLaunch("http://x/"));
    EXPECT_FALSE(fileExists(dir.file("received")));
}

} // namespace
