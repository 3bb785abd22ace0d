/*
 * Checks the 3D box and the 2D rectangle against corners worked out by hand. Their edge rules are
 * opposite: the box counts its faces as inside and touching as intersecting, while the rectangle
 * leaves out its max edges and does not count touching as overlap.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"

using namespace eng;
using eng::testing_util::Near;

TEST(Bounds, GrowsContainsAndIntersects) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(Near(b.min(), {-1, -1, -1}));
    EXPECT_TRUE(Near(b.max(), {1, 1, 1}));
    EXPECT_TRUE(b.Contains({1, 1, 1})) << "faces are inside";
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));

    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_TRUE(Near(b.min(), {-1, -1, -1}));
    EXPECT_TRUE(Near(b.max(), {3, 1, 1}));
    EXPECT_TRUE(Near(b.center, {1, 0, 0}));
    // Centre -5 with height 1 reaches down to -5 - 0.5 = -5.5; x and z stay put because the added
    // box lies within them.
    b.Encapsulate(Bounds({0, -5, 0}, {1, 1, 1}));
    EXPECT_TRUE(Near(b.min(), {-1, -5.5f, -1}));

    Bounds c;
    c.SetMinMax({0, 0, 0}, {4, 2, 6});
    EXPECT_TRUE(Near(c.size(), {4, 2, 6}));
    // Expand adds to the full size, not to each side.
    c.Expand(2);
    EXPECT_TRUE(Near(c.size(), {6, 4, 8}));

    const Bounds unit({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(unit.Intersects(Bounds({2, 0, 0}, {2, 2, 2}))) << "touching counts";
    // The second box starts at 2.1 - 1 = 1.1, just past the face at 1.
    EXPECT_FALSE(unit.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
    EXPECT_TRUE(Near(unit.ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1}));
    EXPECT_TRUE(Near(unit.ClosestPoint({0.2f, 0.3f, 0.4f}), {0.2f, 0.3f, 0.4f}));
}

TEST(Rect, ContainsIsHalfOpenAndOverlapsIgnoresTouching) {
    const Rect r(10, 20, 30, 40);
    EXPECT_EQ(r.xMax(), 40.0f);
    EXPECT_EQ(r.yMax(), 60.0f);
    EXPECT_EQ(r.center(), (Vector2{25, 40}));
    EXPECT_EQ(Rect::MinMaxRect(10, 20, 40, 60), r);
    EXPECT_TRUE(r.Contains({10, 20}));
    EXPECT_FALSE(r.Contains({40, 30}));
    EXPECT_FALSE(r.Contains({9.9f, 30}));
    EXPECT_TRUE(r.Overlaps(Rect(39, 59, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(40, 20, 5, 5)));
}
