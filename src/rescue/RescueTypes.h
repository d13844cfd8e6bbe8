#pragma once
// Records of the rescue batch job: what the caller hands in, what comes back, and how it fails.

#include "base/Clock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <variant>

namespace zv {

// One spoken-to-written replacement rule.
struct Replacement {
    QString from;
    QString to;
    bool operator==(const Replacement&) const = default;
};

// The dictation's processing settings, sent with the job (the service applies them).
struct RescueSettings {
    QString context;
    QString mainLanguage;
    QStringList additionalLanguages;
    bool multilingual = false;
    QStringList terms;
    QList<Replacement> wordReplacements;
    QStringList disabledCommands;
    bool lowercase = false;
    bool removeFillerWords = false;
    QStringList fillerWords;
    QString punctuationMode;
    bool zodiMarkers = false;
    bool operator==(const RescueSettings&) const = default;
};

struct RescueTranscribeResult {
    QString text; // exactly as the service returned it
    bool layer1 = false;
    bool operator==(const RescueTranscribeResult&) const = default;
};

struct RescueError {
    enum class Kind {
        Server,        // success false with a code (or "http_<status>")
        Transport,     // no usable answer; status when there was one
        Limit,         // the rate limit code, with the seconds to wait when known
        Provider,      // the job ended with status "error"
        UploadTimeout, // the deadline passed before the job existed
        Timeout,       // a deadline passed while polling without transport trouble
        LineTimeout,   // as Timeout, after a failed result request: the job is kept
        NoText,        // complete, but no text
        TooLarge,      // the recording exceeds the upload limit; nothing was sent
        Unauthorized,  // HTTP 401
    };
    Kind kind = Kind::Transport;
    QString code;                         // Server, Limit
    std::optional<int> status;            // Server, Transport
    std::optional<int> retryAfterSeconds; // Limit

    static RescueError server(QString code, int status) {
        return {Kind::Server, std::move(code), status, {}};
    }
    static RescueError transport(std::optional<int> status = std::nullopt) {
        return {Kind::Transport, {}, status, {}};
    }
    static RescueError limit(QString code, std::optional<int> retryAfter) {
        return {Kind::Limit, std::move(code), {}, retryAfter};
    }
    static RescueError of(Kind kind) { return {kind, {}, {}, {}}; }
    bool operator==(const RescueError&) const = default;
};

// The caller's cancellation: never a RescueError.
struct RescueCancelled {
    bool operator==(const RescueCancelled&) const = default;
};

using RescueFailure = std::variant<RescueError, RescueCancelled>;
using RescueOutcome = std::expected<RescueTranscribeResult, RescueFailure>;

// Text for logs and tests ("server(code, 409)").
QString describe(const RescueError& error);
QString describe(const RescueFailure& failure);

// The answer head every router answer is read as first.
struct RescueEnvelope {
    bool success = false;
    std::optional<QString> error;
    std::optional<qint64> retryAfterSeconds;
    std::optional<QString> resetAt;
};
// A JSON object with a Boolean "success"; the optional keys may be absent or null, never of
// another type.
std::optional<RescueEnvelope> parseRescueEnvelope(const QByteArray& body);
// The stated wait, else the whole seconds until `reset_at` (an internet date-time with zone),
// none when that lies less than a second ahead.
std::optional<int> retryAfterSeconds(const RescueEnvelope& envelope, WallTime now);

} // namespace zv
