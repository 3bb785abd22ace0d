// Strokes to meshes: runs, boxes, their vertex and index layout.
#include <vector>

#include "components/stroke_mesh.h"
#include "display_kit_fixture.h"
#include "engine/media/mesh.h"

namespace display_kit_test {
namespace {

using eng::Vector2;
using eng::Vector3;
using tev::TevMeshGenerator;
using tev::TevMeshGeneratorMeshData;

class StrokeMeshTest : public DisplayKitTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadScene("Scenes/Stroke.json"));
        generator = &Find<TevMeshGenerator>("Pen");
        generator->OnMeshGenerated.Add([this](const TevMeshGeneratorMeshData& d) { results.push_back(d); });
    }
    // Generates and returns the one result.
    TevMeshGeneratorMeshData Generate(const std::vector<Vector2>& points) {
        results.clear();
        generator->Generate(points);
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? TevMeshGeneratorMeshData() : results.front();
    }
    // The (x, y) of each box's first and fourth vertex: its run's ends.
    static std::vector<std::pair<Vector2, Vector2>> Runs(const eng::Mesh& mesh) {
        std::vector<std::pair<Vector2, Vector2>> out;
        const auto& v = mesh.vertices();
        for (std::size_t b = 0; b + 7 < v.size(); b += 8) out.push_back({{v[b].x, v[b].y}, {v[b + 3].x, v[b + 3].y}});
        return out;
    }

    TevMeshGenerator* generator = nullptr;
    std::vector<TevMeshGeneratorMeshData> results;
};

TEST_F(StrokeMeshTest, TwoPointsGiveOneClosedBoxInTheFixedLayout) {
    const TevMeshGeneratorMeshData d = Generate({{0, 0}, {1, 0}});
    ASSERT_NE(d.Mesh(), nullptr);
    const eng::Mesh& mesh = *d.Mesh();
    ASSERT_EQ(mesh.vertexCount(), 8);
    EXPECT_TRUE(mesh.uv().empty());
    // A, the point 0.1 to the left of A, the same left of B, then B; front then back.
    const Vector2 corners[4] = {{0, 0}, {0, 0.1f}, {1, 0.1f}, {1, 0}};
    for (int i = 0; i < 8; ++i) {
        const Vector3& v = mesh.vertices()[static_cast<std::size_t>(i)];
        EXPECT_NEAR(v.x, corners[i % 4].x, 1e-6f) << i;
        EXPECT_NEAR(v.y, corners[i % 4].y, 1e-6f) << i;
        if (i < 4) {
            EXPECT_GE(v.z, 0.95f) << i;
            EXPECT_LE(v.z, 1.0f) << i;
        } else {
            EXPECT_FLOAT_EQ(v.z, 0.75f) << i;
        }
    }
    EXPECT_EQ(mesh.triangles(), (std::vector<int>{4, 5, 6, 4, 6, 7, 2, 1, 0, 3, 2, 0, 6, 2, 3, 7, 6, 3,
                                                  1, 5, 4, 0, 1, 4, 5, 1, 2, 6, 5, 2, 3, 0, 4, 3, 4, 7}));
    EXPECT_FLOAT_EQ(d.RightMostPoint(), 1.0f);
}

struct RunCase {
    const char* name;
    std::vector<Vector2> points;
    std::vector<std::pair<Vector2, Vector2>> runs;
};

TEST_F(StrokeMeshTest, StrokesAreCutIntoRunsWhereTheSlopeChanges) {
    const RunCase cases[] = {
        // The true slope: a straight diagonal is one run.
        {"diagonal", {{0, 0}, {1, 1}, {2, 2}}, {{{0, 0}, {2, 2}}}},
        {"join then a new run", {{0, 0}, {1, 0}, {2, 0.05f}, {3, 2}}, {{{0, 0}, {2, 0.05f}}, {{2, 0.05f}, {3, 2}}}},
        // A vertical first segment: a zero-length box at p[0], then the run starts again there.
        {"vertical start", {{0, 0}, {0, 1}, {1, 1}}, {{{0, 0}, {0, 0}}, {{0, 0}, {0, 1}}, {{0, 1}, {1, 1}}}},
        // A vertical step later on always starts a new run.
        {"vertical step", {{0, 0}, {1, 0}, {1, 1}, {1, 2}}, {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {1, 2}}}},
        {"back and forth", {{0, 0}, {5, 0}, {3, 0}}, {{{0, 0}, {3, 0}}}},
    };
    for (const RunCase& c : cases) {
        const TevMeshGeneratorMeshData d = Generate(c.points);
        ASSERT_NE(d.Mesh(), nullptr) << c.name;
        EXPECT_EQ(Runs(*d.Mesh()), c.runs) << c.name;
        EXPECT_EQ(d.Mesh()->triangles().size(), 36 * c.runs.size()) << c.name;
        EXPECT_EQ(d.Mesh()->triangles().back(), static_cast<int>(8 * c.runs.size()) - 1) << c.name;
    }
    // The largest x of all points, not the last one's.
    EXPECT_FLOAT_EQ(Generate({{0, 0}, {5, 0}, {3, 0}}).RightMostPoint(), 5.0f);
}

TEST_F(StrokeMeshTest, ADegenerateRunIsAFlatBoxAtItsPoint) {
    const TevMeshGeneratorMeshData d = Generate({{2, 3}, {2, 3}});
    ASSERT_NE(d.Mesh(), nullptr);
    for (const Vector3& v : d.Mesh()->vertices()) {
        EXPECT_FLOAT_EQ(v.x, 2.0f);
        EXPECT_FLOAT_EQ(v.y, 3.0f);
    }
}

TEST_F(StrokeMeshTest, FewerThanTwoPointsRaiseNothingAndTheSameSeedGivesTheSameMesh) {
    generator->Generate({});
    generator->Generate({{1, 1}});
    EXPECT_TRUE(results.empty());

    const std::vector<Vector2> stroke{{0, 0}, {1, 0.2f}, {2, 1.5f}, {4, 1.6f}};
    eng::Random::InitState(7);
    const std::vector<Vector3> first = Generate(stroke).Mesh()->vertices();
    eng::Random::InitState(7);
    EXPECT_EQ(Generate(stroke).Mesh()->vertices(), first);
    EXPECT_NE(Generate(stroke).Mesh()->vertices(), first);
}

}  // namespace
}  // namespace display_kit_test
