#pragma once
// The stored session's bearer token, for telemetry sent outside a dictation. Main thread.

#include <QString>

#include <optional>

namespace zv {

struct StoredSessionToken {
    virtual ~StoredSessionToken() = default;
    virtual std::optional<QString> storedSessionToken() const = 0;
};

} // namespace zv
