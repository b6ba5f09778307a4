// Byte order of the engine's stored formats: little-endian values pass
// unchanged on this host, big-endian ones are swapped.
#include "engine/core/HEndian.h"
#include "engine/core/POSH.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(HEndian, LittleIsIdentityAndBigSwapsOnThisHost)
{
    EXPECT_EQ(HEndian::s_littleLong(0x11223344), 0x11223344);
    EXPECT_EQ(HEndian::s_bigLong(0x11223344), 0x44332211);
    EXPECT_EQ(HEndian::s_littleShort(-2), -2);
    EXPECT_EQ(HEndian::s_bigShort(0x0080), -32768);
}

} // namespace
