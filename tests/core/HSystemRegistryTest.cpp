// The process's one registry object, opened on a temporary home.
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

// Checks that the static accessor gives back one object on every call, and that this object saves
// to the per-user file under HOME.
TEST(HSystemRegistry, OneObjectForTheProcess)
{
    TempDir home;
    // HOME points at the temporary folder, so the registry's folder and file are made there and
    // not in the real home.
    ScopedEnv env("HOME", home.path().c_str());
    HSystemRegistry* reg = HSystemRegistry::s_getSystemRegistry();
    ASSERT_NE(reg, nullptr);
    // A second call returns the same pointer, so the process has one registry object.
    EXPECT_EQ(HSystemRegistry::s_getSystemRegistry(), reg);
    ASSERT_TRUE(reg->openRegistry(nullptr, kCompany, kProduct));
    ASSERT_TRUE(reg->setU32Value("Fullscreen", 1));
    // Closed before the directory goes, so the close at process exit finds
    // nothing to write.
    ASSERT_TRUE(reg->closeRegistry());
    // The file holds one record: the key, then the value 1 as four bytes, lowest byte first.
    EXPECT_EQ(readFileBytes(home.file(".moravel/registry_Acme_Tiles")), record("Fullscreen", std::string("\1\0\0\0", 4)));
}

} // namespace
