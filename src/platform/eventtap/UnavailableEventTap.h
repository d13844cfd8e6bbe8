#pragma once

#include "platform/eventtap/EventTap.h"

namespace zv {

// A session without input access: not trusted, and no tap can be created.
class UnavailableEventTap final : public EventTap {
public:
    bool isTrusted() const override { return false; }
    std::unique_ptr<EventTapSession> create(const std::shared_ptr<EventLoopQueue>&,
                                            std::shared_ptr<EventTapSink>) override {
        return nullptr;
    }
    std::uint32_t counter(InputCounter) const override { return 0; }
    bool anyMouseButtonDown() const override { return false; }
    double secondsSinceLastScroll() const override { return 1e9; }
    bool secureInputEnabled() const override { return false; }
    std::optional<QString> processName(std::int32_t) const override { return std::nullopt; }
};

} // namespace zv
