#pragma once
// The live side of a running dictation. Takes what the session reports while it records (final
// segments, speech progress, command probes, the epoch manifest, the commit and fallback barrier
// of each live segment) and sends it to an agent capture, the answer panel's question or the live
// coordinator. Spoken text-module and edit commands become barriers that hold live text until
// they are decided, strictly in sequence order. Owns the live coordinators (the running
// dictation's and every earlier one that may still deliver, by a serial number of its own, never
// an address a later coordinator could reuse), the barrier queue, the decisions the coordinator
// still holds, the field capability of the run and the generations its closures check.
// Asks the anchoring for the anchored field (AnchoredField); tells the agent capture, the tones, the
// refusal tone and the anchoring's web deliveries through its signals; calls the text-module,
// assistant, editing, front-application and notice seams; answers which coordinators still deliver
// (LiveDeliveries) and what a final text's processing asks of the live side (LiveCommandAnswers).

#include "controller/ControllerPart.h"
#include "controller/ControllerTypes.h"
#include "controller/FieldAnchoring.h"
#include "delivery/LiveDeliveryTypes.h"
#include "editing/FieldCapability.h"
#include "models/EditCommand.h"
#include "paste/TextModule.h"
#include "paste/TextModuleCommand.h"
#include "paste/TextModuleStarter.h"
#include "session/DictationResult.h"
#include "stream/LiveEpochLedger.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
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
    // A decision a live coordinator holds for a probed segment; resolving it there cancels it.
    struct HeldProbe {
        std::weak_ptr<DirectDictationCoordinator> coordinator;
        std::int64_t token = 0;
    };
    // Whether a probed segment is a command; answers through `answer` and returns the decision
    // the coordinator holds, if any.
    std::optional<HeldProbe> decideCommandProbe(const QString& l1, const QString& raw,
                                                std::function<void(bool)> answer);
    bool queueManifestBarrier(const QString& l1, const QString& raw, qint64 cmdSeq);
    EpochTakeover commitEpochSegment(const QString& text, std::optional<qint64> segIdx, bool flag);
    bool handleFallbackBarrier(qint64 cmdSeq, const QString& l1, const QString& raw);

    // ---- Voice commands ----
    std::optional<EditCommandRequest> resolveEditCommand(const QString& l1, const QString& raw, bool direct);
    bool isLiveEditCommand(const QString& l1, const QString& raw) const;
    bool isInlineCandidate(const QString& text, bool commandsActive) const;
    std::optional<TextModuleCommand> matchTextModuleCommand(const std::optional<QString>& text,
                                                            const std::optional<QString>& before);
    void handleTextModuleCommand(const TextModuleCommand& command,
                                 std::optional<TextModuleStarter::Request> request,
                                 std::optional<UserInputSnapshot> baseline, std::function<bool()> stillValid);
    // Answers `running` when the command goes on after the answer; its result then goes to
    // `coordinator`.
    live::InlineResult runLiveEditCommand(const EditCommandRequest& request,
                                          std::weak_ptr<DirectDictationCoordinator> coordinator);
    live::InlineResult liveCommandResult(const EditCommandRequest& request,
                                         const LiveCommandOutcome& outcome);
    // The refusal tone and a notice about a command that was not carried out.
    void postCommandRefusalNotice(const QString& title, const std::optional<QString>& detail);
    // What an edit command acts on: the path key of the target, the selection path of its
    // application's override, the field's capability (classified at most once per run).
    EditCommandContext editCommandContext();
    // The live coordinator's command for `text`, while the dictation of `runSerial` still runs.
    std::optional<EditCommandRequest> resolveLiveCommand(std::uint64_t runSerial, const QString& text);

    // ---- Spoken text modules ----
    // The gate a text module's start checks: the same user, no reset since, text modules usable,
    // and `anchorGuard` when given.
    std::function<bool()> makeTextModuleGate(std::function<bool()> anchorGuard);
    // The input baseline and gate taken before a stop; the returned step records the stop target
    // after the session's stop.
    std::function<void()> textModuleStopBaseline();
    void clearTextModuleStop();
    // A new dictation: no live text reached the answer panel yet.
    void resetPanelLiveDelivered() { writes_.setPanelLiveDelivered(false); }
    // The field focused now, as a spoken text module's target; none when a read fails.
    std::optional<TextModuleStarter::StartField> captureStopFieldReturn();
    // The live stream took a text-module command.
    bool liveTextModulesTaken() const override { return !state_.epochTextModuleSeqs.empty(); }
    std::optional<EditCommandRequest> finalEditCommand(const QString& text, const QString& raw) override {
        return resolveEditCommand(text, raw, false);
    }
    std::optional<TextModuleCommand> finalTextModuleCommand(const QString& text,
                                                            const QString& raw) override {
        return matchTextModuleCommand(text, raw);
    }
    bool liveCollectsAssistantQuestion() const override;
    // An add-to-dictionary command was taken out of the live text: the final delivery opens the
    // quick-dictionary panel. Used up by the reading.
    bool takeDictionaryPanel() { return std::exchange(state_.pendingDictionaryPanel, false); }

    // ---- Barrier decisions ----
    void decideEpochBarrier();
    void cancelEpochDecisions();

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
    // A coordinator still has text or a field step on its way.
    static bool coordinatorBusy(const DirectDictationCoordinator& coordinator);
    bool anyCoordinatorBusy() const;
    // Every coordinator that may still deliver is cancelled; `forget` also drops them from the list.
    void cancelLiveCoordinators(bool forget = false);
    // The running dictation's coordinator typed anything or ran an inline command.
    bool coordinatorTyped() const;

    // A candidate voice command of the live stream, decided strictly in sequence order.
    struct EpochBarrier {
        qint64 cmdSeq = 0;
        QString l1;
        QString raw;
        UserInputSnapshot baseline;
        std::optional<TextModuleCommand> textModule; // none: a voice edit command candidate
        std::function<bool()> stillValid;
    };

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
    class EpochDecision;
    live::CommandResolution resolveBarrierDecision(qint64 cmdSeq, const QString& l1, const QString& raw);
    // The barrier decision, after what is queued on the main queue now.
    void postEpochDecision();
    // The stop of a still-recording session, on the main queue.
    void stopRecordingSessionOnMain();

    const AnchoredField& anchoring_;
    struct State {
        std::shared_ptr<DirectDictationCoordinator> coordinator;
        std::uint64_t coordinatorSerial = 0;
        std::map<std::uint64_t, std::weak_ptr<DirectDictationCoordinator>> deliveringCoordinators;
        std::uint64_t nextCoordinatorSerial = 1;

        std::deque<EpochBarrier> epochBarrierQueue;
        // cmdSeq -> token of a decision the live coordinator still holds.
        std::map<qint64, std::int64_t> epochDecisionTokens;
        std::set<qint64> epochTextModuleSeqs;
        bool pendingDictionaryPanel = false;
        // The field's command capability, classified at most once per run.
        std::optional<std::pair<std::uint64_t, FieldCapability>> runFieldCapability;
        // Closures handed out check these: a cancel of the decisions, a reset of the text-module gates.
        int liveDecisionGeneration = 0;
        int textModuleGateGeneration = 0;
    };
    State state_;
    // The run's properties the live driver writes.
    DictationRuns::LiveDriverWrites writes_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
