#include "foundation/random_names.h"

#include <mutex>
#include <random>

#include "foundation/errors.h"

namespace tev {

namespace {

// A new default-seeded generator per call would give the same number to
// every call; one generator, seeded once, does not.
int DrawBetween(int minValue, int maxValue) {
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    return std::uniform_int_distribution<int>(minValue, maxValue - 1)(generator);
}

}  // namespace

TevRandomUserNameGenerator::TevRandomUserNameGenerator() : namePrefix_("User") {}

TevRandomUserNameGenerator::TevRandomUserNameGenerator(std::string namePrefix) : namePrefix_(std::move(namePrefix)) {}

std::string TevRandomUserNameGenerator::Execute() const { return Execute(0, 1000); }

std::string TevRandomUserNameGenerator::Execute(int maxValue) const { return Execute(0, maxValue); }

std::string TevRandomUserNameGenerator::Execute(int minValue, int maxValue) const {
    if (minValue > maxValue)
        throw ArgumentOutOfRangeException("minValue", "'minValue' cannot be greater than maxValue.");
    const int number = minValue == maxValue ? minValue : DrawBetween(minValue, maxValue);
    return namePrefix_ + std::to_string(number);
}

TevRandomPlayerNameGenerator::TevRandomPlayerNameGenerator() { SetNamePrefix("Player"); }

}  // namespace tev
