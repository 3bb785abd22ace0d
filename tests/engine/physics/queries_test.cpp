// Ray, line, sphere-overlap and sphere-cast queries: distances, normals,
// layer masks, trigger options and the caller-buffer contract.
#include <cmath>
#include <functional>

#include "engine/media/mesh.h"
#include "physics_fixture.h"

#include "tests/support/alloc_counter.h"

namespace physics_test {
using alloc_test::CountAllocations;
namespace {

// Builds small scenes of boxes, spheres, capsules and meshes, asks the Physics queries about them,
// and compares hits, distances and names with values worked out by hand. A table of rays feeds one
// parameterized test, while the layer tests share five slabs and two helpers that turn results
// into short strings. The other tests cover degenerate input, caller buffers and scene changes
// made between queries. Many queries follow a change with no step in between, so they depend on
// the query itself bringing the world up to date. Trigger and sync options are set through
// Physics, so switching one affects the queries after it.
struct RayCase {
    const char* name;
    int shape;  // 0 box, 1 sphere, 2 capsule, 3 rotated box, 4 mesh quad
    Vector3 origin, direction;
    float distance;
    Vector3 normal;
};

class RaycastShapes : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

// The shape code picks the one collider in the scene, then a single ray gives the hit to compare.
// No step runs in between, so the ray must find a collider made, and fields set, just before it.
TEST_P(RaycastShapes, HitDistanceAndNormal) {
    const RayCase& c = GetParam();
    switch (c.shape) {
        case 0: Box("Target", Vector3::Zero(), {2.0f, 2.0f, 2.0f}); break;
        case 1: Sphere("Target", Vector3::Zero(), 1.5f); break;
        case 2: {
            auto& cap = Make("Target", Vector3::Zero())->AddComponent<CapsuleCollider>();
            cap.radius = 0.5f;
            cap.height = 3.0f;
            break;
        }
        case 3: {
            auto& box = Box("Target", Vector3::Zero(), {2.0f, 2.0f, 2.0f});
            // Turned by 45 degrees about y, the box shows a flat face, not an edge, to a ray along
            // the x-z diagonal.
            box.transform().SetRotation(Quaternion::Euler(0.0f, 45.0f, 0.0f));
            break;
        }
        case 4: {
            Mesh* quad = engine.CreateAsset<Mesh>();
            Mesh::BuildPrimitive(PrimitiveType::Plane, *quad);  // 10 x 10, facing +y
            // The quad lies at y = -1, so the table's ray from y = 3 straight down travels 4.
            auto& mc = Make("Target", {0.0f, -1.0f, 0.0f})->AddComponent<MeshCollider>();
            mc.sharedMesh = quad;
            break;
        }
    }
    RaycastHit hit;
    // A miss ends the test here, since the checks below read the hit.
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit)) << c.name;
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << c.name;
    EXPECT_NEAR(hit.normal.x, c.normal.x, 2e-3f) << c.name;
    EXPECT_NEAR(hit.normal.y, c.normal.y, 2e-3f) << c.name;
    EXPECT_NEAR(hit.normal.z, c.normal.z, 2e-3f) << c.name;
    // A row's direction need not have length one: {1, 0, 1} is about 1.414 long. Normalizing it
    // shows that distance counts world units, not multiples of the direction.
    EXPECT_LT((hit.point - (c.origin + c.direction.normalized() * c.distance)).magnitude(), 3e-3f) << c.name;
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.transform()->sceneObject().name(), "Target");
    // Shorter than the hit: nothing.
    EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, c.distance - 0.01f)) << c.name;
}

// The diagonal ray starts 3 * sqrt(2), about 4.243, from the centre of the turned box, whose face
// is 1 from that centre. The hit is therefore at about 3.243.
const float kDiag = 3.0f * std::sqrt(2.0f) - 1.0f;

// Expected distances are start to surface. The sphere of radius 1.5 is met from x = -6 after 4.5.
// The capsule of height 3 ends at y = 1.5, so the ray from y = 5 travels 3.5; at y = 0.5 its
// straight side is met from z = 4, also after 3.5.
INSTANTIATE_TEST_SUITE_P(
    Table, RaycastShapes,
    ::testing::Values(RayCase{"box front", 0, {0, 0, -5}, {0, 0, 1}, 4.0f, {0, 0, -1}},
                      RayCase{"box top", 0, {0.5f, 10, 0.5f}, {0, -1, 0}, 9.0f, {0, 1, 0}},
                      RayCase{"sphere side", 1, {-6, 0, 0}, {1, 0, 0}, 4.5f, {-1, 0, 0}},
                      RayCase{"capsule cap", 2, {0, 5, 0}, {0, -1, 0}, 3.5f, {0, 1, 0}},
                      RayCase{"capsule side", 2, {0, 0.5f, 4}, {0, 0, -1}, 3.5f, {0, 0, 1}},
                      RayCase{"rotated box face", 3, {-3, 0, -3}, {1, 0, 1}, kDiag, {-0.70710677f, 0, -0.70710677f}},
                      RayCase{"mesh plane", 4, {1, 3, 2}, {0, -1, 0}, 4.0f, {0, 1, 0}}),
    [](const ::testing::TestParamInfo<RayCase>& info) {
        std::string n = info.param.name;
        // Test names may hold only letters, digits and underscores, so "box front" becomes
        // "box_front". The cast is needed because isalnum is undefined for negative char values.
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(PhysicsTest, RaycastMissesAndDegenerateInput) {
    Box("Target", Vector3::Zero(), {2.0f, 2.0f, 2.0f});
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, -1}));  // pointing away
    // A zero direction cannot be normalized, so it has to count as a miss and not yield a hit with
    // NaN in it.
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, Vector3::Zero()));
    // The box is straight ahead here, so only the length limit can cause the miss; zero and
    // negative lengths both find nothing.
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 0.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, -1.0f));
    EXPECT_TRUE(Physics::Linecast({0, 0, -5}, {0, 0, 5}));
    // The segment stops at z = -1.1, just 0.1 short of the face at z = -1.
    EXPECT_FALSE(Physics::Linecast({0, 0, -5}, {0, 0, -1.1f}));
    EXPECT_FALSE(Physics::Linecast({0, 0, -5}, {0, 0, -5}));
}

// The colliders are made in the order far, near, middle, so neither creation order nor its reverse
// would pass for nearest first.
TEST_F(PhysicsTest, RaycastAllGivesEveryColliderNearestFirst) {
    Box("Far", {0, 0, 6}, Vector3::One());
    Box("Near", {0, 0, 2}, Vector3::One());
    Sphere("Middle", {0, 0, 4}, 0.5f);
    const auto hits = Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->objectName(), "Near");
    EXPECT_EQ(hits[1].collider->objectName(), "Middle");
    EXPECT_EQ(hits[2].collider->objectName(), "Far");
    // The sphere's centre is at 4 and its radius is 0.5, so its near side is at 3.5.
    EXPECT_NEAR(hits[1].distance, 3.5f, 2e-3f);
    RaycastHit two[2];
    // Three colliders lie on the ray but the array holds two. The count is what was written, and
    // the second slot must hold the second nearest, not whichever collider was found second.
    EXPECT_EQ(Physics::RaycastNonAlloc(Ray({0, 0, 0}, {0, 0, 1}), two), 2);
    EXPECT_EQ(two[1].collider->objectName(), "Middle");
}

// Colliders on layers 0, 2 (ignore ray cast), 8 and 9, one trigger on 8.
class LayerMasks : public PhysicsTest {
protected:
    // The slabs stand one behind another along +z, so a ray from the origin meets them in the
    // order made. Each name gives the layer after its letter, with T for the trigger.
    void SetUp() override {
        Box("L0", {0, 0, 1}, {4, 4, 0.2f}, 0);
        Box("L2", {0, 0, 2}, {4, 4, 0.2f}, 2);
        Box("L8", {0, 0, 3}, {4, 4, 0.2f}, 8);
        Box("T8", {0, 0, 4}, {4, 4, 0.2f}, 8).SetIsTrigger(true);
        Box("L9", {0, 0, 5}, {4, 4, 0.2f}, 9);
    }
    // Joins the names in the order the query returned them, so comparing strings checks order as
    // well as content. An empty result gives an empty string.
    std::string Names(const std::vector<Collider*>& cs) {
        std::string s;
        for (Collider* c : cs) s += (s.empty() ? "" : " ") + c->objectName();
        return s;
    }
    // Returns "-" on a miss, which no slab is called, so a miss and a hit fit in the same table
    // column.
    std::string FirstHit(LayerMask mask, QueryTriggerInteraction q) {
        RaycastHit hit;
        return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Mathf::Infinity, mask, q) ? hit.collider->objectName() : "-";
    }
};

TEST_F(LayerMasks, MaskAndTriggerOptionSelectColliders) {
    using Q = QueryTriggerInteraction;
    struct Case {
        unsigned mask;
        Q triggers;
        const char* overlap;
        const char* firstHit;
    };
    // The overlap sphere spans z = 0 to 6 and touches all five slabs, so only mask and trigger
    // option decide the result. The default ray cast mask drops L2. On layer 8 the first hit is L8
    // either way, because T8 stands behind it; the overlap column is what shows the trigger option
    // at work.
    const Case cases[] = {
        {Physics::kAllLayers, Q::UseGlobal, "L0 L2 L8 T8 L9", "L0"},
        {Physics::kDefaultRaycastLayers, Q::UseGlobal, "L0 L8 T8 L9", "L0"},
        {1u << 8, Q::UseGlobal, "L8 T8", "L8"},
        {1u << 8, Q::Ignore, "L8", "L8"},
        {(1u << 8) | (1u << 9), Q::Collide, "L8 T8 L9", "L8"},
        {1u << 2, Q::UseGlobal, "L2", "L2"},
        {1u << 9, Q::UseGlobal, "L9", "L9"},
        {0u, Q::Collide, "", "-"},
        {1u << 31, Q::Collide, "", "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 3}, 3.0f, c.mask, c.triggers)), c.overlap) << std::hex << c.mask;
        EXPECT_EQ(FirstHit(c.mask, c.triggers), c.firstHit) << std::hex << c.mask;
    }
    // The global option decides UseGlobal.
    Physics::SetQueriesHitTriggers(false);
    // With no trigger option passed, the query follows the global one, now off. The next line
    // passes Collide, which overrides it.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 3}, 3.0f, 1u << 8)), "L8");
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 3}, 3.0f, 1u << 8, Q::Collide)), "L8 T8");
    // Turns the global option back on so that it does not stay off for later queries.
    Physics::SetQueriesHitTriggers(true);
    // A layer changed at run time counts from the next query.
    SceneObject::Find("L9")->SetLayer(8);
    // L9 now matches the mask for layer 8, while T8 is dropped by Ignore. Layer 9 is left empty,
    // as the next check shows.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 3}, 3.0f, 1u << 8, Q::Ignore)), "L8 L9");
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 3}, 3.0f, 1u << 9)), "");
}

TEST_F(PhysicsTest, OverlapNonAllocFillsCallerArrayUpToItsSizeWithoutAllocating) {
    for (int i = 0; i < 5; ++i) Sphere("S" + std::to_string(i), {static_cast<float>(i), 0, 0}, 0.3f);
    Sphere("Far", {50, 0, 0}, 0.3f);
    // A marker address that no real collider has. It is only compared, never dereferenced, and a
    // slot that still holds it was not written.
    Collider* sentinel = reinterpret_cast<Collider*>(0x1);
    Collider* buffer[4] = {sentinel, sentinel, sentinel, sentinel};

    struct Case {
        int size;
        float radius;
        int expected;
    };
    // At radius 10 the five spheres S0 to S4 match and Far, at x = 50, does not, so sizes 2 and 4
    // cut the result short. At radius 0.5 only S0 is reached, since S1 begins at x = 0.7. A size
    // of 0 must write nothing.
    for (const Case& c :
         {Case{2, 10.0f, 2}, Case{4, 10.0f, 4}, Case{4, 0.5f, 1}, Case{1, 0.1f, 1}, Case{0, 10.0f, 0}}) {
        std::fill(std::begin(buffer), std::end(buffer), sentinel);
        const int n = Physics::OverlapSphereNonAlloc({0, 0, 0}, c.radius, buffer, c.size);
        EXPECT_EQ(n, c.expected) << c.size << " " << c.radius;
        for (int i = 0; i < n; ++i) EXPECT_EQ(buffer[i]->objectName(), "S" + std::to_string(i));
        // The max keeps the index from starting below zero if a query were to return a negative
        // count.
        for (int i = std::max(n, 0); i < 4; ++i) EXPECT_EQ(buffer[i], sentinel) << "slot " << i << " written";
    }

    // Steady state: the same query again allocates nothing, through either allocator.
    std::span<Collider*> span(buffer);
    // Run once before counting, so that storage the query may grow on first use is not charged to
    // the measured calls.
    Physics::OverlapSphereNonAlloc({0, 0, 0}, 10.0f, span);
    int total = 0;
    const long allocated = CountAllocations([&] {
        for (int i = 0; i < 10; ++i) total += Physics::OverlapSphereNonAlloc({0, 0, 0}, 10.0f, span);
    });
    // Ten calls that each fill the four slots give 40, which shows that the counted queries did
    // find colliders.
    EXPECT_EQ(total, 40);
    EXPECT_EQ(allocated, 0);
}

TEST_F(PhysicsTest, ZeroOrNegativeRadiusFindsNothing) {
    Sphere("S", Vector3::Zero(), 1.0f);
    Collider* buffer[2] = {};
    RaycastHit hit;
    // NaN compares false with everything, so a guard written as r <= 0 would let it through, while
    // !(r > 0) stops all three values.
    for (float r : {0.0f, -1.0f, std::nanf("")}) {
        EXPECT_TRUE(Physics::OverlapSphere(Vector3::Zero(), r).empty()) << r;
        EXPECT_EQ(Physics::OverlapSphereNonAlloc(Vector3::Zero(), r, buffer, 2), 0) << r;
        EXPECT_FALSE(Physics::CheckSphere(Vector3::Zero(), r)) << r;
        EXPECT_FALSE(Physics::SphereCast({0, 0, -5}, r, {0, 0, 1}, hit)) << r;
    }
    // A small positive radius at the same place does find the sphere, so the misses above come
    // from the radius alone.
    EXPECT_TRUE(Physics::CheckSphere(Vector3::Zero(), 0.1f));
}

TEST_F(PhysicsTest, SphereCastHitsFirstColliderNotTheOnesItStartsIn) {
    Box("Wall", {0, 0, 5}, {4, 4, 1});
    Sphere("Start", {0, 0, 0}, 0.5f);
    RaycastHit hit;
    // The cast begins exactly where Start is, with the same radius. Start must be passed over, or
    // it would be reported in place of the wall.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->objectName(), "Wall");
    EXPECT_NEAR(hit.distance, 4.0f, 5e-3f);  // sphere centre 0.5 before the face at 4.5
    EXPECT_NEAR(hit.point.z, 4.5f, 5e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The wall is met after 4, so a limit of 3 ends the cast before it.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 3.0f));
    // At x = 3 the cast sweeps x from 2.5 to 3.5, clear of the wall's edge at x = 2.
    EXPECT_FALSE(Physics::SphereCast({3, 0, 0}, 0.5f, {0, 0, 1}, hit));  // passes beside
}

TEST_F(PhysicsTest, MovingKinematicTransformMovesItsColliderForQueries) {
    SceneObject* o = Make("Kin", Vector3::Zero());
    o->AddComponent<Rigidbody>().SetIsKinematic(true);
    o->AddComponent<BoxCollider>();
    Steps(1);
    EXPECT_TRUE(Physics::CheckSphere(Vector3::Zero(), 0.1f));
    o->transform().SetPosition({10, 0, 0});
    // No step has run since the move, so the query itself has to carry the new transform into the
    // world.
    EXPECT_FALSE(Physics::CheckSphere(Vector3::Zero(), 0.1f));
    EXPECT_TRUE(Physics::CheckSphere({10, 0, 0}, 0.1f));
    // With automatic syncing off, queries see the last step until a sync.
    Physics::SetAutoSyncTransforms(false);
    o->transform().SetPosition({20, 0, 0});
    // The transform is already at x = 20, yet the query still finds the collider at 10 until the
    // explicit sync.
    EXPECT_TRUE(Physics::CheckSphere({10, 0, 0}, 0.1f));
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::CheckSphere({20, 0, 0}, 0.1f));
    Steps(1);
    EXPECT_FALSE(Physics::CheckSphere({10, 0, 0}, 0.1f));
}

TEST_F(PhysicsTest, ChildCollidersOfABodyAnswerQueriesWithTheirOwnLayer) {
    SceneObject* root = Make("Root", Vector3::Zero(), 3);
    root->AddComponent<Rigidbody>().SetIsKinematic(true);
    root->AddComponent<BoxCollider>();
    SceneObject* child = SceneObject::Create("Child", &root->transform());
    child->SetLayer(4);
    child->transform().SetLocalPosition({0, 0, 3});
    child->AddComponent<SphereCollider>();
    Steps(1);
    RaycastHit hit;
    // The ray comes down from z = 10 and would meet the child, at z = 3, before the root. The
    // masks pick them apart by the layer of each collider's own object, not the body's.
    ASSERT_TRUE(Physics::Raycast({0, 0, 10}, {0, 0, -1}, hit, 100.0f, 1u << 4));
    EXPECT_EQ(hit.collider->objectName(), "Child");
    // The child has no body of its own, so its hit reports the root's.
    EXPECT_EQ(hit.rigidbody(), root->GetComponent<Rigidbody>());
    ASSERT_TRUE(Physics::Raycast({0, 0, 10}, {0, 0, -1}, hit, 100.0f, 1u << 3));
    EXPECT_EQ(hit.collider->objectName(), "Root");
    // Turning the body moves the child with it.
    root->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // A turn of 90 degrees about y takes the child from (0, 0, 3) to (3, 0, 0). Both ends are
    // checked, so a copy left at the old place would show.
    EXPECT_TRUE(Physics::CheckSphere({3, 0, 0}, 0.1f, 1u << 4));
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 3}, 0.1f, 1u << 4));
}

// Queries skip the sync when nothing changed since the last one; every kind of
// change between two queries in one frame is still seen by the second.
TEST_F(PhysicsTest, QueriesBetweenStepsSeeEveryChangeMadeBeforeThem) {
    Ground();
    SceneObject* parent = Make("Parent", {0.0f, 0.0f, 0.0f});
    SceneObject* child = SceneObject::Create("Child", &parent->transform());
    child->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    auto& box = child->AddComponent<BoxCollider>();
    box.size = {0.5f, 0.5f, 0.5f};
    Steps(1);
    // The probe stays put while the box comes and goes. It reaches down to y = 0.7, and the check
    // below makes sure that the ground does not touch it.
    const Vector3 probe{3.0f, 1.0f, 0.0f};
    auto seen = [&](LayerMask mask = LayerMask::Everything(),
                    QueryTriggerInteraction t = QueryTriggerInteraction::Collide) {
        return Physics::CheckSphere(probe, 0.3f, mask, t);
    };
    ASSERT_FALSE(seen());
    // The cases run in order and build on one another: each starts from the state the last one
    // left, so moving or removing one changes what those after it expect. Scaling the parent by
    // 0.1 drops the child to y = 0.1, below the probe. Passing false to SetParent keeps the local
    // position, so under the root the box lands at (0, 1, 0), away from the probe.
    const struct {
        const char* change;
        std::function<void()> apply;
        bool expected;
    } cases[] = {
        {"parent moved",
         [&] {
             parent->transform().SetPosition({3.0f, 0.0f, 0.0f});
         },
         true},
        {"child moved locally",
         [&] {
             child->transform().SetLocalPosition({0.0f, 3.0f, 0.0f});
         },
         false},
        {"child moved back",
         [&] {
             child->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
         },
         true},
        {"became a trigger (queries skip triggers)", [&] { box.SetIsTrigger(true); }, false},
        {"solid again", [&] { box.SetIsTrigger(false); }, true},
        {"disabled", [&] { box.SetEnabled(false); }, false},
        {"enabled", [&] { box.SetEnabled(true); }, true},
        {"parent scaled down",
         [&] {
             parent->transform().SetLocalScale({0.1f, 0.1f, 0.1f});
         },
         false},
        {"parent scaled back",
         [&] {
             parent->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
         },
         true},
        {"reparented to the root", [&] { child->transform().SetParent(nullptr, false); }, false},
        {"reparented back", [&] { child->transform().SetParent(&parent->transform(), false); }, true},
    };
    for (const auto& c : cases) {
        // No step runs inside this loop, so a change that the sync overlooked would show as a
        // stale answer.
        c.apply();
        EXPECT_EQ(seen(LayerMask::Everything(), QueryTriggerInteraction::Ignore), c.expected) << c.change;
    }
    // The object's layer is read by a query's mask.
    child->SetLayer(7);
    EXPECT_FALSE(seen(LayerMask(1u << 0), QueryTriggerInteraction::Ignore));
    EXPECT_TRUE(seen(LayerMask(1u << 7), QueryTriggerInteraction::Ignore));
    // A body joining makes the collider move with it; a kinematic MovePosition
    // is seen once the step has carried it out.
    auto& body = parent->AddComponent<Rigidbody>();
    body.SetIsKinematic(true);
    EXPECT_TRUE(seen());
    // This takes the parent to x = -3 and the child with it, 6 away from the probe.
    body.MovePosition({-3.0f, 0.0f, 0.0f});
    Steps(1);
    EXPECT_FALSE(seen());
    // A shape field set directly is seen after the next step.
    box.size = {20.0f, 0.5f, 20.0f};
    Steps(1);
    // The box is still centred at x = -3, but a width of 20 now spans x from -13 to 7, which
    // covers the probe at 3.
    EXPECT_TRUE(seen());
}

}  // namespace
}  // namespace physics_test
