// Start setters: where a fire component's fire lights when it starts.
//
// The fire component calls Execute on each setter among the components of its
// object and active descendants (in hierarchy order), once, when its fire
// starts, and then ignites at FireStartPosition with range 1. A setter whose
// position is not a finite point is skipped with a warning.
#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "fire/fire_component.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tev {

class TevFireStartPositionSetter : public eng::Component, public ITevFireStartPositionSetter {
public:
    eng::Vector3 FireStartPosition() const override { return fireStartPosition; }
    void SetFireStartPosition(const eng::Vector3& position) override { fireStartPosition = position; }
    void Execute() override = 0;

    static void Bind(eng::TypeBinder<TevFireStartPositionSetter>& b);

protected:
    eng::Vector3 fireStartPosition;
};

/// The point on the nearest collider: spheres of radius 0, 0.1, 0.2, ...
/// (step x 0.1 in floats, the steps counted in an integer) around the
/// setter's world position are tested against every layer; the first that
/// overlaps a collider gives the point of that collider's bounding box
/// closest to the setter. A search that reaches `searchRadiusCap` (50 units
/// by default) without a collider gives up with a warning and leaves
/// FireStartPosition unchanged; with no collider within the cap at all it
/// gives up at once, so every finite cap ends (a cap that is not finite
/// searches nothing).
class TevNearestColliderFireStartPositionSetter : public TevFireStartPositionSetter {
public:
    float searchRadiusCap = 50.0f;

    void Execute() override;

    std::string TypeName() const override { return "tev::TevNearestColliderFireStartPositionSetter"; }
    static void Bind(eng::TypeBinder<TevNearestColliderFireStartPositionSetter>& b);
};

/// A random vertex of the mesh on the setter's object, else of the first mesh
/// on its descendants, turned into world space by the transform of the object
/// that holds the mesh. Without a mesh it logs "Didn't found any MeshFilter to
/// set fire start position." (information); a mesh without vertices leaves
/// FireStartPosition unchanged.
class TevRandomMeshFilterFireStartPositionSetter : public TevFireStartPositionSetter {
public:
    void Execute() override;

    std::string TypeName() const override { return "tev::TevRandomMeshFilterFireStartPositionSetter"; }
    static void Bind(eng::TypeBinder<TevRandomMeshFilterFireStartPositionSetter>& b);
};

}  // namespace tev
