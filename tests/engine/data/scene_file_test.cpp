// Scene files: every field kind, template instances with overrides, loader
// errors that leave nothing behind, and object copies.
#include <gtest/gtest.h>

#include <functional>

#include "engine/data/resources.h"
#include "engine/data/scene_file.h"
#include "test_types.h"

namespace datatest {
namespace {

using eng::Json;
using eng::Quaternion;
using eng::SceneObject;
using eng::Vector3;

// q and -q are the same rotation, hence the absolute value. For unit quaternions the dot product
// is the cosine of half the angle between them, so 0.99999 allows about half a degree.
bool Near(const Quaternion& a, const Quaternion& b) { return std::abs(eng::Quaternion::Dot(a, b)) > 0.99999f; }

// The values of fixtures/Scenes/every_kind.json.
void ExpectEveryKind(const eng::SceneData& scene) {
    SceneObject* holder = DataTest::Find(scene, "Holder");
    SceneObject* target = DataTest::Find(scene, "Target");
    SceneObject* child = DataTest::Find(scene, "Target/Child");
    // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
    // function that returns void.
    ASSERT_TRUE(holder && target && child);

    EXPECT_EQ(holder->tag(), "Player");
    EXPECT_EQ(holder->layer(), 8);
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_FALSE(target->activeSelf());
    EXPECT_EQ(holder->transform().localPosition(), Vector3(1, 2, 3));
    // Euler angles go through trigonometry, so the rotation is compared with a tolerance, while
    // position and scale are whole numbers and compared exactly.
    EXPECT_TRUE(Near(holder->transform().localRotation(), Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(holder->transform().localScale(), Vector3(2, 2, 2));

    auto* e = holder->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->baseValue, 7);
    EXPECT_TRUE(e->b);
    EXPECT_EQ(e->i, -42);
    // Larger than the biggest int, 2147483647, so a codec that went through a signed 32-bit value
    // would lose it.
    EXPECT_EQ(e->u, 4000000000u);
    EXPECT_EQ(e->f, 0.1f);
    // Has more digits than a float can hold, so a double that was narrowed on the way would fail.
    EXPECT_EQ(e->d, 0.123456789012);
    // The two escapes are the UTF-8 bytes of one accented letter. A hex escape runs on for as long
    // as hex digits follow, and the l after it ends it.
    EXPECT_EQ(e->s, "h\xc3\xa9llo \"q\"");
    EXPECT_EQ(e->mood, Mood::Angry);
    // 9 is 1 | 8, the flags A and C.
    EXPECT_EQ(static_cast<int>(e->bits), 9);
    EXPECT_EQ(e->v2, eng::Vector2(1.5f, -2));
    EXPECT_EQ(e->v3, Vector3(1, 2, 3));
    EXPECT_EQ(e->v4, eng::Vector4(1, 2, 3, 4));
    EXPECT_EQ(e->v2i, eng::Vector2Int(3, -4));
    EXPECT_EQ(e->v3i, eng::Vector3Int(5, 6, 7));
    EXPECT_TRUE(Near(e->q, Quaternion::Euler(0, 0, 90)));
    EXPECT_EQ(e->c.r, 1.0f);
    // Hex 80 is 128 and hex 40 is 64. Exact equality holds as long as the reader also divides the
    // byte by 255 in float.
    EXPECT_EQ(e->c.g, 128 / 255.0f);
    EXPECT_EQ(e->c.b, 0.0f);
    EXPECT_EQ(e->c.a, 64 / 255.0f);
    // Layer 0 is Default and layer 8 is Wall, as the names written for this mask in the round trip
    // show.
    EXPECT_EQ(e->mask.value, (1u << 0) | (1u << 8));

    const auto foods = child->GetComponents<Food>();
    // The child has two Food components on purpose, so that a reference to the second one needs an
    // index.
    ASSERT_EQ(foods.size(), 2u);
    EXPECT_EQ(foods[1]->calories, 2);
    EXPECT_FALSE(foods[1]->enabled());
    EXPECT_EQ(e->obj.get(), target);
    EXPECT_EQ(e->xf.get(), &child->transform());
    // The second Food, although a reference by type alone would find the first.
    EXPECT_EQ(e->food.get(), foods[1]);
    // The reference holds an interface pointer, which may differ in address from the Food pointer,
    // so the cast makes both sides the same type. An interface reference finds the first component
    // that implements it.
    EXPECT_EQ(e->edible.get(), static_cast<IEdible*>(foods[0]));
    EXPECT_EQ(e->any.get(), foods[0]);  // the first component that is not the transform
    // Load gives the cached object, so equal pointers show that the field shares it and did not
    // make its own template.
    EXPECT_EQ(e->prefab.get(), eng::Resources::Load<eng::Prefab>("Prefabs/Human"));
    ASSERT_NE(e->settings.get(), nullptr);
    EXPECT_EQ(e->settings->speed, 9.5f);

    ASSERT_EQ(e->floats.size(), 3u);
    EXPECT_EQ(e->floats[0], 0.5f);
    EXPECT_EQ(e->floats[1], 1.0f);
    EXPECT_TRUE(std::isinf(e->floats[2]));
    ASSERT_EQ(e->xfs.size(), 3u);
    EXPECT_EQ(e->xfs[0].get(), &target->transform());
    // A null in the list keeps its place, so the entries after it do not move up.
    EXPECT_EQ(e->xfs[1].get(), nullptr);
    EXPECT_EQ(e->xfs[2].get(), &child->transform());
    EXPECT_EQ(e->moods, (std::vector<Mood>{Mood::Scared, Mood::Calm}));
    EXPECT_EQ(e->stats.hp, 5);
    EXPECT_EQ(e->stats.tags, (std::vector<std::string>{"x", "y"}));
    ASSERT_EQ(e->statsList.size(), 2u);
    EXPECT_EQ(e->statsList[0].hp, 2);
    EXPECT_EQ(e->statsList[1].armor, 0.25f);
    EXPECT_EQ(e->speed(), 3.5f);
}

class SceneFileTest : public DataTest {};

TEST_F(SceneFileTest, EveryFieldKindRoundTripsThroughASceneFile) {
    eng::SceneData* scene = LoadScene("Scenes/every_kind.json");
    ASSERT_NE(scene, nullptr) << LogText();
    ExpectEveryKind(*scene);

    // Written out and read back: the same values, and writing again gives the same text.
    const Json written = eng::SerializeScene(*scene);
    // Written to a real file, so that the second read takes the whole path of a scene load and not
    // only the JSON part.
    const auto file = FreshDir("roundtrip") / "written.json";
    WriteText(file, written.dump(2));
    // Holder and Target now exist in two scenes at once. The pointer checks in ExpectEveryKind
    // therefore also show that the copy's references stay within the copy.
    eng::SceneData copy(9999, "written", "", -1);
    std::string error;
    ASSERT_TRUE(eng::LoadSceneFile(file.string(), copy, error)) << error << "\n" << written.dump(2);
    ExpectEveryKind(copy);
    // Compared as text, so that key order and number spelling must be stable as well as the
    // values.
    EXPECT_EQ(eng::SerializeScene(copy).dump(2), written.dump(2));
    EXPECT_EQ(log->Count(eng::LogLevel::Warning) + log->Count(eng::LogLevel::Error), 0u) << LogText();

    // Compact forms where they are exact.
    const Json& fields = written["objects"][0]["components"][0];
    // The channels 1, 128/255, 0 and 64/255 become FF, 80, 00 and 40; the alpha is written because
    // it is not 1.
    EXPECT_EQ(fields["c"], "#FF800040");
    EXPECT_EQ(fields["bits"], Json::parse(R"(["A", "C"])"));
    EXPECT_EQ(fields["mask"], Json::parse(R"(["Default", "Wall"])"));
    EXPECT_EQ(fields["f"].dump(), "0.1");
    // The path alone would mean the first Food of Target/Child, so a reference to the second is
    // written as an object with component and index.
    EXPECT_EQ(fields["food"], Json::parse(R"({"ref": "Target/Child", "component": "Food", "index": 1})"));
    // This one does point at the first match, so the short form with only the path is enough.
    EXPECT_EQ(fields["edible"], "Target/Child");
}

TEST_F(SceneFileTest, TemplateInstancesTakeOverridesAndKeepTheirOwnInnerReferences) {
    eng::SceneData* scene = LoadScene("Scenes/instances.json");
    ASSERT_NE(scene, nullptr) << LogText();
    SceneObject* snake = Find(*scene, "Snake");
    SceneObject* h1 = Find(*scene, "Human 1");
    SceneObject* h2 = Find(*scene, "Human 2");
    SceneObject* big = Find(*scene, "Big");
    SceneObject* watcher = Find(*scene, "Watcher");
    ASSERT_TRUE(snake && h1 && h2 && big && watcher);

    // Human 1 shows the template's own values, i = 1 and 5 calories, with only a position of its
    // own. Human 2 overrides i, obj and the calories of its eyes. Big takes another i, twice the
    // scale, and is inactive.
    struct Case {
        SceneObject* instance;
        int i;
        // The template's obj refers to its own root, so it becomes the instance itself unless it
        // is overridden, as Human 2 does with the Snake.
        SceneObject* obj;
        int eyeCalories;
        Vector3 position;
        float scale;
        bool active;
    } cases[] = {
        {h1, 1, h1, 5, {1, 0, 0}, 1, true},
        {h2, 4, snake, 50, {2, 0, 0}, 1, true},
        {big, 9, big, 5, {0, 0, 0}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instance->name());
        EXPECT_EQ(c.instance->tag(), "Human");
        auto* e = c.instance->GetComponent<Everything>();
        ASSERT_NE(e, nullptr);
        SceneObject* eyes = &c.instance->transform().Find("Eyes")->sceneObject();
        EXPECT_EQ(e->i, c.i);
        EXPECT_EQ(e->obj.get(), c.obj);
        EXPECT_EQ(e->xf.get(), &eyes->transform());  // its own eyes, not another instance's
        EXPECT_EQ(e->food.get(), eyes->GetComponent<Food>());
        EXPECT_EQ(eyes->GetComponent<Food>()->calories, c.eyeCalories);
        // No instance overrides the place of the eyes, so the template's local position holds in
        // each row, whatever the position and scale of the root.
        EXPECT_EQ(eyes->transform().localPosition(), Vector3(0, 1.5f, 0));
        EXPECT_EQ(c.instance->transform().localPosition(), c.position);
        EXPECT_EQ(c.instance->transform().localScale(), Vector3(c.scale, c.scale, c.scale));
        EXPECT_EQ(c.instance->activeSelf(), c.active);
    }
    EXPECT_TRUE(Near(h2->transform().localRotation(), Quaternion::Euler(0, 90, 0)));

    // Added on the instance: a component (with the Food it requires) and a child.
    ASSERT_NE(h2->GetComponent<Needy>(), nullptr);
    EXPECT_EQ(h2->GetComponent<Needy>()->x, 3);
    // Needy needs a Food on the same object. The template has one only on the Eyes, so this Food
    // came in with the Needy.
    EXPECT_NE(h2->GetComponent<Food>(), nullptr);
    EXPECT_NE(h2->transform().Find("Hat"), nullptr);

    // The scene refers into instances by their names in the scene.
    auto* w = watcher->GetComponent<Everything>();
    // A path from the scene runs through the instance's name into the objects its template made,
    // just as for objects written in the scene.
    EXPECT_EQ(w->xf.get(), h2->transform().Find("Eyes"));
    ASSERT_EQ(w->xfs.size(), 3u);
    EXPECT_EQ(w->xfs[0].get(), &h1->transform());
    // The Hat is a child that only the instance adds, and it can be referred to by path like the
    // template's own children.
    EXPECT_EQ(w->xfs[1].get(), h2->transform().Find("Hat"));
    EXPECT_EQ(w->xfs[2].get(), big->transform().Find("Eyes"));

    // Hooks ran once everything was built and set: Human 2's Food saw both
    // children (the Hat comes after the Needy in the file) and the eyes their
    // overridden calories; the inactive instance ran none.
    const auto& lines = HookLog::lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Human 2.Food.OnCreated children=2 calories=10"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Eyes.Food.OnCreated children=0 calories=50"), lines.end());
    // Exactly one line, from Human 1. The eyes of Big have 5 calories as well, so a second line
    // would mean that the inactive instance ran its hooks.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Eyes.Food.OnCreated children=0 calories=5"), 1);
}

// Each broken file: the error names the file, the object path and the field,
// and nothing of it is left (no objects, no hooks run).
TEST_F(SceneFileTest, LoaderErrorsNameFileObjectAndFieldAndLeaveNothing) {
    struct Case {
        const char* name;
        std::string objects;  // after a first object that would log a hook
        // Each part must occur somewhere in the error; their order is not checked.
        std::vector<std::string> expected;
    };
    // Some rows turn on a detail. 3000000000 is above the int limit of 2147483647. A true for hp
    // is not taken as 1. Two roots called Twin make the path ambiguous, and the error gives the
    // number of matches. Keys under "fields" are a child path followed by a component name: "Food"
    // alone means the root of Human, which has none, while "Eyes/Food" finds the component and can
    // then fail on its field.
    const Case cases[] = {
        {"unknown type",
         R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]})",
         {"object 'A/B'", "unknown component type 'Nope'"}},
        {"unknown field",
         R"({"name": "A", "components": [{"type": "Everything", "spede": 1}]})",
         {"object 'A'", "component 'Everything'", "unknown field 'spede'"}},
        {"wrong kind",
         R"({"name": "A", "components": [{"type": "Everything", "f": "fast"}]})",
         {"object 'A'", "field 'f'", "expected a number, got \"fast\""}},
        {"list item",
         R"({"name": "A", "components": [{"type": "Everything", "floats": [1, "x"]}]})",
         {"field 'floats[1]'", "expected a number"}},
        {"struct in list",
         R"({"name": "A", "components": [{"type": "Everything", "statsList": [{}, {"hp": true}]}]})",
         {"field 'statsList[1].hp'", "expected an integer"}},
        {"int range",
         R"({"name": "A", "components": [{"type": "Everything", "i": 3000000000}]})",
         {"field 'i'", "out of range"}},
        {"enum member",
         R"({"name": "A", "components": [{"type": "Everything", "mood": "Happy"}]})",
         {"field 'mood'", "unknown member 'Happy'", "Calm, Angry, Scared"}},
        {"colour", R"({"name": "A", "components": [{"type": "Everything", "c": "#GG0000"}]})", {"field 'c'", "colour"}},
        {"dangling path",
         R"({"name": "A", "components": [{"type": "Everything", "xf": "Nope/There"}]})",
         {"object 'A'", "field 'xf'", "no object at path 'Nope/There'"}},
        {"dangling id",
         R"({"name": "A", "components": [{"type": "Everything", "obj": "#ghost"}]})",
         {"field 'obj'", "no object with id 'ghost'"}},
        {"missing component",
         R"({"name": "B", "components": [{"type": "Everything", "food": "B"}]})",
         {"object 'B'", "field 'food'", "has no component Food"}},
        {"ambiguous path",
         R"({"name": "Twin"}, {"name": "Twin"}, {"name": "C", "components": [{"type": "Everything", "obj": "Twin"}]})",
         {"object 'C'", "field 'obj'", "names 2 objects"}},
        {"duplicate id",
         R"({"name": "A", "id": "x"}, {"name": "B", "id": "x"})",
         {"object 'B'", "id 'x' is used twice"}},
        {"unknown key", R"({"name": "A", "positon": [0, 0, 0]})", {"object 'A'", "unknown key 'positon'"}},
        {"layer name", R"({"name": "A", "layer": "Nowhere"})", {"object 'A'", "unknown layer 'Nowhere'"}},
        {"missing asset",
         R"({"name": "A", "components": [{"type": "Everything", "prefab": "Prefabs/Nope"}]})",
         {"field 'prefab'", "no asset at 'Prefabs/Nope'"}},
        {"asset of another type",
         R"({"name": "A", "components": [{"type": "Everything", "settings": "Prefabs/Human"}]})",
         {"field 'settings'", "is a Prefab, not a Settings"}},
        {"asset path outside",
         R"({"name": "A", "components": [{"type": "Everything", "prefab": "../Scenes/every_kind"}]})",
         {"field 'prefab'", "leaves the Resources folder"}},
        {"missing template",
         R"({"template": "Prefabs/Nope", "name": "H"})",
         {"object 'H'", "no template at 'Prefabs/Nope'"}},
        {"broken template",
         R"({"template": "Prefabs/Broken", "name": "H"})",
         {"object 'H'", "Broken.json: object 'Broken/Inner'", "field 'calories'"}},
        {"template in itself", R"({"template": "Prefabs/Loop"})", {"contains itself"}},
        {"override without component",
         R"({"template": "Prefabs/Human", "name": "H", "fields": {"Food": {"calories": 1}}})",
         {"object 'H'", "no component 'Food'"}},
        {"override unknown field",
         R"({"template": "Prefabs/Human", "name": "H", "fields": {"Eyes/Food": {"kcal": 1}}})",
         {"object 'H/Eyes'", "component 'Food'", "unknown field 'kcal'"}},
        {"override missing child",
         R"({"template": "Prefabs/Human", "name": "H", "fields": {"Ears/Food": {}}})",
         {"object 'H'", "no child 'Ears'"}},
    };
    const auto dir = FreshDir("errors");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines left by earlier work would make the check for an empty hook log fail.
        HookLog::lines().clear();
        const auto file = dir / ("case" + std::to_string(n++) + ".json");
        // The row's text is put inside the list after First, so one row may hold several objects
        // with commas between them, as the Twin row does. First is valid and carries a Food, so
        // there is something to take back when a later object fails.
        WriteText(file, R"({"objects": [{"name": "First", "components": [{"type": "Food"}]}, )" + c.objects + "]}");
        // n was already raised for the file name, so case0.json uses 1001; each case gets a number
        // of its own.
        eng::SceneData scene(1000 + n, "case", "", -1);
        std::string error;
        EXPECT_FALSE(eng::LoadSceneFile(file.string(), scene, error));
        // The full path as it was passed in, not just the file name.
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        for (const std::string& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
        EXPECT_TRUE(scene.roots().empty());
        // The scene and the engine are both checked, because an object could be gone from the
        // roots and still be known to the engine.
        EXPECT_TRUE(engine.CollectObjects(true).empty());
        EXPECT_TRUE(HookLog::lines().empty());
    }
}

// Templates that each use the next one twice double with every file. One
// load may make 100,000 objects and components, counted as they are made
// with the checks of the templates it loads: past that the load fails like
// any broken file, before 24 files could make their 2^24 objects.
TEST_F(SceneFileTest, TemplatesThatFanOutPastTheLimitOfOneLoadAreRefused) {
    const auto assets = FreshDir("fanout");
    // File i uses file i + 1 twice, and file 24 is the leaf. A load that starts at file k
    // therefore has 25 - k levels and 2^(24 - k) leaves.
    for (int i = 0; i < 24; ++i) {
        const std::string next = R"({"template": "Fan/)" + std::to_string(i + 1) + "\"}";
        WriteText(assets / "Resources" / "Fan" / (std::to_string(i) + ".json"),
                  R"({"name": "F", "children": [)" + next + ", " + next + "]}");
    }
    // A leaf counts twice towards the limit, once as an object and once for its Food.
    WriteText(assets / "Resources" / "Fan" / "24.json", R"({"name": "Leaf", "components": [{"type": "Food"}]})");
    // Templates are looked up in the assets folder of the engine's config, so these generated
    // files need an engine of their own.
    eng::EngineConfig config;
    config.assetsDir = assets;
    eng::Engine run(config);

    // Within the limit: 2^13 - 1 objects and 2^12 components, and as many
    // again for the checks of the templates it uses. Each load counts afresh.
    for (int load = 0; load < 2; ++load) {
        // A fresh scene for each load, with a number that no other scene in this test uses.
        eng::SceneData scene(6000 + load, "within", "", -1);
        std::string error;
        // Fan/12 has 13 levels: 8191 objects and 4096 Food components, 12287 together. Doubled for
        // the template checks that is 24574, well below 100000.
        ASSERT_TRUE(eng::LoadSceneJson(eng::Json::parse(R"({"objects": [{"template": "Fan/12"}]})"), "within.json",
                                       scene, error))
            << error;
        ASSERT_EQ(scene.roots().size(), 1u);
        // The lambda calls itself by name, which needs a declared type; with auto the name could
        // not be used inside its own initialiser.
        std::function<std::size_t(const eng::Transform&)> count = [&](const eng::Transform& t) {
            std::size_t n = 1;
            for (const eng::Transform* child : t.children()) n += count(*child);
            return n;
        };
        // 2^13 - 1, all the nodes of a full binary tree with 13 levels.
        EXPECT_EQ(count(scene.roots()[0]->transform()), 8191u);
        // This scene is a local that was filled directly, so the test takes its objects back
        // itself. DiscardUnstarted needs the root and so must run before the list is cleared.
        // Objects left behind here would also break the last check of this test, which expects the
        // engine to hold none.
        run.DiscardUnstarted(*scene.roots()[0]);
        scene.mutableRoots().clear();
    }

    const auto file = assets / "fan.json";
    // Before is valid and is built ahead of the template, so it shows that objects made earlier in
    // the same load are removed too.
    WriteText(file, R"({"objects": [{"name": "Before"}, {"template": "Fan/0", "name": "Fan"}]})");
    eng::SceneData scene(6002, "fan", "", -1);
    std::string error;
    EXPECT_FALSE(eng::LoadSceneFile(file.string(), scene, error));
    // rfind with position 0 can match only at the start, so this checks that the error begins with
    // the file, the object and the template that was asked for, not with one of the nested
    // templates.
    EXPECT_EQ(error.rfind(file.string() + ": object 'Fan': template 'Fan/0' could not be loaded: ", 0), 0u) << error;
    EXPECT_NE(error.find("more than 100000 objects and components in one load"), std::string::npos) << error;
    EXPECT_TRUE(scene.roots().empty());
    EXPECT_TRUE(run.CollectObjects(true).empty());
}

TEST_F(SceneFileTest, FileThatIsNotJsonNamesFileAndPosition) {
    const auto file = FreshDir("notjson") / "bad.json";
    // The doubled comma is in the second line of the text, which is where the error must point.
    WriteText(file, "{\"objects\": [\n  {\"name\": \"A\",,}\n]}");
    eng::SceneData scene(5000, "bad", "", -1);
    std::string error;
    EXPECT_FALSE(eng::LoadSceneFile(file.string(), scene, error));
    EXPECT_NE(error.find(file.string() + ": not valid JSON"), std::string::npos) << error;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

TEST_F(SceneFileTest, EngineSceneLoadFailureIsLoggedAndLeavesNoScene) {
    // The broken reference sits on a nested object, so its parent has already been read when the
    // load fails; the checks below expect neither of them to remain.
    EXPECT_EQ(LoadScene("Scenes/broken.json"), nullptr);
    EXPECT_TRUE(
        log->Contains(eng::LogLevel::Error, "broken.json: object 'Bad/Deep': component 'Everything': field 'xf'"))
        << LogText();
    EXPECT_TRUE(engine.CollectObjects(true).empty());
    EXPECT_TRUE(HookLog::lines().empty());
    // Two frames run to show that the engine still works after a failed load.
    engine.Run(2);  // the frame goes on
}

TEST_F(SceneFileTest, ScenesOutsideTheAssetsFolderAreRefused) {
    const auto file = FreshDir("outside") / "scene.json";
    // A valid, empty scene, so its location is the only reason left to refuse it.
    WriteText(file, R"({"objects": []})");
    engine.SetBuildScenes({file.string()});  // an absolute path escapes assetsDir / path
    EXPECT_FALSE(engine.LoadSceneNow(0, eng::LoadSceneMode::Single));
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "outside the assets folder")) << LogText();
}

// Object copies: references inside the tree point into the copy, references
// out of it are kept, hooks run on the finished copy.
TEST_F(SceneFileTest, CopiesRemapInnerReferencesAndKeepOuterOnes) {
    SceneObject* outside = SceneObject::Create("Outside");
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* child = SceneObject::Create("Child", &root->transform());
    // Gives the child a local offset, which the world positions near the end of the test are
    // worked out from.
    child->transform().SetLocalPosition({0, 1, 0});
    auto& food = child->AddComponent<Food>();
    food.calories = 7;
    auto& e = root->AddComponent<Everything>();
    e.i = 5;
    // One reference out of the tree, followed by several into it. The list xfs mixes both, so the
    // remapping has to decide for each entry.
    e.obj = outside;
    e.xf = &child->transform();
    e.food = &food;
    e.edible = &food;
    e.xfs = {&root->transform(), &outside->transform()};
    e.prefab = eng::Resources::Load<eng::Prefab>("Prefabs/Human");
    e.SetSpeed(2.5f);
    // Has no entry in the registry, so the copy cannot include it and says so with a warning.
    root->AddComponent<Unregistered>();
    // Moves the child along to the world position (1, 3, 3) while its local position stays (0, 1,
    // 0).
    root->transform().SetPosition({1, 2, 3});
    // Drops the lines from building the original, so that only hooks run by the copy are compared
    // below.
    HookLog::lines().clear();

    SceneObject* copy = eng::Object::Instantiate(*root);
    ASSERT_NE(copy, nullptr) << LogText();
    ASSERT_NE(copy, root);
    SceneObject* copyChild = &copy->transform().Find("Child")->sceneObject();
    auto* ce = copy->GetComponent<Everything>();
    ASSERT_NE(ce, nullptr);
    EXPECT_EQ(copy->name(), "Root");
    EXPECT_EQ(ce->i, 5);
    EXPECT_EQ(ce->speed(), 2.5f);
    EXPECT_EQ(ce->obj.get(), outside);
    EXPECT_EQ(ce->xf.get(), &copyChild->transform());
    EXPECT_EQ(ce->food.get(), copyChild->GetComponent<Food>());
    // Remapping must hit the interface part of the copied Food, hence the cast on the expected
    // side.
    EXPECT_EQ(ce->edible.get(), static_cast<IEdible*>(copyChild->GetComponent<Food>()));
    ASSERT_EQ(ce->xfs.size(), 2u);
    EXPECT_EQ(ce->xfs[0].get(), &copy->transform());
    EXPECT_EQ(ce->xfs[1].get(), &outside->transform());
    // A template is an asset outside the tree, so the copy shares it.
    EXPECT_EQ(ce->prefab.get(), e.prefab.get());
    EXPECT_EQ(copy->transform().position(), Vector3(1, 2, 3));
    EXPECT_EQ(copyChild->transform().localPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Warning, "is not a registered type")) << LogText();
    // The calories are already 7 when the hook runs, so the fields were set before it. A hook on a
    // half-built copy would show the default.
    EXPECT_EQ(HookLog::lines(), (std::vector<std::string>{"Child.Food.OnCreated children=0 calories=7"}));

    // A child copied on its own lands at its world place, under the given parent when there is one.
    SceneObject* loose = eng::Object::Instantiate(*child);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->transform().parent(), nullptr);
    // Root's position (1, 2, 3) plus the child's local (0, 1, 0). Without a parent the copy keeps
    // the world position, since its local one would put it at (0, 1, 0).
    EXPECT_EQ(loose->transform().position(), Vector3(1, 3, 3));
    SceneObject* under = eng::Object::Instantiate(*child, &outside->transform());
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->transform().parent(), &outside->transform());
    // With a parent the local position is what is kept: (0, 1, 0) relative to Outside, not the old
    // world place.
    EXPECT_EQ(under->transform().localPosition(), Vector3(0, 1, 0));
}

TEST_F(SceneFileTest, InstantiatingATemplateBuildsItWholeWhereAsked) {
    auto* prefab = eng::Resources::Load<eng::Prefab>("Prefabs/Human");
    ASSERT_NE(prefab, nullptr) << LogText();
    HookLog::lines().clear();
    // Here the caller gives position and rotation, which are then checked as world values.
    SceneObject* a = eng::Instantiate(*prefab, Vector3(5, 0, 0), Quaternion::Euler(0, 90, 0));
    SceneObject* parent = SceneObject::Create("Parent");
    parent->transform().SetPosition({0, 10, 0});
    // No position is given, so the template's own local position of zero applies and the copy
    // stands where its parent does, at (0, 10, 0).
    SceneObject* b = eng::Instantiate(*prefab, &parent->transform());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform().position(), Vector3(5, 0, 0));
    EXPECT_TRUE(Near(a->transform().rotation(), Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(b->transform().parent(), &parent->transform());
    EXPECT_EQ(b->transform().position(), Vector3(0, 10, 0));
    // Both come from one template, and each must refer to its own root and eyes, not to those of
    // the other.
    for (SceneObject* o : {a, b}) {
        auto* e = o->GetComponent<Everything>();
        EXPECT_EQ(e->obj.get(), o);
        EXPECT_EQ(e->xf.get(), o->transform().Find("Eyes"));
    }
    // The whole log is compared: one line for each instance, with the template's calories already
    // set.
    EXPECT_EQ(HookLog::lines(), (std::vector<std::string>{"Eyes.Food.OnCreated children=0 calories=5",
                                                          "Eyes.Food.OnCreated children=0 calories=5"}));
    EXPECT_EQ(engine.activeScene()->roots().size(), 2u);  // a and the parent

    // Templates made in code: checked like files; a live object as a template.
    std::string error;
    // A list is not a number, so the check fails when the template is made, before anything is
    // instantiated. The name "inline" takes the place of the file path in the error.
    EXPECT_EQ(eng::Prefab::FromJson(Json::parse(R"({"name": "X", "components": [{"type": "Food", "calories": []}]})"),
                                    "inline", &error),
              nullptr);
    EXPECT_NE(error.find("inline: object 'X': component 'Food': field 'calories'"), std::string::npos) << error;
    // Takes its values from a at this moment, when i is still 1; the change to 77 on the next line
    // must not reach it.
    eng::Prefab* fromA = eng::Prefab::FromObject(*a);
    a->GetComponent<Everything>()->i = 77;  // the template keeps what it copied
    SceneObject* c = eng::Instantiate(*fromA);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetComponent<Everything>()->i, 1);
    // References inside a live object become references inside the template, so the new instance
    // points to its own eyes and not to those of a.
    EXPECT_EQ(c->GetComponent<Everything>()->xf.get(), c->transform().Find("Eyes"));
}

}  // namespace
}  // namespace datatest
