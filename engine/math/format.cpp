// Text forms of the maths types for logs and test failure messages.

#include <cstdio>
#include <initializer_list>
#include <ostream>

#include "engine/math/math.h"

namespace eng {

namespace {

// Formats through snprintf, so the stream's precision neither affects the numbers nor gets
// changed. The values 1 and 2.5 print as "(1.00, 2.50)".
std::ostream& Print(std::ostream& os, std::initializer_list<float> values) {
    char buf[32];
    os << '(';
    bool first = true;
    for (float v : values) {
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
        os << (first ? "" : ", ") << buf;
        first = false;
    }
    return os << ')';
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Vector2& v) { return Print(os, {v.x, v.y}); }
std::ostream& operator<<(std::ostream& os, const Vector3& v) { return Print(os, {v.x, v.y, v.z}); }
std::ostream& operator<<(std::ostream& os, const Vector4& v) { return Print(os, {v.x, v.y, v.z, v.w}); }
std::ostream& operator<<(std::ostream& os, const Vector2Int& v) { return os << '(' << v.x << ", " << v.y << ')'; }
std::ostream& operator<<(std::ostream& os, const Vector3Int& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
// Small rotations need the five decimals: one degree about an axis gives a component of about
// 0.00873, which two decimals would show as 0.01.
std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.5f, %.5f, %.5f, %.5f)", static_cast<double>(q.x), static_cast<double>(q.y),
                  static_cast<double>(q.z), static_cast<double>(q.w));
    return os << buf;
}
// Prints by row although the matrix stores columns, so a translation appears at the right end of
// the first three lines.
std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) {
    for (int r = 0; r < 4; ++r) {
        const Vector4 row = m.GetRow(r);
        Print(os, {row.x, row.y, row.z, row.w});
        // No newline follows the last row.
        if (r < 3) os << '\n';
    }
    return os;
}
// Three decimals keep neighbouring 8-bit levels distinct, as one step is about 0.004. Channels are
// not clamped, so values above 1 show.
std::ostream& operator<<(std::ostream& os, const Color& c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", static_cast<double>(c.r), static_cast<double>(c.g),
                  static_cast<double>(c.b), static_cast<double>(c.a));
    return os << buf;
}
// Shows the stored half-size: a box 2 wide prints 1.00.
std::ostream& operator<<(std::ostream& os, const Bounds& b) {
    os << "Center: ";
    Print(os, {b.center.x, b.center.y, b.center.z});
    os << ", Extents: ";
    return Print(os, {b.extents.x, b.extents.y, b.extents.z});
}
// Goes straight to the stream, so the stream's current precision applies, unlike the float vectors
// above.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    os << "(x:" << r.x << ", y:" << r.y << ", width:" << r.width << ", height:" << r.height << ')';
    return os;
}

}  // namespace eng
