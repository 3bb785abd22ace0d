// Physics: rigid bodies, colliders, contacts, trigger zones and queries, on Bullet.
//
// A collider gives its object a shape (box, sphere, capsule or mesh) in the
// object's local space, scaled by the transform's lossy scale. A Rigidbody on
// the object, or on the nearest ancestor that has one, makes the collider
// move with the body; colliders without a body are static (they may still be
// moved through their transform, which the world picks up before each step).
//
// The world (PhysicsWorld, one per engine) is stepped inside the engine's
// fixed step, with Time::fixedDeltaTime():
//   FixedStep order 200  sync transforms into the world (kinematic bodies,
//                        static colliders and triggers that moved, dynamic
//                        bodies whose transform was set), step, then write
//                        the dynamic bodies' poses back to their transforms
//   FixedStep order 300  report contact and zone begins and ends
//
// Contacts. A pair of solid colliders touching after a step reports
// OnContactBegin to every component of both objects (disabled components
// included; an object inactive by then hears nothing) when at least one of
// the two colliders belongs to a rigid body,
// kinematic or not; static colliders count, so a kinematic body moved by its
// transform reports contacts with walls. OnContactEnd follows when the pair
// stops touching. The Collision passed to each side describes the OTHER
// collider: its collider and object, the contact points (on the other's
// surface, normal pointing from the other towards this object, separation
// negative when the shapes overlap) and the relative velocity (the other's
// velocity minus this one's, from before the step).
//
// Zones. A pair where at least one collider is a trigger reports
// OnZoneEnter(other) once to every component of both objects when they start
// to overlap and OnZoneExit(other) once when they stop, under the same rule:
// at least one of the two belongs to a rigid body. Trigger-versus-trigger
// pairs report too, under that rule.
//
// Ending pairs. A pair also ends when one of its colliders leaves the world
// (disabled, its object deactivated or destroyed), switches between trigger
// and solid, or when its layers are set to ignore each other. The end or exit
// is reported at the next dispatch, as long as both colliders still exist; a
// pair whose collider has been torn down (destroyed at the end of a frame)
// ends silently. A collider destroyed with Object::Destroy stays in the world
// until the end of that frame, so more contacts may be reported in the
// meantime.
//
// Order within a dispatch: ends first, then begins, each sorted by the pair's
// colliders in the order they joined the world; within a pair, the first
// collider's object first.
//
// Layers. Each collider uses its object's layer (0-31). The layer collision
// matrix (Physics::IgnoreLayerCollision) decides which layers interact, for
// contacts and zones alike. Queries take a layer mask and a trigger option.
//
// Queries see the world as of the last sync. With autoSyncTransforms on (the
// default) every query first syncs moved transforms, so it sees the current
// transforms; Physics::SyncTransforms() does it on demand. A sync costs
// nothing when no transform and no setting made through a setter changed
// since the last one (Transform::changeStamp()), and skips the colliders and
// bodies whose transform chains did not change. Shape fields written directly
// (center, size, radius, ...) are read by the step's sync and by
// SyncTransforms(); a query right after such a write sees it once any
// transform or setting has changed too.
//
// Raw pointers in results (RaycastHit::collider, overlap results) are valid
// until the end of the current frame; keep an eng::Ref across frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ray.h"
#include "engine/data/asset.h"
#include "engine/data/enum_names.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;
class Mesh;
class Rigidbody;
class Collider;
class PhysicsWorld;
struct RaycastHit;

namespace physics_detail {
struct BodyProxy;
struct ColliderProxy;
}  // namespace physics_detail

// ---------------------------------------------------------------------------
// Enumerations

enum class ForceMode {
    Force,           // continuous force, mass-dependent (N), over the next step
    Acceleration,    // continuous acceleration, mass-independent, over the next step
    Impulse,         // instant change of momentum (N*s)
    VelocityChange,  // instant change of velocity, ignoring mass
};

// World-space axes frozen by a rigid body.
enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flags)) != 0;
}

enum class RigidbodyInterpolation { None, Interpolate };

// Whether a query reports trigger colliders. UseGlobal follows
// Physics::queriesHitTriggers() (true by default).
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

enum class ColliderShapeType { Box, Sphere, Capsule, Mesh };

// ---------------------------------------------------------------------------
// Materials

// How a collider's surface slides and bounces. Two touching surfaces combine
// their values by averaging them. Friction 0 is ice; bounciness 0 keeps no
// energy, 1 keeps it all.
class PhysicMaterial : public Asset {
public:
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;

    std::string TypeName() const override { return "eng::PhysicMaterial"; }
    static void Bind(TypeBinder<PhysicMaterial>& b);
};

// ---------------------------------------------------------------------------
// Contacts

struct ContactPoint {
    Vector3 point;         // on the other collider's surface, world space
    Vector3 normal;        // unit, from the other collider towards this one
    float separation = 0;  // signed gap; negative when the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What one side of a touching pair learns about the other.
struct Collision {
    Ref<Collider> collider;              // the other collider
    Ref<SceneObject> sceneObject;        // the other collider's object
    Ref<Rigidbody> rigidbody;            // the other collider's body, none when static
    Ref<Collider> thisCollider;          // this side's collider of the pair
    std::vector<ContactPoint> contacts;  // empty in an end report
    Vector3 relativeVelocity;            // the other's velocity minus this one's, before the step
    Vector3 impulse;                     // total impulse applied to this side in the step

    Transform* transform() const;  // the other object's transform, null when gone
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<std::size_t>(index)); }
};

// ---------------------------------------------------------------------------
// Geometry of a collider in world space, for the rope solver, the navigation
// builder and custom queries.

// The point of a collider's surface nearest to a query point.
struct SurfacePoint {
    Vector3 point;          // on the surface, world space
    Vector3 normal;         // unit, outward: from the surface towards the query point
                            // (when the point is inside: the outward normal of the nearest face)
    float distance = 0.0f;  // signed distance of the query point from the surface,
                            // negative inside a box, sphere, capsule or convex mesh
};

// The world-space shape of a collider (scale applied).
struct ColliderShape {
    ColliderShapeType type = ColliderShapeType::Box;
    Vector3 center;              // world position of the shape's centre
    Quaternion rotation;         // world rotation of the shape
    Vector3 halfExtents;         // box: half size along its local axes
    float radius = 0.0f;         // sphere, capsule
    float height = 0.0f;         // capsule: total height, caps included (>= 2 * radius)
    Vector3 axis;                // capsule: unit world direction of its length
    const Mesh* mesh = nullptr;  // mesh: the source mesh (local vertices)
    Matrix4x4 localToWorld;      // mesh: vertex transform (the object's transform); identity otherwise
};

// A collider near a sphere (see PhysicsWorld::SphereContacts).
struct SphereContact {
    Collider* collider = nullptr;
    Vector3 point;          // nearest point of the collider's surface
    Vector3 normal;         // unit, from the collider towards the sphere's centre
    float distance = 0.0f;  // gap between the sphere and the surface (negative: overlap)
};

// ---------------------------------------------------------------------------
// Rigid bodies

// Gives an object mass and motion. Dynamic bodies are moved by the world and
// their transforms follow; kinematic bodies follow their transforms (or
// MovePosition) and push dynamic bodies. The body's origin is the object's
// position; its colliders are those on the object and on descendants without
// a body of their own. Velocities are world space; angular velocity in
// radians per second. A disabled body (or one on an inactive object) is out
// of the world: its colliders act as static ones; its velocity is kept for
// when it comes back. The world never writes interpolated poses into
// transforms: a display that wants smooth motion reads interpolatedPosition().
class Rigidbody : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);  // at least 1e-7
    float drag() const { return drag_; }
    void SetDrag(float drag);  // linear damping per second, >= 0
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation mode) { interpolation_ = mode; }

    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& velocity);
    // Velocity of a world point moving with the body.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    // The body's pose in the physics world: the pose of the last step (or of
    // the last SetPosition / transform change picked up by a sync).
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports the body (and its transform) at once.
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    // The pose between the last two steps at the current frame time: what a
    // smooth display of a dynamic body shows. Equals position() for kinematic
    // bodies and bodies that have not stepped twice.
    Vector3 interpolatedPosition() const;
    Quaternion interpolatedRotation() const;
    // Moves the body to the pose during the next step. A kinematic body
    // sweeps there and pushes what it meets; a dynamic body is placed there.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnBecameActive() override;
    void OnBecameInactive() override;
    std::string TypeName() const override { return "eng::Rigidbody"; }
    static void Bind(TypeBinder<Rigidbody>& b);

    // ---- world bookkeeping ----
    physics_detail::BodyProxy* proxy() const { return proxy_; }
    void SetProxy(physics_detail::BodyProxy* proxy) { proxy_ = proxy; }

private:
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    // Kept while the body is outside the world (inactive object).
    Vector3 velocity_;
    Vector3 angularVelocity_;
    physics_detail::BodyProxy* proxy_ = nullptr;
};

// ---------------------------------------------------------------------------
// Colliders

class Collider : public Component {
public:
    ~Collider() override;

    // The enabled flag is the component's (SetEnabled); a disabled collider
    // is out of the world.
    bool isTrigger() const { return isTrigger_; }
    // Takes effect at the next sync (the next step or query).
    void SetIsTrigger(bool trigger) {
        isTrigger_ = trigger;
        Transform::NoteChange();
    }

    // The material; none means the default (friction 0.6, bounciness 0).
    const Ref<PhysicMaterial>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(PhysicMaterial* material) {
        material_ = material;
        Transform::NoteChange();
    }
    const Ref<PhysicMaterial>& material() const { return material_; }
    void SetMaterial(PhysicMaterial* material) {
        material_ = material;
        Transform::NoteChange();
    }

    // The body this collider moves with: a Rigidbody on this object or on the
    // nearest ancestor with one; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    int layer() const;

    // ---- geometry, from the current transform (no world needed) ----
    virtual ColliderShapeType shapeType() const = 0;
    // World-space shape; false when there is nothing to collide with (a mesh
    // collider without a mesh).
    virtual bool GetWorldShape(ColliderShape& out) const = 0;
    // World-space axis-aligned bounding box (zero size at the position when
    // the collider has no shape).
    Bounds bounds() const;
    // The nearest point of the shape: the point itself when it lies inside a
    // box, sphere, capsule or convex mesh.
    Vector3 ClosestPoint(const Vector3& position) const;
    Vector3 ClosestPointOnBounds(const Vector3& position) const { return bounds().ClosestPoint(position); }
    // The nearest point of the surface with its outward normal and signed
    // distance; false without a shape.
    virtual bool ClosestPointAndNormal(const Vector3& position, SurfacePoint& out) const = 0;
    // Appends the shape as world-space triangles: three indices per triangle
    // into `vertices`, offset by the vertices already there; each triangle's
    // outward normal is Cross(b - a, c - a) (the mesh winding).
    virtual void AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const = 0;
    // Ray against this collider alone (no layers, triggers included).
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    void OnBecameActive() override;
    void OnBecameInactive() override;

    // ---- world bookkeeping ----
    physics_detail::ColliderProxy* proxy() const { return proxy_; }
    void SetProxy(physics_detail::ColliderProxy* proxy) { proxy_ = proxy; }

protected:
    Collider() = default;
    bool isTrigger_ = false;
    Ref<PhysicMaterial> material_;

    template <class T>
    static void BindCommon(TypeBinder<T>& b);

private:
    physics_detail::ColliderProxy* proxy_ = nullptr;
};

class BoxCollider final : public Collider {
public:
    Vector3 center;                 // local
    Vector3 size = Vector3::One();  // local, full size

    ColliderShapeType shapeType() const override { return ColliderShapeType::Box; }
    bool GetWorldShape(ColliderShape& out) const override;
    bool ClosestPointAndNormal(const Vector3& position, SurfacePoint& out) const override;
    void AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
    std::string TypeName() const override { return "eng::BoxCollider"; }
    static void Bind(TypeBinder<BoxCollider>& b);
};

class SphereCollider final : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;  // scaled by the largest axis of the lossy scale

    ColliderShapeType shapeType() const override { return ColliderShapeType::Sphere; }
    bool GetWorldShape(ColliderShape& out) const override;
    bool ClosestPointAndNormal(const Vector3& position, SurfacePoint& out) const override;
    void AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
    std::string TypeName() const override { return "eng::SphereCollider"; }
    static void Bind(TypeBinder<SphereCollider>& b);
};

class CapsuleCollider final : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;  // scaled by the larger of the two cross axes
    float height = 2.0f;  // total, caps included; scaled by the length axis
    int direction = 1;    // length along local 0 = x, 1 = y, 2 = z

    ColliderShapeType shapeType() const override { return ColliderShapeType::Capsule; }
    bool GetWorldShape(ColliderShape& out) const override;
    bool ClosestPointAndNormal(const Vector3& position, SurfacePoint& out) const override;
    void AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
    std::string TypeName() const override { return "eng::CapsuleCollider"; }
    static void Bind(TypeBinder<CapsuleCollider>& b);
};

// A triangle mesh in the object's local space. Static mesh colliders collide
// as the exact triangle surface; a mesh collider on a rigid body (or one
// marked convex) collides as the convex hull of its vertices.
class MeshCollider final : public Collider {
public:
    Ref<Mesh> sharedMesh;
    bool convex = false;

    ColliderShapeType shapeType() const override { return ColliderShapeType::Mesh; }
    bool GetWorldShape(ColliderShape& out) const override;
    bool ClosestPointAndNormal(const Vector3& position, SurfacePoint& out) const override;
    void AppendTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;
    std::string TypeName() const override { return "eng::MeshCollider"; }
    static void Bind(TypeBinder<MeshCollider>& b);
};

// ---------------------------------------------------------------------------
// Queries

struct RaycastHit {
    Vector3 point;          // world space
    Vector3 normal;         // surface normal at the point, unit
    float distance = 0.0f;  // from the ray's origin (for a sphere cast: of the sphere's centre)
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    Transform* transform() const;
};

class Physics {
public:
    static constexpr unsigned kIgnoreRaycastLayer = 2;
    static constexpr unsigned kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
    static constexpr unsigned kAllLayers = 0xFFFFFFFFu;

    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool sync);
    static void SyncTransforms();

    // The layer collision matrix: all pairs collide by default. Layers
    // outside 0..31 are refused with an error line.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // The layers that `layer` collides with.
    static LayerMask GetLayerCollisionMask(int layer);

    // The first hit along the ray within maxDistance. A zero direction hits nothing.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity, LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        LayerMask mask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first (one per collider).
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              LayerMask mask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Mathf::Infinity,
                                              LayerMask mask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The nearest hits into `results`; returns how many (at most results.size()).
    static int RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = Mathf::Infinity,
                               LayerMask mask = kDefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A hit between the two points.
    static bool Linecast(const Vector3& start, const Vector3& end, LayerMask mask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit,
                         LayerMask mask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders whose shapes touch or overlap the sphere, in the order they
    // joined the world. A radius of zero or less finds nothing.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same into the caller's array: returns the count, never more than
    // the array's size (further colliders are dropped). No allocation once
    // the world's scratch space has grown to the scene's size.
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                     LayerMask mask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int maxResults,
                                     LayerMask mask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& center, float radius, LayerMask mask = kAllLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Sweeps a sphere along the ray: the first collider it would touch.
    // Colliders that already overlap the sphere at the start are not hit. A
    // radius of zero or less finds nothing.
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, LayerMask mask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                           LayerMask mask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, float maxDistance = Mathf::Infinity,
                           LayerMask mask = kDefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
};

// ---------------------------------------------------------------------------
// The world

// The physics world of one engine (Engine::Module<PhysicsWorld>()). Made on
// first use; it hooks itself into the engine's fixed step.
class PhysicsWorld : public EngineModule {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world of the current engine (made when needed).
    static PhysicsWorld& Current();

    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& gravity);
    bool queriesHitTriggers = true;
    bool autoSyncTransforms = true;

    // Enabled colliders on active objects, in the order they joined the
    // world. Valid until the next structural change (a collider added,
    // enabled, disabled or removed); copy it to keep it.
    const std::vector<Collider*>& colliders() const { return colliders_; }
    // Calls f(Collider&) for each collider in the world matching the layer
    // mask and trigger option (Ignore skips triggers), in join order.
    template <class F>
    void ForEachCollider(F&& f, LayerMask mask = LayerMask::Everything(),
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide) const {
        const bool withTriggers = ResolveTriggers(triggers);
        for (Collider* c : colliders_) {
            if (!mask.Contains(c->layer())) continue;
            if (c->isTrigger() && !withTriggers) continue;
            f(*c);
        }
    }

    // Colliders whose surface lies within radius + contactOffset of the
    // centre, each with its nearest surface point, normal and gap (negative
    // when overlapping); in join order. Returns the count, at most
    // out.size(). Triggers are skipped unless asked for. Syncs first when
    // autoSyncTransforms is on. No allocation in steady state.
    int SphereContacts(const Vector3& center, float radius, float contactOffset, std::span<SphereContact> out,
                       LayerMask mask = LayerMask::Everything(),
                       QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

    // Layer collision matrix.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    LayerMask GetLayerCollisionMask(int layer) const;

    // Brings moved transforms and changed settings into the world.
    void SyncTransforms();
    // One step of `dt` seconds (what the fixed step does at order 200).
    void Step(float dt);
    // Reports the contact and zone changes of the last step (order 300).
    void DispatchContacts();

    // Number of touching solid pairs and overlapping zone pairs after the last step.
    int contactPairCount() const;
    int zonePairCount() const;

    bool ResolveTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    }

    // ---- used by the components and the facade ----
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    std::vector<Collider*> colliders_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng

ENG_ENUM_VALUES(eng::RigidbodyConstraints, {"None", 0}, {"FreezePositionX", 2}, {"FreezePositionY", 4},
                {"FreezePositionZ", 8}, {"FreezeRotationX", 16}, {"FreezeRotationY", 32}, {"FreezeRotationZ", 64},
                {"FreezePosition", 14}, {"FreezeRotation", 112}, {"FreezeAll", 126})
ENG_ENUM_NAMES(eng::RigidbodyInterpolation, "None", "Interpolate")
ENG_ENUM_NAMES(eng::QueryTriggerInteraction, "UseGlobal", "Ignore", "Collide")
