// The transform of a scene object: local position, rotation and scale under a
// parent, and the world values derived from them. Every scene object has one,
// as its first component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace eng {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Transform() = default;

    // ---- local values ----
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        MarkChanged();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = q;
        MarkChanged();
    }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        MarkChanged();
    }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    // ---- world values ----
    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulers, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& target, const Vector3& up = Vector3::Up());
    void LookAt(const Transform& target, const Vector3& up = Vector3::Up()) { LookAt(target.position(), up); }

    // ---- hierarchy ----
    Transform* parent() const { return parent_; }
    // Moves this transform under `parent` (null: to the root of its scene),
    // keeping its world pose unless `worldPositionStays` is false.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& root();
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A child by name, or a path of names separated by '/'.
    Transform* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;
    void DetachChildren();

    std::string TypeName() const override { return "eng::Transform"; }

    // For the engine: unlink from the parent without fixing up poses.
    void UnlinkInternal();

    // ---- change stamps ----
    // A process-wide stamp that grows with every change of a transform's
    // local values or parent, and with every change a module declares through
    // NoteChange(): a module that remembers it can tell in O(1) that nothing
    // changed since it last looked.
    static std::uint64_t changeStamp() { return s_changeStamp; }
    static void NoteChange() { ++s_changeStamp; }
    // The stamp of this transform's last change (of its local values, its
    // parent, or anything its object declared with MarkChanged()).
    std::uint64_t stamp() const { return stamp_; }
    // The newest stamp along the chain of ancestors, this one included: the
    // world pose has not changed while this stays the same.
    std::uint64_t chainStamp() const {
        std::uint64_t newest = stamp_;
        for (const Transform* t = parent_; t; t = t->parent_) newest = newest > t->stamp_ ? newest : t->stamp_;
        return newest;
    }
    void MarkChanged() { stamp_ = ++s_changeStamp; }

private:
    // World values kept from their last computation, valid while the chain
    // stamp is the one they were computed at (the same values, computed once).
    template <class T>
    struct Kept {
        T value;
        std::uint64_t stamp = 0;  // 0: none kept
    };

    static inline std::uint64_t s_changeStamp = 1;
    std::uint64_t stamp_ = 1;
    mutable Kept<Matrix4x4> localToWorld_, worldToLocal_;
    mutable Kept<Quaternion> rotation_;
    mutable Kept<Vector3> lossyScale_;
    Vector3 localPosition_ = Vector3::Zero();
    Quaternion localRotation_ = Quaternion::Identity();
    Vector3 localScale_ = Vector3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace eng
