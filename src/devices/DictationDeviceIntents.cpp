#include "devices/DictationDeviceIntents.h"

#include "foundation/Scheduler.h"
#include "stores/SettingsStore.h"

#include <QPointer>

namespace zv {

QString toRaw(DictationDeviceClass c) {
    static const std::array<const char*, 4> texts = {"speechmike", "powermic4", "powermic3", "foot"};
    return QString::fromLatin1(texts[std::size_t(c)]);
}

std::optional<DictationDeviceClass> dictationDeviceClassFromRaw(const QString& raw) {
    for (auto c : {DictationDeviceClass::speechmike, DictationDeviceClass::powermic4,
                   DictationDeviceClass::powermic3, DictationDeviceClass::foot})
        if (toRaw(c) == raw)
            return c;
    return std::nullopt;
}

DictationDeviceKind kindOf(const DictationDeviceProduct& product) {
    if (!product.hasMicrophone)
        return DictationDeviceKind::footSwitch;
    return product.vendorID == kPowerMicVendorID ? DictationDeviceKind::powerMic
                                                 : DictationDeviceKind::speechMike;
}

double DictationDeviceIntents::now() {
    return std::chrono::duration<double>(Scheduler::current().clock().uptime()).count();
}

void DictationDeviceIntents::followTriggerMode(SettingsStore* settings) {
    settings_ = settings;
    followsSettings_ = true;
}

void DictationDeviceIntents::useTriggerMode(TriggerMode mode) {
    settings_ = nullptr;
    followsSettings_ = false;
    fixedMode_ = mode;
}

TriggerMode DictationDeviceIntents::triggerMode() const {
    if (!followsSettings_)
        return fixedMode_;
    if (!settings_)
        return TriggerMode::hybrid;
    return settings_->testerUIActive() ? settings_->triggerMode() : TriggerMode::hybrid;
}

void DictationDeviceIntents::start() {
    recording = true;
    ++pressGeneration;
    Q_EMIT pressed();
}

void DictationDeviceIntents::end() {
    recording = false;
    Q_EMIT released();
}

void DictationDeviceIntents::press(DictationDeviceAction action) {
    switch (action) {
    case DictationDeviceAction::record: {
        held = true;
        switch (triggerMode()) {
        case TriggerMode::hold:
            if (!recording)
                start();
            break;
        case TriggerMode::toggle:
            if (recording)
                end();
            else
                start();
            break;
        case TriggerMode::hybrid:
            if (recording) {
                firedOnDown = false;
            } else {
                firedOnDown = true;
                downTimestamp = now();
                start();
            }
            break;
        }
        break;
    }
    case DictationDeviceAction::hold:
        held = true;
        if (!recording)
            start();
        break;
    case DictationDeviceAction::stop:
        clearPressState();
        Q_EMIT stopPressed();
        break;
    case DictationDeviceAction::assistant:
        Q_EMIT assistantPressed();
        break;
    case DictationDeviceAction::nextField:
        Q_EMIT nextFieldPressed();
        break;
    case DictationDeviceAction::previousField:
        Q_EMIT previousFieldPressed();
        break;
    case DictationDeviceAction::anchorToggle:
        Q_EMIT anchorTogglePressed();
        break;
    case DictationDeviceAction::anchorFocus:
        Q_EMIT anchorFocusPressed();
        break;
    }
}

void DictationDeviceIntents::release(DictationDeviceAction action) {
    if (action != DictationDeviceAction::record && action != DictationDeviceAction::hold)
        return;
    held = false;
    if (releaseTakenOver) {
        releaseTakenOver = false;
        return;
    }
    if (action == DictationDeviceAction::hold) {
        if (recording)
            end();
        return;
    }
    switch (triggerMode()) {
    case TriggerMode::hold:
        if (recording)
            end();
        break;
    case TriggerMode::toggle:
        break;
    case TriggerMode::hybrid:
        // A quick tap latches the dictation; anything else ends it, even after a stop.
        if (firedOnDown && now() - downTimestamp < tapThreshold)
            break;
        end();
        break;
    }
}

void DictationDeviceIntents::reset() {
    const bool was = recording;
    recording = false;
    held = false;
    releaseTakenOver = false;
    firedOnDown = false;
    ++pressGeneration;
    if (was)
        Q_EMIT released();
}

void DictationDeviceIntents::setRecording(bool on) {
    recording = on;
    if (on) {
        ++pressGeneration;
        Q_EMIT pressed();
    } else {
        Q_EMIT released();
    }
}

} // namespace zv
