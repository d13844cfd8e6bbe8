#pragma once
// A menu row's action that runs what a test hands it.

#include "views/agentpanel/AgentMenueEintrag.h"

#include <functional>
#include <memory>

namespace zv::test {

class TestAktion final : public AgentMenueAktion {
public:
    explicit TestAktion(std::function<void()> tun) : tun_(std::move(tun)) {}
    void ausfuehren() override { tun_(); }

private:
    std::function<void()> tun_;
};

inline std::shared_ptr<AgentMenueAktion> testAktion(std::function<void()> tun) {
    return std::make_shared<TestAktion>(std::move(tun));
}

} // namespace zv::test
