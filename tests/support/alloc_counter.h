// Counts heap allocations made while a function runs: through operator new
// (replaced in the test programs that link this file: see CMakeLists.txt) and
// through Bullet's aligned allocator.
#pragma once

#include <functional>

namespace alloc_test {
long CountAllocations(const std::function<void()>& run);
}
