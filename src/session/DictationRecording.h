#pragma once
// The recording of one dictation as its session hands it on with the result. The session and the
// result share the recorder: a delivery that keeps the recording for a recovery offer takes it,
// and the session then no longer touches the file (a later cancel, its next start). What decides
// whether it is kept was known when the dictation ended and travels with the record.

#include <QString>

#include <memory>

namespace zv {

class DictationRecorder;
class DictationSession;

// Where a recording kept after a failed dictation goes: its offer for recovery, bound to what held
// when the offer was made (the signed-in user, the list). Main thread.
class KeptRecordingOffer {
public:
    virtual ~KeptRecordingOffer() = default;
    virtual void offer(const QString& url) = 0;
};

class DictationRecording {
public:
    // No recording.
    DictationRecording() = default;

    // Hands the recording over for a recovery offer when the dictation needs one: it ended
    // abnormally or its capture failed, or the caller asks to keep it (`keep`, an empty result with
    // speech in it). A dictation that ended well keeps nothing: the caller removes the file. The
    // recording of a measured dictation whose capture heard something is closed, kept when it holds
    // at least two seconds of audio and then offered through `offer` (when there is one) on the
    // main queue.
    bool keepForOffer(bool keep, std::shared_ptr<KeptRecordingOffer> offer) const;

    bool operator==(const DictationRecording&) const = default;

private:
    friend class DictationSession;
    // The recorder while the session holds it for the dictation (main thread), whether it was handed
    // over, and the session's count of recordings still being closed.
    struct Hold {
        std::shared_ptr<DictationRecorder> recorder;
        bool handedOver = false;
        std::shared_ptr<int> closures;
    };
    DictationRecording(std::shared_ptr<Hold> hold, bool needsOffer, bool keepable)
        : hold_(std::move(hold)), needsOffer_(needsOffer), keepable_(keepable) {}

    std::shared_ptr<Hold> hold_;
    // The dictation ended abnormally or its capture failed; its capture can back an offer.
    bool needsOffer_ = false;
    bool keepable_ = false;
};

} // namespace zv
