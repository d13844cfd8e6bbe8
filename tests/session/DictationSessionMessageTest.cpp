#include "SessionFixture.h"

#include "diagnostics/ZVDiag.h"
#include "foundation/SharedInstance.h"
#include "session/DictationRunRecord.h"
#include "support/SessionProbe.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zv {

using namespace std::chrono_literals;
using Phase = DictationSession::Phase;

namespace detail_DictationSessionMessageTest {

// A codec that fails every encode: the uplink breaks at the first full packet.
struct BrokenCodec : OpusFrameEncoder {
    std::expected<std::vector<QByteArray>, int> encode(std::span<const qint16>, bool) override {
        return std::unexpected(-3);
    }
};

} // namespace detail_DictationSessionMessageTest

class DictationSessionMessageTest : public test::SessionFixture {};

TEST_F(DictationSessionMessageTest, FinalSegmentsJoinByTheSeamRule) {
    struct Case {
        const char* first;
        const char* second;
        const char* joined;
    };
    const Case cases[] = {
        {"Hallo", "Welt", "Hallo Welt"},
        {"Hallo", ", Welt", "Hallo, Welt"},
        {"Er sagte „Ja", "\u201C und ging", "Er sagte „Ja\u201C und ging"},
        {"Zeile\n", "neu", "Zeile\nneu"},
        {"Ende", "\u2026 oder", "Ende\u2026 oder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        const int conn = int(service().streamConnections().size());
        ASSERT_NO_FATAL_FAILURE(startConnected());
        advance(300ms);
        auto final = [](const char* text) {
            const QJsonObject message{{QStringLiteral("final_text"), QString::fromUtf8(text)}};
            return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
        };
        send(final(c.first), conn);
        send(final(c.second), conn);
        ASSERT_TRUE(pump([&] { return session->committedText() == QString::fromUtf8(c.joined); }))
            << session->committedText().toStdString();
        session->cancel(TelemetryEvent::AbortSource::discard, false);
        test::scheduler().settle();
    }
}

TEST_F(DictationSessionMessageTest, AConsumedProbeSuppressesItsSegmentAndAnUnansweredOneStaysLiteral) {
    std::vector<std::tuple<QString, std::optional<qint64>, bool>> segments;
    std::function<void(bool)> pendingDecision;
    int cancelled = 0;
    livePeer().on.takesFinalSegments = true;
    QObject::connect(session.get(), &DictationSession::segmentFinal,
                     [&](const DictationSegment& s) { segments.emplace_back(s.text, s.segIdx, s.literal); });
    livePeer().on.commandProbe = [&](const QString& l1, const QString&, qint64,
                                     std::function<void(bool)> decide) {
        pendingDecision = std::move(decide);
        return l1 == QStringLiteral("neue Zeile") ? std::function<void()>([&] { ++cancelled; })
                                                  : std::function<void()>([] {});
    };
    auto r = request();
    r.direct = true;
    ASSERT_NO_FATAL_FAILURE(startRecording(r));
    ASSERT_TRUE(pump([&] {
        return test::SessionProbe::attemptStage(*session) >= TelemetryEvent::DictationStage::wsReady;
    }));
    advance(300ms);

    // The first probe is consumed: its final text, parked behind the hold, never reaches the owner.
    send(QStringLiteral(
        R"({"command_probe":true,"seg_idx":0,"cmd_seq":1,"l1":"lösche das","raw":"lösche das"})"));
    send(QStringLiteral(R"({"final_text":"Lösche das.","cmd_seq":1,"seg_idx":0})"));
    ASSERT_TRUE(
        pump([&] { return bool(pendingDecision) && test::SessionProbe::heldMessageCount(*session) == 1; }));
    std::exchange(pendingDecision, {})(true);
    ASSERT_TRUE(pump([&] {
        for (const auto& m : connection(0).received)
            if (m.toText() == QStringLiteral(R"({"type":"suppress","cmd_seq":1})"))
                return true;
        return false;
    }));
    EXPECT_EQ(linesOf(QStringLiteral("probe_suppress_late")).size(), 1u);

    // The second gets no answer: after five seconds its segment is handed over as literal text.
    send(QStringLiteral(
        R"({"command_probe":true,"seg_idx":1,"cmd_seq":2,"l1":"neue Zeile","raw":"neue zeile"})"));
    send(QStringLiteral(R"({"final_text":"neue Zeile","cmd_seq":2,"seg_idx":1})"));
    ASSERT_TRUE(
        pump([&] { return bool(pendingDecision) && test::SessionProbe::heldMessageCount(*session) == 1; }));
    advance(4900ms);
    EXPECT_TRUE(segments.empty());
    advance(100ms);
    EXPECT_EQ(cancelled, 1);
    ASSERT_TRUE(pump([&] { return !segments.empty(); }));
    EXPECT_EQ(segments, (std::vector<std::tuple<QString, std::optional<qint64>, bool>>{
                            {QStringLiteral("neue Zeile"), 1, true}}));
    EXPECT_EQ(session->committedText(), QStringLiteral("neue Zeile"));
    pendingDecision(true); // a late answer for the released hold changes nothing
    EXPECT_EQ(segments.size(), 1u);
}

TEST_F(DictationSessionMessageTest, AnUplinkEncoderThatCannotBeMadeFallsBackToPcm) {
    makeSession([](DictationSession::Dependencies& d) {
        d.opusCodecs =
            std::make_shared<test::FakeOpusCodecs>([] { return std::unique_ptr<OpusFrameEncoder>(); });
    });
    DictationConfig config;
    config.audioCodec = QStringLiteral("opus");
    ASSERT_NO_FATAL_FAILURE(startConnected(config));
    advance(500ms);
    ASSERT_TRUE(pump([&] { return connection(0).audio.size() >= 8000; }));
    const auto codec = linesOf(QStringLiteral("uplink_codec"));
    ASSERT_EQ(codec.size(), 1u);
    EXPECT_EQ(codec[0].fields,
              (DiagFields{{QStringLiteral("codec"), QStringLiteral("pcm")},
                          {QStringLiteral("reason"), QStringLiteral("encoder_unavailable")}}));
    DictationConfig sent = config;
    sent.audioCodec.reset();
    EXPECT_EQ(connection(0).configuration, sent.toJson());
    EXPECT_TRUE(connection(0).faults.isEmpty());
    EXPECT_TRUE(notices.empty());
}

TEST_F(DictationSessionMessageTest, AnUplinkEncoderFailingMidStreamEndsTheDictationWithItsNotice) {
    makeSession([](DictationSession::Dependencies& d) {
        d.opusCodecs = std::make_shared<test::FakeOpusCodecs>(
            [] { return std::make_unique<detail_DictationSessionMessageTest::BrokenCodec>(); });
    });
    DictationConfig config;
    config.audioCodec = QStringLiteral("opus");
    ASSERT_NO_FATAL_FAILURE(startConnected(config));
    advance(200ms);
    ASSERT_TRUE(pump([&] { return !notices.empty(); }));
    EXPECT_EQ(notices[0].title, QStringLiteral("Spracherkennung fehlgeschlagen"));
    EXPECT_EQ(session->phase(), Phase::idle);
    const auto codec = linesOf(QStringLiteral("uplink_codec"));
    ASSERT_EQ(codec.size(), 1u);
    EXPECT_EQ(codec[0].fields.at(QStringLiteral("reason")), QStringLiteral("encoder_failed"));
    ASSERT_EQ(endRecords().size(), 1u);
    EXPECT_EQ(endRecords()[0].reason, TelemetryEvent::TerminalReason::streamAbort);
}

TEST_F(DictationSessionMessageTest, EveryEndReachesTheDictationEndObserverOfTheSharedLog) {
    ZVDiag diag;
    SharedInstance<ZVDiag>::Scope installed(&diag);
    std::vector<TelemetryEvent::DictationEnd> observed;
    QObject::connect(&diag, &ZVDiag::dictationEnded, [&](const TelemetryEvent& e) {
        observed.push_back(std::get<TelemetryEvent::DictationEnd>(e.payload));
    });
    makeSession([](DictationSession::Dependencies& d) { test::diagnosticsOf(d).record = nullptr; });
    ASSERT_NO_FATAL_FAILURE(startConnected());
    advance(300ms);
    session->cancel(TelemetryEvent::AbortSource::shortPress, false);
    session->cancel(TelemetryEvent::AbortSource::shortPress, false);
    ASSERT_TRUE(pump([&] { return !observed.empty(); }));
    test::scheduler().settle();
    ASSERT_EQ(observed.size(), 1u);
    EXPECT_EQ(observed[0].outcome, TelemetryEvent::DictationOutcome::userAbort);
    EXPECT_EQ(observed[0].abort, TelemetryEvent::AbortSource::shortPress);
    EXPECT_EQ(observed[0].stage, TelemetryEvent::DictationStage::firstAudio);
    EXPECT_EQ(observed[0].sdid, QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
}

// The end record handed on with a result belongs to its own dictation: once the session has ended
// it (a cancel) or moved on to the next one, writing it again writes nothing, and the next
// dictation still writes its own.
TEST_F(DictationSessionMessageTest, AnEndRecordHandedOnStaysWithItsDictation) {
    ASSERT_NO_FATAL_FAILURE(startConnected());
    const DictationEnding first = test::SessionProbe::resultOf(*session, {}).ending;
    EXPECT_FALSE(first.isWritten());
    session->cancel(TelemetryEvent::AbortSource::shortPress, false);
    ASSERT_EQ(endRecords().size(), 1u);
    EXPECT_TRUE(first.isWritten());
    EXPECT_FALSE(first.write(TelemetryEvent::DictationOutcome::success, std::nullopt));

    ASSERT_NO_FATAL_FAILURE(startConnected());
    EXPECT_FALSE(first.write(TelemetryEvent::DictationOutcome::success, std::nullopt));
    EXPECT_EQ(endRecords().size(), 1u) << "nothing of the first dictation lands on the second";
    const DictationEnding second = test::SessionProbe::resultOf(*session, {}).ending;
    EXPECT_TRUE(
        second.write(TelemetryEvent::DictationOutcome::failed, TelemetryEvent::TerminalReason::insertFail));
    session->cancel(TelemetryEvent::AbortSource::shortPress, false);
    ASSERT_EQ(endRecords().size(), 2u);
    EXPECT_EQ(endRecords()[1].outcome, TelemetryEvent::DictationOutcome::failed);
    EXPECT_EQ(endRecords()[1].reason, TelemetryEvent::TerminalReason::insertFail);
}

TEST(DictationRunRecord, RescueParametersRepeatTheStreamConfiguration) {
    DictationRunRecord run;
    EXPECT_TRUE(run.rescueMultilingual);
    EXPECT_FALSE(run.rescueRemoveFillers || run.rescueLowercase || run.isExercise ||
                 DictationOutcome{}.wasAssistant);
    DictationConfig config;
    config.dictionary = {QStringLiteral("Zelvan"), QStringLiteral("Opus")};
    config.wordReplacements = {{QStringLiteral("zet"), QStringLiteral("Z")}};
    config.multilingual = false;
    config.punctuationMode = QStringLiteral("removeAll");
    run.takeParameters(config);
    EXPECT_EQ(run.rescueTerms,
              (QStringList{QStringLiteral("Zelvan"), QStringLiteral("Opus"), QStringLiteral("zet")}));
    EXPECT_FALSE(run.rescueMultilingual);
    EXPECT_EQ(run.cleanupPunctuationMode, QStringLiteral("removeAll"));
}

} // namespace zv
