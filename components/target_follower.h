// The target position follower and two small utilities.
//
// - TevTargetPositionFollower: after every frame's updates its object moves
//   by a smooth damp (0.3 s, no speed limit, the frame time; the velocity is
//   carried from frame to frame) towards the target's position + offset; it
//   approaches without overshooting. No target: it stays. SetCamera() shifts
//   the offset by (1, 0, -5) (again at every call) and sets the local Euler
//   angles to (40, -10, 0); ResetCamera() sets (0, 9.1, -7.5) and (60, 0, 0).
// - TevVector3Util::GetRandomVector3Between(min, max): min + (max - min) x r
//   with one random r in [0, 1] for all three axes, so the point lies on the
//   segment from min to max (not anywhere in the box). The padded form cuts
//   minPadding and maxPadding (fractions of the span) off the two ends.
// - TevAreaBase: an empty base for area components.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tev {

class TevTargetPositionFollower : public eng::Component {
public:
    static constexpr float kSmoothTime = 0.3f;

    eng::Vector3 offset;
    eng::Ref<eng::Transform> target;
    eng::Vector3 velocity;  // the smoothing's carried velocity

    eng::Transform* Target() const { return target.get(); }
    void SetTarget(eng::Transform* value) { target.Reset(value); }
    eng::Vector3 Offset() const { return offset; }
    void SetOffset(const eng::Vector3& value) { offset = value; }

    void OnLateFrame() override;
    void SetCamera();
    void ResetCamera();

    std::string TypeName() const override { return "tev::TevTargetPositionFollower"; }
    static void Bind(eng::TypeBinder<TevTargetPositionFollower>& b);
};

class TevAreaBase : public eng::Component {
protected:
    TevAreaBase() = default;
};

class TevVector3Util {
public:
    static eng::Vector3 GetRandomVector3Between(const eng::Vector3& min, const eng::Vector3& max);
    static eng::Vector3 GetRandomVector3Between(const eng::Vector3& min, const eng::Vector3& max, float minPadding,
                                                float maxPadding);
};

}  // namespace tev
