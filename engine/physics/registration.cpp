// Scene-file registration of the physics components and the material asset.
#include "engine/data/registry.h"
#include "engine/media/mesh.h"
#include "engine/physics/physics.h"

namespace eng {

void PhysicMaterial::Bind(TypeBinder<PhysicMaterial>& b) {
    // Field binds the member itself, so a loaded value does not pass through a setter such as the
    // ones Rigidbody has.
    b.Field("dynamicFriction", &PhysicMaterial::dynamicFriction)
        .Field("staticFriction", &PhysicMaterial::staticFriction)
        .Field("bounciness", &PhysicMaterial::bounciness);
}

void Rigidbody::Bind(TypeBinder<Rigidbody>& b) {
    // Each entry pairs a getter with its setter, so a loaded value meets the same limits as one
    // set from code. A mass of 0 in the file ends up as 1e-7, and the setter also notes the change
    // for the world's next sync.
    b.Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
        .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
        .Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints)
        .Property("interpolation", &Rigidbody::interpolation, &Rigidbody::SetInterpolation);
}

template <class T>
void Collider::BindCommon(TypeBinder<T>& b) {
    // These two members belong to the base class. Each collider's Bind calls this before it adds
    // the fields of its own shape.
    b.Field("isTrigger", &T::isTrigger_).Field("material", &T::material_);
}

void BoxCollider::Bind(TypeBinder<BoxCollider>& b) {
    BindCommon(b);
    b.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

void SphereCollider::Bind(TypeBinder<SphereCollider>& b) {
    BindCommon(b);
    b.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Bind(TypeBinder<CapsuleCollider>& b) {
    BindCommon(b);
    // direction is bound as a raw value with no check here; BuildShape clamps the axis it is given
    // to 0..2.
    b.Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

void MeshCollider::Bind(TypeBinder<MeshCollider>& b) {
    BindCommon(b);
    b.Field("sharedMesh", &MeshCollider::sharedMesh).Field("convex", &MeshCollider::convex);
}

}  // namespace eng

ENG_REGISTER_ASSET(eng::PhysicMaterial, "PhysicMaterial");
ENG_REGISTER_COMPONENT(eng::Rigidbody, "Rigidbody");
ENG_REGISTER_COMPONENT(eng::BoxCollider, "BoxCollider");
ENG_REGISTER_COMPONENT(eng::SphereCollider, "SphereCollider");
ENG_REGISTER_COMPONENT(eng::CapsuleCollider, "CapsuleCollider");
ENG_REGISTER_COMPONENT(eng::MeshCollider, "MeshCollider");
