// What the rope solver and the navigation builder read: world shapes,
// nearest surface points, sphere contacts and triangles.
#include "engine/media/mesh.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

// Checks the geometry that colliders hand out directly: nearest surface points, sphere contacts,
// world shapes and triangles. A table covers single points on simple shapes, then larger scenes
// test contact order, triangle winding and a collider with no mesh. The surface point query also
// serves as the reference for judging which way triangles face. Distances are signed, negative
// inside a shape, and normals point out of the collider.
struct SurfaceCase {
    const char* name;
    int shape;  // 0 box 2x2x2 at origin, 1 sphere r 1, 2 capsule r 0.5 h 3 (y), 3 box scaled by 2
    Vector3 query;
    Vector3 point, normal;
    float distance;
};

class Surfaces : public PhysicsTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(Surfaces, ClosestPointAndNormal) {
    const SurfaceCase& c = GetParam();
    Collider* col = nullptr;
    switch (c.shape) {
        case 0: col = &Box("X", Vector3::Zero(), {2, 2, 2}); break;
        case 1: col = &Sphere("X", Vector3::Zero(), 1.0f); break;
        case 2: {
            auto& cap = Make("X", Vector3::Zero())->AddComponent<CapsuleCollider>();
            cap.radius = 0.5f;
            cap.height = 3.0f;
            col = &cap;
            break;
        }
        case 3: {
            // Size 1 scaled by 2 has to act like a box of size 2, with its face at 1 and distances
            // in world units.
            auto& b = Box("X", Vector3::Zero(), {1, 1, 1});
            b.transform().SetLocalScale({2, 2, 2});
            col = &b;
            break;
        }
    }
    SurfacePoint sp;
    // No step has run since the collider was built, so the answer must come from its present
    // fields and transform.
    ASSERT_TRUE(col->ClosestPointAndNormal(c.query, sp)) << c.name;
    EXPECT_LT((sp.point - c.point).magnitude(), 1e-4f) << c.name;
    EXPECT_LT((sp.normal - c.normal).magnitude(), 1e-4f) << c.name;
    EXPECT_NEAR(sp.distance, c.distance, 1e-4f) << c.name;
}

// From inside, the nearest face wins: at x = 0.8 the +x face is 0.2 away and the others at least
// 0.9, giving -0.2. Beyond an edge the normal follows the line to the query and not a face: from
// (1, 1, 1) to (2, 2, 1) it is (1, 1, 0) made unit length, at distance 1.414.
INSTANTIATE_TEST_SUITE_P(
    Table, Surfaces,
    ::testing::Values(SurfaceCase{"box above", 0, {0.5f, 3, 0}, {0.5f, 1, 0}, {0, 1, 0}, 2.0f},
                      SurfaceCase{"box inside near +x", 0, {0.8f, 0.1f, 0}, {1, 0.1f, 0}, {1, 0, 0}, -0.2f},
                      SurfaceCase{"box corner", 0, {2, 2, 1}, {1, 1, 1}, {0.70710677f, 0.70710677f, 0}, 1.4142135f},
                      SurfaceCase{"sphere", 1, {0, 0, -3}, {0, 0, -1}, {0, 0, -1}, 2.0f},
                      SurfaceCase{"sphere inside", 1, {0.5f, 0, 0}, {1, 0, 0}, {1, 0, 0}, -0.5f},
                      SurfaceCase{"capsule side", 2, {2, 0.5f, 0}, {0.5f, 0.5f, 0}, {1, 0, 0}, 1.5f},
                      SurfaceCase{"capsule end", 2, {0, 4, 0}, {0, 1.5f, 0}, {0, 1, 0}, 2.5f},
                      SurfaceCase{"scaled box", 3, {0, 0, 3}, {0, 0, 1}, {0, 0, 1}, 2.0f}));

TEST_F(PhysicsTest, SphereContactsGiveGapAndNormalInJoinOrder) {
    Ground();
    Box("Wall", {2, 1, 0}, {1, 2, 4});
    Box("Far", {20, 1, 0}, {1, 1, 1});
    Sphere("Zone", {0, 0.2f, 0}, 1.0f).SetIsTrigger(true);
    PhysicsWorld& world = PhysicsWorld::Current();
    SphereContact out[4];
    // The sphere's centre is 0.3 above the ground and 0.3 from the wall face at x = 1.5. Less the
    // radius of 0.25, both gaps are 0.05, within the reach of 0.1 passed in.
    const int n = world.SphereContacts({1.2f, 0.3f, 0}, 0.25f, 0.1f, out);
    ASSERT_EQ(n, 2);  // the trigger is skipped by default
    // The two gaps are equal, so distance cannot settle the order; the ground comes first because
    // it was made first.
    EXPECT_EQ(out[0].collider->objectName(), "Ground");
    EXPECT_NEAR(out[0].distance, 0.05f, 1e-5f);
    EXPECT_LT((out[0].normal - Vector3::Up()).magnitude(), 1e-5f);
    EXPECT_EQ(out[1].collider->objectName(), "Wall");
    EXPECT_NEAR(out[1].distance, 0.05f, 1e-5f);
    EXPECT_LT((out[1].normal - Vector3::Left()).magnitude(), 1e-5f);
    // With room for one contact, the second is dropped and the count is what was written, not what
    // was found.
    EXPECT_EQ(world.SphereContacts({1.2f, 0.3f, 0}, 0.25f, 0.1f, std::span<SphereContact>(out, 1)), 1);
    // The zone's centre is about 1.204 away. Less both radii, 1 and 0.25, that leaves about
    // -0.046, an overlap, so it counts once triggers are let in.
    EXPECT_EQ(world.SphereContacts({1.2f, 0.3f, 0}, 0.25f, 0.1f, out, LayerMask::Everything(),
                                   QueryTriggerInteraction::Collide),
              3);

    int count = 0;
    // Ground, Wall and Far are visited and the zone is skipped, while the full list below still
    // includes it.
    world.ForEachCollider([&](Collider&) { ++count; }, LayerMask::Everything(), QueryTriggerInteraction::Ignore);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(world.colliders().size(), 4u);
}

TEST_F(PhysicsTest, AppendTrianglesGivesClosedOutwardSurfaces) {
    auto& box = Box("Box", {1, 2, 3}, {2, 4, 6});
    box.transform().SetRotation(Quaternion::Euler(10, 20, 30));
    auto& sphere = Sphere("Sphere", {-5, 0, 0}, 1.5f);
    auto& capsule = Make("Capsule", {0, 0, 8})->AddComponent<CapsuleCollider>();
    capsule.direction = 2;
    Mesh* cube = engine.CreateAsset<Mesh>();
    Mesh::BuildPrimitive(PrimitiveType::Cube, *cube);
    auto& mesh = Make("Mesh", {4, 0, 0})->AddComponent<MeshCollider>();
    mesh.sharedMesh = cube;
    mesh.transform().SetLocalScale({2, 2, 2});

    // The same checks run on a turned box, a sphere, a capsule and a scaled mesh, so the triangles
    // must come out in world space.
    for (Collider* c : std::vector<Collider*>{&box, &sphere, &capsule, &mesh}) {
        std::vector<Vector3> v{Vector3(99, 99, 99)};  // existing data stays, indices are offset
        std::vector<int> idx;
        c->AppendTriangles(v, idx);
        ASSERT_FALSE(idx.empty()) << c->objectName();
        ASSERT_EQ(idx.size() % 3, 0u);
        EXPECT_EQ(v[0], Vector3(99, 99, 99));
        const Bounds b = c->bounds();
        float area = 0;
        for (std::size_t i = 0; i < idx.size(); i += 3) {
            // One vertex was there before the call, so an index of 0 would mean that the offset
            // was left out.
            ASSERT_GE(idx[i], 1) << c->objectName();
            const Vector3 a = v[idx[i]], p = v[idx[i + 1]], q = v[idx[i + 2]];
            // The cross product follows the winding order, and its length is twice the triangle's
            // area.
            const Vector3 n = Vector3::Cross(p - a, q - a);
            area += n.magnitude() * 0.5f;
            const Vector3 centroid = (a + p + q) / 3.0f;
            // Outward: the surface point's own normal agrees.
            SurfacePoint sp;
            // The probe is moved 0.5 off the triangle along its winding normal. A triangle wound
            // the wrong way would send it into the shape, where the surface normal points against
            // n.
            ASSERT_TRUE(c->ClosestPointAndNormal(centroid + n.normalized() * 0.5f, sp));
            EXPECT_GT(Vector3::Dot(n, sp.normal), 0.0f) << c->objectName() << " triangle " << i / 3;
            // The bounds grow by 0.0005 on each side, so rounding in a vertex on the border does
            // not fail the test.
            EXPECT_TRUE(Bounds(b.center, b.size() + Vector3::One() * 1e-3f).Contains(a)) << c->objectName();
        }
        EXPECT_GT(area, 0.0f);
    }
    // Box: 12 triangles with the box's surface area.
    std::vector<Vector3> v;
    std::vector<int> idx;
    box.AppendTriangles(v, idx);
    // Six faces of two triangles with three indices each make 36.
    EXPECT_EQ(idx.size(), 36u);
    ColliderShape shape;
    ASSERT_TRUE(box.GetWorldShape(shape));
    // Half of the size (2, 4, 6), measured along the box's own axes, so the rotation does not
    // enlarge it as it does the bounds.
    EXPECT_LT((shape.halfExtents - Vector3(1, 2, 3)).magnitude(), 1e-5f);
    EXPECT_LT((shape.center - Vector3(1, 2, 3)).magnitude(), 1e-5f);
}

TEST_F(PhysicsTest, MeshColliderWithoutMeshHasNoShapeAndIsHarmless) {
    auto& mc = Make("Empty", Vector3::Zero())->AddComponent<MeshCollider>();
    ColliderShape shape;
    SurfacePoint sp;
    EXPECT_FALSE(mc.GetWorldShape(shape));
    EXPECT_FALSE(mc.ClosestPointAndNormal(Vector3::One(), sp));
    EXPECT_TRUE(Physics::OverlapSphere(Vector3::Zero(), 5.0f).empty());
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}));
    // Stepping with the shapeless collider in the scene must work too, and its bounds stay at size
    // zero afterwards.
    Steps(2);
    EXPECT_EQ(mc.bounds().size(), Vector3::Zero());
}

}  // namespace
}  // namespace physics_test
