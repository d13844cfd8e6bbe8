#pragma once
// The signed-in session as the agent's speech requests to the service use it: the token they
// carry, and where a refused token is reported.

#include <QPointer>
#include <QString>

#include <optional>

namespace zv {

class SessionStore;

class AgentDienstZugang {
public:
    virtual ~AgentDienstZugang() = default;
    // The current session's token; none when signed out.
    virtual std::optional<QString> token() = 0;
    // The service refused `token` with 401: the session ends only when it is still the current one.
    virtual void abgelehnt(const QString& token) = 0;
};

// The application's session store; once it is gone there is no token.
class AgentSitzungsZugang final : public AgentDienstZugang {
public:
    explicit AgentSitzungsZugang(SessionStore* session);
    std::optional<QString> token() override;
    void abgelehnt(const QString& token) override;

private:
    QPointer<SessionStore> session_;
};

} // namespace zv
