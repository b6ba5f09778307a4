// Opening the partner address: the browser started with it in a child process,
// the address intact, nothing in it run as a command, and nothing opened for
// what is no web address.
#include "framework/HPuzzleGame.h"

#include "engine/core/HSystemRegistry.h"
#include "tests/framework/PartnerAddressFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DialogTestGame.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TempDir.h"
#include "ui/MVDialog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class PartnerSiteTest : public PartnerAddressTest {
protected:
    PartnerSiteTest()
    {
        // Stub browsers, the only programs on the search path: each writes
        // its name and then its arguments, one a line.
        const std::string args = work.file("browser-args");
        for (const char* name : {"links", "lynx"}) {
            const std::string path = stubs.write(name, std::string("#!/bin/sh\n{ printf '%s\\n' '") + name +
                                                          "'; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" +
                                                          args + "'\n");
            ::chmod(path.c_str(), 0755);
        }
    }
    // Runs the call in a child process with the stubs first on the path, no
    // display, and the work directory as the current directory.
    ChildResult open(const std::function<void(DialogTestGame&)>& call)
    {
        return runInChild([&] {
            ::setenv("PATH", stubs.path().c_str(), 1);
            ::unsetenv("DISPLAY");
            if (::chdir(work.path().c_str()) != 0)
                _exit(90);
            call(game);
            _exit(91); // the call returned
        });
    }
    std::vector<std::string> browserLines()
    {
        std::vector<std::string> lines;
        std::string text = readFileBytes(work.file("browser-args"));
        size_t start = 0;
        for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(text.substr(start, nl - start));
        return lines;
    }

    TempDir stubs;
    TempDir work;
};

TEST_F(PartnerSiteTest, TheAddressReachesTheBrowserIntact)
{
    files.add("config.txt", std::string("Qinvar\r\npartnerURL=http://partner.example.com/games?id=42\r\n"));
    const ChildResult r = open([](DialogTestGame& g) { g.goToPartnerSite(kDefaultAddress, "Co", "Game"); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(browserLines(), (std::vector<std::string>{"links", "http://partner.example.com/games?id=42"}));
}

TEST_F(PartnerSiteTest, TheDefaultAddressIsOpenedWithoutConfigOrRegistry)
{
    const ChildResult r = open([](DialogTestGame& g) { g.goToPartnerSite(kDefaultAddress, "Co", "Game"); });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(browserLines(), (std::vector<std::string>{"links", kDefaultAddress}));
}

TEST_F(PartnerSiteTest, NothingInTheAddressRunsAsACommand)
{
    const std::string hostile =
        "http://evil.example.com/$(touch${IFS}pwned1)`touch${IFS}pwned2`;touch${IFS}pwned3|touch${IFS}pwned4&x'\"";
    files.add("config.txt", "Qinvar\r\npartnerURL=" + hostile + "\r\n");
    const ChildResult r = open([](DialogTestGame& g) { g.goToPartnerSite(kDefaultAddress, "Co", "Game"); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    // One argument, the address exactly as the configuration names it, and
    // nothing else started.
    EXPECT_EQ(browserLines(), (std::vector<std::string>{"links", hostile}));
    for (const char* file : {"pwned1", "pwned2", "pwned3", "pwned4"})
        EXPECT_FALSE(fileExists(work.file(file))) << file;
}

TEST_F(PartnerSiteTest, AnAddressThatIsNoWebAddressOpensNothing)
{
    for (const char* address : {"file:///etc/passwd", "--help", "~/x"}) {
        SCOPED_TRACE(address);
        setRegistry("Co", "Game", address);
        const ChildResult r = open([](DialogTestGame& g) { g.goToPartnerSite(kDefaultAddress, "Co", "Game"); });
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, std::string("You should be looking at [") + address + "],\n but we can't launch a browser.\n");
        EXPECT_TRUE(browserLines().empty());
    }
}

TEST_F(PartnerSiteTest, HomePageOpensItsAddressAndNullDoesNothing)
{
    ChildResult r = open([](DialogTestGame& g) { g.m_gotoHomePage("http://home.example.com/"); });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(browserLines(), (std::vector<std::string>{"links", "http://home.example.com/"}));

    r = open([](DialogTestGame& g) { g.m_gotoHomePage(nullptr); });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 91);
}

} // namespace
