// The built-in round sprite: a white disc with a smooth, transparent edge.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/data/resources.h"
#include "engine/media/texture.h"
#include "media_fixture.h"

namespace {

using eng::Sprite;
using eng::Texture2D;
using media_test::MediaTest;

class CircleSpriteTest : public MediaTest {};

TEST_F(CircleSpriteTest, IsOneSharedSpriteOverTheWholeCircleTexture) {
    Sprite* sprite = eng::Resources::Load<Sprite>("builtin/Circle");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(Sprite::Circle(), sprite);
    Texture2D* texture = eng::Resources::Load<Texture2D>("builtin/CircleTexture");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(texture->width(), Sprite::kCircleSize);
    EXPECT_EQ(texture->height(), Sprite::kCircleSize);
    ASSERT_EQ(texture->pixels().size(), std::size_t(Sprite::kCircleSize) * Sprite::kCircleSize * 4);
    EXPECT_EQ(sprite->textureRect(), eng::Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->pivot(), eng::Vector2(0.5f, 0.5f));
    EXPECT_EQ(eng::Resources::PathOf(*sprite), "builtin/Circle");
}

TEST_F(CircleSpriteTest, IsAWhiteDiscWithAlphaOnlyInsideAndASmoothEdge) {
    const Texture2D* t = eng::Resources::Load<Texture2D>("builtin/CircleTexture");
    ASSERT_NE(t, nullptr);
    const int n = t->width();
    ASSERT_GT(n, 16);
    const int last = n - 1, mid = n / 2;

    // Corners and the middle of each side are clear, the centre is solid,
    // so the disc fills its rectangle without spilling over (also when the
    // texture is sampled with wrapping at its border).
    for (auto [x, y] :
         {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}, {0, mid}, {last, mid}, {mid, 0}, {mid, last}})
        EXPECT_EQ(t->GetPixel(x, y).a, 0.0f) << "(" << x << ", " << y << ")";
    for (auto [x, y] : {std::pair{mid, mid}, {mid - 1, mid - 1}, {mid, n / 8}, {n / 8, mid}})
        EXPECT_EQ(t->GetPixel(x, y).a, 1.0f) << "(" << x << ", " << y << ")";

    // White everywhere, so the image's tint is the colour even at the edge;
    // the shape is round (its covered area is that of the disc) and symmetric.
    double area = 0;
    int partial = 0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const eng::Color c = t->GetPixel(x, y);
            ASSERT_EQ(c.r, 1.0f);
            ASSERT_EQ(c.g, 1.0f);
            ASSERT_EQ(c.b, 1.0f);
            ASSERT_EQ(c.a, t->GetPixel(last - x, y).a) << "mirrored left to right at (" << x << ", " << y << ")";
            ASSERT_EQ(c.a, t->GetPixel(y, x).a) << "mirrored on the diagonal at (" << x << ", " << y << ")";
            area += c.a;
            if (c.a > 0 && c.a < 1) ++partial;
        }
    }
    const double radius = n / 2.0 - 1.0;
    EXPECT_NEAR(area, M_PI * radius * radius, 0.01 * M_PI * radius * radius);
    // Anti-aliased: a ring of in-between pixels along the whole edge (about
    // its circumference), not a hard cut.
    EXPECT_GT(partial, 2.0 * M_PI * radius * 0.7);
    EXPECT_LT(partial, 2.0 * M_PI * radius * 2.5);

    // Along a radius, alpha falls from the centre to the edge and never rises.
    float previous = 1.0f;
    for (int x = mid; x < n; ++x) {
        const float a = t->GetPixel(x, mid).a;
        EXPECT_LE(a, previous) << "x " << x;
        previous = a;
    }
}

}  // namespace
