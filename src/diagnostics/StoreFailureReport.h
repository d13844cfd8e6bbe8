#pragma once
// Told when the telemetry buffer finds, on opening, that an earlier store failed: records the
// event that reports the failure. Called on the buffer's queue.

namespace zv {

class StoreFailureReport {
public:
    virtual ~StoreFailureReport() = default;
    virtual void reportEarlierStoreFailure() = 0;
};

} // namespace zv
