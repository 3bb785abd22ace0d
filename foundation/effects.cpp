/*
 * Runs three scene effects from activation callbacks or direct calls. The bounce keeps a due time
 * that the late frame step compares with game time, and every bounce is a rising tween whose
 * completion starts the falling one. The alpha pulse is a single tween sequence that replays
 * itself through its completion callback, so its handle must stay stored for as long as the pulse
 * runs. The effects player only activates an object that was prepared elsewhere.
 */
#include "foundation/effects.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"

ENG_REGISTER_COMPONENT(tev::TevEffectsPlayer, "TevEffectsPlayer");
ENG_REGISTER_COMPONENT(tev::TevBounceEffect, "TevBounceEffect");
ENG_REGISTER_COMPONENT(tev::TevContinuousCanvasGroupFadeInOutEffect, "TevContinuousCanvasGroupFadeInOutEffect");

namespace tev {

// ---- TevEffectsPlayer ------------------------------------------------------

void TevEffectsPlayer::Bind(eng::TypeBinder<TevEffectsPlayer>& b) { b.Field("effects", &TevEffectsPlayer::effects); }

// Guards both play calls: with no object set it logs the operation and the owner's name, and the
// caller returns without changing anything.
bool TevEffectsPlayer::HasEffects(const char* operation) {
    if (effects) return true;
    eng::Log::Error(std::string("TevEffectsPlayer.") + operation + ": no effects object is set on '" +
                        sceneObject().name() + "'",
                    &sceneObject());
    return false;
}

void TevEffectsPlayer::Play() {
    if (!HasEffects("Play")) return;
    effects->SetActive(true);
}

void TevEffectsPlayer::PlayAt(const eng::Vector3& position) {
    if (!HasEffects("PlayAt")) return;
    // The move comes before the activation, so whatever starts on activation starts at the new
    // position.
    effects->transform().SetPosition(position);
    effects->SetActive(true);
}

// ---- TevBounceEffect -------------------------------------------------------

void TevBounceEffect::Bind(eng::TypeBinder<TevBounceEffect>& b) {
    b.Field("bounceTime", &TevBounceEffect::bounceTime).Field("bounceHeight", &TevBounceEffect::bounceHeight);
}

void TevBounceEffect::OnBecameActive() { StartBounce(); }

void TevBounceEffect::OnBecameInactive() { StopBounce(); }

void TevBounceEffect::StartBounce() {
    // The period is read once here; the first bounce is at once, the next
    // ones at fixed times from now, so frame lengths do not make them drift.
    period_ = BounceTime();
    // A period of zero or less leaves only the immediate bounce; if it were scheduled, the due
    // time would never move ahead and every late frame would bounce.
    scheduled_ = period_ > 0.0f;
    nextBounce_ = static_cast<double>(eng::Time::time()) + period_;
    WhenBounce();
}

void TevBounceEffect::StopBounce() { scheduled_ = false; }

void TevBounceEffect::OnLateFrame() {
    if (!scheduled_) return;
    // The small tolerance lets a frame that lands on the due time count despite rounding.
    if (static_cast<double>(eng::Time::time()) + 1e-6 < nextBounce_) return;
    // Advances from the due time, not from the current time. With a period of 0.5 and a bounce due
    // at 10.5, a frame at 10.6 bounces and sets 11.0, not 11.1. One call starts at most one
    // bounce.
    nextBounce_ += period_;
    WhenBounce();
}

void TevBounceEffect::WhenBounce() {
    eng::Transform& t = transform();
    const float y = t.position().y;
    // The completion callback runs half a bounce later, so it holds references it can test instead
    // of raw pointers.
    eng::Ref<TevBounceEffect> self(this);
    eng::Ref<eng::Transform> target(&t);
    eng::TweenPositionY(t, y + BounceHeight(), BounceTime() * 0.5f)
        .SetEase(eng::Ease::OutQuad)
        .OnComplete([self, target] {
            if (!self || !target) return;
            // The fall is measured from the height reached: from y = 2 with height 1 the object
            // rises to 3 and falls to 2.
            const float top = target->position().y;
            eng::TweenPositionY(*target, top - self->BounceHeight(), self->BounceTime() * 0.5f)
                .SetEase(eng::Ease::InQuad);
        });
}

// ---- TevContinuousCanvasGroupFadeInOutEffect ---------------------------------

void TevContinuousCanvasGroupFadeInOutEffect::Bind(eng::TypeBinder<TevContinuousCanvasGroupFadeInOutEffect>& b) {
    b.Field("fadeInDuration", &TevContinuousCanvasGroupFadeInOutEffect::fadeInDuration)
        .Field("fadeOutDuration", &TevContinuousCanvasGroupFadeInOutEffect::fadeOutDuration)
        .Field("canvasGroup", &TevContinuousCanvasGroupFadeInOutEffect::canvasGroup);
}

eng::CanvasGroup* TevContinuousCanvasGroupFadeInOutEffect::CanvasGroup() {
    if (!canvasGroup) canvasGroup = GetComponent<eng::CanvasGroup>();
    return canvasGroup.get();
}

void TevContinuousCanvasGroupFadeInOutEffect::OnBecameActive() { StartEffect(); }

void TevContinuousCanvasGroupFadeInOutEffect::StartEffect() {
    // The forced end brings the alpha to 1; the tween layer ignores a Restart
    // from the completion callback of a sequence that is being killed.
    if (fadeSequence) fadeSequence.Kill(true);
    eng::CanvasGroup* group = CanvasGroup();
    if (!group) {
        eng::Log::Error("TevContinuousCanvasGroupFadeInOutEffect: no canvas group on '" + sceneObject().name() + "'",
                        &sceneObject());
        // An empty handle turns later restart, stop and deactivation calls into no-ops.
        fadeSequence = eng::Sequence();
        return;
    }
    eng::Sequence sequence = eng::Sequence::Create();
    sequence.Append(eng::TweenAlpha(*group, 0.0f, fadeInDuration))
        .Append(eng::TweenAlpha(*group, 1.0f, fadeOutDuration));
    eng::Ref<TevContinuousCanvasGroupFadeInOutEffect> self(this);
    // This closes the loop: finishing the fade back to 1 replays the sequence held in
    // fadeSequence.
    sequence.OnComplete([self] {
        if (self) self->RestartEffect();
    });
    sequence.SetUpdate(true);
    sequence.Play();
    fadeSequence = sequence;
}

void TevContinuousCanvasGroupFadeInOutEffect::RestartEffect() {
    if (fadeSequence) fadeSequence.Restart();
}

// The handle is kept, so RestartEffect can still replay the paused pulse from its start.
void TevContinuousCanvasGroupFadeInOutEffect::StopEffect() {
    if (fadeSequence) fadeSequence.Pause();
}

void TevContinuousCanvasGroupFadeInOutEffect::OnBecameInactive() {
    if (fadeSequence) {
        // Killing with completion can reach RestartEffect, which uses the member, so the kill goes
        // through a copy and the member is emptied afterwards.
        eng::Sequence sequence = fadeSequence;
        sequence.Kill(true);
        fadeSequence = eng::Sequence();
    }
}

}  // namespace tev
