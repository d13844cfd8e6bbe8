#pragma once
// A dictation pipeline wired to real stores (settings and a signed-in session on a simulated
// keychain), the real key monitor on a scripted key tap, and a dictation session whose phase the
// test sets; its other collaborators as the test support makes them. Every seam to a collaborator
// built elsewhere records its call in `seams`.

#include "../hotkeys/HotkeyFixture.h"
#include "support/BuiltLater.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"

#include "controller/DictationPipeline.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AccountTypes.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/TestSessionStore.h"

namespace zv::test {

class CoreFixture : public HotkeyFixture {
protected:
    void SetUp() override {
        HotkeyFixture::SetUp();
        settings = std::make_unique<SettingsStore>(*defaults);
        store = makeTestSessionStore(keys, *defaults, client);
        PipelineCollaboratorSet::Given given{.session = session,
                                             .settings = settings.get(),
                                             .store = store.get(),
                                             .api = &client,
                                             .defaults = defaults.get(),
                                             .hotkey = monitor};
        collaborate(given);
        rig.build(std::move(given));
        c.build(fakes.seams(), rig->collaborators());
        const auto note = [this](const char* name) {
            return [this, name] { seams << QString::fromUtf8(name); };
        };
        fakes.notices.on.resolveNoticeKind = [this](const QString& kind) {
            seams << QStringLiteral("resolve ") + kind;
        };
        fakes.audio.on.warmUpAudio = note("warm audio");
        fakes.frontApp.on.prewarmContext = note("prewarm");
        fakes.frontApp.on.releaseContextWarmup = note("release warmup");
        fakes.frontApp.on.restoreWokenApps = note("restore woken");
        fakes.audio.on.otherAudioRestoreOutput = note("restore output");
        fakes.assistant.on.cancelAssistant = note("cancel assistant");
        fakes.flow.on.startTranslationDictation = note("translation restart");
        fakes.navigation.on.quitDeviceCleanup = note("device cleanup");
        fakes.panels.on.hideRecorder = note("hide recorder");
        fakes.panels.on.hideLivePill = note("hide pill");
        fakes.panels.on.showRecorder = note("show recorder");
        fakes.panels.on.showLivePill = note("show pill");
    }
    void TearDown() override {
        test::admission(*c).disable();
        c.reset();
        rig.reset();
        HotkeyFixture::TearDown();
    }
    // A derived fixture brings its own collaborators here.
    virtual void collaborate(PipelineCollaboratorSet::Given&) {}

    void configure() {
        c->configure();
        scheduler().settle();
    }
    void signIn(const QString& token = QStringLiteral("tok-1")) {
        const auto reply = decodeAuthResponse(
            QStringLiteral(R"({"token":"%1","expires_at":"2099-01-01T00:00:00Z","user":{"id":7,)"
                           R"("organisation_id":3,"email":"a@b.c","display_name":"Ada","role":"member"}})")
                .arg(token)
                .toUtf8());
        ASSERT_TRUE(reply);
        store->persistSession(*reply);
        scheduler().settle();
        ASSERT_TRUE(store->session());
    }
    void setOnboarded(bool done) { defaults->setBool(QStringLiteral("hasCompletedOnboarding"), done); }
    QStringList takeSeams() {
        scheduler().settle();
        return std::exchange(seams, {});
    }

    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(makeTempDir() + QStringLiteral("/defaults.json"));
    AppCompatibilityGate gate;
    APIClient client{QStringLiteral("http://127.0.0.1:9/router"), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("at.qelto.zelvan.zodi")};
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SessionStore> store;
    std::shared_ptr<DictationSession> session = DictationSession::create({}, test::unavailableSessionPeers());
    QStringList seams;
    SeamFakes fakes; // declared before the controller: it outlives it
    BuiltLater<PipelineCollaboratorSet> rig;
    BuiltLater<DictationPipeline> c;
};

} // namespace zv::test
