// Resources: load by path, load all under a folder, the per-run cache,
// built-ins, other file kinds, and the reports for broken or unsafe paths.
#include <gtest/gtest.h>

#include "engine/data/resources.h"
#include "test_types.h"

namespace datatest {
namespace {

using eng::Resources;

// Made only by the hooks in the last test, which fill text themselves; nothing here binds fields
// for it.
class TextAsset : public eng::Asset {
public:
    std::string text;
};

class ResourcesTest : public DataTest {};

TEST_F(ResourcesTest, LoadsDataAssetsAndTemplatesByPathOncePerRun) {
    auto* fast = Resources::Load<Settings>("Settings/Fast");
    ASSERT_NE(fast, nullptr) << LogText();
    EXPECT_EQ(fast->speed, 9.5f);
    EXPECT_EQ(fast->levels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(fast->name(), "Fast");
    // The path is relative to the Resources folder and has no file extension.
    EXPECT_EQ(fast->resourcePath(), "Settings/Fast");
    // Assets may refer to each other, in a circle too.
    ASSERT_NE(fast->next.get(), nullptr);
    EXPECT_EQ(fast->next->speed, 0.5f);
    // The circle closes on the very object that Load returned, not on a second copy of it.
    EXPECT_EQ(fast->next->next.get(), fast);

    // Cached: the same object, also under another spelling of the path.
    EXPECT_EQ(Resources::Load<Settings>("Settings/Fast"), fast);
    EXPECT_EQ(Resources::Load<Settings>("./Settings//Fast"), fast);
    EXPECT_EQ(Resources::PathOf(*fast), "Settings/Fast");

    auto* human = Resources::Load<eng::Prefab>("Prefabs/Human");
    ASSERT_NE(human, nullptr);
    // A template exposes its JSON through root(), so its name can be read without building any
    // object.
    EXPECT_EQ(human->root()["name"], "Human");

    // Missing or of another type: null, quietly (callers may probe).
    EXPECT_EQ(Resources::Load<Settings>("Settings/Nope"), nullptr);
    // The file exists but holds a Settings, so asking for a Prefab gives null just as a missing
    // file does.
    EXPECT_EQ(Resources::Load<eng::Prefab>("Settings/Fast"), nullptr);
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u) << LogText();

    // A destroyed asset is loaded afresh.
    eng::Object::Destroy(fast);
    // One frame runs between Destroy and the next Load so that the destruction has taken effect.
    // The reloaded object is judged by alive() and its values, not by its address, since a freed
    // address may be used again.
    engine.Run(1);
    auto* reloaded = Resources::Load<Settings>("Settings/Fast");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_TRUE(reloaded->alive());
    EXPECT_EQ(reloaded->speed, 9.5f);

    // A new run loads afresh.
    {
        // The second engine lives only in this block and is gone before the fixture's own engine
        // is torn down.
        eng::EngineConfig config;
        config.assetsDir = FixtureAssets();
        eng::Engine other(config);
        auto* again = Resources::Load<Settings>("Settings/Fast");
        ASSERT_NE(again, nullptr);
        EXPECT_NE(again, reloaded);
    }
}

TEST_F(ResourcesTest, LoadAllReturnsOneTypeUnderAFolderInPathOrder) {
    const auto settings = Resources::LoadAll<Settings>("Settings");
    ASSERT_EQ(settings.size(), 2u) << LogText();  // Bad.json is broken
    EXPECT_EQ(settings[0]->name(), "Fast");
    EXPECT_EQ(settings[1]->name(), "Slow");

    std::vector<std::string> names;
    // An empty folder name stands for the whole Resources folder, so templates are found wherever
    // they lie, and assets of other types are passed over.
    for (auto* p : Resources::LoadAll<eng::Prefab>("")) names.push_back(p->name());
    EXPECT_EQ(names, (std::vector<std::string>{"BigHuman", "Human"}));  // Broken and Loop fail their check
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(Resources::LoadAll<Settings>("Nowhere").empty());
}

TEST_F(ResourcesTest, BrokenFilesAreReportedOnceWithFileAndReason) {
    struct Case {
        const char* path;
        // Each of these texts must occur both in the log and in LastErrorFor.
        std::vector<std::string> expected;
        const char* absent = nullptr;  // text of the file that the error must not repeat
    };
    const Case cases[] = {
        {"Settings/Bad", {"Bad.json: Settings: field 'speed': expected a number, got \"quick\""}},
        {"Junk/NotJson", {"NotJson.json: not valid JSON"}},
        {"Junk/BrokenKey", {"BrokenKey.json: not valid JSON", "line 1, column"}, "abc-secret"},
        {"Prefabs/Broken", {"Broken.json: object 'Broken/Inner': component 'Food': field 'calories'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared for each path, so that the count below belongs to this path alone.
        log->Clear();
        EXPECT_EQ(Resources::LoadObject(c.path), nullptr);
        // The second call also returns null but must not report again: the failure is remembered,
        // and the count of exactly one error below depends on it.
        EXPECT_EQ(Resources::LoadObject(c.path), nullptr);
        ASSERT_EQ(log->Count(eng::LogLevel::Error), 1u) << LogText();
        for (const auto& part : c.expected) {
            EXPECT_TRUE(log->Contains(eng::LogLevel::Error, part)) << LogText();
            // The reason can still be asked for by path after the log entry was made, also by a
            // caller that got null from the quiet second call.
            EXPECT_NE(Resources::LastErrorFor(c.path).find(part), std::string::npos);
        }
        // Rows that leave absent at null skip this check.
        if (c.absent) {
            EXPECT_FALSE(log->Contains(c.absent)) << LogText();
        }
    }
}

// The rows are a leading "..", an absolute path, a ".." in the middle that climbs one level above
// Resources, and a backslash. The last is refused although Prefabs/Human with a forward slash
// loads. Unlike a path that is merely missing, each of them logs an error.
TEST_F(ResourcesTest, PathsThatLeaveTheResourcesFolderAreRefused) {
    for (const char* path :
         {"../Scenes/every_kind", "/etc/passwd", "Prefabs/../../Scenes/every_kind", "Prefabs\\Human"}) {
        SCOPED_TRACE(path);
        log->Clear();
        EXPECT_EQ(Resources::LoadObject(path), nullptr);
        EXPECT_EQ(log->Count(eng::LogLevel::Error), 1u) << LogText();
    }
    log->Clear();
    EXPECT_TRUE(Resources::LoadAllObjects("../Scenes").empty());
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 1u);
}

TEST_F(ResourcesTest, BuiltinsAndOtherFileKindsComeFromRegisteredHooks) {
    int made = 0;
    // The factory counts its calls in made, so that the check after the second Load can tell a
    // cached object from one built again.
    Resources::RegisterBuiltin("builtin/TestThing", [&made] {
        ++made;
        auto t = std::make_unique<TextAsset>();
        t->text = "built in";
        return t;
    });
    // The hook gets the file on disk and the resource path. The comparison with Texts/hello shows
    // that the path arrives without its .txt ending. A loader reports failure by setting error and
    // returning null.
    Resources::RegisterFileLoader(".txt",
                                  [](const std::filesystem::path& file, const std::string& path,
                                     std::string& error) -> std::unique_ptr<eng::Object> {
                                      if (path != "Texts/hello") {
                                          error = "unexpected";
                                          return nullptr;
                                      }
                                      auto t = std::make_unique<TextAsset>();
                                      t->text = ReadText(file);
                                      return t;
                                  });
    auto* builtin = Resources::Load<TextAsset>("builtin/TestThing");
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->text, "built in");
    EXPECT_EQ(Resources::Load<TextAsset>("builtin/TestThing"), builtin);
    EXPECT_EQ(made, 1);

    auto* hello = Resources::Load<TextAsset>("Texts/hello");
    ASSERT_NE(hello, nullptr) << LogText();
    EXPECT_EQ(hello->text, "hello");
    // The hook sets only the text, so the path must have been filled in by Resources.
    EXPECT_EQ(hello->resourcePath(), "Texts/hello");
    // LoadAll finds files of a registered kind too, not just JSON.
    EXPECT_EQ(Resources::LoadAll<TextAsset>("Texts").size(), 1u);
}

}  // namespace
}  // namespace datatest
