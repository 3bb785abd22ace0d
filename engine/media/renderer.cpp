/*
 * Keeps the material slots of renderers and works out the world boxes of what they draw. Reading
 * through material() or materials() goes to InstanceOfSlot, which swaps a shared material for a
 * private copy and records it in instances_, the list that OnTeardown later destroys. The bounds()
 * overrides turn a local mesh box or a line's points into world space and fall back to
 * Renderer::bounds() when there is nothing to measure. The Bind functions chain to Renderer's, so
 * derived renderers also carry the "materials" field.
 */
#include "engine/media/renderer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"

namespace eng {

namespace {
// The world box around a local box under a transform's matrix.
Bounds TransformBounds(const Bounds& local, const Transform& t) {
    // A rotated box is no longer axis-aligned, so transforming min and max alone would give too
    // small a box. The result starts at the min corner and grows over the other seven; the bits of
    // i choose max or min per axis, so i = 5 is (mx.x, mn.y, mx.z).
    const Matrix4x4 m = t.localToWorldMatrix();
    const Vector3 mn = local.min(), mx = local.max();
    Bounds out(m.MultiplyPoint3x4(mn), Vector3::Zero());
    for (int i = 1; i < 8; ++i) {
        const Vector3 corner(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
        out.Encapsulate(m.MultiplyPoint3x4(corner));
    }
    return out;
}
}  // namespace

// ---------------------------------------------------------------------------
// Renderer

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }

void Renderer::SetSharedMaterial(Material* material) {
    // A renderer without slots gets its first one here; further slots keep their materials.
    if (materials_.empty()) materials_.emplace_back();
    materials_[0].Reset(material);
}

bool Renderer::OwnsInstance(const Material* m) const {
    if (!m) return false;
    // Searches the copies made so far, not the slots, so a copy that was taken out of its slot and
    // assigned again is still recognised and not copied a second time.
    return std::any_of(instances_.begin(), instances_.end(), [m](const Ref<Material>& r) { return r.get() == m; });
}

Material* Renderer::InstanceOfSlot(std::size_t slot) {
    if (slot >= materials_.size()) return nullptr;
    Material* current = materials_[slot].get();
    // An empty slot stays empty, and a slot that already holds one of this renderer's copies is
    // returned as it is. A copy made by another renderer counts as shared and is copied.
    if (!current || OwnsInstance(current)) return current;
    Material* copy = Engine::Current().CreateAsset<Material>(*current);
    copy->SetName(current->name() + " (Instance)");
    // Recorded before the slot changes hands: OwnsInstance and OnTeardown know a copy through this
    // list, even after its slot has been given another material.
    instances_.emplace_back(copy);
    materials_[slot].Reset(copy);
    return copy;
}

Material* Renderer::material() { return InstanceOfSlot(0); }

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(materials_.size());
    for (std::size_t i = 0; i < materials_.size(); ++i) out.push_back(InstanceOfSlot(i));
    return out;
}

void Renderer::SetMaterials(const std::vector<Material*>& materials) {
    // Drops the old slots, so the slot count becomes the size of the list. Copies made earlier
    // stay in instances_ until teardown.
    materials_.clear();
    for (Material* m : materials) materials_.emplace_back(m);
}

// A box of no size at the object's position, for renderers with nothing to measure.
Bounds Renderer::bounds() const { return Bounds(transform().position(), Vector3::Zero()); }

void Renderer::OnTeardown() {
    // The copies belong to this renderer alone.
    for (Ref<Material>& m : instances_)
        if (m) Object::Destroy(m.get());
    instances_.clear();
}

void Renderer::Bind(TypeBinder<Renderer>& b) { b.Field("materials", &Renderer::materials_); }

// ---------------------------------------------------------------------------

void MeshFilter::Bind(TypeBinder<MeshFilter>& b) { b.Field("mesh", &MeshFilter::mesh_); }

Mesh* MeshRenderer::mesh() const {
    // Looked up on each call, so a filter or mesh that is exchanged later is picked up without any
    // notice to this renderer.
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = mesh();
    return m ? TransformBounds(m->bounds(), transform()) : Renderer::bounds();
}

void MeshRenderer::Bind(TypeBinder<MeshRenderer>& b) { b.Base<Renderer>(); }

Bounds SkinnedMeshRenderer::bounds() const {
    const Mesh* m = mesh_.get();
    return m ? TransformBounds(m->bounds(), transform()) : Renderer::bounds();
}

void SkinnedMeshRenderer::Bind(TypeBinder<SkinnedMeshRenderer>& b) {
    b.Base<Renderer>().Field("mesh", &SkinnedMeshRenderer::mesh_);
}

// ---------------------------------------------------------------------------
// LineRenderer

void LineRenderer::SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : count, Vector3::Zero()); }

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) {
        Log::Error("LineRenderer on '" + objectName() + "': position index " + std::to_string(index) +
                       " is outside 0.." + std::to_string(positionCount() - 1),
                   this);
        return;
    }
    positions_[index] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3::Zero();
    return positions_[index];
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
    // World-space points are returned as stored, without the transform; otherwise a moved object
    // moves its line too.
    if (useWorldSpace) return positions_;
    std::vector<Vector3> out;
    out.reserve(positions_.size());
    for (const Vector3& p : positions_) out.push_back(transform().TransformPoint(p));
    return out;
}

Bounds LineRenderer::bounds() const {
    const std::vector<Vector3> pts = WorldPositions();
    if (pts.empty()) return Renderer::bounds();
    Bounds b(pts[0], Vector3::Zero());
    for (const Vector3& p : pts) b.Encapsulate(p);
    // The points describe the middle of the line, so the box grows by the larger end width to
    // allow for its thickness.
    b.Expand(std::max(startWidth, endWidth));
    return b;
}

void LineRenderer::Bind(TypeBinder<LineRenderer>& b) {
    b.Base<Renderer>()
        .Field("positions", &LineRenderer::positions_)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop);
}

}  // namespace eng

ENG_REGISTER_COMPONENT(eng::MeshFilter, "MeshFilter");
ENG_REGISTER_COMPONENT(eng::MeshRenderer, "MeshRenderer");
ENG_REGISTER_COMPONENT(eng::SkinnedMeshRenderer, "SkinnedMeshRenderer");
ENG_REGISTER_COMPONENT(eng::LineRenderer, "LineRenderer");
