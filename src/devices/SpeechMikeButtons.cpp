// Buttons, slide switch and lights of the handheld microphones.

#include "devices/SpeechMikeController.h"
#include "stores/SettingsStore.h"

namespace zv {

namespace detail_SpeechMikeButtons {

struct Row {
    std::uint16_t bit;
    std::optional<DictationDeviceAction> speechMike;
    std::optional<DictationDeviceAction> powerMic;
};

// In the order simultaneous changes are handled.
constexpr Row kRows[] = {
    {0x0020, DictationDeviceAction::assistant, DictationDeviceAction::assistant},
    {0x0100, DictationDeviceAction::record, DictationDeviceAction::record},
    {0x0200, DictationDeviceAction::stop, std::nullopt},
    {0x0800, DictationDeviceAction::nextField, DictationDeviceAction::nextField},
    {0x1000, DictationDeviceAction::previousField, DictationDeviceAction::previousField},
    {0x2000, DictationDeviceAction::stop, std::nullopt},
    {0x0400, DictationDeviceAction::anchorToggle, DictationDeviceAction::anchorToggle},
    {0x8000, DictationDeviceAction::anchorFocus, std::nullopt},
};

} // namespace detail_SpeechMikeButtons

QByteArray SpeechMikeController::lightReport(DictationPhaseFeed::Phase phase) {
    using P = DictationPhaseFeed::Phase;
    std::uint8_t phaseValue = 0;
    std::uint8_t recordingValue = 0;
    switch (phase) {
    case P::idle:
    case P::cancelling:
        break;
    case P::connecting:
        phaseValue = 1;
        break;
    case P::recording:
        phaseValue = 3;
        recordingValue = 3;
        break;
    case P::finalizing:
    case P::refining:
    case P::assisting:
    case P::rescuing:
        phaseValue = 2;
        break;
    }
    QByteArray r(9, '\0');
    r[0] = char(0x02);
    r[6] = char(phaseValue);
    r[7] = char(recordingValue << 4);
    return r;
}

bool SpeechMikeController::controlOff() const {
    return settings_ && !settings_->speechMikeEnabled();
}

DictationPhaseFeed::Phase SpeechMikeController::currentPhase() const {
    const auto session = dictation_.lock();
    return session ? session->phase() : DictationPhaseFeed::Phase::idle;
}

void SpeechMikeController::handleButtons(std::uint16_t word) {
    if (!identified_) {
        seenFirstReport_ = true;
        lastButtons_ = word;
        lastSlider_ = 0;
        return;
    }
    const std::uint16_t slider = word & sliderMask_;
    const std::uint16_t buttons = word & std::uint16_t(~sliderMask_);
    const std::uint16_t previousButtons = lastButtons_;
    const std::uint16_t previousSlider = lastSlider_;
    lastButtons_ = buttons;
    lastSlider_ = slider;
    if (!seenFirstReport_) {
        seenFirstReport_ = true;
        if (buttons == 0)
            return;
    }
    auto actionOf = [this](const detail_SpeechMikeButtons::Row& row) {
        return isPowerMic_ ? row.powerMic : row.speechMike;
    };
    if (controlOff()) {
        if (buttons == previousButtons)
            return;
        const std::uint16_t pressed = buttons & std::uint16_t(~previousButtons);
        for (const auto& row : detail_SpeechMikeButtons::kRows)
            if (const auto action = actionOf(row); action && (pressed & row.bit))
                Q_EMIT intents_.disabledPressed(*action);
        return;
    }
    if (buttons == previousButtons) {
        if (slider != previousSlider)
            handleSlider(slider, previousSlider);
        return;
    }
    const std::uint16_t pressed = buttons & std::uint16_t(~previousButtons);
    const std::uint16_t released = previousButtons & std::uint16_t(~buttons);
    for (const auto& row : detail_SpeechMikeButtons::kRows) {
        const auto action = actionOf(row);
        if (!action)
            continue;
        if (pressed & row.bit)
            intents_.press(*action);
        if ((released & row.bit) &&
            (*action == DictationDeviceAction::record || *action == DictationDeviceAction::hold))
            intents_.release(*action);
    }
}

void SpeechMikeController::handleSlider(std::uint16_t now, std::uint16_t before) {
    if (sliderMask_ == 0x1E00) {
        if ((now & 0x0200) && !(before & 0x0200))
            intents_.press(DictationDeviceAction::stop);
    } else if (sliderMask_ == 0x1700) {
        if ((now & 0x0100) != (before & 0x0100))
            intents_.setRecording((now & 0x0100) != 0);
    }
}

void SpeechMikeController::updateLights(DictationPhaseFeed::Phase phase) {
    if (phase == DictationPhaseFeed::Phase::idle || phase == DictationPhaseFeed::Phase::cancelling)
        intents_.clearPressState();
    if (!activeGeneration_ || controlOff())
        return;
    const QByteArray r = lightReport(phase);
    setLights(std::uint8_t(r[6]), std::uint8_t(r[7]) >> 4);
}

void SpeechMikeController::setLights(std::uint8_t phaseValue, std::uint8_t recordingValue) {
    QByteArray r(9, '\0');
    r[0] = char(0x02);
    r[6] = char(phaseValue);
    r[7] = char(recordingValue << 4);
    if (lastLedReport_ == r)
        return;
    lastLedReport_ = r;
    sendReport(r);
}

void SpeechMikeController::enabledChanged(bool enabled) {
    if (enabled) {
        updateLights(currentPhase());
        return;
    }
    setLights(0, 0);
    intents_.reset();
}

} // namespace zv
