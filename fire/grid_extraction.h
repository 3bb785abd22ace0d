// Grid extraction: the meshes of a fire component become a new fire grid.
//
//   tev::TevMeshGridExtractor extractor(meshFilters);
//   extractor.GenerateGridAsync(cellCount, &transform(), [this](std::shared_ptr<tev::TevGridInfo> grid) {
//       ...  // main thread, a later frame; never called after `owner` was torn down
//   }, this);
//
// The build sizes a box of about two cells per unit around the meshes, marks
// every cell that a triangle passes through as flammable (5050 samples per
// triangle), gives every cell hit point 50, life time 100 and smoke 0, and
// records for each mesh the cells its triangles touched in first-touched order.
// Mesh index = position of the mesh in `meshFilters`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/media/renderer.h"
#include "fire/fire_grid.h"

namespace tev {

class TevMeshGridExtractor {
public:
    using GridCallback = std::function<void(std::shared_ptr<TevGridInfo>)>;

    explicit TevMeshGridExtractor(std::vector<eng::MeshFilter*> meshFilters);

    // Main thread. Gathers the meshes' vertices in grid space (world position
    // minus `parent`'s world position) and their triangle lists, computes the
    // cell counts (ceil(2 |max - min|) + 1 per axis; the `cellCount` argument
    // has no effect) and builds the grid on a background thread, then runs
    // EndInitialization. Returns at once. `callBack` gets the grid on the main
    // thread, in a later frame, through the engine's main-thread dispatcher;
    // a failed build logs one error line instead. When `owner` (else `parent`)
    // has been torn down by then, the result is dropped.
    void GenerateGridAsync(const Vector3& cellCount, eng::Transform* parent, GridCallback callBack,
                           const eng::Object* owner = nullptr);

    // The build itself, synchronous: per-mesh grid-space vertices and triangle
    // lists (three vertex indexes per triangle), the cell counts per axis and
    // the spacing of the cached positions. `hitPoints` is not used and the
    // `lifeTime` values do not survive (every cell starts at 50 and 100).
    // Throws std::invalid_argument without any vertex, for a triangle list
    // whose length is not a multiple of 3 or a grid above 64 million cells;
    // std::out_of_range for a vertex index outside its mesh; std::overflow_error
    // for a coordinate that is not a number.
    static TevGridInfo GenerateGrid(const std::vector<std::vector<Vector3>>& vertices,
                                    const std::vector<std::vector<int>>& triangles, const std::vector<float>& hitPoints,
                                    const std::vector<float>& lifeTime, const Vector3& cellCount, float resolution);

    // The per-axis cell counts the asynchronous form computes from the vertices.
    static Vector3 CellCountsFor(const std::vector<std::vector<Vector3>>& vertices);

    // Meshes as a build reads them: per mesh its vertices in grid space and
    // its triangle lists (empty for a null filter or a filter without a mesh).
    struct MeshData {
        std::vector<std::vector<Vector3>> vertices;
        std::vector<std::vector<int>> triangles;
    };
    // Main thread: each vertex turned into the world by its filter's own
    // transform, minus `origin` (the fire component's world position).
    static MeshData ReadMeshes(const std::vector<eng::MeshFilter*>& filters, const Vector3& origin);

    // Empty when `grid` has the shape GenerateGridAsync would give `meshes`,
    // else what differs: the same lengths, bounds (Mins, Maxs) and cell size
    // (each within a thousandth of a cell), a cell list for every mesh with
    // triangles and for no other mesh index, and every listed cell inside the
    // cell box of its own mesh's vertices. A grid file that passes fits the
    // meshes it is used with: each mesh burns where it is.
    static std::string Misfit(const TevGridInfo& grid, const MeshData& meshes);

    const std::vector<eng::Ref<eng::MeshFilter>>& MeshFilters() const { return meshFilters; }

private:
    struct Build;
    // The box a build lays over vertices: their bounds, the cell size and
    // the highest cell index per axis, and the lengths. Throws as GenerateGrid.
    struct Shape {
        Vector3 mins, maxs, size, dim;
        long long lengths[3] = {0, 0, 0};
    };
    static bool BoundsOf(const std::vector<std::vector<Vector3>>& vertices, Vector3& mins, Vector3& maxs);
    static void SizeShape(Shape& shape, const Vector3& cellCount);
    // Round half to even of (v - min) / width, then at most `dimension`.
    static int GetIndex(float v, float min, float width, float dimension);
    // Rasterises one triangle of cell-space vertices into the build.
    static void FillGrid(Build& build, const Vector3& a, const Vector3& b, const Vector3& c, int meshFilterIndex);

    const std::vector<eng::Ref<eng::MeshFilter>> meshFilters;
};

}  // namespace tev
