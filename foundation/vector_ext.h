// Value-returning operations on 3-vectors: replace, add to, subtract from or
// zero chosen components, and project onto a plane of two axes. Each returns
// a new vector and leaves its argument unchanged.
//
//   TevVector3Ext::SetXZ({1, 2, 3}, 7, 9)          // (7, 2, 9)
//   TevVector3Ext::SetXZ({1, 2, 3}, {7, 9})        // the same: xz.x feeds x, xz.y feeds z
//   TevVector3Ext::DecreaseYZ({1, 2, 3}, 1, 1)     // (1, 1, 2)
//   TevVector3Ext::ResetXY({1, 2, 3})              // (0, 0, 3)
//   TevVector3Ext::ToVector2YZ({1, 2, 3})          // (2, 3)
//
// Every operation also exists with New after the verb (SetNewX,
// IncreaseNewXZ, ResetNewXY...), with the same result. The ToVector4 family
// gives the whole 4-vector: src with the named components replaced and w
// (0 unless given). XY, XZ and YZ are retired: calling them does not build.
#pragma once

#include "engine/math/vector.h"

namespace tev {

namespace detail {
// False for every argument, yet dependent on a template parameter. That dependence delays the
// static_assert in the retired XY, XZ and YZ functions until one is called. With a plain false
// there, compilers that check the assertion when they read the template would reject each source
// that includes this header. Calling XY(v) picks Retired = void, instantiates
// kRetiredVectorName<void> and stops the build with "XY is deprecated, please use ToVector2XY
// instead.", the name being put in by the macro's # operator.
template <class>
inline constexpr bool kRetiredVectorName = false;
}  // namespace detail

// One component c (x, y or z), named C.
#define TEV_VECTOR3_ONE(C, c)                                                                                      \
    static constexpr eng::Vector3 Set##C(eng::Vector3 src, float c) {                                              \
        src.c = c;                                                                                                 \
        return src;                                                                                                \
    }                                                                                                              \
    static constexpr eng::Vector3 Increase##C(eng::Vector3 src, float c) {                                         \
        src.c += c;                                                                                                \
        return src;                                                                                                \
    }                                                                                                              \
    static constexpr eng::Vector3 Decrease##C(eng::Vector3 src, float c) {                                         \
        src.c -= c;                                                                                                \
        return src;                                                                                                \
    }                                                                                                              \
    static constexpr eng::Vector3 Reset##C(eng::Vector3 src) {                                                     \
        src.c = 0.0f;                                                                                              \
        return src;                                                                                                \
    }                                                                                                              \
    static constexpr eng::Vector3 SetNew##C(const eng::Vector3& src, float c) { return Set##C(src, c); }           \
    static constexpr eng::Vector3 IncreaseNew##C(const eng::Vector3& src, float c) { return Increase##C(src, c); } \
    static constexpr eng::Vector3 DecreaseNew##C(const eng::Vector3& src, float c) { return Decrease##C(src, c); } \
    static constexpr eng::Vector3 ResetNew##C(const eng::Vector3& src) { return Reset##C(src); }

// Two components a and b (in that order), named AB; the 2-vector ab feeds a
// with its first element and b with its second.
#define TEV_VECTOR3_TWO(AB, a, b, ab)                                                                                  \
    static constexpr eng::Vector3 Set##AB(eng::Vector3 src, float a, float b) {                                        \
        src.a = a;                                                                                                     \
        src.b = b;                                                                                                     \
        return src;                                                                                                    \
    }                                                                                                                  \
    static constexpr eng::Vector3 Set##AB(const eng::Vector3& src, const eng::Vector2& ab) {                           \
        return Set##AB(src, ab.x, ab.y);                                                                               \
    }                                                                                                                  \
    static constexpr eng::Vector3 Increase##AB(eng::Vector3 src, float a, float b) {                                   \
        src.a += a;                                                                                                    \
        src.b += b;                                                                                                    \
        return src;                                                                                                    \
    }                                                                                                                  \
    static constexpr eng::Vector3 Increase##AB(const eng::Vector3& src, const eng::Vector2& ab) {                      \
        return Increase##AB(src, ab.x, ab.y);                                                                          \
    }                                                                                                                  \
    static constexpr eng::Vector3 Decrease##AB(eng::Vector3 src, float a, float b) {                                   \
        src.a -= a;                                                                                                    \
        src.b -= b;                                                                                                    \
        return src;                                                                                                    \
    }                                                                                                                  \
    static constexpr eng::Vector3 Decrease##AB(const eng::Vector3& src, const eng::Vector2& ab) {                      \
        return Decrease##AB(src, ab.x, ab.y);                                                                          \
    }                                                                                                                  \
    static constexpr eng::Vector3 Reset##AB(eng::Vector3 src) {                                                        \
        src.a = 0.0f;                                                                                                  \
        src.b = 0.0f;                                                                                                  \
        return src;                                                                                                    \
    }                                                                                                                  \
    static constexpr eng::Vector3 SetNew##AB(const eng::Vector3& src, float a, float b) { return Set##AB(src, a, b); } \
    static constexpr eng::Vector3 SetNew##AB(const eng::Vector3& src, const eng::Vector2& ab) {                        \
        return Set##AB(src, ab);                                                                                       \
    }                                                                                                                  \
    static constexpr eng::Vector3 IncreaseNew##AB(const eng::Vector3& src, float a, float b) {                         \
        return Increase##AB(src, a, b);                                                                                \
    }                                                                                                                  \
    static constexpr eng::Vector3 IncreaseNew##AB(const eng::Vector3& src, const eng::Vector2& ab) {                   \
        return Increase##AB(src, ab);                                                                                  \
    }                                                                                                                  \
    static constexpr eng::Vector3 DecreaseNew##AB(const eng::Vector3& src, float a, float b) {                         \
        return Decrease##AB(src, a, b);                                                                                \
    }                                                                                                                  \
    static constexpr eng::Vector3 DecreaseNew##AB(const eng::Vector3& src, const eng::Vector2& ab) {                   \
        return Decrease##AB(src, ab);                                                                                  \
    }                                                                                                                  \
    static constexpr eng::Vector3 ResetNew##AB(const eng::Vector3& src) { return Reset##AB(src); }                     \
    static constexpr eng::Vector2 ToVector2##AB(const eng::Vector3& src) { return {src.a, src.b}; }                    \
    /* src with a and b replaced, as a 4-vector with w (0 unless given) */                                             \
    static constexpr eng::Vector4 ToVector4##AB(const eng::Vector3& src, float a, float b, float w = 0.0f) {           \
        const eng::Vector3 v = Set##AB(src, a, b);                                                                     \
        return {v.x, v.y, v.z, w};                                                                                     \
    }                                                                                                                  \
    static constexpr eng::Vector4 ToVector4##AB(const eng::Vector3& src, const eng::Vector2& ab, float w = 0.0f) {     \
        return ToVector4##AB(src, ab.x, ab.y, w);                                                                      \
    }                                                                                                                  \
    /* Retired: refused where called, computes the same as ToVector2##AB. */                                           \
    template <class Retired = void>                                                                                    \
    static constexpr eng::Vector2 AB(const eng::Vector3& src) {                                                        \
        static_assert(detail::kRetiredVectorName<Retired>,                                                             \
                      #AB " is deprecated, please use ToVector2" #AB " instead.");                                     \
        return ToVector2##AB(src);                                                                                     \
    }

// Holds no state; the functions are static and their results depend on the arguments alone. The
// basic Set, Increase, Decrease and Reset forms take src by value, and that parameter is the
// working copy they edit and return. The New forms and the 2-vector overloads take references and
// forward to the basic ones, so arithmetic is changed in one place per verb. Inside the two macros
// a comment must use the block form: the backslashes join the lines before comments are removed,
// so a line comment would swallow the rest of the body.
class TevVector3Ext {
public:
    // The functions are called through the class name, so an object would have no use; deleting
    // the constructor turns an attempt to create one into a build error.
    TevVector3Ext() = delete;

    // The capital argument is pasted into function names, while the small one serves both as
    // parameter name and as member name: for X, "src.c = c" becomes "src.x = x", member on the
    // left and parameter on the right. In the two-component macro the last argument only names the
    // 2-vector, whose elements are read as .x and .y whatever the axes. So SetYZ({1, 2, 3}, {7,
    // 9}) puts 7 in y and 9 in z, giving (1, 7, 9), and IncreaseYZ with the same arguments gives
    // (1, 9, 12).
    TEV_VECTOR3_ONE(X, x)
    TEV_VECTOR3_ONE(Y, y)
    TEV_VECTOR3_ONE(Z, z)
    TEV_VECTOR3_TWO(XY, x, y, xy)
    TEV_VECTOR3_TWO(XZ, x, z, xz)
    TEV_VECTOR3_TWO(YZ, y, z, yz)

    // src as a 4-vector with w (0 unless given).
    static constexpr eng::Vector4 ToVector4(const eng::Vector3& src, float w = 0.0f) {
        // The list is filled by position, so the order x, y, z, w matters. ToVector4({1, 2, 3})
        // gives (1, 2, 3, 0) and ToVector4({1, 2, 3}, 1) gives (1, 2, 3, 1). In homogeneous
        // coordinates w = 0 means a direction, which a translation in a 4x4 matrix leaves alone,
        // and w = 1 a point, which it moves; a caller converting a position for such a matrix has
        // to pass 1 itself.
        return {src.x, src.y, src.z, w};
    }
    // src with x (or y, or z) replaced, as a 4-vector with w.
    static constexpr eng::Vector4 ToVector4X(const eng::Vector3& src, float x, float w = 0.0f) {
        // Replaces first, then widens: ToVector4X({1, 2, 3}, 7) goes through SetX to (7, 2, 3) and
        // ends as (7, 2, 3, 0). These three single-axis forms are written out here because the
        // one-component macro has no ToVector4 member; the two-axis forms come from the other
        // macro and build their 4-vector there, so a change to how w is handled has to be made in
        // both places.
        return ToVector4(SetX(src, x), w);
    }
    // The third argument is w, not a second component, so one letter in the name changes what a
    // call means: ToVector4Y({1, 2, 3}, 7, 9) is (1, 7, 3, 9), while ToVector4YZ({1, 2, 3}, 7, 9)
    // is (1, 7, 9, 0).
    static constexpr eng::Vector4 ToVector4Y(const eng::Vector3& src, float y, float w = 0.0f) {
        // SetY receives its own copy of src, so the caller's vector keeps its old y, and src may
        // be a temporary because the result holds values and no reference to it.
        return ToVector4(SetY(src, y), w);
    }
    // For ({1, 2, 3}, 5, 1) the steps are (1, 2, 5) and then (1, 2, 5, 1). There is no 2-vector
    // overload here, unlike in the two-axis family, since a single float feeds the one component.
    static constexpr eng::Vector4 ToVector4Z(const eng::Vector3& src, float z, float w = 0.0f) {
        // The values pass through as given: nothing is clamped or normalized, so an infinite or
        // NaN z or w reaches the result as it is.
        return ToVector4(SetZ(src, z), w);
    }
};

#undef TEV_VECTOR3_ONE
#undef TEV_VECTOR3_TWO

}  // namespace tev
