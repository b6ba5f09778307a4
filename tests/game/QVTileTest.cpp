// Tile records and their screen geometry.
#include "game/QVTile.h"

#include <gtest/gtest.h>

namespace {

TEST(QVTile, ConstructedEmpty)
{
    const QVTile t;
    EXPECT_FALSE(t.present);
    EXPECT_FALSE(t.selected);
    EXPECT_EQ(t.matchGroup, -1);
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, 0);
    EXPECT_EQ(t.z, 0);
    EXPECT_EQ(t.face, 0);
    EXPECT_EQ(t.removedAt.getTime64(), 0u);
}

TEST(QVTile, ShadowsGrowTheTileUpAndRight)
{
    QVTile t;
    t.z = 1;
    HScreenRect r;
    t.getTileRectWithShadows(&r);
    // With both shadow sizes at 0 this is the plain tile rectangle: z 1 moves the tile 7 up from
    // 30 and 6 right, giving top 23 and right 176.
    EXPECT_EQ(r.top, 23) << "no shadow sizes set yet";
    EXPECT_EQ(r.right, 176);

    // The shadow sizes are static and shared by every tile. They go back to 0 right after the
    // call, before any expectation can fail and leave them set for later tests.
    QVTile::s_setShadowSizes(4, 5);
    t.getTileRectWithShadows(&r);
    QVTile::s_setShadowSizes(0, 0);
    EXPECT_EQ(r.left, 137);
    // The first size (4) raises the top and the second (5) widens the right; left and bottom stay
    // as in the plain rectangle.
    EXPECT_EQ(r.top, 23 - 4);
    EXPECT_EQ(r.right, 176 + 5);
    EXPECT_EQ(r.bottom, 78);
}

} // namespace
