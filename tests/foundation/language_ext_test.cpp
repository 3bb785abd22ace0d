// Language-type extensions: the three families of text tests, index searches
// in UTF-16 units, date-time comparisons and the long time stamp, flag tests,
// annotations, object and type tests, random picks and the shuffle; and the
// text form of values that the facade and the formats use.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "foundation/language_ext.h"

namespace ext_fixtures {

// Checks the language-type extensions against small fixtures declared and registered up front. The
// enums serve the flag, annotation and text tests, while the class family from Shape to Dot serves
// the object and type tests. The type tests read what the registration macros recorded, so their
// expected lists depend on the order and the module names used there. Most tests compare fixed
// inputs with fixed results, and those on random picks and shuffles seed a generator or allow a
// tolerance.
enum class Perm : unsigned { None = 0, Read = 1, Write = 2, Exec = 4 };
// A scoped enum has no built-in operator |, so the bits are joined as unsigned. Read | Write gives
// 1 | 2 = 3, a value without an enumerator of its own.
constexpr Perm operator|(Perm a, Perm b) {
    return static_cast<Perm>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
enum class Sound { Quiet, Loud, Silent };

// Label and Weight are separate types because annotations are looked up by type; a value can have
// one and lack the other.
struct Label {
    std::string text;
};
struct Weight {
    int value;
};

class Shape {
public:
    // A virtual function is what gives the object run-time type information, so that a Shape
    // pointer can be asked what it really points to.
    virtual ~Shape() = default;
};
class IRound {
public:
    virtual ~IRound() = default;
};
// The pure virtual Draw makes this class abstract, so the searches for concrete types must leave
// it out although it derives from Shape.
class AbstractShape : public Shape {
public:
    virtual void Draw() = 0;
};
class Circle : public AbstractShape, public IRound {
public:
    void Draw() override {}
};
class Dot : public Circle {};
class Other {};

}  // namespace ext_fixtures

// The names are listed in the order of the enumerators; ToText(Sound::Loud) is expected to give
// the second one.
ENG_ENUM_NAMES(ext_fixtures::Sound, "Quiet", "Loud", "Silent")

TEV_REGISTER_TYPE("ExtFixtures", ext_fixtures::Shape);
TEV_REGISTER_INTERFACE("ExtFixtures", ext_fixtures::IRound);
// The arguments are the module name, the type and then its direct bases. The order of these lines
// matters, because the searches are expected to return Shape, Circle and Dot in this sequence.
TEV_REGISTER_TYPE("ExtFixtures", ext_fixtures::AbstractShape, ext_fixtures::Shape);
TEV_REGISTER_TYPE("ExtFixtures", ext_fixtures::Circle, ext_fixtures::AbstractShape, ext_fixtures::IRound);
// Only the direct base is named. That Dot descends from Shape has to be worked out through Circle
// and AbstractShape.
TEV_REGISTER_TYPE("ExtFixtures", ext_fixtures::Dot, ext_fixtures::Circle);
// Another module name, so this type must not appear in searches that start from a type of
// "ExtFixtures".
TEV_REGISTER_TYPE("ExtFixturesOther", ext_fixtures::Other);

namespace {

using namespace ext_fixtures;
using tev::TevStringExt;
using tev::TevText;

TEST(StringExt, TextTestsOnMissingEmptyAndSpacedTexts) {
    // -1 marks "raises NullReferenceException".
    struct Row {
        const char* name;
        // A plain function pointer lets one loop run all the tests, so each of them must have
        // exactly this signature.
        bool (*test)(TevText);
        int missing, empty, oneSpace, twoSpaces, tab, letter;
    };
    // The rows come in pairs, the second negating the first wherever neither raises. The families
    // differ in what they accept: Whitespace means exactly one space, Blank means nothing but
    // spaces or empty, and WhiteSpace also takes the tab.
    const std::vector<Row> rows = {
        {"IsEmpty", &TevStringExt::IsEmpty, -1, 1, 0, 0, 0, 0},
        {"IsNotEmpty", &TevStringExt::IsNotEmpty, -1, 0, 1, 1, 1, 1},
        {"IsNullOrEmpty", &TevStringExt::IsNullOrEmpty, 1, 1, 0, 0, 0, 0},
        {"IsNotNullOrEmpty", &TevStringExt::IsNotNullOrEmpty, 0, 0, 1, 1, 1, 1},
        {"IsWhitespace", &TevStringExt::IsWhitespace, 0, 0, 1, 0, 0, 0},
        {"IsNotWhitespace", &TevStringExt::IsNotWhitespace, 1, 1, 0, 1, 1, 1},
        {"IsEmptyOrWhitespace", &TevStringExt::IsEmptyOrWhitespace, -1, 1, 1, 0, 0, 0},
        {"IsNotEmptyOrWhitespace", &TevStringExt::IsNotEmptyOrWhitespace, -1, 0, 0, 1, 1, 1},
        {"IsBlank", &TevStringExt::IsBlank, -1, 1, 1, 1, 0, 0},
        {"IsNotBlank", &TevStringExt::IsNotBlank, -1, 0, 0, 0, 1, 1},
        {"IsNullOrBlank", &TevStringExt::IsNullOrBlank, 1, 1, 1, 1, 0, 0},
        {"IsNotNullOrBlank", &TevStringExt::IsNotNullOrBlank, 0, 0, 0, 0, 1, 1},
        {"IsNullOrWhiteSpace", &TevStringExt::IsNullOrWhiteSpace, 1, 1, 1, 1, 1, 0},
        {"IsNotNullOrWhiteSpace", &TevStringExt::IsNotNullOrWhiteSpace, 0, 0, 0, 0, 0, 1},
    };
    const std::vector<TevText> inputs = {std::nullopt, "", " ", "  ", "\t", "a"};
    for (const Row& r : rows) {
        // This order must match that of the inputs above, since both are read with the same index.
        const int expected[] = {r.missing, r.empty, r.oneSpace, r.twoSpaces, r.tab, r.letter};
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (expected[i] < 0) {
                EXPECT_THROW(r.test(inputs[i]), tev::NullReferenceException) << r.name << " #" << i;
            } else {
                EXPECT_EQ(r.test(inputs[i]), expected[i] == 1) << r.name << " #" << i;
            }
        }
    }
    // Unicode white space counts for the WhiteSpace test only.
    EXPECT_TRUE(TevStringExt::IsNullOrWhiteSpace("\xC2\xA0\xE3\x80\x80"));  // no-break space, ideographic space
    EXPECT_FALSE(TevStringExt::IsBlank("\xC2\xA0"));
}

TEST(StringExt, NewLines) {
    EXPECT_EQ(TevStringExt::AppendNewLineEnd("a"), "a\n");
    // A missing text counts as empty here instead of raising.
    EXPECT_EQ(TevStringExt::AppendNewLineEnd(std::nullopt), "\n");
    EXPECT_EQ(TevStringExt::AppendNewLineStart("a"), "\na");
    EXPECT_EQ(TevStringExt::AppendNewLineStart(std::nullopt), "\n");
    EXPECT_EQ(tev::StringExt::AppendNewLineEnd(""), "\n");
}

TEST(StringExt, FirstDigitAndLetterCountUtf16Units) {
    EXPECT_EQ(TevStringExt::IndexOfFirstDigit("ab3c"), 2);
    // The literal is split because a hex escape takes in all hex digits that follow it; written
    // together, the 7 would become part of \xA9.
    EXPECT_EQ(TevStringExt::IndexOfFirstDigit("\xC3\xA9"
                                              "7"),
              1);  // é7: one unit before the digit
    // The emoji is four bytes in UTF-8 but a surrogate pair in UTF-16, so the expected index is 2,
    // not 4 or 1.
    EXPECT_EQ(TevStringExt::IndexOfFirstDigit("\xF0\x9F\x98\x80"
                                              "1"),
              2);                                                // an emoji takes two units
    EXPECT_EQ(TevStringExt::IndexOfFirstDigit("x\xD9\xA3"), 1);  // Arabic-Indic three
    EXPECT_EQ(TevStringExt::IndexOfFirstDigit("none"), -1);
    EXPECT_EQ(TevStringExt::IndexOfFirstLetter("12-\xD0\x96"), 3);   // Cyrillic Zhe
    EXPECT_EQ(TevStringExt::IndexOfFirstLetter("1\xD9\xA3 !"), -1);  // digits are not letters
    // Split for the same reason as above, since b is a hex digit too. The numeral takes three
    // bytes but one unit, which puts b at index 1.
    EXPECT_EQ(TevStringExt::IndexOfFirstLetter("\xE2\x85\xA0"
                                               "b"),
              1);  // a Roman numeral is not a letter
    EXPECT_THROW(TevStringExt::IndexOfFirstDigit(std::nullopt), tev::NullReferenceException);
}

TEST(StringExt, IndexOfNth) {
    struct Case {
        int startIndex, n, expected;
    };
    // The commas in "a,b,c" are at 1 and 3. The start is inclusive, so {3, 1} finds the comma at 3
    // itself. A start equal to the length, 5, is still accepted, and n = 0 finds nothing and gives
    // -1.
    const std::vector<Case> cases = {{0, 1, 1}, {0, 2, 3}, {0, 3, -1}, {5, 0, -1}, {2, 1, 3}, {0, 0, -1}, {3, 1, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(TevStringExt::IndexOfNth("a,b,c", u',', c.startIndex, c.n), c.expected) << c.startIndex << "/" << c.n;
    EXPECT_EQ(TevStringExt::IndexOfNth("a,b,c", u',', 2), 3);

    try {
        // The limit on n is the length of the text, not the number of matches: 6 is more than the
        // five units and raises, while 3 above only gave -1 for want of a third comma.
        TevStringExt::IndexOfNth("a,b,c", u',', 6);
        // Reached only if nothing was raised. The try block is needed because EXPECT_THROW checks
        // the type but not the parameter name or the message.
        FAIL();
    } catch (const tev::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "n");
        EXPECT_EQ(e.Message(), "n must be positive and count must refer to a location within the string.");
    }
    try {
        // One past the largest accepted start. The error names startIndex here, where the call
        // without a start names n.
        TevStringExt::IndexOfNth("a,b,c", u',', 6, 0);
        FAIL();
    } catch (const tev::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "startIndex");
        EXPECT_EQ(e.Message(), "Index was out of range. Must be non-negative and less than the size of the collection");
    }
    EXPECT_THROW(TevStringExt::IndexOfNth("a,b,c", u',', -1, 0), tev::ArgumentOutOfRangeException);
    EXPECT_THROW(TevStringExt::IndexOfNth("a,b,c", u',', 0, -1), tev::ArgumentOutOfRangeException);
    try {
        TevStringExt::IndexOfNth(std::nullopt, u',', 1);
        FAIL();
    } catch (const tev::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "source");
    }
}

TEST(CharExt, OnlyTheSpaceIsWhitespace) {
    EXPECT_TRUE(tev::TevCharExt::IsWhitespace(u' '));
    // The tab is refused, which matches the narrow meaning of IsWhitespace for texts.
    EXPECT_FALSE(tev::TevCharExt::IsWhitespace(u'\t'));
    EXPECT_TRUE(tev::CharExt::IsNotWhitespace(u'x'));
}

TEST(DateTimeExt, ComparisonsStopAtTheirFieldAndIgnoreTheKind) {
    using tev::DateTime;
    using tev::DateTimeExt;
    const DateTime late(2024, 3, 5, 23, 59, 0);
    const DateTime early(2024, 3, 5, 0, 1, 0);
    // Nearly 24 hours apart, yet on one calendar date: the fields are compared, not the time
    // between them.
    EXPECT_TRUE(DateTimeExt::IsSameDay(late, early));
    EXPECT_FALSE(DateTimeExt::IsSameHour(late, early));
    EXPECT_FALSE(DateTimeExt::IsSameHour(DateTime(2024, 3, 5, 14, 0, 0), DateTime(2024, 3, 5, 15, 0, 0)));
    EXPECT_TRUE(DateTimeExt::IsSameMonth(DateTime(2024, 3, 1), DateTime(2024, 3, 31)));
    // The month number is equal, but the year differs, so the larger fields take part as well.
    EXPECT_FALSE(DateTimeExt::IsSameMonth(DateTime(2023, 3, 1), DateTime(2024, 3, 1)));
    // A tick is 100 nanoseconds, so nine of them stay below the millisecond. The kinds differ too,
    // and neither difference may count.
    EXPECT_TRUE(DateTimeExt::IsSameMillisecond(DateTime(2024, 3, 5, 1, 2, 3, 4, tev::DateTimeKind::Utc),
                                               DateTime(2024, 3, 5, 1, 2, 3, 4, tev::DateTimeKind::Local).AddTicks(9)));
    EXPECT_FALSE(DateTimeExt::IsSameMillisecond(DateTime(2024, 3, 5, 1, 2, 3, 4), DateTime(2024, 3, 5, 1, 2, 3, 5)));
    EXPECT_TRUE(DateTimeExt::IsSameYear(DateTime(2024, 1, 1), DateTime(2024, 12, 31, 23, 59, 59)));

    // The ticks make up the last seven digits of the stamp: 1,234,567 ticks are 0.1234567 seconds
    // after 14:07:09.
    const DateTime stamp = DateTime(2024, 3, 5, 14, 7, 9).AddTicks(1'234'567);
    EXPECT_EQ(tev::TevDateTimeExt::ToLongTimeStampString(stamp), "202403051407091234567");
    // Each field is padded with zeros, so the stamp has 21 digits even for the earliest date.
    EXPECT_EQ(DateTimeExt::ToLongTimeStampString(DateTime(1, 1, 1)), "000101010000000000000");
}

TEST(DateTime, CalendarFieldsAcrossLeapYearsAndTheWholeRange) {
    using tev::DateTime;
    // 2000 is a leap year because 400 divides it; 1900, refused below, is divisible by 100 but not
    // by 400.
    const DateTime leap(2000, 2, 29, 6, 30, 15, 250);
    EXPECT_EQ(leap.Year(), 2000);
    EXPECT_EQ(leap.Month(), 2);
    EXPECT_EQ(leap.Day(), 29);
    EXPECT_EQ(leap.Millisecond(), 250);
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
    // A second has 10,000,000 ticks, so adding one less reaches the last tick of the last day.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59).AddTicks(9'999'999).Ticks(), DateTime::MaxTicks);
    EXPECT_THROW(DateTime(1900, 2, 29), tev::ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(2024, 13, 1), tev::ArgumentOutOfRangeException);
}

TEST(EnumExt, FlagTests) {
    using tev::EnumExt;
    using tev::TevEnumExt;
    const Perm rw = Perm::Read | Perm::Write;
    // With no flags listed, "all of them" holds and "any of them" does not, as for an empty list.
    EXPECT_TRUE(TevEnumExt::HasFlags(rw));
    EXPECT_FALSE(TevEnumExt::HasAnyFlag(rw));
    EXPECT_TRUE(TevEnumExt::HasFlags(rw, Perm::Read, Perm::Write));
    EXPECT_FALSE(TevEnumExt::HasFlags(rw, Perm::Read, Perm::Exec));
    EXPECT_TRUE(TevEnumExt::HasAnyFlag(Perm::Write, Perm::Read, Perm::Write));
    EXPECT_FALSE(TevEnumExt::HasAnyFlag(Perm::Write, Perm::Read, Perm::Exec));
    EXPECT_TRUE(TevEnumExt::HasFlags(Perm::None, Perm::None));  // a zero flag is always set
    // A combined flag counts only when all its bits are set: rw is 3 and Read | Exec is 5, their
    // common bits are 1, and 1 is not 5.
    EXPECT_TRUE(EnumExt::HasAnyFlag(rw, Perm::Read | Perm::Exec) == false);
}

TEST(EnumExt, GetAttributeFindsTheOneAnnotationOfAKind) {
    using tev::TevEnumExt;
    // The static initialiser runs once per process. If the test were repeated in one process,
    // annotating again would give Loud two labels, and a kind that occurs twice raises, as Silent
    // shows.
    static const bool annotated = [] {
        TevEnumExt::Annotate(Sound::Loud, Label{"LOUD"});
        TevEnumExt::Annotate(Sound::Silent, Weight{1});
        TevEnumExt::Annotate(Sound::Silent, Weight{2});
        return true;
    }();
    (void)annotated;
    const Label* label = TevEnumExt::GetAttribute<Label>(Sound::Loud);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "LOUD");
    EXPECT_EQ(TevEnumExt::GetAttribute<Weight>(Sound::Loud), nullptr);
    EXPECT_EQ(TevEnumExt::GetAttribute<Label>(Sound::Quiet), nullptr);
    // Two annotations of one kind leave no single answer, so this raises, whereas a kind that is
    // absent gives null.
    EXPECT_THROW(TevEnumExt::GetAttribute<Weight>(Sound::Silent), tev::InvalidOperationException);
    // 7 matches no enumerator of Sound, which is treated as an error and not as a value without
    // annotations.
    EXPECT_THROW(TevEnumExt::GetAttribute<Label>(static_cast<Sound>(7)), tev::ArgumentNullException);
}

TEST(ObjectExt, IsAndIsNot) {
    Dot dot;
    const Shape* asShape = &dot;
    const Shape* missing = nullptr;
    // Shape knows nothing of IRound, so the answer has to come from the object's real type, Dot.
    EXPECT_TRUE(tev::TevObjectExt::Is<IRound>(asShape));
    EXPECT_TRUE(tev::TevObjectExt::Is<Circle>(asShape));
    // A null pointer is of no type, so Is gives false and IsNot gives true without raising.
    EXPECT_FALSE(tev::TevObjectExt::Is<Circle>(missing));
    EXPECT_TRUE(tev::ObjectExt::IsNot<Circle>(missing));
    Shape plain;
    EXPECT_TRUE(tev::TevObjectExt::IsNot<Dot>(&plain));
}

TEST(TypeExt, ClassDerivationCountsInterfacesDoNot) {
    using tev::TevTypeRegistry;
    const tev::TevType* shape = TevTypeRegistry::Of<Shape>();
    const tev::TevType* round = TevTypeRegistry::Of<IRound>();
    const tev::TevType* circle = TevTypeRegistry::Of<Circle>();
    const tev::TevType* dot = TevTypeRegistry::Of<Dot>();
    ASSERT_TRUE(shape && round && circle && dot);
    EXPECT_EQ(circle->name, "Circle");
    // This is the C++ namespace, not the module name "ExtFixtures" passed at registration.
    EXPECT_EQ(circle->nameSpace, "ext_fixtures");
    EXPECT_EQ(circle->fullName, "ext_fixtures::Circle");

    EXPECT_TRUE(tev::TevTypeExt::IsTypeOrSubclassOf(dot, dot));
    EXPECT_TRUE(tev::TevTypeExt::IsTypeOrSubclassOf(dot, shape));
    EXPECT_FALSE(tev::TevTypeExt::IsTypeOrSubclassOf(dot, round));  // implementing does not count
    EXPECT_FALSE(tev::TevTypeExt::IsTypeOrSubclassOf(shape, dot));
    // Assignability does follow interfaces, unlike the subclass test two lines above.
    EXPECT_TRUE(dot->IsAssignableTo(*round));
    EXPECT_THROW(tev::TevTypeExt::IsTypeOrSubclassOf(nullptr, dot), tev::NullReferenceException);

    // Concrete types of the same module, in module order; abstract ones and interfaces left out.
    EXPECT_EQ(tev::TypeExt::GetConcreteTypes(round), (std::vector<const tev::TevType*>{shape, circle, dot}));
    // Shape is not in its own result, although IsTypeOrSubclassOf counts a type as matching
    // itself. The list above does contain Shape, which does not implement IRound: there the
    // argument only selects the module.
    EXPECT_EQ(tev::TypeExt::GetConcreteTypesSubclassOf(shape), (std::vector<const tev::TevType*>{circle, dot}));
    EXPECT_EQ(tev::TevTypeExt::GetConcreteTypesSubclassOf(round), std::vector<const tev::TevType*>{});
}

TEST(ArrayExt, GetRandomDrawsFromTheEngineGeneratorAndRefusesEmptyArrays) {
    eng::Engine engine;
    const std::vector<int> values = {10, 20, 30};
    std::map<int, int> seen;
    eng::Random::InitState(7);
    for (int i = 0; i < 300; ++i) ++seen[tev::TevArrayExt::GetRandom(values)];
    // With 300 draws from three values, missing one of them is practically impossible for an even
    // pick.
    EXPECT_EQ(seen.size(), 3u);
    eng::Random::InitState(7);
    const int first = tev::TevArrayExt::GetRandom(values);
    // The same seed is set again so that the next pick starts from the same state as the first
    // one.
    eng::Random::InitState(7);
    EXPECT_EQ(tev::TevArrayExt::GetRandom(values), first);
    EXPECT_THROW(tev::TevArrayExt::GetRandom(std::vector<int>{}), tev::IndexOutOfRangeException);
}

TEST(IListExt, ShufflePermutesUniformly) {
    std::vector<int> one = {5};
    tev::TevIListExt::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{5});

    // A fixed seed makes the run repeatable, since the standard defines the output of mt19937
    // exactly.
    std::mt19937 generator(1234);
    std::map<std::vector<int>, int> counts;
    const int trials = 6000;
    for (int i = 0; i < trials; ++i) {
        std::vector<int> v = {1, 2, 3};
        tev::TevIListExt::Shuffle(v, generator);
        ++counts[v];
    }
    // Three elements have 3! = 6 orders, and each of them must occur.
    ASSERT_EQ(counts.size(), 6u);
    // Each order is expected 1,000 times with a standard deviation of about 29, so 150 leaves room
    // for chance but not for a clear bias.
    for (const auto& [perm, n] : counts) EXPECT_NEAR(n, trials / 6, 150);

    // Two elements should change places about half the time. A shuffle that always moved every
    // element would give 2,000 here instead of about 1,000.
    int swapped = 0;
    for (int i = 0; i < 2000; ++i) {
        std::vector<int> v = {1, 2};
        tev::TevIListExt::Shuffle(v, generator);
        swapped += v[0] == 2;
    }
    EXPECT_NEAR(swapped, 1000, 120);
}

TEST(Text, ValuesAndFormats) {
    // The digits are just enough to read the same float back, not the longer expansion of the
    // stored value.
    EXPECT_EQ(tev::ToText(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(tev::ToText(1e20), "1E+20");
    EXPECT_EQ(tev::ToText(0.00001), "1E-05");
    // The exponent form starts one step lower, at 0.00001, and has at least two exponent digits.
    EXPECT_EQ(tev::ToText(0.0001), "0.0001");
    EXPECT_EQ(tev::ToText(123456789012345.0), "123456789012345");
    // A float switches to the exponent form at this size, while the double above still prints 15
    // digits in full.
    EXPECT_EQ(tev::ToText(1e7f), "1E+07");
    EXPECT_EQ(tev::ToText(-2.5), "-2.5");
    EXPECT_EQ(tev::ToText(100.0), "100");
    EXPECT_EQ(tev::ToText(Sound::Loud), "Loud");
    EXPECT_EQ(tev::ToText(false), "False");
    // D3 pads with zeros to three digits, N1 groups thousands and rounds 1234.56 up, and F0 rounds
    // -0.4 to zero without keeping the sign.
    EXPECT_EQ(tev::Format("{0:D3}|{1:X}|{2:N1}|{3:F0}", 7, 255, 1234.56, -0.4), "007|FF|1,234.6|0");
    EXPECT_EQ(tev::Format("{0}{{}}{0}", "x"), "x{}x");
}

}  // namespace
