// Two interchangeable sources of pictures of made-up users (avatars), each
// handing out one picture per cycle, with a pause between cycles, until the
// caller cancels:
//
//   TevRandomUserApiRestClient     asks a web service (GET <ServiceUrl>, by
//                                  default Url) for a random user, then downloads
//                                  that user's large picture as a texture
//   TevLocalRandomUserController   picks a random sprite from its `avatars`
//
//   tev::TevRandomUserApiRestClient client;
//   component.StartRoutine(client.GetRandomUserPictureRoutine(
//       [](eng::Texture2D* picture) { ... },             // the caller's texture
//       [](const std::string& error) { ... }));          // optional
//   client.SetIsGetRandomUserPictureRoutineCancelled(true);   // stops it
//
// Pacing: the first cycle runs at once; before each later one the routine
// waits `waitSeconds` of game time (0 still waits for the next frame), or not
// at all when it is exactly -1 (the local controller then waits one frame, so
// it never runs two cycles in a frame). Each cycle starts with a cancel check.
// A `waitSeconds` that is not finite (NaN, infinite) is refused: the routine
// ends at once with one error line, before its first cycle.
//
// Cancelling: each started routine has its own cancel state. Setting
// IsGetRandomUserPictureRoutineCancelled to true cancels every routine of the
// object that is running then; starting a routine sets the property back to
// false without reviving a routine cancelled earlier.
//
// The web client's cycle: GET the service; a transport or HTTP failure goes
// to onError with the request's error text, and the next cycle follows (a
// failing service gets one call per cycle until cancelled). An answer that is
// not JSON, has no user in `results` or a first user without `picture` ends
// the routine with an error line in the engine's log and no callback. The
// picture address must be https: another goes to onError without being
// contacted, quoted as one printable line (control characters become
// spaces, bytes outside ASCII '?', at most 200 characters). A picture that fails (transport, HTTP, size, not PNG or
// JPEG) goes to onError. Then onGet gets the texture, unless the routine was cancelled meanwhile. Every request is
// released on every path; see engine/net for the limits. The routine keeps the client's state alive, so the client may
// go first.
//
// The local controller's picks come from one generator per process, seeded
// once from the system's random source (SeedPicks for tests); an empty list
// ends the routine with an error line. onError is accepted and never called.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/data/registry.h"
#include "engine/media/texture.h"
#include "foundation/json_record.h"

namespace tev {

// The part of the web service's answer that is read: {"results": [{"picture":
// {"large": "<address>"}}, ...]}; every other member is ignored.
struct TevRandomUserPicture {
    std::string large;
};
TEV_JSON_RECORD(TevRandomUserPicture, large)

struct TevRandomUser {
    TevRandomUserPicture picture;
};
TEV_JSON_RECORD(TevRandomUser, picture)

struct TevRandomUserApiResponse {
    std::vector<TevRandomUser> results;
};
TEV_JSON_RECORD(TevRandomUserApiResponse, results)

// The large picture's address of the first user of a web service answer;
// false with `why` ("the answer is not valid JSON", "the answer has no user in
// 'results'", ...) when the answer is not JSON, has no user or a first user
// without `picture`. What the web client's routine reads from each answer.
bool ReadRandomUserPictureAddress(const std::string& body, std::string& address, std::string& why);

namespace detail {

// The cancel states of the routines started from one object.
class TevRoutineCancellation {
public:
    bool Flag() const { return flag_; }
    // true cancels every routine running now; false only clears the flag.
    void SetFlag(bool value);
    // A new routine: clears the flag and hands out the routine's own state.
    std::shared_ptr<const bool> Start();

private:
    bool flag_ = false;
    std::vector<std::weak_ptr<bool>> running_;
};

}  // namespace detail

class TevRandomUserApiRestClient {
public:
    // The web service's endpoint: answers GET with the JSON shape above.
    static constexpr const char* Url = "https://randomuser.me/api";

    using OnGet = std::function<void(eng::Texture2D*)>;
    using OnError = std::function<void(const std::string&)>;

    TevRandomUserApiRestClient();

    bool IsGetRandomUserPictureRoutineCancelled() const;
    void SetIsGetRandomUserPictureRoutineCancelled(bool value);

    // The address asked (a setting; Url unless changed). It must be https.
    const std::string& ServiceUrl() const;
    void SetServiceUrl(std::string url);

    // A routine for a component to run. `onGet` receives a new texture of the
    // current engine run, which belongs to it (eng::Object::Destroy frees it).
    eng::Routine GetRandomUserPictureRoutine(OnGet onGet, OnError onError = nullptr, float waitSeconds = 0.25f);

    struct State;

private:
    std::shared_ptr<State> state_;
};

class TevLocalRandomUserController : public eng::Component {
public:
    using OnGet = std::function<void(eng::Sprite*)>;
    using OnError = std::function<void(const std::string&)>;

    bool IsGetRandomUserPictureRoutineCancelled() const { return cancellation_->Flag(); }
    void SetIsGetRandomUserPictureRoutineCancelled(bool value) { cancellation_->SetFlag(value); }

    // A routine for a component to run (it ends when this controller is gone).
    eng::Routine GetRandomUserPictureRoutine(OnGet onGet, OnError onError = nullptr, float waitSeconds = 0.25f);

    // Restarts the process's pick generator from `seed` (tests).
    static void SeedPicks(std::uint32_t seed);

    // Editor setting: the sprites to pick from.
    std::vector<eng::Ref<eng::Sprite>> avatars;

    std::string TypeName() const override { return "tev::TevLocalRandomUserController"; }
    static void Bind(eng::TypeBinder<TevLocalRandomUserController>& b) {
        b.Field("avatars", &TevLocalRandomUserController::avatars);
    }

private:
    std::shared_ptr<detail::TevRoutineCancellation> cancellation_ = std::make_shared<detail::TevRoutineCancellation>();
};

}  // namespace tev
