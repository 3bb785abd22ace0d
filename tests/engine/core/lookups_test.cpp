// What the engine keeps between calls gives what computing afresh gives:
// FindObjectsOfType through the per-type index and the hook passes through
// their per-hook lists, in hook order, across every kind of structure change;
// a transform's world values across every kind of change of its chain; and a
// scene's many roots are torn down in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"

namespace {

using eng::Component;
using eng::Engine;
using eng::Object;
using eng::SceneObject;

// An interface that components implement beside Component.
class Tagged {
public:
    virtual ~Tagged() = default;
    virtual std::string Label() const = 0;
};

std::vector<std::string>* g_calls = nullptr;

class Plain : public Component {};

class Framed : public Component, public Tagged {
public:
    std::string Label() const override { return objectName(); }
    void OnFrame() override {
        if (g_calls) g_calls->push_back(objectName() + ".OnFrame");
    }
};

// Inherits Framed's OnFrame without overriding it again; adds a late hook.
class LateFramed : public Framed {
public:
    void OnLateFrame() override {
        if (g_calls) g_calls->push_back(objectName() + ".OnLateFrame");
    }
};

// What a fresh walk of the scenes finds of type T, in hook order.
template <class T>
std::vector<T*> Walk(bool includeInactive) {
    std::vector<T*> out;
    for (Component* c : Engine::Current().CollectComponents(includeInactive)) {
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
}

template <class T>
void ExpectIndexMatchesWalk(const char* step) {
    for (bool inactive : {false, true}) {
        // Asked twice: the second answer comes from the kept list.
        EXPECT_EQ(Object::FindObjectsOfType<T>(inactive), Walk<T>(inactive)) << step << " inactive=" << inactive;
        EXPECT_EQ(Object::FindObjectsOfType<T>(inactive), Walk<T>(inactive)) << step << " inactive=" << inactive;
        const auto all = Walk<T>(inactive);
        EXPECT_EQ(Object::FindObjectOfType<T>(inactive), all.empty() ? nullptr : all.front()) << step;
    }
}

class LookupsTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }

    SceneObject* Make(const std::string& name, eng::Transform* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->AddComponent<Plain>();
        o->AddComponent<Framed>();
        return o;
    }
    std::vector<std::string> Frame() {
        calls.clear();
        engine.Step(0.01f);
        return calls;
    }

    Engine engine;
    std::vector<std::string> calls;
};

TEST_F(LookupsTest, TheTypeIndexFollowsEveryStructureChange) {
    SceneObject* a = Make("A");
    SceneObject* b = Make("B");
    SceneObject* c = Make("C", &a->transform());
    SceneObject* d = Make("D", &c->transform());
    d->AddComponent<LateFramed>();
    engine.Step(0.01f);
    const struct {
        const char* step;
        void (*change)(SceneObject*, SceneObject*, SceneObject*, SceneObject*);
    } steps[] = {
        {"initial", [](SceneObject*, SceneObject*, SceneObject*, SceneObject*) {}},
        {"reparent",
         [](SceneObject* a, SceneObject* b, SceneObject*, SceneObject*) { b->transform().SetParent(&a->transform()); }},
        {"sibling order",
         [](SceneObject*, SceneObject* b, SceneObject*, SceneObject*) { b->transform().SetAsFirstSibling(); }},
        {"deactivate", [](SceneObject*, SceneObject*, SceneObject* c, SceneObject*) { c->SetActive(false); }},
        {"added", [](SceneObject* a, SceneObject*, SceneObject*, SceneObject*) { a->AddComponent<LateFramed>(); }},
        {"new root", [](SceneObject*, SceneObject*, SceneObject*,
                        SceneObject*) { SceneObject::Create("E")->AddComponent<Framed>(); }},
        {"reactivate", [](SceneObject*, SceneObject*, SceneObject* c, SceneObject*) { c->SetActive(true); }},
        {"unparent",
         [](SceneObject*, SceneObject*, SceneObject* c, SceneObject*) { c->transform().SetParent(nullptr); }},
        {"destroyed",
         [](SceneObject*, SceneObject* b, SceneObject*, SceneObject*) {
             Object::Destroy(b);
             Engine::Current().Step(0.01f);
         }},
        {"component destroyed",
         [](SceneObject*, SceneObject*, SceneObject*, SceneObject* d) {
             Object::Destroy(d->GetComponent<LateFramed>());
             Engine::Current().Step(0.01f);
         }},
        {"survivor", [](SceneObject* a, SceneObject*, SceneObject*, SceneObject*) { Object::DontDestroyOnLoad(a); }},
    };
    for (const auto& s : steps) {
        s.change(a, b, c, d);
        ExpectIndexMatchesWalk<Plain>(s.step);
        ExpectIndexMatchesWalk<Framed>(s.step);
        ExpectIndexMatchesWalk<LateFramed>(s.step);
        ExpectIndexMatchesWalk<Tagged>(s.step);
        ExpectIndexMatchesWalk<Component>(s.step);
    }
    // A cross cast through the index gives a usable interface pointer.
    for (Tagged* t : Object::FindObjectsOfType<Tagged>()) EXPECT_FALSE(t->Label().empty());
}

// GetComponent keeps the cast's answer per dynamic type: the same pointers as
// dynamic_cast, for classes, interfaces (cross casts) and types not there.
TEST_F(LookupsTest, GetComponentGivesWhatTheCastGives) {
    SceneObject* a = Make("A");
    a->AddComponent<LateFramed>();
    for (int round = 0; round < 2; ++round) {
        std::vector<Tagged*> tagged;
        for (const auto& c : a->components()) {
            if (auto* t = dynamic_cast<Tagged*>(c.get())) tagged.push_back(t);
        }
        ASSERT_EQ(tagged.size(), 2u);
        EXPECT_EQ(a->GetComponents<Tagged>(), tagged);
        EXPECT_EQ(a->GetComponent<Tagged>(), tagged.front());
        EXPECT_EQ(a->GetComponent<Tagged>()->Label(), "A");
        EXPECT_EQ(a->GetComponent<LateFramed>(), dynamic_cast<LateFramed*>(a->components().back().get()));
        EXPECT_EQ(a->GetComponent<const Plain>(), dynamic_cast<const Plain*>(a->components()[1].get()));
        EXPECT_EQ(a->GetComponents<Framed>().size(), 2u);
        EXPECT_EQ(a->GetComponent<eng::Transform>(), &a->transform());
        EXPECT_EQ(SceneObject::Create("Empty")->GetComponent<Tagged>(), nullptr);
    }
}

TEST_F(LookupsTest, HookPassesRunTheOverridersInHookOrderAcrossChanges) {
    SceneObject* a = Make("A");
    SceneObject* b = Make("B");
    b->AddComponent<LateFramed>();
    engine.Step(0.01f);
    using Calls = std::vector<std::string>;
    EXPECT_EQ(Frame(), (Calls{"A.OnFrame", "B.OnFrame", "B.OnFrame", "B.OnLateFrame"}));
    // Again: the types without an override have been left out, nothing else.
    EXPECT_EQ(Frame(), (Calls{"A.OnFrame", "B.OnFrame", "B.OnFrame", "B.OnLateFrame"}));

    b->transform().SetAsFirstSibling();
    EXPECT_EQ(Frame(), (Calls{"B.OnFrame", "B.OnFrame", "A.OnFrame", "B.OnLateFrame"}));

    // A component added in a frame joins the passes from its first ready frame.
    a->AddComponent<LateFramed>();
    EXPECT_EQ(Frame(), (Calls{"B.OnFrame", "B.OnFrame", "A.OnFrame", "A.OnFrame", "B.OnLateFrame", "A.OnLateFrame"}));

    b->GetComponent<Framed>()->SetEnabled(false);
    EXPECT_EQ(Frame(), (Calls{"B.OnFrame", "A.OnFrame", "A.OnFrame", "B.OnLateFrame", "A.OnLateFrame"}));
    b->SetActive(false);
    EXPECT_EQ(Frame(), (Calls{"A.OnFrame", "A.OnFrame", "A.OnLateFrame"}));
    b->SetActive(true);
    b->GetComponent<Framed>()->SetEnabled(true);
    EXPECT_EQ(Frame(), (Calls{"B.OnFrame", "B.OnFrame", "A.OnFrame", "A.OnFrame", "B.OnLateFrame", "A.OnLateFrame"}));
}

// Many roots of one scene: torn down at its unload in their order, each
// seeing the roots after it still alive, and none left in the scene after.
class TeardownRecorder : public Component {
public:
    static inline std::vector<int>* order = nullptr;
    static inline bool laterAlive = true;
    int index = 0;
    std::vector<SceneObject*>* all = nullptr;
    void OnTeardown() override {
        order->push_back(index);
        const std::size_t next = static_cast<std::size_t>(index) + 1;
        if (next < all->size()) laterAlive = laterAlive && (*all)[next]->alive();
    }
};

TEST(SceneTeardownTest, ManyRootsGoInOrderAndLeaveNoneBehind) {
    std::vector<int> order;
    TeardownRecorder::order = &order;
    TeardownRecorder::laterAlive = true;
    std::vector<SceneObject*> roots;
    constexpr int kRoots = 3000;
    {
        Engine engine;
        for (int i = 0; i < kRoots; ++i) {
            SceneObject* o = SceneObject::Create("R" + std::to_string(i));
            auto& r = o->AddComponent<TeardownRecorder>();
            r.index = i;
            r.all = &roots;
            roots.push_back(o);
        }
        // Every other root destroyed first, the usual way.
        for (int i = 0; i < kRoots; i += 2) Object::Destroy(roots[static_cast<std::size_t>(i)]);
        engine.Step(0.01f);
        ASSERT_EQ(order.size(), static_cast<std::size_t>(kRoots / 2));
        eng::SceneData* scene = engine.activeScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->roots().size(), static_cast<std::size_t>(kRoots / 2));
        order.clear();
        std::vector<SceneObject*> left;
        for (int i = 1; i < kRoots; i += 2) left.push_back(roots[static_cast<std::size_t>(i)]);
        roots = left;
        for (std::size_t i = 0; i < roots.size(); ++i)
            roots[i]->GetComponent<TeardownRecorder>()->index = static_cast<int>(i);
    }  // the engine's end tears down the rest
    ASSERT_EQ(order.size(), roots.size());
    for (std::size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], static_cast<int>(i));
    EXPECT_TRUE(TeardownRecorder::laterAlive);
    TeardownRecorder::order = nullptr;
}

}  // namespace

namespace {

// The world values a transform keeps between calls are those of a chain
// built fresh with the same local values, after every kind of change to any
// link of the chain.
bool SameMatrix(const eng::Matrix4x4& a, const eng::Matrix4x4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}
bool SameVector(const eng::Vector3& a, const eng::Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool SameRotation(const eng::Quaternion& a, const eng::Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// A copy of the chain ending at `t` with the same local values, never asked before.
eng::Transform& FreshCopy(const eng::Transform& t) {
    eng::Transform* parent = t.parent() ? &FreshCopy(*t.parent()) : nullptr;
    SceneObject* o = SceneObject::Create("Copy", parent);
    o->transform().SetLocalPosition(t.localPosition());
    o->transform().SetLocalRotation(t.localRotation());
    o->transform().SetLocalScale(t.localScale());
    return o->transform();
}

TEST(TransformKeptValuesTest, MatchAFreshChainAfterEveryChange) {
    Engine engine;
    using eng::Quaternion;
    using eng::Vector3;
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B", &a->transform());
    SceneObject* c = SceneObject::Create("C", &b->transform());
    SceneObject* other = SceneObject::Create("Other");
    other->transform().SetPosition({5, 0, 1});
    other->transform().SetLocalScale({2, 2, 2});
    eng::Transform& ta = a->transform();
    eng::Transform& tb = b->transform();
    eng::Transform& tc = c->transform();
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"initial", [] {}},
        {"root moved",
         [&] {
             ta.SetPosition({1, 2, 3});
         }},
        {"middle turned", [&] { tb.SetLocalRotation(Quaternion::Euler(10, 20, 30)); }},
        {"root scaled",
         [&] {
             ta.SetLocalScale({1.5f, 0.5f, 2});
         }},
        {"leaf moved in world",
         [&] {
             tc.SetPosition({-1, 0.5f, 4});
         }},
        {"leaf turned in world", [&] { tc.SetRotation(Quaternion::Euler(0, 45, 0)); }},
        {"middle rotated in place",
         [&] {
             tb.Rotate({0, 30, 0});
         }},
        {"middle translated",
         [&] {
             tb.Translate({0.5f, 0, 0});
         }},
        {"middle reparented", [&] { tb.SetParent(&other->transform()); }},
        {"root changed after the move",
         [&] {
             ta.SetLocalPosition({9, 9, 9});
         }},
        {"other root turned",
         [&] {
             other->transform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"middle to the root", [&] { tb.SetParent(nullptr, false); }},
    };
    for (const auto& ch : changes) {
        ch.apply();
        // Asked (and kept) before the comparison, then asked again.
        for (int round = 0; round < 2; ++round) {
            const eng::Transform& fresh = FreshCopy(tc);
            EXPECT_TRUE(SameVector(tc.position(), fresh.position())) << ch.change;
            EXPECT_TRUE(SameRotation(tc.rotation(), fresh.rotation())) << ch.change;
            EXPECT_TRUE(SameVector(tc.lossyScale(), fresh.lossyScale())) << ch.change;
            EXPECT_TRUE(SameMatrix(tc.localToWorldMatrix(), fresh.localToWorldMatrix())) << ch.change;
            EXPECT_TRUE(SameMatrix(tc.worldToLocalMatrix(), fresh.worldToLocalMatrix())) << ch.change;
            EXPECT_TRUE(SameVector(tb.position(), FreshCopy(tb).position())) << ch.change;
        }
    }
}

}  // namespace
