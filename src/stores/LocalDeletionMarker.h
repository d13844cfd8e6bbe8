#pragma once
// The record that an account deletion was requested, kept until the evidence decides about it,
// and the evidence itself.

#include <QString>

#include <optional>
#include <variant>

namespace zv {

class UserDefaults;

struct LocalDeletionMarker {
    qint64 account = 0;
    std::optional<double> at; // seconds since 1970
    bool operator==(const LocalDeletionMarker&) const = default;
};

inline const QString kLocalDeletionMarkerKey = QStringLiteral("account.localDeletionConfirmed");

// A dictionary with an integer "account" (and a numeric "at"), or a bare integer.
std::optional<LocalDeletionMarker> readLocalDeletionMarker(const UserDefaults& defaults);
// Always the dictionary form with the current wall time.
void writeLocalDeletionMarker(UserDefaults& defaults, qint64 account);
void removeLocalDeletionMarker(UserDefaults& defaults);

namespace AccountDeletionSignal {
struct Unauthorized {
    bool deletionInFlight = false;
};
struct AccountReachable {
    bool inconclusive = false;
};
struct DeletionResponse {
    bool failed = false;
};
struct SessionChanged {
    bool signedIn = false;
};
struct Launch {};
using Value = std::variant<Unauthorized, AccountReachable, DeletionResponse, SessionChanged, Launch>;
} // namespace AccountDeletionSignal

} // namespace zv
