#pragma once
// Fakes of the dictation session's peers: each has a hook per member; an unset hook answers as the
// peer it was built over (the one the session had, to replace a single member of it) or, without
// one, as an absent peer. A presence query ("canRetry", "available", …) is true when its hook
// is set. `fakeOver` puts a fake in place of the session's current peer and returns it.

#include "session/DictationSession.h"
#include "session/DictationSessionPeers.h"
#include "support/SessionProbe.h"

#include <functional>
#include <memory>

namespace zv::test {

// Every peer of the session absent, quietly: a notice's title goes to the error line, nothing is
// processed or rescued, no live text is taken and an expired sign-in goes unreported.
struct UnavailableSessionPeer final : SessionNotices,
                                      SessionResults,
                                      SessionRescue,
                                      SessionLiveText,
                                      SessionAccount {
    bool post(const NotificationEvent&) override { return false; }
    void dictationReset(const std::optional<QUuid>&) override {}
    void dictationEnded(const std::optional<QUuid>&) override {}
    bool canRetry() const override { return false; }
    bool retry() override { return false; }
    bool canRestart() const override { return false; }
    void restart(std::function<void(bool)> done) override { done(false); }
    bool canOpenTranslationSettings() const override { return false; }
    void openTranslationSettings() override {}
    void speechResponding() override {}
    void serverFinished() override {}

    std::shared_ptr<KeptRecordingOffer> keptRecordingOffer() override { return nullptr; }

    bool available() const override { return false; }
    std::shared_ptr<RescueDelivery> prepare(std::shared_ptr<DictationRecorder>, Rescued,
                                            std::shared_ptr<RescueHandover>) override {
        return nullptr;
    }
    void streamDetached() override {}

    bool takesFinalSegments() const override { return false; }
    void speechProgress() override {}
    bool takesCommandProbes() const override { return false; }
    std::unique_ptr<PendingCommandDecision> commandProbe(const QString&, const QString&, qint64,
                                                         std::function<void(bool)>) override {
        return nullptr;
    }
    bool epochManifest(const QString&, const QString&, qint64) override { return false; }
    EpochTakeover epochCommit(const QString&, std::optional<qint64>, bool) override {
        return EpochTakeover::Failed;
    }
    bool epochFallbackBarrier(qint64, const QString&, const QString&) override { return false; }
    void microphoneLive() override {}
    void captureClosed() override {}

    void authExpired() override {}
};

// A dictation's uplink codecs as `make` makes them.
struct FakeOpusCodecs final : OpusCodecSource {
    explicit FakeOpusCodecs(std::function<std::unique_ptr<OpusFrameEncoder>()> make)
        : make(std::move(make)) {}
    std::unique_ptr<OpusFrameEncoder> makeCodec() const override { return make(); }
    std::function<std::unique_ptr<OpusFrameEncoder>()> make;
};

// Where a test's dictations record: a capture file from `captureFile` when set, no raw side
// recording; none without it (the dictation runs without a recording).
struct FakeRecordingFiles final : DictationRecordingFiles {
    std::function<QString(std::optional<std::int64_t> userId)> captureFile;
    std::optional<QString> newCaptureFile(std::optional<std::int64_t> userId) override {
        if (!captureFile)
            return std::nullopt;
        return captureFile(userId);
    }
    std::shared_ptr<SideRecording> newRawRecording(const std::optional<QString>&) override { return nullptr; }
};

// The peers of a session a test makes itself: `DictationSession::create(deps, unavailableSessionPeers())`;
// its dictations record into `recordings` (which outlives the session), or nowhere.
inline DictationSession::Peers unavailableSessionPeers(DictationRecordingFiles& recordings) {
    auto peer = std::make_shared<UnavailableSessionPeer>();
    return {peer, peer, peer, peer, peer, recordings};
}
inline DictationSession::Peers unavailableSessionPeers() {
    static NoRecordingFiles nowhere;
    return unavailableSessionPeers(nowhere);
}

namespace detail_SessionFakes {

template <typename Peer> Peer& innerOr(const std::shared_ptr<Peer>& inner) {
    static UnavailableSessionPeer unavailable;
    if (inner)
        return *inner;
    return unavailable;
}

} // namespace detail_SessionFakes

struct FakeSessionNotices : SessionNotices {
    struct Hooks {
        std::function<void(const NotificationEvent&)> post;
        std::function<void(const std::optional<QUuid>&)> dictationReset;
        std::function<void(const std::optional<QUuid>&)> dictationEnded;
        std::function<bool()> retry;
        std::function<void(std::function<void(bool)>)> restart;
        std::function<void()> openTranslationSettings;
        std::function<void()> speechResponding;
        std::function<void()> serverFinished;
    };
    Hooks on;
    std::shared_ptr<SessionNotices> inner;

    SessionNotices& base() const { return detail_SessionFakes::innerOr(inner); }
    bool post(const NotificationEvent& event) override {
        if (!on.post)
            return base().post(event);
        on.post(event);
        return true;
    }
    void dictationReset(const std::optional<QUuid>& id) override {
        on.dictationReset ? on.dictationReset(id) : base().dictationReset(id);
    }
    void dictationEnded(const std::optional<QUuid>& id) override {
        on.dictationEnded ? on.dictationEnded(id) : base().dictationEnded(id);
    }
    bool canRetry() const override { return on.retry || base().canRetry(); }
    bool retry() override { return on.retry ? on.retry() : base().retry(); }
    bool canRestart() const override { return on.restart || base().canRestart(); }
    void restart(std::function<void(bool)> done) override {
        on.restart ? on.restart(std::move(done)) : base().restart(std::move(done));
    }
    bool canOpenTranslationSettings() const override {
        return on.openTranslationSettings || base().canOpenTranslationSettings();
    }
    void openTranslationSettings() override {
        on.openTranslationSettings ? on.openTranslationSettings() : base().openTranslationSettings();
    }
    void speechResponding() override {
        on.speechResponding ? on.speechResponding() : base().speechResponding();
    }
    void serverFinished() override { on.serverFinished ? on.serverFinished() : base().serverFinished(); }
};

struct FakeSessionResults : SessionResults {
    struct Hooks {
        std::function<std::shared_ptr<KeptRecordingOffer>()> keptRecordingOffer;
    };
    Hooks on;
    std::shared_ptr<SessionResults> inner;

    SessionResults& base() const { return detail_SessionFakes::innerOr(inner); }
    std::shared_ptr<KeptRecordingOffer> keptRecordingOffer() override {
        return on.keptRecordingOffer ? on.keptRecordingOffer() : base().keptRecordingOffer();
    }
};

// A rescue's end report that hands each report to `onReport`.
struct FakeRescueEndReport final : RescueEndReport {
    using Report =
        std::function<void(TelemetryEvent::DictationOutcome, std::optional<TelemetryEvent::TerminalReason>,
                           std::optional<TelemetryEvent::RescueFailure>, std::optional<std::int64_t>)>;
    explicit FakeRescueEndReport(Report onReport) : onReport(std::move(onReport)) {}
    void report(TelemetryEvent::DictationOutcome outcome,
                std::optional<TelemetryEvent::TerminalReason> reason,
                std::optional<TelemetryEvent::RescueFailure> failure,
                std::optional<std::int64_t> chars) override {
        onReport(outcome, reason, failure, chars);
    }
    Report onReport;
};

// A session's hand-over of a rescue whose letting go runs `onLetGo`.
struct FakeRescueHandover final : RescueHandover {
    explicit FakeRescueHandover(std::function<std::shared_ptr<RescueEndReport>()> onLetGo)
        : onLetGo(std::move(onLetGo)) {}
    std::shared_ptr<RescueEndReport> letGo() override { return onLetGo(); }
    std::function<std::shared_ptr<RescueEndReport>()> onLetGo;
};

struct FakeSessionRescue : SessionRescue {
    struct Hooks {
        std::function<std::shared_ptr<RescueDelivery>(std::shared_ptr<DictationRecorder>, Rescued,
                                                      std::shared_ptr<RescueHandover>)>
            prepare;
        std::function<void()> streamDetached;
    };
    Hooks on;
    std::shared_ptr<SessionRescue> inner;

    SessionRescue& base() const { return detail_SessionFakes::innerOr(inner); }
    bool available() const override { return on.prepare || base().available(); }
    std::shared_ptr<RescueDelivery> prepare(std::shared_ptr<DictationRecorder> recorder, Rescued rescued,
                                            std::shared_ptr<RescueHandover> handover) override {
        return on.prepare ? on.prepare(std::move(recorder), std::move(rescued), std::move(handover))
                          : base().prepare(std::move(recorder), std::move(rescued), std::move(handover));
    }
    void streamDetached() override { on.streamDetached ? on.streamDetached() : base().streamDetached(); }
};

struct FakeSessionLiveText : SessionLiveText {
    struct Hooks {
        // Final segments are taken one by one (the session emits them as segmentFinal).
        bool takesFinalSegments = false;
        std::function<void()> speechProgress;
        // Returns the pending decision's withdrawal, or an empty one once it was given.
        std::function<std::function<void()>(const QString&, const QString&, qint64,
                                            std::function<void(bool)>)>
            commandProbe;
        std::function<bool(const QString&, const QString&, qint64)> epochManifest;
        std::function<EpochTakeover(const QString&, std::optional<qint64>, bool)> epochCommit;
        std::function<bool(qint64, const QString&, const QString&)> epochFallbackBarrier;
        std::function<void()> microphoneLive;
        std::function<void()> captureClosed;
    };
    Hooks on;
    std::shared_ptr<SessionLiveText> inner;

    SessionLiveText& base() const { return detail_SessionFakes::innerOr(inner); }
    bool takesFinalSegments() const override { return on.takesFinalSegments || base().takesFinalSegments(); }
    void speechProgress() override { on.speechProgress ? on.speechProgress() : base().speechProgress(); }
    bool takesCommandProbes() const override { return on.commandProbe || base().takesCommandProbes(); }
    // A pending decision that runs the hook's withdrawal routine; none for an empty one.
    struct PendingDecision final : PendingCommandDecision {
        explicit PendingDecision(std::function<void()> withdrawal) : withdrawal(std::move(withdrawal)) {}
        void withdraw() override { withdrawal(); }
        std::function<void()> withdrawal;
    };
    std::unique_ptr<PendingCommandDecision> commandProbe(const QString& l1, const QString& raw, qint64 cmdSeq,
                                                         std::function<void(bool)> completion) override {
        if (!on.commandProbe)
            return base().commandProbe(l1, raw, cmdSeq, std::move(completion));
        std::function<void()> withdrawal = on.commandProbe(l1, raw, cmdSeq, std::move(completion));
        if (!withdrawal)
            return nullptr;
        return std::make_unique<PendingDecision>(std::move(withdrawal));
    }
    bool epochManifest(const QString& l1, const QString& raw, qint64 cmdSeq) override {
        return on.epochManifest ? on.epochManifest(l1, raw, cmdSeq) : base().epochManifest(l1, raw, cmdSeq);
    }
    EpochTakeover epochCommit(const QString& text, std::optional<qint64> segIdx, bool fallback) override {
        return on.epochCommit ? on.epochCommit(text, segIdx, fallback)
                              : base().epochCommit(text, segIdx, fallback);
    }
    bool epochFallbackBarrier(qint64 cmdSeq, const QString& l1, const QString& raw) override {
        return on.epochFallbackBarrier ? on.epochFallbackBarrier(cmdSeq, l1, raw)
                                       : base().epochFallbackBarrier(cmdSeq, l1, raw);
    }
    void microphoneLive() override { on.microphoneLive ? on.microphoneLive() : base().microphoneLive(); }
    void captureClosed() override { on.captureClosed ? on.captureClosed() : base().captureClosed(); }
};

struct FakeSessionAccount : SessionAccount {
    struct Hooks {
        std::function<void()> authExpired;
    };
    Hooks on;
    void authExpired() override {
        if (on.authExpired)
            on.authExpired();
    }
};

// Puts a fake over the session's current peer of its kind (unset hooks answer as that peer did)
// and returns it for its hooks.
inline FakeSessionNotices& installOver(DictationSession& session, std::shared_ptr<FakeSessionNotices> fake) {
    fake->inner = test::SessionProbe::noticesPeer(session);
    session.setNotices(fake);
    return *fake;
}
inline FakeSessionResults& installOver(DictationSession& session, std::shared_ptr<FakeSessionResults> fake) {
    fake->inner = session.resultsPeer();
    session.setResults(fake);
    return *fake;
}
inline FakeSessionRescue& installOver(DictationSession& session, std::shared_ptr<FakeSessionRescue> fake) {
    fake->inner = test::SessionProbe::rescuePeer(session);
    session.setRescue(fake);
    return *fake;
}
inline FakeSessionLiveText& installOver(DictationSession& session,
                                        std::shared_ptr<FakeSessionLiveText> fake) {
    fake->inner = test::SessionProbe::liveTextPeer(session);
    session.setLiveText(fake);
    return *fake;
}

template <typename Fake> Fake& fakeOver(DictationSession& session) {
    return installOver(session, std::make_shared<Fake>());
}

// A microphone that `blocker` blocks (none: nothing does), with no settings to open.
struct FakeSessionMicrophone final : SessionMicrophone {
    explicit FakeSessionMicrophone(std::optional<CaptureFailure> blocker = std::nullopt) : blocker(blocker) {}
    std::optional<CaptureFailure> captureBlocker() const override { return blocker; }
    void openPrivacySettings() override {}
    std::optional<CaptureFailure> blocker;
};

// The session's diagnostics with a hook per member; an unset hook writes to the shared diagnostic
// log as the program does.
struct FakeSessionDiagnostics final : SessionDiagnostics {
    struct On {
        std::function<void(DiagCategory, const QString&, const DiagFields&)> log;
        std::function<void(const TelemetryEvent&, const std::optional<TelemetryEnvelope>&)> record;
        std::function<void(TelemetryCounter)> count;
        std::function<void()> reportFirstDictation;
        std::function<TelemetryEnvelope()> envelope;
    } on;
    void log(DiagCategory category, const QString& event, const DiagFields& fields) override {
        on.log ? on.log(category, event, fields) : shared.log(category, event, fields);
    }
    void record(const TelemetryEvent& event, const std::optional<TelemetryEnvelope>& envelope) override {
        on.record ? on.record(event, envelope) : shared.record(event, envelope);
    }
    void count(TelemetryCounter counter) override { on.count ? on.count(counter) : shared.count(counter); }
    void reportFirstDictation() override {
        on.reportFirstDictation ? on.reportFirstDictation() : shared.reportFirstDictation();
    }
    TelemetryEnvelope envelope() override { return on.envelope ? on.envelope() : shared.envelope(); }
    SharedSessionDiagnostics shared;
};

// The hooks of the diagnostics the dependencies carry, a fake put there first when they carry
// none (or another).
inline FakeSessionDiagnostics::On& diagnosticsOf(DictationSession::Dependencies& deps) {
    auto fake = std::dynamic_pointer_cast<FakeSessionDiagnostics>(deps.diagnostics);
    if (!fake) {
        fake = std::make_shared<FakeSessionDiagnostics>();
        deps.diagnostics = fake;
    }
    return fake->on;
}

} // namespace zv::test
