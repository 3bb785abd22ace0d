#include "foundation/rich_text_ext.h"

#include "foundation/errors.h"
#include "foundation/text.h"

namespace tev {

namespace {

std::string TextOf(TevText text) { return text ? std::string(*text) : std::string(); }

std::string Wrap(std::string_view open, TevText src, std::string_view close) {
    return std::string(open) + TextOf(src) + std::string(close);
}

}  // namespace

std::string TevRichTextStringExt::ToBold(TevText src) { return Wrap("<b>", src, "</b>"); }
std::string TevRichTextStringExt::ToItalic(TevText src) { return Wrap("<i>", src, "</i>"); }
std::string TevRichTextStringExt::ToUnderline(TevText src) { return Wrap("<u>", src, "</u>"); }
std::string TevRichTextStringExt::ToSubscript(TevText src) { return Wrap("<sub>", src, "</sub>"); }
std::string TevRichTextStringExt::ToSuperscript(TevText src) { return Wrap("<sup>", src, "</sup>"); }

std::string TevRichTextStringExt::ToColor(TevText src, const eng::Color& color) {
    return "<color=#" + eng::ColorUtility::ToHtmlStringRGB(color) + ">" + TextOf(src) + "</color>";
}
std::string TevRichTextStringExt::ToColor(TevText src, TevText value) {
    return "<color=" + TextOf(value) + ">" + TextOf(src) + "</color>";
}

std::string TevRichTextStringExt::ToPosition(TevText src, float value) {
    return Format("<pos={0}>{1}</pos>", value, TextOf(src));
}
std::string TevRichTextStringExt::ToPosition(TevText src, TevText value) {
    return "<pos=" + TextOf(value) + ">" + TextOf(src) + "</pos>";
}

std::string TevRichTextStringExt::ToSize(TevText src, float value) {
    return Format("<size={0}>{1}</size>", value, TextOf(src));
}
std::string TevRichTextStringExt::ToSize(TevText src, int value) {
    return Format("<size={0}>{1}</size>", value, TextOf(src));
}
std::string TevRichTextStringExt::ToSize(TevText src, TevText value) {
    return "<size=" + TextOf(value) + ">" + TextOf(src) + "</size>";
}

std::string TevRichTextStringExt::ToSizeIncrement(TevText src, float value) {
    return Format("<size=+{0}>{1}</size>", value, TextOf(src));
}
std::string TevRichTextStringExt::ToSizeIncrement(TevText src, int value) {
    return Format("<size=+{0}>{1}</size>", value, TextOf(src));
}
std::string TevRichTextStringExt::ToSizeIncrement(TevText src, TevText value) {
    return "<size=+" + TextOf(value) + ">" + TextOf(src) + "</size>";
}

std::string TevRichTextStringExt::ToSizeDecrement(TevText src, float value) {
    return Format("<size=-{0}>{1}</size>", value, TextOf(src));
}
std::string TevRichTextStringExt::ToSizeDecrement(TevText src, int value) {
    return Format("<size=-{0}>{1}</size>", value, TextOf(src));
}
std::string TevRichTextStringExt::ToSizeDecrement(TevText src, TevText value) {
    return "<size=-" + TextOf(value) + ">" + TextOf(src) + "</size>";
}

std::string TevRichTextStringExt::ToSizePercent(TevText src, float value) {
    return Format("<size={0}%>{1}</size>", value, TextOf(src));
}
std::string TevRichTextStringExt::ToSizePercent(TevText src, int value) {
    return Format("<size={0}%>{1}</size>", value, TextOf(src));
}
std::string TevRichTextStringExt::ToSizePercent(TevText src, TevText value) {
    return "<size=" + TextOf(value) + "%>" + TextOf(src) + "</size>";
}

std::string TevRichTextStringExt::ToLineFeed(TevText src) { return TextOf(src) + "\n"; }
std::string TevRichTextStringExt::ToTab(TevText src) { return TextOf(src) + "\t"; }

eng::Tween TevTweenTransformExt::DoPunchScale(eng::Transform* src, std::function<void()> onCompleteAction,
                                              float duration, float scaleMultiplier, eng::Ease ease) {
    if (!src) throw NullReferenceException();
    const eng::Vector3 punch = src->localScale() * scaleMultiplier;
    eng::Tween tween = eng::PunchScale(*src, punch, duration, 10, 1.0f);
    tween.SetEase(ease);
    tween.OnComplete([action = std::move(onCompleteAction)] {
        if (!action) throw NullReferenceException("DoPunchScale: the completion action is missing");
        action();
    });
    return tween;
}

}  // namespace tev
