#pragma once
// The settings as settings telemetry reads them: the reported name of a setting identifier and
// the snapshot of the settings store (its stored defaults, the settings that deviate from their
// defaults, the tester flags and the login item).

#include "diagnostics/SettingsTelemetry.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace zv {

class LoginItem;
class SettingsStore;
struct SettingID;

// The key under which a setting identifier is listed among the deviations.
QString settingSnapshotKey(const SettingID& id);

// The snapshot `telemetry` makes of the store as it stands.
std::optional<SettingsSnapshot> settingsSnapshot(const SettingsTelemetry& telemetry,
                                                 const SettingsStore& store, const LoginItem& loginItem,
                                                 std::int64_t nowMs);

} // namespace zv
