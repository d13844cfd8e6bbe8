#pragma once
// What the account store asks of, and tells, the owner of the signed-in session.

#include "models/Session.h"
#include "stores/LocalDeletionMarker.h"

#include <QString>

#include <optional>

namespace zv {

class AccountSession {
public:
    virtual ~AccountSession() = default;
    // The signed-in session, or nothing.
    virtual std::optional<Session> accountSession() const = 0;
    // Requests to delete the account that have not answered yet (shared with the session).
    virtual int accountDeletionsInFlight() const = 0;
    virtual void adjustAccountDeletionsInFlight(int delta) = 0;
    virtual bool completeAccountDeletion(const AccountDeletionSignal::Value& signal,
                                         std::optional<qint64> userID) = 0;
    virtual void updateProfile(const QString& email, const QString& displayName) = 0;
    virtual void handleUnauthorized(const std::optional<QString>& token) = 0;
};

} // namespace zv
