// The end of a real dictation on the development service: one end record in the telemetry
// buffer whatever races to write it, delivery traces over HTTP, and an assistant fallback that
// waits for the next dictation.

#include "../session/SessionFixture.h"
#include "ControllerFixture.h"
#include "support/BuiltLater.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/RecordingOpener.h"

#include "diagnostics/TelemetryCodes.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/SessionStore.h"
#include "support/SessionProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv {

namespace detail_EndOfDictationTest {

class Fixture : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        makeSession([this](DictationSession::Dependencies& deps) {
            test::diagnosticsOf(deps).record = [this](const TelemetryEvent& e,
                                                      const std::optional<TelemetryEnvelope>& env) {
                diag.diag.record(e, env);
            };
        });
        keychain.put(QStringLiteral("svc"), KeychainStore::kCredentialAccount,
                     KeychainStore::encodeCredential({QStringLiteral("tok-1"), 7}));
        defaults.set(
            SessionStore::kProfileKey,
            encodeUserProfile({7, 1, QStringLiteral("a@b.c"), QStringLiteral("Ada"), QStringLiteral("m")}));
        store = std::make_unique<SessionStore>(
            SessionStore::Dependencies{.keychain = &keys, .defaults = &defaults, .client = &client}, browser);
        store->restore();
        test::scheduler().settle();
        rig.build(
            test::PipelineCollaboratorSet::Given{.session = session, .store = store.get(), .api = &client});
        c.build(fakes.seams(), rig->collaborators());
    }
    void TearDown() override {
        c.reset();
        rig.reset();
        SessionFixture::TearDown();
        test::scheduler().advance(std::chrono::seconds(15));
    }
    // The stream's ready message, with or without a diagnostics reference.
    void ready(bool diagnostics) {
        send(diagnostics ? QStringLiteral(
                               R"({"type":"ready","ready":true,"diag":true,"client_reference_id":"REF-1"})")
                         : QStringLiteral(R"({"type":"ready","ready":true})"));
        ASSERT_TRUE(pump([&] { return test::SessionProbe::diagActive(*session) == diagnostics; }));
    }
    int dictationEndRows() {
        int n = 0;
        for (const auto& row : diag.rows())
            n += row.code == toRaw(TelemetryCode::dictationEnd);
        return n;
    }
    QJsonObject lastTrace() {
        const auto requests = service().requestsFor(QStringLiteral("diag_trace"));
        if (requests.empty())
            return {};
        return QJsonDocument::fromJson(requests.back().body).object();
    }

    test::DiagFolder diag;
    AppCompatibilityGate gate;
    APIClient client{fixture.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("svc")};
    UserDefaults defaults{test::makeTempDir() + QStringLiteral("/d.plist")};
    test::RecordingOpener browser;
    std::unique_ptr<SessionStore> store;
    test::SeamFakes fakes; // the controller's peers, each as if absent; they outlive it
    test::BuiltLater<test::PipelineCollaboratorSet> rig;
    test::BuiltLater<DictationPipeline> c;
};

} // namespace detail_EndOfDictationTest

using EndOfDictation = detail_EndOfDictationTest::Fixture;

TEST_F(EndOfDictation, RacingEndingsLeaveOneRowInTheTelemetryBuffer) {
    startConnected();
    std::vector<std::optional<QUuid>> ended;
    test::fakeOver<test::FakeSessionNotices>(*session).on.dictationEnded =
        [&](const std::optional<QUuid>& id) { ended.push_back(id); };
    const DictationEnding ending = test::sessionResult(c).ending;
    test::delivery(c).emitDeliveryEnd(ending, TextInserter::Outcome::recoveryRequiredSecureTarget,
                                      TelemetryEvent::DictationKind::dictation);
    LiveDeliverySummary focusLost;
    focusLost.endReason = live::EndReason::focusLost;
    test::delivery(c).emitLiveDeliveryEnd(ending, focusLost);
    test::delivery(c).emitDeliveryEnd(ending, TextInserter::Outcome::pasted,
                                      TelemetryEvent::DictationKind::dictation);
    test::delivery(c).emitDeliverySuccess(ending, TelemetryEvent::DictationKind::dictation);
    session->cancel(TelemetryEvent::AbortSource::quit, false);
    test::scheduler().settle();
    diag.buffer->sync([] {});
    EXPECT_EQ(dictationEndRows(), 1);
    EXPECT_EQ(ended.size(), 1u);
    const QStringList lines = diag.lines(QStringLiteral("dictation.dictationEnd"));
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("outcome=success"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("degraded=clipboard_only"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("card=secure"))) << lines[0].toStdString();
}

TEST_F(EndOfDictation, DeliveryTracesGoToTheServiceOnlyWithAReference) {
    startConnected();
    ready(false);
    EXPECT_EQ(test::delivery(c).diagnosticsContext(test::sessionResult(c).diagClientRef),
              DictationPipeline::DiagnosticsContext{});
    test::delivery(c).uploadDiagSegments(
        {{3, QStringLiteral("a"), std::nullopt}},
        test::delivery(c).diagnosticsContext(test::sessionResult(c).diagClientRef).clientReference,
        test::delivery(c).diagnosticsContext(test::sessionResult(c).diagClientRef).token);
    ASSERT_TRUE(fixture.roundTrip());
    EXPECT_EQ(fixture.count("diag_trace"), 0);

    ready(true);
    const DictationPipeline::DiagnosticsContext context =
        test::delivery(c).diagnosticsContext(test::sessionResult(c).diagClientRef);
    EXPECT_EQ(context,
              (DictationPipeline::DiagnosticsContext{QStringLiteral("REF-1"), QStringLiteral("tok-1")}));
    test::delivery(c).uploadDiagSegments(
        {{0, QStringLiteral("Hallo"), QStringLiteral("Hallo,")}, {1, QStringLiteral("Welt"), std::nullopt}},
        context.clientReference, context.token);
    ASSERT_TRUE(pump([&] { return fixture.count("diag_trace") == 1; }));
    const auto request = service().requestsFor(QStringLiteral("diag_trace")).back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("authorization"), "Bearer tok-1");
    const QJsonObject body = lastTrace();
    EXPECT_EQ(body.value(QStringLiteral("client_reference_id")).toString(), QStringLiteral("REF-1"));
    const QJsonArray segments = body.value(QStringLiteral("segments")).toArray();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments[0].toObject().value(QStringLiteral("corrected")).toString(), QStringLiteral("Hallo,"));
    EXPECT_FALSE(segments[1].toObject().contains(QStringLiteral("corrected")));
    EXPECT_EQ(segments[1].toObject().value(QStringLiteral("seg_idx")).toInt(), 1);

    // A whole final insertion traced after the fact.
    test::resultsWrites(test::runs(c)).outcome().pendingDiagPosthocS4 = true;
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("Tschüss"), std::nullopt, false,
                                       std::nullopt, true);
    ASSERT_TRUE(pump([&] { return fixture.count("diag_trace") == 2; }));
    const QJsonObject posthoc = lastTrace().value(QStringLiteral("segments")).toArray().at(0).toObject();
    EXPECT_EQ(posthoc.value(QStringLiteral("seg_idx")).toInt(), 65535);
    EXPECT_EQ(posthoc.value(QStringLiteral("inserted")).toString(), QStringLiteral("Tschüss"));

    // A refused token ends the sign-in.
    fixture.on("diag_trace", test::HttpReply::json(401, R"({"success":false})"));
    test::delivery(c).uploadDiagSegments({{2, QStringLiteral("x"), std::nullopt}}, context.clientReference,
                                         context.token);
    ASSERT_TRUE(pump([&] { return !store->isSignedIn(); }));
}

} // namespace zv
