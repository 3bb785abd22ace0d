// The exact overlap test of zone pairs decides as Bullet's narrow phase does
// (a manifold point at distance zero or less) for the shapes the engine
// builds: boxes with the engine's small margin, spheres and capsules along
// each axis, at random poses; cases within a hair of touching are left out.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "engine/physics/zone_overlap.h"

namespace {

using eng::physics_detail::ShapesOverlap;
using eng::physics_detail::ZoneTestable;

std::unique_ptr<btCollisionShape> RandomShape(std::mt19937& rng) {
    std::uniform_real_distribution<float> size(0.1f, 2.0f);
    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
        case 0: return std::make_unique<btSphereShape>(size(rng));
        case 1: return std::make_unique<btCapsuleShape>(size(rng) * 0.5f, size(rng));
        case 2: return std::make_unique<btCapsuleShapeX>(size(rng) * 0.5f, size(rng));
        case 3: return std::make_unique<btCapsuleShapeZ>(size(rng) * 0.5f, size(rng));
        default: {
            const btVector3 h(size(rng), size(rng), size(rng));
            auto box = std::make_unique<btBoxShape>(h);
            // As the engine builds boxes: a margin of a tenth of the least half extent, at most 0.01.
            box->setMargin(std::clamp(std::min({h.x(), h.y(), h.z()}) * 0.1f, 0.0001f, 0.01f));
            return box;
        }
    }
}

btTransform RandomPose(std::mt19937& rng, bool turned) {
    std::uniform_real_distribution<float> at(-2.0f, 2.0f), angle(-3.14159f, 3.14159f);
    btQuaternion q = btQuaternion::getIdentity();
    if (turned) q.setEuler(angle(rng), angle(rng), angle(rng));
    return btTransform(q, btVector3(at(rng), at(rng), at(rng)));
}

// Bullet's own answer: the least manifold distance after a collision pass
// (or +infinity when no point was made).
float BulletDistance(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                     const btTransform& tb) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btCollisionObject oa, ob;
    oa.setCollisionShape(const_cast<btCollisionShape*>(a));
    ob.setCollisionShape(const_cast<btCollisionShape*>(b));
    oa.setWorldTransform(ta);
    ob.setWorldTransform(tb);
    world.addCollisionObject(&oa);
    world.addCollisionObject(&ob);
    world.performDiscreteCollisionDetection();
    float least = std::numeric_limits<float>::infinity();
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) least = std::min(least, m->getContactPoint(j).getDistance());
    }
    world.removeCollisionObject(&ob);
    world.removeCollisionObject(&oa);
    return least;
}

TEST(ZoneOverlapTest, AgreesWithBulletsNarrowPhase) {
    std::mt19937 rng(17);
    int overlapping = 0, apart = 0, compared = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto a = RandomShape(rng);
        const auto b = RandomShape(rng);
        const bool turned = i % 2 == 1;
        const btTransform ta = RandomPose(rng, turned), tb = RandomPose(rng, turned);
        ASSERT_TRUE(ZoneTestable(a.get()) && ZoneTestable(b.get()));
        const float d = BulletDistance(a.get(), ta, b.get(), tb);
        if (std::fabs(d) < 2e-3f) continue;  // touching within Bullet's tolerance
        ++compared;
        const bool expected = d <= 0.0f;
        (expected ? overlapping : apart) += 1;
        EXPECT_EQ(ShapesOverlap(a.get(), ta, b.get(), tb), expected)
            << "case " << i << ": shapes " << a->getName() << " and " << b->getName() << ", Bullet distance " << d;
        // The test is symmetric.
        EXPECT_EQ(ShapesOverlap(b.get(), tb, a.get(), ta), expected) << "case " << i << " swapped";
    }
    // Both answers were well represented.
    EXPECT_GT(overlapping, compared / 5);
    EXPECT_GT(apart, compared / 5);
}

TEST(ZoneOverlapTest, MeshesAndScaledShapesAreLeftToBullet) {
    btSphereShape sphere(1.0f);
    EXPECT_TRUE(ZoneTestable(&sphere));
    sphere.setLocalScaling(btVector3(2, 2, 2));
    EXPECT_FALSE(ZoneTestable(&sphere));
    btConvexHullShape hull;
    EXPECT_FALSE(ZoneTestable(&hull));
    EXPECT_FALSE(ZoneTestable(nullptr));
}

}  // namespace
