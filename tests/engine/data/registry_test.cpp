// The type registry: lookups, field lists for inspectors, and the value rules
// of the field kinds that are not obvious from a file round trip.
#include <gtest/gtest.h>

#include "engine/data/scene_file.h"
#include "test_types.h"

namespace datatest {
namespace {

using eng::Json;

class RegistryTest : public DataTest {};

// A context for values that hold no references.
struct NoRefs : eng::ReadContext, eng::WriteContext {
    // Reading a reference through this context fails with a FieldError, so a test value that does
    // hold one is noticed. Writing one gives null instead of failing.
    eng::SceneObject* ResolveObject(const std::string&) override { throw eng::FieldError("no objects here"); }
    eng::Object* ResolveAsset(const std::string&) override { throw eng::FieldError("no assets here"); }
    Json ObjectRef(const eng::SceneObject&) override { return nullptr; }
    Json AssetRef(const eng::Object&) override { return nullptr; }
};

// Calls the codec for T directly, with no file or registry in between, so the Json is exactly what
// that codec produces.
template <class T>
Json Write(const T& v) {
    NoRefs ctx;
    return eng::FieldCodec<T>::Write(v, ctx);
}

// Joins where() and what() with ": ", or returns an empty string when the read succeeds. For a
// plain value where() is empty, so the expected texts below start with a colon; inside a list or
// struct it is a path such as [1] or .tags[1]. Only FieldError is caught: text that is not JSON
// ends the test with the parser's own exception.
template <class T>
std::string ReadError(const char* text) {
    NoRefs ctx;
    T value{};
    try {
        eng::FieldCodec<T>::Read(Json::parse(text), value, ctx);
    } catch (const eng::FieldError& e) {
        return e.where() + ": " + e.what();
    }
    return "";
}

// Catches nothing, so a FieldError ends the calling test as a failure. The value starts
// value-initialised, and struct fields missing from the text keep their defaults.
template <class T>
T Read(const char* text) {
    NoRefs ctx;
    T value{};
    eng::FieldCodec<T>::Read(Json::parse(text), value, ctx);
    return value;
}

TEST_F(RegistryTest, FindsTypesByNameAndObjectAndListsFieldsForAnInspector) {
    auto& registry = eng::TypeRegistry::Instance();
    const eng::TypeInfo* everything = registry.Find("Everything");
    ASSERT_NE(everything, nullptr);
    // Lookup by static type and lookup by name must lead to the same TypeInfo object, which is why
    // the pointers are compared and not the contents.
    EXPECT_EQ(registry.Of<Everything>(), everything);
    EXPECT_EQ(registry.Find("Nope"), nullptr);
    EXPECT_EQ(registry.Of<Unregistered>(), nullptr);
    EXPECT_EQ(registry.Find("Settings")->category, eng::TypeCategory::Asset);
    // Only problems that mention "twice" fail the test; other registration errors are let through.
    for (const std::string& problem : registry.registrationErrors())
        EXPECT_EQ(problem.find("twice"), std::string::npos) << problem;

    // Base fields first, then the class's own, each with its kind.
    const auto& fields = everything->fields();
    // An ASSERT, because fields[0] below must exist.
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ(fields[0].name, "baseValue");
    std::map<std::string, std::string> kinds;
    // Collected by name, so the checks below do not depend on field order. A field that is missing
    // gives an empty kind and a readable failure.
    for (const auto& f : fields) kinds[f.name] = f.kind();
    EXPECT_EQ(kinds["u"], "unsigned");
    EXPECT_EQ(kinds["mood"], "enum datatest::Mood");
    EXPECT_EQ(kinds["xf"], "Ref<Transform>");
    EXPECT_EQ(kinds["food"], "Ref<Food>");
    EXPECT_EQ(kinds["prefab"], "Ref<Prefab>");
    EXPECT_EQ(kinds["xfs"], "list<Ref<Transform>>");
    EXPECT_EQ(kinds["speed"], "float");
    EXPECT_EQ(everything->FindField("mood")->options(), (std::vector<std::string>{"Calm", "Angry", "Scared"}));

    // Adding by name goes through AddComponent, so required components come first.
    eng::SceneObject* o = eng::SceneObject::Create("O");
    eng::Component* needy = registry.AddComponent(*o, "Needy");
    ASSERT_NE(needy, nullptr);
    // The pointer is a plain Component, so FindFor has to go by the object's real type to arrive
    // at Needy.
    EXPECT_EQ(registry.FindFor(*needy), registry.Find("Needy"));
    EXPECT_NE(o->GetComponent<Food>(), nullptr);
    // Settings is registered as an asset, not a component, so it cannot be put on an object and
    // the result is null.
    EXPECT_EQ(registry.AddComponent(*o, "Settings"), nullptr);

    // An inspector writes and reads one field of a live object.
    NoRefs ctx;
    auto* e = &o->AddComponent<Everything>();
    // 4.5 has an exact binary form, so both the float and the Json written back can be compared
    // with plain equality.
    everything->ReadField(*everything->FindField("speed"), *e, Json(4.5), ctx);
    EXPECT_EQ(e->speed(), 4.5f);
    EXPECT_EQ(everything->WriteField(*everything->FindField("speed"), *e, ctx), Json(4.5));
}

TEST_F(RegistryTest, WrittenFormsAreTheShortestExactOnes) {
    struct Case {
        const char* what;
        Json written;
        const char* expected;
    };
    // A member that matches the whole value beats a list: AB is written by name, while 1 | 8 = 9
    // has no name of its own and becomes A and C. 16 matches no member and stays a number. A
    // colour is written as hex only if each channel is a whole step of 1/255: 0.5 * 255 = 127.5 is
    // not, so that one becomes a list. Alpha is left out of the hex form when it is 1.
    const Case cases[] = {
        {"enum member", Write(Mood::Scared), R"("Scared")"},
        {"named flag combination", Write(Bits::AB), R"("AB")"},
        {"flags", Write(static_cast<Bits>(1 | 8)), R"(["A","C"])"},
        {"value without a name", Write(static_cast<Bits>(16)), "16"},
        {"8-bit colour", Write(eng::Color(1, 0, 0, 1)), R"("#FF0000")"},
        {"colour with alpha", Write(eng::Color(0, 0, 1, 0)), R"("#0000FF00")"},
        {"colour between steps", Write(eng::Color(0.5f, 0, 0, 1)), "[0.5,0.0,0.0,1.0]"},
        {"named layers", Write(eng::LayerMask((1u << 5) | (1u << 8))), R"(["UI","Wall"])"},
        {"unnamed layer", Write(eng::LayerMask(1u << 20)), "1048576"},
        {"float", Write(0.1f), "0.1"},
        {"not finite", Write(-std::numeric_limits<float>::infinity()), R"("-inf")"},
        {"quaternion", Write(eng::Quaternion::Identity()), "[0.0,0.0,0.0,1.0]"},
    };
    // The dumped text is compared, not the Json values, so 0.0 written as 0 would also fail.
    for (const Case& c : cases) EXPECT_EQ(c.written.dump(), c.expected) << c.what;
}

TEST_F(RegistryTest, ReadFormsAndTheirErrors) {
    // Accepted spellings.
    EXPECT_EQ(Read<Bits>("[\"A\", \"B\"]"), Bits::AB);
    // A plain number is taken as the raw bits, which lets a value without a name, written as 16
    // above, be read back.
    EXPECT_EQ(Read<Bits>("12"), static_cast<Bits>(12));
    // A number with a fraction part of zero counts as an integer; 4.5 is refused below.
    EXPECT_EQ(Read<int>("4.0"), 4);
    // For a layer mask -1 means all 32 bits, while a plain unsigned refuses the same text below.
    EXPECT_EQ(Read<eng::LayerMask>("-1").value, 0xFFFFFFFFu);
    // With three numbers the alpha becomes 1.
    EXPECT_EQ(Read<eng::Color>("[1, 0.5, 0]"), eng::Color(1, 0.5f, 0, 1));
    // NaN is not equal to itself, so EXPECT_EQ could not be used here.
    EXPECT_TRUE(std::isnan(Read<double>("\"nan\"")));
    EXPECT_EQ(Read<eng::Quaternion>("[0, 0, 0, 1]").w, 1.0f);

    struct Case {
        std::string error;
        const char* expected;
    };
    // Each row is the full message, path included. The kinds do not convert into each other: 1 is
    // not a bool and 3 is not a string. An item's error carries its index, so the 2 in ["A", 2] is
    // reported at [1], whereas a list of the wrong length is reported for the value as a whole.
    const Case cases[] = {
        {ReadError<bool>("1"), ": expected true or false, got 1"},
        {ReadError<int>("4.5"), ": expected an integer, got 4.5"},
        {ReadError<unsigned>("-1"), ": -1 is negative, expected a non-negative integer"},
        {ReadError<std::uint8_t>("300"), ": 300 is out of range [0, 255]"},
        {ReadError<float>("\"fast\""), ": expected a number, got \"fast\""},
        {ReadError<std::string>("3"), ": expected a string, got 3"},
        {ReadError<Mood>("\"Happy\""), ": unknown member 'Happy' of datatest::Mood (members: Calm, Angry, Scared)"},
        {ReadError<Bits>("[\"A\", 2]"), "[1]: expected a member name of datatest::Bits, got 2"},
        {ReadError<eng::Vector3>("[1, 2]"), ": expected [x, y, z], got a list of 2"},
        {ReadError<eng::Vector2Int>("[1, 2.5]"), "[1]: expected an integer, got 2.5"},
        {ReadError<eng::Quaternion>("[1, 2]"),
         ": expected [x, y, z, w], Euler angles [x, y, z] or {\"euler\": [x, y, z]}, got a list of 2"},
        {ReadError<eng::LayerMask>("[\"Wall\", \"Sky\"]"), "[1]: unknown layer 'Sky'"},
        {ReadError<std::vector<int>>("{}"), ": expected a list, got an object"},
        {ReadError<Stats>("{\"hp\": 1, \"mana\": 2}"), ": unknown field 'mana' (fields: hp, armor, tags)"},
        {ReadError<Stats>("{\"tags\": [\"a\", 1]}"), ".tags[1]: expected a string, got 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error, c.expected);
}

// In a scene file the key "type" names the component's type, so a field of that name could not be
// told apart from it.
class Reserved : public eng::Component {
public:
    int type = 0;
    int other = 0;
    static void Bind(eng::TypeBinder<Reserved>& b) {
        b.Field("type", &Reserved::type).Field("other", &Reserved::other);
    }
};

TEST_F(RegistryTest, FieldNamesTheFileFormatUsesAreRefusedWithAnError) {
    std::vector<eng::FieldInfo> fields;
    // Binds straight into a local list, without going through the registry. The refused field is
    // dropped and binding goes on, so "other" is still there.
    eng::detail::BindFields<Reserved>(fields);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].name, "other");
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "field name 'type'")) << LogText();
}

// A struct whose field was renamed from "velocity" to "speed".
struct Renamed {
    float speed = 0.0f;
    int count = 0;
    // FormerName belongs to the field bound just before it, so "velocity" leads to speed and not
    // to count.
    static void Bind(eng::TypeBinder<Renamed>& b) {
        b.Field("speed", &Renamed::speed).FormerName("velocity").Field("count", &Renamed::count);
    }
};

TEST_F(RegistryTest, ARenamedFieldReadsItsEarlierNameAndWritesOnlyItsName) {
    EXPECT_FLOAT_EQ(Read<Renamed>("{\"velocity\": 3}").speed, 3.0f);
    EXPECT_FLOAT_EQ(Read<Renamed>("{\"speed\": 4}").speed, 4.0f);
    EXPECT_FLOAT_EQ(Read<Renamed>("{\"velocity\": 3, \"speed\": 4}").speed, 4.0f);  // the later key wins
    EXPECT_EQ(Write(Renamed{2.5f, 1}), Json::parse("{\"speed\": 2.5, \"count\": 1}"));
    // The list of fields in the message holds current names only; "velocity" is not offered.
    EXPECT_EQ(ReadError<Renamed>("{\"speeds\": 1}"), ": unknown field 'speeds' (fields: speed, count)");
}

struct BadFormerNames {
    int a = 0;
    int b = 0;
    // The parameter b hides the member b here, while &BadFormerNames::b still names the member. Of
    // the five calls after the first, traced in order: a is bound, its own name is refused as a
    // former name, b is bound, "old" is accepted for b, and the field "old" is then refused
    // because b holds that name.
    static void Bind(eng::TypeBinder<BadFormerNames>& b) {
        b.FormerName("first")  // names no field
            .Field("a", &BadFormerNames::a)
            .FormerName("a")  // the field's own name
            .Field("b", &BadFormerNames::b)
            .FormerName("old")
            .Field("old", &BadFormerNames::a);  // a field under a taken former name
    }
};

TEST_F(RegistryTest, FormerNamesThatNameNothingOrClashAreRefusedWithAnError) {
    std::vector<eng::FieldInfo> fields;
    eng::detail::BindFields<BadFormerNames>(fields);
    // Only a and b remain; the refused calls add no entry and do not stop the later ones.
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_TRUE(fields[0].formerNames.empty());
    EXPECT_EQ(fields[1].formerNames, std::vector<std::string>{"old"});
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "a former name must follow the Field or Property")) << LogText();
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "former name 'a' is already a field's name")) << LogText();
    // A field that clashes with a former name gets the same message as one that clashes with
    // another field.
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "field 'old' is bound twice")) << LogText();
}

}  // namespace
}  // namespace datatest
