// Maths helpers and vectors.
#include "engine/core/HMath.h"
#include "engine/core/HVec2f.h"
#include "engine/core/HVec3f.h"
#include "engine/core/HVec4f.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HMath, InvSqrtWithinATenthOfAPercent)
{
    // The bound is relative to the exact value, 0.1% of it, so it scales from 0.01 up to a
    // million.
    for (float x : {0.01f, 0.25f, 1.0f, 2.0f, 4.0f, 10.0f, 12345.0f, 1e6f}) {
        const float exact = 1.0f / std::sqrt(x);
        EXPECT_NEAR(HMath::s_invSqrtf(x), exact, exact * 0.001f) << x;
    }
}

TEST(HMath, DegreeAngles)
{
    EXPECT_FLOAT_EQ(HMath::s_sin(90.0f), 1.0f);
    EXPECT_FLOAT_EQ(HMath::s_cos(0.0f), 1.0f);
    EXPECT_NEAR(HMath::s_sin(30.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(HMath::s_cos(180.0f), -1.0f, 1e-6f);
    // Exact equality here: 180 degrees must give the float 3.1415927, the same value that converts
    // back to 180.
    EXPECT_EQ(HMath::s_degreesToRadians(180.0f), 3.1415927f);
    EXPECT_FLOAT_EQ(HMath::s_radiansToDegrees(3.1415927f), 180.0f);
    EXPECT_FLOAT_EQ(HMath::s_sqrtf(2.25f), 1.5f);
}

} // namespace
