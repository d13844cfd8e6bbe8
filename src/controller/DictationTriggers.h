#pragma once
// Single commands from the status menu, dictation devices and the secondary keys (quick
// dictionary, assistant, translation, agent). Each decides from the session's phase what to do;
// none of them waits. Owns the assistant and translation chords: the windows in which a start
// becomes an assistant or translation dictation, the chord waiting for its start and the one the
// running session belongs to. Asks the start (StartSteps) to begin, check, stop or upgrade a
// dictation; answers what the start and the refusals ask of the chords (ChordSteps); calls the
// key monitor, panel, assistant and agent-mode seams.

#include "controller/ControllerPart.h"
#include "controller/ControllerSteps.h"
#include "devices/DictationDevice.h"
#include "hotkeys/GlobalHotkeyMonitor.h"

#include <cstdint>
#include <optional>

namespace zv {

class DictationTriggers : public ControllerPart, public ChordSteps {
public:
    using Rejection = TelemetryEvent::DeviceRejection;

    DictationTriggers(const ControllerContext& context, CurrentDictation& current,
                      const ControllerSteps& steps);

    // The menu's start and stop: starts from idle, aborts a start still connecting, stops a
    // recording, cuts a finalizing tail short.
    void toggle();
    // A device's record button.
    void deviceRecordPressed(std::optional<DictationDeviceProduct> product, RejectCallback answer);
    // A device's assistant button; true when it turned the running dictation into an assistant one.
    bool deviceAssistantPressed(std::optional<DictationDeviceProduct> product, RejectCallback answer);
    // The secondary keys.
    void showQuickDictionaryFromKey();
    void handleAssistantTrigger();
    void handleTranslationTrigger();
    void handleTranslationChordBroken();
    void handleChordHeldRelease(const ChordHoldRelease::Release& release);
    void openAgentPanelFromKey();

    // The chords, for the start and the refusals.
    StartKind takeStartKind(bool forcedAssistant, bool forcedTranslation, bool agentCapture) override;
    void clearPendingChords() override;
    void dropPendingTranslationChord() override;
    void endTranslationRestart() override;
    void resetChords() override;

    // A chord the key monitor took and whose dictation has not started yet.
    struct PendingGriff {
        std::int64_t id = 0;
        bool translation = false;
        bool operator==(const PendingGriff&) const = default;
    };

private:
    StartSteps& start() const { return *steps_.start; }
    std::vector<double> sessionSpeechProgressTimes() const;

    const ControllerSteps& steps_;
    struct State {
        // Until then (wall seconds) a start is an assistant or translation dictation.
        double assistantUpgradeWindowUntil = 0;
        double translationUpgradeWindowUntil = 0;
        // The chord of the running session, and the one waiting for its start.
        std::optional<std::int64_t> sessionGriff;
        std::optional<PendingGriff> pendingGriff;
        // The chord of a translation restart: its release is the release of the dictation key
        // held since before the restart, first of the cancelled dictation, then of the translation.
        std::optional<std::int64_t> restartGriff;
        std::int64_t griffCounter = 0;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
