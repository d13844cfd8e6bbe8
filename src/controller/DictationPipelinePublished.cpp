// The controller's published state: what views and menus read, re-read after every change that can
// move it and notified where it moved.

#include "controller/DictationPipeline.h"

#include "history/HistoryStore.h"
#include "session/DictationSession.h"

namespace zv {

DictationSession::Phase DictationPipeline::phase() const {
    return context_.published().phase();
}

bool DictationPipeline::canStartDictation() const {
    using P = DictationSession::Phase;
    if (!state_.lifecycle.configured || !runs_.enabled())
        return false;
    const P now = context_.published().phase();
    return now == P::idle || now == P::rescuing;
}

QString DictationPipeline::anchoredFieldLabel() const {
    const auto anchor = anchoring().fieldAnchor();
    return anchor ? anchor->label() : QString();
}

bool DictationPipeline::livePillVisible() const {
    return seams().panels.livePillVisible();
}

QString DictationPipeline::lastTranscript() const {
    if (history().recent().empty())
        return {};
    const DictationRecord& record = history().recent().front()->record();
    return record.preferRaw ? record.rawText : record.finalText;
}

bool DictationPipeline::rescueInProgress() const {
    return rescue().hasRunningRescue();
}

void DictationPipeline::showLivePill() {
    seams().panels.showLivePill();
    publishState();
}

void DictationPipeline::hideLivePill() {
    seams().panels.hideLivePill();
    publishState();
}

void DictationPipeline::publishState() {
    const Published now{phase(),           canStartDictation(), runs_.enabled(),
                        livePillVisible(), lastTranscript(),    rescueInProgress()};
    const Published before = std::exchange(published_, now);
    if (now.phase != before.phase)
        Q_EMIT phaseChanged();
    if (now.canStart != before.canStart)
        Q_EMIT canStartDictationChanged();
    if (now.enabled != before.enabled)
        Q_EMIT enabledChanged();
    if (now.livePill != before.livePill)
        Q_EMIT livePillVisibleChanged();
    if (now.lastTranscript != before.lastTranscript)
        Q_EMIT lastTranscriptChanged();
    if (now.rescue != before.rescue)
        Q_EMIT rescueInProgressChanged();
}

} // namespace zv
