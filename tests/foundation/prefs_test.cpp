// Typed preferences: the stored forms of booleans, date-times (with their
// kinds), enumeration values (flags included) and time spans; keys of any
// type and enumeration keys; records as JSON text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/preferences.h"
#include "foundation/prefs.h"

namespace prefs_fixtures {

// Both key enumerations have a LevelInfo, with value 0 here and 1 in KeysB. Tests can thus show
// that an entry is found by the member's name and not by its number.
enum class KeysA { LevelInfo, UserInfo };
enum class KeysB { Other, LevelInfo };
// AB is a member of its own with the value of A and B together, so 3 can be written in two ways.
// The tests below settle which one is stored.
enum class Modes : unsigned { None = 0, A = 1, B = 2, C = 4, AB = 3 };
// A scoped enumeration has no operators for its bits, so the values are combined as unsigned
// numbers and converted back.
constexpr Modes operator|(Modes a, Modes b) {
    return static_cast<Modes>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
enum class Shade { Red, Green, Blue };

struct LevelRecord {
    int CurrentLevelIndex = 0;
    int FakeLevelIndex = 0;
};
// The order of the fields in this list is the order in which they appear in the stored text.
TEV_JSON_RECORD(LevelRecord, CurrentLevelIndex, FakeLevelIndex)

struct UserRecord {
    // The default is not empty, so a test can tell a member that was missing from the text from
    // one that was read as empty.
    std::string UserName = "You";
    std::vector<int> Scores;
};
TEV_JSON_RECORD(UserRecord, UserName, Scores)

}  // namespace prefs_fixtures

// The names are matched to the values by position, so they have to follow the order of the
// declaration. Modes lists its numbers explicitly because they are not consecutive.
ENG_ENUM_NAMES(prefs_fixtures::KeysA, "LevelInfo", "UserInfo")
ENG_ENUM_NAMES(prefs_fixtures::KeysB, "Other", "LevelInfo")
ENG_ENUM_VALUES(prefs_fixtures::Modes, {"None", 0}, {"A", 1}, {"B", 2}, {"C", 4}, {"AB", 3})
TEV_FLAGS_ENUM(prefs_fixtures::Modes)
ENG_ENUM_NAMES(prefs_fixtures::Shade, "Red", "Green", "Blue")

namespace {

using namespace prefs_fixtures;
using eng::Preferences;
using tev::DateTime;
using tev::DateTimeKind;
using tev::TevPrefKeyExt;
using tev::TevPrefs;
using tev::TimeSpan;

// Tests in this fixture work on preferences held in memory, so they neither read nor change the
// ones stored for the user, and the backend is reset after each test.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Preferences::UseMemoryBackend(); }
    void TearDown() override { Preferences::ResetForTest(); }
    eng::Engine engine;
};

TEST_F(PrefsTest, BooleansAreIntegersReadAsNotZero) {
    struct Case {
        const char* name;
        std::function<void()> store;
        bool defaultValue;
        bool expected;
    };
    // Where an entry exists, the default is the opposite of the expected result, so the check
    // cannot pass by falling back to the default. A text entry reads as false even with a default
    // of true.
    const std::vector<Case> cases = {
        {"absent gives the default (true)", [] {}, true, true},
        {"absent gives the default (false)", [] {}, false, false},
        {"2 is true", [] { Preferences::SetInt("k", 2); }, false, true},
        {"-1 is true", [] { Preferences::SetInt("k", -1); }, false, true},
        {"0 is false", [] { Preferences::SetInt("k", 0); }, true, false},
        {"a text under the key is false", [] { Preferences::SetString("k", "yes"); }, true, false},
    };
    for (const Case& c : cases) {
        // The key is the same in all rows, so an entry left by one row would hide the absent case
        // in another.
        Preferences::DeleteAll();
        c.store();
        EXPECT_EQ(TevPrefs::GetBool("k", c.defaultValue), c.expected) << c.name;
    }
    TevPrefs::SetBool("k", true);
    EXPECT_EQ(Preferences::GetInt("k"), 1);
    TevPrefs::SetBool("k", false);
    EXPECT_EQ(Preferences::GetInt("k"), 0);
    // Storing false leaves an entry behind. A later read therefore gives false even if its default
    // is true, unlike a key that was never set.
    EXPECT_TRUE(Preferences::HasKey("k"));
}

TEST_F(PrefsTest, TimeSpansUseTheConstantForm) {
    struct Case {
        TimeSpan span;
        const char* text;
    };
    // Days appear only when there are some, and the fraction only when it is not zero, always with
    // seven digits because a tick is a ten-millionth of a second. One tick is thus ".0000001" and
    // half a second ".5000000".
    const std::vector<Case> cases = {
        {TimeSpan(1, 2, 3, 4), "1.02:03:04"},
        {-TimeSpan(1, 2, 3, 4), "-1.02:03:04"},
        {TimeSpan::FromSeconds(0.5), "00:00:00.5000000"},
        {TimeSpan(0, 0, 1), "00:00:01"},
        {-TimeSpan(0, 0, 1), "-00:00:01"},
        {TimeSpan(), "00:00:00"},
        {TimeSpan::FromTicks(1), "00:00:00.0000001"},
        {TimeSpan(12, 0, 0, 0), "12.00:00:00"},
    };
    for (const Case& c : cases) {
        TevPrefs::SetTimeSpan("span", c.span);
        EXPECT_EQ(Preferences::GetString("span"), c.text);
        EXPECT_EQ(TevPrefs::GetTimeSpan("span"), c.span) << c.text;
    }
    // Other forms the parser accepts, and ones it rejects (no default then).
    EXPECT_EQ(TimeSpan::Parse("3"), TimeSpan(3, 0, 0, 0));
    // Surrounding spaces are ignored, and two parts mean hours and minutes. A single number, as in
    // the line above, means days.
    EXPECT_EQ(TimeSpan::Parse(" 1:30 "), TimeSpan(1, 30, 0));
    EXPECT_EQ(TimeSpan::Parse("00:00:00.25"), TimeSpan::FromMilliseconds(250));
    // Minutes stop at 59 and hours at 23, so a full day has to be written as a day. Eight decimals
    // are one more than a tick can hold.
    for (const char* bad : {"1:60", "24:00:00", "1.2.3", "abc", "1:", "-", "00:00:00.12345678"}) {
        Preferences::SetString("span", bad);
        // The default given here is not used: a text that cannot be read is an error, while an
        // empty one counts as absent.
        EXPECT_THROW(TevPrefs::GetTimeSpan("span", TimeSpan(1, 1, 1)), tev::FormatException) << bad;
    }
    Preferences::SetString("span", "");
    EXPECT_EQ(TevPrefs::GetTimeSpan("span", TimeSpan(1, 1, 1)), TimeSpan(1, 1, 1));
}

// Changes the time zone of the whole process for as long as the object lives and then restores the
// earlier one, also when a test stops early.
class LocalZone {
public:
    explicit LocalZone(const char* tz) {
        // The text is copied before setenv runs, because the pointer from getenv may not survive a
        // change to the variable.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        // The C library keeps its own copy of the zone rules, so changing the variable has no
        // dependable effect until this call.
        tzset();
    }
    ~LocalZone() {
        // A variable that was not set before is removed again, not left as an empty text, which
        // would be a different setting.
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

TEST_F(PrefsTest, DateTimesRoundTripWithTheirKinds) {
    // The rule is spelled out, so the result does not depend on the machine's zone or its zone
    // files. In this notation -1 means one hour ahead of UTC, and summer time runs from the last
    // Sunday in March to the last in October.
    LocalZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        DateTime value;
        const char* text;
    };
    // The ending records the kind: Z for UTC, nothing for unspecified, an offset for local. The
    // offset follows the date, +02:00 in July and +01:00 in January. In the first row 123
    // milliseconds and 4567 ticks join to .1234567.
    const std::vector<Case> cases = {
        {DateTime(2024, 3, 5, 14, 7, 9, 123, DateTimeKind::Utc).AddTicks(4567), "2024-03-05T14:07:09.1234567Z"},
        {DateTime(2024, 3, 5, 14, 7, 9, DateTimeKind::Unspecified), "2024-03-05T14:07:09.0000000"},
        {DateTime(2024, 7, 1, 12, 0, 0, DateTimeKind::Local), "2024-07-01T12:00:00.0000000+02:00"},
        {DateTime(2024, 1, 15, 8, 30, 0, DateTimeKind::Local), "2024-01-15T08:30:00.0000000+01:00"},
        {DateTime(1, 1, 1, 0, 0, 0, DateTimeKind::Utc), "0001-01-01T00:00:00.0000000Z"},
    };
    for (const Case& c : cases) {
        TevPrefs::SetDateTime("when", c.value);
        EXPECT_EQ(Preferences::GetString("when"), c.text);
        const DateTime back = TevPrefs::GetDateTime("when");
        EXPECT_EQ(back, c.value) << c.text;
        // The kind is compared separately, so it is confirmed whether or not equality takes it
        // into account.
        EXPECT_EQ(back.Kind(), c.value.Kind()) << c.text;
    }
    // An offset other than the local one is converted to local time.
    Preferences::SetString("when", "2024-07-01T10:00:00.0000000Z");
    EXPECT_EQ(TevPrefs::GetDateTime("when").ToLocalTime().Hour(), 12);
    Preferences::SetString("when", "2024-07-01T12:00:00+05:00");
    const DateTime shifted = TevPrefs::GetDateTime("when");
    EXPECT_EQ(shifted.Kind(), DateTimeKind::Local);
    // 12:00 at +05:00 is 07:00 UTC, which is 09:00 in the summer time set above.
    EXPECT_EQ(shifted.Hour(), 9);

    const DateTime fallback(2000, 1, 1);
    EXPECT_EQ(TevPrefs::GetDateTime("absent", fallback), fallback);
    Preferences::SetString("when", "");
    EXPECT_EQ(TevPrefs::GetDateTime("when", fallback), fallback);
    // Two of these have the right shape but name a day or an hour that does not exist. As with
    // time spans, the default does not replace a malformed text.
    for (const char* bad : {"yesterday", "2024-02-30T00:00:00", "2024-03-05T25:00:00", "2024-03-05X"}) {
        Preferences::SetString("when", bad);
        EXPECT_THROW(TevPrefs::GetDateTime("when", fallback), tev::FormatException) << bad;
    }
}

TEST_F(PrefsTest, EnumerationsAreStoredByMemberName) {
    struct Case {
        Modes value;
        const char* text;
    };
    // Larger members are matched first: 7 is split into AB (3) and C (4), not into A, B and C, and
    // the names are written in rising order of value. If bits remain that no member covers, the
    // number itself is stored.
    const std::vector<Case> cases = {
        {Modes::B, "B"},
        {Modes::A | Modes::C, "A, C"},
        {Modes::AB, "AB"},  // a member with that value wins over a combination
        {static_cast<Modes>(7), "AB, C"},
        {Modes::None, "None"},
        {static_cast<Modes>(8), "8"},  // no member for bit 8
    };
    for (const Case& c : cases) {
        TevPrefs::SetEnum("mode", c.value);
        EXPECT_EQ(Preferences::GetString("mode"), c.text);
        EXPECT_EQ(TevPrefs::GetEnum("mode", Modes::None), c.value) << c.text;
    }
    // Shade is not a flags enumeration, and a value without a member is stored as its number there
    // too.
    TevPrefs::SetEnum("shade", static_cast<Shade>(9));
    EXPECT_EQ(Preferences::GetString("shade"), "9");
    Preferences::SetString("shade", "Blue");
    EXPECT_EQ(TevPrefs::GetEnum("shade", Shade::Red), Shade::Blue);
    EXPECT_EQ(TevPrefs::GetEnum("absent", Shade::Green), Shade::Green);
    // Names are matched with their case, and one unknown name in a list makes the whole text
    // invalid.
    for (const char* bad : {"blue", "Purple", "Blue, Purple"}) {
        Preferences::SetString("shade", bad);
        EXPECT_THROW(TevPrefs::GetEnum("shade", Shade::Red), tev::ArgumentException) << bad;
    }
}

TEST_F(PrefsTest, KeysOfAnyTypeUseTheirTextForm) {
    // The key is turned into text before use, so an enumeration member and the plain string
    // "UserInfo" reach the same entry, and the number 12 becomes "12".
    TevPrefs::SetInt(KeysA::UserInfo, 5);
    EXPECT_EQ(Preferences::GetInt("UserInfo"), 5);
    TevPrefs::SetFloat(12, 0.5f);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("12"), 0.5f);
    EXPECT_EQ(TevPrefs::GetInt("missing"), 0);
    EXPECT_EQ(TevPrefs::GetInt(KeysA::LevelInfo, 3), 3);
    EXPECT_EQ(TevPrefs::GetString(KeysA::UserInfo), "");  // stored as an integer: the text default
    TevPrefs::DeleteKey(KeysA::UserInfo);
    EXPECT_FALSE(TevPrefs::HasKey("UserInfo"));
}

TEST_F(PrefsTest, EnumerationKeysAddressTheEntryOfTheirMemberName) {
    TevPrefKeyExt::SetInt(KeysA::LevelInfo, 4);
    // The two members have different numbers, so this read succeeds only because the key is the
    // name.
    EXPECT_EQ(TevPrefKeyExt::GetInt(KeysB::LevelInfo), 4);  // another key enum, same member name
    EXPECT_TRUE(TevPrefKeyExt::HasKey(KeysB::LevelInfo));
    TevPrefKeyExt::SetBool(KeysA::UserInfo, true);
    EXPECT_EQ(Preferences::GetInt("UserInfo"), 1);
    // This replaces the integer stored under the same key just before, so an entry can change its
    // type.
    TevPrefKeyExt::SetTimeSpan(KeysA::UserInfo, TimeSpan(1, 2, 3, 4));
    EXPECT_EQ(TevPrefs::GetString("UserInfo"), "1.02:03:04");
    TevPrefKeyExt::SetEnum(KeysB::Other, Modes::A | Modes::B | Modes::C);
    EXPECT_EQ(TevPrefKeyExt::GetEnum(KeysB::Other, Modes::None), static_cast<Modes>(7));
    TevPrefKeyExt::DeleteKey(KeysA::LevelInfo);
    EXPECT_FALSE(Preferences::HasKey("LevelInfo"));
}

TEST_F(PrefsTest, RecordsAreStoredAsCompactJsonInDeclaredOrder) {
    EXPECT_FALSE(TevPrefKeyExt::GetObject<LevelRecord>(KeysA::LevelInfo).has_value());

    TevPrefKeyExt::SetObject(KeysA::LevelInfo, LevelRecord{});
    // The whole text is compared, so spaces, a different order or leaving out the zeros would
    // fail.
    EXPECT_EQ(Preferences::GetString("LevelInfo"), R"({"CurrentLevelIndex":0,"FakeLevelIndex":0})");
    TevPrefKeyExt::SetObject(KeysA::UserInfo, UserRecord{});
    EXPECT_EQ(Preferences::GetString("UserInfo"), R"({"UserName":"You","Scores":[]})");

    Preferences::SetString("LevelInfo", R"({"CurrentLevelIndex":2,"FakeLevelIndex":12})");
    const auto read = TevPrefKeyExt::GetObject<LevelRecord>(KeysB::LevelInfo);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->CurrentLevelIndex, 2);
    EXPECT_EQ(read->FakeLevelIndex, 12);

    // Absent members keep the constructor's values; unknown members are ignored.
    Preferences::SetString("UserInfo", R"({"Scores":[3,1],"Extra":true})");
    const auto user = TevPrefKeyExt::GetObject<UserRecord>(KeysA::UserInfo);
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->UserName, "You");
    EXPECT_EQ(user->Scores, (std::vector<int>{3, 1}));

    // Nothing writes null, which reads back as nothing.
    TevPrefKeyExt::SetObject(KeysA::LevelInfo, nullptr);
    EXPECT_EQ(Preferences::GetString("LevelInfo"), "null");
    EXPECT_FALSE(TevPrefKeyExt::GetObject<LevelRecord>(KeysA::LevelInfo).has_value());
    // An empty optional is stored like a null and also reads back as nothing.
    TevPrefKeyExt::SetObject(KeysA::LevelInfo, std::optional<LevelRecord>());
    EXPECT_FALSE(TevPrefKeyExt::GetObject<LevelRecord>(KeysA::LevelInfo).has_value());
}

TEST_F(PrefsTest, StoredTextThatDoesNotFitTheRecordRaises) {
    // Numbers that do not fit an integer field are errors too, not a silently different level.
    for (const char* bad :
         {"{", "not json", "[1,2]", "5", R"({"CurrentLevelIndex":"two"})", R"({"CurrentLevelIndex":null})",
          R"({"CurrentLevelIndex":4294967298})", R"({"CurrentLevelIndex":-2147483649})", R"({"CurrentLevelIndex":2.5})",
          R"({"CurrentLevelIndex":true})", R"({"FakeLevelIndex":18446744073709551615})"}) {
        Preferences::SetString("LevelInfo", bad);
        // Cutting the large numbers down to 32 bits would hide the mistake: 4294967298 would
        // become 2, a believable level, and 18446744073709551615 would become -1. Null is refused
        // as well, whereas a missing member is accepted.
        EXPECT_THROW(TevPrefKeyExt::GetObject<LevelRecord>(KeysA::LevelInfo), tev::JsonException) << bad;
    }
    // A wrong element inside the list makes the whole record fail; it is not dropped from the
    // result.
    for (const char* bad : {R"({"Scores":[1,2.5]})", R"({"Scores":[false]})", R"({"Scores":3})", R"({"UserName":5})"}) {
        Preferences::SetString("UserInfo", bad);
        EXPECT_THROW(TevPrefKeyExt::GetObject<UserRecord>(KeysA::UserInfo), tev::JsonException) << bad;
    }
    // Whole numbers within range read, also at the ends of the range or written as 3.0.
    const struct {
        const char* text;
        int current;
    } fits[] = {{R"({"CurrentLevelIndex":2147483647})", 2147483647},
                {R"({"CurrentLevelIndex":-2147483648})", -2147483647 - 1},
                {R"({"CurrentLevelIndex":3.0})", 3}};
    for (const auto& c : fits) {
        Preferences::SetString("LevelInfo", c.text);
        EXPECT_EQ(TevPrefKeyExt::GetObject<LevelRecord>(KeysA::LevelInfo)->CurrentLevelIndex, c.current) << c.text;
    }
    // A record stored under an integer key reads as the empty text: nothing.
    Preferences::SetInt("LevelInfo", 3);
    EXPECT_FALSE(TevPrefKeyExt::GetObject<LevelRecord>(KeysA::LevelInfo).has_value());
}

TEST_F(PrefsTest, RecordsCanBeReadByATypeNamedAtRunTime) {
    // The record type is held in an ordinary value here, so code that learns the type only while
    // running can still read and write records.
    const tev::TevJsonRecordType type = tev::TevJsonRecordType::Of<LevelRecord>();
    EXPECT_EQ(type.name, "prefs_fixtures::LevelRecord");
    EXPECT_EQ(TevPrefKeyExt::GetObject(KeysA::LevelInfo, type), nullptr);
    Preferences::SetString("LevelInfo", R"({"FakeLevelIndex":9})");
    // The returned pointer no longer carries the record's type. The cast is correct only because
    // the type value was made from LevelRecord.
    const auto record = std::static_pointer_cast<LevelRecord>(TevPrefKeyExt::GetObject(KeysA::LevelInfo, type));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->FakeLevelIndex, 9);
    EXPECT_EQ(record->CurrentLevelIndex, 0);
    record->CurrentLevelIndex = 4;
    // The record is passed as a plain pointer and stays owned by the shared one. The text then has
    // both members in declared order, although the one read held a single member.
    TevPrefKeyExt::SetObject(KeysA::LevelInfo, type, record.get());
    EXPECT_EQ(Preferences::GetString("LevelInfo"), R"({"CurrentLevelIndex":4,"FakeLevelIndex":9})");
}

}  // namespace
