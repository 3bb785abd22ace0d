// Strokes to meshes: TevMeshGenerator turns a drawn stroke (2D points in its
// local space) into one mesh of thin closed boxes, one per straight run.
//
// Runs: the stroke is cut where the slope from the run's first point to the
// next point differs by 0.1 or more from the run's slope; a vertical step
// (zero run in x: an infinite slope) always cuts, and a vertical first
// segment first adds a zero-length box at p[0]. Each run from A to B becomes
// a box 0.1 wide to the left of A->B: back face at z = 0.75, front face at a
// depth drawn per corner from eng::Random in [0.95, 1] (seed the engine's
// random generator for repeatable meshes). Indices are 32-bit.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/math/math.h"
#include "engine/media/mesh.h"

namespace tev {

struct TevMeshGeneratorMeshData {
    /// The generated mesh, an engine asset that the receiving listener takes over
    /// (destroy it with eng::Object::Destroy when done).
    eng::Mesh* Mesh() const { return mesh; }
    void SetMesh(eng::Mesh* value) { mesh = value; }
    /// The largest x among the stroke's points.
    float RightMostPoint() const { return rightMostPoint; }
    void SetRightMostPoint(float value) { rightMostPoint = value; }

private:
    eng::Mesh* mesh = nullptr;
    float rightMostPoint = 0.0f;
};

class TevMeshGenerator : public eng::Component {
public:
    /// Raised by Generate with the finished mesh; without listeners no mesh is made.
    eng::Event<const TevMeshGeneratorMeshData&> OnMeshGenerated;

    /// Builds the stroke's mesh (nothing with fewer than two points).
    void Generate(const std::vector<eng::Vector2>& points);

private:
    static float GetSlope(const eng::Vector2& p1, const eng::Vector2& p2);
    static eng::Vector2 GetNormal(const eng::Vector2& p1, const eng::Vector2& p2);
    void AddBox(const eng::Vector2& a, const eng::Vector2& b, std::vector<eng::Vector3>& vertices) const;
};

}  // namespace tev
