// The logging facade: what each operation hands to the engine's log (level,
// text, context), its new-line rules, missing messages and bad formats; the
// trace listener; devdebug in a build without the development symbols.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "foundation/debug.h"

namespace {

using eng::LogLevel;
using tev::debug;

// Checks the logging facade by calling its operations and reading back the entries that a scoped
// capture collected. A table pairs each call with the level, text and context it must produce, and
// one loop runs every row against the same context object. The other tests cover missing messages,
// bad formats, the trace listener and the development-only calls, and lean mostly on the log
// staying empty.
struct Expected {
    const char* name;
    // Takes the context object in every row so that one loop can call them all; rows without a
    // context ignore it.
    std::function<void(const eng::Object*)> call;
    LogLevel level;
    // Left empty in the exception rows, which the loop checks by searching the entry instead.
    std::string message;
    bool withContext;
};

class DebugTest : public ::testing::Test {
protected:
    eng::Engine engine;
    // Declared after the engine, so the capture ends before the engine is destroyed.
    eng::ScopedLogCapture log;
};

TEST_F(DebugTest, EachOperationWritesOneEntryWithItsLevelTextAndContext) {
    // Two rows hold this by reference, so it must outlive the table.
    const std::runtime_error boom("boom");
    // The format rows show the layout rules. In "{{{0}}}" the doubled braces are literal and 7
    // gives "{7}"; "{0,4}|" pads 7 on the left to four characters, and "{0,-3}|" pads 1 on the
    // right to three. LogWarning with the text alone is the one text operation here that adds no
    // new line.
    const std::vector<Expected> cases = {
        {"Log text", [](const eng::Object*) { debug::Log("hello"); }, LogLevel::Info, "hello\n", false},
        {"Log number", [](const eng::Object*) { debug::Log(42); }, LogLevel::Info, "42\n", false},
        {"Log float", [](const eng::Object*) { debug::Log(1.5f); }, LogLevel::Info, "1.5\n", false},
        {"Log bool", [](const eng::Object*) { debug::Log(true); }, LogLevel::Info, "True\n", false},
        {"Log context", [](const eng::Object* c) { debug::Log(std::string("x"), c); }, LogLevel::Info, "x\n", true},
        {"LogError", [](const eng::Object*) { debug::LogError("bad"); }, LogLevel::Error, "bad\n", false},
        {"LogError context", [](const eng::Object* c) { debug::LogError("bad", c); }, LogLevel::Error, "bad\n", true},
        {"LogWarning keeps the text", [](const eng::Object*) { debug::LogWarning("careful"); }, LogLevel::Warning,
         "careful", false},
        {"LogWarning context adds the new line", [](const eng::Object* c) { debug::LogWarning("careful", c); },
         LogLevel::Warning, "careful\n", true},
        {"LogFormat", [](const eng::Object*) { debug::LogFormat("{0} of {1}", 3, "five"); }, LogLevel::Info,
         "3 of five\n", false},
        {"LogFormat context", [](const eng::Object* c) { debug::LogFormat(c, "{1}{0}", 'a', 'b'); }, LogLevel::Info,
         "ba\n", true},
        {"LogWarningFormat", [](const eng::Object*) { debug::LogWarningFormat("{{{0}}}", 7); }, LogLevel::Warning,
         "{7}\n", false},
        {"LogWarningFormat context", [](const eng::Object* c) { debug::LogWarningFormat(c, "{0,4}|", 7); },
         LogLevel::Warning, "   7|\n", true},
        {"LogErrorFormat", [](const eng::Object*) { debug::LogErrorFormat("{0:F2}", 2.5); }, LogLevel::Error, "2.50\n",
         false},
        {"LogErrorFormat context", [](const eng::Object* c) { debug::LogErrorFormat(c, "{0,-3}|", 1); },
         LogLevel::Error, "1  |\n", true},
        {"LogException", [&boom](const eng::Object*) { debug::LogException(boom); }, LogLevel::Exception, "", false},
        {"LogException context", [&boom](const eng::Object* c) { debug::LogException(boom, c); }, LogLevel::Exception,
         "", true},
    };
    eng::SceneObject* context = eng::SceneObject::Create("Ctx");
    for (const Expected& c : cases) {
        // Emptied for each row, so the size check below counts this call's entry alone.
        log->Clear();
        c.call(context);
        const auto entries = log->entries();
        // Stops the test on a wrong count, since the lines below read the first entry.
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0].level, c.level) << c.name;
        if (c.level == LogLevel::Exception) {
            EXPECT_NE(entries[0].message.find("boom"), std::string::npos) << c.name;
            // An exception's text is not followed by the new line that the text operations add.
            EXPECT_EQ(entries[0].message.find("boom\n"), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(entries[0].message, c.message) << c.name;
        }
        // The entry holds the context as the object's name, and an empty string when none was
        // given.
        EXPECT_EQ(entries[0].context, c.withContext ? "Ctx" : "") << c.name;
    }
}

TEST_F(DebugTest, AMissingMessageIsRefusedBeforeAnythingIsWrittenExceptByTheOneArgumentWarning) {
    const char* missing = nullptr;
    const std::optional<std::string> none;
    EXPECT_THROW(debug::Log(missing), tev::NullReferenceException);
    EXPECT_THROW(debug::Log(none), tev::NullReferenceException);
    // The second argument selects the overload with a context; a null message is refused there
    // even though the context is null too.
    EXPECT_THROW(debug::LogError(missing, nullptr), tev::NullReferenceException);
    EXPECT_THROW(debug::LogWarning(missing, nullptr), tev::NullReferenceException);
    // Checked before the accepted call below, so it covers all four refusals.
    EXPECT_TRUE(log->entries().empty());
    // This overload alone accepts a null message: it writes "Null", again without a new line.
    debug::LogWarning(missing);
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_EQ(log->entries()[0].message, "Null");
    log->Clear();
    debug::Log(std::optional<std::string>("present"));
    EXPECT_EQ(log->entries().at(0).message, "present\n");
}

TEST_F(DebugTest, ABadFormatRaisesAndWritesNothing) {
    // Only one argument is passed, so "{1}" is out of range. The others have an unclosed or stray
    // brace, an index that is no number, an empty width, or braces inside the format part.
    for (const char* bad : {"{0} {1}", "{", "}", "{x}", "a {0", "{0,}", "{0:{}}"}) {
        EXPECT_THROW(debug::LogFormat(bad, 1), tev::FormatException) << bad;
    }
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(DebugTest, TraceListenerTakesEachMessageAsAFormatWithoutArguments) {
    auto& listener = tev::EngineDebugTraceListener::Instance();
    EXPECT_EQ(&listener, &tev::EngineDebugTraceListener::Instance());
    // The text is parsed as a format, so the doubled braces come out single. Despite its name,
    // WriteLine adds no new line.
    listener.WriteLine("a{{b}}");
    listener.Write("c");
    const auto entries = log->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "a{b}");
    EXPECT_EQ(entries[0].level, LogLevel::Info);
    EXPECT_EQ(entries[1].message, "c");
    log->Clear();
    // With no arguments to refer to, even "{0}" is out of range, so a message containing such text
    // raises.
    EXPECT_THROW(listener.WriteLine("value {0}"), tev::FormatException);
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(DebugTest, DevdebugCallsAreDroppedWithTheirArgumentsInABuildWithoutTheSymbols) {
    int evaluated = 0;
    // Counts its own evaluations, which tells a dropped call from one that ran its arguments and
    // then wrote nothing.
    auto sideEffect = [&] {
        ++evaluated;
        return std::string("report");
    };
    TEV_DEVDEBUG::Log(sideEffect());
    TEV_DEVDEBUG::LogFormat("{0}", sideEffect());
    // Must stay without braces: if the macro expanded to an if lacking its own else, the else
    // below would pair with that one and report the failure.
    if (evaluated == 0) TEV_DEVDEBUG::LogError(sideEffect());
    else ADD_FAILURE() << "the dangling else bound to the macro's if";
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(log->entries().empty());

    // Called directly, without the macro, it writes nothing either.
    tev::devdebug::LogWarning("w", nullptr);
    tev::devdebug::Log("direct");
    tev::devdebug::LogErrorFormat("{0}", 1);
    tev::devdebug::LogException(std::runtime_error("x"));
    EXPECT_TRUE(log->entries().empty());
}

}  // namespace
