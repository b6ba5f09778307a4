// The two- and four-component vectors: lengths, normalising and arithmetic.
#include "engine/core/HMath.h"
#include "engine/core/HVec2f.h"
#include "engine/core/HVec3f.h"
#include "engine/core/HVec4f.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(HVec, LengthsAndNormalising)
{
    // A 3-4-5 triangle gives length 5, and the dot product is 1*3 + 2*4 = 11.
    EXPECT_FLOAT_EQ((HVec2f{3, 4}).length(), 5.0f);
    EXPECT_FLOAT_EQ((HVec2f{1, 2}).dot({3, 4}), 11.0f);

    HVec3f v{0, 3, 4};
    v.normalize();
    EXPECT_TRUE(v.eq({0, 0.6f, 0.8f}, 1e-6f));
    HVec3f zero{0, 0, 0};
    HVec3f out{7, 7, 7};
    zero.normalize(&out);
    EXPECT_TRUE(out.eq({7, 7, 7})) << "the zero vector leaves out untouched";

    HVec4f q{0, 0, 0, 0};
    // HVec4f::normalize returns the length it divided by: 0 for the zero vector, and 2 for {2, 0,
    // 0, 0}, which becomes {1, 0, 0, 0}.
    EXPECT_EQ(q.normalize(), 0.0f);
    HVec4f p{2, 0, 0, 0};
    EXPECT_FLOAT_EQ(p.normalize(), 2.0f);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    HVec4f d;
    // {5,5,5,5} - {1,2,3,4} is {4,3,2,1}, stored in d. The one-argument sub then subtracts in
    // place, so x goes from 4 to 4 - 1 = 3.
    HVec4f{5, 5, 5, 5}.sub({1, 2, 3, 4}, &d);
    EXPECT_EQ(d.w, 1.0f);
    d.sub({1, 1, 1, 1});
    EXPECT_EQ(d.x, 3.0f);
}

} // namespace
