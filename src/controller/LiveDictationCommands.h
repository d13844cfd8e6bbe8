#pragma once
// The voice commands of a live dictation: edit commands and spoken text modules found in what the
// session reports while it records, and the decisions on the live stream's command candidates.
// The service holds the text after a marked segment until it hears "keep" or "consume"; candidates
// are therefore queued as barriers and decided strictly in sequence order, each once every earlier
// segment is settled. Owns the barrier queue, the decisions the running coordinator still holds,
// the field capability of the run and the generations its closures check. Reads the running
// dictation's coordinator that the live driver keeps and the anchored field; calls the text-module,
// editing, front-application and notice seams; tells of a refused command through its signal.

#include "controller/ControllerPart.h"
#include "controller/ControllerTypes.h"
#include "controller/FieldAnchoring.h"
#include "delivery/LiveDeliveryTypes.h"
#include "editing/FieldCapability.h"
#include "models/EditCommand.h"
#include "paste/DeliveryGuard.h"
#include "paste/TextModule.h"
#include "paste/TextModuleCommand.h"
#include "paste/TextModuleStarter.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace zv {

class DirectDictationCoordinator;

class LiveDictationCommands : public ControllerPart {
    Q_OBJECT

public:
    // `anchoring` and `coordinator`, the running dictation's live coordinator as its owner keeps
    // it, outlive the commands; `writes` sets the run's text-module stop.
    LiveDictationCommands(const ControllerContext& context, DictationRuns& runs,
                          const AnchoredField& anchoring, DictationRuns::LiveDriverWrites writes,
                          const std::shared_ptr<DirectDictationCoordinator>& coordinator);

    // ---- Voice edit commands ----
    std::optional<EditCommandRequest> resolveEditCommand(const QString& l1, const QString& raw, bool direct);
    bool isLiveEditCommand(const QString& l1, const QString& raw) const;
    // What an edit command acts on: the path key of the target, the selection path of its
    // application's override, the field's capability (classified at most once per run).
    EditCommandContext editCommandContext();
    // The live coordinator's command for `text`, while the dictation of `runSerial` still runs.
    std::optional<EditCommandRequest> resolveLiveCommand(std::uint64_t runSerial, const QString& text);
    // The refusal tone and a notice about a command that was not carried out.
    void postCommandRefusalNotice(const QString& title, const std::optional<QString>& detail);

    // ---- Spoken text modules ----
    std::optional<TextModuleCommand> matchTextModuleCommand(const std::optional<QString>& text,
                                                            const std::optional<QString>& before);
    void handleTextModuleCommand(const TextModuleCommand& command,
                                 std::optional<TextModuleStarter::Request> request,
                                 std::optional<UserInputSnapshot> baseline,
                                 std::shared_ptr<const DeliveryGuard> stillValid);
    // The gate a text module's start checks: the same user, no reset since, text modules usable,
    // and `anchorGuard` when given.
    std::shared_ptr<const DeliveryGuard> makeTextModuleGate(std::shared_ptr<const DeliveryGuard> anchorGuard);
    // The input baseline and gate taken before a stop; the returned step records the stop target
    // after the session's stop.
    std::function<void()> textModuleStopBaseline();
    void clearTextModuleStop();
    // The field focused now, as a spoken text module's target; none when a read fails.
    std::optional<TextModuleStarter::StartField> captureStopFieldReturn();
    // The live stream took a text-module command.
    bool liveTextModulesTaken() const { return !state_.epochTextModuleSeqs.empty(); }
    // An add-to-dictionary command was taken out of the live text: the final delivery opens the
    // quick-dictionary panel. Used up by the reading.
    bool takeDictionaryPanel() { return std::exchange(state_.pendingDictionaryPanel, false); }

    // ---- The live stream's command candidates ----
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
    bool handleFallbackBarrier(qint64 cmdSeq, const QString& l1, const QString& raw);
    void decideEpochBarrier();
    // The barrier decision, after what is queued on the main queue now.
    void postEpochDecision();
    void cancelEpochDecisions();

    // A candidate voice command of the live stream, decided strictly in sequence order.
    struct EpochBarrier {
        qint64 cmdSeq = 0;
        QString l1;
        QString raw;
        UserInputSnapshot baseline;
        std::optional<TextModuleCommand> textModule; // none: a voice edit command candidate
        std::shared_ptr<const DeliveryGuard> stillValid;
    };

Q_SIGNALS:
    // A command was refused: the refusal tone.
    void refused();

private:
    class EpochDecision;
    class TextModuleGate;
    live::CommandResolution resolveBarrierDecision(qint64 cmdSeq, const QString& l1, const QString& raw);
    // The stop of a still-recording session, on the main queue.
    void stopRecordingSessionOnMain();

    const AnchoredField& anchoring_;
    const std::shared_ptr<DirectDictationCoordinator>& coordinator_;
    DictationRuns::LiveDriverWrites writes_;
    struct State {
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
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
