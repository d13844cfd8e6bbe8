#pragma once
// An interface language a test fixes for agent mode's spoken texts.

#include "agent/AgentSprache.h"

#include <memory>

namespace zv::test {

struct FesteAgentSprache final : AgentAppSpracheQuelle {
    explicit FesteAgentSprache(QString code) : code(std::move(code)) {}
    QString sprache() const override { return code; }
    QString code;
};

inline std::shared_ptr<const AgentAppSpracheQuelle> festeSprache(QString code) {
    return std::make_shared<FesteAgentSprache>(std::move(code));
}

} // namespace zv::test
