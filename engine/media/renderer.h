// Renderers and what they draw: mesh filters and mesh renderers, skinned mesh
// renderers (drawn as their mesh, no bones) and line renderers.
//
// Materials: a renderer holds shared materials, one per slot (sub-mesh).
// sharedMaterial()/sharedMaterials() read them as assigned. material() and
// materials() give per-renderer copies: the first call copies each shared
// slot into a new Material owned by this renderer ("<name> (Instance)") and
// puts the copy into the slot; later calls return the same copies. Assigning
// a material (SetMaterial/SetSharedMaterial) puts it into the slot as it is;
// the next material() copies it again. Copies are destroyed with the renderer.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/media/material.h"
#include "engine/media/mesh.h"

namespace eng {

template <class T>
class TypeBinder;

class Renderer : public Component {
public:
    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* material);
    const std::vector<Ref<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<Ref<Material>> materials) { materials_ = std::move(materials); }

    // The per-renderer copy of slot 0 (null when the slot is empty).
    Material* material();
    void SetMaterial(Material* material) { SetSharedMaterial(material); }
    // Per-renderer copies of every slot (empty slots stay null).
    std::vector<Material*> materials();
    void SetMaterials(const std::vector<Material*>& materials);

    // True when `m` is a copy this renderer made.
    bool OwnsInstance(const Material* m) const;

    // World-space bounds of what this renderer draws.
    virtual Bounds bounds() const;

    void OnTeardown() override;

    static void Bind(TypeBinder<Renderer>& b);

protected:
    std::vector<Ref<Material>> materials_;

private:
    Material* InstanceOfSlot(std::size_t slot);
    std::vector<Ref<Material>> instances_;
};

class MeshFilter : public Component {
public:
    Mesh* sharedMesh() const { return mesh_.get(); }
    void SetSharedMesh(Mesh* mesh) { mesh_.Reset(mesh); }
    // The same mesh (filters do not copy their meshes).
    Mesh* mesh() const { return mesh_.get(); }
    void SetMesh(Mesh* mesh) { mesh_.Reset(mesh); }

    std::string TypeName() const override { return "eng::MeshFilter"; }
    static void Bind(TypeBinder<MeshFilter>& b);

private:
    Ref<Mesh> mesh_;
};

// Draws the mesh of the MeshFilter on its object.
class MeshRenderer : public Renderer {
public:
    // The mesh of this object's MeshFilter, or null.
    Mesh* mesh() const;
    Bounds bounds() const override;

    std::string TypeName() const override { return "eng::MeshRenderer"; }
    static void Bind(TypeBinder<MeshRenderer>& b);
};

class SkinnedMeshRenderer : public Renderer {
public:
    Mesh* sharedMesh() const { return mesh_.get(); }
    void SetSharedMesh(Mesh* mesh) { mesh_.Reset(mesh); }
    Bounds bounds() const override;

    std::string TypeName() const override { return "eng::SkinnedMeshRenderer"; }
    static void Bind(TypeBinder<SkinnedMeshRenderer>& b);

private:
    Ref<Mesh> mesh_;
};

// A polyline through its positions (world space, or the object's local space
// when useWorldSpace is false), its width and colour running from start to end.
class LineRenderer : public Renderer {
public:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows with zero points or drops points at the end.
    void SetPositionCount(int count);
    // An index outside 0..positionCount-1 is ignored with an error line.
    void SetPosition(int index, const Vector3& position);
    // Zero outside the range.
    Vector3 GetPosition(int index) const;
    // Replaces all points (the count follows).
    void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
    const std::vector<Vector3>& positions() const { return positions_; }
    // The points in world space, for drawing.
    std::vector<Vector3> WorldPositions() const;

    float startWidth = 1.0f;
    float endWidth = 1.0f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool useWorldSpace = true;
    bool loop = false;

    Bounds bounds() const override;

    std::string TypeName() const override { return "eng::LineRenderer"; }
    static void Bind(TypeBinder<LineRenderer>& b);

private:
    std::vector<Vector3> positions_;
};

}  // namespace eng
