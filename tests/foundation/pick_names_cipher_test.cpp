// The weighted pick, random names and the string cipher.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/data/registry.h"
#include "foundation/encrypt_util.h"
#include "foundation/errors.h"
#include "foundation/probability.h"
#include "foundation/random_names.h"

namespace {

// ---- weighted pick -----------------------------------------------------------

// How many of the 100 possible draws pick each option.
std::vector<int> Shares(const std::vector<float>& prob) {
    const std::vector<int> thresholds = tev::detail::ProbabilityThresholds(prob);
    // There is one slot more than there are probabilities, because draws at or above the last
    // threshold go to a final option that has no probability of its own.
    std::vector<int> shares(prob.size() + 1, 0);
    // Draws 0 to 99 are walked through once each, so the counts are exact and need no tolerance
    // for chance. With thresholds 20 and 50, draws 0-19, 20-49 and 50-99 give 20, 30 and 50.
    for (int r = 0; r < 100; ++r) ++shares[tev::detail::PickIndex(thresholds, r)];
    return shares;
}

TEST(TevProbability, EachOptionGetsExactlyItsShareOfTheHundredDraws) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Each row pairs cumulative upper bounds with the resulting shares, so an option's share is
    // its bound minus the one before. In the last row four bounds of 0.1 to 0.4 take 10 draws each
    // and the fifth option takes the remaining 60. In {0.5, 0.2}, draws from 50 up are already
    // past 0.2, which leaves the middle option nothing.
    const struct {
        std::vector<float> prob;
        std::vector<int> shares;
    } cases[] = {
        {{0.2f, 0.5f}, {20, 30, 50}},  // cumulative
        {{0.53f}, {53, 47}},           // 0.53 x 100 is 52.999996 in floats: rounded, not truncated
        {{0.0f}, {0, 100}},            // probability 0 is never picked
        {{1.0f}, {100, 0}},
        {{0.5f, 0.2f}, {50, 0, 50}},  // not above an earlier threshold: never picked
        {{2.0f}, {100, 0}},           // clamped to [0, 1]
        {{-1.0f}, {0, 100}},
        {{inf}, {100, 0}},
        {{-inf}, {0, 100}},
        {{std::nanf("")}, {0, 100}},
        {{0.1f, 0.2f, 0.3f, 0.4f}, {10, 10, 10, 10, 60}},
    };
    for (const auto& c : cases) EXPECT_EQ(Shares(c.prob), c.shares) << c.prob[0];
}

// Two runs from the same seed are compared: one replays the expected draws by hand, the other goes
// through Random. An extra draw, a skipped one or another range inside Random would shift the
// second sequence against the first.
TEST(TevProbability, EachPickTakesOneDrawOfTheEnginesSeededGenerator) {
    const std::vector<std::string> options = {"a", "b", "c"};
    const std::vector<float> prob = {0.2f, 0.5f};
    const std::vector<int> thresholds = tev::detail::ProbabilityThresholds(prob);
    eng::Random::InitState(1234);
    std::vector<std::string> expected;
    // The upper bound 100 is excluded, which matches the 0 to 99 draws that Shares counts.
    for (int i = 0; i < 100; ++i)
        expected.push_back(options[tev::detail::PickIndex(thresholds, eng::Random::Range(0, 100))]);
    // The generator is set back to the same starting point. Without this the second loop would
    // continue after the first hundred draws and be compared with unrelated ones.
    eng::Random::InitState(1234);
    std::vector<std::string> picked;
    for (int i = 0; i < 100; ++i) {
        const auto [found, option] = tev::TevProbability::Random(options, prob);
        EXPECT_TRUE(found);
        picked.push_back(option);
    }
    EXPECT_EQ(picked, expected);
    // All three options have to turn up, so the comparison above cannot pass on a run that gave
    // one option over and over.
    EXPECT_EQ(std::set<std::string>(picked.begin(), picked.end()).size(), 3u);
}

// The first half of the returned pair says whether a usable option was picked, and the second half
// holds it, or an empty value when there was none.
TEST(TevProbability, SingleOptionsMismatchedLengthsAndEmptyOptions) {
    using P = tev::TevProbability;
    EXPECT_EQ(P::Random<std::string>({"a"}, {}), std::make_pair(true, std::string("a")));
    // A lone option is returned without looking at the probabilities, so neither the wrong length
    // nor the 0.0 matters here.
    EXPECT_EQ(P::Random<std::string>({"a"}, {0.0f, 0.0f}), std::make_pair(true, std::string("a")));  // unread
    // Two options need exactly one probability. With none the lengths do not match, and the result
    // is false with an empty string.
    EXPECT_EQ(P::Random<std::string>({"a", "b"}, {}), std::make_pair(false, std::string()));
    // Whole vectors are passed here so that the type can be deduced. The braced lists in the other
    // calls do not allow that, which is why those name the type.
    EXPECT_EQ(P::Random(std::vector<std::string>{}, std::vector<float>{}), std::make_pair(false, std::string()));
    // A bound of 1.0 covers all hundred draws, so the outcome is fixed and no seed is needed.
    EXPECT_EQ(P::Random<std::string>({"a", "b"}, {1.0f}), std::make_pair(true, std::string("a")));

    const int value = 7;
    const int* only = nullptr;
    // A null option counts as not found even when it is the one picked: the flag depends on the
    // value as well as on the draw. The next check shows the same with two options, where 1.0
    // makes the null one certain.
    EXPECT_EQ(P::Random<const int*>({only}, {}), std::make_pair(false, only));
    EXPECT_EQ(P::Random<const int*>({nullptr, &value}, {1.0f}), std::make_pair(false, only));
    // A bound of 0.0 is never picked, so the draw has to land on the second, non-null pointer.
    EXPECT_EQ(P::Random<const int*>({nullptr, &value}, {0.0f}), std::make_pair(true, &value));
    // An empty optional is treated like a null pointer, so a type without pointers can also report
    // that nothing was found.
    EXPECT_EQ(P::Random<std::optional<int>>({std::nullopt}, {}).first, false);
}

TEST(TevProbabilityDemo, LogsThePickedOptionAndMarksItsWeights) {
    eng::Engine engine;
    auto& demo = eng::SceneObject::Create("Demo")->AddComponent<tev::TevProbabilityDemo>();
    demo.OriginObj = {"first", "second"};
    // Probability 1.0 makes the first option certain, so the logged text can be checked without
    // seeding the generator.
    demo.probability = {1.0f};
    // Capturing starts after the set-up, so the entries counted below come from the two Demo
    // calls. The second call picks nothing but still logs its empty string, which makes two
    // entries rather than one.
    eng::ScopedLogCapture log;
    demo.Demo();
    demo.probability = {};  // mismatched: nothing picked
    demo.Demo();
    // This is an ASSERT because the lines below index into the entries and must not run if there
    // are fewer than two.
    ASSERT_EQ(log->entries().size(), 2u);
    EXPECT_EQ(log->entries()[0].level, eng::LogLevel::Info);
    EXPECT_EQ(log->entries()[0].message, "first");
    EXPECT_EQ(log->entries()[1].message, "");

    // The registry is asked by name for the type, then for the field and its attribute. DataMember
    // is the name of another field as text, which the compiler cannot check, so the last line
    // looks up OriginObj to prove that such a field exists.
    const eng::TypeInfo* type = eng::TypeRegistry::Instance().Find("TevProbabilityDemo");
    ASSERT_NE(type, nullptr);
    const auto* marked = type->FindField("probability")->FindAttribute<tev::TevProbabilityAttribute>();
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->DataMember, "OriginObj");
    EXPECT_EQ(marked->ColorName, "Fall");
    EXPECT_NE(type->FindField("OriginObj"), nullptr);
}

// ---- names -------------------------------------------------------------------

int NumberAfter(const std::string& name, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // name begins with the prefix.
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    // The rest is parsed as a signed number, so "Guest-5" gives -5. If no number follows, stoi
    // throws and the test fails.
    return std::stoi(name.substr(prefix.size()));
}

TEST(TevRandomNameGenerators, NamesAreThePrefixAndANumberInRangeAndVary) {
    const tev::TevRandomUserNameGenerator user;
    const tev::TevRandomPlayerNameGenerator player;
    const tev::TevRandomUserNameGenerator guest("Guest");
    EXPECT_EQ(user.NamePrefix(), "User");
    EXPECT_EQ(player.NamePrefix(), "Player");
    EXPECT_EQ(guest.NamePrefix(), "Guest");

    std::set<std::string> names;
    // The three calls cover the three ways to give a range: the default of 0 to 999, an upper
    // bound alone, and both bounds. The upper bound is excluded each time, so -5 and -2 allow -5,
    // -4 and -3.
    for (int i = 0; i < 200; ++i) {
        const std::string name = user.Execute();
        const int n = NumberAfter(name, "User");
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 1000);
        names.insert(name);
        const int p = NumberAfter(player.Execute(10), "Player");
        EXPECT_GE(p, 0);
        EXPECT_LT(p, 10);
        const int g = NumberAfter(guest.Execute(-5, -2), "Guest");
        EXPECT_GE(g, -5);
        EXPECT_LT(g, -2);
    }
    // Drawn in quick succession from one generator: not one name repeated.
    EXPECT_GT(names.size(), 150u);
    // Equal bounds are accepted and give that one number, although the upper bound is otherwise
    // excluded. Execute(0) is the same case with 0 as both bounds.
    EXPECT_EQ(user.Execute(5, 5), "User5");
    EXPECT_EQ(player.Execute(0), "Player0");
    // A lower bound above the upper one is refused. Execute(-1) fails for the same reason, since
    // its lower bound is 0.
    EXPECT_THROW(user.Execute(6, 5), tev::ArgumentOutOfRangeException);
    EXPECT_THROW(user.Execute(-1), tev::ArgumentOutOfRangeException);
}

// ---- cipher ------------------------------------------------------------------

const std::string kKey = "tevkey01";  // test settings only
// Eight bytes make one DES block. They are the same bytes as the -iv argument of the openssl
// commands in this file, so the two have to change together.
const std::array<std::uint8_t, 8> kIv = {1, 2, 3, 4, 5, 6, 7, 8};

// The key and vector are static settings shared by the whole process. The fixture sets them before
// a test and clears them afterwards, so a test may replace or reset them without affecting the
// next one.
class CipherTest : public ::testing::Test {
protected:
    void SetUp() override {
        tev::TevEncryptUtil::SetKey(kKey);
        tev::TevEncryptUtil::SetInitializationVector(kIv);
    }
    void TearDown() override { tev::TevEncryptUtil::ResetSettings(); }
};

// Recorded with `openssl enc -des-cbc -K 7465766b65793031 -iv 0102030405060708 -a -A` (and
// without -A for the wrapped one).
TEST_F(CipherTest, MatchesTextsRecordedFromTheOpensslCommandAndRoundTrips) {
    using E = tev::TevEncryptUtil;
    // Padding always adds 1 to 8 bytes, which fixes the length of the sealed text. "Hello, Snake
    // Hunt!" has 18 bytes, is padded to 24 and becomes 32 characters. The last row has 12 bytes in
    // UTF-8, is padded to 16 and becomes 24 characters.
    const struct {
        std::string plain, sealed;
    } cases[] = {
        {"Hello, Snake Hunt!", "NQPRSI/V1ppfeWgRza/sagLL6KhJSfra"},
        {"", "ZXEDWLVzHjU="},  // one block of padding: 12 characters
        {"Grüße, 蛇", "ZU8fSIfvS+U7+MIQ+rFtKw=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(E::EncryptString(c.plain), c.sealed) << c.plain;
        EXPECT_EQ(E::DecryptString(c.sealed), c.plain) << c.plain;
    }
    // The lengths sit around the block size: 7 bytes need one byte of padding, while 8 bytes get a
    // whole extra block. The 1000 characters fill 125 blocks and so also gain one of padding
    // alone.
    for (const std::string& s :
         std::vector<std::string>{"a", "12345678", "1234567", "emoji 🐍 and tabs\t", std::string(1000, 'x')})
        EXPECT_EQ(E::DecryptString(E::EncryptString(s)), s);
    EXPECT_EQ(E::EncryptString("same"), E::EncryptString("same"));  // the fixed vector: not for secrets

    // The same command without -A wraps at 64 characters and ends each line with a new line.
    EXPECT_EQ(E::DecryptString("NQPRSI/V1ppfeWgRza/sauA4HV6ioGCuCVRpdyhd/J4VE/2RRRm1VdORv+MRuvdC\n"
                               "mq9juVIvbTbo1+PNgKAD2g==\n"),
              "Hello, Snake Hunt! A line of text that is long enough to wrap.");
}

TEST_F(CipherTest, BadInputIsAnErrorAndReturnsNothing) {
    using E = tev::TevEncryptUtil;
    // The texts fail for different reasons: a length that is not a multiple of four, padding in
    // the middle or without data, a space inside, missing padding, and a character outside the
    // alphabet. In "ZXEDWLVzHj==" the last character before the padding carries bits that belong
    // to no byte.
    for (const char* notBase64 :
         {"abc", "ab=c", "====", "ZXED WLVzHjU=", "ZXEDWLVzHjU", "ZXEDWLVzHj==", "ZX*DWLVzHjU="})
        EXPECT_THROW(E::DecryptString(notBase64), tev::FormatException) << notBase64;
    // An empty text is valid Base64 for no bytes, but even an empty plain text encrypts to one
    // block, so no bytes at all cannot be a sealed text.
    EXPECT_THROW(E::DecryptString(""), tev::FormatException);          // no block
    EXPECT_THROW(E::DecryptString("AAECAwQ="), tev::FormatException);  // 5 bytes: not whole blocks
    // The padding block under another vector ends in 0x09: more padding than a block.
    const std::array<std::uint8_t, 8> otherIv = {1, 2, 3, 4, 5, 6, 7, 9};
    // CBC combines the vector with the first block by exclusive or. Changing the last vector byte
    // from 8 to 9 flips one bit, so the final padding byte decrypts to 0x09 instead of 0x08.
    E::SetInitializationVector(otherIv);
    EXPECT_THROW(E::DecryptString("ZXEDWLVzHjU="), tev::FormatException);
    // A missing text is a different error from an empty one, which encrypts normally.
    EXPECT_THROW(E::EncryptString(std::nullopt), tev::ArgumentNullException);
    EXPECT_THROW(E::DecryptString(std::nullopt), tev::ArgumentNullException);
}

TEST_F(CipherTest, KeyAndVectorAreCheckedSettings) {
    using E = tev::TevEncryptUtil;
    // A key has to be exactly eight ASCII characters. These have five and nine, and the next has
    // the right number of bytes but a character outside ASCII.
    EXPECT_THROW(E::SetKey("short"), tev::ArgumentException);
    EXPECT_THROW(E::SetKey("ninechars"), tev::ArgumentException);
    EXPECT_THROW(E::SetKey("schlüss"), tev::ArgumentException);  // 8 bytes, not ASCII
    const std::array<std::uint8_t, 7> shortIv{};
    EXPECT_THROW(E::SetInitializationVector(shortIv), tev::ArgumentException);
    // The recorded text still comes out, so the key and vector from SetUp are in place: a refused
    // value leaves the earlier one standing.
    EXPECT_EQ(E::EncryptString(""), "ZXEDWLVzHjU=");  // the rejected values changed nothing
    // Once cleared, both directions report a wrong state rather than a bad argument. The text
    // given to DecryptString is a valid one, so the missing settings are the sole cause.
    E::ResetSettings();
    EXPECT_THROW(E::EncryptString("x"), tev::InvalidOperationException);
    EXPECT_THROW(E::DecryptString("ZXEDWLVzHjU="), tev::InvalidOperationException);
}

// In a fresh process (the cipher is fetched once per process) whose OpenSSL
// finds no legacy provider: one clear error line, and an error to the caller.
TEST(TevEncryptUtilDeathTest, WithoutTheLegacyProviderSaysSoInOneErrorLine) {
    // The threadsafe style starts the test program again for the child process. A plain fork would
    // inherit a cipher that an earlier test had already fetched, and the variable set below would
    // then have no effect.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Two things must hold: the child ends with code 3, and its error output contains the given
    // text. Code 4 means that at least one call did not raise the expected exception.
    EXPECT_EXIT(
        {
            ::setenv("OPENSSL_MODULES", "/nonexistent-openssl-modules", 1);
            tev::TevEncryptUtil::SetKey(kKey);
            tev::TevEncryptUtil::SetInitializationVector(kIv);
            int errors = 0;
            for (int i = 0; i < 2; ++i) {
                // Encrypting is tried twice to show that a later caller gets the error as well,
                // not just the one whose call first looked for the cipher.
                try {
                    tev::TevEncryptUtil::EncryptString("x");
                } catch (const tev::InvalidOperationException& e) {
                    // The comparison adds 1 when the message mentions the provider and 0
                    // otherwise, so an exception with other wording is not counted.
                    errors += std::string(e.what()).find("legacy provider") != std::string::npos;
                }
            }
            std::exit(errors == 2 ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "TevEncryptUtil: DES-CBC needs OpenSSL's legacy provider");
}

TEST(TevBase64, EncodesAndDecodesTheStandardAlphabetWithPadding) {
    // The rows go through the three possible remainders: a length divisible by three needs no
    // padding, one byte over needs "==" and two over need "=". The last row is chosen to produce +
    // and /, the two characters on which Base64 alphabets commonly differ.
    const struct {
        std::string bytes, text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xfb\xff", "+/8="}};
    for (const auto& c : cases) {
        // The string's characters are viewed as unsigned bytes without a copy, so the view is
        // valid only while c exists.
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                                                  c.bytes.size());
        EXPECT_EQ(tev::detail::Base64Encode(bytes), c.text);
        const std::vector<std::uint8_t> decoded = tev::detail::Base64Decode(c.text);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.bytes);
    }
    // A single byte uses just the top two bits of the second character, and the other four have to
    // be zero. "Zg==" meets that, while h is one higher than g and sets the lowest bit.
    EXPECT_THROW(tev::detail::Base64Decode("Zh=="), tev::FormatException);  // stray bits after the padding
}

TEST(TevBase64, SkipsLineBreaksAndSurroundingWhiteSpaceButRefusesAnyOtherStrayCharacter) {
    // Line breaks may fall anywhere, even inside a group of four as in "Zm\n9v". Spaces and tabs
    // are accepted only at the two ends.
    for (const char* wrapped : {"Zm9v\nYmFy\n", "Zm9vYmFy\r\n", " \tZm9vYmFy \n\n", "Zm\n9vYm\r\nFy", "\nZm9vYmFy"}) {
        const std::vector<std::uint8_t> decoded = tev::detail::Base64Decode(wrapped);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "foobar") << wrapped;
    }
    // White space alone decodes to no bytes, like the empty text, and is not an error.
    EXPECT_TRUE(tev::detail::Base64Decode(" \n").empty());
    using namespace std::string_literals;
    // The s suffix keeps the full length of the literal. Without it the text with \0 would end at
    // that character and be the valid "Zm9v". The other texts have white space between characters,
    // data after the padding, or a last group of three characters.
    for (const std::string& bad :
         {"Zm9v YmFy"s, "Zm9v\tYmFy"s, "Zm9v\vYmFy"s, "Zm9v\n YmFy"s, "Zg==\nZm9v"s, "Zm9vYmF\n"s, "Zm9v\0YmFy"s})
        EXPECT_THROW(tev::detail::Base64Decode(bad), tev::FormatException) << bad;
}

// ---- interop with the openssl command line -------------------------------------

std::string RunCommand(const std::string& command) {
    std::string out;
    // If the pipe cannot be opened the result stays empty, which looks the same as a command that
    // printed nothing. Callers therefore treat an empty result as a failure where output is
    // expected.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        // A line longer than the buffer arrives in pieces of up to 255 characters, which are
        // joined again in out.
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST_F(CipherTest, InteroperatesWithTheOpensslCommandInBothDirectionsAndReadsItsWrappedLines) {
    // The shell's message about an unknown command goes to the error stream, which is discarded. A
    // missing openssl thus gives an empty version, and the test is skipped instead of failing.
    const std::string version = RunCommand("openssl version 2>/dev/null");
    if (version.empty()) GTEST_SKIP() << "the openssl command is not installed (make deps installs it)";
    // OpenSSL 3 keeps DES in its legacy provider. Naming a provider stops the default one from
    // loading by itself, so both are named. Earlier versions do not know the option.
    const std::string providers = version.rfind("OpenSSL 3", 0) == 0 ? " -provider legacy -provider default" : "";
    // The command takes the key and vector in hexadecimal. They spell the bytes of kKey and kIv,
    // so a change to either constant has to be made here too.
    const std::string wrapping = "openssl enc -des-cbc -K 7465766b65793031 -iv 0102030405060708 -a" + providers;
    const std::string cipher = wrapping + " -A";
    // The process number keeps test runs at the same time from writing to each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("foundation-cipher-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);

    for (const std::string& text :
         std::vector<std::string>{"", "Hello, Snake Hunt!", "Grüße, 蛇 🐍", std::string(100, 'z')}) {
        { std::ofstream(dir / "plain.txt", std::ios::binary) << text; }
        // The braces around the stream above close the file before the command reads it. Error
        // output is merged in, so a failing command shows its message in the comparison below.
        const std::string byCommand = RunCommand(cipher + " -in " + (dir / "plain.txt").string() + " 2>&1");
        EXPECT_EQ(tev::TevEncryptUtil::EncryptString(text), byCommand) << text;
        EXPECT_EQ(tev::TevEncryptUtil::DecryptString(byCommand), text) << text;

        // Without -A: lines of 64 characters, each ending in a new line.
        ASSERT_EQ(std::system((wrapping + " -in " + (dir / "plain.txt").string() + " -out " +
                               (dir / "wrapped.txt").string() + " 2>/dev/null")
                                  .c_str()),
                  0);
        // The file is read byte for byte because the line breaks matter here, and RunCommand would
        // have removed the last one.
        std::ifstream wrappedFile(dir / "wrapped.txt", std::ios::binary);
        const std::string wrapped((std::istreambuf_iterator<char>(wrappedFile)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(wrapped.empty());
        EXPECT_EQ(wrapped.back(), '\n');
        // The index is evaluated only when the unwrapped text is longer than 64 characters, so it
        // stays in range. The hundred z reach it: padded to 104 bytes, they give 140 characters.
        EXPECT_TRUE(byCommand.size() <= 64 || wrapped[64] == '\n') << wrapped;  // a longer text is wrapped
        EXPECT_EQ(tev::TevEncryptUtil::DecryptString(wrapped), text) << text;

        { std::ofstream(dir / "sealed.txt", std::ios::binary) << tev::TevEncryptUtil::EncryptString(text) << "\n"; }
        // The output of RunCommand has lost its trailing line breaks, so the expected text is
        // trimmed in the same way. For the empty text the search returns npos, adding 1 wraps it
        // to 0, and the expected text is empty too.
        EXPECT_EQ(RunCommand(cipher + " -d -in " + (dir / "sealed.txt").string() + " 2>&1"),
                  text.substr(0, text.find_last_not_of('\n') + 1))
            << text;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
