// Web requests on libcurl's multi interface. One multi handle per engine run
// (in its NetModule) carries every transfer; the module's Frame-phase
// callback lets libcurl move the transfers along without blocking and
// completes the ones that ended. Each request's easy handle lives exactly as
// long as its Impl, which the WebRequest owns; the Impl takes itself out of
// the multi handle when it goes, so an abandoned transfer simply stops.
#include "engine/net/web_request.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "engine/core/engine.h"
#include "engine/core/printable_line.h"
#include "engine/media/texture.h"

namespace eng {

namespace net_detail {

// curl_global_init must run before other libcurl calls and once per process, while a MultiContext
// is made per engine run; the once_flag lets later runs skip it.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The multi handle of one engine run, shared by its module and its requests
// (a request may outlive the module when the engine ends first).
struct MultiContext {
    // Null when curl_multi_init failed. Start then refuses requests, so `active` stays 0 and the
    // null handle is never driven.
    CURLM* multi = nullptr;
    std::size_t active = 0;  // transfers in the multi handle
    std::size_t live = 0;    // requests not yet released

    MultiContext() {
        GlobalInit();
        multi = curl_multi_init();
    }
    // Runs when the last shared owner lets go. A request holds the context until its own handle is
    // detached, so no easy handle is still attached here.
    ~MultiContext() {
        if (multi) curl_multi_cleanup(multi);
    }
    MultiContext(const MultiContext&) = delete;
    MultiContext& operator=(const MultiContext&) = delete;

    void Pump();
    void CollectFinished();
};

class NetModule final : public EngineModule {
public:
    NetModule() : context(std::make_shared<MultiContext>()) {
        Engine::Current().AddPhaseCallback(Phase::Frame, 50, [this] { context->Pump(); });
    }

    WebSettings settings;
    std::shared_ptr<MultiContext> context;
};

// Creates the module on first use in a run, and with it the Frame callback that drives the
// transfers.
NetModule& CurrentModule() { return Engine::Current().Module<NetModule>(); }

bool IsLoopbackHost(const std::string& host) {
    if (host == "[::1]") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    return false;
}

// Checks the address against the rules; on success `scheme` is "https" or "http".
bool CheckAddress(const std::string& url, const WebSettings& settings, std::string& scheme, std::string& why) {
    CURLU* u = curl_url();
    if (!u) {
        why = "out of memory";
        return false;
    }
    bool ok = false;
    // With flags 0 libcurl neither guesses a missing scheme nor accepts one it does not know, so
    // such addresses end here with its own reason.
    const CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
    if (rc != CURLUE_OK) {
        why = std::string("not a valid address (") + curl_url_strerror(rc) + ")";
    } else {
        char* s = nullptr;
        char* h = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &s, 0);
        curl_url_get(u, CURLUPART_HOST, &h, 0);
        scheme = s ? s : "";
        const std::string host = h ? h : "";
        // Both strings belong to libcurl and were copied above; curl_free accepts null for a part
        // that could not be read.
        curl_free(s);
        curl_free(h);
        if (scheme == "https") {
            ok = true;
        } else if (scheme == "http" && settings.allowLoopbackHttp && IsLoopbackHost(host)) {
            ok = true;
        } else if (scheme == "http" && settings.allowLoopbackHttp) {
            // This wording is for a setup where loopback http is switched on but the host is
            // another one. With the setting off, http gets the same answer as any other scheme.
            why = "plain http is allowed only to a loopback address";
        } else {
            why = "only https addresses are allowed";
        }
    }
    curl_url_cleanup(u);
    return ok;
}

bool IsPng(const std::vector<std::uint8_t>& b) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size test comes first so that memcmp does not read past a short body.
    return b.size() >= 8 && std::memcmp(b.data(), kSignature, 8) == 0;
}

bool IsJpeg(const std::vector<std::uint8_t>& b) {
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// The width and height a PNG's header (its first chunk, IHDR) claims; false
// when the header is not there. stb_image refuses a size past its own bounds
// with no more than "unknown image type", so a picture far over the limit is
// told by its header.
bool PngHeaderSize(const std::vector<std::uint8_t>& b, std::uint32_t& w, std::uint32_t& h) {
    // An 8-byte signature is followed by a 4-byte chunk length, the chunk type at 12, the width at
    // 16 and the height at 20, so 24 bytes are needed before anything is read.
    if (!IsPng(b) || b.size() < 24 || std::memcmp(&b[12], "IHDR", 4) != 0) return false;
    // PNG stores numbers with the high byte first: the bytes 00 00 04 00 give 4 * 256 = 1024 on
    // any machine.
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
               std::uint32_t{b[at + 3]};
    };
    w = be32(16);
    h = be32(20);
    return true;
}

std::string OverSizeLimit(std::uint64_t w, std::uint64_t h, int maxImageSize) {
    return "the picture is " + std::to_string(w) + "x" + std::to_string(h) + " pixels, larger than the limit of " +
           std::to_string(maxImageSize) + " a side";
}

// A picture error as one printable line. stb_image's reason may hold bytes
// of the picture itself (an unknown PNG chunk's type: "<4 bytes> PNG chunk
// not known", cut short at a zero byte), so control characters become spaces,
// other bytes outside ASCII '?', and a reason left empty says the data is
// corrupt.
std::string PictureError(const std::string& reason) {
    std::string text = PrintableLine(reason);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // With an empty reason, "cannot read the picture: " loses its trailing space, ends in a colon
    // and becomes "cannot read the picture: corrupt picture data".
    if (text.empty() || text.back() == ':') text += " corrupt picture data";
    return text;
}

// stb_image may have no reason to give, and a std::string must not be built from a null pointer.
std::string StbReason() {
    const char* reason = stbi_failure_reason();
    return reason ? reason : "";
}

}  // namespace net_detail

using net_detail::MultiContext;

// State of one request, from the address check to the decoded picture. libcurl keeps raw pointers
// to this object and its error buffer while the transfer runs, so it must stay at one address: it
// is not copyable, and moving a WebRequest moves just the pointer to it.
struct WebRequest::Impl {
    Impl(std::shared_ptr<MultiContext> ctx, std::string address, Kind k, WebSettings s)
        : context(std::move(ctx)), url(std::move(address)), kind(k), settings(std::move(s)) {
        ++context->live;
    }
    ~Impl() {
        // libcurl wants an easy handle out of the multi handle before it is cleaned up. The
        // `context` member is destroyed after this body, so the multi handle still exists here.
        Detach();
        if (easy) curl_easy_cleanup(easy);
        if (context->live > 0) --context->live;
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // `text` may quote the address, a redirect target or libcurl's reason,
    // all of which can come from the far end: error() is kept one line.
    void Fail(WebRequestResult r, const std::string& text) {
        // `done` and `result` change together, so a finished request never reports InProgress. The
        // body is left alone; a caller that wants it dropped clears it first.
        done = true;
        result = r;
        error = PrintableLine(text);
    }

    void Start(const std::string& scheme);
    // May be called repeatedly: Complete calls it and the destructor calls it again, and
    // `attached` makes the second call do nothing, so `active` drops once per transfer.
    void Detach() {
        if (!attached) return;
        curl_multi_remove_handle(context->multi, easy);
        attached = false;
        if (context->active > 0) --context->active;
    }
    void Complete(CURLcode code);
    void Decode();

    static std::size_t OnBody(char* bytes, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const std::size_t n = size * count;
        // A body of exactly maxBodyBytes passes. With a limit of 1000 and 900 bytes held, a piece
        // of 100 is taken and one of 101 is refused.
        if (self->body.size() + n > self->settings.maxBodyBytes) {
            // libcurl reports the short return as a plain write error; the flag lets Complete name
            // the size limit instead.
            self->bodyTooLarge = true;
            return 0;  // stops the transfer
        }
        self->body.insert(self->body.end(), reinterpret_cast<std::uint8_t*>(bytes),
                          reinterpret_cast<std::uint8_t*>(bytes) + n);
        return n;
    }
    static std::size_t OnHeader(char* bytes, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const std::size_t n = size * count;
        std::string line(bytes, n);
        // Header lines arrive one per call, and a redirect brings a status line for each answer.
        // Overwriting keeps the last one, which belongs to the final answer.
        if (line.rfind("HTTP/", 0) == 0) {
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
            self->statusLine = line;
        }
        // Returning any other count would make libcurl abort the transfer.
        return n;
    }

    std::shared_ptr<MultiContext> context;
    std::string url;
    Kind kind;
    // A copy taken at the start, so changing Net::Settings() affects later requests and not this
    // one.
    WebSettings settings;

    CURL* easy = nullptr;
    bool attached = false;
    bool done = false;
    WebRequestResult result = WebRequestResult::InProgress;
    long responseCode = 0;
    std::string error;
    std::vector<std::uint8_t> body;
    bool bodyTooLarge = false;
    std::string statusLine;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::unique_ptr<Texture2D> decoded;  // the picture until texture() hands it out
    Ref<Texture2D> texture;
    bool textureMade = false;
};

// Sets up the easy handle and queues it; the transfer itself moves in Pump. A failure here leaves
// the request finished at once, with the handle left for the destructor to free.
void WebRequest::Impl::Start(const std::string& scheme) {
    easy = curl_easy_init();
    if (!easy || !context->multi) {
        Fail(WebRequestResult::ConnectionError, "cannot start a web request (libcurl)");
        return;
    }
    // libcurl takes a timeout of 0 as "use the default", so tiny values are raised to 1 ms: 2.5 s
    // gives 2500, 0.0004 s gives 1. A setting of zero or less leaves the option unset.
    auto ms = [](double seconds) { return static_cast<long>(std::max(1.0, seconds * 1000.0)); };
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, scheme == "http" ? "http" : "https");
    // Stricter than the line above: a request that began on loopback http may be redirected to
    // https but not to http.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // With redirects off, a 3xx answer is final, and since it is below 400 Complete treats it as
    // received. A negative limit is raised to 0 because libcurl reads -1 as unlimited.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, settings.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, settings.maxRedirects)));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, settings.caFile.c_str());
    // Loopback addresses never go through a proxy from the environment.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,::1,localhost");
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    if (settings.connectTimeoutSeconds > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms(settings.connectTimeoutSeconds));
    if (settings.totalTimeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms(settings.totalTimeoutSeconds));
    // Stops early when the server announces too large a size. OnBody does its own count for
    // answers whose length is not known beforehand.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "snakehunt");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    // The way back from the easy handle to this object, read in CollectFinished.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    if (curl_multi_add_handle(context->multi, easy) != CURLM_OK) {
        Fail(WebRequestResult::ConnectionError, "cannot start a web request (libcurl)");
        return;
    }
    attached = true;
    ++context->active;
}

// Turns libcurl's result into the request's own. The order matters: the size limit and the refused
// redirect are told apart before the general transfer error, and the HTTP status counts only once
// the transfer itself succeeded.
void WebRequest::Impl::Complete(CURLcode code) {
    Detach();
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode);
    if (bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        // Swapping the order of clear and shrink_to_fit would keep the memory, as the second call
        // releases what the first emptied.
        body.clear();
        body.shrink_to_fit();
        Fail(WebRequestResult::ConnectionError,
             "the answer is larger than the limit of " + std::to_string(settings.maxBodyBytes) + " bytes");
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
        // Only a redirect can get here: the address itself was checked before the start.
        char* target = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
        if (!target) curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &target);
        Fail(WebRequestResult::ConnectionError,
             "refused redirect to '" + std::string(target ? target : "?") + "': only https addresses are allowed");
    } else if (code != CURLE_OK) {
        // The buffer holds the more detailed message but may be empty for some errors; the generic
        // text for the code then stands in.
        Fail(WebRequestResult::ConnectionError, errorBuffer[0] ? std::string(errorBuffer) : curl_easy_strerror(code));
    } else if (responseCode >= 400) {
        Fail(WebRequestResult::ProtocolError,
             !statusLine.empty() ? statusLine : "HTTP status " + std::to_string(responseCode));
    } else if (kind == Kind::Texture) {
        Decode();
    } else {
        done = true;
        result = WebRequestResult::Success;
    }
}

// Runs inside Pump, so the decoding time falls into the frame in which the transfer ends. The
// encoded bytes stay in `body`.
void WebRequest::Impl::Decode() {
    std::string why;
    decoded = DecodeWebPicture(body, settings.maxImageSize, why);
    if (!decoded) {
        Fail(WebRequestResult::DataProcessingError, why);
        return;
    }
    done = true;
    result = WebRequestResult::Success;
}

// Goes from cheap checks to the costly one: signature, size claimed by the PNG header, size read
// by stb_image, then the full decode. An oversized picture is thus refused before memory for its
// pixels is needed. Returns null with `error` set on failure.
std::unique_ptr<Texture2D> DecodeWebPicture(const std::vector<std::uint8_t>& body, int maxImageSize,
                                            std::string& error) {
    using namespace net_detail;
    if (!IsPng(body) && !IsJpeg(body)) {
        error = "the answer is not a PNG or JPEG picture";
        return nullptr;
    }
    // Compares in 64 bits so that a claimed width of 4294967295 stays large instead of turning
    // negative. A side equal to the limit passes: with 2048, 2048 is accepted and 2049 refused.
    const auto overLimit = [&](std::int64_t side) { return side > std::int64_t{maxImageSize}; };
    std::uint32_t claimedW = 0, claimedH = 0;
    if (PngHeaderSize(body, claimedW, claimedH) && (overLimit(claimedW) || overLimit(claimedH))) {
        error = OverSizeLimit(claimedW, claimedH, maxImageSize);
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(body.data(), static_cast<int>(body.size()), &w, &h, &channels)) {
        error = PictureError("cannot read the picture: " + StbReason());
        return nullptr;
    }
    // Needed besides the header check because a JPEG has no IHDR and reaches this point
    // unmeasured.
    if (overLimit(w) || overLimit(h)) {
        error = OverSizeLimit(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), maxImageSize);
        return nullptr;
    }
    auto picture = std::make_unique<Texture2D>();
    std::string why;
    if (!picture->LoadImage(body, &why)) {
        error = PictureError("cannot decode the picture: " + why);
        return nullptr;
    }
    return picture;
}

void MultiContext::Pump() {
    // Besides saving work, this covers a null multi handle, since `active` rises only after a
    // transfer was added to a real one.
    if (active == 0) return;
    int running = 0;
    curl_multi_perform(multi, &running);
    // Ended transfers are found through libcurl's messages, so `running` is not looked at.
    CollectFinished();
}

void MultiContext::CollectFinished() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;  // msg is gone once the handle is removed
        char* user = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &user);
        // Complete removes the handle from the multi handle while the queue is being read, which
        // libcurl allows between two reads.
        if (user) reinterpret_cast<WebRequest::Impl*>(user)->Complete(code);
    }
}

// ---- WebRequest ----------------------------------------------------------

const char* WebRequestResultName(WebRequestResult result) {
    switch (result) {
        case WebRequestResult::InProgress: return "InProgress";
        case WebRequestResult::Success: return "Success";
        case WebRequestResult::ConnectionError: return "ConnectionError";
        case WebRequestResult::ProtocolError: return "ProtocolError";
        case WebRequestResult::DataProcessingError: return "DataProcessingError";
    }
    // Reached only by a value outside the enumerators, for instance from a cast.
    return "?";
}

// A default-made or moved-from request has no Impl. The accessors allow for that: it counts as
// done with ConnectionError, so a loop waiting for isDone() ends.
WebRequest::WebRequest() = default;
WebRequest::WebRequest(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebRequest::WebRequest(WebRequest&& other) noexcept = default;
WebRequest& WebRequest::operator=(WebRequest&& other) noexcept = default;
WebRequest::~WebRequest() = default;

// Always returns a request. A refused address gives one that is already done with ConnectionError
// and was never handed to libcurl.
WebRequest WebRequest::Get(const std::string& url) {
    net_detail::NetModule& module = net_detail::CurrentModule();
    auto impl = std::make_shared<Impl>(module.context, url, Kind::Text, module.settings);
    std::string scheme, why;
    if (!net_detail::CheckAddress(url, impl->settings, scheme, why))
        impl->Fail(WebRequestResult::ConnectionError, "refused address '" + url + "': " + why);
    else impl->Start(scheme);
    return WebRequest(std::move(impl));
}

WebRequest WebRequest::GetTexture(const std::string& url) {
    WebRequest request = Get(url);
    // Setting the kind after the start is early enough: it is read when the transfer completes,
    // and that happens in a later Pump.
    request.impl_->kind = Kind::Texture;
    return request;
}

const std::string& WebRequest::url() const {
    // Gives the returned reference something lasting to point at when there is no Impl.
    static const std::string none;
    return impl_ ? impl_->url : none;
}
WebRequest::Kind WebRequest::kind() const { return impl_ ? impl_->kind : Kind::Text; }
bool WebRequest::isDone() const { return !impl_ || impl_->done; }
WebRequestResult WebRequest::result() const { return impl_ ? impl_->result : WebRequestResult::ConnectionError; }
long WebRequest::responseCode() const { return impl_ ? impl_->responseCode : 0; }
const std::string& WebRequest::error() const {
    static const std::string none;
    return impl_ ? impl_->error : none;
}
const std::vector<std::uint8_t>& WebRequest::data() const {
    static const std::vector<std::uint8_t> none;
    return impl_ ? impl_->body : none;
}
std::string WebRequest::text() const {
    const auto& b = data();
    // Copies the bytes as they came, with no character set conversion, on each call.
    return std::string(b.begin(), b.end());
}

// Makes the engine asset on the first call after success and returns the same one later. Success
// with kind Texture implies that Decode filled `decoded`, so it can be used here without a null
// check.
Texture2D* WebRequest::texture() {
    if (!impl_ || impl_->kind != Kind::Texture || impl_->result != WebRequestResult::Success) return nullptr;
    if (impl_->textureMade) return impl_->texture.get();
    impl_->textureMade = true;
    Texture2D* t = Engine::Current().CreateAsset<Texture2D>();
    t->SetName(impl_->url);
    t->SetPixels(impl_->decoded->width(), impl_->decoded->height(), impl_->decoded->pixels());
    // The pixels now live in the asset, so the decoded copy is released; `textureMade` keeps later
    // calls from reaching for it.
    impl_->decoded.reset();
    impl_->texture.Reset(t);
    return t;
}

WaitUntil WebRequest::Wait() const {
    // A weak pointer, so that waiting does not keep an abandoned transfer alive. When the request
    // is gone, lock() gives null and the wait ends.
    std::weak_ptr<Impl> weak = impl_;
    return WaitUntil{[weak] {
        const auto impl = weak.lock();
        return !impl || impl->done;
    }};
}

// ---- Net -------------------------------------------------------------------

WebSettings& Net::Settings() { return net_detail::CurrentModule().settings; }

std::size_t Net::activeTransfers() { return net_detail::CurrentModule().context->active; }

// Also counts requests that are finished or were refused, as long as their Impl exists, so it can
// be above activeTransfers().
std::size_t Net::liveRequests() { return net_detail::CurrentModule().context->live; }

// Blocks until no transfer is left or the time is up. It pumps before looking at the clock, so 0
// seconds still gives one pass; false leaves the rest running for the Frame callback.
bool Net::FinishTransfers(double seconds) {
    MultiContext& context = *net_detail::CurrentModule().context;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        context.Pump();
        if (context.active == 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Sleeps until a socket is ready, for at most 10 ms, which avoids a busy loop and bounds
        // how far the wait itself can overrun the deadline.
        curl_multi_poll(context.multi, nullptr, 0, 10, nullptr);
    }
}

}  // namespace eng
