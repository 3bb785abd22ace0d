// Grid extraction. The rasteriser gives exactly the cells and per-mesh lists of
// the sample-by-sample reading with a searched list per mesh; it only drops
// work whose outcome is known: a mesh's membership test is a stamp per cell
// (meshes are rasterised one after the other), and a sample that falls in the
// same cell as the one before it writes the same values again.
//
// The sample weights sum to 1, so every sample lies on the triangle; with
// weights summing to 0.99 every flammable cell moved towards cell (0, 0, 0),
// two cells and more on big meshes. Each sample is C + (A - C) a + (B - C) f,
// which keeps the sum exact in float arithmetic as well (A a + B f + C w with
// w = 1 - a - f puts some samples of a triangle within one cell into the cell
// below it).
#include "fire/grid_extraction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/media/mesh.h"
#include "engine/rx/scheduling.h"

namespace tev {

// Turns triangle meshes into a fire grid and checks a finished grid against meshes. Vertices go
// from ReadMeshes through CellCountsFor and SizeShape to whole cell coordinates; FillGrid samples
// each triangle there, and GenerateGrid puts the marked arrays into the grid. This struct holds
// raw pointers into arrays that GenerateGrid keeps, so those arrays must not be resized or moved
// until the last triangle is filled. GenerateGridAsync reads the scene on the calling thread,
// builds on a detached thread and hands the result back through Completion. Misfit repeats the
// sizing without a build to see whether a grid still suits its meshes.
struct TevMeshGridExtractor::Build {
    int xLength = 0, yLength = 0;
    std::uint8_t* flammable = nullptr;
    float* hitPoint = nullptr;
    float* lifeTime = nullptr;
    float* smoke = nullptr;
    std::uint8_t* fireSpreaded = nullptr;
    // stamp[cell] == the current mesh's stamp: the cell is in its list already.
    std::vector<int> stamp;
    // Mesh index plus 1, so that it differs from the 0 every stamp starts with: mesh 0 stamps its
    // cells with 1.
    int meshStamp = 0;
    // The current mesh's list inside the grid's mapping. GenerateGrid fetches it right before it
    // fills that mesh and adds no other entry while it is in use.
    std::vector<int>* list = nullptr;
};

TevMeshGridExtractor::TevMeshGridExtractor(std::vector<eng::MeshFilter*> filters)
    : meshFilters([&filters] {
          // The member is const, so the whole vector is built within the initialiser. Order and
          // count stay as given, because a filter's position is its mesh index.
          std::vector<eng::Ref<eng::MeshFilter>> refs;
          refs.reserve(filters.size());
          for (eng::MeshFilter* f : filters) refs.emplace_back(f);
          return refs;
      }()) {}

// With min -1 and width 0.5, v = 0.25 gives 2.5, which rounds to 2, while v = 0.75 gives 3.5,
// which rounds to 4. There is no lower clamp: callers pass the minimum of the same vertices, so
// the result starts at 0.
int TevMeshGridExtractor::GetIndex(float v, float min, float width, float dimension) {
    const float a = std::nearbyint((v - min) / width);
    // Casting NaN or a value outside the int range is undefined, so it is refused first. The upper
    // test is >= because 2147483648 is a float value and 2147483647 is not. It comes before the
    // clamp, so a huge quotient throws instead of turning into `dimension`.
    if (std::isnan(a) || a < -2147483648.0f || a >= 2147483648.0f)
        throw std::overflow_error("Arithmetic operation resulted in an overflow.");
    return static_cast<int>(std::min(a, dimension));
}

// The corners carry whole cell coordinates, so the cell of a sample is found by cutting off its
// fraction. Flat indexes run x first, then y, then z: with lengths 4 and 3, cell (1, 2, 1) is 1 +
// 4 * (2 + 3 * 1) = 21.
void TevMeshGridExtractor::FillGrid(Build& b, const Vector3& va, const Vector3& vb, const Vector3& vc, int) {
    const int xl = b.xLength, yl = b.yLength;
    // The first corner's cell gives its hit point and life time to the whole triangle. Both are
    // read before the loop, which may write that same cell. In GenerateGrid all cells start equal,
    // so the copies change nothing there.
    const int source = static_cast<int>(va.x) + xl * (static_cast<int>(va.y) + yl * static_cast<int>(va.z));
    const float sourceHit = b.hitPoint[source];
    const float sourceLife = b.lifeTime[source];
    const int stamp = b.meshStamp;
    // No cell has the index -1, so the first sample is written in any case.
    int previous = -1;
    // p = A a + B f + C (1 - a - f), written as C + (A - C) a + (B - C) f so
    // that the weights sum to exactly 1: a triangle inside one cell stays in it.
    const Vector3 da = va - vc, db = vb - vc;
    // The weights are summed up step by step, so the exact samples depend on float rounding; a
    // loop over an integer counter could mark slightly different cells. Nominally a = 0 has 100
    // values of f and each further a one fewer: 100 + 99 + ... + 1 = 5050.
    for (float a = 0.0f; a <= 0.99f; a += 0.01f) {
        const float ax = vc.x + da.x * a, ay = vc.y + da.y * a, az = vc.z + da.z * a;
        for (float f = 0.0f; f <= 0.99f && a + f <= 0.99f; f += 0.01f) {
            const float px = ax + db.x * f;
            const float py = ay + db.y * f;
            const float pz = az + db.z * f;
            const int cell = static_cast<int>(px) + xl * (static_cast<int>(py) + yl * static_cast<int>(pz));
            if (cell == previous) continue;  // the same writes as the sample before
            previous = cell;
            b.flammable[cell] = 1;
            b.hitPoint[cell] = sourceHit;
            b.lifeTime[cell] = sourceLife;
            b.smoke[cell] = 0.0f;
            b.fireSpreaded[cell] = 0;
            // Another mesh left a different stamp, so a cell shared by two meshes enters both
            // lists, but each list only once, however many triangles of the mesh cross it.
            if (b.stamp[cell] != stamp) {
                b.stamp[cell] = stamp;
                b.list->push_back(cell);
            }
        }
    }
}

// An axis from 0 to 4 gives ceil(8) + 1 = 9, a flat axis gives 1. Without any vertex the counts
// come out infinite; GenerateGrid and Misfit both stop at BoundsOf before they use them.
Vector3 TevMeshGridExtractor::CellCountsFor(const std::vector<std::vector<Vector3>>& vertices) {
    Vector3 lo{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Vector3 hi{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    for (const auto& mesh : vertices)
        for (const Vector3& v : mesh)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], v[a]);
                hi[a] = std::max(hi[a], v[a]);
            }
    Vector3 counts;
    for (int a = 0; a < 3; ++a) counts[a] = std::ceil(2.0f * std::fabs(hi[a] - lo[a])) + 1.0f;
    return counts;
}

// One box covers all meshes. On false, mins and maxs still hold their inverted start values and
// must not be used.
bool TevMeshGridExtractor::BoundsOf(const std::vector<std::vector<Vector3>>& vertices, Vector3& mins, Vector3& maxs) {
    mins = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    maxs = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    bool anyVertex = false;
    for (const auto& mesh : vertices)
        for (const Vector3& v : mesh) {
            anyVertex = true;
            for (int a = 0; a < 3; ++a) {
                // std::min and std::max return their first argument when the comparison is false,
                // so a NaN coordinate leaves the bounds as they are. GetIndex throws on it later.
                mins[a] = std::min(mins[a], v[a]);
                maxs[a] = std::max(maxs[a], v[a]);
            }
        }
    return anyVertex;
}

// For an axis from 0 to 4 with count 9 the size is 5 / 9, about 0.556; 4 / 0.556 = 7.2 rounds to
// 7, so the axis gets 8 cells, indexes 0 to 7. The added 1 keeps the size above zero on a flat
// axis: (0 + 1) / 1 = 1, with a single cell.
void TevMeshGridExtractor::SizeShape(Shape& shape, const Vector3& cellCount) {
    for (int a = 0; a < 3; ++a) {
        const float d = shape.maxs[a] - shape.mins[a];
        shape.size[a] = (d + 1.0f) / cellCount[a];
        shape.dim[a] = std::nearbyint(d / shape.size[a]);
        // Written as a negation so that NaN, for which both comparisons are false, is refused too,
        // before the cast below.
        if (!(shape.dim[a] >= 0.0f && shape.dim[a] < 1.0e7f))
            throw std::invalid_argument("the meshes span no sane fire grid along axis " + std::to_string(a));
        shape.lengths[a] = static_cast<long long>(shape.dim[a]) + 1;
    }
    const long long cells = shape.lengths[0] * shape.lengths[1] * shape.lengths[2];
    if (cells > static_cast<long long>(TevMaxGridCellCount))
        throw std::invalid_argument("the meshes need a fire grid of " + std::to_string(cells) + " cells, more than " +
                                    std::to_string(TevMaxGridCellCount));
}

// Checks the input, sizes the box, snaps the vertices to cells, fills mesh by mesh and then hands
// the arrays over. It does not run EndInitialization; GenerateGridAsync does that on the returned
// grid.
TevGridInfo TevMeshGridExtractor::GenerateGrid(const std::vector<std::vector<Vector3>>& vertices,
                                               const std::vector<std::vector<int>>& triangles,
                                               const std::vector<float>& /*hitPoints*/,
                                               const std::vector<float>& /*lifeTime*/, const Vector3& cellCount,
                                               float resolution) {
    Shape shape;
    if (!BoundsOf(vertices, shape.mins, shape.maxs))
        throw std::invalid_argument("the meshes have no vertex to build a fire grid from");
    const Vector3& mins = shape.mins;
    const Vector3& maxs = shape.maxs;
    // These checks must come before the fill loop, which uses the indexes unchecked. A triangle
    // list without a matching vertex list counts as having 0 vertices, so any index in it throws.
    for (std::size_t m = 0; m < triangles.size(); ++m) {
        if (triangles[m].size() % 3 != 0)
            throw std::invalid_argument("the triangle list of mesh " + std::to_string(m) + " has " +
                                        std::to_string(triangles[m].size()) + " indexes, not a multiple of 3");
        const std::size_t count = m < vertices.size() ? vertices[m].size() : 0;
        for (int index : triangles[m])
            if (index < 0 || static_cast<std::size_t>(index) >= count)
                throw std::out_of_range("mesh " + std::to_string(m) + " has a triangle with vertex " +
                                        std::to_string(index) + " of " + std::to_string(count));
    }

    SizeShape(shape, cellCount);
    const Vector3& size = shape.size;
    const Vector3& dim = shape.dim;
    const long long* lengths = shape.lengths;

    TevGridInfo grid;
    grid.InitializeDimensions(static_cast<int>(lengths[0]), static_cast<int>(lengths[1]), static_cast<int>(lengths[2]));
    const std::size_t n = grid.CellCount();

    // Vertices are snapped to whole cells once, before sampling, so triangles that share a vertex
    // share its cell as well.
    std::vector<std::vector<Vector3>> cellSpace(vertices.size());
    for (std::size_t m = 0; m < vertices.size(); ++m) {
        cellSpace[m].reserve(vertices[m].size());
        for (const Vector3& v : vertices[m])
            cellSpace[m].push_back({static_cast<float>(GetIndex(v.x, mins.x, size.x, dim.x)),
                                    static_cast<float>(GetIndex(v.y, mins.y, size.y, dim.y)),
                                    static_cast<float>(GetIndex(v.z, mins.z, size.z, dim.z))});
    }

    // These two arrays are built here and moved into the grid after the last triangle, while hit
    // point, life time and smoke are written straight into the grid's own cells.
    std::vector<std::uint8_t> flammable(n, 0);
    std::vector<std::uint8_t> fireSpreaded(n, 0);
    TevGridCells& cells = grid.Cells();
    cells.hitPoint.assign(n, static_cast<float>(TevGridInfo::HitPointTreshold));
    cells.lifeTime.assign(n, 100.0f);
    cells.smoke.assign(n, 0.0f);

    Build build;
    build.xLength = grid.XLength();
    build.yLength = grid.YLength();
    build.flammable = flammable.data();
    build.hitPoint = cells.hitPoint.data();
    build.lifeTime = cells.lifeTime.data();
    build.smoke = cells.smoke.data();
    build.fireSpreaded = fireSpreaded.data();
    build.stamp.assign(n, 0);
    for (std::size_t m = 0; m < triangles.size(); ++m) {
        const std::vector<int>& t = triangles[m];
        // A mesh without triangles gets no entry in the mapping at all. Misfit counts on this when
        // it compares the listed meshes.
        if (t.empty()) continue;
        build.meshStamp = static_cast<int>(m) + 1;
        build.list = &grid.MeshToNodeMapping().GetOrAdd(static_cast<int>(m));
        const std::vector<Vector3>& cv = cellSpace[m];
        for (std::size_t k = 0; k + 2 < t.size(); k += 3)
            FillGrid(build, cv[t[k]], cv[t[k + 1]], cv[t[k + 2]], static_cast<int>(m));
    }

    grid.SetFlammable(std::move(flammable));
    grid.SetFireSpreaded(std::move(fireSpreaded));
    grid.SetMins(mins);
    grid.SetMaxs(maxs);
    grid.SetMaxsMinsDif(maxs - mins);
    grid.SetCellSize(size);
    grid.SetResolution(resolution);
    std::vector<Vector3> positions(n);
    // Follows the loops below, where x runs fastest, then y, then z, so it equals the flat index
    // used in FillGrid. The spacing is `resolution` and not the cell size: at 0.5, x = 3 lies 1.5
    // from mins.
    int i = 0;
    for (int z = 0; z < grid.ZLength(); ++z)
        for (int y = 0; y < grid.YLength(); ++y)
            for (int x = 0; x < grid.XLength(); ++x, ++i)
                positions[i] =
                    mins + Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * resolution;
    grid.SetPositions(std::move(positions));
    return grid;
}

namespace {

// The hand-over of a finished build to the main thread.
struct Completion {
    // Null after a failed build; `error` then holds the reason.
    std::shared_ptr<TevGridInfo> grid;
    std::string error;
    TevMeshGridExtractor::GridCallback callBack;
    // Belongs to the owner or else the parent. It is null when neither was given, and then the
    // result is delivered without this check.
    std::shared_ptr<eng::detail::Liveness> life;
    long long startFrame = 0;

    static void Run(const std::shared_ptr<Completion>& self) {
        // Never in the frame that started the build.
        if (eng::Time::frameCount() == self->startFrame) {
            // The captured pointer keeps the completion alive until the next try.
            eng::rx::MainThreadDispatcher::Post([self] { Run(self); });
            return;
        }
        // Comes before the error report, so a failed build whose owner is gone logs nothing
        // either.
        if (self->life && !self->life->object) return;  // its owner is gone: the result is dropped
        if (!self->grid) {
            eng::Log::Error("Fire grid extraction failed: " + self->error);
            return;
        }
        // Calling an empty std::function would throw, so a build without a callback just ends
        // here.
        if (self->callBack) self->callBack(self->grid);
    }
};

}  // namespace

// Adds one entry to both lists for each filter, even a null one. Skipping an entry would shift the
// mesh indexes after it.
TevMeshGridExtractor::MeshData TevMeshGridExtractor::ReadMeshes(const std::vector<eng::MeshFilter*>& filters,
                                                                const Vector3& origin) {
    MeshData out;
    out.vertices.reserve(filters.size());
    out.triangles.reserve(filters.size());
    for (eng::MeshFilter* filter : filters) {
        eng::Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
        std::vector<Vector3> verts;
        std::vector<int> tris;
        if (mesh) {
            const eng::Transform& t = filter->transform();
            verts.reserve(mesh->vertices().size());
            // Only a position is subtracted, with no rotation or scale, so the grid's axes stay
            // parallel to the world's.
            for (const Vector3& v : mesh->vertices()) verts.push_back(t.TransformPoint(v) - origin);
            tris = mesh->triangles();
        }
        out.vertices.push_back(std::move(verts));
        out.triangles.push_back(std::move(tris));
    }
    return out;
}

namespace {

// False when either value is NaN, so such a grid counts as a misfit.
bool Near(float have, float want, float tolerance) { return std::fabs(have - want) <= tolerance; }

std::string Text(const Vector3& v) {
    char out[96];
    std::snprintf(out, sizeof out, "(%g, %g, %g)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return out;
}

}  // namespace

// Returns the first difference found. The order matters: the key check makes entry.key usable as
// an index further down, and the cell boxes mean something only once lengths, bounds and cell size
// agree.
std::string TevMeshGridExtractor::Misfit(const TevGridInfo& grid, const MeshData& meshes) {
    // The meshes a build lists, in mesh index order.
    std::vector<int> listed;
    for (std::size_t m = 0; m < meshes.triangles.size(); ++m)
        if (!meshes.triangles[m].empty()) listed.push_back(static_cast<int>(m));
    if (grid.MeshToNodeMapping().size() != listed.size())
        return "it has cells for " + std::to_string(grid.MeshToNodeMapping().size()) + " meshes, the scene " +
               std::to_string(listed.size());
    for (const auto& entry : grid.MeshToNodeMapping()) {
        // `listed` was filled in ascending order, as binary_search needs. Equal sizes and every
        // key found mean that no mesh is missing.
        if (!std::binary_search(listed.begin(), listed.end(), entry.key))
            return "it has cells for mesh " + std::to_string(entry.key) + ", which the scene does not have";
        if (entry.cells.empty()) return "it has no cell for mesh " + std::to_string(entry.key);
    }

    Shape shape;
    // For a box that no grid can have, SizeShape throws; here that is an answer like any other and
    // becomes the returned text.
    try {
        if (!BoundsOf(meshes.vertices, shape.mins, shape.maxs)) return "the scene's meshes have no vertex";
        SizeShape(shape, CellCountsFor(meshes.vertices));
    } catch (const std::exception& e) {
        return e.what();
    }
    if (grid.XLength() != shape.lengths[0] || grid.YLength() != shape.lengths[1] || grid.ZLength() != shape.lengths[2])
        return "it has " + std::to_string(grid.XLength()) + " x " + std::to_string(grid.YLength()) + " x " +
               std::to_string(grid.ZLength()) + " cells, the meshes need " + std::to_string(shape.lengths[0]) + " x " +
               std::to_string(shape.lengths[1]) + " x " + std::to_string(shape.lengths[2]);
    for (int a = 0; a < 3; ++a) {
        // The same meshes give the same floats; a thousandth of a cell allows
        // for a file written where the arithmetic rounds a little otherwise.
        const float tolerance = 1e-3f * shape.size[a];
        if (!Near(grid.Mins()[a], shape.mins[a], tolerance) || !Near(grid.Maxs()[a], shape.maxs[a], tolerance))
            return "it spans " + Text(grid.Mins()) + " to " + Text(grid.Maxs()) + ", the meshes " + Text(shape.mins) +
                   " to " + Text(shape.maxs);
        if (!Near(grid.CellSize()[a], shape.size[a], tolerance))
            return "its cells measure " + Text(grid.CellSize()) + ", the meshes' " + Text(shape.size);
    }
    // Each mesh's cells lie in the box of its own vertices' cells (a build
    // marks only cells between them), so a mesh that moved inside the whole
    // box is found too.
    for (const auto& entry : grid.MeshToNodeMapping()) {
        const std::vector<Vector3>& verts = meshes.vertices[static_cast<std::size_t>(entry.key)];
        if (verts.empty()) return "mesh " + std::to_string(entry.key) + " has no vertex";
        int lo[3] = {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
        int hi[3] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
        try {
            for (const Vector3& v : verts)
                for (int a = 0; a < 3; ++a) {
                    // The same rounding as in GenerateGrid, so the box is in the grid's own cell
                    // numbers.
                    const int c = GetIndex(v[a], shape.mins[a], shape.size[a], shape.dim[a]);
                    lo[a] = std::min(lo[a], c);
                    hi[a] = std::max(hi[a], c);
                }
        } catch (const std::exception& e) {
            return e.what();
        }
        // If the vertices span x cells 2 to 5, a listed cell at x = 7 shows that the mesh has
        // moved. The test goes one way only: it does not ask that the cells fill the box.
        for (int cell : entry.cells) {
            int at[3];
            grid.GetDimensionIndexes(cell, at[0], at[1], at[2]);
            for (int a = 0; a < 3; ++a)
                if (at[a] < lo[a] || at[a] > hi[a])
                    return "mesh " + std::to_string(entry.key) + " has cells where the mesh is not";
        }
    }
    return {};
}

// Everything that touches scene objects, such as filters, transforms and the owner's liveness, is
// done here before the thread starts.
void TevMeshGridExtractor::GenerateGridAsync(const Vector3& /*cellCount*/, eng::Transform* parent,
                                             GridCallback callBack, const eng::Object* owner) {
    const Vector3 origin = parent ? parent->position() : Vector3();
    std::vector<eng::MeshFilter*> filters;
    filters.reserve(meshFilters.size());
    for (const auto& ref : meshFilters) filters.push_back(ref.get());
    MeshData read = ReadMeshes(filters, origin);
    auto vertices = std::make_shared<std::vector<std::vector<Vector3>>>(std::move(read.vertices));
    auto triangles = std::make_shared<std::vector<std::vector<int>>>(std::move(read.triangles));
    std::vector<float> hitPoints(filters.size(), static_cast<float>(TevGridInfo::HitPointTreshold));
    std::vector<float> lifeTimes(filters.size(), 3000.0f);
    const Vector3 counts = CellCountsFor(*vertices);

    const eng::Object* keeper = owner ? owner : static_cast<const eng::Object*>(parent);
    std::shared_ptr<eng::detail::Liveness> life = keeper ? keeper->liveness() : nullptr;
    const long long startFrame = eng::Time::frameCount();
    // Called before the worker exists, so the dispatcher has been started when the worker posts to
    // it.
    eng::rx::MainThreadDispatcher::Start();

    // The worker reads only its own copies and writes only the new grid, which
    // nothing else sees until the completion hands it over on the main thread.
    std::thread([vertices, triangles, hitPoints = std::move(hitPoints), lifeTimes = std::move(lifeTimes), counts,
                 callBack = std::move(callBack), life, startFrame]() mutable {
        // The lambda holds its data by value or shared pointer and does not capture the extractor,
        // which may therefore be destroyed while the build runs.
        std::shared_ptr<TevGridInfo> grid;
        std::string error;
        // An exception that left the thread function would end the program, so the reason travels
        // to the main thread as text.
        try {
            grid =
                std::make_shared<TevGridInfo>(GenerateGrid(*vertices, *triangles, hitPoints, lifeTimes, counts, 0.5f));
            // Run on the worker as well, so the main thread receives a grid that needs no further
            // step.
            grid->EndInitialization();
        } catch (const std::exception& e) {
            error = e.what();
            grid.reset();
        }
        auto completion = std::make_shared<Completion>();
        completion->grid = std::move(grid);
        completion->error = std::move(error);
        completion->callBack = std::move(callBack);
        completion->life = life;
        completion->startFrame = startFrame;
        eng::rx::MainThreadDispatcher::Post([completion] { Completion::Run(completion); });
    }).detach();
}

}  // namespace tev
