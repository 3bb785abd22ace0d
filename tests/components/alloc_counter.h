// Counts heap allocations made while a function runs: through operator new
// (replaced for this test program) and through Bullet's aligned allocator.
#pragma once

#include <functional>

namespace kit1_test {
long CountAllocations(const std::function<void()>& run);
}
