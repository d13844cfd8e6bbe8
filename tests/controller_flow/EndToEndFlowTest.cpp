// A dictation from its final text to the field and the history: the clean-up over real HTTP, the
// raw text when the clean-up fails, nothing at all when the user cancelled meanwhile, and a text
// that no audio supports.

#include "FlowFixture.h"
#include "support/ControllerState.h"
#include "support/SessionProbe.h"

#include "diagnostics/TelemetryCodes.h"

namespace zv {

using namespace std::chrono_literals;

namespace detail_EndToEndFlowTest {

class Flow : public test::FlowFixture {
protected:
    bool historyHolds(const QString& text) {
        return pump([&] {
            test::scheduler().settle();
            for (const auto& row : history->recent())
                if (row->displayText() == text)
                    return true;
            return false;
        });
    }
};

// The microphone hears a whisper far below speech: the capture has sound, but no signal.
class QuietFlow : public Flow {
protected:
    void SetUp() override {
        microphone.amplitude = 0.00001f;
        Flow::SetUp();
    }
};

// The same whisper into a microphone the user denied.
class DeniedQuietFlow : public QuietFlow {
protected:
    void SetUp() override {
        microphoneBlocker = CaptureFailure::permissionDenied;
        QuietFlow::SetUp();
    }
};

} // namespace detail_EndToEndFlowTest

using Flow = detail_EndToEndFlowTest::Flow;
using QuietFlow = detail_EndToEndFlowTest::QuietFlow;
using DeniedQuietFlow = detail_EndToEndFlowTest::DeniedQuietFlow;

TEST_F(Flow, FinalTextIsCleanedOverHttpPastedIntoTheFieldAndKept) {
    answerCleanup(QStringLiteral("Hallo Welt, wie geht's?"));
    ASSERT_NO_FATAL_FAILURE(dictate(QStringLiteral("hallo welt wie gehts")));
    ASSERT_TRUE(pump([&] { return paste.board->storedItems().size() > 0 || paste.pastes() > 0; }));

    const auto bodies = cleanupBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].value(QStringLiteral("prompt_id")).toString(), QStringLiteral("full"));
    EXPECT_EQ(bodies[0].value(QStringLiteral("main_language")).toString(), QStringLiteral("de"));
    EXPECT_EQ(service().requestsFor(QStringLiteral("llm")).back().header("authorization"), "Bearer tok-1");
    EXPECT_EQ(test::current(c).outcome().appliedEnhancement, EnhancementLevel::full);
    EXPECT_EQ(test::current(c).outcome().rawResult, QStringLiteral("hallo welt wie gehts"));

    // The field's application reads the paste; that confirms the delivery and ends the dictation.
    EXPECT_EQ(fetchPaste().trimmed(), QStringLiteral("Hallo Welt, wie geht's?"));
    EXPECT_TRUE(historyHolds(QStringLiteral("Hallo Welt, wie geht's?")));
    test::scheduler().advance(2s);
    EXPECT_EQ(dictationEndRows(), 1);
    EXPECT_TRUE(cleanupFailures.empty());
    EXPECT_TRUE(posted.empty());
}

// The capture is done once it hands its text on; while the clean-up runs the dictation reads as
// refining to everyone beside it, and the cleaned text follows the heard one as its result.
TEST_F(Flow, WhileTheCleanupRunsTheDictationReadsAsRefiningAndTheCleanedTextIsItsResult) {
    using Phase = DictationSession::Phase;
    fixture.on("llm", test::HttpReply::heldUntilReleased(200, R"({"success":true,"text":"Hallo Welt."})",
                                                         QStringLiteral("held")));
    std::vector<Phase> seen;
    QObject::connect(&c->published(), &PublishedDictation::phaseChanged,
                     [&](Phase phase) { seen.push_back(phase); });
    ASSERT_NO_FATAL_FAILURE(dictate(QStringLiteral("hallo welt")));
    ASSERT_TRUE(pump([&] { return service().requestsFor(QStringLiteral("llm")).size() == 1; }));
    EXPECT_EQ(session->phase(), Phase::idle);
    EXPECT_EQ(c->phase(), Phase::refining);
    EXPECT_EQ(c->published().lastResult(), std::optional<QString>(QStringLiteral("hallo welt")));
    EXPECT_EQ(paste.pastes(), 0);

    fixture.release(QStringLiteral("held"));
    ASSERT_TRUE(pump([&] { return c->phase() == Phase::idle; }));
    EXPECT_EQ(c->published().lastResult(), std::optional<QString>(QStringLiteral("Hallo Welt.")));
    EXPECT_EQ(fetchPaste().trimmed(), QStringLiteral("Hallo Welt."));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], Phase::refining);
    EXPECT_EQ(seen.back(), Phase::idle);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Phase::refining), 1) << "one change into refining";
}

TEST_F(Flow, FailedCleanupDeliversTheRawTextAndLogsNoServerText) {
    fixture.on("llm", test::HttpReply::json(500, R"({"success":false,"error":"kaputt\r\nfake=1"})"));
    ASSERT_NO_FATAL_FAILURE(dictate(QStringLiteral("hallo welt")));
    ASSERT_TRUE(pump([&] { return !cleanupFailures.empty(); }));
    test::scheduler().settle();
    EXPECT_EQ(cleanupFailures[0].second, QStringLiteral("hallo welt"));
    EXPECT_EQ(test::current(c).outcome().appliedEnhancement, EnhancementLevel::none);
    EXPECT_FALSE(test::current(c).outcome().richMarkupText);
    EXPECT_EQ(fetchPaste().trimmed(), QStringLiteral("hallo welt"));

    bool found = false;
    for (const auto& line : test::logs().lines()) {
        if (!line.message.contains(QStringLiteral("LLM-Cleanup fehlgeschlagen")))
            continue;
        found = true;
        EXPECT_FALSE(line.message.contains(u'\n')) << line.message.toStdString();
        EXPECT_FALSE(line.message.contains(u'\r')) << line.message.toStdString();
        EXPECT_FALSE(line.message.contains(QStringLiteral("fake=1"))) << line.message.toStdString();
        EXPECT_TRUE(line.message.endsWith(QStringLiteral("→ Rohtext"))) << line.message.toStdString();
    }
    EXPECT_TRUE(found);
}

TEST_F(Flow, ACleanupThatFailsAfterTheUserCancelledChangesNothing) {
    fixture.on("llm",
               test::HttpReply::heldUntilReleased(500, R"({"success":false})", QStringLiteral("late")));
    ASSERT_NO_FATAL_FAILURE(dictate(QStringLiteral("hallo welt")));
    ASSERT_TRUE(pump([&] { return service().requestsFor(QStringLiteral("llm")).size() == 1; }));
    const int answered = client.completedCalls();
    test::cancelDictation(c, TelemetryEvent::AbortSource::discard, false);
    fixture.release(QStringLiteral("late"));
    ASSERT_TRUE(pump([&] { return client.completedCalls() > answered; }));
    test::scheduler().settle();
    EXPECT_TRUE(cleanupFailures.empty());
    EXPECT_EQ(paste.pastes(), 0);
    EXPECT_TRUE(history->recent().empty());
}

TEST_F(QuietFlow, TextWithoutSignalIsDroppedAndTheMissingSoundExplained) {
    test::admissionState(c).stoppedByHoldKey = true;
    ASSERT_NO_FATAL_FAILURE(dictate(QStringLiteral("Geisterwort"), 3s));
    ASSERT_TRUE(pump([&] { return session->phase() == DictationSession::Phase::idle; }));
    test::scheduler().settle();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].rootCause, NotificationRootCause::audioSignalMissing);
    EXPECT_EQ(posted[0].title, QStringLiteral("Kein Ton vom Mikrofon"));
    EXPECT_TRUE(posted[0].actions.empty());

    // A text arriving for this capture anyway has nothing behind it: it is dropped, and the
    // second silent result in a row offers the restart.
    Q_EMIT session->finished(test::SessionProbe::resultOf(*session, QStringLiteral("Geisterwort")));
    test::scheduler().settle();
    const QStringList dropped = diag.lines(QStringLiteral("dictation.phantom_text_dropped"));
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_TRUE(dropped[0].contains(QStringLiteral("len=11"))) << dropped[0].toStdString();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1].title, QStringLiteral("Weiterhin kein Ton vom Mikrofon"));
    ASSERT_EQ(posted[1].actions.size(), 1u);
    EXPECT_EQ(posted[1].actions[0].label, QStringLiteral("Neu starten"));
    EXPECT_EQ(test::stateOf(test::results(c)).captureNoticePolicy.consecutiveMissingAudio, 2);
    EXPECT_EQ(paste.pastes(), 0);
    EXPECT_TRUE(cleanupBodies().empty());
    EXPECT_EQ(dictationEndRows(), 1) << "one end record per dictation";
}

// Without a signal, the microphone the session's own check calls denied is the reason: no notice
// says the microphone gave no sound, and nothing is pasted.
TEST_F(DeniedQuietFlow, TextWithoutSignalFromADeniedMicrophoneIsACaptureFailure) {
    test::admissionState(c).stoppedByHoldKey = true;
    ASSERT_NO_FATAL_FAILURE(dictate(QStringLiteral("Geisterwort"), 3s));
    ASSERT_TRUE(pump([&] { return session->phase() == DictationSession::Phase::idle; }));
    test::scheduler().settle();
    for (const NotificationEvent& e : posted)
        EXPECT_NE(e.rootCause, NotificationRootCause::audioSignalMissing)
            << e.title.value_or(QString()).toStdString();
    EXPECT_EQ(test::stateOf(test::results(c)).captureNoticePolicy.consecutiveMissingAudio, 1);
    EXPECT_EQ(paste.pastes(), 0);
}

} // namespace zv
