// Presentation effects for scene authors.
//
//   TevEffectsPlayer   switches on a prepared effects object (Play, PlayAt).
//   TevBounceEffect    moves its object up and down while enabled: a rise of
//                      bounceHeight over bounceTime / 2 (quadratic ease-out),
//                      then a fall by the same height (quadratic ease-in), one
//                      bounce every bounceTime seconds of game time, the first
//                      at once. Disabling lets the running bounce finish.
//   TevContinuousCanvasGroupFadeInOutEffect
//                      pulses a canvas group's alpha to 0 over fadeInDuration
//                      and back to 1 over fadeOutDuration, over and over,
//                      independent of the time scale, while enabled; disabling
//                      sets the alpha to 1 at once.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/math/math.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"

namespace eng {
template <class T>
class TypeBinder;
}

namespace tev {

class TevEffectsPlayer : public eng::Component {
public:
    // The effects object (typically particle systems, inactive until played).
    eng::Ref<eng::SceneObject> effects;

    // Activates the effects object.
    void Play();
    // Moves the effects object to `position` (world space), then activates it.
    void PlayAt(const eng::Vector3& position);

    std::string TypeName() const override { return "tev::TevEffectsPlayer"; }
    static void Bind(eng::TypeBinder<TevEffectsPlayer>& b);

private:
    bool HasEffects(const char* operation);
};

class TevBounceEffect : public eng::Component {
public:
    float bounceTime = 0.5f;
    float bounceHeight = 1.0f;

    virtual float BounceTime() const { return bounceTime; }
    virtual void SetBounceTime(float value) { bounceTime = value; }
    virtual float BounceHeight() const { return bounceHeight; }
    virtual void SetBounceHeight(float value) { bounceHeight = value; }

    // Bounces at once and then every BounceTime seconds (the period read now).
    virtual void StartBounce();
    // Cancels the coming bounces; one under way finishes.
    virtual void StopBounce();

    std::string TypeName() const override { return "tev::TevBounceEffect"; }
    static void Bind(eng::TypeBinder<TevBounceEffect>& b);

protected:
    void OnBecameActive() override;
    void OnBecameInactive() override;
    // Runs the scheduled bounces. It comes after the frame's tweens, so a
    // bounce that is due in the frame in which the previous fall ends starts
    // from where that fall ended.
    void OnLateFrame() override;
    // One bounce: up by BounceHeight, then down by it.
    virtual void WhenBounce();

private:
    bool scheduled_ = false;
    float period_ = 0.0f;
    double nextBounce_ = 0.0;  // game time of the next scheduled bounce
};

class TevContinuousCanvasGroupFadeInOutEffect : public eng::Component {
public:
    float fadeInDuration = 0.5f;   // seconds of the fade to alpha 0
    float fadeOutDuration = 0.5f;  // seconds of the fade back to alpha 1
    // The group faded; when none is set, the one on this object is taken on
    // first use (nothing is added when there is none).
    eng::Ref<eng::CanvasGroup> canvasGroup;

    // Ends any running pulse at alpha 1 and starts a new one.
    void StartEffect();
    // Plays the pulse again from its beginning.
    void RestartEffect();
    // Pauses the pulse.
    void StopEffect();

    std::string TypeName() const override { return "tev::TevContinuousCanvasGroupFadeInOutEffect"; }
    static void Bind(eng::TypeBinder<TevContinuousCanvasGroupFadeInOutEffect>& b);

protected:
    void OnBecameActive() override;
    void OnBecameInactive() override;

    eng::CanvasGroup* CanvasGroup();
    void SetCanvasGroup(eng::CanvasGroup* group) { canvasGroup = group; }

private:
    eng::Sequence fadeSequence;
};

}  // namespace tev
