#include "SessionFixture.h"
#include "support/SessionProbe.h"

namespace zv {

using namespace std::chrono_literals;
using Phase = DictationSession::Phase;
using Reason = TelemetryEvent::TerminalReason;

class DictationSessionFailureTest : public test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        rescuePeer().on.prepare = [this](std::shared_ptr<DictationRecorder> recorder,
                                         DictationSession::RescuedCallback r,
                                         std::shared_ptr<RescueHandover> e) {
            rescueRecorder = std::move(recorder);
            rescued = std::move(r);
            ended = std::move(e);
            delivery = std::make_shared<RescueDelivery>();
            return delivery;
        };
    }
    // Moves capture on until the tail after the stop has ended.
    void runTail() {
        for (int i = 0; i < 30 && linesOf(QStringLiteral("tail")).empty(); ++i)
            advance(50ms);
        ASSERT_FALSE(linesOf(QStringLiteral("tail")).empty());
    }

    std::shared_ptr<DictationRecorder> rescueRecorder;
    DictationSession::RescuedCallback rescued;
    std::shared_ptr<RescueHandover> ended;
    std::shared_ptr<RescueDelivery> delivery;
};

TEST_F(DictationSessionFailureTest, EachServiceErrorEndsWithItsNoticeOutcomeAndReason) {
    struct Row {
        const char* name;
        const char* json;
        std::optional<QString> title; // the notice raised; none: no notice
        bool detached;                // the dictation goes on as a detached recording
        std::optional<Reason> reason; // the end record written now
        std::optional<std::int64_t> code;
        bool authExpired = false;
    };
    const Row rows[] = {
        {"A1", R"({"error_type":"capacity_exceeded","error_message":"at_capacity","error_code":503})",
         QStringLiteral("Gerade stark ausgelastet"), false, Reason::streamAbort, 503},
        {"A2", R"({"error_type":"capacity_exceeded","error_message":"other"})", std::nullopt, true,
         std::nullopt, std::nullopt},
        {"B", R"({"error_type":"service_disrupted","error_code":500})",
         QStringLiteral("Spracherkennung nicht verfügbar"), false, Reason::streamAbort, 500},
        {"C", R"({"error_code":400,"error_message":"invalid_target_language"})",
         QStringLiteral("Zielsprache nicht verfügbar"), false, Reason::streamAbort, 400},
        {"D", R"({"error_code":401,"error_type":"authorize_failed"})", std::nullopt, false,
         Reason::session401, 401, true},
        {"E", R"({"error_code":429})", QStringLiteral("Zu viele Diktate gleichzeitig"), false,
         Reason::streamWindow, 429},
        {"F", R"({"error_code":503,"error_message":"translation_unavailable"})",
         QStringLiteral("Live-Übersetzung nicht verfügbar"), false, Reason::streamAbort, 503},
        {"G 401 of another type", R"({"error_code":401,"error_type":"x"})", std::nullopt, true, std::nullopt,
         std::nullopt},
        {"G 400 of another message", R"({"error_code":400,"error_message":"y"})", std::nullopt, true,
         std::nullopt, std::nullopt},
        {"G neither code nor type", R"({"error_message":"kaputt"})", std::nullopt, true, std::nullopt,
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int conn = int(service().streamConnections().size());
        ASSERT_NO_FATAL_FAILURE(startConnected());
        advance(300ms);
        notices.clear();
        const std::size_t recordsBefore = endRecords().size();
        const int authBefore = authExpired;
        send(QString::fromUtf8(row.json), conn);
        ASSERT_TRUE(pump([&] { return session->phase() == Phase::idle || session->streamDetached(); }));
        EXPECT_EQ(session->streamDetached(), row.detached);
        EXPECT_EQ(session->phase(), row.detached ? Phase::recording : Phase::idle);
        ASSERT_EQ(notices.size(), row.title ? 1u : 0u);
        if (row.title) {
            EXPECT_EQ(notices[0].title, *row.title);
            EXPECT_EQ(notices[0].lifecycle, NotificationLifecycle::terminal);
        }
        const auto records = endRecords();
        ASSERT_EQ(records.size(), recordsBefore + (row.reason ? 1 : 0));
        if (row.reason) {
            EXPECT_EQ(records.back().reason, *row.reason);
            EXPECT_EQ(records.back().serverCode, row.code);
            EXPECT_EQ(records.back().outcome, TelemetryEvent::DictationOutcome::failed);
        }
        EXPECT_EQ(authExpired - authBefore, row.authExpired ? 1 : 0);
        if (row.authExpired) {
            EXPECT_EQ(session->errorMessage(), QStringLiteral("Sitzung abgelaufen. Bitte erneut anmelden."));
        }
        if (row.detached) {
            const auto detach = linesOf(QStringLiteral("stream_detached"));
            ASSERT_FALSE(detach.empty());
            EXPECT_EQ(detach.back().fields.at(QStringLiteral("reason")), QStringLiteral("stream_abort"));
        }
        session->cancel(TelemetryEvent::AbortSource::discard, false);
        test::scheduler().settle();
    }
}

TEST_F(DictationSessionFailureTest, ALostStreamGoesOnAsADetachedRecordingThatIsRescuedAfterTheStop) {
    ASSERT_NO_FATAL_FAILURE(startConnected());
    advance(500ms);
    send(QStringLiteral(R"({"tokens":[{"text":"Erster Teil","is_final":false}]})"));
    ASSERT_TRUE(pump([&] { return !session->previewText().isEmpty(); }));
    service().closeStream(0, {1000});
    ASSERT_TRUE(pump([&] { return session->streamDetached(); }));
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(session->rescueSalvageText(), QStringLiteral("Erster Teil"));
    const auto audioAtDetach = connection(0).audio.size();

    advance(1s); // the user keeps speaking: only the recording gets it
    session->stop();
    ASSERT_TRUE(session->detachedDeadline());
    ASSERT_NO_FATAL_FAILURE(runTail());
    EXPECT_EQ(session->phase(), Phase::rescuing);
    EXPECT_FALSE(session->streamDetached());
    EXPECT_EQ(session->noticeMessage(), std::nullopt) << "a detached recording shows no loss notice";
    ASSERT_TRUE(rescueRecorder);
    EXPECT_EQ(connection(0).audio.size(), audioAtDetach);
    EXPECT_FALSE(connection(0).finalized);

    // What the rescue transcribes is a complete recording of the whole dictation.
    bool closed = false;
    rescueRecorder->closeAndWait([&] { closed = true; });
    test::scheduler().settle();
    ASSERT_TRUE(closed);
    const QString path = *rescueRecorder->tempURL();
    auto reader = files->openForReading(path);
    ASSERT_TRUE(reader.has_value());
    EXPECT_GT((*reader)->length(), 16000 * 17 / 10);

    rescued(
        RescueResult{
            QStringLiteral("Erster Teil und der Rest."), false, {}, EnhancementLevel::none, false, {}},
        std::nullopt);
    EXPECT_EQ(results, std::vector<QString>{QStringLiteral("Erster Teil und der Rest.")});
    EXPECT_EQ(session->phase(), Phase::idle);
    EXPECT_TRUE(test::SessionProbe::resultIsRescued(*session));
    EXPECT_EQ(test::SessionProbe::detachedDelivery(*session), TelemetryEvent::DetachedDelivery::full);
    const auto detachedEnd = linesOf(QStringLiteral("detached_end"));
    ASSERT_EQ(detachedEnd.size(), 1u);
    EXPECT_EQ(detachedEnd[0].fields.at(QStringLiteral("outcome")), QStringLiteral("rescued"));
    // A second answer of the rescue changes nothing.
    rescued(std::nullopt, std::nullopt);
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(DictationSessionFailureTest, ALossAfterTheStopHandsTheRecordingToRescueWhoseEndIsRecordedOnce) {
    ASSERT_NO_FATAL_FAILURE(startConnected());
    advance(500ms);
    session->stop();
    ASSERT_NO_FATAL_FAILURE(runTail());
    ASSERT_TRUE(pump([&] { return connection(0).finalized; }));
    service().closeStream(0, {1011});
    ASSERT_TRUE(pump([&] { return session->phase() == Phase::rescuing; }));
    EXPECT_EQ(session->noticeMessage(),
              QStringLiteral("Verbindung verloren – Aufnahme beendet, Diktat wird wiederhergestellt …"));
    EXPECT_TRUE(test::SessionProbe::connectionLostEventID(*session));
    ASSERT_TRUE(rescueRecorder);
    EXPECT_TRUE(endRecords().empty());

    // The session lets go; the rescue reports the outcome later, once.
    ASSERT_TRUE(ended);
    const std::shared_ptr<RescueEndReport> emit = ended->letGo();
    EXPECT_EQ(session->phase(), Phase::idle);
    ASSERT_TRUE(emit);
    emit->report(TelemetryEvent::DictationOutcome::success, std::nullopt, std::nullopt, 42);
    emit->report(TelemetryEvent::DictationOutcome::failed, std::nullopt, std::nullopt, std::nullopt);
    const auto records = endRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].degraded, TelemetryEvent::Degradation::rescued);
    EXPECT_EQ(records[0].rescueWhy, Reason::streamAbort);
    EXPECT_EQ(records[0].abort, TelemetryEvent::AbortSource::rescueCancelled);
    EXPECT_EQ(records[0].balance->chars, 42);
    EXPECT_FALSE(ended->letGo()) << "the end callback of a dictation no longer rescuing gives nothing";
}

TEST_F(DictationSessionFailureTest, EpochModeCommitsThroughTheLedgerAndAbortsWhenItGoesOutOfStep) {
    DictationConfig config;
    config.epochMode = true;
    std::vector<QString> commits;
    livePeer().on.epochManifest = [](const QString& l1, const QString&, qint64) {
        return l1 == QStringLiteral("neue Zeile");
    };
    livePeer().on.epochCommit = [&](const QString& text, std::optional<qint64>, bool) {
        commits.push_back(text);
        return EpochTakeover::Inserted;
    };
    auto r = request(config);
    r.direct = true;
    ASSERT_NO_FATAL_FAILURE(startRecording(r));
    ASSERT_TRUE(pump([&] {
        return test::SessionProbe::attemptStage(*session) >= TelemetryEvent::DictationStage::wsReady;
    }));
    advance(300ms);
    send(QStringLiteral(R"({"epoch_mode_active":true,"epoch_proto":1})"));
    send(QStringLiteral(R"({"command_probe":true,"cmd_seq":1,"l1":"Hallo Welt","raw":"hallo welt"})"));
    send(QStringLiteral(R"({"command_probe":true,"cmd_seq":2,"l1":"neue Zeile","raw":"neue zeile"})"));
    send(QStringLiteral(R"({"epoch":true,"epoch_id":1,"cmd_seqs":[1],"final_text":"Hallo Welt."})"));
    ASSERT_TRUE(pump([&] { return commits.size() == 1; }));
    EXPECT_EQ(commits[0], QStringLiteral("Hallo Welt."));
    EXPECT_TRUE(session->epochModeActive());
    session->resolveEpochBarrier(2, true);

    // A number that does not grow breaks the protocol: epoch mode ends with the text so far.
    send(QStringLiteral(R"({"command_probe":true,"cmd_seq":2,"l1":"noch mal","raw":"noch mal"})"));
    ASSERT_TRUE(pump([&] { return session->phase() == Phase::idle; }));
    EXPECT_EQ(session->noticeMessage(), QStringLiteral("Verbindung gestört – Diktat beendet."));
    EXPECT_EQ(results, std::vector<QString>{QStringLiteral("Hallo Welt.")});
    ASSERT_EQ(endRecords().size(), 1u);
    EXPECT_EQ(endRecords()[0].reason, Reason::streamAbort);

    ASSERT_TRUE(pump([&] { return !connection(0).open; }));
    std::vector<QString> decisions;
    for (const auto& m : connection(0).received)
        if (m.toText().contains(QStringLiteral("probe_decision")))
            decisions.push_back(m.toText());
    EXPECT_EQ(decisions, (std::vector<QString>{
                             QStringLiteral(R"({"type":"probe_decision","cmd_seq":1,"outcome":"keep"})"),
                             QStringLiteral(R"({"type":"probe_decision","cmd_seq":2,"outcome":"barrier"})"),
                             QStringLiteral(R"({"type":"probe_decision","cmd_seq":2,"outcome":"consume"})"),
                         }));
}

} // namespace zv
