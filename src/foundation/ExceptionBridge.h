#pragma once
// Runs code that reports failure by throwing (some library calls do) and turns a thrown exception
// into an error value, so that the caller handles the failure instead of the process ending.

#include <QString>

#include <functional>
#include <optional>

namespace zv {

struct BridgedError {
    static constexpr const char kDomain[] = "at.qelto.zelvan.zodi";
    static constexpr int kCode = -1;
    QString domain = QString::fromLatin1(kDomain);
    int code = kCode;
    QString description; // the exception's message; its name when it has none
    QString name;        // the exception's type
    bool operator==(const BridgedError&) const = default;
};

// True when `block` ran to its end. When it threw a std::exception: false, and the error is
// stored in `error` when one is given. Other throws are not caught.
bool performCatchingException(const std::function<void()>& block, BridgedError* error = nullptr);

} // namespace zv
