// Inspector attributes: marks on a component's or record's editor settings
// that change only how an editor shows them. They carry data and have no
// effect at run time; the scene loader ignores them. Mark a field right
// after binding it:
//
//   static void Bind(eng::TypeBinder<FireGrid>& b) {
//       b.Field("isFireStarted", &FireGrid::isFireStarted).Attribute(tev::TevReadonlyAttribute{});
//       b.Field("spread", &FireGrid::spread).Attribute(tev::TevMinMaxSliderAttribute(0.0f, 1.0f));
//   }
//
//   const eng::FieldInfo* f = eng::TypeRegistry::Instance().Of<FireGrid>()->FindField("isFireStarted");
//   bool readOnly = f->FindAttribute<tev::TevReadonlyAttribute>() != nullptr;
#pragma once

#include <string>

#include "engine/data/registry.h"

namespace tev {

// The setting is shown but cannot be edited.
struct TevReadonlyAttribute : eng::FieldAttribute {};

// The setting is shown as a slider between min and max.
struct TevMinMaxSliderAttribute : eng::FieldAttribute {
    TevMinMaxSliderAttribute(float min, float max) : min(min), max(max) {}
    float min;
    float max;
};

// A boolean setting is shown as two buttons (or one, when m_singleButton).
struct TevToggleButtonsAttribute : eng::FieldAttribute {
    explicit TevToggleButtonsAttribute(std::string trueText = "Yes", std::string falseText = "No",
                                       bool singleButton = false, float sizeCompensation = 1.0f,
                                       std::string trueTooltip = "", std::string falseTooltip = "",
                                       std::string trueColor = "", std::string falseColor = "",
                                       std::string trueIcon = "", std::string falseIcon = "")
        : m_trueText(std::move(trueText)),
          m_falseText(std::move(falseText)),
          m_trueTooltip(std::move(trueTooltip)),
          m_falseTooltip(std::move(falseTooltip)),
          m_trueIcon(std::move(trueIcon)),
          m_falseIcon(std::move(falseIcon)),
          m_trueColor(std::move(trueColor)),
          m_falseColor(std::move(falseColor)),
          m_sizeCompensationCompensation(sizeCompensation),
          m_singleButton(singleButton) {}

    std::string m_trueText;
    std::string m_falseText;
    std::string m_trueTooltip;
    std::string m_falseTooltip;
    std::string m_trueIcon;
    std::string m_falseIcon;
    std::string m_trueColor;
    std::string m_falseColor;
    float m_sizeCompensationCompensation;  // spelled so
    bool m_singleButton;
};

// A probability array is shown next to the options it weighs: DataMember
// names the setting that holds the options, ColorName the colour palette.
struct TevProbabilityAttribute final : eng::FieldAttribute {
    explicit TevProbabilityAttribute(std::string dataMember, std::string colors = "Fall")
        : DataMember(std::move(dataMember)), ColorName(std::move(colors)) {}
    std::string DataMember;
    std::string ColorName;
};

}  // namespace tev
