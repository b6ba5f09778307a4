// The partner address: the second line of "config.txt", of which only the
// first 1023 bytes are read, and the registry, which overrides it.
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

TEST_F(PartnerAddressTest, ConfigSecondLineNamesTheAddress)
{
    struct Case {
        const char* name;
        const char* config; // null: no "config.txt"
        const char* expected;
    };
    // The cases set the rules: the second line must start with exactly "partnerURL=", it may end
    // in CRLF, LF or the end of the file, the address stops at the first blank, and an empty
    // address, or one starting with a blank, falls back to the default.
    const Case cases[] = {
        {"valid", "Qinvar 1.0\r\npartnerURL=http://partner.example.com/games\r\n",
         "http://partner.example.com/games"},
        {"missing", nullptr, kDefaultAddress},
        {"one line", "partnerURL=http://first.example.com/\r\n", kDefaultAddress},
        {"LF only", "Qinvar\npartnerURL=http://lf.example.com/\n", "http://lf.example.com/"},
        {"no line end", "Qinvar\r\npartnerURL=http://end.example.com/", "http://end.example.com/"},
        {"wrong prefix", "Qinvar\r\nPartnerURL=http://case.example.com/\r\n", kDefaultAddress},
        {"other key", "Qinvar\r\nhomeURL=http://home.example.com/\r\n", kDefaultAddress},
        {"empty address", "Qinvar\r\npartnerURL=\r\n", kDefaultAddress},
        {"blank after the key", "Qinvar\r\npartnerURL= http://late.example.com/\r\n", kDefaultAddress},
        {"cut at a blank", "Qinvar\r\npartnerURL=http://a.example.com/x y\r\n", "http://a.example.com/x"},
        {"empty file", "", kDefaultAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file system for each case, so no earlier case's "config.txt" can be read.
        MemoryFileSystem local;
        game.setReadFileSystem(&local);
        if (c.config)
            local.add("config.txt", std::string(c.config));
        EXPECT_EQ(find(), c.expected);
        // Whatever the outcome, "config.txt" is closed again after reading.
        EXPECT_EQ(local.openFiles(), 0);
        // Restores the fixture's file system after each case.
        game.setReadFileSystem(&files);
    }
}

TEST_F(PartnerAddressTest, OnlyTheFirst1023BytesOfConfigAreRead)
{
    // The second line begins past what is read.
    files.add("config.txt", std::string(1030, 'x') + "\r\npartnerURL=http://far.example.com/\r\n");
    // The 1030 bytes plus CRLF put the second line at byte 1032, past the 1023 read.
    EXPECT_EQ(find(), kDefaultAddress);
    // An address that the limit cuts is not taken: its end is missing.
    files.add("config.txt", std::string(1000, 'x') + "\r\npartnerURL=http://near.example.com/long/path\r\n");
    EXPECT_EQ(find(), kDefaultAddress);
    // One that ends within the limit is.
    files.add("config.txt", std::string(900, 'x') + "\r\npartnerURL=http://near.example.com/\r\n" +
                                std::string(200, 'y'));
    EXPECT_EQ(find(), "http://near.example.com/");
}

TEST_F(PartnerAddressTest, TheRegistryOverridesConfig)
{
    files.add("config.txt", std::string("Qinvar\r\npartnerURL=http://config.example.com/\r\n"));
    setRegistry("Co", "Game", "http://registry.example.com/");
    EXPECT_EQ(find(), "http://registry.example.com/");
    // Another company's registry holds nothing.
    EXPECT_EQ(find("Other", "Game"), "http://config.example.com/");
    // An empty value names no address.
    setRegistry("Co", "Game", "");
    EXPECT_EQ(find(), "http://config.example.com/");
}

TEST_F(PartnerAddressTest, GetPartnerURLHasNoDefaultAndReadsTheRegistryOfTheConsoleVariables)
{
    // With no "config.txt" the result is empty; unlike m_findPartnerURL there is no default.
    EXPECT_STREQ(game.getPartnerURL(), "");
    files.add("config.txt", std::string("Qinvar\r\npartnerURL=http://config.example.com/\r\n"));
    EXPECT_STREQ(game.getPartnerURL(), "http://config.example.com/");

    setRegistry("Maker", "Tiles", "http://registry.example.com/");
    // Without the console variables the registry is not asked.
    EXPECT_STREQ(game.getPartnerURL(), "http://config.example.com/");
    // Only once the companyName and productName variables name Maker and Tiles is that registry
    // key read.
    game.getCvarManager()->addVariable("companyName", "Maker", 0);
    game.getCvarManager()->addVariable("productName", "Tiles", 0);
    EXPECT_STREQ(game.getPartnerURL(), "http://registry.example.com/");
}

TEST_F(PartnerAddressTest, ABlankSecondLineKeepsGetPartnerURLEmpty)
{
    // A second line that is present but empty still yields no address.
    files.add("config.txt", std::string("Qinvar\r\n\r\n"));
    EXPECT_STREQ(game.getPartnerURL(), "");
}

} // namespace
