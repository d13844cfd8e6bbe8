#pragma once
// Whether a press of the dictation key (or the menu, a device, a retry) starts a dictation, acts on
// the running one, or is refused; the permission and network checks before a start; and the abort
// of a start that is still connecting. Keeps no state of its own: it reads the current dictation
// and the session. Calls the start (DictationStarter) for the start itself and its refusals; asks
// the refusals (RefusalSteps), the stop, the agent capture and the own panels (StartSteps) and the
// controller (AdmissionHost: the hold key and the capture notices).

#include "audio/CaptureFailure.h"
#include "controller/ControllerPart.h"
#include "controller/ControllerSteps.h"

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class DictationSession;
class DictationStarter;
class FieldAnchor;

// What the admission asks of the controller.
class AdmissionHost {
public:
    virtual ~AdmissionHost() = default;
    // The running dictation was started by the hold key alone (no device, no toggle).
    virtual bool isPlainHoldKeyDictation() const = 0;
    virtual void reportCaptureProblem(CaptureNoticePolicy::Notice kind) = 0;
};

class DictationAdmission : public ControllerPart {
public:
    using Rejection = TelemetryEvent::DeviceRejection;

    DictationAdmission(const ControllerContext& context, CurrentDictation& current,
                       const ControllerSteps& steps, DictationStarter& starter, AdmissionHost& host);

    // The key monitor's press: a start unless it is refused; a refused press ends the monitor's
    // recording.
    void handleHoldKeyPress(std::optional<std::int64_t> token);
    // A press that starts a dictation unless the admission refuses it (told through `reject`).
    // False when the press was refused or acted on the running dictation instead.
    bool beginDictation(bool hardwareTriggered, RejectCallback reject);
    // The permission and network checks, then the start named by `member`.
    void runStartChecks(bool requireAccessibility, RejectCallback reject, StartCheckMember member,
                        std::optional<QString> contextKey);
    // True when the microphone may be used now. Otherwise the user is asked (and the start ends
    // whatever the answer) or told that access is off; `afterRefusal` runs once either is done.
    bool microphoneAuthorized(const RejectCallback& reject, std::function<void()> afterRefusal = {});
    void abortConnectingStart(const std::shared_ptr<DictationSession>& session);
    // A second press of an assistant start still connecting: stops a capture under way, else
    // cancels the start.
    void endRepeatedPressWhileConnecting(const std::shared_ptr<DictationSession>& session);
    // The text module's context key of the anchored field, or of the front application's.
    std::optional<QString> resolveContextKey(const std::shared_ptr<FieldAnchor>& anchor = nullptr);
    // Onboarding is complete, or its practice unlocked dictation.
    bool onboardingAllows() const;
    // The session was asked to stop while it was still starting its capture.
    static bool captureUnderway(const std::shared_ptr<DictationSession>& session);

private:
    void admitMicrophone(bool hardwareTriggered, RejectCallback reject, std::optional<QString> contextKey);
    void afterStartChecks(StartCheckMember member, RejectCallback reject, std::optional<QString> contextKey);
    // The start checks' refusal callback in the form the permission answers take.
    static std::function<void(Rejection)> rejectionSink(RejectCallback reject);

    const ControllerSteps& steps_;
    DictationStarter& starter_;
    AdmissionHost& host_;
};

} // namespace zv
