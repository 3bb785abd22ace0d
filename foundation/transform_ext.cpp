/*
 * Applies resets, turns and hierarchy walks directly to engine transforms. The single resets set
 * one property and hand the same transform back, which lets ResetTransform nest three of them.
 * Both LookAtY forms take their goal from LookRotationY.
 */
#include "foundation/transform_ext.h"

#include <memory>

#include "engine/core/object.h"

namespace tev {

eng::Transform& TevTransformExt::ResetPosition(eng::Transform& src) {
    src.SetPosition(eng::Vector3::Zero());
    return src;
}

eng::Transform& TevTransformExt::ResetRotation(eng::Transform& src) {
    src.SetRotation(eng::Quaternion::Identity());
    return src;
}

eng::Transform& TevTransformExt::ResetLocalPosition(eng::Transform& src) {
    src.SetLocalPosition(eng::Vector3::Zero());
    return src;
}

eng::Transform& TevTransformExt::ResetLocalRotation(eng::Transform& src) {
    src.SetLocalRotation(eng::Quaternion::Identity());
    return src;
}

eng::Transform& TevTransformExt::ResetLocalScale(eng::Transform& src) {
    src.SetLocalScale(eng::Vector3::One());
    return src;
}

eng::Transform& TevTransformExt::ResetTransform(eng::Transform& src) {
    // Only the position is a world value: under an unrotated, unscaled parent at (5, 0, 0) the
    // child ends at local position (-5, 0, 0).
    return ResetLocalScale(ResetLocalRotation(ResetPosition(src)));
}

TevSeq<eng::Transform*> TevTransformExt::GetChildren(eng::Transform* src) {
    const eng::Ref<eng::Transform> parent(src);
    return TevSeq<eng::Transform*>([parent]() -> TevSeq<eng::Transform*>::Pull {
        // The counter sits behind a shared pointer because the pull function is not mutable; each
        // call of the outer function starts a new one at 0.
        auto index = std::make_shared<int>(0);
        return [parent, index]() -> std::optional<eng::Transform*> {
            eng::Transform* p = parent.get();
            if (!p) throw NullReferenceException();
            if (*index >= p->childCount()) return std::nullopt;
            return p->GetChild((*index)++);
        };
    });
}

eng::Vector3 TevTransformExt::Invert(const eng::Transform& transform) {
    const eng::Vector3& s = transform.localScale();
    return {1.0f / s.x, 1.0f / s.y, 1.0f / s.z};
}

namespace {
// The look rotation about the vertical axis, or nothing for a zero direction.
std::optional<eng::Quaternion> LookRotationY(const eng::Transform& transform, const eng::Vector3& target) {
    const eng::Vector3 p = transform.position();
    const eng::Vector3 direction(target.x - p.x, 0.0f, target.z - p.z);
    // From (1, 5, 1) a target of (4, 9, 1) gives (3, 0, 0); one straight above or below gives
    // zero, which has no heading.
    if (direction == eng::Vector3::Zero()) return std::nullopt;
    return eng::Quaternion::LookRotation(direction, eng::Vector3::Up());
}
}  // namespace

void TevTransformExt::LookAtY(eng::Transform& transform, const eng::Vector3& target) {
    if (const auto look = LookRotationY(transform, target)) transform.SetRotation(*look);
}

void TevTransformExt::LookAtY(eng::Transform& transform, const eng::Vector3& target, float damp) {
    // The goal is level, so a partial turn also fades out pitch and roll.
    if (const auto look = LookRotationY(transform, target))
        transform.SetRotation(eng::Quaternion::Slerp(transform.rotation(), *look, damp));
}

eng::Transform* TevTransformExt::GetParentLocalScale(eng::Transform* transform) {
    if (!transform) throw NullReferenceException();
    eng::Transform* current = transform;
    while (eng::IsAlive(current) && current->localScale() == eng::Vector3::One()) current = current->parent();
    // The loop ends either on a scaled transform or past the root; this test tells them apart.
    return eng::IsAlive(current) ? current : nullptr;
}

}  // namespace tev
