#pragma once
// The target of a dictation's edits: the application and, for a web page, the page's host, as
// the edit context holds them (no case folding).

#include <QString>

#include <optional>

namespace zv {

struct EditTarget {
    std::optional<QString> bundleId;
    std::optional<QString> host;
    bool operator==(const EditTarget&) const = default;

    // The key under which the working edit path is remembered: the bundle identifier, or the
    // bundle identifier, "|" and the host. None without an application.
    std::optional<QString> pathKey() const {
        if (!bundleId)
            return std::nullopt;
        return host ? *bundleId + QLatin1Char('|') + *host : *bundleId;
    }
};

} // namespace zv
