#include "controller/PublishedDictation.h"

namespace zv {

void PublishedDictation::follow(std::weak_ptr<DictationSession> session) {
    for (const auto& c : std::exchange(followed_, {}))
        QObject::disconnect(c);
    followed_session_ = session;
    processedResult_.reset();
    if (const auto s = session.lock()) {
        followed_.push_back(QObject::connect(s.get(), &DictationSession::phaseChanged, this,
                                             &PublishedDictation::announce, Qt::DirectConnection));
        // A result of the capture's own comes after any processed one.
        followed_.push_back(QObject::connect(
            s.get(), &DictationSession::lastResultChanged, this,
            [this] {
                if (!processedResult_)
                    Q_EMIT lastResultChanged();
            },
            Qt::DirectConnection));
        followed_.push_back(QObject::connect(
            s.get(), &DictationSession::resultCountChanged, this,
            [this] {
                const std::optional<QString> before = lastResult();
                processedResult_.reset();
                if (before != lastResult())
                    Q_EMIT lastResultChanged();
                Q_EMIT resultCountChanged();
            },
            Qt::DirectConnection));
    }
    published_ = phase();
}

std::optional<QString> PublishedDictation::lastResult() const {
    if (processedResult_)
        return processedResult_;
    const auto s = session();
    return s ? s->lastResult() : std::nullopt;
}

int PublishedDictation::resultCount() const {
    const auto s = session();
    return (s ? s->resultCount() : 0) + processedCount_;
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
    const auto s = session();
    return s ? s->phase() : Phase::idle;
}

PublishedDictation::Phase PublishedDictation::effectivePhase() const {
    if (processing_)
        return *processing_;
    const auto s = session();
    return s ? s->effectivePhase() : Phase::idle;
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
    if (const auto s = session())
        s->cancel(source, keepRecording);
    endProcessing();
}

void PublishedDictation::announce() {
    const Phase now = phase();
    if (std::exchange(published_, now) != now)
        Q_EMIT phaseChanged(now);
}

} // namespace zv
