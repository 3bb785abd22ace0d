/*
 * Draws every value from one process-wide Mersenne Twister with a fixed starting seed, so the same
 * sequence of calls gives the same values until InitState reseeds it.
 */
#include "engine/core/random.h"

#include <random>

namespace eng {
namespace {

std::mt19937_64& Generator() {
    static std::mt19937_64 generator(0x5EED5EEDull);
    return generator;
}

// Uniform in [0, 1], both ends included.
double Unit() {
    auto& g = Generator();
    // Keeps the top 53 bits, which a double holds exactly, and divides by their largest value, so
    // 0 and 1 can both come out.
    return static_cast<double>(g() >> 11) / static_cast<double>((1ull << 53) - 1);
}

}  // namespace

void Random::InitState(std::uint64_t seed) { Generator().seed(seed); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<long long> d(min, static_cast<long long>(max) - 1);
    return static_cast<int>(d(Generator()));
}

float Random::Range(float min, float max) {
    return static_cast<float>(min + (static_cast<double>(max) - min) * Unit());
}

float Random::value() { return static_cast<float>(Unit()); }

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        // Points of the cube outside the ball are drawn again, which keeps the rest uniform; about
        // 52% pass.
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 v = insideUnitSphere();
        // Redraws vectors too short to normalise reliably.
        if (v.sqrMagnitude() > 1e-6f) return v.normalized();
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (v.sqrMagnitude() <= 1.0f) return v;
    }
}

Quaternion Random::rotation() {
    return Quaternion::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

}  // namespace eng
