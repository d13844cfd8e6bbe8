#pragma once
// A telemetry field value in its two forms: `packed` (typed, stored and uploaded) and `readable`
// (what the diagnostic log shows).

#include <QString>

#include <cstdint>
#include <map>

namespace zv {

struct TelemetryValue {
    QString packed;
    QString readable;

    bool operator==(const TelemetryValue&) const = default;

    static TelemetryValue boolean(bool value);
    static TelemetryValue integer(std::int64_t value);
    // 1-40 characters of ASCII letters, digits, "_", ".", ":" and "-"; anything else becomes
    // "s_invalid" and logs only its length, so the rejected text never leaves the machine.
    static TelemetryValue slug(const QString& text);
    // 1-20 characters, each numeric or "."; anything else becomes "v_invalid".
    static TelemetryValue version(const QString& text);
};

using TelemetryFields = std::map<QString, TelemetryValue>;

// Number of user-perceived characters (grapheme clusters).
qsizetype characterCount(const QString& text);

} // namespace zv
