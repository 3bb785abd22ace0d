// Label texts built by chaining: markup tags of the rich-text labels (bold,
// italic, underline, subscript, superscript, colour, horizontal position,
// size), a line feed or a tab; and a ready-made punch of a transform's scale.
//
//   TevRichTextStringExt::ToBold(TevRichTextStringExt::ToSize("Hi", 1.5f))   // "<b><size=1.5>Hi</size></b>"
//
// A missing text (std::nullopt) counts as the empty text. Numbers are written
// in the kit's one text form, whatever the locale: floats in their shortest
// round-trip form with "." as the decimal separator ("1.5"), ints in decimal.
// The sign of the increment and decrement tags is part of the tag, so a
// negative value gives a doubled sign ("<size=+-2>"). Text values are
// inserted as they are, unchecked.
#pragma once

#include <functional>
#include <string>

#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"
#include "foundation/language_ext.h"

namespace tev {

class TevRichTextStringExt {
public:
    TevRichTextStringExt() = delete;

    static std::string ToBold(TevText src);
    static std::string ToItalic(TevText src);
    static std::string ToUnderline(TevText src);
    static std::string ToSubscript(TevText src);
    static std::string ToSuperscript(TevText src);
    // "<color=#RRGGBB>" src "</color>": the colour's six-digit hex form, alpha left out.
    static std::string ToColor(TevText src, const eng::Color& color);
    // "<color=" value ">" src "</color>".
    static std::string ToColor(TevText src, TevText value);
    static std::string ToPosition(TevText src, float value);
    static std::string ToPosition(TevText src, TevText value);
    static std::string ToSize(TevText src, float value);
    static std::string ToSize(TevText src, int value);
    static std::string ToSize(TevText src, TevText value);
    static std::string ToSizeIncrement(TevText src, float value);
    static std::string ToSizeIncrement(TevText src, int value);
    static std::string ToSizeIncrement(TevText src, TevText value);
    static std::string ToSizeDecrement(TevText src, float value);
    static std::string ToSizeDecrement(TevText src, int value);
    static std::string ToSizeDecrement(TevText src, TevText value);
    static std::string ToSizePercent(TevText src, float value);
    static std::string ToSizePercent(TevText src, int value);
    static std::string ToSizePercent(TevText src, TevText value);
    // src followed by one line feed (U+000A), on every platform.
    static std::string ToLineFeed(TevText src);
    // src followed by one tab (U+0009).
    static std::string ToTab(TevText src);
};

class TevTweenTransformExt {
public:
    TevTweenTransformExt() = delete;

    // Punches src's local scale by scaleMultiplier times its scale now and
    // lets it swing back (vibrato 10, elasticity 1) over duration, with the
    // given ease; onCompleteAction runs once when it completes (not when the
    // tween is killed first). Returns the running tween. A missing src raises
    // NullReferenceException before anything starts; a missing action raises
    // it at completion, where the tween library logs it.
    static eng::Tween DoPunchScale(eng::Transform* src, std::function<void()> onCompleteAction, float duration = 0.25f,
                                   float scaleMultiplier = 0.1f, eng::Ease ease = eng::Ease::InOutBounce);
};

}  // namespace tev
