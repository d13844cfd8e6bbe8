#pragma once
// The dictation as everyone beside the capture follows it: its phase, the capture's own and,
// while a finished capture's text is being processed (its clean-up, the assistant's answer), the
// processing's, refining or assisting; and its last result, the capture's text and then the
// processed one. The capture knows nothing of the processing; the results write the processing's
// part and nobody else. Announces every change of the phase it publishes, and only those, and
// every result. Main thread.

#include "session/DictationSession.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace zv {

class PublishedDictation final : public QObject {
    Q_OBJECT
    Q_PROPERTY(zv::DictationSession::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString lastResult READ lastResultText NOTIFY lastResultChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultCountChanged)

public:
    using Phase = DictationSession::Phase;

    // Reads the session `source` holds when given (the pipeline's link to it, read afresh every
    // time), else the one it follows.
    explicit PublishedDictation(const std::weak_ptr<DictationSession>* source = nullptr)
        : source_(source ? source : &followed_session_) {}

    // Follows `session`'s changes (none: idle, and only the processing's phase).
    void follow(std::weak_ptr<DictationSession> session);

    Phase phase() const;
    // The phase the keys act on: a stream that stays silent too long while finishing counts as
    // rescuing (the capture's own reading), a processing as itself.
    Phase effectivePhase() const;
    // A finished capture's text is being processed.
    bool processing() const { return processing_.has_value(); }
    // The last result (none before the first) and how many there were, one equal to the last
    // included.
    std::optional<QString> lastResult() const;
    QString lastResultText() const { return lastResult().value_or(QString()); }
    int resultCount() const;
    // Cancels the dictation from `source`: while its text is processed, the processing first
    // (processingCancelled; its end record is the cancel's), then the capture's own cancel.
    void cancel(TelemetryEvent::AbortSource source, bool keepRecording);

    // --- written by the results ---
    // The processing of a finished capture's text starts (refining), turns to the assistant
    // (assisting) or ends.
    void startProcessing();
    void markAssisting();
    void endProcessing();
    // The processed text of the finished capture is its result now.
    void publishProcessedResult(const QString& text);

Q_SIGNALS:
    void phaseChanged(zv::DictationSession::Phase phase);
    // The processing is cancelled from `source`; its writer ends it now.
    void processingCancelled(zv::TelemetryEvent::AbortSource source);
    void lastResultChanged();
    void resultCountChanged();

private:
    void announce();

    std::shared_ptr<DictationSession> session() const { return source_->lock(); }

    std::weak_ptr<DictationSession> followed_session_;
    const std::weak_ptr<DictationSession>* source_;
    std::vector<QMetaObject::Connection> followed_;
    // The processed result after the capture's last one, and how many of them there were.
    std::optional<QString> processedResult_;
    int processedCount_ = 0;
    std::optional<Phase> processing_;
    Phase published_ = Phase::idle;
};

} // namespace zv
