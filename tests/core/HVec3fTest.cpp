// The three-component vector: comparison within an epsilon, its indices, and
// boxes.
#include "engine/core/HMath.h"
#include "engine/core/HVec2f.h"
#include "engine/core/HVec3f.h"
#include "engine/core/HVec4f.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HVec3f, EqWithEpsilonIsInclusive)
{
    const HVec3f a{1, 2, 3};
    // 1.5 - 1 = 0.5 equals the epsilon and still counts as equal; at 0.25 it does not.
    EXPECT_TRUE(a.eq({1.5f, 2, 3}, 0.5f));
    EXPECT_FALSE(a.eq({1.5f, 2, 3}, 0.25f));
    // With an epsilon of 0, only exact equality passes.
    EXPECT_TRUE(a.eq({1, 2, 3}, 0.0f));
    EXPECT_FALSE(a.eq({1, 2, 3.0001f}, 0.0f));
}

TEST(HVec3f, OutOfRangeIndexAlertsAndYieldsX)
{
    HVec3f v{1, 2, 3};
    EXPECT_EQ(v[2], 3.0f);
    testing::internal::CaptureStdout();
    // Out of range, the writable index returns x itself and the const one returns 0; both print
    // the alert to standard output.
    float& r = v[3];
    const float c = static_cast<const HVec3f&>(v)[3];
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(&r, &v.x);
    EXPECT_EQ(c, 0.0f);
    EXPECT_NE(out.find("Out of bound vector operator, Vec3"), std::string::npos);
}

TEST(HVec3f, BoxCorners)
{
    const HVec3f minMax[2] = {{0, 0, 0}, {1, 2, 3}};
    HVec3f c[8];
    // Corner i takes x from the max when bit 0 of i is set, y when bit 1 is, and z when bit 2 is:
    // corner 5 (binary 101) is {1, 0, 3}.
    HVec3f::s_getAABB(minMax, c, 0);
    const HVec3f expected[8] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0},
                                {0, 0, 3}, {1, 0, 3}, {0, 2, 3}, {1, 2, 3}};
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(c[i].eq(expected[i])) << i;
}

} // namespace
