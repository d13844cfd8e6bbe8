#pragma once
// The published state of a dictation session as the views read it, set directly, and the record a
// session would hand on now.

#include "session/DictationSession.h"

namespace zv::test {

struct SessionProbe {
    static void deliverResult(DictationSession& s, const QString& text) { s.publishResult(text); }
    static DictationResult resultOf(const DictationSession& s, const QString& text) {
        return s.makeResult(DictationResult::Kind::text, text);
    }
    static void setMicLive(DictationSession& s, bool live) { s.setMicLive(live); }
    static void setMicSilent(DictationSession& s, bool silent) { s.setMicSilent(silent); }
    static void setStreamDetached(DictationSession& s, bool detached) { s.setStreamDetached(detached); }
    static void setDictation(DictationSession& s, std::optional<QUuid> id) { s.currentDictationID_ = id; }
    // The tail after a stop still runs (or has ended).
    static void setTailRunning(DictationSession& s, bool running) {
        s.tailTask_ = running ? std::optional(Cancellable()) : std::nullopt;
    }
    static void setTranslation(DictationSession& s, std::optional<QString> target) {
        s.translationActive_ = target.has_value();
        s.translationTargetLanguage_ = std::move(target);
    }

    // What the session keeps of a run, as tests observe it.
    static DictationSession::Stage attemptStage(const DictationSession& s) { return s.attemptStage_; }
    static int connectAttempt(const DictationSession& s) { return s.connectAttempt_; }
    static bool diagActive(const DictationSession& s) { return s.diagActive_; }
    static bool resultIsRescued(const DictationSession& s) { return s.resultIsRescued_; }
    static bool aufnahmeFehlerLeise(const DictationSession& s) { return s.aufnahmeFehlerLeise_; }
    static const std::optional<CaptureFailure>& captureFailure(const DictationSession& s) {
        return s.captureFailure_;
    }
    static const std::optional<QUuid>& connectionLostEventID(const DictationSession& s) {
        return s.connectionLostEventID_;
    }
    static std::optional<TelemetryEvent::DetachedDelivery> detachedDelivery(const DictationSession& s) {
        return s.detachedDelivery_;
    }
    // Stream messages parked behind an open command probe.
    static std::size_t heldMessageCount(const DictationSession& s) { return s.heldMessages_.size(); }
    static StreamingClient& client(DictationSession& s) { return *s.client_; }
    static DictationRecordingFiles& recordingFiles(const DictationSession& s) { return s.recordings_; }
    // The peers the session has now.
    static const std::shared_ptr<SessionNotices>& noticesPeer(const DictationSession& s) {
        return s.notices_;
    }
    static const std::shared_ptr<SessionRescue>& rescuePeer(const DictationSession& s) { return s.rescue_; }
    static const std::shared_ptr<SessionLiveText>& liveTextPeer(const DictationSession& s) {
        return s.liveText_;
    }
    static const std::shared_ptr<SessionAccount>& accountPeer(const DictationSession& s) {
        return s.account_;
    }
};

} // namespace zv::test
