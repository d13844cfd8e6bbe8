#include "SessionFixture.h"
#include "support/SessionProbe.h"

#include <QFile>

namespace zv {

using namespace std::chrono_literals;
using Phase = DictationSession::Phase;
using Reason = TelemetryEvent::TerminalReason;

class DictationSessionStreamTest : public test::SessionFixture {
protected:
    // Moves capture on until the tail after the stop has ended, then lets the finalize arrive.
    void runTail() {
        for (int i = 0; i < 30 && linesOf(QStringLiteral("tail")).empty(); ++i)
            advance(50ms);
        ASSERT_FALSE(linesOf(QStringLiteral("tail")).empty());
        ASSERT_TRUE(pump([&] { return connection(0).finalized; }));
    }
    // Three seconds of capture, a stop, and the service's final "Hallo" delivered as the result.
    void dictateHalloToItsResult() {
        ASSERT_NO_FATAL_FAILURE(startConnected());
        advance(3s);
        ASSERT_TRUE(pump([&] { return connection(0).audioMessages >= 10; }));
        service().onStreamText(
            QStringLiteral("\"finalize\""),
            {{dev::WsMessage::text(QStringLiteral(
                 R"({"tokens":[{"text":"Hallo","is_final":true},{"text":"<fin>","is_final":true}]})"))},
             std::nullopt});
        session->stop();
        ASSERT_NO_FATAL_FAILURE(runTail());
        ASSERT_TRUE(pump([&] { return !results.empty(); }));
    }
};

// The recogniser's own quotes and dashes go unless the dictation keeps them; a dictation without
// punctuation loses its marks too, and a continuation word after one its capital.
TEST_F(DictationSessionStreamTest, TheEngineMarksAreCleanedAsTheDictationAsks) {
    struct Case {
        const char* punctuation;
        bool keepMarks;
        const char* result;
    };
    const Case cases[] = {
        {"keep", false, "Er sagte ja gut. Und dann"},
        {"keep", true, "Er sagte \"ja\" \u2014 gut.  Und dann"},
        {"removeAll", false, "Er sagte ja gut und dann"},
        {"removeAll", true, "Er sagte \"ja\" \u2014 gut und dann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        makeSession({});
        DictationConfig config;
        config.language.main = QStringLiteral("de");
        config.punctuationMode = QString::fromLatin1(c.punctuation);
        config.keepEngineMarks = c.keepMarks;
        ASSERT_NO_FATAL_FAILURE(startConnected(config));
        advance(1s);
        const std::size_t tails = linesOf(QStringLiteral("tail")).size();
        service().onStreamText(
            QStringLiteral("\"finalize\""),
            {{dev::WsMessage::text(QStringLiteral(
                 R"({"tokens":[{"text":"Er sagte \"ja\" \u2014 gut.  Und dann","is_final":true},)"
                 R"({"text":"<fin>","is_final":true}]})"))},
             std::nullopt});
        session->stop();
        for (int i = 0; i < 30 && linesOf(QStringLiteral("tail")).size() == tails; ++i)
            advance(50ms);
        ASSERT_TRUE(pump([&] { return !results.empty(); }));
        EXPECT_EQ(results, std::vector<QString>{QString::fromUtf8(c.result)});
        results.clear();
    }
}

TEST_F(DictationSessionStreamTest, DictationFromStartToDeliveredTextOverTheWire) {
    DictationConfig config;
    config.audioCodec = QStringLiteral("opus");
    ASSERT_NO_FATAL_FAILURE(startConnected(config));
    advance(1s);
    ASSERT_TRUE(pump([&] { return connection(0).audioMessages >= 10; }));

    // Live tokens become the preview; a final segment is committed.
    send(
        QStringLiteral(R"({"tokens":[{"text":"Hallo","is_final":true},{"text":" Welt","is_final":false}]})"));
    ASSERT_TRUE(pump([&] { return session->previewText() == QStringLiteral("Hallo Welt"); }));
    send(QStringLiteral(R"({"tokens":[{"text":" Welt","is_final":true}],"final_text":"Hallo Welt."})"));
    ASSERT_TRUE(pump([&] { return session->committedText() == QStringLiteral("Hallo Welt."); }));

    // The user stops: the steady tone counts as quiet, so the tail ends after a quarter second
    // with audio still flowing; finalize follows the last audio.
    service().onStreamText(
        QStringLiteral("\"finalize\""),
        {{dev::WsMessage::text(QStringLiteral(
             R"({"tokens":[{"text":" Tschüss","is_final":true},{"text":"<fin>","is_final":true}]})"))},
         std::nullopt});
    session->stop();
    EXPECT_EQ(session->phase(), Phase::finalizing);
    ASSERT_NO_FATAL_FAILURE(runTail());
    ASSERT_TRUE(pump([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<QString>{QStringLiteral("Hallo Welt. Tschüss")});
    EXPECT_EQ(session->phase(), Phase::idle);

    const auto tail = linesOf(QStringLiteral("tail"));
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0].fields.at(QStringLiteral("capped")), QStringLiteral("0"));
    EXPECT_EQ(tail[0].fields.at(QStringLiteral("early")), QStringLiteral("0"));
    EXPECT_GE(tail[0].fields.at(QStringLiteral("ms")).toInt(), 250);
    EXPECT_LE(tail[0].fields.at(QStringLiteral("ms")).toInt(), 300);
    EXPECT_GE(tail[0].fields.at(QStringLiteral("deliv_ms")).toInt(), 250);

    ASSERT_TRUE(pump([&] { return !connection(0).open; }));
    const dev::StreamConnection stream = connection(0);
    EXPECT_TRUE(stream.faults.isEmpty()) << stream.faults.join(u"; ").toStdString();
    EXPECT_EQ(stream.configuration, config.toJson());
    EXPECT_EQ(stream.received.back(), dev::WsMessage::text(QStringLiteral(R"({"type":"finalize"})")));
    for (int samples : stream.packetSamples)
        EXPECT_EQ(samples, 320);
    // The second before the stop and the tail reached the service.
    EXPECT_GT(stream.audio.size(), 32000 * 12 / 10);
    EXPECT_EQ(stream.closedByClient, (dev::StreamClose{1000, {}}));
    EXPECT_TRUE(endRecords().empty()) << "a delivered text is recorded by its delivery";
    ASSERT_TRUE(session->lastAudioTempURL());
}

// Asked at the result whether it keeps the recording for a recovery offer: a dictation that ended
// well keeps nothing (its owner removes the file) unless the owner asks to keep it.
TEST_F(DictationSessionStreamTest, ADictationThatEndedWellKeepsItsRecordingOnlyWhenAsked) {
    std::vector<bool> answers;
    QObject::connect(session.get(), &DictationSession::finished, [&](const DictationResult& r) {
        answers.push_back(r.recording.keepForOffer(false, nullptr));
        answers.push_back(r.recording.keepForOffer(true, nullptr));
    });
    ASSERT_NO_FATAL_FAILURE(dictateHalloToItsResult());
    EXPECT_EQ(answers, (std::vector<bool>{false, true})) << "the first answer left the recording in place";
}

// A recording the result handed over for an offer is the offer's: the session's later cancel and
// its next start leave the kept file alone, and the session no longer names it as its capture.
TEST_F(DictationSessionStreamTest, ARecordingKeptForAnOfferIsNoLongerTheSessions) {
    struct Offer final : KeptRecordingOffer {
        void offer(const QString& url) override { offered.push_back(url); }
        std::vector<QString> offered;
    };
    auto offer = std::make_shared<Offer>();
    QObject::connect(session.get(), &DictationSession::finished,
                     [&](const DictationResult& r) { EXPECT_TRUE(r.recording.keepForOffer(true, offer)); });
    ASSERT_NO_FATAL_FAILURE(dictateHalloToItsResult());
    EXPECT_FALSE(session->lastAudioTempURL());
    session->cancel(TelemetryEvent::AbortSource::discard, false);
    ASSERT_TRUE(pump([&] { return !offer->offered.empty(); }));
    ASSERT_NO_FATAL_FAILURE(startConnected());
    session->cancel(TelemetryEvent::AbortSource::discard, false);
    test::scheduler().settle();
    ASSERT_EQ(offer->offered.size(), 1u);
    EXPECT_TRUE(QFile::exists(offer->offered[0])) << offer->offered[0].toStdString();
    EXPECT_EQ(session->pendingRecordingClosures(), 0);
}

TEST_F(DictationSessionStreamTest, ASecondPressCutsTheTailShortAndFinalizesOnce) {
    ASSERT_NO_FATAL_FAILURE(startConnected());
    advance(500ms);
    session->stop();
    advance(100ms);
    session->cutTailShort();
    session->cutTailShort();
    advance(2s);
    const auto tail = linesOf(QStringLiteral("tail"));
    ASSERT_EQ(tail.size(), 1u);
    EXPECT_EQ(tail[0].fields.at(QStringLiteral("early")), QStringLiteral("1"));
    EXPECT_EQ(tail[0].fields.at(QStringLiteral("capped")), QStringLiteral("0"));
    EXPECT_EQ(tail[0].fields.at(QStringLiteral("ms")), QStringLiteral("100"));
    ASSERT_TRUE(pump([&] { return connection(0).finalized; }));
    ASSERT_TRUE(fixture.roundTrip());
    int finalizes = 0;
    for (const auto& m : connection(0).received)
        finalizes += m.toText().contains(QStringLiteral("\"finalize\""));
    EXPECT_EQ(finalizes, 1);
}

TEST_F(DictationSessionStreamTest, TransportErrorsBeforeTheConfigurationAreRetriedTwiceThenReported) {
    for (int i = 0; i < 3; ++i)
        service().refuseStream({.status = 503});
    session->start(request()); // virtual time stands still until the first refusal is handled
    ASSERT_TRUE(pump([&] { return linesOf(QStringLiteral("connect_retry")).size() == 1; }));
    EXPECT_EQ(test::SessionProbe::connectAttempt(*session), 2);
    advance(399ms);
    EXPECT_EQ(service().streamConnections().size(), 1u) << "the retry waits 400 ms";
    advance(1ms);
    ASSERT_TRUE(pump([&] { return linesOf(QStringLiteral("connect_retry")).size() == 2; }));
    advance(599ms);
    EXPECT_EQ(service().streamConnections().size(), 2u) << "the second retry waits 600 ms";
    advance(1ms);
    ASSERT_TRUE(pump([&] { return !notices.empty(); }));
    EXPECT_EQ(service().streamConnections().size(), 3u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Spracherkennung nicht erreichbar"));
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::connectBlocked);
    ASSERT_EQ(endRecords().size(), 1u);
    EXPECT_EQ(endRecords()[0].reason, Reason::connectFail);
    EXPECT_EQ(session->phase(), Phase::idle);
}

TEST_F(DictationSessionStreamTest, AStreamThatNeverOpensIsEndedByTheConnectWatchdogAfterFiveSeconds) {
    service().refuseStream({.stall = true});
    const Duration startedAt = test::scheduler().uptime();
    ASSERT_NO_FATAL_FAILURE(startRecording(request()));
    ASSERT_TRUE(pump([&] { return service().streamConnections().size() == 1; }));
    advance(startedAt + 4900ms - test::scheduler().uptime());
    EXPECT_EQ(session->phase(), Phase::recording);
    EXPECT_TRUE(notices.empty());
    advance(100ms);
    EXPECT_EQ(session->phase(), Phase::idle);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Spracherkennung nicht erreichbar"));
    ASSERT_EQ(endRecords().size(), 1u);
    EXPECT_EQ(endRecords()[0].reason, Reason::connectFail);
    EXPECT_EQ(endRecords()[0].outcome, TelemetryEvent::DictationOutcome::failed);
}

TEST_F(DictationSessionStreamTest, FinalizeWatchWaitsForTheBudgetThatAFinalizeAckExtends) {
    ASSERT_NO_FATAL_FAILURE(startConnected());
    advance(500ms);
    send(QStringLiteral(R"({"tokens":[{"text":"bis hier","is_final":false}]})"));
    ASSERT_TRUE(pump([&] { return !session->previewText().isEmpty(); }));
    session->stop();
    ASSERT_NO_FATAL_FAILURE(runTail());
    ASSERT_TRUE(connection(0).finalized);
    // Two seconds after arming, the service acknowledges the finalize: deadline armed + 10 s.
    advance(2s);
    send(QStringLiteral(R"({"type":"ack","finalize":true})"));
    send(QStringLiteral(R"({"ready":true,"diag":true})")); // handled after the ack
    ASSERT_TRUE(pump([&] { return test::SessionProbe::diagActive(*session); }));
    advance(7750ms);
    EXPECT_EQ(session->phase(), Phase::finalizing);
    advance(500ms);
    EXPECT_EQ(session->phase(), Phase::idle);
    EXPECT_EQ(session->noticeMessage(),
              QStringLiteral("Die Verbindung riss ab – ein Teil des Diktats kann fehlen."));
    EXPECT_EQ(results, std::vector<QString>{QStringLiteral("bis hier")});
    const auto watch = linesOf(QStringLiteral("finalize_watch"));
    ASSERT_EQ(watch.size(), 1u);
    EXPECT_EQ(watch[0].fields.at(QStringLiteral("reason")), QStringLiteral("timeout"));
    EXPECT_EQ(watch[0].fields.at(QStringLiteral("fin_ack")), QStringLiteral("1"));
    ASSERT_EQ(endRecords().size(), 1u);
    EXPECT_EQ(endRecords()[0].reason, Reason::finalizeTimeout);
}

TEST_F(DictationSessionStreamTest, SessionExpiryClosesEndTheDictationAndAskForSignIn) {
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "connection cut after the close frame" : "orderly close");
        const std::size_t conn = service().streamConnections().size();
        ASSERT_NO_FATAL_FAILURE(startConnected());
        advance(300ms);
        const int before = authExpired;
        service().closeStream(int(conn), {4001, QStringLiteral("expired"), cut});
        ASSERT_TRUE(pump([&] { return authExpired == before + 1; }));
        advance(10s); // no watchdog or watch of the ended dictation acts later
        EXPECT_EQ(authExpired, before + 1);
        EXPECT_EQ(session->phase(), Phase::idle);
        EXPECT_EQ(session->errorMessage(), QStringLiteral("Sitzung abgelaufen. Bitte erneut anmelden."));
        EXPECT_FALSE(session->streamDetached());
        const auto records = endRecords();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().reason, Reason::session401);
        EXPECT_EQ(records.back().serverCode, 4001);
        EXPECT_TRUE(notices.empty());
    }
}

} // namespace zv
