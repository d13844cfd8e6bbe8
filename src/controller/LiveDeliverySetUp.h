#pragma once
// The live delivery's set-up: the stream's live fields, and the coordinator that writes a
// dictation into its field while the user speaks, with every peer it needs — its commands and
// insert record, the return to the start field (or the anchored one) before a paste and the
// confirmation after it, the paste of each block, the web writes into an anchored web field, the
// learning, the field's guards, and the notices for text that could not be delivered. Each peer
// (and each closure) holds the part weakly and the dictation epoch it was made for; once the part
// is gone or another dictation began, it answers as the unavailable peer.
// Owns the guard of the last web insert. Calls the live driver (the coordinators, the live
// commands), the delivery (the not-inserted notice) and the anchoring; asks the delivery stage
// whether a paste's grace is still open.

#include "controller/ControllerPart.h"
#include "controller/LiveSetUpSteps.h"
#include "controller/ReturnHoldWindow.h"
#include "delivery/DirectDictationPeers.h"
#include "delivery/LiveDeliveryTypes.h"
#include "fields/AnchorFocusReturn.h"
#include "fields/Interruption.h"
#include "fields/StartFieldReturn.h"
#include "foundation/Task.h"
#include "paste/TextInserter.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zv {

class DictationDelivery;
class FieldAnchoring;
class LiveDictationDriver;
class WebFieldWriter;

class LiveDeliverySetUp : public ControllerPart, public LiveSetUpSteps {
    Q_OBJECT
public:
    LiveDeliverySetUp(const ControllerContext& context, DictationRuns& runs, FieldAnchoring& anchoring,
                      const DeliveryProgress& progress, LiveDictationDriver& live,
                      DictationDelivery& delivery);
    ~LiveDeliverySetUp() override;

    void configureStreamMode(DictationConfig& config) override;
    std::shared_ptr<DirectDictationCoordinator>
    setUpDirectCoordinator(bool commandsRequested, const std::optional<AnchorOrder>& order,
                           std::optional<InsertionTarget> target) override;
    void configureLiveDelivery(const std::shared_ptr<DirectDictationCoordinator>& coordinator,
                               const std::optional<QString>& dictationID,
                               const std::optional<StartFieldBinding>& startBinding,
                               const std::shared_ptr<FieldAnchor>& anchor) override;
    void configureAnchoredWebDelivery(const std::shared_ptr<DirectDictationCoordinator>& coordinator,
                                      const std::optional<QString>& dictationID,
                                      const AnchorOrder& order) override;

    // Text a live delivery gave up on after its end: the notice with the text, and the anchor
    // released when its field was lost.
    void reportLateRescue(int epoch, const QString& text, bool unconfirmed, bool anchorInvolved,
                          const std::shared_ptr<FieldAnchor>& anchor,
                          const std::optional<QString>& dictationID);

    // The return to the start field of one live delivery: the running restore, where to send the
    // focus back after an anchored delivery, and the flag that stops a return in progress.
    struct RestoreTask {
        std::unique_ptr<StartFieldReturn> startFieldReturn;
        TaskScope task; // the restore and confirm tasks; cancelling it stops them for good
        bool restoring = false;
        std::shared_ptr<AnchorFocusReturn> focusReturn;
        std::shared_ptr<Interruption> focusRevoked = std::make_shared<Interruption>();
        std::shared_ptr<FieldAnchor> anchor; // the anchor involved, if any
    };

Q_SIGNALS:
    // The live set-up decided whether spoken commands run in this dictation.
    void commandsDecided(bool active);

private:
    // The coordinator's peers, one object of each per coordinator (LiveDeliverySetUpPeers.cpp).
    class Commands;
    class Inserts;
    class AnchoredWebField;
    class Paste;
    class Learning;
    class LateRescue;
    class ReturnHold;
    class InputCount;
    // The peers a live coordinator starts with (LiveDeliverySetUp.cpp).
    class StartingPeers;
    class EpochGuard;
    class WebAnchorMutationGuard;
    std::shared_ptr<DeliveryCommands> makeCommands(std::weak_ptr<DirectDictationCoordinator> coordinator,
                                                   bool active);
    std::shared_ptr<DeliveryInserts> makeInserts(bool webOrder, std::weak_ptr<FieldAnchor> anchor);
    // Writes through `writer`; none: every write is refused as unreachable.
    static std::shared_ptr<DeliveryWebField> makeWebWriter(std::shared_ptr<WebFieldWriter> writer);
    std::shared_ptr<DeliveryWebField> makeAnchoredWebField(std::shared_ptr<WebFieldWriter> writer,
                                                           std::shared_ptr<FieldAnchor> anchor, int epoch,
                                                           std::uint64_t serial);
    std::shared_ptr<DeliveryPaste> makePaste(std::uint64_t serial, int epoch,
                                             std::optional<QString> dictationID);
    std::shared_ptr<DeliveryLearning> makeLearning(int epoch, std::optional<QString> user, std::int64_t pid,
                                                   QString id, QString language);
    static std::shared_ptr<DeliveryGuards> makeGuards(std::shared_ptr<const DeliveryGuard> anchor,
                                                      std::optional<StartPageGuard> page);
    std::shared_ptr<DeliveryLateRescue> makeLateRescue(int epoch, bool anchorInvolved,
                                                       std::shared_ptr<FieldAnchor> anchor,
                                                       std::optional<QString> dictationID);

    FieldTextAccessor& fx() const { return fields(); }
    // The learning: installed only when learning is on for a signed-in, untranslated, non-agent
    // dictation with an id and a target.
    void installLearning(DirectDictationCoordinator& coordinator, const std::optional<QString>& dictationID);

    // Focus return and paste confirmation.
    void restoreStartField(std::shared_ptr<RestoreTask> restore, live::StartFieldHold::Restored completion);
    void confirmStartFieldDelivery(std::shared_ptr<RestoreTask> restore, QString prefix, QString rest,
                                   live::StartFieldHold::Confirmed completion);
    live::PasteStart pasteLiveBlock(std::uint64_t serial, int epoch, const QString& text, bool rich,
                                    std::shared_ptr<PasteWatch> watch, std::optional<QString> dictationID);
    void confirmPasteOutcome(std::uint64_t serial, int epoch, const std::shared_ptr<PasteWatch>& watch,
                             const std::optional<QString>& dictationID,
                             std::optional<TargetApplication> target);
    // A web write reached the anchored web field: the edit commands' insert stack follows it.
    void recordWebInsert(const std::shared_ptr<FieldAnchor>& anchor, const WebFieldAnchor& web,
                         const QString& text, WebWritePath path, bool amend);

    // The frames live in the restore task's scope, which the coordinator's closures own, so they
    // hold the part and the task weakly.
    static Task<> runRestore(QPointer<LiveDeliverySetUp> self, std::weak_ptr<RestoreTask> restore,
                             live::StartFieldHold::Restored completion, int epoch, bool focusReturn);
    static Task<> runConfirm(QPointer<LiveDeliverySetUp> self, std::weak_ptr<RestoreTask> restore,
                             QString prefix, QString rest, live::StartFieldHold::Confirmed completion);

    FieldAnchoring& anchoring_;
    const DeliveryProgress& progress_;
    LiveDictationDriver& live_;
    DictationDelivery& delivery_;
    struct State {
        // The web field and write path of the last live web insert.
        std::optional<std::pair<QString, WebWritePath>> webUndoGuard;
    };
    State state_;
    template <class Part> friend auto& test::stateOf(Part& part);
};

} // namespace zv
