// Canvases and canvas groups.
//
// A Canvas is the root of a screen-space UI tree: it covers the whole screen,
// and its elements are drawn and hit-tested in its sorting order (higher on
// top), then in hierarchy order (depth first; a later element is on top of an
// earlier one). Every canvas sorts by its own sortingOrder, nested ones too; a
// nested canvas's elements are laid out inside its parent element as usual.
//
// Scaling: with ScaleWithScreenSize (the default) a canvas unit is
//   exp(lerp(ln(screenW / refW), ln(screenH / refH), matchWidthOrHeight))
// pixels, so a layout authored for the reference size keeps its proportions
// on other screens; with ConstantPixelSize it is `scaleFactor` pixels.
//
// A CanvasGroup fades and gates everything under its object: alphas multiply
// down the hierarchy; an element is hit by the pointer only if every group
// above it blocks rays (blocksRaycasts), and reacts to clicks and drags only
// if every group above it is interactable. A group with ignoreParentGroups
// stops the walk up at itself. Disabled groups count for nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/data/enum_names.h"
#include "engine/math/math.h"

namespace eng {

template <class T>
class TypeBinder;
class UiRect;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
public:
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    CanvasScaleMode scaleMode() const { return scaleMode_; }
    void SetScaleMode(CanvasScaleMode mode) { scaleMode_ = mode; }
    const Vector2& referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(const Vector2& size) { referenceResolution_ = size; }
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match) { match_ = Mathf::Clamp01(match); }
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor) { scaleFactor_ = factor; }

    // Pixels per canvas unit on the current screen (always above 0).
    float EffectiveScaleFactor() const;
    // The screen's size in this canvas's units.
    Vector2 size() const;
    // A canvas under no other enabled canvas.
    bool isRootCanvas() const;
    // The nearest enabled canvas on this object or above it.
    static Canvas* Of(const SceneObject& object);

    void OnCreated() override;

    std::string TypeName() const override { return "eng::Canvas"; }
    static void Bind(TypeBinder<Canvas>& b);

private:
    int sortingOrder_ = 0;
    CanvasScaleMode scaleMode_ = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution_{540.0f, 960.0f};
    float match_ = 0.5f;
    float scaleFactor_ = 1.0f;
};

class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = Mathf::Clamp01(alpha); }
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value) { ignoreParentGroups_ = value; }

    std::string TypeName() const override { return "eng::CanvasGroup"; }
    static void Bind(TypeBinder<CanvasGroup>& b);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

// The combined effect of the canvas groups on an object.
struct UiGroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Walks the groups from `object` upwards (see CanvasGroup).
    static UiGroupState Of(const SceneObject& object);
};

}  // namespace eng

ENG_ENUM_NAMES(eng::CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize")
