/*
 * Runs two endless picture routines, one fed by a web service and one by a list of sprites. Both
 * refuse a non-finite pause, take a private cancel state from Start(), then loop: pause, check the
 * state, obtain a picture, call onGet, check again. Cancelling is polled, so it takes effect at
 * the next check and does not interrupt a pause or a request. Each routine shares ownership of
 * what it needs from its starter, and the local one also looks its controller up again in each
 * cycle.
 */
#include "monetization/random_user.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>

#include "engine/core/log.h"
#include "engine/core/printable_line.h"
#include "engine/net/web_request.h"

ENG_REGISTER_COMPONENT(tev::TevLocalRandomUserController, "TevLocalRandomUserController");

namespace tev {

// ---- cancel states ---------------------------------------------------------

namespace detail {

// flag_ is only what the property reports; a routine watches its own bool, so cancelling has to
// write to each state as well.
void TevRoutineCancellation::SetFlag(bool value) {
    flag_ = value;
    if (!value) return;
    for (const auto& weak : running_) {
        // lock() gives null once a routine has ended and released its state; such entries are
        // skipped here and dropped by the next Start().
        if (auto state = weak.lock()) *state = true;
    }
}

// The list holds weak pointers, so the routine alone keeps its state alive. Older states are left
// as they are: cancel A, then start B, and flag_ is false while A's state stays true and B's is
// false.
std::shared_ptr<const bool> TevRoutineCancellation::Start() {
    flag_ = false;
    std::erase_if(running_, [](const std::weak_ptr<bool>& w) { return w.expired(); });
    auto state = std::make_shared<bool>(false);
    running_.push_back(state);
    return state;
}

}  // namespace detail

namespace {

// The pause before every cycle but the first; -1 means none.
bool PausesBetweenCycles(float waitSeconds) { return waitSeconds != -1.0f; }

bool IsHttpsAddress(const std::string& url) {
    static const std::string kScheme = "https://";
    if (url.size() <= kScheme.size()) return false;
    // Without the cast, a negative char passed to std::tolower would be undefined behaviour.
    return std::equal(kScheme.begin(), kScheme.end(), url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// An address from outside, shortened and made one printable line for a message.
std::string Quoted(const std::string& text) { return "'" + eng::PrintablePrefix(text, 200) + "'"; }

// A pause that is not a number never ends, nor does an infinite one: such a
// wait is refused before the first cycle, with one line.
bool RefusesWait(float waitSeconds, const char* source, const eng::Object* context = nullptr) {
    if (std::isfinite(waitSeconds)) return false;
    eng::Log::Error(std::string(source) +
                        ": waitSeconds must be a finite number of seconds (or -1 for no pause), got " +
                        std::to_string(waitSeconds) + "; the routine does not start",
                    context);
    return true;
}

}  // namespace

// `address` is written only on success and `why` only on failure, so the caller must look at the
// result first.
bool ReadRandomUserPictureAddress(const std::string& body, std::string& address, std::string& why) {
    // The last argument turns parse exceptions off; bad input comes back as a discarded value
    // instead.
    TevJsonValue json = TevJsonValue::parse(body, nullptr, false);
    if (json.is_discarded()) {
        why = "the answer is not valid JSON";
        return false;
    }
    TevRandomUserApiResponse response;
    try {
        json.get_to(response);
    } catch (const std::exception& e) {
        why = std::string("the answer does not have the expected shape: ") + e.what();
        return false;
    }
    if (response.results.empty()) {
        why = "the answer has no user in 'results'";
        return false;
    }
    // The filled record cannot tell a missing picture from an empty one, so the raw JSON is asked.
    // Indexing [0] is valid because `results` was just found not to be empty. An empty `large`
    // passes here and is refused later by the https check.
    if (!json["results"][0].contains("picture")) {
        why = "the answer's first user has no 'picture'";
        return false;
    }
    address = response.results.front().picture.large;
    return true;
}

// ---- web client --------------------------------------------------------------

struct TevRandomUserApiRestClient::State {
    detail::TevRoutineCancellation cancellation;
    // Read anew for every request, so a changed address reaches a running routine at its next
    // cycle.
    std::string serviceUrl = TevRandomUserApiRestClient::Url;
};

namespace {

// A free function taking its arguments by value: the coroutine frame then owns them, where a
// member function would keep a `this` that may be gone after a suspension.
eng::Routine RunWebClient(std::shared_ptr<TevRandomUserApiRestClient::State> state,
                          TevRandomUserApiRestClient::OnGet onGet, TevRandomUserApiRestClient::OnError onError,
                          float waitSeconds) {
    // Refused before Start(), so a bad pause leaves the cancel flag as it was.
    if (RefusesWait(waitSeconds, "TevRandomUserApiRestClient")) co_return;
    const std::shared_ptr<const bool> cancelled = state->cancellation.Start();
    for (bool first = true;; first = false) {
        // `continue` also sets `first` to false, so failures are paced like successes: with 0.25,
        // a failed first request is followed by the next one after a quarter second.
        if (!first && PausesBetweenCycles(waitSeconds)) co_await eng::WaitSeconds{waitSeconds};
        if (*cancelled) co_return;

        std::string pictureAddress;
        {
            eng::WebRequest answer = eng::WebRequest::Get(state->serviceUrl);
            co_await answer.Wait();
            if (answer.result() != eng::WebRequestResult::Success) {
                if (onError) onError(answer.error());
                continue;
            }
            std::string why;
            if (!ReadRandomUserPictureAddress(answer.text(), pictureAddress, why)) {
                eng::Log::Error("TevRandomUserApiRestClient: " + why + " (" + Quoted(state->serviceUrl) + ")");
                co_return;
            }
        }  // the answer's request is released here

        // The address comes from the remote answer: only https is fetched.
        if (!IsHttpsAddress(pictureAddress)) {
            if (onError)
                onError("refused picture address " + Quoted(pictureAddress) + ": only https addresses are allowed");
            continue;
        }
        eng::WebRequest picture = eng::WebRequest::GetTexture(pictureAddress);
        co_await picture.Wait();
        if (picture.result() != eng::WebRequestResult::Success) {
            if (onError) onError(picture.error());
            continue;
        }
        // The property may have been set during either request; the texture is then not asked for
        // and onGet is not called.
        if (*cancelled) co_return;
        if (onGet) onGet(picture.texture());
        // onGet may itself cancel; checking here ends the routine at once instead of after another
        // pause.
        if (*cancelled) co_return;
    }
}

}  // namespace

TevRandomUserApiRestClient::TevRandomUserApiRestClient() : state_(std::make_shared<State>()) {}

bool TevRandomUserApiRestClient::IsGetRandomUserPictureRoutineCancelled() const { return state_->cancellation.Flag(); }

void TevRandomUserApiRestClient::SetIsGetRandomUserPictureRoutineCancelled(bool value) {
    state_->cancellation.SetFlag(value);
}

const std::string& TevRandomUserApiRestClient::ServiceUrl() const { return state_->serviceUrl; }

void TevRandomUserApiRestClient::SetServiceUrl(std::string url) { state_->serviceUrl = std::move(url); }

eng::Routine TevRandomUserApiRestClient::GetRandomUserPictureRoutine(OnGet onGet, OnError onError, float waitSeconds) {
    return RunWebClient(state_, std::move(onGet), std::move(onError), waitSeconds);
}

// ---- local controller --------------------------------------------------------

namespace {

// One generator for all controllers, created and seeded at the first call.
std::mt19937& PickGenerator() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

eng::Routine RunLocalController(eng::Ref<TevLocalRandomUserController> controller,
                                std::shared_ptr<detail::TevRoutineCancellation> cancellation,
                                TevLocalRandomUserController::OnGet onGet, float waitSeconds) {
    if (RefusesWait(waitSeconds, "TevLocalRandomUserController", controller.get())) co_return;
    const std::shared_ptr<const bool> cancelled = cancellation->Start();
    for (bool first = true;; first = false) {
        if (!first) {
            // Nothing to wait for with -1, but the frame must go on between cycles.
            if (PausesBetweenCycles(waitSeconds)) co_await eng::WaitSeconds{waitSeconds};
            else co_await eng::NextFrame{};
        }
        if (*cancelled) co_return;
        // Fetched again after each suspension, because the controller may have been destroyed
        // meanwhile.
        TevLocalRandomUserController* self = controller.get();
        if (!self) co_return;
        // Checked in each cycle since the list can change between cycles; with an empty one,
        // size() - 1 below would wrap to a huge index.
        if (self->avatars.empty()) {
            eng::Log::Error("TevLocalRandomUserController: 'avatars' is empty, there is no picture to pick", self);
            co_return;
        }
        // Both bounds are inclusive: three avatars give 0 to 2.
        std::uniform_int_distribution<std::size_t> index(0, self->avatars.size() - 1);
        eng::Sprite* sprite = self->avatars[index(PickGenerator())].get();
        if (onGet) onGet(sprite);
        // `self` is not used after onGet, which may destroy the controller; the cancel state
        // belongs to this routine and stays valid.
        if (*cancelled) co_return;
    }
}

}  // namespace

// The same signature as the web controller's, which keeps onError.
// NOLINTNEXTLINE(performance-unnecessary-value-param): unused here
eng::Routine TevLocalRandomUserController::GetRandomUserPictureRoutine(OnGet onGet, OnError /*onError*/,
                                                                       float waitSeconds) {
    return RunLocalController(eng::Ref<TevLocalRandomUserController>(this), cancellation_, std::move(onGet),
                              waitSeconds);
}

// Affects the picks of every controller. The standard leaves the distribution's algorithm open, so
// a seed may give other picks with another standard library.
void TevLocalRandomUserController::SeedPicks(std::uint32_t seed) { PickGenerator().seed(seed); }

}  // namespace tev
