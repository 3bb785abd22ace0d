// Web requests against local HTTP and HTTPS servers on 127.0.0.1: answers,
// every refusal and failure with its error text, pictures, waiting from a
// routine without blocking the frame, and the release of every handle.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/media/texture.h"
#include "engine/net/web_request.h"
#include "local_server.h"
#include "tests/engine/media/outgrowing_png.h"

namespace {

using eng::Net;
using eng::WebRequest;
using eng::WebRequestResult;
using testnet::Answer;
using testnet::LocalServer;

std::vector<std::uint8_t> Encode(bool png, int w, int h, const std::vector<std::uint8_t>& rgbaTopRowFirst) {
    std::vector<std::uint8_t> out;
    auto sink = [](void* ctx, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(ctx);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    if (png) stbi_write_png_to_func(sink, &out, w, h, 4, rgbaTopRowFirst.data(), w * 4);
    else stbi_write_jpg_to_func(sink, &out, w, h, 4, rgbaTopRowFirst.data(), 90);
    return out;
}

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

class WebRequestTest : public ::testing::Test {
protected:
    WebRequestTest() { Net::Settings().caFile = tls.caFile(); }

    // Runs the transfers to their end (the frame loop would do it over frames).
    static void Finish(const WebRequest& request) {
        ASSERT_TRUE(Net::FinishTransfers(20.0));
        ASSERT_TRUE(request.isDone());
    }

    eng::ScopedLogCapture log;
    eng::Engine engine;
    LocalServer tls{LocalServer::Tls::On};
    LocalServer plain{LocalServer::Tls::Off};
};

TEST_F(WebRequestTest, AnHttpsGetReadsTheBodyAsText) {
    tls.Route("/api", {200, "application/json", R"({"results":[]})"});
    WebRequest request = WebRequest::Get(tls.url("/api"));
    EXPECT_FALSE(request.isDone());
    EXPECT_EQ(request.result(), WebRequestResult::InProgress);
    Finish(request);
    EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
    EXPECT_EQ(request.responseCode(), 200);
    EXPECT_EQ(request.text(), R"({"results":[]})");
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.texture(), nullptr);  // a text request has no picture
    EXPECT_EQ(tls.Count("/api"), 1);
}

struct FailureCase {
    const char* name;
    WebRequestResult result;
    const char* errorPart;
    bool contacted;  // whether the server saw the request
};

TEST_F(WebRequestTest, RefusalsAndFailuresEndWithAResultAndAClearError) {
    tls.Route("/missing", {404, "text/plain", "gone"});
    tls.Route("/big", {200, "text/plain", std::string(5000, 'x')});
    tls.Route("/big-unannounced", {200, "text/plain", std::string(5000, 'x'), 0.0, false});
    tls.Route("/slow", {200, "text/plain", "late", 3.0});
    plain.Route("/open", {200, "text/plain", "open"});
    Net::Settings().maxBodyBytes = 4096;
    Net::Settings().totalTimeoutSeconds = 0.3;

    struct Row {
        FailureCase expect;
        std::string url;
        LocalServer* server;
        std::string path;
    };
    const std::vector<Row> rows = {
        {{"plain http", WebRequestResult::ConnectionError, "only https addresses are allowed", false},
         plain.url("/open"),
         &plain,
         "/open"},
        {{"other scheme", WebRequestResult::ConnectionError, "only https addresses are allowed", false},
         "ftp://127.0.0.1:" + std::to_string(plain.port()) + "/open",
         &plain,
         "/open"},
        {{"not an address", WebRequestResult::ConnectionError, "not a valid address", false},
         "no address at all",
         nullptr,
         ""},
        {{"an address with a line break", WebRequestResult::ConnectionError, "/a b': not a valid address", false},
         tls.url("/a\nb"),
         &tls,
         "/a\nb"},
        {{"HTTP error status", WebRequestResult::ProtocolError, "HTTP/1.1 404 Not Found", true},
         tls.url("/missing"),
         &tls,
         "/missing"},
        {{"announced body over the limit", WebRequestResult::ConnectionError,
          "the answer is larger than the limit of 4096 bytes", true},
         tls.url("/big"),
         &tls,
         "/big"},
        {{"unannounced body over the limit", WebRequestResult::ConnectionError,
          "the answer is larger than the limit of 4096 bytes", true},
         tls.url("/big-unannounced"),
         &tls,
         "/big-unannounced"},
        {{"timeout", WebRequestResult::ConnectionError, "timed out", true}, tls.url("/slow"), &tls, "/slow"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expect.name);
        const int before = row.server ? row.server->Count(row.path) : 0;
        WebRequest request = WebRequest::Get(row.url);
        Finish(request);
        EXPECT_EQ(request.result(), row.expect.result) << eng::WebRequestResultName(request.result());
        EXPECT_NE(request.error().find(row.expect.errorPart), std::string::npos) << request.error();
        EXPECT_TRUE(std::all_of(request.error().begin(), request.error().end(), [](char c) {
            return c >= 0x20 && c < 0x7F;
        })) << request.error();  // one printable line
        if (row.server) {
            EXPECT_EQ(row.server->Count(row.path) - before, row.expect.contacted ? 1 : 0);
        }
        if (row.expect.result == WebRequestResult::ConnectionError) {
            EXPECT_TRUE(request.data().empty());
        }
    }
}

TEST_F(WebRequestTest, TheServerCertificateMustBeTrusted) {
    tls.Route("/api", {200, "text/plain", "secret"});
    Net::Settings().caFile = "";  // the system's authorities do not know the test's
    WebRequest request = WebRequest::Get(tls.url("/api"));
    Finish(request);
    EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
    EXPECT_NE(request.error().find("certificate"), std::string::npos) << request.error();
    EXPECT_TRUE(request.data().empty());
}

TEST_F(WebRequestTest, PlainHttpOnlyToALoopbackAddressAndOnlyWhenTheTestSettingAllowsIt) {
    plain.Route("/open", {200, "text/plain", "open"});
    Net::Settings().allowLoopbackHttp = true;
    WebRequest loopback = WebRequest::Get(plain.url("/open"));
    WebRequest elsewhere = WebRequest::Get("http://192.0.2.1/open");
    EXPECT_TRUE(elsewhere.isDone());  // refused at once, nothing sent
    Finish(loopback);
    EXPECT_EQ(loopback.result(), WebRequestResult::Success) << loopback.error();
    EXPECT_EQ(loopback.text(), "open");
    EXPECT_EQ(elsewhere.result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(elsewhere.error(),
              "refused address 'http://192.0.2.1/open': plain http is allowed only to a loopback address");
}

TEST_F(WebRequestTest, RedirectsAreFollowedToHttpsAddressesOnly) {
    tls.Route("/moved", {302, "text/plain", "", 0.0, true, tls.url("/here")});
    tls.Route("/here", {200, "text/plain", "here"});
    plain.Route("/open", {200, "text/plain", "open"});
    tls.Route("/downgrade", {302, "text/plain", "", 0.0, true, plain.url("/open")});
    Net::Settings().allowLoopbackHttp = true;  // a redirect still may not leave https

    WebRequest moved = WebRequest::Get(tls.url("/moved"));
    WebRequest downgrade = WebRequest::Get(tls.url("/downgrade"));
    Finish(moved);
    Finish(downgrade);
    EXPECT_EQ(moved.result(), WebRequestResult::Success) << moved.error();
    EXPECT_EQ(moved.text(), "here");
    EXPECT_EQ(downgrade.result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(downgrade.error(), "refused redirect to '" + plain.url("/open") + "': only https addresses are allowed");
    EXPECT_EQ(plain.Count(), 0);
}

TEST_F(WebRequestTest, PicturesDecodeFromPngAndJpegWithinTheSizeLimit) {
    // 2 x 1 PNG: red then blue; the texture keeps the bottom row first (one row here).
    tls.Route("/a.png", {200, "image/png", Bytes(Encode(true, 2, 1, {255, 0, 0, 255, 0, 0, 255, 255}))});
    tls.Route("/a.jpg", {200, "image/jpeg", Bytes(Encode(false, 8, 4, std::vector<std::uint8_t>(8 * 4 * 4, 200)))});
    tls.Route("/big.png", {200, "image/png", Bytes(Encode(true, 9, 2, std::vector<std::uint8_t>(9 * 2 * 4, 1)))});
    tls.Route("/text.png", {200, "image/png", "this is not a picture"});
    std::string broken = Bytes(Encode(true, 2, 2, std::vector<std::uint8_t>(16, 7)));
    broken.resize(30);  // a PNG signature and a cut header
    tls.Route("/broken.png", {200, "image/png", broken});
    Net::Settings().maxImageSize = 8;

    WebRequest png = WebRequest::GetTexture(tls.url("/a.png"));
    WebRequest jpg = WebRequest::GetTexture(tls.url("/a.jpg"));
    Finish(png);
    Finish(jpg);
    ASSERT_EQ(png.result(), WebRequestResult::Success) << png.error();
    eng::Texture2D* t = png.texture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(png.texture(), t);  // made once
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 1);
    EXPECT_EQ(t->GetPixel(0, 0), eng::Color::Red());
    EXPECT_EQ(t->GetPixel(1, 0), eng::Color::Blue());
    ASSERT_EQ(jpg.result(), WebRequestResult::Success) << jpg.error();
    EXPECT_EQ(jpg.texture()->width(), 8);
    EXPECT_EQ(jpg.texture()->height(), 4);

    const std::vector<std::pair<std::string, std::string>> bad = {
        {"/big.png", "the picture is 9x2 pixels, larger than the limit of 8 a side"},
        {"/text.png", "the answer is not a PNG or JPEG picture"},
        {"/broken.png", "picture"},
    };
    for (const auto& [path, text] : bad) {
        SCOPED_TRACE(path);
        WebRequest request = WebRequest::GetTexture(tls.url(path));
        Finish(request);
        EXPECT_EQ(request.result(), WebRequestResult::DataProcessingError);
        EXPECT_NE(request.error().find(text), std::string::npos) << request.error();
        EXPECT_EQ(request.texture(), nullptr);
    }
}

// A PNG with an unknown critical chunk of the given type before its pixels.
std::vector<std::uint8_t> WithChunk(const std::string& type) {
    std::vector<std::uint8_t> png = Encode(true, 2, 2, std::vector<std::uint8_t>(16, 90));
    // No data, the type, and a CRC that the decoder does not check.
    const std::string chunk = std::string(4, '\0') + type + std::string(4, '\0');
    png.insert(png.begin() + 8 + 25, chunk.begin(), chunk.end());  // after the signature and IHDR
    return png;
}

// The decoder's reason for an unknown chunk holds the chunk's type, bytes of
// the picture: a line break or a zero byte there made the error two lines or
// an empty reason (found by fuzzing; the zero byte case is the fuzzer's input,
// cut down), an escape sequence went into the log as it was.
TEST_F(WebRequestTest, APictureErrorIsOnePrintableLineWhateverTheDecoderSays) {
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases = {
        {WithChunk(std::string("\n\0\rI", 4)), "cannot decode the picture: cannot decode image: corrupt picture data"},
        {WithChunk("\x1b[2J"), "cannot decode the picture: cannot decode image:  [2J PNG chunk not known"},
        {WithChunk("\xC3\xA9\n\n"), "cannot decode the picture: cannot decode image: ??   PNG chunk not known"},
    };
    for (const auto& [body, text] : cases) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_EQ(eng::DecodeWebPicture(body, 2048, why), nullptr);
        EXPECT_EQ(why, text);
    }
    tls.Route("/escape.png", {200, "image/png", Bytes(cases[1].first)});
    WebRequest request = WebRequest::GetTexture(tls.url("/escape.png"));
    Finish(request);
    EXPECT_EQ(request.result(), WebRequestResult::DataProcessingError);
    EXPECT_EQ(request.error(), cases[1].second);
    EXPECT_EQ(request.texture(), nullptr);

    // The same picture without the chunk decodes, directly as through a request.
    std::string why;
    const auto picture = eng::DecodeWebPicture(Encode(true, 2, 2, std::vector<std::uint8_t>(16, 90)), 2048, why);
    ASSERT_NE(picture, nullptr) << why;
    EXPECT_EQ(picture->width(), 2);
}

// The decoder refuses a size past its own bounds as "unknown image type"; the
// header's claim is read first, so the error says what is wrong.
TEST_F(WebRequestTest, APngWhoseHeaderClaimsAPictureFarOverTheLimitSaysSo) {
    const auto claiming = [](std::uint32_t w, std::uint32_t h) {
        std::vector<std::uint8_t> png = Encode(true, 2, 2, std::vector<std::uint8_t>(16, 90));
        for (int i = 0; i < 4; ++i) {  // IHDR's width and height, big-endian, after the signature and chunk head
            png[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
            png[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
        }
        return png;
    };
    const struct {
        std::vector<std::uint8_t> body;
        std::string error;
    } cases[] = {
        {claiming(100000, 100000), "the picture is 100000x100000 pixels, larger than the limit of 2048 a side"},
        {claiming(0x7FFFFFFF, 1), "the picture is 2147483647x1 pixels, larger than the limit of 2048 a side"},
        {claiming(1, 0xFFFFFFFF), "the picture is 1x4294967295 pixels, larger than the limit of 2048 a side"},
        {claiming(3000, 2), "the picture is 3000x2 pixels, larger than the limit of 2048 a side"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(eng::DecodeWebPicture(c.body, 2048, why), nullptr) << c.error;
        EXPECT_EQ(why, c.error);
    }
    tls.Route("/huge.png", {200, "image/png", Bytes(cases[0].body)});
    WebRequest request = WebRequest::GetTexture(tls.url("/huge.png"));
    Finish(request);
    EXPECT_EQ(request.result(), WebRequestResult::DataProcessingError);
    EXPECT_EQ(request.error(), cases[0].error);
}

// The picture loader inflates a PNG's data into a buffer sized from its
// header before decoding; a picture whose data would outgrow it is refused.
TEST_F(WebRequestTest, APngWhoseDataOutgrowsItsSizeIsRefusedBeforeDecoding) {
    const std::vector<std::uint8_t>& body = media_test::kOutgrowingPng;
    std::string why;
    EXPECT_EQ(eng::DecodeWebPicture(body, 2048, why), nullptr);
    EXPECT_EQ(why, "cannot decode the picture: its image data does not fit its size");
}

// Waits on a request inside a routine and records the frames.
class Fetcher : public eng::Component {
public:
    eng::Routine Fetch(std::string url) {
        startFrame = eng::Time::frameCount();
        eng::WebRequest request = eng::WebRequest::Get(url);
        co_await request.Wait();
        doneFrame = eng::Time::frameCount();
        body = request.text();
    }
    long long startFrame = -1;
    long long doneFrame = -1;
    std::string body;
};

TEST_F(WebRequestTest, ARoutineWaitsWhileTheFramesGoOn) {
    tls.Route("/slow", {200, "text/plain", "finally", 0.3});
    auto& fetcher = eng::SceneObject::Create("Fetcher")->AddComponent<Fetcher>();
    fetcher.StartRoutine(fetcher.Fetch(tls.url("/slow")));
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    while (fetcher.doneFrame < 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        engine.Step(0.02f);
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(fetcher.body, "finally");
    // The server held the answer for 0.3 s; frames kept coming meanwhile.
    EXPECT_GT(frames, 5);
    EXPECT_GT(fetcher.doneFrame, fetcher.startFrame);
    EXPECT_EQ(Net::liveRequests(), 0u);
}

TEST_F(WebRequestTest, ReleasingARequestStopsItsTransferOnEveryPath) {
    tls.Route("/slow", {200, "text/plain", "late", 5.0});
    {
        WebRequest request = WebRequest::Get(tls.url("/slow"));
        engine.Step(0.02f);  // sent
        EXPECT_EQ(Net::activeTransfers(), 1u);
        EXPECT_EQ(Net::liveRequests(), 1u);
    }
    EXPECT_EQ(Net::activeTransfers(), 0u);
    EXPECT_EQ(Net::liveRequests(), 0u);

    // A routine stopped while it waits (its object destroyed) releases its request.
    auto* object = eng::SceneObject::Create("Fetcher");
    auto& fetcher = object->AddComponent<Fetcher>();
    fetcher.StartRoutine(fetcher.Fetch(tls.url("/slow")));
    engine.Step(0.02f);
    EXPECT_EQ(Net::activeTransfers(), 1u);
    eng::Object::Destroy(object);
    engine.Step(0.02f);
    engine.Step(0.02f);
    EXPECT_EQ(Net::activeTransfers(), 0u);
    EXPECT_EQ(Net::liveRequests(), 0u);

    // Moving over a request releases the old one.
    WebRequest a = WebRequest::Get(tls.url("/slow"));
    a = WebRequest::Get(tls.url("/slow"));
    EXPECT_EQ(Net::liveRequests(), 1u);
    a = WebRequest();
    EXPECT_EQ(Net::liveRequests(), 0u);
    EXPECT_EQ(Net::activeTransfers(), 0u);
}

TEST(WebRequestEngine, EachEngineRunStartsWithDefaultSettings) {
    {
        eng::Engine engine;
        Net::Settings().allowLoopbackHttp = true;
        Net::Settings().maxBodyBytes = 1;
    }
    eng::Engine engine;
    EXPECT_FALSE(Net::Settings().allowLoopbackHttp);
    EXPECT_EQ(Net::Settings().maxBodyBytes, 4u * 1024u * 1024u);
}

}  // namespace
