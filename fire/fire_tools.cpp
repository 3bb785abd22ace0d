/*
 * Three in-scene helpers for watching and driving a fire by hand. One turns control-clicks into a
 * ray from the main camera and lights or cools the fire at the hit point, another logs the damage
 * at its own position each frame, and the third draws the grid's cells as coloured cubes. Each
 * finds its fire or grid when needed and does nothing while there is none. The drawer reads values
 * that the spread worker replaces, so it holds the grid's cell lock from its first read to its
 * last.
 */
#include "fire/fire_tools.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/debug_draw.h"
#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "engine/media/camera.h"
#include "engine/physics/physics.h"
#include "fire/fire_grid.h"

ENG_REGISTER_COMPONENT(tev::TevFireCreatorTester, "TevFireCreatorTester");
ENG_REGISTER_COMPONENT(tev::TevFireDamageTester, "TevFireDamageTester");
ENG_REGISTER_COMPONENT(tev::TevGridInfoGizmosDrawer, "TevGridInfoGizmosDrawer");

namespace tev {
namespace {

// The shortest text that reads back as the same float (8 -> "8").
std::string FloatText(float v) {
    // The shortest form of a float, such as -1.1754944e-38, fits well within 32 characters.
    // to_chars writes no terminating zero, so the string is cut at r.ptr.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

}  // namespace

// ---- fire tester ---------------------------------------------------------------

void TevFireCreatorTester::Bind(eng::TypeBinder<TevFireCreatorTester>& b) {
    b.Field("isEnabled", &TevFireCreatorTester::isEnabled).Field("target", &TevFireCreatorTester::target);
}

// An assigned target wins over a component on the same object. The result can be null, which
// OnFrame checks.
TevFireCreator* TevFireCreatorTester::Target() const {
    if (TevFireCreator* t = target.get()) return t;
    return sceneObject().GetComponent<TevFireCreator>();
}

void TevFireCreatorTester::OnFrame() {
    if (!isEnabled) return;
    const bool control = eng::Input::GetKey(eng::KeyCode::LeftControl);
    const bool light = control && eng::Input::GetMouseButtonDown(0);
    const bool cool = control && eng::Input::GetMouseButtonDown(1);
    // The camera lookup and the raycast run only on a frame with a control-click.
    if (!light && !cool) return;
    TevFireCreator* fire = Target();
    eng::Camera* camera = eng::Camera::main();
    if (!fire || !camera) return;
    eng::RaycastHit hit;
    if (!eng::Physics::Raycast(camera->ScreenPointToRay(eng::Input::mousePosition()), hit, 100.0f,
                               eng::Physics::kDefaultRaycastLayers))
        return;
    // If both buttons go down in one frame, the point is lit first and then cooled.
    if (light) fire->StartFireAtWorldPosition(hit.point, 1);
    if (cool) fire->CoolWorldPosition(hit.point, 50.0f);
}

// ---- damage tester -------------------------------------------------------------

TevFireCreator* TevFireDamageTester::FireCreator() {
    // The scene is searched only while the reference is empty; when nothing is found, the next
    // frame searches again.
    if (!fireCreator) fireCreator.Reset(eng::Object::FindObjectOfType<TevFireCreator>());
    return fireCreator.get();
}

void TevFireDamageTester::OnFrame() {
    TevFireCreator* fire = FireCreator();
    if (!fire) return;
    const float damage = fire->GetDamage(transform().position());
    if (damage > 0.0f) eng::Log::Info("Damage: " + FloatText(damage), this);
}

// ---- grid drawer ---------------------------------------------------------------

void TevGridInfoGizmosDrawer::Bind(eng::TypeBinder<TevGridInfoGizmosDrawer>& b) {
    b.Base<TevGizmosDrawerBase>()
        .Field("isDrawBorders", &TevGridInfoGizmosDrawer::isDrawBorders)
        .Field("isDrawFlammables", &TevGridInfoGizmosDrawer::isDrawFlammables)
        .Field("isDrawSpreadMap", &TevGridInfoGizmosDrawer::isDrawSpreadMap)
        .Field("isDrawAllSpreadMap", &TevGridInfoGizmosDrawer::isDrawAllSpreadMap);
}

// Keeps the first grid it obtains; while the fire has none, each call asks again.
TevGridInfo* TevGridInfoGizmosDrawer::Grid() {
    if (!grid) {
        if (auto* fire = sceneObject().GetComponent<TevFireCreator>()) grid = fire->SharedGrid();
    }
    return grid.get();
}

void TevGridInfoGizmosDrawer::OnGizmos() {
    if (!eng::Application::isPlaying()) return;
    TevGridInfo* g = Grid();
    if (!g) return;
    // The worker hands over its cell values under this same lock, so they cannot change halfway
    // through a drawing; a hand-over waits until the drawing ends.
    std::lock_guard<std::recursive_mutex> lock(g->CellLock());
    const eng::Vector3 origin = transform().position();
    const eng::Vector3 size = g->CellSize();
    const std::vector<eng::Vector3>& positions = g->Positions();
    // The smaller count keeps every index below n valid for positions; with no positions nothing
    // is drawn.
    const int n = static_cast<int>(std::min(g->CellCount(), positions.size()));
    // Only this object's position shifts the cells; its rotation and scale have no effect.
    const auto at = [&](int i) { return positions[static_cast<std::size_t>(i)] + origin; };
    const auto filled = [&](int i, const eng::Color& c) {
        eng::DebugDraw::SetColor(c);
        eng::DebugDraw::Cube(at(i), size);
        eng::DebugDraw::WireCube(at(i), size);
    };
    const auto wire = [&](int i, const eng::Color& c) {
        eng::DebugDraw::SetColor(c);
        eng::DebugDraw::WireCube(at(i), size);
    };
    const eng::Color red(1, 0, 0, 1), white(1, 1, 1, 1), green(0, 1, 0, 1);
    const eng::Color yellow(1, 235.0f / 255.0f, 4.0f / 255.0f, 1);

    if (isDrawBorders || isDrawFlammables) {
        // Marked cells are drawn after all the others, filled red.
        std::vector<int> marked;
        for (int i = 0; i < n; ++i) {
            bool mark = false;
            // Borders take precedence when both flags are set, and either flag suppresses the
            // spread map.
            if (isDrawBorders) {
                int x = 0, y = 0, z = 0;
                g->GetDimensionIndexes(i, x, y, z);
                mark = g->CheckEdgeXAxis(i, x) || g->CheckEdgeYAxis(i, y) || g->CheckEdgeZAxis(i, z, y);
            } else {
                mark =
                    static_cast<std::size_t>(i) < g->Flammable().size() && g->Flammable()[static_cast<std::size_t>(i)];
            }
            if (mark) marked.push_back(i);
            else wire(i, white);
        }
        for (int i : marked) filled(i, red);
        return;
    }
    // isDrawAllSpreadMap only adds outlines to this view, so on its own it draws nothing.
    if (!isDrawSpreadMap) return;
    const std::vector<float>& hp = g->HitPoint();
    std::vector<std::uint8_t> drawn(static_cast<std::size_t>(n), 0);
    for (int c : g->FlammableIndexes()) {
        if (c < 0 || c >= n || static_cast<std::size_t>(c) >= hp.size()) continue;
        const float h = hp[static_cast<std::size_t>(c)];
        // Filling starts below 0, not at the tick's burning limit of 5: a cell at 3 already
        // damages its neighbours but is not filled here.
        if (h < 0.0f) {
            const float f = std::clamp(h / debugMaxHitpoint, 0.0f, 1.0f);
            // No check of drawn here: a cell painted yellow earlier as a neighbour is still filled
            // in its own colour.
            filled(c, eng::Color(1, (235.0f / 255.0f) * (1 - f), (4.0f / 255.0f) * (1 - f), 1));
            // Marked before the box is walked, so the zero offset does not paint this cell yellow.
            drawn[static_cast<std::size_t>(c)] = 1;
            int x = 0, y = 0, z = 0;
            g->GetDimensionIndexes(c, x, y, z);
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dz = -1; dz <= 1; ++dz) {
                        const int nx = x + dx, ny = y + dy, nz = z + dz;
                        // Clips the box to the grid before an index is formed; a corner cell keeps
                        // 8 of the 27 positions.
                        if (nx < 0 || ny < 0 || nz < 0 || nx >= g->XLength() || ny >= g->YLength() ||
                            nz >= g->ZLength())
                            continue;
                        const int i = g->IndexOf(nx, ny, nz);
                        // Cell 0 is never drawn as a neighbour.
                        if (i < 1 || i >= n || drawn[static_cast<std::size_t>(i)]) continue;
                        // Neighbours are filled whether flammable or not, but one already outlined
                        // in green stays green.
                        filled(i, yellow);
                        drawn[static_cast<std::size_t>(i)] = 1;
                    }
                }
            }
        } else if (isDrawAllSpreadMap && !drawn[static_cast<std::size_t>(c)]) {
            wire(c, green);
            drawn[static_cast<std::size_t>(c)] = 1;
        }
    }
}

}  // namespace tev
