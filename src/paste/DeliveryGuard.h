#pragma once
// Whether a delivery into another application's field may still go on: asked before each step
// that would act on the field (a paste, a focus return, a write of an edit command). The object
// that started the delivery answers; the delivery holds it shared, since reads on the
// accessibility queue may still ask it after the caller moved on.

namespace zv {

class DeliveryGuard {
public:
    virtual ~DeliveryGuard() = default;
    virtual bool holds() const = 0;
};

// For a delivery that may not go on at all.
class NeverHolds final : public DeliveryGuard {
public:
    bool holds() const override { return false; }
};

} // namespace zv
