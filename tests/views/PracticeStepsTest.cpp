// The two practice pages: a first dictation counts when any non-empty result arrives (an equal
// text too), the assistant lesson's hints for a missing selection or wake word and its success,
// and the lesson's texts with the wake word as a literal run.

#include "OnboardingStepFixture.h"
#include "components/InlineMarkdown.h"
#include "foundation/NotificationCenter.h"
#include "shell/AppNotifications.h"
#include "support/ControllerState.h"
#include "support/SessionProbe.h"
#include "views/onboarding/DemoAssistantStepModel.h"
#include "views/onboarding/DemoDictationStepModel.h"

#include <QSignalSpy>

namespace zv::test {

using namespace std::chrono_literals;

class DemoDictationStep : public OnboardingStepFixture {
protected:
    DemoDictationStepModel& page() {
        if (!model) {
            model = std::make_unique<DemoDictationStepModel>();
            model->setServices(services.get());
            model->appear();
        }
        return *model;
    }
    void result(const char* text) { SessionProbe::deliverResult(*session, QString::fromUtf8(text)); }
    std::unique_ptr<DemoDictationStepModel> model;
};

TEST_F(DemoDictationStep, EveryNonEmptyResultCountsOnceAfterItsDelay) {
    // A result from before the page came is not looked at.
    result("Vorher");
    QSignalSpy focus(&page(), &DemoDictationStepModel::focusField);
    QSignalSpy done(&page(), &DemoDictationStepModel::doneChanged);
    scheduler().advance(150ms);
    EXPECT_EQ(focus.count(), 1);

    result("");
    scheduler().advance(1s);
    EXPECT_FALSE(page().done());

    // The same text as the last result is a new result all the same.
    result("Vorher");
    scheduler().advance(399ms);
    EXPECT_FALSE(page().done());
    result("Noch einmal");
    scheduler().advance(1ms);
    EXPECT_TRUE(page().done());
    scheduler().advance(1s);
    EXPECT_EQ(done.count(), 1);
}

TEST_F(DemoDictationStep, MissingAccessibilityShowsItsStageUntilGrantedThenFocusesTheField) {
    controller->setNeedsAccessibility(true);
    EXPECT_TRUE(page().showsAccessibilityStage());
    EXPECT_EQ(page().lockedHint(), QStringLiteral("Erlaube zuerst die Bedienungshilfen."));
    scheduler().advance(1s);
    QSignalSpy focus(&page(), &DemoDictationStepModel::focusField);
    controller->setNeedsAccessibility(false);
    EXPECT_FALSE(page().showsAccessibilityStage());
    EXPECT_EQ(page().lockedHint(), QStringLiteral("Diktiere eine kurze Nachricht."));
    scheduler().advance(149ms);
    EXPECT_EQ(focus.count(), 0);
    scheduler().advance(1ms);
    EXPECT_EQ(focus.count(), 1);

    // After success, losing the trust again keeps the success.
    result("Hallo");
    scheduler().advance(400ms);
    controller->setNeedsAccessibility(true);
    EXPECT_FALSE(page().showsAccessibilityStage());
}

TEST(AssistantPracticeTexts, WakeWordEntersAsALiteralRun) {
    EXPECT_EQ(AssistantPracticeTexts::trigger({}), QStringLiteral("hey voice"));
    EXPECT_EQ(AssistantPracticeTexts::trigger({QStringLiteral(" Zelva "), QStringLiteral("b")}),
              QStringLiteral(" Zelva "));
    EXPECT_EQ(AssistantPracticeTexts::example(QStringLiteral("hey voice")),
              QStringLiteral("„hey voice, übersetze das auf Englisch.“"));
    EXPECT_EQ(
        AssistantPracticeTexts::hintText(AssistantPracticeTexts::Hint::prependTrigger, QStringLiteral("hey")),
        QStringLiteral("Beginne deinen Auftrag mit „hey“."));

    // Markdown and HTML in a wake word stay its own characters, inside the strong run.
    const QString word = QStringLiteral("*x* [a](zvaction://register) <b>&");
    const auto runs = parseInlineMarkdown(AssistantPracticeTexts::leadMarkdown(word));
    ASSERT_GE(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, QStringLiteral("„") + word + QStringLiteral("“"));
    EXPECT_TRUE(runs[1].strong);
    for (const MarkdownRun& run : runs)
        EXPECT_TRUE(run.link.isEmpty());
    const QString rich = markdownRichText(AssistantPracticeTexts::leadMarkdown(word), 300, 600);
    EXPECT_FALSE(rich.contains(QStringLiteral("<b>")));
    EXPECT_TRUE(rich.contains(QStringLiteral("&lt;b&gt;&amp;")));
    // An empty wake word leaves empty quotation marks.
    EXPECT_TRUE(AssistantPracticeTexts::leadMarkdown(QString()).contains(QStringLiteral("**„“**")));
}

class DemoAssistantStep : public OnboardingStepFixture {
protected:
    DemoAssistantStepModel& page() {
        if (!model) {
            model = std::make_unique<DemoAssistantStepModel>();
            model->setServices(services.get());
            model->appear();
        }
        return *model;
    }
    void phases(std::initializer_list<DictationSession::Phase> list) {
        for (DictationSession::Phase p : list)
            session->setPhase(p);
    }
    std::unique_ptr<DemoAssistantStepModel> model;
};

TEST_F(DemoAssistantStep, HintsForAMissingWakeWordOrSelectionLastThreeSecondsEach) {
    using P = DictationSession::Phase;
    settings->setQuickTriggers({});
    page();
    // A dictation that never reached the assistant.
    phases({P::connecting, P::recording, P::finalizing, P::idle});
    EXPECT_EQ(page().hintText(), QStringLiteral("Beginne deinen Auftrag mit „hey voice“."));
    EXPECT_EQ(page().hintFade(), 200) << "a hint fades in over 0.2 s";
    scheduler().advance(2s);
    // A refused start without a selection replaces it and stays its own 3 s.
    NotificationCenter::defaultCenter().post(AppNotifications::kDemoSelectionMissing);
    EXPECT_EQ(page().hintText(), QStringLiteral("Markiere zuerst den Text im Feld."));
    scheduler().advance(2s);
    EXPECT_EQ(page().hint(), AssistantPracticeTexts::Hint::needSelection);
    scheduler().advance(1s);
    EXPECT_EQ(page().hint(), std::nullopt);
    EXPECT_EQ(page().hintFade(), 500) << "an expired hint fades out over 0.5 s";

    // The next dictation takes a shown hint away at once; reaching the assistant or cancelling
    // gives no new one.
    phases({P::connecting, P::recording, P::idle});
    ASSERT_TRUE(page().hint());
    phases({P::connecting});
    EXPECT_EQ(page().hint(), std::nullopt);
    EXPECT_EQ(page().hintFade(), 200) << "a hint a new attempt takes away fades out over 0.2 s";
    phases({P::recording, P::refining, P::assisting, P::idle});
    EXPECT_EQ(page().hint(), std::nullopt);
    phases({P::connecting, P::recording, P::cancelling, P::idle});
    EXPECT_EQ(page().hint(), std::nullopt);
}

TEST_F(DemoAssistantStep, TheFirstAssistantResultSucceedsOnceAndEndsTheSelectionRequirement) {
    using P = DictationSession::Phase;
    // Coming on screen puts the sample message into the field, then gives it the keyboard.
    model = std::make_unique<DemoAssistantStepModel>();
    model->setServices(services.get());
    QSignalSpy reset(model.get(), &DemoAssistantStepModel::resetText);
    QSignalSpy focus(model.get(), &DemoAssistantStepModel::focusField);
    model->appear();
    ASSERT_EQ(reset.count(), 1);
    EXPECT_EQ(reset.at(0).at(0).toString(), AssistantPracticeTexts::sampleText());
    scheduler().advance(150ms);
    EXPECT_EQ(focus.count(), 1);

    EXPECT_EQ(page().sentence(), QStringLiteral("„hey voice, übersetze das auf Englisch.“"));
    controller->setDemoRequiresSelection(true);
    controller->incrementAssistantResultTick();
    EXPECT_TRUE(page().done());
    EXPECT_FALSE(test::runs(*controller).demoRequiresSelection());
    EXPECT_EQ(page().sentence(), QStringLiteral("So kannst du deine Texte auch kürzen oder umformulieren."));

    // Nothing changes it any more: no hints, and a later result writes nothing.
    controller->setDemoRequiresSelection(true);
    controller->incrementAssistantResultTick();
    EXPECT_TRUE(test::runs(*controller).demoRequiresSelection());
    phases({P::connecting, P::recording, P::idle});
    NotificationCenter::defaultCenter().post(AppNotifications::kDemoSelectionMissing);
    EXPECT_EQ(page().hint(), std::nullopt);
    controller->setNeedsAccessibility(true);
    EXPECT_FALSE(page().showsAccessibilityStage());
}

} // namespace zv::test
