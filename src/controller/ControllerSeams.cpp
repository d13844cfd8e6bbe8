#include "controller/ControllerSeams.h"

#include "audio/CaptureBlocker.h"

namespace zv {

namespace detail_ControllerSeams {

// The unavailable objects: each seam's base class, one for the whole run.
template <class Seam> Seam* unavailable() {
    static Seam seam;
    return &seam;
}

// The absent assistant has no panel to show a meter in.
class UnavailableAssistant final : public AssistantSeam {
public:
    void attachPanelLiveMeter() override {}
};

// Without the sound, nothing was muted that needs healing.
class UnavailableAudio final : public AudioSeam {
public:
    void healPendingUnmutes(const QString&) override {}
};

} // namespace detail_ControllerSeams

void AssistantSeam::respondToRequest(const QString&, const QString&, const std::optional<QString>&,
                                     Done done) {
    if (done)
        done(ProcessOutcome::AssistantFailed{std::nullopt});
}

void AssistantSeam::askInPanel(const QString&, const QString&, const std::optional<QString>&, Done done) {
    if (done)
        done(ProcessOutcome::AssistantFailed{std::nullopt});
}

void RestoreServiceSeam::transcribe(KeptTranscription, std::function<void(RescueOutcome)> done) {
    if (done)
        done(std::unexpected(RescueFailure(RescueError::transport())));
}

void RestoreServiceSeam::cleanUp(CleanupRequest, std::function<void(CleanupAnswer)> done) {
    if (done)
        done({CleanupAnswer::Kind::failed, QStringLiteral("no clean-up")});
}

std::optional<CaptureFailure> AudioSeam::captureBlocker() const {
    return microphoneCaptureBlocker();
}

ControllerSeams::ControllerSeams() {
    using detail_ControllerSeams::unavailable;
    notices = unavailable<NoticeSeam>();
    panels = unavailable<PanelSeam>();
    forms = unavailable<FormPanelSeam>();
    assistant = unavailable<detail_ControllerSeams::UnavailableAssistant>();
    dictionary = unavailable<DictionarySeam>();
    textModules = unavailable<TextModuleSeam>();
    agentMode = unavailable<AgentModeSeam>();
    frontApp = unavailable<FrontAppSeam>();
    audio = unavailable<detail_ControllerSeams::UnavailableAudio>();
    telemetry = unavailable<TelemetrySeam>();
    navigation = unavailable<NavigationSeam>();
    editing = unavailable<EditingSeam>();
    keyMonitor = unavailable<KeyMonitorSeam>();
    flow = unavailable<DictationFlowSeam>();
    restore = unavailable<RestoreServiceSeam>();
}

} // namespace zv
