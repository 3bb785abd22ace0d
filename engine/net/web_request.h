// Web requests: an HTTPS GET of a text or of a picture, running in the
// background of the frame loop, awaited from a timed routine.
//
//   eng::Routine Fetch() {
//       eng::WebRequest request = eng::WebRequest::Get("https://example.org/api");
//       co_await request.Wait();                    // the frame goes on meanwhile
//       if (request.result() != eng::WebRequestResult::Success) {
//           eng::Log::Error(request.error());
//           co_return;                              // the request is released here
//       }
//       Use(request.text());
//   }
//
// Transfers run on libcurl's multi interface, driven once per frame in
// Phase::Frame (order 50) of the current engine, so nothing blocks: a request
// made in a frame is sent in that frame's Frame phase, and a routine waiting
// on it resumes in a later frame's routine phase, never in the frame in which
// it started waiting.
//
// Rules every request follows (eng::Net::Settings() holds the numbers):
//   - https only: the certificate and the host name are checked against the
//     system's trusted authorities, or against `caFile` when set. Plain http
//     is refused, unless `allowLoopbackHttp` is set and the host is a literal
//     loopback address (127.x.x.x or [::1]; tests). Redirects are followed up
//     to `maxRedirects`, to https addresses only.
//   - the body may be at most `maxBodyBytes`; a longer one stops the download.
//   - `connectTimeoutSeconds` to connect, `totalTimeoutSeconds` for the whole.
//   - a picture request accepts PNG and JPEG only, at most `maxImageSize`
//     pixels wide and high, decoded with stb_image.
// Every refusal and failure completes the request with a result other than
// Success and a one-line error() that says what went wrong. A refused address
// is never contacted.
//
// A WebRequest owns its transfer: destroying (or moving over) it stops a
// transfer still running and releases every handle, on every path. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace eng {

class Texture2D;

enum class WebRequestResult {
    InProgress,           // not finished yet
    Success,              // a 2xx/3xx answer that passed every check
    ConnectionError,      // refused address, no connection, TLS failure, timeout, body too large
    ProtocolError,        // the server answered with an HTTP status of 400 or more
    DataProcessingError,  // a picture request whose body is not an acceptable image
};

const char* WebRequestResultName(WebRequestResult result);

// Limits and trust for the requests of one engine run. Read when a request
// is made; later changes affect later requests only.
struct WebSettings {
    std::size_t maxBodyBytes = 4u * 1024u * 1024u;
    int maxImageSize = 2048;  // largest width and height of a picture, pixels
    double connectTimeoutSeconds = 10.0;
    double totalTimeoutSeconds = 30.0;
    int maxRedirects = 5;
    // A PEM file of the authorities to trust instead of the system's ("" for the system's).
    std::string caFile;
    // Tests: let plain http through to a literal loopback address.
    bool allowLoopbackHttp = false;
};

class WebRequest {
public:
    enum class Kind { Text, Texture };

    // A GET whose body is read as text (text(), data()).
    static WebRequest Get(const std::string& url);
    // A GET of a PNG or JPEG picture (texture()).
    static WebRequest GetTexture(const std::string& url);

    // An empty request: done, with result ConnectionError and no address.
    WebRequest();
    WebRequest(WebRequest&& other) noexcept;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    const std::string& url() const;
    Kind kind() const;
    bool isDone() const;
    WebRequestResult result() const;
    // The HTTP status of the last answer, 0 when none came.
    long responseCode() const;
    // "" while running and on success; otherwise one line saying what failed
    // ("HTTP/1.1 404 Not Found", "refused address 'http://...': ...").
    const std::string& error() const;
    // The body as received (also on a ProtocolError), capped at maxBodyBytes.
    const std::vector<std::uint8_t>& data() const;
    std::string text() const;

    // A picture request that succeeded: a new texture of the current engine
    // run holding the picture (bottom row first, like every texture), made on
    // the first call; the same one on later calls. It belongs to the caller:
    // eng::Object::Destroy frees it. Null for any other request.
    Texture2D* texture();

    // Awaitable from a routine: resumes in the first routine phase in which
    // the request is done.
    WaitUntil Wait() const;

    struct Impl;

private:
    explicit WebRequest(std::shared_ptr<Impl> impl);

    std::shared_ptr<Impl> impl_;
};

// The checks and the decoding of a picture request's body, as done when it
// completes: a PNG or JPEG at most `maxImageSize` pixels wide and high gives
// the picture (bottom row first); anything else gives null with `error` set to
// the request's one-line error ("the answer is not a PNG or JPEG picture",
// ...). Needs no engine run and no network.
std::unique_ptr<Texture2D> DecodeWebPicture(const std::vector<std::uint8_t>& body, int maxImageSize,
                                            std::string& error);

class Net {
public:
    // The settings of the current engine run (defaults in a new run).
    static WebSettings& Settings();
    // Transfers of the current run that are still in flight.
    static std::size_t activeTransfers();
    // Requests of the current run not yet released (in flight or finished).
    static std::size_t liveRequests();
    // Drives the transfers, blocking, until none is in flight or `seconds`
    // of real time have passed; true when none is left. For tests and tools
    // that need a transfer finished before the next frame; the frame loop
    // never calls it.
    static bool FinishTransfers(double seconds);
};

}  // namespace eng
