// What the session reports while a dictation records: final segments, speech progress, command
// probes, the epoch manifest, commit and fallback barrier of each live segment, the live
// microphone and the closed capture. Each report goes to an agent capture, the answer panel's
// question, or the live coordinator; whatever may be a spoken command goes to the live commands,
// which hold live text behind a barrier until it is decided.

#include "controller/LiveDictationDriver.h"

#include "delivery/DirectDictationCoordinator.h"
#include "session/DictationSession.h"
#include "text/DictationMarkers.h"
#include "text/InlineMarkupConverter.h"

#include <QPointer>

namespace zv {

LiveDictationDriver::LiveDictationDriver(const ControllerContext& context, DictationRuns& runs,
                                         const AnchoredField& anchoring)
    : ControllerPart(context, runs), anchoring_(anchoring), writes_(runs),
      state_(context, runs, anchoring, writes_) {
    connect(&state_.commands, &LiveDictationCommands::refused, this, &LiveDictationDriver::refused);
}

LiveDictationDriver::State::State(const ControllerContext& context, DictationRuns& runs,
                                  const AnchoredField& anchoring, DictationRuns::LiveDriverWrites writes)
    : commands(context, runs, anchoring, writes, coordinator) {}

bool LiveDictationDriver::liveCollectsAssistantQuestion() const {
    return state_.coordinator && state_.coordinator->collectsForAssistant();
}

// A probed command the coordinator still decides; withdrawn, the coordinator lets it go.
class LiveDictationDriver::HeldDecision final : public PendingCommandDecision {
public:
    explicit HeldDecision(HeldProbe held) : held_(std::move(held)) {}
    void withdraw() override {
        if (auto coordinator = held_.coordinator.lock())
            coordinator->resolveDecision(held_.token);
    }

private:
    HeldProbe held_;
};

// What the session reports while it records; holds the driver weakly.
class LiveDictationDriver::LiveTextPeer : public SessionLiveText {
public:
    explicit LiveTextPeer(LiveDictationDriver* driver) : self_(driver) {}
    bool takesFinalSegments() const override { return true; }
    void speechProgress() override {
        if (self_)
            self_->handleSpeechProgress();
    }
    bool takesCommandProbes() const override { return true; }
    std::unique_ptr<PendingCommandDecision> commandProbe(const QString& l1, const QString& raw, qint64,
                                                         std::function<void(bool)> completion) override {
        if (!self_) {
            if (completion)
                completion(false);
            return nullptr;
        }
        // The decision does not depend on the command's sequence number; the barrier queue keeps it.
        const auto held = self_->state_.commands.decideCommandProbe(l1, raw, std::move(completion));
        if (!held)
            return nullptr;
        return std::make_unique<HeldDecision>(*held);
    }
    bool epochManifest(const QString& l1, const QString& raw, qint64 cmdSeq) override {
        return self_ && self_->state_.commands.queueManifestBarrier(l1, raw, cmdSeq);
    }
    EpochTakeover epochCommit(const QString& text, std::optional<qint64> segIdx, bool fallback) override {
        return self_ ? self_->commitEpochSegment(text, segIdx, fallback) : EpochTakeover::Failed;
    }
    bool epochFallbackBarrier(qint64 cmdSeq, const QString& l1, const QString& raw) override {
        return self_ && self_->state_.commands.handleFallbackBarrier(cmdSeq, l1, raw);
    }
    // The start arms one ready tone; only the first live report of the dictation spends it.
    void microphoneLive() override {
        if (self_)
            Q_EMIT self_->microphoneLive();
    }
    void captureClosed() override {
        if (self_)
            Q_EMIT self_->captureClosed();
    }

private:
    QPointer<LiveDictationDriver> self_;
};

void LiveDictationDriver::installLiveCallbacks(DictationSession& s) {
    s.setLiveText(std::make_shared<LiveTextPeer>(this));
    QObject::connect(&s, &DictationSession::segmentFinal, this, &LiveDictationDriver::handleFinalSegment,
                     Qt::UniqueConnection);
}

void LiveDictationDriver::handleFinalSegment(const DictationSegment& segment) {
    const QString& text = segment.text;
    const std::optional<qint64>& segIdx = segment.segIdx;
    const bool literal = segment.literal;
    if (current().agentCapture()) {
        Q_EMIT agentCaptureText(DictationMarkers::replace(text));
        return;
    }
    if (current().outputMode() == DictationOutputMode::panelLive) {
        if (!text.isEmpty())
            writes_.setPanelLiveDelivered(true);
        seams().assistant.appendToQuestion(text);
        return;
    }
    QString delivered = text;
    bool asLiteral = literal;
    if (!literal) {
        if (const auto command = state_.commands.matchTextModuleCommand(text, segment.rawText)) {
            if (const auto* l = std::get_if<TextModuleCommandCase::Literal>(&*command)) {
                delivered = l->text;
                asLiteral = true;
            } else {
                state_.commands.handleTextModuleCommand(*command, std::nullopt, std::nullopt, {});
                return;
            }
        }
    }
    if (state_.coordinator)
        state_.coordinator->submitStreamSegment(delivered, segIdx, asLiteral);
}

void LiveDictationDriver::handleSpeechProgress() {
    if (current().agentCapture())
        Q_EMIT agentCaptureActivity();
}

EpochTakeover LiveDictationDriver::commitEpochSegment(const QString& text, std::optional<qint64> segIdx,
                                                      bool flag) {
    if (current().outputMode() == DictationOutputMode::direct) {
        if (!state_.coordinator)
            return EpochTakeover::Failed;
        const EpochTakeover taken = state_.coordinator->submitSegment(text, segIdx, !flag);
        state_.commands.postEpochDecision();
        return taken;
    }
    if (current().outputMode() == DictationOutputMode::panelLive) {
        QString replaced = DictationMarkers::replace(text);
        if (!replaced.isEmpty())
            writes_.setPanelLiveDelivered(true);
        if (!flag && (replaced.contains(u'*') || replaced.contains(QLatin1String("<u>"))))
            replaced = InlineMarkupConverter::plainText(replaced);
        seams().assistant.appendToQuestion(replaced);
        return EpochTakeover::Inserted;
    }
    return EpochTakeover::Failed;
}

} // namespace zv
