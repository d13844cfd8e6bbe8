#pragma once
// Counts the reports of an earlier telemetry store failure, from whatever queue they come.

#include "diagnostics/StoreFailureReport.h"

#include <atomic>

namespace zv::test {

struct StoreFailureCounter final : StoreFailureReport {
    std::atomic<int> reports{0};
    void reportEarlierStoreFailure() override { ++reports; }
};

// For buffers whose tests do not look at the reports; lives for the whole test program.
inline StoreFailureCounter& unheardStoreFailures() {
    static StoreFailureCounter counter;
    return counter;
}

} // namespace zv::test
