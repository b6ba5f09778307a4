// Collision maps loaded by the framework: named entries in order, stopping at
// the first failure.
#include "tests/support/ImageDisplayDevice.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestGame.h"
#include "tests/support/ZipBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records each file name it is asked to load, adding " (no files)" when no file system is passed,
// and returns the result it was built with.
class FakeMap : public MVCollisionMap {
public:
    explicit FakeMap(bool ok) : m_bOk(ok) {}
    bool loadCollisionMap(HFileSystem* files, const char* fileName) override
    {
        loads.push_back(std::string(fileName) + (files ? "" : " (no files)"));
        return m_bOk;
    }
    std::vector<std::string> loads;

private:
    bool m_bOk;
};

TEST(CollisionMapTest, LoadsNamedEntriesInOrderAndStopsAtAFailure)
{
    TestGame game;
    FakeMap a(true), b(false), c(true);
    // The entry without a file name is passed over. b fails, so the entry after it is never loaded
    // and c records nothing. a's record shows that the game passed no file system.
    MVCollisionMapInfo maps[4] = {{&a, "a.map"}, {&c, nullptr}, {&b, "b.map"}, {&c, "c.map"}};
    EXPECT_FALSE(game.m_loadCollisionMaps(maps, 4));
    EXPECT_EQ(a.loads, (std::vector<std::string>{"a.map (no files)"}));
    EXPECT_EQ(b.loads.size(), 1u);
    EXPECT_TRUE(c.loads.empty());
    // With a count of 2 only a and the unnamed entry are visited, so the call succeeds. A null
    // table succeeds whatever its count.
    EXPECT_TRUE(game.m_loadCollisionMaps(maps, 2));
    EXPECT_TRUE(game.m_loadCollisionMaps(nullptr, 3));
}

} // namespace
