/*
 * Advances values over time from one list of tween cores per engine. A Tween or Sequence handle
 * shares its core with that list; a callback in the Tween phase adds the frame time to each
 * running core and calls Goto, which applies eased progress to a track or moves the steps of a
 * sequence. A core added to a sequence is marked nested and from then on is driven by its parent.
 * Killed, completed and nested cores are skipped at once but removed only at the end of an update,
 * so callbacks can start or kill tweens during the walk.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace eng {

namespace {

// Allowance for rounding in times summed from float frame times.
constexpr double kSlack = 1e-5;

// The running tweens of one engine.
class TweenModule final : public EngineModule {
public:
    ~TweenModule() override {
        // Handles that outlive the engine read as killed.
        for (auto& c : tweens_) c->KillTree();
    }

    void Add(const detail::TweenCorePtr& core) {
        // Restart reads this flag to avoid adding a core that is still in the list a second time.
        core->listed = true;
        tweens_.push_back(core);
    }

    void Update() {
        const Engine::TimeState& time = Engine::Current().time();
        // Tweens added by callbacks land behind this count and wait for the next update. The loop
        // uses indexes because such an addition may reallocate the vector.
        const std::size_t count = tweens_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // A copy, not a reference, for the same reason: it stays valid and keeps the core
            // alive while callbacks run.
            detail::TweenCorePtr c = tweens_[i];
            if (c->killed || c->nested || c->completed) continue;
            // Checked before the pause test, so a paused tween whose target is gone is killed as
            // well.
            if (!c->TargetsAlive()) {
                c->KillTree();
                continue;
            }
            // A tween made or restarted in frame 10 first moves in frame 11, so it does not
            // consume the time of a frame that was already under way.
            if (!c->playing || c->holdFrame == time.frameCount) continue;
            c->elapsed += c->unscaled ? time.unscaledDeltaTime : time.deltaTime;
            bool done = false;
            try {
                done = c->Goto(c->elapsed);
            } catch (...) {
                // Callbacks and steps inside a sequence run within Goto, so an exception from one
                // of them kills the whole sequence; the other tweens carry on.
                LogCurrentException("a tween");
                c->KillTree();
                continue;
            }
            if (!done || c->killed) continue;
            // Set before the callback, so that a Restart made there can clear it again and the
            // core survives the removal below. An exception from this callback is only logged, and
            // the tween stays completed.
            c->completed = true;
            c->playing = false;
            if (c->onComplete) {
                try {
                    c->onComplete();
                } catch (...) {
                    LogCurrentException("a tween's completion callback");
                }
            }
        }
        std::erase_if(tweens_, [](const detail::TweenCorePtr& c) {
            const bool drop = c->killed || c->nested || c->completed;
            if (drop) c->listed = false;
            return drop;
        });
    }

    const std::vector<detail::TweenCorePtr>& tweens() const { return tweens_; }
    bool registered = false;

private:
    std::vector<detail::TweenCorePtr> tweens_;
};

TweenModule& CurrentModule() {
    Engine& engine = Engine::Current();
    TweenModule& module = engine.Module<TweenModule>();
    // The first use in an engine hooks the update into the frame, once per module.
    if (!module.registered) {
        module.registered = true;
        TweenModule* m = &module;
        engine.AddPhaseCallback(Phase::Tween, 100, [m] { m->Update(); });
    }
    return module;
}

// Looks the module up without making one, so queries can answer 0 when no engine or no tween
// exists.
TweenModule* CurrentModuleOrNull() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->FindModule<TweenModule>() : nullptr;
}

long long CurrentFrame() { return Engine::Current().time().frameCount; }

// Unlike the update, this lets an exception through: for a step it reaches the handler around
// Goto, for Kill it reaches the caller.
void Finish(detail::TweenCore& c) {
    c.completed = true;
    c.playing = false;
    if (c.onComplete) c.onComplete();
}

}  // namespace

// ---- the tween core -------------------------------------------------------

namespace detail {

// A core without a target counts as alive. A sequence needs the targets of all its steps that are
// not killed, including steps that have already finished, so one destroyed object ends it.
bool TweenCore::TargetsAlive() const {
    if (targetLife && !targetLife->object) return false;
    for (const Item& item : items) {
        if (item.tween && !item.tween->killed && !item.tween->TargetsAlive()) return false;
    }
    return true;
}

// Moves to an absolute position, delay included, and returns whether the end was reached. The
// caller then runs this core's own completion. During the delay nothing is touched, so the start
// value is read only when the delay is over.
bool TweenCore::Goto(double position) {
    const double p = position - delay;
    if (p < 0.0) return false;
    // Summed frame times can fall just short, so a length of 1 ends from 0.99999 on. A zero length
    // ends at once, which keeps the divisions below from being reached with zero.
    const bool end = p >= Length() - kSlack;
    if (!isSequence) {
        // Captured once: a replay leaves this flag set and so runs again from the first start
        // value.
        if (!started) {
            started = true;
            track->Capture();
        }
        const float t = end ? 1.0f : static_cast<float>(p / duration);
        track->Apply(Evaluate(ease, t));
        return end;
    }
    started = true;
    // The ease of a sequence bends its whole timeline. With length 2 and InQuad, one second in
    // gives 0.25 * 2 = 0.5, so the steps are placed as at half a second.
    const double at = end ? length : Evaluate(ease, static_cast<float>(p / length)) * length;
    // Indexed, with the item looked up anew each round, because a callback may add items and move
    // the vector's storage.
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A plain kill from a callback stops the walk here; a completing Kill sets finishing so
        // that the remaining items still run.
        if (killed && !finishing) return false;
        Item& item = items[i];
        if (item.callback) {
            if (!item.fired && at + kSlack >= item.at) {
                item.fired = true;
                auto callback = item.callback;  // the callback may change this sequence
                callback();
            }
            continue;
        }
        TweenCore& step = *item.tween;
        if (step.killed || step.completed) continue;
        // A step gets the time since its own start. At 1.5, a step placed at 1 with a delay of
        // 0.25 is sent to 0.5 and is 0.25 into its motion; a step still ahead gets a negative
        // position and does nothing. Its own elapsed time and SetUpdate choice play no part here.
        if (step.Goto(at - item.at)) Finish(step);
    }
    return end;
}

// Puts back start values only; ResetForReplay clears the flags afterwards. A core that has not
// started has nothing to put back.
void TweenCore::Rewind() {
    if (!started) return;
    if (!isSequence) {
        track->Apply(Evaluate(ease, 0.0f));
        return;
    }
    // Latest step first, so that the earliest step's start value is left.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // For one object moved 0 to 5 and then 5 to 8, this order writes 5 and then 0; the other
        // order would leave it at 5.
        if (it->tween && !it->tween->killed) it->tween->Rewind();
    }
}

void TweenCore::ResetForReplay() {
    completed = false;
    playing = true;
    elapsed = 0.0;
    for (Item& item : items) {
        item.fired = false;
        if (item.tween && !item.tween->killed) item.tween->ResetForReplay();
    }
}

// Steps are marked too, so handles to them read as killed. The items stay in place, since a Goto
// further up the stack may still be walking them.
void TweenCore::KillTree() {
    killed = true;
    playing = false;
    for (Item& item : items) {
        if (item.tween) item.tween->KillTree();
    }
}

void TweenCore::AddItem(Item item) {
    // Worked out before the item is moved from below. The step's total is read only here, so
    // settings that change it belong before the step is added.
    const double end = item.tween ? item.at + item.tween->Total() : item.at;
    // Items at equal times keep the order in which they were added, and so their callbacks run in
    // that order.
    auto pos = std::upper_bound(items.begin(), items.end(), item.at,
                                [](double at, const Item& other) { return at < other.at; });
    items.insert(pos, std::move(item));
    // With length 2, a one-second step at 0.5 ends at 1.5 and changes nothing; a three-second step
    // there makes the length 3.5.
    length = std::max(length, end);
}

TweenCorePtr NewTween(std::unique_ptr<TweenTrack> track, const Object* target, float duration) {
    auto core = std::make_shared<TweenCore>();
    core->track = std::move(track);
    // A negative duration counts as zero, so such a tween reaches its end on the first Goto past
    // its delay.
    core->duration = std::max(duration, 0.0f);
    if (target) core->targetLife = target->liveness();
    core->holdFrame = CurrentFrame();
    CurrentModule().Add(core);
    return core;
}

}  // namespace detail

// ---- handles --------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    // On an empty handle the setters do nothing, yet still return the handle for chaining.
    if (core_) core_->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (core_) core_->delay = std::max(seconds, 0.0f);
    return *this;
}

Tween& Tween::SetUpdate(bool independentOfTimeScale) {
    if (core_) core_->unscaled = independentOfTimeScale;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (core_) core_->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::From() {
    // Only possible before the start value is captured. A sequence has no track and is left alone.
    if (core_ && core_->track && !core_->started && !core_->killed) {
        if (!core_->TargetsAlive()) return *this;
        core_->track->MakeFrom();
    }
    return *this;
}

void Tween::Play() {
    if (core_ && !core_->killed && !core_->completed && !core_->nested) core_->playing = true;
}

void Tween::Pause() {
    if (core_ && !core_->nested) core_->playing = false;
}

void Tween::Restart() {
    if (!core_ || core_->killed || core_->nested) return;
    if (!core_->TargetsAlive()) {
        core_->KillTree();
        return;
    }
    // The order matters: start values are restored first, then the flags are reset down the tree,
    // and the hold keeps the start value for the rest of this frame.
    core_->Rewind();
    core_->ResetForReplay();
    core_->holdFrame = CurrentFrame();
    // A finished core has usually been dropped from the list by now; one restarted from its own
    // completion callback is still in it.
    if (!core_->listed) CurrentModule().Add(core_);
}

void Tween::Kill(bool complete) {
    if (!core_ || core_->killed) return;
    detail::TweenCore& c = *core_;
    // These cases stop where they are, without jumping to the end or running callbacks. That
    // includes a step of a sequence, even when completion was asked for.
    if (!complete || c.completed || c.nested || !c.TargetsAlive()) {
        c.KillTree();
        return;
    }
    // Marked killed first, so that a Restart from the callbacks does nothing.
    c.killed = true;
    c.finishing = true;
    // Cleans up in a destructor, so the kill is also finished when a callback throws.
    struct Done {
        detail::TweenCore& c;
        ~Done() {
            c.finishing = false;
            c.KillTree();
        }
    } done{c};
    // Callbacks not yet fired and the completions of unfinished steps run inside this call, before
    // the tween's own completion.
    c.Goto(c.Total());
    Finish(c);
}

bool Tween::IsActive() const { return core_ && !core_->killed && !core_->completed; }
bool Tween::IsPlaying() const { return IsActive() && core_->playing; }
bool Tween::IsComplete() const { return core_ && core_->completed; }
float Tween::Duration() const { return core_ ? static_cast<float>(core_->Length()) : 0.0f; }

// ---- sequences ------------------------------------------------------------

Sequence Sequence::Create() {
    auto core = std::make_shared<detail::TweenCore>();
    core->isSequence = true;
    // Linear keeps the steps at the times they were given unless SetEase is called on the
    // sequence.
    core->ease = Ease::Linear;
    core->holdFrame = CurrentFrame();
    CurrentModule().Add(core);
    Sequence s;
    s.core_ = std::move(core);
    return s;
}

Sequence& Sequence::Add(double at, const Tween& tween, bool setLast) {
    const detail::TweenCorePtr& step = tween.core();
    if (!core_ || !step) return *this;
    // A started tween is refused because its start value is already captured, a nested one because
    // two parents would both drive it.
    if (step == core_ || step->nested || step->killed || step->started) {
        Log::Warning("a tween that has started, been killed or is already in a sequence cannot be added to one");
        return *this;
    }
    // From here the update skips the step and drops it from the list at the end of its next pass.
    step->nested = true;
    step->playing = true;
    step->elapsed = 0.0;
    core_->AddItem({at, step, {}, false});
    if (setLast) core_->lastAt = at;
    return *this;
}

// Append starts at the current end, Join at the start of the step placed last by Append or Insert.
// After appending A of 2 seconds and joining B of 3, both start at 0 and the next Append starts at
// 3.
Sequence& Sequence::Append(const Tween& tween) { return core_ ? Add(core_->length, tween, true) : *this; }
Sequence& Sequence::Join(const Tween& tween) { return core_ ? Add(core_->lastAt, tween, false) : *this; }
Sequence& Sequence::Insert(float atSeconds, const Tween& tween) { return Add(std::max(atSeconds, 0.0f), tween, true); }

Sequence& Sequence::AppendInterval(float seconds) {
    // Only the end moves: after a 2-second step and an interval of 0.5, the next Append starts at
    // 2.5, while a Join still starts with that step.
    if (core_) core_->length += std::max(seconds, 0.0f);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // An empty callback is refused because Goto takes an item without a callback to be a tween and
    // would follow a null pointer. A callback adds no length.
    if (core_ && callback) core_->AddItem({core_->length, nullptr, std::move(callback), false});
    return *this;
}

// ---- by target ------------------------------------------------------------

namespace Tweens {

int KillTarget(const Object* target, bool complete) {
    TweenModule* module = CurrentModuleOrNull();
    if (!target || !module) return 0;
    const auto* life = target->liveness().get();
    // Collected before the first kill, because completion callbacks may add tweens to the list
    // being searched. Steps inside sequences are not matched, and the result counts the matches
    // found here.
    std::vector<detail::TweenCorePtr> matches;
    for (const auto& c : module->tweens()) {
        if (!c->killed && !c->nested && !c->completed && c->targetLife.get() == life) matches.push_back(c);
    }
    for (const auto& c : matches) Tween(c).Kill(complete);
    return static_cast<int>(matches.size());
}

int ActiveCount() {
    TweenModule* module = CurrentModuleOrNull();
    if (!module) return 0;
    // Paused tweens count, and a sequence counts as one however many steps it has.
    return static_cast<int>(std::count_if(module->tweens().begin(), module->tweens().end(),
                                          [](const auto& c) { return !c->killed && !c->nested && !c->completed; }));
}

}  // namespace Tweens

// ---- transform tweens -----------------------------------------------------

Tween TweenPosition(Transform& transform, const Vector3& end, float duration) {
    // The lambdas hold this plain pointer; it is also passed as the target, whose liveness is
    // checked before the tween is advanced.
    Transform* t = &transform;
    return Tweens::To(
        t, [t] { return t->position(); }, [t](const Vector3& p) { t->SetPosition(p); }, end, duration);
}

Tween TweenPositionY(Transform& transform, float endY, float duration) {
    Transform* t = &transform;
    return Tweens::To(
        t, [t] { return t->position().y; },
        [t](float y) {
            // The position is read again at each step and only y is replaced, so other code can
            // move x and z meanwhile.
            Vector3 p = t->position();
            p.y = y;
            t->SetPosition(p);
        },
        endY, duration);
}

Tween TweenLocalPosition(Transform& transform, const Vector3& end, float duration) {
    Transform* t = &transform;
    return Tweens::To(
        t, [t] { return t->localPosition(); }, [t](const Vector3& p) { t->SetLocalPosition(p); }, end, duration);
}

Tween TweenScale(Transform& transform, const Vector3& end, float duration) {
    Transform* t = &transform;
    return Tweens::To(
        t, [t] { return t->localScale(); }, [t](const Vector3& s) { t->SetLocalScale(s); }, end, duration);
}

Tween TweenRotation(Transform& transform, const Quaternion& end, float duration) {
    Transform* t = &transform;
    return Tweens::To(
        t, [t] { return t->rotation(); }, [t](const Quaternion& q) { t->SetRotation(q); }, end, duration);
}

float PunchAmplitude(float t, int vibrato, float elasticity) {
    // Keys at equal spacing: 0, 1, then vibrato - 1 swings of alternating
    // sign shrinking linearly, then 0; smooth steps between the keys.
    const int n = std::max(vibrato, 1);
    // With vibrato 3 and elasticity 1 there are 4 segments with keys 0, 1, -0.67, 0.33, 0. At t =
    // 0.125, s is 0.5, halfway up the first segment, and the result is 0.5.
    const int segments = n + 1;
    t = std::clamp(t, 0.0f, 1.0f);
    auto key = [&](int i) -> float {
        if (i <= 0 || i > n) return 0.0f;
        if (i == 1) return 1.0f;
        const int swing = i - 1;
        // An elasticity of 0 makes these keys zero, leaving a single swell without swings.
        const float size = elasticity * (1.0f - static_cast<float>(swing) / static_cast<float>(n));
        return swing % 2 == 1 ? -size : size;
    };
    const float s = t * static_cast<float>(segments);
    const int seg = std::min(static_cast<int>(s), segments);
    // At t = 1 this returns exactly 0, so the punched scale ends where it began.
    if (seg >= segments) return 0.0f;
    const float f = s - static_cast<float>(seg);
    // This curve is flat at both ends, so the motion has no kink at a key.
    const float smooth = f * f * (3.0f - 2.0f * f);
    return key(seg) + (key(seg + 1) - key(seg)) * smooth;
}

namespace {
struct PunchTrack final : detail::TweenTrack {
    Transform* transform = nullptr;
    Vector3 punch, start;
    int vibrato = 10;
    float elasticity = 1.0f;
    void Capture() override { start = transform->localScale(); }
    void Apply(float eased) override {
        // The ease bends the timing of the swings rather than their size; eased values outside 0
        // to 1 are clamped and give the start scale.
        transform->SetLocalScale(start + punch * PunchAmplitude(eased, vibrato, elasticity));
    }
};
}  // namespace

Tween PunchScale(Transform& transform, const Vector3& punch, float duration, int vibrato, float elasticity) {
    auto track = std::make_unique<PunchTrack>();
    track->transform = &transform;
    track->punch = punch;
    track->vibrato = vibrato;
    track->elasticity = elasticity;
    return Tween(detail::NewTween(std::move(track), &transform, duration));
}

}  // namespace eng
