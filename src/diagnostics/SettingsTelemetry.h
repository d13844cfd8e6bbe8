#pragma once
// Reports how the user has configured the system: a reduced, typed snapshot of the stored
// settings (free text only by its length, identifier-like parts masked, device identifiers left
// out) with a fingerprint. The buffer keeps a snapshot only when the fingerprint changed or the
// last kept one is 30 days old.

#include "base/Clock.h"
#include "diagnostics/TelemetryRoute.h"
#include "foundation/Cancellable.h"
#include "models/Language.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

namespace zv {

class TelemetryBuffer;
class UserDefaults;
class ZVDiag;

struct SettingsSnapshot {
    QString fingerprint;
    std::int64_t timestamp = 0;
    QString body;
    int entryCount = 0;
    int deviationCount = 0;
};

// What the snapshot takes from beside the stored defaults: the keys of the settings that deviate
// from their defaults, the tester flags and the login item.
struct SettingsSnapshotInput {
    QStringList deviations;
    bool testerEntitled = false;
    bool testerUIActive = false;
    bool launchAtLogin = false;
    bool operator==(const SettingsSnapshotInput&) const = default;
};

// How the settings read now: a snapshot of the settings store, made by the store's side; none
// when there is nothing to report.
class SettingsSnapshots {
public:
    virtual ~SettingsSnapshots() = default;
    virtual std::optional<SettingsSnapshot> snapshotAt(std::int64_t nowMs) const = 0;
};

class SettingsTelemetry {
public:
    static constexpr std::int64_t kHeartbeatMs = 2592000000;
    static constexpr int kEntryBudget = 400;
    static constexpr qsizetype kMaxBodyBytes = 32768;

    struct Config {
        ZVDiag* diag = nullptr; // default: the shared log
        LanguageEnvironment languages = LanguageEnvironment::fromSystem();
        QString appVersion; // default: the envelope's values
        QString build;
    };

    // The instance the application object installed (SharedInstance<SettingsTelemetry>), or null.
    static SettingsTelemetry* shared();
    // Snapshots go to `telemetry`'s buffer, never while it reports a dictation, and each kept one
    // asks its uploader for a send shortly after.
    SettingsTelemetry(Config config, TelemetryRoute& telemetry);
    ~SettingsTelemetry();

    // Starts watching how `settings` read: a snapshot is evaluated about a second later, and again
    // a second after each burst of settingsChanged(). A second call does nothing. `settings` is
    // asked until stop().
    void start(const SettingsSnapshots& settings);
    // Stops watching; the settings are no longer asked.
    void stop();
    // A setting or a stored default changed.
    void settingsChanged();
    // The application became active.
    void handleDidBecomeActive();

    // The snapshot of a defaults domain with what the settings say beside it.
    std::optional<SettingsSnapshot> makeSnapshot(UserDefaults& defaults, const SettingsSnapshotInput& input,
                                                 std::int64_t nowMs) const;

    // The entries of a stored defaults domain (exposed for tests).
    static std::map<QString, QString> entriesFromDomain(const QVariantMap& domain);
    static QString valueForm(const QVariant& value);

private:
    void signal();
    void evaluate();

    Config config_;
    TelemetryRoute& telemetry_;
    const SettingsSnapshots* snapshot_ = nullptr;
    Cancellable debounce_;
    Cancellable retry_;
    bool retryScheduled_ = false;
};

} // namespace zv
