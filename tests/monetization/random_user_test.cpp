// The random-user sources. The web client runs end to end against a local
// HTTPS server on 127.0.0.1 (its certificate authority made by the test);
// after every frame the test lets the transfers finish, so each request takes
// exactly one frame and the pacing can be checked in game time.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/media/texture.h"
#include "engine/net/web_request.h"
#include "monetization/random_user.h"
#include "tests/engine/net/local_server.h"

namespace monetest {
namespace {

using testnet::Answer;
using testnet::LocalServer;
using tev::TevLocalRandomUserController;
using tev::TevRandomUserApiRestClient;

// One sixteenth of a second, so a pause of 0.25 s is exactly four frames.
constexpr float kFrame = 0.0625f;  // exact in binary, so summed game times stay exact

// Encodes an opaque red picture of w by h pixels as PNG bytes in memory. The buffer starts at
// zero, so only the red and alpha bytes of each pixel need setting.
std::string Png(int w, int h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 255, rgba[i + 3] = 255;  // red
    std::string out;
    // A lambda without captures converts to the plain function pointer stb takes, so the output
    // string travels through the context pointer. It appends, so the result is whole however many
    // pieces arrive. The last argument is the row stride: w * 4 bytes, no padding.
    stbi_write_png_to_func([](void* ctx, void* data,
                              int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
                           &out, w, h, 4, rgba.data(), w * 4);
    return out;
}

std::string Answering(const std::string& pictureUrl) {
    return R"({"info":{"seed":"x"},"results":[{"gender":"female","picture":{"thumbnail":"t","large":")" + pictureUrl +
           R"("}}]})";
}

// Hosts the routines.
class Host : public eng::Component {};

// Runs the web client against the local servers, one frame at a time. The callbacks write into the
// vectors below, and Frame() records the request count beside the game time, so tests can work out
// in which frame a request was sent.
class RandomUserTest : public ::testing::Test {
protected:
    RandomUserTest() {
        // The local server's certificate comes from the test's own authority, which the client has
        // to be told about before an https request can succeed.
        eng::Net::Settings().caFile = tls.caFile();
        tls.Route("/api", {200, "application/json", Answering(tls.url("/pic.png"))});
        tls.Route("/pic.png", {200, "image/png", Png(3, 2)});
        client.SetServiceUrl(tls.url("/api"));
        host = &eng::SceneObject::Create("Host")->AddComponent<Host>();
    }
    ~RandomUserTest() override {
        // The test takes over each texture handed to onGet. The destructor body runs before the
        // members go, so the engine is still alive here.
        for (eng::Texture2D* t : pictures) eng::Object::Destroy(t);
    }

    // One frame, then every transfer it started runs to its end.
    void Frame() {
        // The transfers finish after the step, so the routine sees a result in the next step at
        // the earliest. If the assertion below fails, it leaves only this method, before either
        // vector grows, so frameTimes and apiCounts keep matching indexes.
        engine.Step(kFrame);
        ASSERT_TRUE(eng::Net::FinishTransfers(20.0));
        frameTimes.push_back(eng::Time::time());
        apiCounts.push_back(tls.Count("/api"));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // The game time of the frame in which the n-th (0-based) service request went out.
    float ApiRequestTime(int n) const {
        // The counts are running totals, so the first one above n marks the frame of request n.
        // With a 0.25 s pause they read 1 for frames 1 to 6 and 2 in frame 7, so n = 1 gives the
        // time of frame 7. The result is -1 if that request has not gone out.
        for (std::size_t i = 0; i < apiCounts.size(); ++i)
            if (apiCounts[i] > n) return frameTimes[i];
        return -1.0f;
    }
    TevRandomUserApiRestClient::OnGet Collect() {
        return [this](eng::Texture2D* t) {
            pictures.push_back(t);
            getTimes.push_back(eng::Time::time());
        };
    }
    TevRandomUserApiRestClient::OnError CollectErrors() {
        return [this](const std::string& e) { errors.push_back(e); };
    }
    void Start(float waitSeconds = 0.25f) {
        host->StartRoutine(client.GetRandomUserPictureRoutine(Collect(), CollectErrors(), waitSeconds));
    }

    eng::ScopedLogCapture log;
    eng::Engine engine;
    LocalServer tls{LocalServer::Tls::On};
    LocalServer plain{LocalServer::Tls::Off};
    TevRandomUserApiRestClient client;
    Host* host = nullptr;
    std::vector<eng::Texture2D*> pictures;
    std::vector<float> getTimes;
    std::vector<std::string> errors;
    std::vector<float> frameTimes;
    std::vector<int> apiCounts;
};

TEST_F(RandomUserTest, AGoodAnswerBringsTheUsersPictureEveryCycle) {
    {
        // The routine keeps what it needs: the client may go first.
        TevRandomUserApiRestClient shortLived;
        shortLived.SetServiceUrl(tls.url("/api"));
        // The pause is left at its default here. The client is destroyed at the end of this block,
        // before the first frame, so the routine cannot lean on it for the service address.
        host->StartRoutine(shortLived.GetRandomUserPictureRoutine(Collect(), CollectErrors()));
    }
    EXPECT_EQ(apiCounts.size(), 0u);
    Frames(12);
    ASSERT_GE(pictures.size(), 2u);
    // The streamed message is evaluated only when the check fails, and then the vector has a first
    // element.
    EXPECT_TRUE(errors.empty()) << errors.front();
    eng::Texture2D* first = pictures.front();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 3);
    EXPECT_EQ(first->height(), 2);
    EXPECT_EQ(first->GetPixel(0, 0), eng::Color::Red());
    EXPECT_NE(pictures[0], pictures[1]);  // a new texture each cycle
    const auto paths = tls.Paths();
    ASSERT_GE(paths.size(), 4u);
    // Only the first four requests are compared, because a later cycle may be partly done when the
    // frames run out.
    EXPECT_EQ((std::vector<std::string>(paths.begin(), paths.begin() + 4)),
              (std::vector<std::string>{"/api", "/pic.png", "/api", "/pic.png"}));
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 0u);
}

TEST_F(RandomUserTest, ThePauseRunsInGameTimeFromTheEndOfACycle) {
    struct Case {
        float waitSeconds;
        float gap;  // from a picture to the next service request
    };
    // The three kinds of pause: 0.25 s is four frames, 0 still waits for the next frame, and -1
    // sends the next request in the same frame in which the picture arrived.
    for (const Case& c : {Case{0.25f, 0.25f}, Case{0.0f, kFrame}, Case{-1.0f, 0.0f}}) {
        SCOPED_TRACE(c.waitSeconds);
        auto& runner = eng::SceneObject::Create("Runner")->AddComponent<Host>();
        // The server counts over the whole test, so each case looks for its requests relative to
        // the total so far.
        const int before = tls.Count("/api");
        const float start = eng::Time::time();
        frameTimes.clear();
        apiCounts.clear();
        getTimes.clear();
        runner.StartRoutine(client.GetRandomUserPictureRoutine(Collect(), CollectErrors(), c.waitSeconds));
        // Sixteen frames cover the third request even in the slowest case: with 0.25 s the
        // requests go out in frames 1, 7 and 13, and the pictures arrive in frames 3, 9 and 15.
        Frames(16);
        // The same client serves the next case too: starting a routine clears this flag again.
        client.SetIsGetRandomUserPictureRoutineCancelled(true);
        Frames(1);
        ASSERT_GE(getTimes.size(), 2u);
        // The first request goes out at once, in the first frame after the start.
        EXPECT_FLOAT_EQ(ApiRequestTime(before), start + kFrame);
        // Each picture takes two frames (answer, then picture) after its request.
        EXPECT_FLOAT_EQ(getTimes[0], start + 3 * kFrame);
        // For 0.25 s: picture in frame 3, four frames of pause, request in frame 7. Measuring from
        // the picture rather than from the previous request shows that download time is not taken
        // off the pause.
        EXPECT_FLOAT_EQ(ApiRequestTime(before + 1) - getTimes[0], c.gap);
        EXPECT_FLOAT_EQ(ApiRequestTime(before + 2) - getTimes[1], c.gap);
        eng::Object::Destroy(&runner.sceneObject());
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(RandomUserTest, ATimeScaleOfZeroHoldsThePause) {
    Start(0.25f);
    // Request in frame 1, answer in frame 2, picture in frame 3: the pause has just begun when
    // time stops.
    Frames(3);
    ASSERT_EQ(pictures.size(), 1u);
    eng::Time::SetTimeScale(0.0f);
    Frames(20);
    EXPECT_EQ(tls.Count("/api"), 1);
    eng::Time::SetTimeScale(1.0f);
    // The full pause is still to come, so the second request goes out in the fourth of these
    // frames. Its picture arrives in the sixth, and the next pause keeps a third request from
    // being sent.
    Frames(6);
    EXPECT_EQ(tls.Count("/api"), 2);
}

TEST_F(RandomUserTest, AFailingServiceGetsOneErrorPerCycleUntilCancelled) {
    tls.Route("/api", {500, "text/plain", "down"});
    Start(0.25f);
    Frames(27);  // cycles of 1 + 4 frames: requests in frames 1, 6, ... 26, errors a frame later
    const int requests = tls.Count("/api");
    EXPECT_GE(requests, 5);
    // Frame 27 brings the error for the request of frame 26, so no request is left waiting and the
    // two counts agree, at six each.
    ASSERT_EQ(static_cast<int>(errors.size()), requests);
    for (const auto& e : errors) EXPECT_EQ(e, "HTTP/1.1 500 Internal Server Error");
    EXPECT_TRUE(pictures.empty());
    EXPECT_EQ(tls.Count("/pic.png"), 0);

    client.SetIsGetRandomUserPictureRoutineCancelled(true);
    // Longer than a whole cycle, so a request already under way can end and a routine that ignored
    // the flag would show itself by sending more.
    Frames(12);
    EXPECT_LE(tls.Count("/api"), requests + 1);  // at most the one already under way
    // The total is taken again once things have settled; another twelve frames must not change it.
    const int after = tls.Count("/api");
    Frames(12);
    EXPECT_EQ(tls.Count("/api"), after);
    EXPECT_EQ(eng::Net::liveRequests(), 0u);
}

TEST_F(RandomUserTest, AnAnswerWithoutAPictureAddressEndsTheRoutineWithALogLine) {
    // Each body arrives with status 200 but holds no usable address. Unlike a failed request,
    // which goes to onError and is tried again, this is logged once and ends the routine without
    // calling onError.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<html>not json</html>", "the answer is not valid JSON"},
        {R"({"results":[]})", "the answer has no user in 'results'"},
        {R"({"info":{}})", "the answer has no user in 'results'"},
        {R"({"results":[{"name":"no picture"}]})", "the answer's first user has no 'picture'"},
        {R"({"results":"nobody"})", "the answer does not have the expected shape"},
    };
    for (const auto& [body, text] : cases) {
        SCOPED_TRACE(body);
        log->Clear();
        tls.Route("/api", {200, "application/json", body});
        const int before = tls.Count("/api");
        // With no pause a retry would follow at once, so eight frames are plenty to expose one.
        Start(-1.0f);
        Frames(8);
        EXPECT_EQ(tls.Count("/api"), before + 1);  // ended, no retry
        EXPECT_EQ(log->Count(eng::LogLevel::Error), 1u);
        EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "TevRandomUserApiRestClient: " + text)) << text;
        EXPECT_EQ(eng::Net::liveRequests(), 0u);
    }
    EXPECT_TRUE(pictures.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(tls.Count("/pic.png"), 0);
}

// The refusals of the Must-show list: each reaches onError with a clear text
// and nothing further is downloaded (the routine is cancelled from onError).
TEST_F(RandomUserTest, APlainHttpPictureAddressAndAnOversizedBodyAreRefused) {
    plain.Route("/pic.png", {200, "image/png", Png(3, 2)});
    eng::Net::Settings().allowLoopbackHttp = true;  // even so: the picture must be https
    // 64 * 1024 is the 65536 named in the expected texts below. Both oversized bodies are well
    // above it.
    eng::Net::Settings().maxBodyBytes = 64 * 1024;
    tls.Route("/big.png", {200, "image/png", std::string(200 * 1024, 'x')});
    // The padding is spaces after a complete JSON answer, which are legal there, so size is the
    // one reason to refuse this body.
    tls.Route("/big-api", {200, "application/json", Answering(tls.url("/pic.png")) + std::string(100 * 1024, ' ')});

    // One refusal: the service path to ask, the JSON it returns (empty if the route is already set
    // up above), the expected error, and the paths the https server must see, in order.
    struct Case {
        std::string name, service, answer, error;
        std::vector<std::string> tlsPaths;
        bool libcurlReasonFollows = false;  // `error` is followed by libcurl's own words
    };
    const std::string httpPicture = plain.url("/pic.png");
    // Addresses with control characters (JSON escapes in the answer): the text stays one printable line.
    const std::string httpsWithBreak = "https://127.0.0.1:" + std::to_string(tls.port()) + "/a\\nb.png";
    const std::vector<Case> cases = {
        {"http picture",
         "/api-http",
         Answering(httpPicture),
         "refused picture address '" + httpPicture + "': only https addresses are allowed",
         {"/api-http"}},
        {"http picture with control characters",
         "/api-ctl",
         Answering(R"(http://x/\nERROR: forged\r\u001b[2J\u00e9.png)"),
         "refused picture address 'http://x/ ERROR: forged  [2J??.png': only https addresses are allowed",
         {"/api-ctl"}},
        {"https picture with a line break",
         "/api-https-ctl",
         Answering(httpsWithBreak),
         "refused address 'https://127.0.0.1:" + std::to_string(tls.port()) + "/a b.png': not a valid address (",
         {"/api-https-ctl"},
         true},
        {"oversized picture",
         "/api-big",
         Answering(tls.url("/big.png")),
         "the answer is larger than the limit of 65536 bytes",
         {"/api-big", "/big.png"}},
        {"oversized answer", "/big-api", "", "the answer is larger than the limit of 65536 bytes", {"/big-api"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.answer.empty()) tls.Route(c.service, {200, "application/json", c.answer});
        // The server's path list keeps growing, so this marks where the requests of this case
        // begin.
        const std::size_t before = tls.Paths().size();
        errors.clear();
        TevRandomUserApiRestClient refusing;
        refusing.SetServiceUrl(tls.url(c.service));
        // The callback captures locals of this loop turn by reference, so the routine has to end
        // within the turn. The cancel sees to that, and it also stops the retry that normally
        // follows an error.
        host->StartRoutine(refusing.GetRandomUserPictureRoutine(Collect(), [&](const std::string& e) {
            errors.push_back(e);
            refusing.SetIsGetRandomUserPictureRoutineCancelled(true);
        }));
        Frames(10);
        ASSERT_EQ(errors.size(), 1u);
        // Where libcurl adds its own words, only the part before them is compared, as that wording
        // is not fixed by this code.
        EXPECT_EQ(c.libcurlReasonFollows ? errors[0].substr(0, c.error.size()) : errors[0], c.error);
        // Allows 0x20 to 0x7E. Bytes of 0x80 and above fail whether char is signed (they are
        // negative) or unsigned (they are too large).
        EXPECT_TRUE(std::all_of(errors[0].begin(), errors[0].end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; }))
            << errors[0];
        const auto paths = tls.Paths();
        // The whole list must match, so an extra download, such as a picture fetched after its
        // address was refused, fails here.
        EXPECT_EQ(std::vector<std::string>(paths.begin() + static_cast<long>(before), paths.end()), c.tlsPaths);
        EXPECT_EQ(eng::Net::liveRequests(), 0u);
    }
    EXPECT_EQ(plain.Count(), 0);  // the plain http address was never contacted
    EXPECT_TRUE(pictures.empty());
}

// A pause that is not a number froze the routine after its first cycle,
// without a word; a pause that is not finite is refused before any request.
TEST_F(RandomUserTest, APauseThatIsNotFiniteIsRefusedWithOneErrorLine) {
    // A check for negative or large values alone would let NaN through, since every ordering
    // comparison with it is false; hence both values are tried.
    for (const float wait : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(wait);
        log->Clear();
        // The refusal goes to the log and not to onError, and no request is made.
        Start(wait);
        Frames(8);
        EXPECT_EQ(tls.Count("/api"), 0);
        EXPECT_TRUE(pictures.empty());
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(log->Count(eng::LogLevel::Error), 1u);
        EXPECT_EQ(log->entries().back().message,
                  "TevRandomUserApiRestClient: waitSeconds must be a finite number of seconds (or -1 for no pause), "
                  "got " +
                      std::string(std::isnan(wait) ? "nan" : "inf") + "; the routine does not start");
    }
}

TEST_F(RandomUserTest, APictureThatIsNotAnImageGoesToOnError) {
    // Replaces the route set by the fixture. Status and content type still look right, so only
    // decoding the body can reveal the problem.
    tls.Route("/pic.png", {200, "image/png", "<html>an error page</html>"});
    Start(0.25f);
    Frames(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "the answer is not a PNG or JPEG picture");
    EXPECT_TRUE(pictures.empty());
    // The error came in frame 3. After four frames of pause the request goes out in frame 7, the
    // answer comes in frame 8 and the second error in frame 9, the last of these six.
    Frames(6);  // and the next cycle tries again
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(RandomUserTest, ACancelFromInsideOnGetEndsTheRoutine) {
    // Without a pause the next request would leave in the very frame of the picture, so the flag
    // has to be looked at right after onGet returns.
    host->StartRoutine(client.GetRandomUserPictureRoutine(
        [this](eng::Texture2D* t) {
            pictures.push_back(t);
            client.SetIsGetRandomUserPictureRoutineCancelled(true);
        },
        nullptr, -1.0f));
    Frames(10);
    EXPECT_EQ(pictures.size(), 1u);
    EXPECT_EQ(tls.Count("/api"), 1);
    // The flag stays set after the routine has ended; only a new start clears it.
    EXPECT_TRUE(client.IsGetRandomUserPictureRoutineCancelled());
    EXPECT_EQ(eng::Net::liveRequests(), 0u);
}

TEST_F(RandomUserTest, ACancelMadeBeforeASecondStartIsNotUndoneByIt) {
    int firstRoutine = 0, secondRoutine = 0;
    // Makes an onGet callback that counts into the given variable, so the pictures of the two
    // routines can be told apart. The counter is held by reference and must outlive the routine.
    auto count = [this](int& n) {
        return [this, &n](eng::Texture2D* t) {
            pictures.push_back(t);
            ++n;
        };
    };
    host->StartRoutine(client.GetRandomUserPictureRoutine(count(firstRoutine), nullptr, 0.25f));
    Frames(4);  // first picture, now in its pause
    ASSERT_EQ(firstRoutine, 1);
    client.SetIsGetRandomUserPictureRoutineCancelled(true);
    // No frame runs between the cancel and this start, so the first routine has not yet had a turn
    // to notice the cancel. A routine that merely read the shared flag would find it cleared and
    // carry on.
    host->StartRoutine(client.GetRandomUserPictureRoutine(count(secondRoutine), nullptr, 0.25f));
    EXPECT_FALSE(client.IsGetRandomUserPictureRoutineCancelled());  // the start cleared the flag
    Frames(20);
    EXPECT_EQ(firstRoutine, 1);  // stays cancelled
    // The second routine gets its pictures in frames 3, 9 and 15 of these twenty.
    EXPECT_GE(secondRoutine, 3);
    // Setting the flag again cancels the second one too.
    client.SetIsGetRandomUserPictureRoutineCancelled(true);
    // Eight frames let a cycle already under way finish before the total is taken.
    Frames(8);
    const int requests = tls.Count("/api");
    Frames(12);
    EXPECT_EQ(tls.Count("/api"), requests);
}

// Every failure of the JSON library (bad syntax, a number out of range, bad
// UTF-8, deep nesting, a value of the wrong type) is one reason, never an
// exception out of the routine.
TEST(RandomUserAnswer, EveryBrokenAnswerGivesOneReason) {
    // One hundred thousand nested arrays: enough to exhaust the stack of a parser or a destructor
    // that recurses once per level.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // An empty reason marks a body that is accepted. Deep nesting is no failure in itself: inside
    // an unused field it is ignored, and as the whole answer it is merely the wrong shape. 1e999
    // is too large for a double, and the byte 0xFF never occurs in valid UTF-8.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"results":[{"picture":{"large":"https://a.invalid/p.png"}}],"n":1e999})", "the answer is not valid JSON"},
        {"{\"results\":[{\"picture\":{\"large\":\"\xff\"}}]}", "the answer is not valid JSON"},
        {R"({"results":[{"picture":{"large":"x"}}],"deep":)" + deep + "}", ""},
        {R"({"results":[{"picture":{"large":42}}]})", "the answer does not have the expected shape"},
        {R"({"results":[{"picture":"large"}]})", "the answer does not have the expected shape"},
        {R"({"results":[7]})", "the answer does not have the expected shape"},
        {R"([{"results":[]}])", "the answer does not have the expected shape"},
        {deep, "the answer does not have the expected shape"},
        {R"({"results":[{"picture":{}}]})", ""},
    };
    for (const auto& [body, why] : cases) {
        // Cut to 80 characters, as the nested bodies run to some 200000.
        SCOPED_TRACE(body.substr(0, 80));
        std::string address = "unchanged", reason;
        const bool ok = tev::ReadRandomUserPictureAddress(body, address, reason);
        EXPECT_EQ(ok, why.empty());
        if (why.empty()) continue;
        // rfind with position 0 tests for a prefix, so details may follow the reason as long as
        // they stay on the same line.
        EXPECT_EQ(reason.rfind(why, 0), 0u) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos);
        // A failed read must leave the caller's address as it was.
        EXPECT_EQ(address, "unchanged");
    }
    std::string address, reason;
    ASSERT_TRUE(tev::ReadRandomUserPictureAddress(Answering("https://a.invalid/p.png"), address, reason));
    EXPECT_EQ(address, "https://a.invalid/p.png");
}

TEST(RandomUserClient, TheServiceIsAnHttpsAddressEndingInApi) {
    const std::string url = TevRandomUserApiRestClient::Url;
    EXPECT_EQ(url.rfind("https://", 0), 0u);
    EXPECT_EQ(url.substr(url.size() - 4), "/api");
    EXPECT_EQ(TevRandomUserApiRestClient().ServiceUrl(), url);
    EXPECT_FALSE(TevRandomUserApiRestClient().IsGetRandomUserPictureRoutineCancelled());
}

TEST(RandomUserClient, APlainHttpServiceIsRefusedUnlessTheLoopbackTestSettingAllowsIt) {
    eng::ScopedLogCapture log;
    eng::Engine engine;
    LocalServer plain{LocalServer::Tls::Off};
    plain.Route("/api", {200, "application/json", R"({"results":[]})"});
    auto& host = eng::SceneObject::Create("Host")->AddComponent<Host>();
    TevRandomUserApiRestClient client;
    client.SetServiceUrl(plain.url("/api"));
    std::vector<std::string> errors;
    host.StartRoutine(client.GetRandomUserPictureRoutine(
        nullptr,
        [&](const std::string& e) {
            errors.push_back(e);
            client.SetIsGetRandomUserPictureRoutineCancelled(true);
        },
        -1.0f));
    // A refused address starts no transfer, so plain steps are enough and there is nothing to
    // finish.
    for (int i = 0; i < 3; ++i) engine.Step(kFrame);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "refused address '" + plain.url("/api") + "': only https addresses are allowed");
    EXPECT_EQ(plain.Count(), 0);

    eng::Net::Settings().allowLoopbackHttp = true;
    // This start also clears the cancel made in onError above. Both callbacks may be null: the
    // missing picture entry is reported through the log.
    host.StartRoutine(client.GetRandomUserPictureRoutine(nullptr, nullptr, -1.0f));
    for (int i = 0; i < 4; ++i) {
        engine.Step(kFrame);
        eng::Net::FinishTransfers(20.0);
    }
    EXPECT_EQ(plain.Count("/api"), 1);  // reached; its empty answer ends the routine
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "the answer has no user in 'results'"));
}

// ---- local controller --------------------------------------------------------------

class LocalRandomUserTest : public ::testing::Test {
protected:
    LocalRandomUserTest() {
        controller = &eng::SceneObject::Create("Avatars")->AddComponent<TevLocalRandomUserController>();
        for (int i = 0; i < 3; ++i) {
            // Each sprite is its own object, so IndexOf can identify a pick by comparing pointers.
            eng::Texture2D* t = engine.CreateAsset<eng::Texture2D>(4, 4);
            sprites.push_back(eng::Sprite::Create(t, eng::Rect(0, 0, 4, 4)));
            controller->avatars.emplace_back(sprites.back());
        }
    }
    void Start(float waitSeconds) {
        controller->StartRoutine(controller->GetRandomUserPictureRoutine([this](eng::Sprite* s) { picks.push_back(s); },
                                                                         [this](const std::string&) { ++errorCalls; },
                                                                         waitSeconds));
    }
    // Gives -1 for a pointer that is not in the list, so a stray pick shows up as its own key in
    // the tests.
    int IndexOf(const eng::Sprite* s) const {
        for (std::size_t i = 0; i < sprites.size(); ++i)
            if (sprites[i] == s) return static_cast<int>(i);
        return -1;
    }

    eng::ScopedLogCapture log;
    eng::Engine engine;
    TevLocalRandomUserController* controller = nullptr;
    std::vector<eng::Sprite*> sprites;
    std::vector<eng::Sprite*> picks;
    int errorCalls = 0;
};

TEST_F(LocalRandomUserTest, PicksComeFromTheListAndFollowTheSeed) {
    auto run = [this](std::uint32_t seed) {
        // The seed is set through a static method, not on the controller, so it has to be set
        // again before each run for the picks to repeat.
        TevLocalRandomUserController::SeedPicks(seed);
        // Cleared before the start, because the first pick is made inside StartRoutine.
        picks.clear();
        Start(-1.0f);
        for (int i = 0; i < 59; ++i) engine.Step(kFrame);
        controller->SetIsGetRandomUserPictureRoutineCancelled(true);
        // The routine gets one more turn after the cancel. It must not pick again, or the count
        // would be 61 instead of 60.
        engine.Step(kFrame);
        std::vector<int> indexes;
        for (eng::Sprite* s : picks) indexes.push_back(IndexOf(s));
        return indexes;
    };
    const std::vector<int> a = run(7);
    const std::vector<int> b = run(7);
    ASSERT_EQ(a.size(), 60u);  // one at the start, then one per frame
    EXPECT_EQ(a, b);
    std::map<int, int> seen;
    for (int i : a) ++seen[i];
    EXPECT_EQ(seen.size(), 3u);  // every sprite, and only sprites of the list
    EXPECT_EQ(seen.count(-1), 0u);
    EXPECT_EQ(errorCalls, 0);
}

TEST_F(LocalRandomUserTest, PacingIsOnePickPerPauseAndAtMostOnePerFrame) {
    // 0.25 s at 0.0625 s per frame makes one pick every four frames. Here -1 still waits for the
    // next frame, as 0 does; with no download to wait for, a loop without any wait would never
    // return.
    for (const auto& [wait, framesPerPick] : std::vector<std::pair<float, int>>{{0.25f, 4}, {0.0f, 1}, {-1.0f, 1}}) {
        SCOPED_TRACE(wait);
        picks.clear();
        Start(wait);
        EXPECT_EQ(picks.size(), 1u);  // the first at once
        for (int frame = 1; frame <= 12; ++frame) {
            engine.Step(kFrame);
            // The integer division counts completed pauses: for 0.25 s frame 3 gives 1 + 0 picks,
            // frame 4 gives 1 + 1 and frame 12 gives 1 + 3.
            EXPECT_EQ(picks.size(), 1u + static_cast<std::size_t>(frame / framesPerPick)) << "frame " << frame;
        }
        controller->SetIsGetRandomUserPictureRoutineCancelled(true);
        engine.Step(kFrame);
    }
}

TEST_F(LocalRandomUserTest, APauseThatIsNotFiniteIsRefusedWithOneErrorLine) {
    // Negative infinity is refused too, although -1 is a valid way to ask for no pause.
    for (const float wait : {std::nanf(""), -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(wait);
        log->Clear();
        Start(wait);
        for (int i = 0; i < 5; ++i) engine.Step(kFrame);
        EXPECT_TRUE(picks.empty());
        ASSERT_EQ(log->Count(eng::LogLevel::Error), 1u);
        EXPECT_TRUE(log->Contains(eng::LogLevel::Error,
                                  "TevLocalRandomUserController: waitSeconds must be a finite number of seconds"));
        // The log line carries the scene object's name, which tells controllers apart when there
        // are several.
        EXPECT_EQ(log->entries().back().context, controller->sceneObject().name());
    }
}

TEST_F(LocalRandomUserTest, AnEmptyListEndsTheRoutineWithALogLine) {
    controller->avatars.clear();
    Start(-1.0f);
    for (int i = 0; i < 5; ++i) engine.Step(kFrame);
    EXPECT_TRUE(picks.empty());
    // The empty list is reported in the log alone; onError is not called.
    EXPECT_EQ(errorCalls, 0);
    EXPECT_EQ(log->Count(eng::LogLevel::Error), 1u);
    EXPECT_TRUE(log->Contains(eng::LogLevel::Error, "'avatars' is empty"));
}

TEST_F(LocalRandomUserTest, ACancelFromInsideOnGetEndsTheRoutine) {
    controller->StartRoutine(controller->GetRandomUserPictureRoutine(
        [this](eng::Sprite* s) {
            picks.push_back(s);
            // The first pick happens during StartRoutine, so this cancel is made before that call
            // has returned and must still count.
            controller->SetIsGetRandomUserPictureRoutineCancelled(true);
        },
        nullptr, -1.0f));
    for (int i = 0; i < 5; ++i) engine.Step(kFrame);
    EXPECT_EQ(picks.size(), 1u);
}

}  // namespace
}  // namespace monetest
