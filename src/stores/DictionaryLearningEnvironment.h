#pragma once
// What the dictionary's learning asks of the rest of the system: its clock (a job's age), the
// draws of its retry delays and whether the user has learning switched on.

#include "base/Clock.h"

#include <QPointer>

namespace zv {

class SettingsStore;

struct DictionaryLearningEnvironment {
    virtual ~DictionaryLearningEnvironment() = default;
    virtual WallTime now() const = 0;
    // A uniform draw from the closed range [lo, hi].
    virtual double uniform(double lo, double hi) = 0;
    virtual bool learningEnabled() const = 0;
};

// The running program's: the scheduler's wall clock, the system's generator and the user's
// setting, read while the settings are attached (learning is off otherwise).
class SettingsDictionaryLearning final : public DictionaryLearningEnvironment {
public:
    WallTime now() const override;
    double uniform(double lo, double hi) override;
    bool learningEnabled() const override;
    void attach(SettingsStore* settings);

private:
    QPointer<SettingsStore> settings_;
};

} // namespace zv
