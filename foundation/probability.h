// A weighted random pick among options, and a demo component that logs one.
//
//   auto [found, colour] = tev::TevProbability::Random<std::string>({"red", "green", "blue"}, {0.2f, 0.5f});
//   // red for 20 of the 100 draws, green for 30, blue for 50
//
// The probabilities are cumulative: option i is picked when the draw r
// (0 to 99, from the engine's generator, eng::Random) is below threshold i and
// not below the earlier ones; the last option takes the rest up to 100. Each
// threshold is p x 100 rounded to the nearest whole number, after p is
// clamped to [0, 1] (not-a-number counts as 0), so 0 is never picked, 0.2
// gets 20 draws and 0.53 gets 53. An option whose threshold is not above an
// earlier one is never picked.
//
// One option is returned as it is, the probabilities unread. Otherwise the
// number of options must be the number of probabilities plus one, else the
// result is (false, empty). `found` is false for an option that is itself
// empty (a null pointer or reference, an empty optional).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/data/registry.h"
#include "foundation/inspector_attributes.h"

namespace tev {

namespace detail {

template <class T>
bool IsPresentOption(const T& option) {
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) return option != nullptr;
    else if constexpr (requires { option.has_value(); }) return option.has_value();
    else if constexpr (requires { static_cast<bool>(option); } && !std::is_arithmetic_v<T>)
        return static_cast<bool>(option);
    else return true;
}

// The thresholds of the probabilities (0 to 100), followed by 100.
std::vector<int> ProbabilityThresholds(std::span<const float> prob);
// The index of the first threshold above the draw r.
std::size_t PickIndex(const std::vector<int>& thresholds, int r);

}  // namespace detail

class TevProbability {
public:
    TevProbability() = delete;

    template <class T>
    static std::pair<bool, T> Random(std::span<const T> obj, std::span<const float> prob) {
        if (obj.size() == 1) return {detail::IsPresentOption(obj[0]), obj[0]};
        if (obj.size() != prob.size() + 1) return {false, T{}};
        const std::vector<int> thresholds = detail::ProbabilityThresholds(prob);
        const int r = eng::Random::Range(0, 100);
        const T& option = obj[detail::PickIndex(thresholds, r)];
        return {detail::IsPresentOption(option), option};
    }
    template <class T>
    static std::pair<bool, T> Random(const std::vector<T>& obj, const std::vector<float>& prob) {
        return Random(std::span<const T>(obj), std::span<const float>(prob));
    }
};

// Picks one of OriginObj with the weights `probability` when Demo() is
// called (a button can be bound to it) and writes it to the info log.
class TevProbabilityDemo : public eng::Component {
public:
    std::vector<float> probability;
    std::vector<std::string> OriginObj;

    void Demo();

    static void Bind(eng::TypeBinder<TevProbabilityDemo>& b) {
        b.Field("probability", &TevProbabilityDemo::probability)
            .Attribute(TevProbabilityAttribute("OriginObj", "Fall"))
            .Field("OriginObj", &TevProbabilityDemo::OriginObj);
    }
};

}  // namespace tev
