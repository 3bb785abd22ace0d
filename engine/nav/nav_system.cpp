// The navigation back end: Recast builds a single-tile mesh from the scene's
// sources, Detour answers the queries, DetourCrowd moves the agents.
#include "engine/nav/nav_system.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/nav/navmesh_agent.h"
#include "engine/physics/physics.h"

namespace eng {

namespace {

// Must differ from both RC_NULL_AREA and RC_WALKABLE_AREA, since BuildNew tells the three apart
// after rasterising.
constexpr unsigned char kObstacleArea = 1;   // during the build only; becomes unwalkable
// MaskFilter uses an area mask directly as the include flags, so the flag of area 0 has to be bit
// 0, that is 1 << 0.
constexpr unsigned short kWalkableFlag = 1;  // poly flag of area 0 ("Walkable")
// A path through more polygons is cut off here; its last polygon is then not the goal, so it is
// reported as partial.
constexpr int kMaxPathPolys = 256;
constexpr int kMaxCorners = 256;
// At the default cell size of 0.15 the side can be 2048 * 0.15 = 307.2 units long before BuildNew
// enlarges the cells.
constexpr int kMaxGridCells = 2048;  // per side of the single tile
constexpr int kInitialCrowdCapacity = 64;
constexpr float kArriveEpsilon = 0.01f;      // arrival with a stopping distance of 0
constexpr float kOnTargetTolerance = 0.01f;  // a path end this close to the target is complete
// Smaller differences between the transform and the last written position count as rounding, not
// as a move.
constexpr float kExternalMoveEpsilon = 1e-3f;
constexpr float kTeleportDistance = 1.0f;  // a longer outside move re-places the agent
constexpr std::size_t kCachedMeshes = 16;  // built meshes kept for the run, the oldest dropped first

// The initial values serve twice: as the settings of a scene without a NavMeshSettings component
// and as the fallback for a single bad field.
struct BuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    float cellSize = 0.15f;
    float cellHeight = 0.1f;
};

// Recast and Detour use y as the up axis, like this code, so the components are copied without
// swapping.
void ToFloats(const Vector3& v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vector3 FromFloats(const float* v) { return {v[0], v[1], v[2]}; }

// Height is left out because a point snapped to the mesh may lie a little above or below the
// requested one without being a different place.
float HorizontalDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

std::string FormatPoint(const Vector3& p) {
    // snprintf cuts the text at the buffer's end, so extreme coordinates shorten the message
    // instead of overrunning it.
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
}

// Values from the first active settings component, checked; bad values fall
// back to the defaults with a warning naming the object.
BuildSettings ReadSettings() {
    BuildSettings s;
    for (NavMeshSettings* c : Object::FindObjectsOfType<NavMeshSettings>()) {
        if (!c->isActiveAndEnabled()) continue;
        const BuildSettings d;
        auto take = [&](float value, float fallback, bool ok, const char* field) {
            // Both tests are needed: a NaN already fails the range comparisons, but infinity would
            // pass one such as agentRadius >= 0.
            if (ok && std::isfinite(value)) return value;
            Log::Warning("NavMeshSettings on \"" + c->objectName() + "\": " + field + " " + std::to_string(value) +
                             " is out of range; using " + std::to_string(fallback),
                         c);
            return fallback;
        };
        s.agentRadius = take(c->agentRadius, d.agentRadius, c->agentRadius >= 0.0f, "agentRadius");
        s.agentHeight = take(c->agentHeight, d.agentHeight, c->agentHeight > 0.0f, "agentHeight");
        s.agentMaxClimb = take(c->agentMaxClimb, d.agentMaxClimb, c->agentMaxClimb >= 0.0f, "agentMaxClimb");
        s.agentMaxSlope = take(c->agentMaxSlope, d.agentMaxSlope, c->agentMaxSlope >= 0.0f && c->agentMaxSlope < 90.0f,
                               "agentMaxSlope");
        // Both cell sizes are divisors in BuildNew, so the lower limit of 0.01 rules out zero and
        // negative values as well as enormous grids for small scenes.
        s.cellSize = take(c->cellSize, d.cellSize, c->cellSize >= 0.01f, "cellSize");
        s.cellHeight = take(c->cellHeight, d.cellHeight, c->cellHeight >= 0.01f, "cellHeight");
        // One active component decides; values of several are not mixed.
        break;
    }
    return s;
}

// Triangle t uses indices[3 * t] to indices[3 * t + 2] and obstacle[t], so both arrays must be
// changed together.
struct SourceGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    std::vector<unsigned char> obstacle;  // per triangle
    int sourceCount = 0;
    int walkableTriangles = 0;
};

// Gathers the colliders of an object and its active descendants under the kind of the source it
// started from. The walk stops at a child that has its own NavMeshSource, so that child's
// triangles are not added twice or under the wrong kind.
void CollectColliders(const SceneObject& object, bool isObstacle, SourceGeometry& g) {
    for (Collider* c : object.GetComponents<Collider>()) {
        if (!c->enabled() || c->isTrigger()) continue;
        const std::size_t before = g.indices.size();
        c->AppendTriangles(g.vertices, g.indices);
        // The number of new triangles comes from the growth of the index array: 36 more indices
        // give 12 flags, which keeps obstacle in step with indices whatever the collider's shape.
        const std::size_t added = (g.indices.size() - before) / 3;
        g.obstacle.insert(g.obstacle.end(), added, isObstacle ? 1 : 0);
        if (!isObstacle) g.walkableTriangles += static_cast<int>(added);
    }
    for (Transform* child : object.transform().children()) {
        const SceneObject& o = child->sceneObject();
        if (!o.activeInHierarchy()) continue;
        if (o.GetComponent<NavMeshSource>()) continue;  // a source of its own
        CollectColliders(o, isObstacle, g);
    }
}

SourceGeometry CollectSources() {
    SourceGeometry g;
    for (NavMeshSource* src : Object::FindObjectsOfType<NavMeshSource>()) {
        if (!src->isActiveAndEnabled()) continue;
        ++g.sourceCount;
        // A source of any kind other than Obstacle contributes walkable triangles.
        CollectColliders(src->sceneObject(), src->kind == NavMeshSourceKind::Obstacle, g);
    }
    // Drop triangles with indices out of range rather than reading past the array.
    const int nv = static_cast<int>(g.vertices.size());
    // Indices and flags are rebuilt side by side: if the middle one of three triangles is dropped,
    // the third one's flag moves to position 1 along with its indices. The loop condition also
    // leaves out an incomplete triple at the end.
    std::vector<int> idx;
    std::vector<unsigned char> obs;
    for (std::size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        const int a = g.indices[t], b = g.indices[t + 1], c = g.indices[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
        idx.insert(idx.end(), {a, b, c});
        obs.push_back(g.obstacle[t / 3]);
    }
    g.indices = std::move(idx);
    g.obstacle = std::move(obs);
    return g;
}

// Owns one Recast object and frees it with its matching function, so BuildNew can return at any
// failing step without cleaning up by hand. Copying is disabled because two owners would free the
// same object twice.
template <class T, void (*Free)(T*)>
struct RcPtr {
    T* p = nullptr;
    explicit RcPtr(T* ptr) : p(ptr) {}
    ~RcPtr() {
        if (p) Free(p);
    }
    RcPtr(const RcPtr&) = delete;
    RcPtr& operator=(const RcPtr&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

}  // namespace

// ---------------------------------------------------------------------------

// A mesh built before, found again by what it was built from: the sources'
// triangles (exact bits) and the settings. A scene loaded again (a restart)
// gets its mesh from here instead of building it again.
struct CachedMesh {
    // Raw bytes written by CacheKey, compared in full, so two different inputs cannot be mistaken
    // for each other as they could with a hash.
    std::string key;
    std::vector<unsigned char> data;    // the tile, as made by dtCreateNavMeshData
    std::vector<std::string> warnings;  // logged by the build, logged again on reuse
};

// Holds the Detour objects behind NavSystem. The query lives as long as this struct and is set up
// again for each loaded mesh; the mesh and the crowd are replaced by builds. The crowd works on
// the mesh, and agents refer to the crowd by index, so replacing either one means placing the
// agents again.
struct NavSystem::Impl {
    dtNavMesh* mesh = nullptr;
    std::deque<CachedMesh> cache;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    // Set from the number of agents at each successful build and doubled by GrowCrowd when no
    // place is free.
    int crowdCapacity = kInitialCrowdCapacity;
    BuildSettings settings;
    // Used for agents, which may walk on every polygon that has a flag; CalculatePath and
    // SamplePosition use MaskFilter instead.
    dtQueryFilter filter;  // every area

    Impl() { query = dtAllocNavMeshQuery(); }
    ~Impl() {
        Clear();
        dtFreeNavMeshQuery(query);
    }
    void Clear() {
        // The crowd goes first because it refers to the mesh. The cache, the settings and the
        // query object stay; the query must not be used again until Load has initialised it with a
        // new mesh, which is why callers test mesh or crowd first.
        if (crowd) dtFreeCrowd(crowd);
        crowd = nullptr;
        if (mesh) dtFreeNavMesh(mesh);
        mesh = nullptr;
    }

    dtQueryFilter MaskFilter(int areaMask) const {
        dtQueryFilter f;
        // Only the low 16 bits of the mask fit Detour's flags. A mask of -1 becomes 0xFFFF and
        // accepts every flagged polygon, 1 accepts area 0, and 0 accepts nothing.
        f.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xFFFFu));
        f.setExcludeFlags(0);
        return f;
    }

    // Half extents of the box searched around an agent or a path end.
    void ReachExtents(float radius, float height, float* ext) const {
        // Twice the radius, but at least 0.5, so that thin agents still find the floor beside
        // them: radius 0.5 gives 1.0, radius 0.1 gives 0.5.
        const float r = std::max(2.0f * radius, 0.5f);
        ext[0] = r;
        ext[1] = std::max(height, 0.5f);
        ext[2] = r;
    }

    bool Nearest(const Vector3& p, const float* ext, const dtQueryFilter& f, dtPolyRef& ref, float* nearest) const {
        ref = 0;
        if (!mesh) return false;
        float pos[3];
        ToFloats(p, pos);
        // Detour reports success even when the box holds no polygon and then leaves ref at 0, so
        // the result is judged by ref. `nearest` may be read only after true.
        if (dtStatusFailed(query->findNearestPoly(pos, ext, &f, &ref, nearest))) ref = 0;
        return ref != 0;
    }

    // Length of the corner path from `start` along `n` corners.
    static float CornerLength(const float* start, const float* corners, int n) {
        // From (0, 0, 0) over the corners (3, 0, 0) and (3, 0, 4) this gives 3 + 4 = 7; without
        // corners it gives 0.
        float len = 0.0f;
        const float* prev = start;
        for (int i = 0; i < n; ++i) {
            len += dtVdist(prev, corners + i * 3);
            prev = corners + i * 3;
        }
        return len;
    }

    // `cached` tells whether the mesh came from the cache.
    std::string Build(const BuildSettings& s, const SourceGeometry& g, bool& cached);
    // Fills the tile data and the warnings of `made`; the key is added by Build. Like Build and
    // Load it returns an empty string on success, otherwise a reason that NavSystem::Build puts
    // into its warning.
    std::string BuildNew(const BuildSettings& s, const SourceGeometry& g, CachedMesh& made);
    // Loads a tile (a copy of `data`) as the mesh.
    std::string Load(const std::vector<unsigned char>& data);
    // Replaces the crowd with an empty one, so indices handed out by the old crowd lose their
    // meaning. Callers reset crowdIndex_ beforehand and place the agents afterwards.
    bool MakeCrowd(float maxRadius);
};

namespace {

template <class T>
void AppendBytes(std::string& key, const T* values, std::size_t count) {
    // Takes the values' memory as it is, so it suits plain numbers without padding.
    key.append(reinterpret_cast<const char*>(values), count * sizeof(T));
}

std::string CacheKey(const BuildSettings& s, const SourceGeometry& g) {
    std::string key;
    const float settings[] = {s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope, s.cellSize, s.cellHeight};
    AppendBytes(key, settings, std::size(settings));
    // The counts come before the arrays, so the place where vertices end and indices begin is part
    // of the key.
    const std::size_t counts[] = {g.vertices.size(), g.indices.size()};
    AppendBytes(key, counts, std::size(counts));
    for (const Vector3& v : g.vertices) {
        // Copied component by component, so that only the three coordinates enter the key,
        // whatever the layout of Vector3. A tiny change of one coordinate, or another order of the
        // sources, gives another key and thus a new build.
        const float xyz[] = {v.x, v.y, v.z};
        AppendBytes(key, xyz, 3);
    }
    AppendBytes(key, g.indices.data(), g.indices.size());
    AppendBytes(key, g.obstacle.data(), g.obstacle.size());
    return key;
}

}  // namespace

std::string NavSystem::Impl::Build(const BuildSettings& s, const SourceGeometry& g, bool& cached) {
    cached = false;
    // The old mesh goes before anything can fail, so after a failed build there is no mesh rather
    // than one from other sources.
    Clear();
    settings = s;
    if (g.walkableTriangles == 0) return "no walkable collider among its NavMeshSource objects";
    std::string key = CacheKey(s, g);
    for (const CachedMesh& entry : cache) {
        if (entry.key != key) continue;
        for (const std::string& w : entry.warnings) Log::Warning(w);
        cached = true;
        // The stored tile takes the same way through Load as a fresh one, so a reused mesh behaves
        // like a newly built one.
        return Load(entry.data);
    }
    CachedMesh made;
    std::string problem = BuildNew(s, g, made);
    // Failed builds are not remembered and run again next time. Entries leave in the order they
    // were built: the 17th pushes out the first, even if that one was reused recently.
    if (problem.empty()) {
        made.key = std::move(key);
        cache.push_back(std::move(made));
        if (cache.size() > kCachedMeshes) cache.pop_front();
    }
    return problem;
}

std::string NavSystem::Impl::Load(const std::vector<unsigned char>& tile) {
    const int size = static_cast<int>(tile.size());
    // The mesh gets its own copy: with DT_TILE_FREE_DATA it frees this memory itself, so the
    // memory must come from dtAlloc, and Detour writes links into the tile while it is in use,
    // which must not reach the cached bytes.
    auto* data = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
    if (!data) return "the mesh could not be loaded";
    std::memcpy(data, tile.data(), tile.size());
    mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        if (mesh) dtFreeNavMesh(mesh);
        else dtFree(data);
        mesh = nullptr;
        return "the mesh could not be loaded";
    }
    // The second argument limits the nodes of one search; a search that runs out of them ends with
    // the best path found so far. If the setup fails the mesh is dropped as well, so a mesh that
    // exists comes with a usable query.
    if (dtStatusFailed(query->init(mesh, 2048))) {
        Clear();
        return "the query could not be set up";
    }
    return {};
}

// Turns the triangles into one Detour tile: voxel field, filters, compact field, regions,
// contours, polygons, detail heights, tile data. Each stage reads the result of the one before,
// and the first that fails ends the build with its reason.
std::string NavSystem::Impl::BuildNew(const BuildSettings& s, const SourceGeometry& g, CachedMesh& made) {
    const int nv = static_cast<int>(g.vertices.size());
    const int nt = static_cast<int>(g.indices.size() / 3);
    std::vector<float> verts(static_cast<std::size_t>(nv) * 3);
    for (int i = 0; i < nv; ++i)
        ToFloats(g.vertices[static_cast<std::size_t>(i)], &verts[static_cast<std::size_t>(i) * 3]);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    // The box covers obstacle vertices too, since those are rasterised into the same grid.
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // Put the voxel floor one cell below the lowest point, aligned to the cell
    // height, so that surfaces at whole multiples of it (the usual ground at
    // y = 0) come out at their true height rather than up to a cell above.
    cfg.bmin[1] = (std::floor(cfg.bmin[1] / cfg.ch) - 1.0f) * cfg.ch + 0.001f * cfg.ch;
    cfg.bmax[1] += cfg.ch;
    // The longer horizontal side decides. An area 600 across at 0.15 would need 4000 cells, so the
    // size becomes 600 / 2048, about 0.29. This has to happen before the grid size and the cell
    // counts below are derived from cfg.cs.
    const float extent = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
    if (extent / cfg.cs > kMaxGridCells) {
        const float cs = extent / kMaxGridCells;
        made.warnings.push_back("Navigation: the walkable area is " + std::to_string(extent) +
                                " m across; cell size raised from " + std::to_string(cfg.cs) + " to " +
                                std::to_string(cs) + " to fit one tile");
        Log::Warning(made.warnings.back());
        cfg.cs = cs;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Sizes become whole cells, rounded to the strict side: height and radius up, climb down. The
    // defaults give 2.0 / 0.1 = 20 cells of height, 4 of climb and, from 0.5 / 0.15 = 3.3, 4 of
    // radius. Recast requires a height of at least 3.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Recast expects the edge length in cells, so the division keeps it near 12 units at any cell
    // size.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells. At a cell size of 0.15, isolated patches below 64 cells, about
    // 1.4 square units, are dropped, and regions below 400 cells, 9 square units, are merged into
    // neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour accepts no more than 6 vertices per polygon.
    cfg.maxVertsPerPoly = 6;
    // Unlike the cell counts above, the two detail values are lengths in world units.
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;

    // Recast's own log and timers are off; problems are reported through the returned text.
    rcContext ctx(false);
    RcPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return "the voxel field could not be made";

    // Marking only touches triangles that are flat enough, so the others must start out as
    // RC_NULL_AREA to remain unwalkable.
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, g.indices.data(), nt, areas.data());
    // Obstacles rasterise as an area of their own, so that the filters below
    // do not turn their low tops into steps; the area is cleared afterwards.
    for (int t = 0; t < nt; ++t)
        if (g.obstacle[static_cast<std::size_t>(t)]) areas[static_cast<std::size_t>(t)] = kObstacleArea;
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, g.indices.data(), areas.data(), nt, *solid, cfg.walkableClimb))
        return "its triangles could not be rasterised";
    // This filter can make a span walkable again when it lies within climbing height above a
    // walkable one, as with kerbs and steps. It therefore runs before the next two, which take
    // away ledges and places with too little headroom; run after them it could undo their work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return "the compact field could not be made";
    // Has to come before the erosion, which shrinks the walkable area away from unwalkable cells:
    // only then do agents keep their radius from obstacles as they do from walls.
    for (int i = 0; i < chf->spanCount; ++i)
        if (chf->areas[i] == kObstacleArea) chf->areas[i] = RC_NULL_AREA;
    // Pulls the edges in by the agent's radius, so that an agent can be treated as a point: its
    // centre may follow a polygon's edge while its body stays clear of the wall.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return "the agent radius could not be applied";
    // rcBuildRegions grows its regions from these distances, so it cannot run without them. Its
    // border size is 0 because a single tile has no neighbours to join.
    if (!rcBuildDistanceField(&ctx, *chf)) return "the distance field could not be made";
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return "regions could not be made";

    RcPtr<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return "contours could not be made";
    RcPtr<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return "polygons could not be made";
    // An empty polygon mesh is no error to Recast, so it is turned into one here with a message
    // about the likely limits.
    if (pmesh->npolys == 0) return "no walkable surface is left after the slope, step, height and radius limits";
    // The polygons alone follow the ground only roughly; the detail mesh adds height samples, so
    // that nearest points lie closer to the real surface.
    RcPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return "the detail mesh could not be made";

    for (int i = 0; i < pmesh->npolys; ++i) {
        // Recast's walkable value is replaced by this engine's area number. The flag matters just
        // as much: a polygon whose flags are 0 passes none of the filters used here.
        if (pmesh->areas[i] == RC_WALKABLE_AREA) {
            pmesh->areas[i] = NavMesh::WalkableArea;
            pmesh->flags[i] = kWalkableFlag;
        } else {
            pmesh->flags[i] = 0;
        }
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes these three in world units, so they come from the settings and not from the
    // cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    dtVcopy(params.bmin, pmesh->bmin);
    dtVcopy(params.bmax, pmesh->bmax);
    // The polygon vertices are stored in cells, so the size actually used must be given, which may
    // be larger than s.cellSize.
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The bounding volume tree speeds up finding the polygons near a point, the first step of the
    // queries here.
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return "the mesh is too large for one tile";
    // The bytes are copied for the cache and Detour's buffer is freed at once; Load then makes the
    // copy that the mesh owns.
    made.data.assign(data, data + size);
    dtFree(data);
    return Load(made.data);
}

bool NavSystem::Impl::MakeCrowd(float maxRadius) {
    if (crowd) dtFreeCrowd(crowd);
    crowd = nullptr;
    if (!mesh) return false;
    crowd = dtAllocCrowd();
    // Without a crowd PlaceAt reports OffMesh, so a failure here leaves agents standing while path
    // queries still work.
    if (!crowd || !crowd->init(crowdCapacity, std::max(maxRadius, 0.1f), mesh)) {
        if (crowd) dtFreeCrowd(crowd);
        crowd = nullptr;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

NavSystem::NavSystem() : impl_(std::make_unique<Impl>()), engine_(&Engine::Current()) {
    // Both callbacks capture this, so the destructor has to remove them before the object goes
    // away.
    stepToken_ = engine_->AddPhaseCallback(Phase::FixedStep, 150, [this] { Step(engine_->time().fixedDeltaTime); });
    loadedToken_ = engine_->sceneLoaded.Add([this](Scene scene, LoadSceneMode) {
        // If a query or an agent has already caused the build while the scene was loading, dirty_
        // is false and nothing is built twice.
        if (dirty_) Build(scene.name());
    });
}

NavSystem::~NavSystem() {
    engine_->RemovePhaseCallback(stepToken_);
    engine_->sceneLoaded.Remove(loadedToken_);
}

NavSystem& NavSystem::Get() { return Engine::Current().Module<NavSystem>(); }

NavSystem* NavSystem::Find() {
    // Gives null when there is no current engine, whereas Get needs one.
    Engine* e = Engine::CurrentOrNull();
    return e ? e->FindModule<NavSystem>() : nullptr;
}

bool NavSystem::hasMesh() const { return impl_->mesh != nullptr; }

bool NavSystem::Build(const std::string& sceneName) {
    // Cleared first because placing agents below may reach SetDestination, whose EnsureBuilt would
    // otherwise start another build inside this one. It also means a failed build is not repeated
    // until something sets the flag again.
    dirty_ = false;
    // The indices belong to the crowd that the build is about to free.
    for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
    const SourceGeometry geometry = CollectSources();
    bool cached = false;
    const std::string problem = impl_->Build(ReadSettings(), geometry, cached);
    if (cached)
        Log::Info("Navigation: scene \"" + sceneName + "\" reuses the navigation mesh built for the same sources");
    if (!problem.empty()) {
        // A scene with neither sources nor agents does not use navigation, so it gets no warning.
        if (geometry.sourceCount > 0 || !agents_.empty())
            Log::Warning("Navigation: scene \"" + sceneName + "\" builds no navigation mesh (" + problem +
                         "); agents stay where they are");
        return false;
    }
    // Leaves room for twice the present agents: 10 agents still get 64 places, 40 get 80. The
    // capacity must be set before MakeCrowd reads it; the agents are then placed in the new crowd
    // and resume the paths they had.
    impl_->crowdCapacity = std::max(kInitialCrowdCapacity, 2 * static_cast<int>(agents_.size()));
    impl_->MakeCrowd(MaxAgentRadius());
    // Agents are on the mesh by the time their scene's OnReady runs.
    for (std::size_t i = 0; i < agents_.size(); ++i) Place(*agents_[i], true);
    return true;
}

void NavSystem::EnsureBuilt() {
    if (dirty_) Build(SceneManager::GetActiveScene().name());
}

// ---- queries --------------------------------------------------------------

bool NavSystem::CalculatePath(const Vector3& from, const Vector3& to, int areaMask, NavMeshPath& path) {
    // Emptied first, so a false return leaves no corners of an earlier path behind. Both ends are
    // then snapped to the mesh, the polygons between them are searched, and the corners are drawn
    // through those polygons.
    path.ClearCorners();
    EnsureBuilt();
    if (!impl_->mesh) return false;
    const dtQueryFilter filter = impl_->MaskFilter(areaMask);
    float ext[3];
    // The search box follows the agent size the mesh was built for, as no particular agent is
    // involved here.
    impl_->ReachExtents(impl_->settings.agentRadius, impl_->settings.agentHeight, ext);
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3], endPos[3];
    if (!impl_->Nearest(from, ext, filter, startRef, startPos)) return false;
    if (!impl_->Nearest(to, ext, filter, endRef, endPos)) return false;

    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    const dtStatus st =
        impl_->query->findPath(startRef, endRef, startPos, endPos, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // Both tests matter: the search may fail to reach the goal, or the polygon list may be cut off
    // at kMaxPathPolys.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    // The end moves to the nearest point of the last polygon reached, so that the corners end
    // where the path really ends.
    if (polys[npolys - 1] != endRef) impl_->query->closestPointOnPoly(polys[npolys - 1], endPos, endPos, nullptr);

    float corners[kMaxCorners * 3];
    int ncorners = 0;
    if (dtStatusFailed(impl_->query->findStraightPath(startPos, endPos, polys, npolys, corners, nullptr, nullptr,
                                                      &ncorners, kMaxCorners)) ||
        ncorners == 0)
        return false;
    path.corners.reserve(static_cast<std::size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(FromFloats(corners + i * 3));
    // Compares with the point asked for, not the snapped one: a target half a unit beyond the
    // mesh's edge gives a path to the edge, marked partial.
    if (HorizontalDistance(path.corners.back(), to) > kOnTargetTolerance) partial = true;
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

bool NavSystem::SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    hit.position = point;
    // Written as a negation so that NaN is refused along with zero and negative distances.
    if (!(maxDistance > 0.0f)) return false;
    EnsureBuilt();
    if (!impl_->mesh) return false;
    const dtQueryFilter filter = impl_->MaskFilter(areaMask);
    // Infinity would spoil the box arithmetic, so a very large finite reach stands in for it.
    const float d = std::isfinite(maxDistance) ? maxDistance : 1e6f;
    const float ext[3] = {d, d, d};
    dtPolyRef ref = 0;
    float nearest[3];
    if (!impl_->Nearest(point, ext, filter, ref, nearest)) return false;
    const Vector3 p = FromFloats(nearest);
    const float dist = Vector3::Distance(p, point);
    // The search box reaches farther at its corners than maxDistance: with 1 a corner is about
    // 1.73 away. The real distance is therefore tested again.
    if (dist > maxDistance) return false;
    unsigned char area = 0;
    impl_->mesh->getPolyArea(ref, &area);
    hit.hit = true;
    hit.position = p;
    hit.distance = dist;
    // The area number becomes a mask bit, so area 0 gives 1, in the same form as areaMask.
    hit.mask = 1 << area;
    return true;
}

// ---- agents ---------------------------------------------------------------

namespace {

// The speed is a separate argument because Step passes a reduced one while braking. Negative
// settings are clamped to 0, and the radius and height to a small positive size.
dtCrowdAgentParams AgentParams(const NavMeshAgent& a, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.01f);
    p.height = std::max(a.height, 0.01f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(maxSpeed, 0.0f);
    // The ranges grow with the agent: a radius of 0.5 looks for neighbours and walls within 6
    // units and for path shortcuts within 15.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

// Path length left from the crowd's corner buffer; false when the path's end
// is beyond the buffer.
bool CrowdRemaining(const dtCrowdAgent& ag, float& d) {
    // There are no corners when the agent is practically at the end, and also right after
    // SetDestination until the next crowd update; the straight line to the target is used then.
    if (ag.ncorners == 0) {
        d = dtVdist(ag.npos, ag.corridor.getTarget());
        return true;
    }
    // The crowd keeps only the next few corners. If the last of them is not the end, the remaining
    // length is unknown, and Step neither brakes nor reports arrival.
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
    float len = 0.0f;
    const float* prev = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        len += dtVdist(prev, ag.cornerVerts + i * 3);
        prev = ag.cornerVerts + i * 3;
    }
    d = len;
    return true;
}

}  // namespace

float NavSystem::MaxAgentRadius() const {
    float r = impl_->settings.agentRadius;
    for (NavMeshAgent* a : agents_) r = std::max(r, a->radius);
    return r;
}

void NavSystem::AddAgent(NavMeshAgent& agent) {
    // Adding an agent twice does not list it twice, but it still resets the agent's state.
    if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
    agent.crowdIndex_ = -1;
    agent.hasPath_ = false;
    agent.arrived_ = false;
    agent.warnedOffMesh_ = false;
    agent.wroteTransform_ = false;
    // Without a current mesh the placing is left to the next build or to EnsurePlaced, so adding
    // many agents does not build anything by itself.
    if (!dirty_ && impl_->crowd) Place(agent, false);
}

bool NavSystem::EnsurePlaced(NavMeshAgent& agent) {
    // A build places the agents itself, so the index is looked at only afterwards.
    EnsureBuilt();
    return agent.crowdIndex_ >= 0 || Place(agent, true);
}

void NavSystem::RemoveAgent(NavMeshAgent& agent) {
    // The crowd's place is given back while the index is still known; the agent then leaves the
    // list, so Step no longer visits it.
    if (agent.crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->removeAgent(agent.crowdIndex_);
    agent.crowdIndex_ = -1;
    agent.hasPath_ = false;
    agent.arrived_ = false;
    agents_.erase(std::remove(agents_.begin(), agents_.end(), &agent), agents_.end());
}

// Puts the agent into the crowd at the mesh point nearest to `at` and returns that point in
// `placed`. The transform and the path are left to the caller.
NavSystem::PlaceResult NavSystem::PlaceAt(NavMeshAgent& agent, const Vector3& at, Vector3& placed) {
    if (!impl_->crowd) return PlaceResult::OffMesh;
    float ext[3];
    impl_->ReachExtents(agent.radius, agent.height, ext);
    dtPolyRef ref = 0;
    float nearest[3];
    if (!impl_->Nearest(at, ext, impl_->filter, ref, nearest)) return PlaceResult::OffMesh;
    const dtCrowdAgentParams params = AgentParams(agent, agent.speed);
    int index = impl_->crowd->addAgent(nearest, &params);
    // A negative index means the crowd is full. GrowCrowd doubles it and puts the other agents
    // back first, then the same mesh point is tried once more; the mesh itself does not change, so
    // the point stays valid.
    if (index < 0) {
        GrowCrowd();
        if (!impl_->crowd) return PlaceResult::OffMesh;
        index = impl_->crowd->addAgent(nearest, &params);
        if (index < 0) return PlaceResult::OffMesh;
    }
    agent.crowdIndex_ = index;
    placed = FromFloats(nearest);
    return PlaceResult::Placed;
}

bool NavSystem::Place(NavMeshAgent& agent, bool resumePath) {
    if (!impl_->crowd) return false;
    const Vector3 at = agent.transform().position();
    Vector3 placed;
    if (PlaceAt(agent, at, placed) != PlaceResult::Placed) {
        // Step tries again for an unplaced agent each time, so the warning is given once until
        // AddAgent resets the flag.
        if (!agent.warnedOffMesh_) {
            agent.warnedOffMesh_ = true;
            Log::Warning("NavMeshAgent on \"" + agent.objectName() + "\" at " + FormatPoint(at) +
                             " is not near the navigation mesh; it stays where it is",
                         &agent);
        }
        return false;
    }
    WriteBack(agent, placed, 0.0f, false);
    if (resumePath && agent.hasPath_) {
        // SetDestination clears arrived_, so the value is kept aside; otherwise an agent that had
        // already arrived would set off again after a rebuild. The call does not come back here,
        // since crowdIndex_ is valid by now.
        const bool arrived = agent.arrived_;
        if (!SetDestination(agent, agent.destination_)) agent.hasPath_ = false;
        agent.arrived_ = arrived && agent.hasPath_;
    } else {
        agent.hasPath_ = false;
        agent.arrived_ = false;
    }
    return true;
}

void NavSystem::GrowCrowd() {
    struct Placed {
        NavMeshAgent* agent;
        Vector3 position;
    };
    std::vector<Placed> placed;
    for (NavMeshAgent* a : agents_) {
        // Positions are read from the old crowd, so they must be collected before MakeCrowd frees
        // it and before the index is reset.
        if (a->crowdIndex_ >= 0) placed.push_back({a, AgentPosition(*a)});
        a->crowdIndex_ = -1;
    }
    impl_->crowdCapacity *= 2;
    impl_->MakeCrowd(MaxAgentRadius());
    for (const Placed& p : placed) {
        Vector3 at;
        // PlaceAt is used instead of Place so that growing does not write transforms. An agent
        // that finds no place keeps the index -1, and Step tries it again.
        if (PlaceAt(*p.agent, p.position, at) != PlaceResult::Placed) continue;
        if (p.agent->hasPath_) {
            const bool arrived = p.agent->arrived_;
            if (!SetDestination(*p.agent, p.agent->destination_)) p.agent->hasPath_ = false;
            p.agent->arrived_ = arrived && p.agent->hasPath_;
        }
    }
}

bool NavSystem::SetDestination(NavMeshAgent& agent, const Vector3& target) {
    EnsureBuilt();
    // Placed without resuming the old path: the new destination replaces it, and resuming would
    // call this function again.
    if (agent.crowdIndex_ < 0 && !Place(agent, false)) return false;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(agent.crowdIndex_);
    // Only an agent walking on the mesh has a corridor that a path can start from.
    if (!ag || !ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) return false;

    // The destination is searched wider than an agent's own reach: a flee
    // point behind a wall still leads to the nearest floor.
    const float ext[3] = {10.0f, std::max(agent.height, 2.0f) * 2.0f, 10.0f};
    dtPolyRef targetRef = 0;
    float targetPos[3];
    if (!impl_->Nearest(target, ext, impl_->filter, targetRef, targetPos)) return false;

    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    // The search starts from the polygon the agent stands on, so that the result can replace its
    // corridor directly.
    const dtStatus st = impl_->query->findPath(ag->corridor.getFirstPoly(), targetRef, ag->npos, targetPos,
                                               &impl_->filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != targetRef;
    if (polys[npolys - 1] != targetRef)
        impl_->query->closestPointOnPoly(polys[npolys - 1], targetPos, targetPos, nullptr);
    // The agent will go to the snapped point, so a destination off the mesh is reported as partial
    // even when the snapped point itself is reached.
    if (HorizontalDistance(FromFloats(targetPos), target) > kOnTargetTolerance) partial = true;

    // Hand the path to the crowd as a finished request, so the agent follows
    // it from this step on (the crowd's own requests complete a step later).
    ag->corridor.setCorridor(targetPos, polys, npolys);
    // The wall segments remembered around the agent belong to the old corridor and are collected
    // anew.
    ag->boundary.reset();
    ag->partial = partial;
    // For a partial path this is the last polygon reached, not the one wanted. The crowd compares
    // it with the corridor's end and would keep replanning if the two differed.
    ag->targetRef = polys[npolys - 1];
    dtVcopy(ag->targetPos, targetPos);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0.0f;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->ncorners = 0;  // the old path's corners; the next step finds the new ones

    // Stores the point asked for, not the snapped one, so that resuming after a rebuild searches
    // the new mesh for the original goal.
    agent.destination_ = target;
    agent.hasPath_ = true;
    agent.arrived_ = false;
    agent.status_ = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

bool NavSystem::Warp(NavMeshAgent& agent, const Vector3& position) {
    EnsureBuilt();
    if (!impl_->crowd) return false;
    const int old = agent.crowdIndex_;
    Vector3 placed;
    if (PlaceAt(agent, position, placed) != PlaceResult::Placed) {
        agent.crowdIndex_ = old;
        return false;
    }
    if (old >= 0 && old != agent.crowdIndex_) impl_->crowd->removeAgent(old);
    // A warp gives up the path, unlike the re-placing in Step, which resumes it.
    agent.hasPath_ = false;
    agent.arrived_ = false;
    // Forced, so the object jumps even when updatePosition is off; a dt of 0 leaves its rotation
    // alone.
    WriteBack(agent, placed, 0.0f, true);
    return true;
}

void NavSystem::ResetPath(NavMeshAgent& agent) {
    agent.hasPath_ = false;
    agent.arrived_ = false;
    // The crowd holds its own target and would go on steering to it if only the agent's flags were
    // cleared.
    if (agent.crowdIndex_ >= 0 && impl_->crowd) impl_->crowd->resetMoveTarget(agent.crowdIndex_);
}

float NavSystem::RemainingDistance(const NavMeshAgent& agent) const {
    if (!agent.hasPath_) return 0.0f;
    // Infinity stands for a distance that cannot be told, so that a test such as "remaining <=
    // limit" does not take it for an arrival; 0 is given only without a path or at the end.
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return Mathf::Infinity;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(agent.crowdIndex_);
    if (!ag || !ag->active) return Mathf::Infinity;
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    // Asks the corridor for up to kMaxCorners corners instead of using the crowd's short buffer,
    // so longer paths can be measured to their end as well.
    const int n = ag->corridor.findCorners(corners, flags, refs, kMaxCorners, impl_->query, &impl_->filter);
    if (n == 0) return dtVdist(ag->npos, ag->corridor.getTarget());
    if (!(flags[n - 1] & DT_STRAIGHTPATH_END)) return Mathf::Infinity;
    return Impl::CornerLength(ag->npos, corners, n);
}

NavMeshPath NavSystem::AgentPath(const NavMeshAgent& agent) const {
    NavMeshPath path;
    if (!agent.hasPath_ || agent.crowdIndex_ < 0 || !impl_->crowd) return path;
    dtCrowdAgent* ag = impl_->crowd->getEditableAgent(agent.crowdIndex_);
    if (!ag || !ag->active) return path;
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    const int n = ag->corridor.findCorners(corners, flags, refs, kMaxCorners, impl_->query, &impl_->filter);
    // The path begins at the agent's present position, so it shortens as the agent walks. If the
    // corners run out before the end, the list simply stops there.
    path.corners.push_back(FromFloats(ag->npos));
    for (int i = 0; i < n; ++i) path.corners.push_back(FromFloats(corners + i * 3));
    path.status = agent.status_;
    return path;
}

Vector3 NavSystem::AgentVelocity(const NavMeshAgent& agent) const {
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return Vector3::Zero();
    const dtCrowdAgent* ag = impl_->crowd->getAgent(agent.crowdIndex_);
    return ag && ag->active ? FromFloats(ag->vel) : Vector3::Zero();
}

Vector3 NavSystem::AgentPosition(const NavMeshAgent& agent) const {
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return agent.transform().position();
    const dtCrowdAgent* ag = impl_->crowd->getAgent(agent.crowdIndex_);
    // An agent outside the crowd is where its transform is, so callers get a usable position in
    // both cases.
    return ag && ag->active ? FromFloats(ag->npos) : agent.transform().position();
}

void NavSystem::WriteBack(NavMeshAgent& agent, const Vector3& position, float dt, bool force) {
    Transform& t = agent.transform();
    if (agent.updatePosition || force) {
        t.SetPosition(position);
        // Step compares the transform with this value to notice moves made by others, so it must
        // be stored with each write.
        agent.lastWritten_ = position;
        agent.wroteTransform_ = true;
        // A body on the object follows the transform like a kinematic one:
        // the physics world places it there at its next sync, and a dynamic
        // body is kept from gathering speed (under gravity) that would carry
        // it off the agent's position within the step.
        if (Rigidbody* body = agent.GetComponent<Rigidbody>(); body && !body->isKinematic())
            body->SetVelocity(Vector3::Zero());
    }
    if (agent.updateRotation && dt > 0.0f) {
        const Vector3 v = AgentVelocity(agent);
        // The vertical part is dropped so that the object stays upright on slopes.
        const Vector3 flat(v.x, 0.0f, v.z);
        // The squared length is compared, so this means a speed of 0.01. Slower agents keep their
        // facing, and LookRotation is not given a zero vector.
        if (flat.sqrMagnitude() > 1e-4f) {
            const Quaternion target = Quaternion::LookRotation(flat);
            // The turn is limited per step: an angularSpeed of 120 with a dt of 0.02 allows 2.4.
            t.SetRotation(Quaternion::RotateTowards(t.rotation(), target, std::max(agent.angularSpeed, 0.0f) * dt));
        }
    }
}

// Runs in three parts: match each agent with its transform and set its speed, update the crowd
// once for all of them, then note arrivals and write the positions back.
void NavSystem::Step(float dt) {
    if (agents_.empty() || !(dt > 0.0f)) return;
    EnsureBuilt();
    if (!impl_->crowd) return;

    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent& a = *agents_[i];
        // Agents that found no mesh earlier get another try here, since they may have been moved
        // near it.
        if (a.crowdIndex_ < 0 && !Place(a, true)) continue;
        // (Placing may have replaced a full crowd: fetch it afresh.)
        dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a.crowdIndex_);
        if (!ag || !ag->active) continue;

        // The transform was moved from outside (a push of the physics, a
        // teleport by game code): carry the agent along.
        if (a.updatePosition && a.wroteTransform_) {
            const Vector3 p = a.transform().position();
            const float moved = HorizontalDistance(p, a.lastWritten_);
            // Moves are judged horizontally. With a shift of 0.3 the agent slides along the mesh
            // and keeps its corridor; with 1.5 it leaves the crowd, is placed anew and its path is
            // searched again from there.
            if (moved > kTeleportDistance) {
                impl_->crowd->removeAgent(a.crowdIndex_);
                a.crowdIndex_ = -1;
                if (!Place(a, true)) continue;
                ag = impl_->crowd->getEditableAgent(a.crowdIndex_);
            } else if (moved > kExternalMoveEpsilon) {
                float np[3];
                ToFloats(p, np);
                ag->corridor.movePosition(np, impl_->query, &impl_->filter);
                // The position is taken from the corridor rather than the transform, because
                // movePosition stops at the mesh's edges.
                dtVcopy(ag->npos, ag->corridor.getPos());
            }
        }

        float maxSpeed = std::max(a.speed, 0.0f);
        bool avoid = true;
        float d = 0.0f;
        // A stopped agent keeps its path and place in the crowd, so clearing isStopped lets it
        // continue.
        if (a.isStopped || a.arrived_) {
            maxSpeed = 0.0f;
        } else if (a.hasPath_ && CrowdRemaining(*ag, d)) {
            // Brake so as to come to rest at the stopping distance.
            const float room = std::max(d - a.stoppingDistance, 0.0f);
            // The speed from which 90 percent of the acceleration stops the agent within the room
            // left: with an acceleration of 8 and a room of 1 it is the root of 14.4, about 3.8.
            // The missing tenth is a margin.
            maxSpeed = std::min(maxSpeed, std::sqrt(2.0f * 0.9f * std::max(a.acceleration, 0.0f) * room));
            // The crowd itself slows an agent within two radii of the path's
            // end in proportion to the distance left, which never quite gets
            // there; braking does that job, so its slowing is taken out
            // (and avoidance, which would sample velocities on that scale).
            if (ag->ncorners > 0) {
                const float range = 2.0f * std::max(a.radius, 0.01f);
                const float toEnd = dtVdist2D(ag->npos, ag->cornerVerts + (ag->ncorners - 1) * 3);
                if (toEnd < range) {
                    // With a radius of 0.5 the range is 1; at 0.25 from the end the crowd would
                    // multiply the speed by 0.25, so it is multiplied by 4 here. The lower limit
                    // on toEnd prevents a division by zero.
                    maxSpeed *= range / std::max(toEnd, 1e-3f);
                    avoid = false;
                }
            }
        }
        dtCrowdAgentParams params = AgentParams(a, maxSpeed);
        if (!avoid) params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
        // Set anew each step, so changes to the agent's public settings take effect in the update
        // that follows.
        impl_->crowd->updateAgentParameters(a.crowdIndex_, &params);
    }

    // Taken only now because placing agents in the loop above may have replaced the crowd.
    dtCrowd& crowd = *impl_->crowd;
    crowd.update(dt, nullptr);

    for (std::size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent& a = *agents_[i];
        if (a.crowdIndex_ < 0) continue;
        dtCrowdAgent* ag = crowd.getEditableAgent(a.crowdIndex_);
        if (!ag || !ag->active) continue;
        if (a.hasPath_ && !a.arrived_ && !a.isStopped) {
            float d = 0.0f;
            // A stopping distance of 0 still counts as reached within 0.01, as the agent would
            // hardly meet the point exactly. With 2, the agent arrives with 2 units of path left.
            if (CrowdRemaining(*ag, d) && d <= std::max(a.stoppingDistance, kArriveEpsilon)) {
                a.arrived_ = true;
                // Only an agent that is really at the end is moved onto it; one with a larger
                // stopping distance stays where it is and gets a maximum speed of 0 from the next
                // step on.
                if (d <= kArriveEpsilon) {
                    // The last centimetre: settle on the end point.
                    ag->corridor.movePosition(ag->corridor.getTarget(), impl_->query, &impl_->filter);
                    dtVcopy(ag->npos, ag->corridor.getPos());
                    // The velocities are cleared as well, so AgentVelocity reports rest at once
                    // and WriteBack does not turn the object any more.
                    dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
                    dtVset(ag->nvel, 0.0f, 0.0f, 0.0f);
                    dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
                }
            }
        }
        // Stopped and arrived agents are written too, since the crowd can still push them aside
        // when it separates overlapping agents.
        WriteBack(a, FromFloats(ag->npos), dt, false);
    }
}

}  // namespace eng
