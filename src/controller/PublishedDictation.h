#pragma once
// The dictation as everyone beside the capture follows it: its phase, the capture's own and,
// while a finished capture's text is being processed (its clean-up, the assistant's answer), the
// processing's, refining or assisting; and its last result, the capture's text and then the
// processed one. The capture knows nothing of the processing; the results write the processing's
// part and nobody else. Announces every change of the phase it publishes, and only those, and
// every result. Main thread.

#include "session/DictationSession.h"

#include <QObject>

#include <optional>

namespace zv {

class PublishedDictation final : public QObject {
    Q_OBJECT
    Q_PROPERTY(zv::DictationSession::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(int resultCount READ resultCount NOTIFY resultCountChanged)

public:
    using Phase = DictationSession::Phase;

    // Follows `session`'s changes from now on; the session outlives it.
    explicit PublishedDictation(DictationSession& session);

    Phase phase() const;
    // The phase the keys act on: a stream that stays silent too long while finishing counts as
    // rescuing (the capture's own reading), a processing as itself.
    Phase effectivePhase() const;
    // A finished capture's text is being processed.
    bool processing() const { return processing_.has_value(); }
    // The last result (none before the first) and how many there were, one equal to the last
    // included.
    std::optional<QString> lastResult() const;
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

    DictationSession& session_;
    // The processed result after the capture's last one, and how many of them there were.
    std::optional<QString> processedResult_;
    int processedCount_ = 0;
    std::optional<Phase> processing_;
    Phase published_ = Phase::idle;
};

} // namespace zv
