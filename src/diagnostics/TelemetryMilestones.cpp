#include "diagnostics/TelemetryMilestones.h"

#include "diagnostics/TelemetryDefaults.h"
#include "diagnostics/TelemetryEvent.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/SharedInstance.h"
#include "foundation/UserDefaults.h"

namespace zv {

TelemetryMilestones* TelemetryMilestones::shared() {
    return SharedInstance<TelemetryMilestones>::get();
}

TelemetryMilestones::TelemetryMilestones(std::shared_ptr<UserDefaults> defaults, TelemetryRecorder& recorder)
    : defaults_(std::move(defaults)), recorder_(recorder) {}

QString TelemetryMilestones::onboardingKey(const QString& stepRawValue) {
    return QStringLiteral("onboard.") + stepRawValue;
}

QStringList TelemetryMilestones::storedList() const {
    return defaults_->stringListValue(QLatin1String(kListKey)).value_or(QStringList{});
}

bool TelemetryMilestones::reportOnce(const TelemetryEvent& event, const QString& key,
                                     const std::optional<TelemetryEnvelope>& envelope) {
    {
        std::lock_guard lock(*mutex_);
        if (reserved_->contains(key) || storedList().contains(key))
            return false;
        reserved_->insert(key);
    }
    // The callbacks run on the buffer's queue, possibly after this object is gone: they keep
    // what they touch alive themselves.
    auto committed = [mutex = mutex_, defaults = defaults_, key] {
        std::lock_guard lock(*mutex);
        QStringList list = defaults->stringListValue(QLatin1String(kListKey)).value_or(QStringList{});
        if (!list.contains(key)) {
            list.append(key);
            defaults->set(QLatin1String(kListKey), QVariant(list));
        }
    };
    auto dropped = [mutex = mutex_, reserved = reserved_, key] {
        std::lock_guard lock(*mutex);
        reserved->erase(key);
    };
    recorder_.record(event, envelope, std::move(committed), std::move(dropped));
    return true;
}

} // namespace zv
