// A wedge-shaped field of view: a horizontal circular sector of radius
// `distance` and half-angle `angle` (degrees) around the object's forward
// axis, `height` tall. Each scan collects the colliders on `scanLayers`
// within the radius (at most 50), keeps the objects inside the sector whose
// line of sight is not blocked by a collider on `occlusionLayers`, raises
// OnObjectDetected for each, and leaves them in Objects() until the next scan.
//
// Scan rate: scanInterval is 1 / scanFrequency; the sensor scans in the
// frames whose frame count leaves a remainder of exactly 0 when divided by
// scanInterval: a frequency of 1 scans every frame, 0.5 every second frame,
// 0.25 every fourth, 0.4 (an interval of 2.5) every fifth, 2/3 (1.5) every
// third. Where that rule would scan at frame 0 and then practically never (it
// recurs only after more than kLongestScanPeriod frames, as for the default
// 30, whose interval as a float is 8947849 / 2^28), the sensor scans every
// max(1, round(scanInterval)) frames instead: every frame for 30.
//
// In sight: no farther than `distance`; the angle between the flattened
// direction to the target and the forward axis no more than `angle` (a
// target straight above has angle 0); and no occluder on the line from the
// sensor raised by height / 2 to the target raised by height / 2.
// An object with several colliders in range is reported once per scan.
//
// The wedge mesh (132 vertices, 44 triangles, none shared, in the sensor's
// local space) is built at creation, shown by a MeshFilter on the object if
// there is one, and rebuilt by OnEditorValidate (the filter keeps the mesh it
// shows). OnDrawDebug draws its range, what it found and its wedge through eng::DebugDraw.
// A scan allocates nothing in steady state.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/media/mesh.h"
#include "engine/physics/physics.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tev {

class WedgeSensor : public eng::Component {
public:
    static constexpr int kMaxColliders = 50;
    // The longest recurrence, in frames, of the remainder rule that the scan
    // rate follows (about 18 minutes at 60 frames a second).
    static constexpr double kLongestScanPeriod = 65536.0;

    // Settings
    eng::LayerMask scanLayers;       // no layer
    eng::LayerMask occlusionLayers;  // no layer
    float scanFrequency = 30.0f;
    float distance = 10.0f;
    float angle = 30.0f;
    float height = 1.0f;

    // Raised once per object found in sight, after it joined Objects().
    eng::Event<eng::SceneObject&> OnObjectDetected;

    WedgeSensor();
    ~WedgeSensor() override;

    // The objects found in sight by the last scan (the same list for the sensor's life).
    const std::vector<eng::Ref<eng::SceneObject>>& Objects() const { return objects_; }
    float Distance() const { return distance; }
    // Copies the objects of Objects() on the layer named `layerName` into
    // `buffer` from index 0, in order, until it is full; returns how many.
    // An unknown layer name matches nothing.
    int Filter(std::span<eng::SceneObject*> buffer, const std::string& layerName) const;

    float scanInterval() const { return scanInterval_; }
    int count() const { return count_; }
    eng::Mesh* mesh() const { return mesh_.get(); }
    // The colliders of the last query, [0, count()).
    std::span<const eng::Ref<eng::Collider>> colliders() const {
        return {colliders_.data(), static_cast<std::size_t>(count_)};
    }

    // Whether the frame with this frame count scans.
    bool ScansInFrame(long long frameCount) const;

    void OnDrawDebug() override;
    void OnEditorValidate() override;
    void OnCreated() override;
    void OnFrame() override;

    std::string TypeName() const override { return "tev::WedgeSensor"; }
    static void Bind(eng::TypeBinder<WedgeSensor>& b);

    // For tests: one scan now, and the sight test of one object.
    void ScanForTest() { Scan(); }
    bool IsInSightForTest(const eng::SceneObject& target) const { return IsInSight(target); }

private:
    void Scan();
    bool IsInSight(const eng::SceneObject& target) const;
    std::unique_ptr<eng::Mesh> CreateWedgeMesh() const;

    std::array<eng::Collider*, kMaxColliders> queryBuffer_{};
    std::array<eng::Ref<eng::Collider>, kMaxColliders> colliders_;
    std::vector<eng::Ref<eng::SceneObject>> objects_;
    float scanInterval_ = 0.0f;
    int count_ = 0;
    std::unique_ptr<eng::Mesh> mesh_;
    std::unique_ptr<eng::Mesh> shownMesh_;  // the mesh a filter shows, once replaced by a rebuild
};

}  // namespace tev
