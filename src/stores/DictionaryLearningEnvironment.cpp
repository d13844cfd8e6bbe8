#include "stores/DictionaryLearningEnvironment.h"

#include "foundation/Scheduler.h"
#include "stores/SettingsStore.h"

#include <QRandomGenerator>

namespace zv {

WallTime SettingsDictionaryLearning::now() const {
    return Scheduler::current().wallNow();
}

double SettingsDictionaryLearning::uniform(double lo, double hi) {
    return lo + QRandomGenerator::global()->generateDouble() * (hi - lo);
}

bool SettingsDictionaryLearning::learningEnabled() const {
    return settings_ && settings_->autoDictionaryLearning();
}

void SettingsDictionaryLearning::attach(SettingsStore* settings) {
    settings_ = settings;
}

} // namespace zv
