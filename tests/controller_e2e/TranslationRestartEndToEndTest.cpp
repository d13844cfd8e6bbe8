// The translation chord pressed while a young dictation is held on the dictation key, through the
// real key monitor and the controller as the application configures it: the dictation is
// cancelled and, once it has ended, the same press goes on as a translation that stops when the
// keys are let go and delivers its text.

#include "KeyFlowFixture.h"
#include "support/ControllerState.h"

#include "../delivery/LiveFixture.h"
#include "support/SessionProbe.h"

#include <QJsonArray>

namespace zv {

using namespace std::chrono_literals;

namespace detail_TranslationRestartEndToEndTest {

using Phase = DictationSession::Phase;

class TranslationRestartFlow : public test::KeyFlowFixture {
protected:
    static constexpr std::uint16_t kFnKey = 63;
    static constexpr std::uint16_t kShiftKey = 56;

    void SetUp() override {
        KeyFlowFixture::SetUp();
        paste.frontPid = 100;
        target = std::make_unique<test::SimPasteTarget>(desktop, paste, *fx);
        settings->setTranslationTargetLanguage(QStringLiteral("en"));
        // As the application does: the keys, the chords and the phase all reach the controller,
        // through its own connections alone.
        QObject::disconnect(monitor.get(), &GlobalHotkeyMonitor::pressed, nullptr, nullptr);
        QObject::disconnect(monitor.get(), &GlobalHotkeyMonitor::released, nullptr, nullptr);
        c->configure();
        test::scheduler().settle();
    }
    void TearDown() override {
        target.reset();
        KeyFlowFixture::TearDown();
    }

    // The modifier keys as the key tap reports them: Fn (the Menu key here) and Shift.
    void modifiers(std::uint16_t code, bool fn, bool shift) {
        TapEvent e;
        e.type = TapEvent::Type::flagsChanged;
        e.keyCode = code;
        e.flags = (fn ? ModifierFlag::function : 0) | (shift ? ModifierFlag::shift : 0);
        tap->inject(e);
        test::scheduler().settle();
    }
    void untilPhase(Phase phase) {
        for (int i = 0; i < 300 && session->phase() != phase; ++i)
            advance(10ms);
        ASSERT_EQ(session->phase(), phase);
    }
    // The dictation key held until its dictation has recorded for 0.4 s: still young.
    void holdDictationKey() {
        modifiers(kFnKey, true, false);
        ASSERT_NO_FATAL_FAILURE(untilPhase(Phase::recording));
        ASSERT_TRUE(pump([&] {
            return test::SessionProbe::attemptStage(*session) >= TelemetryEvent::DictationStage::wsReady;
        }));
        advance(400ms);
        ASSERT_FALSE(test::admissionState(c).forcedTranslation);
    }
    // The user speaks into the translation for a second; the service has heard nothing yet.
    void speak(std::size_t conn) {
        advance(1s);
        ASSERT_TRUE(pump([&] { return connection(conn).audioMessages >= 10; }));
    }
    // The finalize's answer: the original and its translation, then the end mark.
    void answerTranslatedFinalize() {
        const QJsonArray tokens{
            QJsonObject{{QStringLiteral("text"), QStringLiteral("bis morgen")},
                        {QStringLiteral("is_final"), true},
                        {QStringLiteral("translation_status"), QStringLiteral("original")}},
            QJsonObject{{QStringLiteral("text"), QStringLiteral("see you tomorrow")},
                        {QStringLiteral("is_final"), true},
                        {QStringLiteral("translation_status"), QStringLiteral("translation")}},
            QJsonObject{{QStringLiteral("text"), QStringLiteral("<fin>")},
                        {QStringLiteral("is_final"), true}}};
        service().onStreamText(QStringLiteral("\"finalize\""),
                               {{dev::WsMessage::text(QString::fromUtf8(
                                    QJsonDocument(QJsonObject{{QStringLiteral("tokens"), tokens}})
                                        .toJson(QJsonDocument::Compact)))},
                                std::nullopt});
    }
    // Whether the stream's configuration, once the service has it, asks for a translation.
    bool translating(std::size_t conn) {
        EXPECT_TRUE(pump([&] { return !connection(conn).configuration.isEmpty(); }));
        return QJsonDocument::fromJson(connection(conn).configuration)
                   .object()
                   .value(QStringLiteral("targetLanguage"))
                   .toString() == QStringLiteral("en");
    }
    std::unique_ptr<test::SimPasteTarget> target;
};

} // namespace detail_TranslationRestartEndToEndTest

using TranslationRestartFlow = detail_TranslationRestartEndToEndTest::TranslationRestartFlow;
using detail_TranslationRestartEndToEndTest::Phase;

TEST_F(TranslationRestartFlow, TheHeldPressGoesOnAsATranslationThatStopsWhenTheKeysAreReleased) {
    struct Case {
        const char* name;
        bool shiftFirst;
    };
    for (const Case& k : {Case{"shift first", true}, Case{"fn first", false}}) {
        SCOPED_TRACE(k.name);
        const std::size_t first = service().streamConnections().size();
        answerTranslatedFinalize();
        answerCleanup(QStringLiteral("See you tomorrow."));
        desktop->setValue(field, QString());
        ASSERT_NO_FATAL_FAILURE(holdDictationKey());
        ASSERT_FALSE(translating(first));

        modifiers(kShiftKey, true, true);
        drive([&] {
            return service().streamConnections().size() == first + 2 && session->phase() == Phase::recording;
        });
        EXPECT_FALSE(connection(first).finalized) << "the young dictation was cancelled, not stopped";
        ASSERT_TRUE(pump([&] {
            return test::SessionProbe::attemptStage(*session) >= TelemetryEvent::DictationStage::wsReady;
        }));
        EXPECT_TRUE(translating(first + 1));
        ASSERT_NO_FATAL_FAILURE(speak(first + 1));

        // Letting go of both keys stops the translation as it stops any held dictation.
        if (k.shiftFirst) {
            modifiers(kShiftKey, true, false);
            EXPECT_EQ(session->phase(), Phase::recording) << "Fn is still held";
            modifiers(kFnKey, false, false);
        } else {
            modifiers(kFnKey, false, true);
            modifiers(kShiftKey, false, false);
        }
        ASSERT_NE(session->phase(), Phase::recording) << "the release stops the translation";
        drive([&] { return connection(first + 1).finalized; });
        drive([&] { return desktop->value(field).contains(QStringLiteral("ee you tomorrow")); });
        drive([&] { return session->phase() == Phase::idle; });
        EXPECT_EQ(service().streamConnections().size(), first + 2);
        advance(2s);
    }
    EXPECT_EQ(dictationEndRows(), 4) << "each press: one cancelled dictation and one translation";
}

// Let go while the cancelled dictation is still ending (its capture still starting), the press is
// over: no translation starts, and the key monitor, which kept the press for the chord, starts
// the next press afresh.
TEST_F(TranslationRestartFlow, AReleaseWhileTheCancelledDictationEndsDropsTheRestart) {
    sim->setStartLatency(600ms);
    modifiers(kFnKey, true, false);
    advance(300ms);
    ASSERT_EQ(session->phase(), Phase::connecting);
    modifiers(kShiftKey, true, true);
    ASSERT_EQ(session->phase(), Phase::cancelling);
    ASSERT_TRUE(c->translationRestartPending());
    modifiers(kShiftKey, true, false);
    modifiers(kFnKey, false, false);
    EXPECT_FALSE(c->translationRestartPending());
    drive([&] { return session->phase() == Phase::idle; });
    advance(2s);
    EXPECT_EQ(session->phase(), Phase::idle) << "no translation started";
    EXPECT_LE(service().streamConnections().size(), 1u);
    EXPECT_FALSE(test::admissionState(c).forcedTranslation);

    sim->setStartLatency(0ms);
    const std::int64_t token = monitor->recordingToken();
    modifiers(kFnKey, true, false);
    EXPECT_EQ(monitor->recordingToken(), token + 1) << "the next press starts a recording";
    ASSERT_NO_FATAL_FAILURE(untilPhase(Phase::recording));
    EXPECT_FALSE(test::admissionState(c).forcedTranslation);
    advance(1s);
    modifiers(kFnKey, false, false);
    EXPECT_NE(session->phase(), Phase::recording);
}

} // namespace zv
