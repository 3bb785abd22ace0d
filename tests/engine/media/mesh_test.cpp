// Meshes: the built-in primitives' size, winding and normals; normals and
// bounds from data; refused index lists; renderer bounds.
#include <gtest/gtest.h>

#include "engine/data/resources.h"
#include "engine/media/mesh.h"
#include "engine/media/renderer.h"
#include "media_fixture.h"

namespace {

using eng::Mesh;
using eng::PrimitiveType;
using eng::Vector3;
using media_test::MediaTest;

struct PrimitiveCase {
    PrimitiveType type;
    Vector3 size;
    bool closed;     // a closed convex solid around the origin
    Vector3 facing;  // for open shapes: the side every face looks to
};

class PrimitiveTest : public MediaTest, public ::testing::WithParamInterface<PrimitiveCase> {};

TEST_P(PrimitiveTest, SizeWindingAndNormals) {
    const PrimitiveCase& c = GetParam();
    Mesh* mesh = Mesh::Primitive(c.type);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Mesh::Primitive(c.type), mesh) << "shared per engine";
    EXPECT_EQ(eng::Resources::Load<Mesh>(std::string("builtin/") + Mesh::PrimitiveName(c.type)), mesh);
    EXPECT_EQ(mesh->bounds().center, Vector3::Zero());
    EXPECT_EQ(mesh->bounds().size(), c.size);
    ASSERT_EQ(mesh->normals().size(), mesh->vertices().size());
    ASSERT_EQ(mesh->uv().size(), mesh->vertices().size());
    ASSERT_GT(mesh->triangles().size(), 0u);
    ASSERT_EQ(mesh->triangles().size() % 3, 0u);

    // Every face is wound so that Cross(b - a, c - a) points outwards.
    const auto& v = mesh->vertices();
    const auto& t = mesh->triangles();
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const Vector3 a = v[t[i]], b = v[t[i + 1]], cc = v[t[i + 2]];
        const Vector3 n = Vector3::Cross(b - a, cc - a);
        ASSERT_GT(n.magnitude(), 0.0f) << "degenerate triangle " << i / 3;
        const Vector3 outwards = c.closed ? (a + b + cc) / 3.0f : c.facing;
        ASSERT_GT(Vector3::Dot(n, outwards), 0.0f) << "triangle " << i / 3 << " faces inwards";
    }

    // The stored normals agree with the ones recalculated from the faces
    // (at the vertices that faces use: a pole's seam vertex is left over).
    Mesh copy(*mesh);
    copy.RecalculateNormals();
    std::vector<bool> used(v.size(), false);
    for (int index : t) used[index] = true;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!used[i]) continue;
        ASSERT_NEAR(mesh->normals()[i].magnitude(), 1.0f, 1e-4f);
        ASSERT_GT(Vector3::Dot(mesh->normals()[i], copy.normals()[i]), 0.9f) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Builtin, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{PrimitiveType::Plane, {10, 0, 10}, false, Vector3::Up()},
                                           PrimitiveCase{PrimitiveType::Quad, {1, 1, 0}, false, Vector3::Back()},
                                           PrimitiveCase{PrimitiveType::Cube, {1, 1, 1}, true, {}},
                                           PrimitiveCase{PrimitiveType::Sphere, {1, 1, 1}, true, {}},
                                           PrimitiveCase{PrimitiveType::Capsule, {1, 2, 1}, true, {}},
                                           PrimitiveCase{PrimitiveType::Cylinder, {1, 2, 1}, true, {}}),
                         [](const auto& info) { return std::string(Mesh::PrimitiveName(info.param.type)); });

class MeshTest : public MediaTest {};

TEST_F(MeshTest, RecalculateNormalsPerFaceAndBoundsFromVertices) {
    Mesh* m = engine.CreateAsset<Mesh>();
    // Two triangles that share no vertex: one facing up, one facing -z.
    m->SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 5}, {0, 1, 5}, {1, 0, 5}});
    ASSERT_TRUE(m->SetTriangles({0, 1, 2, 3, 4, 5}));
    m->RecalculateNormals();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m->normals()[i], Vector3::Up());
    for (int i = 3; i < 6; ++i) EXPECT_EQ(m->normals()[i], Vector3::Back());
    EXPECT_EQ(m->bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(m->bounds().max(), Vector3(1, 1, 5));
}

TEST_F(MeshTest, BadIndexListsAreRefusedAndTheOldOneKept) {
    Mesh* m = engine.CreateAsset<Mesh>();
    m->SetName("Stroke");
    m->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    ASSERT_TRUE(m->SetTriangles({0, 1, 2}));
    eng::ScopedLogCapture log;
    EXPECT_FALSE(m->SetTriangles({0, 1, 3}));
    EXPECT_FALSE(m->SetTriangles({0, 1}));
    EXPECT_FALSE(m->SetTriangles({0, -1, 2}));
    EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 3u);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "Stroke"));

    // From a file the same faults are field errors; missing normals are made.
    Mesh* fromFile = engine.CreateAsset<Mesh>();
    media_test::TableContext ctx;
    media_test::ReadSettings(*fromFile, "Mesh",
                             eng::Json::parse(R"({"vertices": [[0,0,0],[0,0,1],[1,0,0]], "triangles": [0,1,2]})"), ctx);
    ASSERT_EQ(fromFile->normals().size(), 3u);
    EXPECT_EQ(fromFile->normals()[0], Vector3::Up());
    EXPECT_EQ(fromFile->bounds().size(), Vector3(1, 0, 1));
    EXPECT_THROW(media_test::ReadSettings(*fromFile, "Mesh", eng::Json::parse(R"({"triangles": [0,1,7]})"), ctx),
                 eng::FieldError);
}

TEST_F(MeshTest, MeshRendererBoundsFollowTheTransform) {
    eng::SceneObject* o = eng::SceneObject::Create("Crate");
    o->AddComponent<eng::MeshFilter>().SetSharedMesh(Mesh::Primitive(PrimitiveType::Cube));
    eng::MeshRenderer& r = o->AddComponent<eng::MeshRenderer>();
    o->transform().SetPosition({2, 0, 0});
    o->transform().SetLocalScale({2, 1, 1});
    o->transform().SetRotation(eng::Quaternion::Euler(0, 90, 0));  // x scale now along z
    EXPECT_EQ(r.bounds().center, Vector3(2, 0, 0));
    EXPECT_EQ(r.bounds().size(), Vector3(1, 1, 2));
}

}  // namespace
