#pragma once
// Which kind of writing an application (or, in a browser, a web site) stands for: a table
// shipped with the program. A missing or broken table is no error for anyone: it is empty,
// and every lookup then answers none.

#include <QByteArray>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace zv {

Q_DECLARE_LOGGING_CATEGORY(lcAppContext)

struct AppContextMap {
    std::int64_t schemaVersion = 0;
    QSet<QString> browsers;
    QHash<QString, QString> byBundleId;
    QHash<QString, QString> byUrlHost;
    bool operator==(const AppContextMap&) const = default;

    // The table the program ships with.
    static QString resourcePath();
    // Reads the shipped table; an error entry and the empty map when it is missing or broken.
    static AppContextMap load(const QString& path = resourcePath());
    // The four keys with their types, or nothing.
    static std::optional<AppContextMap> decode(const QByteArray& json);
    // Loaded on first use, never reloaded.
    static const AppContextMap& shared();

    // A host's category: the whole lower-cased host, then shorter suffixes of at least two labels.
    std::optional<QString> hostCategory(const QString& host) const;
    // An application's category: a browser by its page host only, another by its bundle id.
    std::optional<QString> category(const std::optional<QString>& bundleId,
                                    const std::optional<QString>& host) const;
};

} // namespace zv
