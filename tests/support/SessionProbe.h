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
};

} // namespace zv::test
