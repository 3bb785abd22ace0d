// Small scene components: two spinners, a render-queue setter, an object
// switch that follows its canvas group's alpha, and a fill-amount percentage
// label. Each acts on its own object only.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/data/registry.h"
#include "engine/math/math.h"
#include "engine/rx/disposable.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace tev {

/// Turns its object about its own forward direction (taken in world space) by
/// Speed degrees per second of game time.
class TevContinuousBlobLightProjector : public eng::Component {
public:
    virtual float Speed() const { return speed; }
    virtual void SetSpeed(float value) { speed = value; }

    static void Bind(eng::TypeBinder<TevContinuousBlobLightProjector>& b);

protected:
    void OnFrame() override;

private:
    float speed = 10.0f;
};

/// Turns its object by `angle` degrees about `axis` (in its own local space)
/// every frame, whatever the frame time: faster at higher frame rates.
class TevContinuousRotater : public eng::Component {
public:
    float Angle() const { return angle; }
    void SetAngle(float value) { angle = value; }
    const eng::Vector3& Axis() const { return axis; }
    void SetAxis(const eng::Vector3& value) { axis = value; }

    static void Bind(eng::TypeBinder<TevContinuousRotater>& b);

protected:
    void OnFrame() override;

private:
    float angle = 5.0f;
    eng::Vector3 axis{0.0f, 0.0f, 1.0f};
};

class ITevMaterialRenderQueueSetter {
public:
    virtual ~ITevMaterialRenderQueueSetter() = default;
    virtual int Value() const = 0;
    virtual void SetValue(int value) = 0;
};

/// Sets the render queue of its renderers' own material copies (per-renderer,
/// so the shared materials stay as they are): when ready, and on every Value set.
///   isIncludeSelf      the object's own renderer
///   isIncludeChildren  every renderer on the object and its descendants (the
///                      object's own among them, so with both on it is set twice);
///                      inactive ones only with isIncludeChildrenInactiveRenderers
class TevMaterialRenderQueueSetter : public eng::Component, public virtual ITevMaterialRenderQueueSetter {
public:
    int Value() const override { return value; }
    /// Stores the value, then applies it.
    void SetValue(int newValue) override;

    static void Bind(eng::TypeBinder<TevMaterialRenderQueueSetter>& b);

protected:
    void OnReady() override;
    virtual void UpdateValue(int queue);

private:
    int value = 3002;
    bool isIncludeSelf = true;
    bool isIncludeChildren = true;
    bool isIncludeChildrenInactiveRenderers = false;
};

/// Keeps its object active while its canvas group's alpha is above 0 and
/// inactive otherwise. The alpha is observed once per frame from OnReady
/// (its current value first, then every change), also while the object is
/// inactive; the observation ends when the component is torn down, active or not.
class TevSetActiveByCanvasGroupAlpha : public eng::Component {
public:
    using RequiredComponents = eng::Requires<eng::CanvasGroup>;

    static void Bind(eng::TypeBinder<TevSetActiveByCanvasGroupAlpha>& b);

protected:
    /// The held canvas group while it lives; else the one on this object (added when missing), then held.
    eng::CanvasGroup* CanvasGroup();
    eng::rx::CompositeDisposable& Disposables() { return disposables; }

    void OnReady() override;
    void OnTeardown() override;
    virtual void RegisterEventHandlers();
    virtual void UnRegisterEventHandlers();

private:
    eng::Ref<eng::CanvasGroup> canvasGroup;
    eng::rx::CompositeDisposable disposables;
};

/// Shows an image's fill amount as a whole percentage (truncated: 0.999 shows
/// 99) through `format`, whose {0} receives the number. The label is written
/// only when the fill amount changed since the last write (always on the
/// first frame). Without a format, or with one that does not format, one
/// error is logged and the label is left as it is.
class TevImagePercentView : public eng::Component {
public:
    static void Bind(eng::TypeBinder<TevImagePercentView>& b);

protected:
    void OnFrame() override;

private:
    std::string format;  // must be set
    eng::Ref<eng::Label> text;
    eng::Ref<eng::Image> image;
    float previousFillAmount = -1.0f;
    bool reportedFormat = false;
};

}  // namespace tev
