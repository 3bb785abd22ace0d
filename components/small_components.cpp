/*
 * Drives five independent components from the engine's ready, frame and teardown hooks. The two
 * spinners and the percent label do their work every frame, while the render-queue setter acts
 * once when ready and again on each set. The alpha switch instead subscribes to a value stream
 * when ready and drops it at teardown. The components share no state, and each Bind function
 * exposes the fields that the hooks later read.
 */
#include "components/small_components.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/media/renderer.h"
#include "engine/rx/scheduling.h"
#include "foundation/object_ext.h"
#include "foundation/text.h"

ENG_REGISTER_COMPONENT(tev::TevContinuousBlobLightProjector, "TevContinuousBlobLightProjector");
ENG_REGISTER_COMPONENT(tev::TevContinuousRotater, "TevContinuousRotater");
ENG_REGISTER_COMPONENT(tev::TevMaterialRenderQueueSetter, "TevMaterialRenderQueueSetter");
ENG_REGISTER_COMPONENT(tev::TevSetActiveByCanvasGroupAlpha, "TevSetActiveByCanvasGroupAlpha");
ENG_REGISTER_COMPONENT(tev::TevImagePercentView, "TevImagePercentView");

namespace tev {

using eng::Quaternion;

// ---- spinners ----------------------------------------------------------------

void TevContinuousBlobLightProjector::OnFrame() {
    eng::Transform& t = transform();
    // The turn is multiplied on the left because its axis is in world space. That axis is the
    // object's own forward, so it stays fixed while the object spins around it. At speed 10 a
    // frame of 0.02 s turns it by 0.2 degrees.
    t.SetRotation(Quaternion::AngleAxis(Speed() * eng::Time::deltaTime(), t.forward()) * t.rotation());
}

void TevContinuousBlobLightProjector::Bind(eng::TypeBinder<TevContinuousBlobLightProjector>& b) {
    b.Field("speed", &TevContinuousBlobLightProjector::speed);
}

void TevContinuousRotater::OnFrame() {
    eng::Transform& t = transform();
    // Multiplied on the right, so the axis is read in the object's already turned local frame. The
    // default 5 degrees a frame makes 300 degrees per second at 60 frames per second.
    t.SetLocalRotation(t.localRotation() * Quaternion::AngleAxis(angle, axis));
}

void TevContinuousRotater::Bind(eng::TypeBinder<TevContinuousRotater>& b) {
    b.Field("angle", &TevContinuousRotater::angle).Field("axis", &TevContinuousRotater::axis);
}

// ---- render queues -------------------------------------------------------------

void TevMaterialRenderQueueSetter::SetValue(int newValue) {
    // Stored before applying, so an override of UpdateValue that reads Value() sees the new
    // number, and a value set before OnReady is the one applied there.
    value = newValue;
    UpdateValue(newValue);
}

void TevMaterialRenderQueueSetter::OnReady() { UpdateValue(Value()); }

void TevMaterialRenderQueueSetter::UpdateValue(int queue) {
    const auto apply = [queue](eng::Renderer& renderer) {
        if (eng::Material* own = renderer.material()) own->SetRenderQueue(queue);
    };
    if (isIncludeSelf) {
        if (auto* own = GetComponent<eng::Renderer>()) apply(*own);
    }
    // The renderers are collected afresh on each call and not remembered. One added under this
    // object later keeps its own queue until the value is set again.
    if (isIncludeChildren) {
        for (eng::Renderer* r : GetComponentsInChildren<eng::Renderer>(isIncludeChildrenInactiveRenderers)) apply(*r);
    }
}

void TevMaterialRenderQueueSetter::Bind(eng::TypeBinder<TevMaterialRenderQueueSetter>& b) {
    b.Field("value", &TevMaterialRenderQueueSetter::value)
        .Field("isIncludeSelf", &TevMaterialRenderQueueSetter::isIncludeSelf)
        .Field("isIncludeChildren", &TevMaterialRenderQueueSetter::isIncludeChildren)
        .Field("isIncludeChildrenInactiveRenderers", &TevMaterialRenderQueueSetter::isIncludeChildrenInactiveRenderers);
}

// ---- active by alpha -------------------------------------------------------------

eng::CanvasGroup* TevSetActiveByCanvasGroupAlpha::CanvasGroup() {
    if (!canvasGroup) canvasGroup.Reset(&TevComponentExt::GetOrAddComponent<eng::CanvasGroup>(*this));
    return canvasGroup.get();
}

void TevSetActiveByCanvasGroupAlpha::OnReady() { RegisterEventHandlers(); }

void TevSetActiveByCanvasGroupAlpha::OnTeardown() { UnRegisterEventHandlers(); }

void TevSetActiveByCanvasGroupAlpha::RegisterEventHandlers() {
    // Looked up once and captured as a Ref. If the group is destroyed later, the stream reads
    // alpha 0 and switches the object off; it does not go back to CanvasGroup() for a replacement.
    eng::Ref<eng::CanvasGroup> group(CanvasGroup());
    // Tied to this component as owner as well, so the stream can never call
    // into a torn-down object even if teardown were skipped.
    Disposables().Add(eng::rx::EveryValueChanged(this, [group] {
                          return group ? group->alpha() : 0.0f;
                      }).Subscribe([this](const float& alpha) { sceneObject().SetActive(alpha > 0.0f); }));
}

void TevSetActiveByCanvasGroupAlpha::UnRegisterEventHandlers() { Disposables().Dispose(); }

void TevSetActiveByCanvasGroupAlpha::Bind(eng::TypeBinder<TevSetActiveByCanvasGroupAlpha>& b) {
    b.Field("canvasGroup", &TevSetActiveByCanvasGroupAlpha::canvasGroup);
}

// ---- percent label -----------------------------------------------------------------

void TevImagePercentView::OnFrame() {
    eng::Image* img = image.get();
    eng::Label* label = text.get();
    if (!img || !label) return;
    const float f = img->fillAmount();
    // An exact comparison. The field starts at -1, so even an image with fill 0 gets its label
    // written on the first frame.
    if (f == previousFillAmount) return;
    if (format.empty()) {
        if (!reportedFormat) eng::Log::Error("TevImagePercentView has no format: the percentage is not shown", this);
        reportedFormat = true;
        return;
    }
    // Formatted into a local first, so a format that throws leaves the label's old text untouched.
    std::string shown;
    try {
        shown = Format(format, static_cast<int>(std::trunc(f * 100.0f)));
    } catch (const std::exception& e) {
        if (!reportedFormat) {
            eng::Log::Error("TevImagePercentView format \"" + format + "\" cannot be used (" + e.what() +
                                "): the percentage is not shown",
                            this);
        }
        // Both failure paths share this flag, so one error is logged in total. They return before
        // previousFillAmount is updated, so the next frame tries again, silently.
        reportedFormat = true;
        return;
    }
    label->SetText(std::move(shown));
    previousFillAmount = f;
}

void TevImagePercentView::Bind(eng::TypeBinder<TevImagePercentView>& b) {
    b.Field("format", &TevImagePercentView::format)
        .Field("text", &TevImagePercentView::text)
        .Field("image", &TevImagePercentView::image);
}

}  // namespace tev
