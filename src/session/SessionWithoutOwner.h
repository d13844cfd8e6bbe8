#pragma once
// A dictation session that no owner has taken over: the application's session until the
// dictation pipeline installs its own peers, and a session that is only shown (the mode page's
// preview). A notice's title goes to the session's error line and no notice offers an action;
// the result, the assistant's answer and the offer of a kept recording
// go nowhere; there is no rescue; live text and command probes are not taken; an expired sign-in
// goes unreported. The first result or notice that arrives here is logged once.

#include "session/DictationSession.h"
#include "session/DictationSessionPeers.h"

namespace zv {

class SessionWithoutOwner final : public SessionNotices,
                                  public SessionResults,
                                  public SessionRescue,
                                  public SessionLiveText,
                                  public SessionAccount {
public:
    // A session with one such object standing in for every peer; its results are logged once
    // while it stands in. `recordings` outlives the session.
    static std::shared_ptr<DictationSession> create(DictationSession::Dependencies dependencies,
                                                    DictationRecordingFiles& recordings);

    // notices
    bool post(const NotificationEvent& event) override;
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

    // results
    std::shared_ptr<KeptRecordingOffer> keptRecordingOffer() override { return nullptr; }

    // rescue
    bool available() const override { return false; }
    std::shared_ptr<RescueDelivery> prepare(std::shared_ptr<DictationRecorder>, Rescued,
                                            std::shared_ptr<RescueHandover>) override {
        return nullptr;
    }
    void streamDetached() override {}

    // live text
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

    // account
    void authExpired() override {}

private:
    void reportOnce();
    bool reported_ = false;
};

} // namespace zv
