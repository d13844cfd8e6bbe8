#include "diagnostics/TelemetryContext.h"

#include "base/Uuid.h"
#include "diagnostics/TelemetryDefaults.h"
#include "foundation/AppInfo.h"
#include "foundation/SharedInstance.h"
#include "foundation/UserDefaults.h"

#include <QSysInfo>

namespace zv {

namespace detail_TelemetryContext {
// Read-create-store of the id must not interleave: two first callers would otherwise each store
// their own id, and one of them would have handed out an id that no longer exists.
std::mutex installationMutex;
} // namespace detail_TelemetryContext

TelemetryContext& TelemetryContext::shared() {
    if (TelemetryContext* installed = SharedInstance<TelemetryContext>::get())
        return *installed;
    // The context holds no configuration, only what callers set; until the application object
    // installs its own, one per process collects it.
    static TelemetryContext* unowned = new TelemetryContext();
    return *unowned;
}

TelemetryContext::Dynamic TelemetryContext::snapshot() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void TelemetryContext::setUserID(std::optional<QString> value) {
    std::lock_guard lock(mutex_);
    state_.userID = std::move(value);
}
void TelemetryContext::setLanguage(std::optional<QString> value) {
    std::lock_guard lock(mutex_);
    state_.language = std::move(value);
}
void TelemetryContext::setModule(std::optional<QString> value) {
    std::lock_guard lock(mutex_);
    state_.module = std::move(value);
}
void TelemetryContext::setMode(std::optional<QString> value) {
    std::lock_guard lock(mutex_);
    state_.mode = std::move(value);
}
void TelemetryContext::setTargetCategory(std::optional<QString> value) {
    std::lock_guard lock(mutex_);
    state_.targetCategory = std::move(value);
}

TelemetryFixedValues TelemetryFixedValues::from(const AppInfo& info) {
    TelemetryFixedValues v;
    v.appVersion = info.shortVersion.isEmpty() ? QStringLiteral("0.0.0") : info.shortVersion;
    v.build = info.buildNumber.isEmpty() ? QStringLiteral("0") : info.buildNumber;
    v.osVersion = info.osVersion.isEmpty() ? QSysInfo::prettyProductName() : info.osVersion;
    v.hwModel = info.model.isEmpty() ? QStringLiteral("?") : info.model;
    return v;
}

const TelemetryFixedValues& TelemetryFixedValues::process() {
    static const TelemetryFixedValues values = from(AppInfo::current());
    return values;
}

QString installationID(UserDefaults& defaults) {
    std::lock_guard lock(detail_TelemetryContext::installationMutex);
    const QString key = QLatin1String(kInstallationIdKey);
    if (const auto stored = defaults.stringValue(key))
        return *stored;
    const QString id = QString::fromStdString(makeUuidText());
    defaults.setString(key, id);
    return id;
}

QString installationID() {
    return installationID(*telemetryDefaults());
}

TelemetryEnvelope TelemetryEnvelope::current() {
    const TelemetryFixedValues& fixed = TelemetryFixedValues::process();
    const TelemetryContext::Dynamic context = TelemetryContext::shared().snapshot();
    TelemetryEnvelope e;
    e.appVersion = fixed.appVersion;
    e.build = fixed.build;
    e.osVersion = fixed.osVersion;
    e.hwModel = fixed.hwModel;
    e.installID = installationID();
    e.userID = context.userID;
    e.language = context.language;
    e.module = context.module;
    e.mode = context.mode;
    e.targetCategory = context.targetCategory;
    return e;
}

} // namespace zv
