#pragma once
// A dictation pipeline behind a real session: sim microphone, speech stream and clean-up over
// loopback to the development service, a signed-in session store, the real paste path on the
// simulated pasteboard, a real history database and the real telemetry buffer. Seams to parts
// built elsewhere record their calls.

#include "../controller_ending/ControllerFixture.h"
#include "../session/SessionFixture.h"
#include "support/BuiltLater.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/RecordingOpener.h"

#include "diagnostics/TelemetryCodes.h"
#include "foundation/DispatchQueue.h"
#include "history/AudioFileStore.h"
#include "history/HistoryStore.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/SessionStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv::test {

class FlowFixture : public SessionFixture {
protected:
    // Why the session's microphone cannot work at all, set before SetUp; none: it can.
    std::optional<CaptureFailure> microphoneBlocker;

    void SetUp() override {
        SessionFixture::SetUp();
        makeSession([this](DictationSession::Dependencies& deps) {
            deps.microphone = std::make_shared<test::FakeSessionMicrophone>(microphoneBlocker);
            test::diagnosticsOf(deps).record = [this](const TelemetryEvent& e,
                                                      const std::optional<TelemetryEnvelope>& env) {
                diag.diag.record(e, env);
            };
            test::diagnosticsOf(deps).log = [this](DiagCategory cat, const QString& e, const DiagFields& f) {
                diag.diag.log(cat, e, f);
                std::lock_guard lock(mutex);
                lines.push_back({cat, e, f});
            };
        });
        keychain.put(QStringLiteral("svc"), KeychainStore::kCredentialAccount,
                     KeychainStore::encodeCredential({QStringLiteral("tok-1"), 7}));
        userDefaults.set(
            SessionStore::kProfileKey,
            encodeUserProfile({7, 1, QStringLiteral("a@b.c"), QStringLiteral("Ada"), QStringLiteral("m")}));
        store = std::make_unique<SessionStore>(
            SessionStore::Dependencies{.keychain = &keys, .defaults = &userDefaults, .client = &client},
            browser);
        store->restore();
        scheduler().settle();

        HistoryStore::Setup setup;
        setup.databaseFile = support + QStringLiteral("/history.sqlite");
        setup.folders = {support, QStringLiteral("at.qelto.test"), std::nullopt, makeTempDir()};
        setup.ioQueue = DispatchQueue::create(QString::fromLatin1(AudioFileStore::kQueueLabel));
        setup.audioFiles = files;
        setup.defaults = historyDefaults;
        setup.busyTimeoutMs = 0;
        history = std::make_unique<HistoryStore>(std::move(setup));

        settings = std::make_unique<SettingsStore>(*historyDefaults);
        settings->setMainLanguage(QStringLiteral("de"));

        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        field = desktop->addTextField(desktop->addWindow(100, QStringLiteral("Inbox")), QString());
        desktop->focus(field);
        paste.targets.frontmost = [this] {
            const auto pid = desktop->frontmostPid();
            return pid ? std::optional(TargetApplication{*pid}) : std::nullopt;
        };
        paste.targets.frontmostOther = paste.targets.frontmost;

        test::PipelineCollaboratorSet::Given given{.session = session,
                                                   .settings = settings.get(),
                                                   .store = store.get(),
                                                   .history = history.get(),
                                                   .fields = fx.get(),
                                                   .inserter = paste.inserter,
                                                   .api = &client,
                                                   .pasteboard = paste.board};
        addCollaborators(given);
        rig.build(std::move(given));
        c.build(fakes.seams(), rig->collaborators());
        spies.install(c);
        test::admissionWrites(test::runs(c)).setEnabled(true);
        fakes.notices.on.postNotice = [this](const NotificationEvent& e) { posted.push_back(e); };
        // A failed clean-up is only recorded here, in place of the controller's handling.
        QObject::disconnect(&test::results(c), &DictationResults::processingFailed, &*c, nullptr);
        QObject::connect(&test::results(c), &DictationResults::processingFailed, &*c,
                         [this](const APIError& e, const QString& raw) {
                             cleanupFailures.push_back({e, raw});
                         });
    }
    // What a fixture built on this one hands the pipeline beside the stores above.
    virtual void addCollaborators(PipelineCollaboratorSet::Given&) {}
    void TearDown() override {
        c.reset();
        rig.reset();
        SessionFixture::TearDown();
        scheduler().advance(std::chrono::seconds(15));
    }

    // A dictation with the given final text: recorded for a while, stopped, finalized.
    void dictate(const QString& text, Duration recorded = std::chrono::seconds(1)) {
        ASSERT_NO_FATAL_FAILURE(startConnected());
        advance(recorded);
        ASSERT_TRUE(pump([&] { return connection(0).audioMessages >= 10; }));
        service().onStreamText(
            QStringLiteral("\"finalize\""),
            {{dev::WsMessage::text(QString::fromUtf8(
                 QJsonDocument(
                     QJsonObject{{QStringLiteral("tokens"),
                                  QJsonArray{QJsonObject{{QStringLiteral("text"), text},
                                                         {QStringLiteral("is_final"), true}},
                                             QJsonObject{{QStringLiteral("text"), QStringLiteral("<fin>")},
                                                         {QStringLiteral("is_final"), true}}}}})
                     .toJson(QJsonDocument::Compact)))},
             std::nullopt});
        session->stop();
        // The tail after the stop runs on virtual time; then the finalize goes out over the wire.
        for (int i = 0; i < 30 && linesOf(QStringLiteral("tail")).empty(); ++i)
            advance(std::chrono::milliseconds(50));
        ASSERT_FALSE(linesOf(QStringLiteral("tail")).empty());
        ASSERT_TRUE(pump([&] { return connection(0).finalized; }));
    }
    // The clean-up request bodies the service received.
    std::vector<QJsonObject> cleanupBodies() {
        std::vector<QJsonObject> out;
        for (const auto& r : service().requestsFor(QStringLiteral("llm")))
            out.push_back(QJsonDocument::fromJson(r.body).object());
        return out;
    }
    void answerCleanup(const QString& text) {
        fixture.on("llm", HttpReply::json(200, QJsonDocument(QJsonObject{{QStringLiteral("success"), true},
                                                                         {QStringLiteral("text"), text}})
                                                   .toJson(QJsonDocument::Compact)));
    }
    // The dictation-end rows in the real telemetry queue, once its writes are through.
    int dictationEndRows() {
        diag.buffer->sync([] {});
        int n = 0;
        for (const auto& row : diag.rows())
            n += row.code == toRaw(TelemetryCode::dictationEnd);
        return n;
    }
    QString fetchPaste() {
        const QByteArray data = paste.board->fetch().value_or(QByteArray());
        scheduler().settle();
        return QString::fromUtf8(data);
    }

    DiagFolder diag;
    AppCompatibilityGate gate;
    APIClient client{fixture.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("svc")};
    UserDefaults userDefaults{makeTempDir() + QStringLiteral("/d.plist")};
    test::RecordingOpener browser;
    std::unique_ptr<SessionStore> store;
    QString support = makeTempDir(QStringLiteral("support"));
    std::shared_ptr<UserDefaults> historyDefaults =
        std::make_shared<UserDefaults>(makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/d.json"));
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<SettingsStore> settings;
    std::shared_ptr<sim::SimDesktop> desktop = std::make_shared<sim::SimDesktop>(1);
    std::unique_ptr<FieldTextAccessor> fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
    sim::SimDesktop::Id field = 0;
    PasteFixture paste;
    SeamFakes fakes; // declared before the controller: they outlive it
    PartSpies spies;
    BuiltLater<PipelineCollaboratorSet> rig;
    BuiltLater<DictationPipeline> c;

    std::vector<NotificationEvent> posted;
    std::vector<std::pair<APIError, QString>> cleanupFailures;
};

} // namespace zv::test
