#pragma once
// How long the history keeps transcripts: the general periods and a content module's own choice.

#include "models/RawValue.h"

#include <QObject>

#include <QJsonValue>
#include <QString>

#include <array>
#include <chrono>
#include <expected>
#include <optional>
#include <variant>

namespace zv {

// The enumerations views show: known to the meta-object system (an inline namespace keeps
// them, and lookup of their functions, in zv).
inline namespace retentionEnums {
Q_NAMESPACE
enum class HistoryRetention { unlimited, oneDay, sevenDays, thirtyDays, immediate };
Q_ENUM_NS(HistoryRetention)
} // namespace retentionEnums

QString toRaw(HistoryRetention retention);
template <> struct RawCases<HistoryRetention> {
    static constexpr std::array all{HistoryRetention::unlimited, HistoryRetention::oneDay,
                                    HistoryRetention::sevenDays, HistoryRetention::thirtyDays,
                                    HistoryRetention::immediate};
};

// The label offered in the pickers, translated for the interface language.
QString title(HistoryRetention retention);
// The age beyond which an entry is deleted; none for `unlimited`.
std::optional<std::chrono::seconds> retentionPeriod(HistoryRetention retention);
// Reads a stored setting: every raw value, plus the older "off", "oneHour" and "threeDays".
std::optional<HistoryRetention> historyRetentionFromStoredValue(QStringView text);

struct RetentionExplicit {
    HistoryRetention period;
    bool operator==(const RetentionExplicit&) const = default;
};
struct RetentionFollowsGeneral {
    bool operator==(const RetentionFollowsGeneral&) const = default;
};
using ModuleRetentionChoice = std::variant<RetentionExplicit, RetentionFollowsGeneral>;

struct RetentionDecodeError {
    QString description;
    bool operator==(const RetentionDecodeError&) const = default;
};

// {"explicit":{"_0":"thirtyDays"}} or {"followsGeneral":{}}.
QJsonValue encodeRetentionChoice(const ModuleRetentionChoice& choice);
std::expected<ModuleRetentionChoice, RetentionDecodeError> decodeRetentionChoice(const QJsonValue& value);

} // namespace zv
