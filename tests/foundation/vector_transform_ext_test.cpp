// The vector and transform extensions: one table of vector operations, one of
// position operations on a live transform, then resets, children, centres,
// inverted scale, turning about the vertical axis and the scaled ancestor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "foundation/errors.h"
#include "foundation/transform_ext.h"
#include "foundation/vector_ext.h"

namespace {

using eng::Transform;
using eng::Vector2;
using eng::Vector3;
using eng::Vector4;
using tev::TevTransformExt;
using V = tev::TevVector3Ext;

// Compares with plain float equality and no tolerance, so expected values must be exactly
// representable. A NaN would fail even against NaN, which is why the empty-centre test uses isnan
// instead. Checking by component makes a failure show which axis is off.
void ExpectExactly(const Vector3& got, const Vector3& expected, const std::string& what) {
    EXPECT_EQ(got.x, expected.x) << what;
    EXPECT_EQ(got.y, expected.y) << what;
    EXPECT_EQ(got.z, expected.z) << what;
}

TEST(TevVector3Ext, ComponentOperationsTable) {
    // Three different components, so a result with swapped or wrongly copied axes can't pass by
    // accident.
    constexpr Vector3 src{1, 2, 3};
    // A name ending in v marks the overload that takes a Vector2. Its x and y go to the named axes
    // in order, not to the axes of the same letter: SetYZ with {7, 9} gives y = 7 and z = 9.
    // IncreaseXZ by (1, 2) gives {1 + 1, 2, 3 + 2} = {2, 2, 5}.
    const struct {
        const char* name;
        Vector3 got, expected;
    } cases[] = {
        {"SetX", V::SetX(src, 7), {7, 2, 3}},
        {"SetY", V::SetY(src, 7), {1, 7, 3}},
        {"SetZ", V::SetZ(src, 7), {1, 2, 7}},
        {"SetXY", V::SetXY(src, 7, 9), {7, 9, 3}},
        {"SetXY v", V::SetXY(src, Vector2{7, 9}), {7, 9, 3}},
        {"SetXZ", V::SetXZ(src, 7, 9), {7, 2, 9}},
        {"SetXZ v", V::SetXZ(src, Vector2{7, 9}), {7, 2, 9}},
        {"SetYZ", V::SetYZ(src, 7, 9), {1, 7, 9}},
        {"SetYZ v", V::SetYZ(src, Vector2{7, 9}), {1, 7, 9}},
        {"IncreaseX", V::IncreaseX(src, 0.5f), {1.5f, 2, 3}},
        {"IncreaseY", V::IncreaseY(src, 0.5f), {1, 2.5f, 3}},
        {"IncreaseZ", V::IncreaseZ(src, 0.5f), {1, 2, 3.5f}},
        {"IncreaseXY", V::IncreaseXY(src, 1, 2), {2, 4, 3}},
        {"IncreaseXY v", V::IncreaseXY(src, Vector2{1, 2}), {2, 4, 3}},
        {"IncreaseXZ", V::IncreaseXZ(src, 1, 2), {2, 2, 5}},
        {"IncreaseXZ v", V::IncreaseXZ(src, Vector2{1, 2}), {2, 2, 5}},
        {"IncreaseYZ", V::IncreaseYZ(src, 1, 2), {1, 3, 5}},
        {"IncreaseYZ v", V::IncreaseYZ(src, Vector2{1, 2}), {1, 3, 5}},
        {"DecreaseX", V::DecreaseX(src, 1), {0, 2, 3}},
        {"DecreaseY", V::DecreaseY(src, 1), {1, 1, 3}},
        {"DecreaseZ", V::DecreaseZ(src, 1), {1, 2, 2}},
        {"DecreaseXY", V::DecreaseXY(src, 1, 2), {0, 0, 3}},
        {"DecreaseXY v", V::DecreaseXY(src, Vector2{1, 2}), {0, 0, 3}},
        {"DecreaseXZ", V::DecreaseXZ(src, 1, 2), {0, 2, 1}},
        {"DecreaseXZ v", V::DecreaseXZ(src, Vector2{1, 2}), {0, 2, 1}},
        {"DecreaseYZ", V::DecreaseYZ(src, 1, 1), {1, 1, 2}},
        {"DecreaseYZ v", V::DecreaseYZ(src, Vector2{1, 2}), {1, 1, 1}},
        {"ResetX", V::ResetX(src), {0, 2, 3}},
        {"ResetY", V::ResetY(src), {1, 0, 3}},
        {"ResetZ", V::ResetZ(src), {1, 2, 0}},
        {"ResetXY", V::ResetXY(src), {0, 0, 3}},
        {"ResetXZ", V::ResetXZ(src), {0, 2, 0}},
        {"ResetYZ", V::ResetYZ(src), {1, 0, 0}},
        // The New names give the same.
        {"SetNewX", V::SetNewX(src, 7), {7, 2, 3}},
        {"SetNewY", V::SetNewY(src, 7), {1, 7, 3}},
        {"SetNewZ", V::SetNewZ(src, 7), {1, 2, 7}},
        {"SetNewXY", V::SetNewXY(src, 7, 9), {7, 9, 3}},
        {"SetNewXY v", V::SetNewXY(src, Vector2{7, 9}), {7, 9, 3}},
        {"SetNewXZ", V::SetNewXZ(src, 7, 9), {7, 2, 9}},
        {"SetNewXZ v", V::SetNewXZ(src, Vector2{7, 9}), {7, 2, 9}},
        {"SetNewYZ", V::SetNewYZ(src, 7, 9), {1, 7, 9}},
        {"SetNewYZ v", V::SetNewYZ(src, Vector2{7, 9}), {1, 7, 9}},
        {"IncreaseNewX", V::IncreaseNewX(src, 0.5f), {1.5f, 2, 3}},
        {"IncreaseNewY", V::IncreaseNewY(src, 0.5f), {1, 2.5f, 3}},
        {"IncreaseNewZ", V::IncreaseNewZ(src, 0.5f), {1, 2, 3.5f}},
        {"IncreaseNewXY", V::IncreaseNewXY(src, 1, 2), {2, 4, 3}},
        {"IncreaseNewXY v", V::IncreaseNewXY(src, Vector2{1, 2}), {2, 4, 3}},
        {"IncreaseNewXZ", V::IncreaseNewXZ(src, 1, 2), {2, 2, 5}},
        {"IncreaseNewXZ v", V::IncreaseNewXZ(src, Vector2{1, 2}), {2, 2, 5}},
        {"IncreaseNewYZ", V::IncreaseNewYZ(src, 1, 2), {1, 3, 5}},
        {"IncreaseNewYZ v", V::IncreaseNewYZ(src, Vector2{1, 2}), {1, 3, 5}},
        {"DecreaseNewX", V::DecreaseNewX(src, 1), {0, 2, 3}},
        {"DecreaseNewY", V::DecreaseNewY(src, 1), {1, 1, 3}},
        {"DecreaseNewZ", V::DecreaseNewZ(src, 1), {1, 2, 2}},
        {"DecreaseNewXY", V::DecreaseNewXY(src, 1, 2), {0, 0, 3}},
        {"DecreaseNewXY v", V::DecreaseNewXY(src, Vector2{1, 2}), {0, 0, 3}},
        {"DecreaseNewXZ", V::DecreaseNewXZ(src, 1, 2), {0, 2, 1}},
        {"DecreaseNewXZ v", V::DecreaseNewXZ(src, Vector2{1, 2}), {0, 2, 1}},
        {"DecreaseNewYZ", V::DecreaseNewYZ(src, 1, 1), {1, 1, 2}},
        {"DecreaseNewYZ v", V::DecreaseNewYZ(src, Vector2{1, 2}), {1, 1, 1}},
        {"ResetNewX", V::ResetNewX(src), {0, 2, 3}},
        {"ResetNewY", V::ResetNewY(src), {1, 0, 3}},
        {"ResetNewZ", V::ResetNewZ(src), {1, 2, 0}},
        {"ResetNewXY", V::ResetNewXY(src), {0, 0, 3}},
        {"ResetNewXZ", V::ResetNewXZ(src), {0, 2, 0}},
        {"ResetNewYZ", V::ResetNewYZ(src), {1, 0, 0}},
    };
    // The calls have already run while the table was being filled; the loop only compares.
    for (const auto& c : cases) ExpectExactly(c.got, c.expected, c.name);
    ExpectExactly(src, {1, 2, 3}, "the argument");  // never changes
    // Checked by the compiler, so the build breaks if SetXZ stops being constexpr.
    static_assert(V::SetXZ(Vector3{1, 2, 3}, 7, 9).z == 9.0f, "usable in constant expressions");
}

TEST(TevVector3Ext, ProjectionsAndTheWholeFourVector) {
    const Vector3 src{1, 2, 3};
    // The named axes are packed in order into x and y: XZ of {1, 2, 3} gives {1, 3}, so the
    // source's z ends up in the result's y.
    EXPECT_EQ(V::ToVector2XY(src), (Vector2{1, 2}));
    EXPECT_EQ(V::ToVector2XZ(src), (Vector2{1, 3}));
    EXPECT_EQ(V::ToVector2YZ(src), (Vector2{2, 3}));
    // Axes named in the function are replaced and the others copied from the source. A trailing w
    // fills the fourth component, which is 0 when left out: ToVector4X(src, 7) gives {7, 2, 3, 0},
    // and with 4 added {7, 2, 3, 4}.
    const struct {
        const char* name;
        Vector4 got, expected;
    } cases[] = {
        {"ToVector4", V::ToVector4(src), {1, 2, 3, 0}},
        {"ToVector4 w", V::ToVector4(src, 4), {1, 2, 3, 4}},
        {"ToVector4X", V::ToVector4X(src, 7), {7, 2, 3, 0}},
        {"ToVector4X w", V::ToVector4X(src, 7, 4), {7, 2, 3, 4}},
        {"ToVector4Y", V::ToVector4Y(src, 7), {1, 7, 3, 0}},
        {"ToVector4Y w", V::ToVector4Y(src, 7, 4), {1, 7, 3, 4}},
        {"ToVector4Z", V::ToVector4Z(src, 7), {1, 2, 7, 0}},  // z reaches the caller
        {"ToVector4Z w", V::ToVector4Z(src, 7, 4), {1, 2, 7, 4}},
        {"ToVector4XY", V::ToVector4XY(src, 7, 9), {7, 9, 3, 0}},
        {"ToVector4XY w", V::ToVector4XY(src, 7, 9, 4), {7, 9, 3, 4}},
        {"ToVector4XY v", V::ToVector4XY(src, Vector2{7, 9}), {7, 9, 3, 0}},
        {"ToVector4XY v w", V::ToVector4XY(src, Vector2{7, 9}, 4), {7, 9, 3, 4}},
        {"ToVector4XZ", V::ToVector4XZ(src, 7, 9), {7, 2, 9, 0}},
        {"ToVector4XZ w", V::ToVector4XZ(src, 7, 9, 4), {7, 2, 9, 4}},
        {"ToVector4XZ v", V::ToVector4XZ(src, Vector2{7, 9}), {7, 2, 9, 0}},
        {"ToVector4XZ v w", V::ToVector4XZ(src, Vector2{7, 9}, 4), {7, 2, 9, 4}},
        {"ToVector4YZ", V::ToVector4YZ(src, 7, 9), {1, 7, 9, 0}},
        {"ToVector4YZ w", V::ToVector4YZ(src, 7, 9, 4), {1, 7, 9, 4}},
        {"ToVector4YZ v", V::ToVector4YZ(src, Vector2{7, 9}), {1, 7, 9, 0}},
        {"ToVector4YZ v w", V::ToVector4YZ(src, Vector2{7, 9}, 4), {1, 7, 9, 4}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got.x, c.expected.x) << c.name;
        EXPECT_EQ(c.got.y, c.expected.y) << c.name;
        EXPECT_EQ(c.got.z, c.expected.z) << c.name;
        EXPECT_EQ(c.got.w, c.expected.w) << c.name;
    }
}

// gtest builds a new fixture object for each test, so the engine member is fresh whenever a test
// body starts.
class TransformExtTest : public ::testing::Test {
protected:
    // The object is attached to its parent first and then placed with SetPosition, so the given
    // position is in world space whatever the parent's own transform is. The returned reference
    // belongs to the scene object, which the tests never delete themselves.
    Transform& Make(const std::string& name, const Vector3& position, Transform* parent = nullptr) {
        eng::SceneObject* o = eng::SceneObject::Create(name, parent);
        o->transform().SetPosition(position);
        return o->transform();
    }
    // No test names it; it is held here so that an engine exists before the first Make and lasts
    // until the body has ended.
    eng::Engine engine_;
};

TEST_F(TransformExtTest, PositionOperationsTable) {
    using Op = Transform& (*)(Transform&);
    const struct {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. Each lambda
        // spells out its Transform& return type: without it the type would be deduced as a value,
        // and the lambda would no longer convert to Op.
        Op op;
        // World position after the operation, starting from (5, 6, 7).
        Vector3 expected;
    } cases[] = {
        {"SetPositionX", [](Transform& t) -> Transform& { return TevTransformExt::SetPositionX(t, 1); }, {1, 6, 7}},
        {"SetPositionY", [](Transform& t) -> Transform& { return TevTransformExt::SetPositionY(t, 1); }, {5, 1, 7}},
        {"SetPositionZ", [](Transform& t) -> Transform& { return TevTransformExt::SetPositionZ(t, 1); }, {5, 6, 1}},
        {"SetPositionXY",
         [](Transform& t) -> Transform& { return TevTransformExt::SetPositionXY(t, 1, 2); },
         {1, 2, 7}},
        {"SetPositionXY v",
         [](Transform& t) -> Transform& {
             // A single braced pair selects the two-component overload, while two separate numbers
             // select the float one. Both rows expect the same result.
             return TevTransformExt::SetPositionXY(t, {1, 2});
         },
         {1, 2, 7}},
        {"SetPositionXZ",
         [](Transform& t) -> Transform& { return TevTransformExt::SetPositionXZ(t, 1, 2); },
         {1, 6, 2}},
        {"SetPositionXZ v",
         [](Transform& t) -> Transform& {
             return TevTransformExt::SetPositionXZ(t, {1, 2});
         },
         {1, 6, 2}},
        {"SetPositionYZ",
         [](Transform& t) -> Transform& { return TevTransformExt::SetPositionYZ(t, 1, 2); },
         {5, 1, 2}},
        {"SetPositionYZ v",
         [](Transform& t) -> Transform& {
             return TevTransformExt::SetPositionYZ(t, {1, 2});
         },
         {5, 1, 2}},
        {"IncreasePositionX",
         [](Transform& t) -> Transform& { return TevTransformExt::IncreasePositionX(t, 1); },
         {6, 6, 7}},
        {"IncreasePositionY",
         [](Transform& t) -> Transform& { return TevTransformExt::IncreasePositionY(t, 1); },
         {5, 7, 7}},
        {"IncreasePositionZ",
         [](Transform& t) -> Transform& { return TevTransformExt::IncreasePositionZ(t, 1); },
         {5, 6, 8}},
        {"IncreasePositionXY",
         [](Transform& t) -> Transform& { return TevTransformExt::IncreasePositionXY(t, 1, 2); },
         {6, 8, 7}},
        {"IncreasePositionXY v",
         [](Transform& t) -> Transform& {
             // The pair is added axis by axis: (5 + 1, 6 + 2, 7) = (6, 8, 7).
             return TevTransformExt::IncreasePositionXY(t, {1, 2});
         },
         {6, 8, 7}},
        {"IncreasePositionXZ",
         [](Transform& t) -> Transform& { return TevTransformExt::IncreasePositionXZ(t, 1, 2); },
         {6, 6, 9}},
        {"IncreasePositionXZ v",
         [](Transform& t) -> Transform& {
             return TevTransformExt::IncreasePositionXZ(t, {1, 2});
         },
         {6, 6, 9}},
        {"IncreasePositionYZ",
         [](Transform& t) -> Transform& { return TevTransformExt::IncreasePositionYZ(t, 1, 2); },
         {5, 7, 9}},
        {"IncreasePositionYZ v",
         [](Transform& t) -> Transform& {
             // The pair's x goes to the y axis and its y to the z axis: (5, 6 + 1, 7 + 2) = (5, 7,
             // 9).
             return TevTransformExt::IncreasePositionYZ(t, {1, 2});
         },
         {5, 7, 9}},
        {"DecreasePositionX",
         [](Transform& t) -> Transform& { return TevTransformExt::DecreasePositionX(t, 1); },
         {4, 6, 7}},
        {"DecreasePositionY",
         [](Transform& t) -> Transform& { return TevTransformExt::DecreasePositionY(t, 1); },
         {5, 5, 7}},
        {"DecreasePositionZ",
         [](Transform& t) -> Transform& { return TevTransformExt::DecreasePositionZ(t, 1); },
         {5, 6, 6}},
        {"DecreasePositionXY",
         [](Transform& t) -> Transform& { return TevTransformExt::DecreasePositionXY(t, 1, 2); },
         {4, 4, 7}},
        {"DecreasePositionXY v",
         [](Transform& t) -> Transform& {
             return TevTransformExt::DecreasePositionXY(t, {1, 2});
         },
         {4, 4, 7}},
        {"DecreasePositionXZ",
         [](Transform& t) -> Transform& { return TevTransformExt::DecreasePositionXZ(t, 1, 2); },
         {4, 6, 5}},
        {"DecreasePositionXZ v",
         [](Transform& t) -> Transform& {
             return TevTransformExt::DecreasePositionXZ(t, {1, 2});
         },
         {4, 6, 5}},
        {"DecreasePositionYZ",
         [](Transform& t) -> Transform& { return TevTransformExt::DecreasePositionYZ(t, 1, 2); },
         {5, 5, 5}},
        {"DecreasePositionYZ v",
         [](Transform& t) -> Transform& {
             // Here too the pair follows the axis names: (5, 6 - 1, 7 - 2) = (5, 5, 5).
             return TevTransformExt::DecreasePositionYZ(t, {1, 2});
         },
         {5, 5, 5}},
    };
    // Under a moved parent, so world and local positions differ.
    Transform& parent = Make("Parent", {10, 0, 0});
    // Each row gets its own child, so no operation starts from the result of another. With the
    // parent at x = 10 the child's local x is -5. An operation working on local positions would
    // show up: setting local x to 1 would give world x 11, not 1.
    for (const auto& c : cases) {
        Transform& t = Make(c.name, {5, 6, 7}, &parent);
        // Comparing addresses proves that the operation returns the very transform it was given,
        // which chaining depends on. The position is read in the next statement, after the
        // operation has run.
        EXPECT_EQ(&c.op(t), &t) << c.name;
        ExpectExactly(t.position(), c.expected, c.name);
    }
    // Chained, as in the example: (5, 6, 7) -> (1, 6, 2) -> (1, 5, 0).
    Transform& t = Make("Chained", {5, 6, 7});
    // The inner SetPositionXZ runs first and its returned reference becomes the argument of
    // DecreasePositionYZ.
    ExpectExactly(TevTransformExt::DecreasePositionYZ(TevTransformExt::SetPositionXZ(t, 1, 2), {1, 2}).position(),
                  {1, 5, 0}, "chained");
}

TEST_F(TransformExtTest, ResetsPutAChildOfAMovedRotatedScaledParentAtTheOrigin) {
    // The parent is moved, turned and scaled before the children are made, so the positions passed
    // to Make still hold as world positions when the resets run.
    Transform& parent = Make("Parent", {3, 4, 5});
    parent.SetRotation(eng::Quaternion::Euler({0, 90, 0}));
    parent.SetLocalScale({2, 2, 2});
    Transform& child = Make("Child", {1, 1, 1}, &parent);
    child.SetLocalRotation(eng::Quaternion::Euler({10, 20, 30}));
    child.SetLocalScale({3, 1, 2});

    // The reset mixes two spaces: the position goes to the world origin, while rotation and scale
    // are reset relative to the parent. The child therefore still shows the parent's turn and
    // scale in the world.
    EXPECT_EQ(&TevTransformExt::ResetTransform(child), &child);
    EXPECT_EQ(child.position(), Vector3::Zero());
    EXPECT_EQ(child.localRotation(), eng::Quaternion::Identity());
    ExpectExactly(child.localScale(), Vector3::One(), "scale");

    Transform& other = Make("Other", {1, 2, 3}, &parent);
    other.SetRotation(eng::Quaternion::Euler({0, 45, 0}));
    // A local reset puts the object on its parent, at (3, 4, 5), and not at the world origin.
    TevTransformExt::ResetLocalPosition(other);
    EXPECT_EQ(other.localPosition(), Vector3::Zero());
    EXPECT_EQ(other.position(), parent.position());
    // The world rotation becomes identity, so the local one has to cancel the parent's 90 degrees.
    // That is why the local reset below still has something to change.
    TevTransformExt::ResetRotation(other);
    EXPECT_EQ(other.rotation(), eng::Quaternion::Identity());
    TevTransformExt::ResetLocalRotation(other);
    EXPECT_EQ(other.localRotation(), eng::Quaternion::Identity());
    // ResetPosition returns its transform, so the calls nest. Resetting the scale afterwards must
    // not move the object away from the world origin.
    TevTransformExt::ResetLocalScale(TevTransformExt::ResetPosition(other));
    EXPECT_EQ(other.position(), Vector3::Zero());
}

TEST_F(TransformExtTest, ChildrenAreWalkedLiveAndEachWalkStartsAnew) {
    Transform& parent = Make("Parent", {0, 0, 0});
    Make("A", {}, &parent);
    Make("B", {}, &parent);
    // Holds no list of children: the parent is read while the sequence is walked, which is what
    // lets the loop below see a child added halfway.
    const tev::TevSeq<Transform*> children = TevTransformExt::GetChildren(&parent);
    std::vector<std::string> names;
    for (Transform* c : children) {
        names.push_back(c->sceneObject().name());
        // The size check limits this to the first step. Adding a child on every step would keep
        // the walk going without end, since it sees new children.
        if (names.size() == 1) Make("C", {}, &parent);  // added during the walk: seen
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    // Walking the same sequence again starts from the first child and finds all three.
    EXPECT_EQ(children.ToVector().size(), 3u);

    // A null parent is accepted when the sequence is made, and the error comes with the first
    // walk. Code that catches it has to surround the walk, not this call.
    const auto missing = TevTransformExt::GetChildren(nullptr);  // no error at the call
    EXPECT_THROW(missing.ToVector(), tev::NullReferenceException);
}

TEST_F(TransformExtTest, CenterPositionIsTheMeanAndNotANumberForNone) {
    Transform& a = Make("A", {0, 0, 0});
    Transform& b = Make("B", {2, 4, 6});
    // Sum divided by count on each axis: (0 + 2) / 2, (0 + 4) / 2 and (0 + 6) / 2 give (1, 2, 3).
    ExpectExactly(TevTransformExt::GetCenterPosition(std::vector<Transform*>{&a, &b}), {1, 2, 3}, "mean");
    Transform& parent = Make("Parent", {});
    Make("C1", {2, 0, 0}, &parent);
    Make("C2", {4, 2, 0}, &parent);
    // The lazy child sequence is accepted as well as a vector. The parent's own position is not
    // part of the mean: (2 + 4) / 2 = 3 and (0 + 2) / 2 = 1.
    ExpectExactly(TevTransformExt::GetCenterPosition(TevTransformExt::GetChildren(&parent)), {3, 1, 0}, "children");
    // An empty collection neither throws nor gives the origin. A caller that may have no
    // transforms has to check for that first, because NaN spreads through later arithmetic.
    const Vector3 none = TevTransformExt::GetCenterPosition(std::vector<Transform*>{});
    EXPECT_TRUE(std::isnan(none.x) && std::isnan(none.y) && std::isnan(none.z));
    // A null element is an error even when valid ones come before it; it is not skipped.
    EXPECT_THROW(TevTransformExt::GetCenterPosition(std::vector<Transform*>{&a, nullptr}), tev::NullReferenceException);
}

TEST_F(TransformExtTest, InvertGivesTheReciprocalScale) {
    Transform& t = Make("T", {});
    // Powers of two have exact reciprocals in binary floating point, so the exact comparison
    // holds: 1/2, 1/4 and 1/0.5 = 2.
    t.SetLocalScale({2, 4, 0.5f});
    ExpectExactly(TevTransformExt::Invert(t), {0.5f, 0.25f, 2}, "invert");
    // A zero scale is not treated specially: division by zero gives infinity, and the sign of the
    // zero carries over, so -0.0f gives minus infinity.
    t.SetLocalScale({0.0f, -0.0f, 1});
    const Vector3 inv = TevTransformExt::Invert(t);
    EXPECT_EQ(inv.x, INFINITY);
    EXPECT_EQ(inv.y, -INFINITY);
}

TEST_F(TransformExtTest, LookAtYTurnsAboutTheVerticalAxisOnly) {
    Transform& t = Make("T", {0, 3, 0});
    // The offset from (0, 3, 0) to the target is (4, -3, 0). The height difference is dropped,
    // which leaves (4, 0, 0) and a forward of (1, 0, 0).
    TevTransformExt::LookAtY(t, {4, 0, 0});
    // Level: along +x, with no tilt from the transform's own height.
    EXPECT_EQ(t.forward(), (Vector3{1, 0, 0}));
    // The offset is (0, 2, 3), level (0, 0, 3). The transform still faces +x from the call before,
    // so this also shows that the result doesn't build on the old rotation.
    TevTransformExt::LookAtY(t, {0, 5, 3});  // straight ahead along +z
    EXPECT_EQ(t.forward(), (Vector3{0, 0, 1}));

    Transform& origin = Make("O", {0, 0, 0});
    // Starts from a 30 degree turn so that an unchanged rotation can be told from one reset to
    // identity.
    origin.SetRotation(eng::Quaternion::Euler({0, 30, 0}));
    const eng::Quaternion before = origin.rotation();
    // With the height dropped the offset is zero, and a zero vector gives no direction to face.
    // The rotation is left as it was, in this form and in the damped one below.
    TevTransformExt::LookAtY(origin, {0, 5, 0});  // straight above: no direction
    EXPECT_EQ(origin.rotation(), before);
    TevTransformExt::LookAtY(origin, {0, 5, 0}, 0.5f);
    EXPECT_EQ(origin.rotation(), before);

    // Damped: halfway from facing +z to facing +x is 45 degrees.
    Transform& damped = Make("D", {0, 2, 0});
    // The last argument is the fraction of the remaining turn to make. The level offset is (1, 0,
    // 0), a turn of 90 degrees from +z, and half of it is 45. The target's height of 9 plays no
    // part.
    TevTransformExt::LookAtY(damped, {1, 9, 0}, 0.5f);
    // A tolerance is used because the angle comes back through trigonometry and is not exact.
    EXPECT_NEAR(damped.eulerAngles().y, 45.0f, 1e-3f);
    // Starts from the 45 degrees reached above. Clamped to 1, the call completes the turn to 90
    // degrees; an unclamped 2 would overshoot to 135.
    TevTransformExt::LookAtY(damped, {1, 9, 0}, 2.0f);  // the fraction is clamped to 1
    EXPECT_EQ(damped.forward(), (Vector3{1, 0, 0}));
}

TEST_F(TransformExtTest, ParentLocalScaleFindsTheNearestScaledAncestor) {
    Transform& root = Make("Root", {});
    Transform& scaled = Make("Scaled", {}, &root);
    // The one transform in this chain given a scale of its own; the others keep the default, so
    // the search passes over them.
    scaled.SetLocalScale({2, 2, 2});
    Transform& child = Make("Child", {}, &scaled);
    Transform& grandchild = Make("Grandchild", {}, &child);
    // The climb goes from the grandchild through the unscaled child to the scaled transform.
    EXPECT_EQ(TevTransformExt::GetParentLocalScale(&grandchild), &scaled);
    // The search begins with the transform itself, so a scaled one is its own answer and not its
    // parent.
    EXPECT_EQ(TevTransformExt::GetParentLocalScale(&scaled), &scaled);
    // When neither the transform nor an ancestor is scaled, the result is null and callers must
    // check for it. A null argument, in contrast, throws.
    EXPECT_EQ(TevTransformExt::GetParentLocalScale(&root), nullptr);
    EXPECT_THROW(TevTransformExt::GetParentLocalScale(nullptr), tev::NullReferenceException);
}

}  // namespace
