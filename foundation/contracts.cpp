/*
 * Makes random identifiers and prints them as hyphenated hex, both walking the 16 bytes in storage
 * order.
 */
#include "foundation/contracts.h"

#include <cstdio>
#include <random>

namespace tev {

TevGuid TevGuid::NewGuid() {
    // One generator per thread, seeded on that thread's first call, so calls need no lock.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    TevGuid g;
    for (std::size_t i = 0; i < 16; i += 8) {
        const std::uint64_t v = generator();
        for (std::size_t k = 0; k < 8; ++k) g.bytes[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    g.bytes[6] = static_cast<std::uint8_t>((g.bytes[6] & 0x0F) | 0x40);  // version 4
    g.bytes[8] = static_cast<std::uint8_t>((g.bytes[8] & 0x3F) | 0x80);  // variant 1
    return g;
}

std::string TevGuid::ToString() const {
    char buf[40];
    char* p = buf;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) *p++ = '-';
        // The next write replaces this terminator; 36 characters plus the last one fit.
        std::snprintf(p, 3, "%02x", bytes[i]);
        p += 2;
    }
    return std::string(buf, p);
}

}  // namespace tev
