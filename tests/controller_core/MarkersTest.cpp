#include "CoreFixture.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"

#include "fields/FieldTextAccessor.h"
#include "foundation/UserDefaults.h"
#include "platform/accessibility/sim/SimDesktop.h"

#include <QDateTime>

namespace zv::test {

TEST(ControllerMarkers, FieldContextLosesMarkersTagsAndSurplusWhitespace) {
    struct Case {
        const char* name;
        QString text;
        bool before;
        int limit;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"only a marker", QStringLiteral("[[ZV-ZODI-Punkt-0001]]"), true, 200, std::nullopt},
        {"lower-case marker", QStringLiteral("a [[zv-zodi-komma-0002]]b"), true, 200, QStringLiteral("a b")},
        {"three digits is no marker", QStringLiteral("x[[ZV-ZODI-Punkt-001]]"), true, 200,
         QStringLiteral("x Punkt-001]]")},
        {"prompt tags", QStringLiteral("<TRANSCRIPT>Hallo</TRANSCRIPT>"), false, 200,
         QStringLiteral("Hallo")},
        {"blank lines with spaces", QStringLiteral("eins \n \n\t\n zwei"), true, 200,
         QStringLiteral("eins\n\nzwei")},
        {"one line break", QStringLiteral("eins  \n  zwei"), true, 200, QStringLiteral("eins\nzwei")},
        {"before the caret keeps its end", QStringLiteral("abcdef"), true, 3, QStringLiteral("def")},
        {"after the caret keeps its start", QStringLiteral("abcdef"), false, 3, QStringLiteral("abc")},
        {"cut at a space before the caret", QStringLiteral("ab cd"), true, 3, QStringLiteral("cd")},
        {"a grapheme is one character", QStringLiteral("x\U0001F44D\U0001F3FD"), true, 1,
         QStringLiteral("\U0001F44D\U0001F3FD")},
        {"whitespace only", QStringLiteral(" \n\t "), false, 200, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(AdmissionStage::stripZodiMarkers(k.text, k.before, k.limit), k.expected);
    }
}

class ControllerHelpers : public CoreFixture {};

TEST_F(ControllerHelpers, ReadyTonePlaysAtMostOnceAndNeverWhenSwitchedOff) {
    configure();
    int played = 0;
    fakes.audio.on.playStartTone = [&] { return ++played > 0 ? std::optional(0.2) : std::nullopt; };
    fakes.audio.on.outputRouteLabel = [] { return QStringLiteral("wired"); };
    settings->setDictationStartSound(true);
    test::sounds(c).armReadyTone(true);
    test::sounds(c).playReadyTone();
    test::sounds(c).playReadyTone();
    EXPECT_EQ(played, 1);

    settings->setDictationStartSound(false);
    test::sounds(c).armReadyTone(true);
    test::sounds(c).playReadyTone();
    EXPECT_EQ(played, 1);
    EXPECT_FALSE(test::stateOf(test::sounds(c)).readyToneArmed);
}

// "Nicht jetzt" on the prompt pauses it for seven days: a day later it stays away, a week later
// it is offered again.
TEST_F(ControllerHelpers, TheFeedbackPromptsNotNowPausesItForSevenDays) {
    configure();
    signIn();
    setOnboarded(true);
    std::vector<NotificationEvent> prompts;
    fakes.notices.on.postNotice = [&](const NotificationEvent& e) {
        if (e.rootCause == NotificationRootCause::feedbackPrompt)
            prompts.push_back(e);
    };
    c->offerFeedbackPrompt(scheduler().wallNow());
    ASSERT_EQ(prompts.size(), 1u);
    ASSERT_EQ(prompts[0].actions.size(), 2u);
    EXPECT_EQ(prompts[0].actions[1].kind, NotificationAction::Kind::notNow);
    prompts[0].actions[1].perform([](bool) {});
    scheduler().settle();
    const auto until = defaults->dateValue(QStringLiteral("feedbackPrompt.pausedUntil"));
    ASSERT_TRUE(until);
    const qint64 now =
        std::chrono::duration_cast<std::chrono::milliseconds>(scheduler().wallNow().time_since_epoch())
            .count();
    EXPECT_EQ(until->toMSecsSinceEpoch() - now, 7LL * 24 * 3600 * 1000);

    scheduler().sleepSystem(std::chrono::hours(24));
    c->offerFeedbackPrompt(scheduler().wallNow());
    EXPECT_EQ(prompts.size(), 1u) << "paused";
    scheduler().sleepSystem(std::chrono::hours(6 * 24));
    c->offerFeedbackPrompt(scheduler().wallNow());
    EXPECT_EQ(prompts.size(), 2u);
}

TEST_F(ControllerHelpers, RecordedSecondsPreferTheMeasuredDuration) {
    EXPECT_EQ(c->recordedSeconds(), 0.0);
    test::admissionWrites(test::runs(c)).record().recordingDuration = 4.25;
    EXPECT_EQ(c->recordedSeconds(), 4.25);
}

TEST(ControllerMarkers, ARescueTargetIsValidOnlyWhileItsApplicationIsInFrontAndItsGuardsHold) {
    auto desktop = std::make_shared<sim::SimDesktop>(1);
    FieldTextAccessor fx(desktop, desktop, desktop);
    desktop->addApplication(100, QStringLiteral("org.example.Mail"));
    desktop->addApplication(200, QStringLiteral("org.example.Notes"));
    const auto mail = desktop->addTextField(desktop->addWindow(100, QStringLiteral("Inbox")), QString());
    const auto notes = desktop->addTextField(desktop->addWindow(200, QStringLiteral("Notes")), QString());
    desktop->focus(mail);
    const auto app = fx.workspace().frontmostApplication();
    ASSERT_TRUE(app);

    DictationPipeline::RescueStartTarget target;
    target.app = *app;
    EXPECT_TRUE(target.isStillValid(fx.workspace()));
    auto guards = std::make_shared<FakeDeliveryGuards>();
    target.guards = guards;
    guards->on.samePage = [] { return std::optional<bool>(); };
    EXPECT_TRUE(target.isStillValid(fx.workspace())) << "an unknown page counts as valid";
    guards->on.anchorHolds = [] { return false; };
    EXPECT_FALSE(target.isStillValid(fx.workspace()));
    guards->on.anchorHolds = nullptr;

    // The user switched away while the guard looked.
    guards->on.samePage = [&] {
        desktop->focus(notes);
        return std::optional<bool>(true);
    };
    EXPECT_FALSE(target.isStillValid(fx.workspace()));
    guards->on.samePage = nullptr;
    EXPECT_FALSE(target.isStillValid(fx.workspace()));
}

} // namespace zv::test
