#pragma once
// A delivery guard that answers what the test's function says (a fixed answer, or one that
// counts how often it is asked).

#include "paste/DeliveryGuard.h"

#include <functional>
#include <memory>

namespace zv::test {

struct DeliveryGuardFake final : DeliveryGuard {
    explicit DeliveryGuardFake(std::function<bool()> answer) : answer(std::move(answer)) {}
    bool holds() const override { return answer(); }
    std::function<bool()> answer;
};

inline std::shared_ptr<const DeliveryGuard> askedGuard(std::function<bool()> answer) {
    return std::make_shared<DeliveryGuardFake>(std::move(answer));
}
inline std::shared_ptr<const DeliveryGuard> fixedGuard(bool answer) {
    return askedGuard([answer] { return answer; });
}

} // namespace zv::test
