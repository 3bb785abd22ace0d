// Counts heap allocations made while a function runs: through operator new
// and through Bullet's aligned allocator.
#pragma once

#include <functional>

namespace physics_test {
long CountAllocations(const std::function<void()>& run);
}
