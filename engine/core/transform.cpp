/*
 * Stores a pose as local values and derives world values by combining them up the parent chain,
 * keeping results until a change stamp in that chain moves. World setters convert back into the
 * parent's space and write only local values. The hierarchy methods edit the child lists or the
 * scene's root list, and tell the engine when the structure or an object's effective active state
 * changes.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace eng {

Matrix4x4 Transform::localToWorldMatrix() const {
    // The newest stamp of the whole chain, so an ancestor's change also outdates this copy:
    // computed at 5, then the parent is marked 9, and 9 != 5 forces a new product. Real stamps
    // start at 1, so the initial 0 never matches.
    const std::uint64_t stamp = chainStamp();
    if (localToWorld_.stamp == stamp) return localToWorld_.value;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    localToWorld_.value = parent_ ? parent_->localToWorldMatrix() * local : local;
    localToWorld_.stamp = stamp;
    return localToWorld_.value;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    const std::uint64_t stamp = chainStamp();
    if (worldToLocal_.stamp == stamp) return worldToLocal_.value;
    worldToLocal_.value = localToWorldMatrix().inverse();
    worldToLocal_.stamp = stamp;
    return worldToLocal_.value;
}

Vector3 Transform::position() const {
    // An object's own rotation and scale do not affect its position. With an unrotated parent at x
    // = 10 and scale 2, local x = 1 gives world x = 12; SetPosition turns 12 back into 1.
    return parent_ ? parent_->localToWorldMatrix().MultiplyPoint3x4(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint3x4(p) : p;
    MarkChanged();
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    const std::uint64_t stamp = chainStamp();
    if (rotation_.stamp == stamp) return rotation_.value;
    rotation_.value = parent_->rotation() * localRotation_;
    rotation_.stamp = stamp;
    return rotation_.value;
}

void Transform::SetRotation(const Quaternion& q) {
    // Solves parent * local = q for local, the reverse of the product in rotation().
    localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q;
    MarkChanged();
}

Vector3 Transform::lossyScale() const {
    const std::uint64_t stamp = chainStamp();
    if (lossyScale_.stamp == stamp) return lossyScale_.value;
    const Vector3 p = parent_ ? parent_->lossyScale() : Vector3::One();
    // Multiplied per axis, ignoring rotations: parent (2, 1, 1) and local (3, 1, 1) give (6, 1,
    // 1). Under a rotated parent with uneven scale this is only an approximation.
    lossyScale_.value = Vector3(p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z);
    lossyScale_.stamp = stamp;
    return lossyScale_.value;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
// Uses rotation alone, so length is kept; TransformVector goes through the matrix and therefore
// applies scale too.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

void Transform::Translate(const Vector3& delta, Space space) {
    if (space == Space::World) SetPosition(position() + delta);
    else SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& eulers, Space space) {
    const Quaternion r = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes.
    if (space == Space::Self) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Turns the offset from the point, then the orientation by the same amount. Around the origin,
    // x = 1 turned 180 degrees about the up axis lands at x = -1.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    const Vector3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A cycle would make every walk up the parents endless.
    if (parent && (parent == this || parent->IsChildOf(*this))) {
        Log::Error("SetParent: a transform cannot become a child of its own descendant", this);
        return;
    }
    SceneObject& self = sceneObject();
    // Active state, world pose and scene all depend on the current chain, so they must be read
    // before it is unlinked.
    const bool wasActive = self.activeInHierarchy();
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    Engine* engine = Engine::CurrentOrNull();
    SceneData* oldScene = self.scene();
    if (engine) engine->MarkStructureChanged();

    if (parent_) UnlinkInternal();
    else if (engine) engine->Unroot(self);
    MarkChanged();

    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        // A child takes its scene from its root, so its own pointer is cleared; an object losing
        // its parent is registered as a root of the scene it was in.
        self.SetSceneInternal(nullptr);
    } else if (engine) {
        engine->Reroot(self, oldScene);
    }

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::One();
        // Finds the local scale that restores the old world scale: 6 under a parent of 2 becomes
        // 3. On an axis where the parent's scale is 0, the world value is used undivided.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        SetLocalScale(Vector3(div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)));
    }
    if (engine && wasActive != self.activeInHierarchy()) engine->OnActiveChanged(self);
}

// Leaves the object without a parent and does not register it as a root; SetParent does that
// through Reroot.
void Transform::UnlinkInternal() {
    if (!parent_) return;
    if (Engine* engine = Engine::CurrentOrNull()) engine->MarkStructureChanged();
    MarkChanged();
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    std::size_t start = 0;
    // Each pass descends one level, taking the first direct child with that name: "A/B" looks for
    // A here, then B under A. A missing part makes current null and ends the search. Inactive
    // children match too.
    while (current && start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : current->children_) {
            if (c->sceneObject().name() == part) {
                next = c;
                break;
            }
        }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current == this ? nullptr : current);
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        if (SceneData* s = sceneObject().scene()) {
            // Roots are ordered by the scene's list; a root without a scene, or not in its list,
            // reports 0.
            const auto& roots = s->roots();
            auto it = std::find(roots.begin(), roots.end(), &sceneObject());
            return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
        }
        return 0;
    }
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (Engine* engine = Engine::CurrentOrNull()) engine->MarkStructureChanged();
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // The index applies after the item is taken out: moving A to 1 in A, B, C gives B, A, C.
        // Negative values go to the front and large ones to the end, which SetAsLastSibling relies
        // on.
        const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + clamped, item);
    };
    if (parent_) move(parent_->children_, this);
    else if (SceneData* s = sceneObject().scene()) move(s->mutableRoots(), &sceneObject());
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

void Transform::DetachChildren() {
    // Iterates over a copy because each SetParent call erases the child from children_.
    const auto children = children_;
    for (Transform* c : children) c->SetParent(nullptr, true);
}

}  // namespace eng
