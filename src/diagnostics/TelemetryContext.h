#pragma once
// Who and what produced a telemetry event (the envelope), the changing situation it arose in
// (the context, kept current by the session layer and the dictation pipeline), and the
// installation id.

#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace zv {

class UserDefaults;
struct AppInfo;

struct TelemetryEnvelope {
    QString appVersion;
    QString build;
    QString osVersion;
    QString hwModel;
    QString installID;
    std::optional<QString> userID;
    std::optional<QString> language;
    std::optional<QString> module;
    std::optional<QString> mode;
    std::optional<QString> targetCategory;

    bool operator==(const TelemetryEnvelope&) const = default;

    // The fixed values (computed once per process), the installation id and one context snapshot.
    static TelemetryEnvelope current();
};

class TelemetryContext {
public:
    struct Dynamic {
        std::optional<QString> userID;
        std::optional<QString> language;
        std::optional<QString> module;
        std::optional<QString> mode;
        std::optional<QString> targetCategory;
        bool operator==(const Dynamic&) const = default;
    };

    // The context the application object installed (SharedInstance<TelemetryContext>).
    static TelemetryContext& shared();

    Dynamic snapshot() const;
    void setUserID(std::optional<QString> value);
    void setLanguage(std::optional<QString> value);
    void setModule(std::optional<QString> value);
    void setMode(std::optional<QString> value);
    void setTargetCategory(std::optional<QString> value);

private:
    mutable std::mutex mutex_;
    Dynamic state_;
};

// The four values an envelope fixes per process.
struct TelemetryFixedValues {
    QString appVersion;
    QString build;
    QString osVersion;
    QString hwModel;

    static TelemetryFixedValues from(const AppInfo& info);
    static const TelemetryFixedValues& process();
};

inline constexpr const char kInstallationIdKey[] = "diagnostics.iid";

// The installation id kept under "diagnostics.iid"; created (an upper-case UUID) and stored on the
// first call. Concurrent first calls agree on one id.
QString installationID();
QString installationID(UserDefaults& defaults);

} // namespace zv
