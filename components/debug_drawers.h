// Debug drawers: components that draw developer shapes through eng::DebugDraw.
//
// TevGizmosDrawerBase decides from two switches when a drawer draws, and leaves
// the drawing to OnGizmos:
//
//   isDrawGizmos  isDrawGizmosWhenSelected  draws
//   true          true                      only while its object is selected
//   true          false                     on every drawing pass (once, selected or not)
//   false         any                       never
//
// Both switches start true in every drawer. A drawing pass (eng::DebugDraw::
// RunPass) calls OnDrawDebug on every drawer and OnDrawDebugSelected on those
// whose object is in the selection set; nothing else calls them.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/data/registry.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace tev {

class TevGizmosDrawerBase : public eng::Component {
public:
    bool IsDrawGizmos() const { return isDrawGizmos; }
    void SetIsDrawGizmos(bool value) { isDrawGizmos = value; }
    bool IsDrawGizmosWhenSelected() const { return isDrawGizmosWhenSelected; }
    void SetIsDrawGizmosWhenSelected(bool value) { isDrawGizmosWhenSelected = value; }

    /// Sets the debug-drawing colour and draws this drawer's shapes.
    virtual void OnGizmos() = 0;

    static void Bind(eng::TypeBinder<TevGizmosDrawerBase>& b);

protected:
    /// Every pass: OnGizmos when drawing is on and not limited to selection.
    void OnDrawDebug() override;
    /// While selected: OnGizmos when drawing is on and limited to selection.
    void OnDrawDebugSelected() override;

    bool isDrawGizmos = true;
    bool isDrawGizmosWhenSelected = true;
};

/// A vertical line 2000 units long through a box collider's centre, in `color`.
/// The centre is placed in the world through the collider's own transform, so
/// the line goes through the box also when the collider sits on another object.
class TevBoxColliderBoundsCenterGizmos : public TevGizmosDrawerBase {
public:
    const eng::Color& Color() const { return color; }
    void SetColor(const eng::Color& value) { color = value; }
    eng::BoxCollider* BoxCollider() const { return boxCollider.get(); }
    void SetBoxCollider(eng::BoxCollider* value) { boxCollider.Reset(value); }

    /// Nothing without a (live) collider.
    void OnGizmos() override;

    static void Bind(eng::TypeBinder<TevBoxColliderBoundsCenterGizmos>& b);

private:
    eng::Color color = eng::Color::Red();
    eng::Ref<eng::BoxCollider> boxCollider;
};

/// A polyline through LastPositions in order, in `color` (nothing below two entries).
/// LastPositions is filled by whoever uses the drawer; it is not a scene setting.
class TevLastPositionsLineGizmosDrawer : public TevGizmosDrawerBase {
public:
    const eng::Color& Color() const { return color; }
    void SetColor(const eng::Color& value) { color = value; }
    std::vector<eng::Vector3>& LastPositions() { return lastPositions; }
    void SetLastPositions(std::vector<eng::Vector3> value) { lastPositions = std::move(value); }

    void OnGizmos() override;

    static void Bind(eng::TypeBinder<TevLastPositionsLineGizmosDrawer>& b);

private:
    eng::Color color = eng::Color::Blue();
    std::vector<eng::Vector3> lastPositions;
};

/// For each position p, in order, a line from p up to p + (0, 1000, 0), in `color`.
/// No positions (none set, or an empty list) draws nothing.
class TevLineDrawerOnPositionsGizmos : public TevGizmosDrawerBase {
public:
    const eng::Color& Color() const { return color; }
    void SetColor(const eng::Color& value) { color = value; }
    const std::vector<eng::Vector3>& Positions() const { return positions; }
    void SetPositions(std::vector<eng::Vector3> value) { positions = std::move(value); }

    void OnGizmos() override;

    static void Bind(eng::TypeBinder<TevLineDrawerOnPositionsGizmos>& b);

private:
    eng::Color color = eng::Color::Red();
    std::vector<eng::Vector3> positions;
};

/// A sphere of `radius` around the object's world position, in `color`: a wire
/// sphere when `isWireframe`, else a solid one. A radius of 0 or less draws
/// nothing and leaves `center` as it was; otherwise every draw overwrites
/// `center` with the object's world position (a value set before is not used).
class TevSphereGizmosDrawer : public TevGizmosDrawerBase {
public:
    bool IsWireframe() const { return isWireframe; }
    void SetIsWireframe(bool value) { isWireframe = value; }
    const eng::Color& Color() const { return color; }
    void SetColor(const eng::Color& value) { color = value; }
    float Radius() const { return radius; }
    void SetRadius(float value) { radius = value; }
    const eng::Vector3& Center() const { return center; }
    void SetCenter(const eng::Vector3& value) { center = value; }

    void OnGizmos() override;

    static void Bind(eng::TypeBinder<TevSphereGizmosDrawer>& b);

protected:
    virtual void DrawSphere(const eng::Vector3& centre, float sphereRadius);

private:
    bool isWireframe = true;
    eng::Color color = eng::Color::Green();
    float radius = 0.0f;
    eng::Vector3 center;
};

}  // namespace tev
