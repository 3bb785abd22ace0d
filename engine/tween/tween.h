// Tweens: a property driven from its start value to an end value over a
// duration, along an easing curve; and sequences of tweens.
//
//   eng::TweenAlpha(group, 0.0f, 0.25f)
//       .SetUpdate(true)                   // independent of the time scale
//       .OnComplete([this] { ... });
//   eng::Sequence s = eng::Sequence::Create();
//   s.Append(eng::TweenAlpha(group, 0.0f, 0.5f)).Append(eng::TweenAlpha(group, 1.0f, 0.5f));
//
// Rules:
//   - A new tween plays at once. It advances in the Tween phase of the
//     current engine (order 100), from the frame after the one in which it
//     was made (or restarted), by the frame's game time, or by unscaled time
//     after SetUpdate(true). After k frames of dt it has run k * dt seconds.
//   - The start value is read when the tween starts, that is at its first
//     advance past its delay, not when it is made. Several tweens on one
//     property run side by side in the order made.
//   - The default ease is OutQuad (Linear for sequences).
//   - At the end the property holds the end value, the tween is complete and
//     its OnComplete callback runs once. A completed tween can be played
//     again with Restart; a killed one cannot.
//   - Kill(false) stops the tween where it is, with no callback.
//     Kill(true) first brings it to its end value (a sequence: every step to
//     its end, in order) and runs the completion callbacks; a Restart called
//     from those callbacks does nothing, since the tween is already killed.
//   - A tween whose target object (the transform, canvas group, label,
//     material... it drives) has been torn down is killed silently: nothing
//     is read or written and no callback runs. A sequence is killed likewise
//     when the target of any of its tweens is gone.
//   - An exception from a setter or callback is logged and kills the tween.
//
// Handles share the tween: copies refer to the same one; an empty handle
// (default made) ignores every call. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/tween/ease.h"

namespace eng {

class Transform;

namespace detail {

// What a tween drives: reads the start value once and writes eased values.
struct TweenTrack {
    virtual ~TweenTrack() = default;
    virtual void Capture() = 0;
    virtual void Apply(float eased) = 0;
    // "From": the given end becomes the start (written at once) and the
    // current value becomes the end.
    virtual void MakeFrom() {}
};

struct TweenCore;
using TweenCorePtr = std::shared_ptr<TweenCore>;

struct TweenCore {
    // settings
    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    std::shared_ptr<eng::detail::Liveness> targetLife;  // null: no target
    std::unique_ptr<TweenTrack> track;                  // null for sequences
    std::function<void()> onComplete;

    // sequences
    struct Item {
        double at = 0.0;
        TweenCorePtr tween;              // a step, or
        std::function<void()> callback;  // a callback at `at`
        bool fired = false;
    };
    bool isSequence = false;
    std::vector<Item> items;  // ordered by `at`, then by the order added
    double lastAt = 0.0;      // where the last added step starts (for Join)
    double length = 0.0;      // a sequence's duration

    // state
    double elapsed = 0.0;
    bool started = false, playing = true, completed = false, killed = false;
    bool finishing = false;  // inside Kill(true)
    bool nested = false;     // a step of a sequence
    bool listed = false;     // in its engine's tween list
    long long holdFrame = -1;

    double Length() const { return isSequence ? length : duration; }
    double Total() const { return delay + Length(); }
    bool TargetsAlive() const;
    // Moves to `position` seconds from the start (delay included); true at the end.
    bool Goto(double position);
    void Rewind();
    void ResetForReplay();
    void KillTree();
    void AddItem(Item item);
};

// Registers a new tween with the current engine.
TweenCorePtr NewTween(std::unique_ptr<TweenTrack> track, const Object* target, float duration);

inline float LerpValue(float a, float b, float t) { return a + (b - a) * t; }
inline Vector2 LerpValue(const Vector2& a, const Vector2& b, float t) { return Vector2::LerpUnclamped(a, b, t); }
inline Vector3 LerpValue(const Vector3& a, const Vector3& b, float t) { return Vector3::LerpUnclamped(a, b, t); }
inline Vector4 LerpValue(const Vector4& a, const Vector4& b, float t) { return Vector4::LerpUnclamped(a, b, t); }
inline Color LerpValue(const Color& a, const Color& b, float t) { return Color::LerpUnclamped(a, b, t); }
inline Quaternion LerpValue(const Quaternion& a, const Quaternion& b, float t) {
    return Quaternion::SlerpUnclamped(a, b, t);
}

template <class V>
struct PropertyTrack final : TweenTrack {
    std::function<V()> get;
    std::function<void(const V&)> set;
    V start{}, end{};
    bool fixedStart = false;

    void Capture() override {
        if (!fixedStart) start = get();
    }
    void Apply(float eased) override { set(LerpValue(start, end, eased)); }
    void MakeFrom() override {
        V current = get();
        start = end;
        end = current;
        fixedStart = true;
        set(start);
    }
};

template <class T>
const Object* AsObject(const T* p) {
    if constexpr (std::is_base_of_v<Object, T>) return p;
    else return nullptr;
}

}  // namespace detail

class Tween {
public:
    Tween() = default;
    explicit Tween(detail::TweenCorePtr core) : core_(std::move(core)) {}

    explicit operator bool() const { return core_ != nullptr; }

    // Settings; set them before the tween starts (and before adding it to a
    // sequence, whose timing is fixed when the step is added).
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // True: advance by unscaled time, independent of the time scale.
    Tween& SetUpdate(bool independentOfTimeScale);
    // Replaces the completion callback.
    Tween& OnComplete(std::function<void()> callback);
    // Swaps the ends: the property jumps to the given end value now and
    // tweens back to the value it had. No effect once started.
    Tween& From();

    // Resumes a paused tween (no effect on completed or killed ones).
    void Play();
    void Pause();
    // Plays again from the start value (the one read at the first start),
    // also after completion. No effect on a killed tween or a sequence step.
    void Restart();
    void Kill(bool complete = false);

    // Not killed and not complete.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Duration without the delay (a sequence: its whole length).
    float Duration() const;

    const detail::TweenCorePtr& core() const { return core_; }

protected:
    detail::TweenCorePtr core_;
};

// Steps placed on a timeline. The sequence owns its steps: once added, a
// tween is driven only by the sequence (its own Play, Pause and Restart do
// nothing; Kill removes it from the sequence's run). A tween can be in one
// sequence only, and must not have started.
class Sequence : public Tween {
public:
    Sequence() = default;
    static Sequence Create();

    // At the end of the timeline.
    Sequence& Append(const Tween& tween);
    // At the start of the last added step.
    Sequence& Join(const Tween& tween);
    // At `atSeconds` from the start of the sequence.
    Sequence& Insert(float atSeconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);

private:
    Sequence& Add(double at, const Tween& tween, bool setLast);
};

namespace Tweens {

// Tweens the value that `getter` reads and `setter` writes to `end`.
// `target` (may be null) is the object whose liveness guards the tween.
// Value types: float, Vector2, Vector3, Vector4, Color, Quaternion.
template <class Getter, class Setter>
Tween To(const Object* target, Getter getter, Setter setter, std::decay_t<std::invoke_result_t<Getter&>> end,
         float duration) {
    using V = std::decay_t<std::invoke_result_t<Getter&>>;
    auto track = std::make_unique<detail::PropertyTrack<V>>();
    track->get = std::move(getter);
    track->set = [s = std::move(setter)](const V& v) mutable { s(v); };
    track->end = end;
    return Tween(detail::NewTween(std::move(track), target, duration));
}

// Kills every running tween (paused ones included; not sequence steps) whose
// target is `target`. Returns how many were killed.
int KillTarget(const Object* target, bool complete = false);
// Tweens running in the current engine (sequence steps not counted).
int ActiveCount();

}  // namespace Tweens

// Transform tweens (world position, position height, local position, local
// scale, world rotation).
Tween TweenPosition(Transform& transform, const Vector3& end, float duration);
Tween TweenPositionY(Transform& transform, float endY, float duration);
Tween TweenLocalPosition(Transform& transform, const Vector3& end, float duration);
Tween TweenScale(Transform& transform, const Vector3& end, float duration);
Tween TweenRotation(Transform& transform, const Quaternion& end, float duration);

// Punches the local scale by `punch` and lets it swing back to where it
// started: out to start + punch, then `vibrato` - 1 swings of decreasing
// size (each scaled by `elasticity`, 0 = no swing past the start), ending
// exactly at the start. Vibrato 0 or 1 is one push out and back.
Tween PunchScale(Transform& transform, const Vector3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
// The punch curve: the share of the punch at progress t in [0, 1].
float PunchAmplitude(float t, int vibrato, float elasticity);

// Alpha of any target with alpha() and SetAlpha(float) (canvas groups...).
template <class T>
Tween TweenAlpha(T& target, float end, float duration) {
    T* p = &target;
    return Tweens::To(
        detail::AsObject(p), [p] { return static_cast<float>(p->alpha()); }, [p](float a) { p->SetAlpha(a); }, end,
        duration);
}

// Colour of any target with color() and SetColor(Color) (labels, images,
// materials...).
template <class T>
Tween TweenColor(T& target, const Color& end, float duration) {
    T* p = &target;
    return Tweens::To(
        detail::AsObject(p), [p] { return static_cast<Color>(p->color()); }, [p](const Color& c) { p->SetColor(c); },
        end, duration);
}

}  // namespace eng
