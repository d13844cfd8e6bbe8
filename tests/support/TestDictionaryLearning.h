#pragma once
// The dictionary's learning environment for tests: the test scheduler's wall clock moved by an
// offset, a fixed retry draw and a learning switch the test sets.

#include "stores/DictionaryLearningEnvironment.h"
#include "support/TestEnvironment.h"

#include <optional>

namespace zv::test {

struct TestDictionaryLearning final : DictionaryLearningEnvironment {
    bool learning = false;
    // Added to the scheduler's wall clock (a job's age).
    Duration clockOffset{};
    // The draw of every retry delay; the range's middle when unset.
    std::optional<double> retryDelay;

    WallTime now() const override { return scheduler().clock().wall() + clockOffset; }
    double uniform(double lo, double hi) override { return retryDelay.value_or((lo + hi) / 2); }
    bool learningEnabled() const override { return learning; }
};

} // namespace zv::test
