#pragma once
// Fetches the comparison transcripts the service holds for one dictation, waiting a few seconds
// for them to appear: one attempt about every second until the deadline, then one last attempt.
// A fetch never fails: it ends with entries, with a refusal of the token, or with nothing.
//
// Main thread only; the completion runs on the main queue exactly once. A fetch runs to its
// end once started (its owner may go away; the answer is then dropped by the owner's guard).

#include "base/Clock.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zv {

struct ShadowEntry {
    std::optional<QString> routeKey;
    std::optional<QString> provider;
    std::optional<QString> model;
    std::optional<QString> text;
    std::optional<QString> liveProvider;
    std::optional<QString> textPre;
    bool operator==(const ShadowEntry&) const = default;
};

struct ShadowFetchResult {
    std::optional<QList<ShadowEntry>> entries; // present only when non-empty
    bool unauthorized = false;                 // the service answered 401
    bool operator==(const ShadowFetchResult&) const = default;
};

class ShadowFetchService {
public:
    struct Config {
        QString routerURL; // https, or http to this machine; .../api/v1/router.php
    };
    static constexpr auto kDeadline = std::chrono::seconds(7);
    static constexpr auto kPause = std::chrono::seconds(1);
    // One attempt: the session's request time-out bounds the silence, the request's own one
    // the whole attempt.
    static constexpr auto kAttemptIdleTimeout = std::chrono::seconds(10);
    static constexpr auto kAttemptTimeout = std::chrono::seconds(60);

    explicit ShadowFetchService(Config config);
    ~ShadowFetchService();

    // The instance the application object installed, or null.
    static ShadowFetchService* shared();

    void fetch(QString corrID, QString token, std::function<void(ShadowFetchResult)> done);

    // One answer's entries (the list may be empty), or nothing when it does not decode.
    static std::optional<QList<ShadowEntry>> decodeAnswer(const QByteArray& body);

    struct Fetch;

private:
    Config config_;
    std::shared_ptr<QNetworkAccessManager> network_;
};

} // namespace zv
