// A dictation whose speech stream breaks off, from the key press to the text: the key monitor on a
// scripted keyboard starts the dictation over the real WebSocket, the service drops the stream, the
// session hands the recording to the controller's rescue, and the rescue transcribes it on the
// service's rescue route and cleans it up over real HTTP. In time, the text goes into the waiting
// field; too late, it is kept in the history and announced.

#include "KeyFlowFixture.h"
#include "support/ControllerState.h"
#include "support/SessionFakes.h"

#include "diagnostics/TelemetryCodes.h"
#include "rescue/RescueTranscribeService.h"
#include "support/SessionProbe.h"

namespace zv {

using namespace std::chrono_literals;

namespace detail_RescueEndToEndTest {

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray complete(const QString& text) {
    return json({{QStringLiteral("success"), true},
                 {QStringLiteral("status"), QStringLiteral("complete")},
                 {QStringLiteral("text"), text},
                 {QStringLiteral("layer1"), true}});
}

class RescueFlow : public test::KeyFlowFixture {
protected:
    void SetUp() override {
        KeyFlowFixture::SetUp();
        test::fakeOver<test::FakeSessionRescue>(*session).on.prepare =
            [this](std::shared_ptr<DictationRecorder> recorder, DictationSession::RescuedCallback foreground,
                   std::shared_ptr<RescueHandover> deferred) {
                ++rescues;
                return test::rescueFlow(c).prepareRescue(std::move(recorder), std::move(foreground),
                                                         std::move(deferred));
            };
    }
    void addCollaborators(test::PipelineCollaboratorSet::Given& given) override {
        KeyFlowFixture::addCollaborators(given);
        given.rescueService = &rescue;
    }
    void TearDown() override {
        c->resetRescueWork();
        KeyFlowFixture::TearDown();
    }

    // Press, speak for a few seconds, release: the stop's finalize is on the wire when the service
    // drops the stream, and the session hands the recording to the rescue.
    void dictateUntilTheStreamIsLost() {
        ASSERT_NO_FATAL_FAILURE(dictateByKey(3s, 30));
        service().closeStream(0, {1011});
        ASSERT_TRUE(pump([&] { return rescues == 1; }));
        test::scheduler().settle();
        ASSERT_EQ(test::rescueState(c).rescueJobs.size(), 1u);
        url = test::rescueState(c).rescueJobs.begin()->first;
    }

    // The recording's sidecar, as the rescue left it.
    std::optional<RescueContext> sidecar() {
        AudioFileStore* files = &history->audioStore();
        test::scheduler().settle();
        return *files->ioQueue()->sync([files, u = url] { return files->readRescueContext(u); });
    }

    RescueTranscribeService rescue{{fixture.routerURL()}};
    int rescues = 0;
    QString url;
};

// The tests stay in the fixture's namespace: there its name is the fixture's.
TEST_F(RescueFlow, ARescueInTimeIsCleanedUpAndPastedIntoTheWaitingField) {
    fixture.queue("rescue/create", test::HttpReply::json(200, R"({"success":true,"id":"JOB-7"})"));
    fixture.queue("rescue/result",
                  test::HttpReply::json(200, complete(QStringLiteral("gerettet aus der aufnahme"))));
    answerCleanup(QStringLiteral("Gerettet aus der Aufnahme."));
    ASSERT_NO_FATAL_FAILURE(dictateUntilTheStreamIsLost());
    EXPECT_EQ(session->phase(), DictationSession::Phase::rescuing);

    ASSERT_TRUE(pump([&] { return paste.board->storedItems().size() > 0 || paste.pastes() > 0; }));
    EXPECT_EQ(fetchPaste().trimmed(), QStringLiteral("Gerettet aus der Aufnahme."));
    const auto bodies = cleanupBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].value(QStringLiteral("prompt_id")).toString(), QStringLiteral("full"));
    const auto row = historyRow(QStringLiteral("Gerettet aus der Aufnahme."));
    ASSERT_TRUE(row);
    EXPECT_TRUE(test::SessionProbe::resultIsRescued(*session));
    test::scheduler().advance(2s);
    EXPECT_EQ(dictationEndRows(), 1);
    EXPECT_TRUE(test::rescueState(c).rescueJobs.empty());
    EXPECT_EQ(test::rescueState(c).lastInterruption, url);
}

TEST_F(RescueFlow, ARescueBeyondTheForegroundTimeIsKeptInTheHistoryAndAnnounced) {
    fixture.queue("rescue/create", test::HttpReply::json(200, R"({"success":true,"id":"JOB-8"})"));
    fixture.on("rescue/result", test::HttpReply::json(200, R"({"success":true,"status":"queued"})"));
    answerCleanup(QStringLiteral("Spät, aber da."));
    ASSERT_NO_FATAL_FAILURE(dictateUntilTheStreamIsLost());

    // The foreground time runs out on virtual time: the dictation ends without text.
    drive([&] { return session->phase() == DictationSession::Phase::idle; });
    EXPECT_EQ(paste.pastes(), 0);
    ASSERT_EQ(test::rescueState(c).rescueJobs.size(), 1u) << "the rescue goes on in the background";

    fixture.on("rescue/result", test::HttpReply::json(200, complete(QStringLiteral("spät aber da"))));
    drive([&] { return test::rescueState(c).rescueJobs.empty(); });
    const auto row = historyRow(QStringLiteral("Spät, aber da."));
    ASSERT_TRUE(row);
    EXPECT_EQ(paste.pastes(), 0) << "nothing is typed into a field the user has left";
    // The interrupted dictation was listed for recovery when it left the foreground; the late
    // text completes it, with a card that offers to insert it.
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].title, QStringLiteral("Diktat unterbrochen"));
    EXPECT_EQ(posted[1].title, QStringLiteral("Diktat vollständig"));
    EXPECT_EQ(posted[1].payload, NotificationPayload(NotificationBodyText{QStringLiteral("Spät, aber da.")}));
    test::scheduler().advance(2s);
    EXPECT_EQ(dictationEndRows(), 1) << "the deferred dictation reports its end once";

    // The user, back in a text field, takes the text from the card: "Einfügen" puts it into the
    // focused field, "Kopieren" on the pasteboard.
    const std::vector<NotificationAction>& actions = posted[1].actions;
    ASSERT_EQ(actions.size(), 2u);
    std::optional<bool> inserted;
    actions[0].perform([&](bool ok) { inserted = ok; });
    drive([&] { return inserted.has_value(); });
    EXPECT_EQ(inserted, std::optional(true)) << "Einfügen";
    EXPECT_EQ(fetchPaste().trimmed(), QStringLiteral("Spät, aber da."));
    std::optional<bool> copied;
    actions[1].perform([&](bool ok) { copied = ok; });
    test::scheduler().settle();
    EXPECT_EQ(copied, std::optional(true)) << "Kopieren";
    EXPECT_EQ(paste.board->string().value_or(QString()).trimmed(), QStringLiteral("Spät, aber da."));
}

// The user starts the next dictation while a rescue still runs in front: the rescue gives way and
// goes on in the background, and what it salvaged never goes into the field the user now
// dictates into.
TEST_F(RescueFlow, ANewDictationSendsARunningRescueToTheBackgroundWithoutInsertingIt) {
    fixture.queue("rescue/create", test::HttpReply::json(200, R"({"success":true,"id":"JOB-9"})"));
    fixture.on("rescue/result", test::HttpReply::json(200, R"({"success":true,"status":"queued"})"));
    ASSERT_NO_FATAL_FAILURE(dictateUntilTheStreamIsLost());
    ASSERT_EQ(session->phase(), DictationSession::Phase::rescuing);

    key(true);
    test::scheduler().settle();
    EXPECT_TRUE(test::admissionState(c).keyboardToken) << "the press started the next dictation";
    EXPECT_NE(session->phase(), DictationSession::Phase::rescuing);
    ASSERT_EQ(test::rescueState(c).rescueJobs.size(), 1u) << "the rescue goes on in the background";
    const std::optional<RescueContext> context = sidecar();
    ASSERT_TRUE(context && context->delivery);
    EXPECT_NE(*context->delivery, QStringLiteral("inserted")) << "it gave way to a new dictation";
    EXPECT_FALSE(test::rescueState(c).pendingPartialCard);
    key(false);
}

} // namespace detail_RescueEndToEndTest

} // namespace zv
