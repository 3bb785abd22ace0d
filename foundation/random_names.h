// Random display names: a prefix followed by a random whole number.
//
//   tev::TevRandomUserNameGenerator().Execute()        // "User0" to "User999"
//   tev::TevRandomPlayerNameGenerator().Execute(10)    // "Player0" to "Player9"
//
// The numbers come from one generator per process, seeded once from the
// system's entropy source, so names drawn in quick succession differ as
// random numbers do. Thread-safe.
#pragma once

#include <string>

namespace tev {

class TevRandomUserNameGenerator {
public:
    // Prefix "User".
    TevRandomUserNameGenerator();
    explicit TevRandomUserNameGenerator(std::string namePrefix);
    virtual ~TevRandomUserNameGenerator() = default;

    const std::string& NamePrefix() const { return namePrefix_; }

    // Execute(0, 1000).
    std::string Execute() const;
    // Execute(0, maxValue).
    std::string Execute(int maxValue) const;
    // NamePrefix followed by a number in [minValue, maxValue) (minValue when
    // the two are equal). ArgumentOutOfRangeException when minValue is
    // greater than maxValue.
    std::string Execute(int minValue, int maxValue) const;

protected:
    void SetNamePrefix(std::string namePrefix) { namePrefix_ = std::move(namePrefix); }

private:
    std::string namePrefix_;
};

// Prefix "Player".
class TevRandomPlayerNameGenerator : public TevRandomUserNameGenerator {
public:
    TevRandomPlayerNameGenerator();
};

}  // namespace tev
