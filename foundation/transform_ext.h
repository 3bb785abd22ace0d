// Operations on transforms: set, raise or lower chosen components of the
// world position, reset position, rotation and scale, walk the direct
// children, the mean position of several transforms, the reciprocal scale,
// turning about the vertical axis toward a target, and the nearest scaled
// ancestor. The operations that change a transform return it, so calls chain:
//
//   TevTransformExt::SetPositionXZ(t, 1, 2);             // (5, 6, 7) -> (1, 6, 2)
//   TevTransformExt::DecreasePositionYZ(t, {1, 2});      // -> (1, 5, 0)
//   TevTransformExt::ResetTransform(child);              // world origin, local identity, scale one
//
// Each position operation reads the world position once, changes the named
// components and writes it back. Vector equality is the engine's (a
// difference shorter than 1e-5). Operations on plain 3-vectors are in
// vector_ext.h. Nothing is logged. Main thread only.
#pragma once

#include <ranges>
#include <type_traits>

#include "engine/core/transform.h"
#include "engine/math/math.h"
#include "foundation/errors.h"
#include "foundation/sequence.h"

namespace tev {

#define TEV_TRANSFORM_POSITION_ONE(C, c)                                       \
    static eng::Transform& SetPosition##C(eng::Transform& src, float c) {      \
        eng::Vector3 p = src.position();                                       \
        p.c = c;                                                               \
        src.SetPosition(p);                                                    \
        return src;                                                            \
    }                                                                          \
    static eng::Transform& IncreasePosition##C(eng::Transform& src, float c) { \
        eng::Vector3 p = src.position();                                       \
        p.c += c;                                                              \
        src.SetPosition(p);                                                    \
        return src;                                                            \
    }                                                                          \
    static eng::Transform& DecreasePosition##C(eng::Transform& src, float c) { \
        eng::Vector3 p = src.position();                                       \
        p.c -= c;                                                              \
        src.SetPosition(p);                                                    \
        return src;                                                            \
    }

// a and b in that order; the 2-vector ab feeds a with its first element and b
// with its second.
#define TEV_TRANSFORM_POSITION_TWO(AB, a, b, ab)                                               \
    static eng::Transform& SetPosition##AB(eng::Transform& src, float a, float b) {            \
        eng::Vector3 p = src.position();                                                       \
        p.a = a;                                                                               \
        p.b = b;                                                                               \
        src.SetPosition(p);                                                                    \
        return src;                                                                            \
    }                                                                                          \
    static eng::Transform& SetPosition##AB(eng::Transform& src, const eng::Vector2& ab) {      \
        return SetPosition##AB(src, ab.x, ab.y);                                               \
    }                                                                                          \
    static eng::Transform& IncreasePosition##AB(eng::Transform& src, float a, float b) {       \
        eng::Vector3 p = src.position();                                                       \
        p.a += a;                                                                              \
        p.b += b;                                                                              \
        src.SetPosition(p);                                                                    \
        return src;                                                                            \
    }                                                                                          \
    static eng::Transform& IncreasePosition##AB(eng::Transform& src, const eng::Vector2& ab) { \
        return IncreasePosition##AB(src, ab.x, ab.y);                                          \
    }                                                                                          \
    static eng::Transform& DecreasePosition##AB(eng::Transform& src, float a, float b) {       \
        eng::Vector3 p = src.position();                                                       \
        p.a -= a;                                                                              \
        p.b -= b;                                                                              \
        src.SetPosition(p);                                                                    \
        return src;                                                                            \
    }                                                                                          \
    static eng::Transform& DecreasePosition##AB(eng::Transform& src, const eng::Vector2& ab) { \
        return DecreasePosition##AB(src, ab.x, ab.y);                                          \
    }

class TevTransformExt {
public:
    TevTransformExt() = delete;

    TEV_TRANSFORM_POSITION_ONE(X, x)
    TEV_TRANSFORM_POSITION_ONE(Y, y)
    TEV_TRANSFORM_POSITION_ONE(Z, z)
    TEV_TRANSFORM_POSITION_TWO(XY, x, y, xy)
    TEV_TRANSFORM_POSITION_TWO(XZ, x, z, xz)
    TEV_TRANSFORM_POSITION_TWO(YZ, y, z, yz)

    // World position zero.
    static eng::Transform& ResetPosition(eng::Transform& src);
    // World rotation identity.
    static eng::Transform& ResetRotation(eng::Transform& src);
    static eng::Transform& ResetLocalPosition(eng::Transform& src);
    static eng::Transform& ResetLocalRotation(eng::Transform& src);
    // Local scale one.
    static eng::Transform& ResetLocalScale(eng::Transform& src);
    // ResetPosition, then ResetLocalRotation, then ResetLocalScale.
    static eng::Transform& ResetTransform(eng::Transform& src);

    // src's direct children in sibling order, read live as each walk
    // advances (children added or removed meanwhile are seen). A missing or
    // torn-down src raises NullReferenceException at the first step.
    static TevSeq<eng::Transform*> GetChildren(eng::Transform* src);

    // The mean world position of the transforms; not-a-number in every
    // component for none. A null element raises NullReferenceException.
    // The formatter (version 14) cannot lay out a requires-clause.
    // clang-format off
    template <class Range>
        requires std::ranges::input_range<const Range&> &&
                 std::is_convertible_v<std::ranges::range_reference_t<const Range&>, const eng::Transform*>
    static eng::Vector3 GetCenterPosition(const Range& src) {
        eng::Vector3 sum = eng::Vector3::Zero();
        int count = 0;
        for (const eng::Transform* t : src) {
            if (!t) throw NullReferenceException();
            sum += t->position();
            ++count;
        }
        const float n = static_cast<float>(count);
        return {sum.x / n, sum.y / n, sum.z / n};
    }
    // clang-format on

    // (1 / sx, 1 / sy, 1 / sz) of the local scale; a zero component gives an
    // infinity with the zero's sign.
    static eng::Vector3 Invert(const eng::Transform& transform);

    // Turns the transform about the vertical axis to face target: the look
    // direction is (target.x - p.x, 0, target.z - p.z) from its world
    // position p; nothing changes when that is zero.
    static void LookAtY(eng::Transform& transform, const eng::Vector3& target);
    // The same turn, by the fraction damp (clamped to 0..1) of the way from
    // the current rotation: called every frame with a small damp, it turns
    // gradually.
    static void LookAtY(eng::Transform& transform, const eng::Vector3& target, float damp);

    // The transform itself or its nearest ancestor whose local scale is not
    // one; null when all of them up to the root have scale one. A missing
    // transform raises NullReferenceException.
    static eng::Transform* GetParentLocalScale(eng::Transform* transform);
};

#undef TEV_TRANSFORM_POSITION_ONE
#undef TEV_TRANSFORM_POSITION_TWO

}  // namespace tev
