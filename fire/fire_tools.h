// Developer tools of the fire simulation: light and cool a fire with the
// mouse, log the damage at a point, and draw the grid's cells.
#pragma once

#include <memory>

#include "components/debug_drawers.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "fire/fire_component.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tev {

/// While enabled, every frame: with the left Control key held, a left click
/// lights Target at the point under the pointer (a ray from the main camera,
/// at most 100 units, the default ray-cast layers; range 1), and then a right
/// click cools it there by 50. Both in one frame light first, then cool.
/// Nothing without a target or without a main camera.
class TevFireCreatorTester : public eng::Component {
public:
    bool IsEnabled() const { return isEnabled; }
    void SetIsEnabled(bool value) { isEnabled = value; }
    /// `target` when set, else the fire component on this object (or null).
    virtual TevFireCreator* Target() const;
    virtual void SetTarget(TevFireCreator* value) { target.Reset(value); }

    std::string TypeName() const override { return "tev::TevFireCreatorTester"; }
    static void Bind(eng::TypeBinder<TevFireCreatorTester>& b);

protected:
    void OnFrame() override;

    bool isEnabled = false;
    eng::Ref<TevFireCreator> target;
};

/// Every frame: the damage of the scene's first fire component at this
/// object's position; above 0 it logs "Damage: " and the number (information).
class TevFireDamageTester : public eng::Component {
public:
    /// The scene's first fire component, looked for until one is found.
    TevFireCreator* FireCreator();
    void SetFireCreator(TevFireCreator* value) { fireCreator.Reset(value); }

    std::string TypeName() const override { return "tev::TevFireDamageTester"; }

protected:
    void OnFrame() override;

    eng::Ref<TevFireCreator> fireCreator;
};

/// Draws the fire grid of the fire component on its object (while playing,
/// once the component has a grid) as cubes of the cell size at the cells'
/// cached positions plus this object's position; the first mode switched on:
///   isDrawBorders     the grid box's twelve edges filled red, other cells
///                     white wire;
///   isDrawFlammables  flammable cells filled red, the others white wire;
///   isDrawSpreadMap   burning flammable cells filled from yellow (hit point 0)
///                     to red (debugMaxHitpoint, -30, and below) and their
///                     3 x 3 x 3 neighbours filled yellow; with
///                     isDrawAllSpreadMap the other flammable cells green wire.
/// Through eng::DebugDraw (snakehunt --debug-draw shows it in the window).
class TevGridInfoGizmosDrawer : public TevGizmosDrawerBase {
public:
    static constexpr float debugMaxHitpoint = -30.0f;

    bool isDrawBorders = false;
    bool isDrawFlammables = false;
    bool isDrawSpreadMap = false;
    bool isDrawAllSpreadMap = false;

    void OnGizmos() override;

    std::string TypeName() const override { return "tev::TevGridInfoGizmosDrawer"; }
    static void Bind(eng::TypeBinder<TevGridInfoGizmosDrawer>& b);

protected:
    /// The grid of the fire component on this object, taken on first need.
    TevGridInfo* Grid();

private:
    std::shared_ptr<TevGridInfo> grid;
};

}  // namespace tev
