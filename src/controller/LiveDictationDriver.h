#pragma once
// The live side of a running dictation. Takes what the session reports while it records (final
// segments, speech progress, command probes, the epoch manifest, the commit and fallback barrier
// of each live segment) and sends it to an agent capture, the answer panel's question or the live
// coordinator; what may be a spoken command goes to its live commands (LiveDictationCommands),
// which it owns. Owns the live coordinators (the running dictation's and every earlier one that
// may still deliver, by a serial number of its own, never an address a later coordinator could
// reuse). Asks the anchoring for the anchored field (AnchoredField); tells the agent capture, the
// tones, the refusal tone and the anchoring's web deliveries through its signals; calls the
// assistant and editing seams; answers which coordinators still deliver (LiveDeliveries) and what
// a final text's processing asks of the live side (LiveCommandAnswers).

#include "controller/ControllerPart.h"
#include "controller/ControllerTypes.h"
#include "controller/FieldAnchoring.h"
#include "controller/LiveDictationCommands.h"
#include "delivery/LiveDeliveryTypes.h"
#include "models/EditCommand.h"
#include "paste/TextModuleCommand.h"
#include "paste/TextModuleStarter.h"
#include "session/DictationResult.h"
#include "stream/LiveEpochLedger.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class DictationSession;
class DirectDictationCoordinator;

// The live coordinators that have not finished delivering, as the anchoring asks before it
// releases a web field.
class LiveDeliveries {
public:
    virtual ~LiveDeliveries() = default;
    // Serial numbers of the live coordinators that have not finished delivering.
    virtual std::vector<std::uint64_t> deliveringCoordinatorSerials() = 0;
};

// What the processing of a dictation's final text asks of its live side.
class LiveCommandAnswers {
public:
    virtual ~LiveCommandAnswers() = default;
    // The voice edit command in the final `text` (`raw`: the text before any replacement).
    virtual std::optional<EditCommandRequest> finalEditCommand(const QString& text, const QString& raw) = 0;
    virtual std::optional<TextModuleCommand> finalTextModuleCommand(const QString& text,
                                                                    const QString& raw) = 0;
    // The live stream took text-module commands out of this dictation.
    virtual bool liveTextModulesTaken() const = 0;
    // The live delivery collects the text as an assistant question.
    virtual bool liveCollectsAssistantQuestion() const = 0;
};

class LiveDictationDriver : public ControllerPart, public LiveDeliveries, public LiveCommandAnswers {
    Q_OBJECT

public:
    // `anchoring` outlives the driver.
    LiveDictationDriver(const ControllerContext& context, DictationRuns& runs,
                        const AnchoredField& anchoring);

    // ---- The session's live reports ----
    // Installs the session's live-text peer, which reports to this driver, held weakly.
    void installLiveCallbacks(DictationSession& session);
    void handleFinalSegment(const DictationSegment& segment);
    void handleSpeechProgress();
    EpochTakeover commitEpochSegment(const QString& text, std::optional<qint64> segIdx, bool flag);

    // ---- Voice commands, decided by the live commands ----
    using HeldProbe = LiveDictationCommands::HeldProbe;
    using EpochBarrier = LiveDictationCommands::EpochBarrier;
    void cancelEpochDecisions() { state_.commands.cancelEpochDecisions(); }
    std::optional<EditCommandRequest> resolveLiveCommand(std::uint64_t runSerial, const QString& text) {
        return state_.commands.resolveLiveCommand(runSerial, text);
    }
    EditCommandContext editCommandContext() { return state_.commands.editCommandContext(); }
    void postCommandRefusalNotice(const QString& title, const std::optional<QString>& detail) {
        state_.commands.postCommandRefusalNotice(title, detail);
    }
    void handleTextModuleCommand(const TextModuleCommand& command,
                                 std::optional<TextModuleStarter::Request> request,
                                 std::optional<UserInputSnapshot> baseline,
                                 std::shared_ptr<const DeliveryGuard> stillValid) {
        state_.commands.handleTextModuleCommand(command, std::move(request), std::move(baseline),
                                                std::move(stillValid));
    }
    std::function<void()> textModuleStopBaseline() { return state_.commands.textModuleStopBaseline(); }
    void clearTextModuleStop() { state_.commands.clearTextModuleStop(); }
    bool takeDictionaryPanel() { return state_.commands.takeDictionaryPanel(); }

    // ---- What a final text's processing asks ----
    bool liveTextModulesTaken() const override { return state_.commands.liveTextModulesTaken(); }
    std::optional<EditCommandRequest> finalEditCommand(const QString& text, const QString& raw) override {
        return state_.commands.resolveEditCommand(text, raw, false);
    }
    std::optional<TextModuleCommand> finalTextModuleCommand(const QString& text,
                                                            const QString& raw) override {
        return state_.commands.matchTextModuleCommand(text, raw);
    }
    bool liveCollectsAssistantQuestion() const override;
    // A new dictation: no live text reached the answer panel yet.
    void resetPanelLiveDelivered() { writes_.setPanelLiveDelivered(false); }

    // ---- Voice edit commands run through the live coordinator ----
    bool isInlineCandidate(const QString& text, bool commandsActive) const;
    // Answers `running` when the command goes on after the answer; its result then goes to
    // `coordinator`.
    live::InlineResult runLiveEditCommand(const EditCommandRequest& request,
                                          std::weak_ptr<DirectDictationCoordinator> coordinator);
    live::InlineResult liveCommandResult(const EditCommandRequest& request,
                                         const LiveCommandOutcome& outcome);

    // ---- The live coordinators ----
    // The running dictation's coordinator; the delivery resets it at the end.
    std::shared_ptr<DirectDictationCoordinator>& coordinator() { return state_.coordinator; }
    const std::shared_ptr<DirectDictationCoordinator>& coordinator() const { return state_.coordinator; }
    std::uint64_t coordinatorSerial() const { return state_.coordinatorSerial; }
    // `c` becomes the running dictation's coordinator and one that may still deliver; answers its
    // serial number.
    std::uint64_t adoptCoordinator(std::shared_ptr<DirectDictationCoordinator> c);
    std::shared_ptr<DirectDictationCoordinator> liveCoordinator(std::uint64_t serial) const;
    // A coordinator destroyed without reporting its end is dropped here, and its web target with it.
    std::vector<std::uint64_t> deliveringCoordinatorSerials() override;
    // A coordinator that may still deliver has text or a field step on its way.
    bool anyCoordinatorBusy() const;
    // Every coordinator that may still deliver is cancelled; `forget` also drops them from the list.
    void cancelLiveCoordinators(bool forget = false);
    // The running dictation's coordinator typed anything or ran an inline command.
    bool coordinatorTyped() const;

Q_SIGNALS:
    // The running agent capture hears text, or speech going on.
    void agentCaptureText(const QString& text);
    void agentCaptureActivity();
    // The microphone delivers: the ready tone the start armed.
    void microphoneLive();
    // The capture closed: the end tone and the return of the other audio.
    void captureClosed();
    // A command was refused: the refusal tone.
    void refused();
    // A coordinator went without reporting its end: the anchoring forgets its web target.
    void webDeliveryForgotten(std::uint64_t coordinatorSerial);

private:
    class LiveTextPeer;
    class HeldDecision;

    const AnchoredField& anchoring_;
    // The run's properties the live driver and its commands write.
    DictationRuns::LiveDriverWrites writes_;
    struct State {
        State(const ControllerContext& context, DictationRuns& runs, const AnchoredField& anchoring,
              DictationRuns::LiveDriverWrites writes);
        std::shared_ptr<DirectDictationCoordinator> coordinator;
        std::uint64_t coordinatorSerial = 0;
        std::map<std::uint64_t, std::weak_ptr<DirectDictationCoordinator>> deliveringCoordinators;
        std::uint64_t nextCoordinatorSerial = 1;
        // Reads `coordinator`.
        LiveDictationCommands commands;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
