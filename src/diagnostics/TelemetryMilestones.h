#pragma once
// Milestone events reported once per installation. A milestone counts as reported only once its
// row is stored; until then it is reserved so that concurrent callers do not report it twice, and
// a row that could not be stored releases it for a later attempt.

#include "diagnostics/TelemetryContext.h"
#include "diagnostics/TelemetryRecorder.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace zv {

class UserDefaults;
struct TelemetryEvent;

class TelemetryMilestones {
public:
    static constexpr const char kListKey[] = "diagnostics.milestones";
    static constexpr const char kFirstDictation[] = "first_dictation";

    // The instance the application object installed (SharedInstance<TelemetryMilestones>), or null.
    static TelemetryMilestones* shared();
    // Events go to `recorder`, which outlives the milestones.
    TelemetryMilestones(std::shared_ptr<UserDefaults> defaults, TelemetryRecorder& recorder);

    // True when the event was handed on; false when the milestone was or is being reported.
    bool reportOnce(const TelemetryEvent& event, const QString& key,
                    const std::optional<TelemetryEnvelope>& envelope = std::nullopt);

    // "onboard.<step>"
    static QString onboardingKey(const QString& stepRawValue);

private:
    QStringList storedList() const;

    std::shared_ptr<UserDefaults> defaults_;
    TelemetryRecorder& recorder_;
    std::shared_ptr<std::mutex> mutex_ = std::make_shared<std::mutex>();
    std::shared_ptr<std::set<QString>> reserved_ = std::make_shared<std::set<QString>>();
};

} // namespace zv
