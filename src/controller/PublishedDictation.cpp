#include "controller/PublishedDictation.h"

namespace zv {

PublishedDictation::PublishedDictation(DictationSession& session) : session_(session) {
    QObject::connect(&session, &DictationSession::phaseChanged, this, &PublishedDictation::announce,
                     Qt::DirectConnection);
    // A result of the capture's own comes after any processed one.
    QObject::connect(
        &session, &DictationSession::lastResultChanged, this,
        [this] {
            if (!processedResult_)
                Q_EMIT lastResultChanged();
        },
        Qt::DirectConnection);
    QObject::connect(
        &session, &DictationSession::resultCountChanged, this,
        [this] {
            const std::optional<QString> before = lastResult();
            processedResult_.reset();
            if (before != lastResult())
                Q_EMIT lastResultChanged();
            Q_EMIT resultCountChanged();
        },
        Qt::DirectConnection);
    published_ = phase();
}

std::optional<QString> PublishedDictation::lastResult() const {
    if (processedResult_)
        return processedResult_;
    return session_.lastResult();
}

int PublishedDictation::resultCount() const {
    return session_.resultCount() + processedCount_;
}

void PublishedDictation::publishProcessedResult(const QString& text) {
    const std::optional<QString> before = lastResult();
    processedResult_ = text;
    ++processedCount_;
    if (before != lastResult())
        Q_EMIT lastResultChanged();
    Q_EMIT resultCountChanged();
}

PublishedDictation::Phase PublishedDictation::phase() const {
    if (processing_)
        return *processing_;
    return session_.phase();
}

PublishedDictation::Phase PublishedDictation::effectivePhase() const {
    if (processing_)
        return *processing_;
    return session_.effectivePhase();
}

void PublishedDictation::startProcessing() {
    processing_ = Phase::refining;
    announce();
}

void PublishedDictation::markAssisting() {
    if (processing_ != Phase::refining)
        return;
    processing_ = Phase::assisting;
    announce();
}

void PublishedDictation::endProcessing() {
    if (!processing_)
        return;
    processing_.reset();
    announce();
}

void PublishedDictation::cancel(TelemetryEvent::AbortSource source, bool keepRecording) {
    if (processing_)
        Q_EMIT processingCancelled(source);
    session_.cancel(source, keepRecording);
    endProcessing();
}

void PublishedDictation::announce() {
    const Phase now = phase();
    if (std::exchange(published_, now) != now)
        Q_EMIT phaseChanged(now);
}

} // namespace zv
