#include "foundation/probability.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

ENG_REGISTER_COMPONENT(tev::TevProbabilityDemo, "TevProbabilityDemo");

namespace tev {

namespace detail {

std::vector<int> ProbabilityThresholds(std::span<const float> prob) {
    std::vector<int> thresholds;
    thresholds.reserve(prob.size() + 1);
    for (float p : prob) {
        // Clamped before any conversion: out-of-range and non-finite values
        // would otherwise make the float-to-int conversion undefined.
        const float clamped = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
        thresholds.push_back(static_cast<int>(std::lround(clamped * 100.0f)));
    }
    thresholds.push_back(100);
    return thresholds;
}

std::size_t PickIndex(const std::vector<int>& thresholds, int r) {
    for (std::size_t i = 0; i < thresholds.size(); ++i)
        if (r < thresholds[i]) return i;
    return thresholds.size() - 1;
}

}  // namespace detail

void TevProbabilityDemo::Demo() {
    const auto [found, option] = TevProbability::Random(OriginObj, probability);
    eng::Log::Info(found ? option : std::string());
}

}  // namespace tev
