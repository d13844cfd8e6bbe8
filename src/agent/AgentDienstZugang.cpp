#include "agent/AgentDienstZugang.h"

#include "stores/SessionStore.h"

namespace zv {

AgentSitzungsZugang::AgentSitzungsZugang(SessionStore* session) : session_(session) {}

std::optional<QString> AgentSitzungsZugang::token() {
    if (session_ && session_->session())
        return session_->session()->token;
    return std::nullopt;
}

void AgentSitzungsZugang::abgelehnt(const QString& token) {
    if (session_)
        session_->handleUnauthorized(token);
}

} // namespace zv
