// The engine's random generator: one per process, seedable.
#pragma once

#include <cstdint>

#include "engine/math/math.h"

namespace eng {

class Random {
public:
    static void InitState(std::uint64_t seed);
    // Integer in [min, max); yields min when max is not above min.
    static int Range(int min, int max);
    // Float in [min, max], both ends included.
    static float Range(float min, float max);
    // Float in [0, 1], both ends included.
    static float value();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Vector2 insideUnitCircle();
    static Quaternion rotation();
};

}  // namespace eng
