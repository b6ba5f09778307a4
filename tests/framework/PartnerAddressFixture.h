// The fixture of the partner address's tests: a test game reading
// "config.txt" from memory, a home of its own for the registry, and the
// address the game falls back on.
#pragma once

#include "engine/core/HSystemRegistry.h"
#include "tests/support/DialogTestGame.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

const char kDefaultAddress[] = "http://www.moravel.example.org/";

class PartnerAddressTest : public ::testing::Test {
protected:
    PartnerAddressTest() : home("HOME", homeDir.path().c_str())
    {
        game.setReadFileSystem(&files);
        game.getCvarManager()->initCvarManager();
    }
    ~PartnerAddressTest() override { game.getCvarManager()->shutdownCvarManager(); }

    static void setRegistry(const char* company, const char* product, const char* value)
    {
        HSystemRegistry* registry = HSystemRegistry::s_getSystemRegistry();
        ASSERT_TRUE(registry->openRegistry(nullptr, company, product));
        ASSERT_TRUE(registry->setStringValue("partnerURL", value, static_cast<int>(std::string(value).size()) + 1));
        ASSERT_TRUE(registry->closeRegistry());
    }
    std::string find(const char* company = "Co", const char* product = "Game")
    {
        char out[1024];
        return game.m_findPartnerURL(kDefaultAddress, company, product, out, sizeof(out));
    }

    TempDir homeDir;
    ScopedEnv home;
    DialogTestGame game;
    MemoryFileSystem files;
};
