/*
 * Counts heap allocations made while a given function runs. It replaces the global operator new
 * and delete for the whole program and, during a count, routes Bullet's allocator through a
 * counting hook as well. Both paths add to one atomic counter, and only while the counting flag is
 * set.
 */
#include "tests/support/alloc_counter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_count{0};
std::atomic<bool> g_counting{false};

void* BulletAlloc(std::size_t size) {
    if (g_counting) ++g_count;
    return std::malloc(size);
}
void BulletFree(void* p) { std::free(p); }
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (g_counting) ++g_count;
    // malloc(0) may return null, which would look like a failure, so a size of zero asks for one
    // byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Every form of new and delete goes through malloc and free, so that memory
// taken by one form and returned by another always matches.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting) ++g_count;
    return std::malloc(size ? size : 1);
}
// The array forms forward to the single ones, so each request is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace alloc_test {
long CountAllocations(const std::function<void()>& run) {
    // Bullet has its own allocation hooks, so they are set before counting starts. Passing null
    // afterwards restores its defaults.
    btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
    g_count = 0;
    g_counting = true;
    run();
    g_counting = false;
    btAlignedAllocSetCustom(nullptr, nullptr);
    return g_count;
}
}  // namespace alloc_test
