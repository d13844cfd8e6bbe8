// The first-run pages' kit: the page geometry, the gated continue button, the brand anchor's
// hidden gestures and the two-column layout and page frame as QML items.

#include "app/Application.h"
#include "support/TestEnvironment.h"
#include "views/onboarding/OnboardingAnchor.h"
#include "views/onboarding/OnboardingColumns.h"
#include "views/onboarding/OnboardingGate.h"
#include "views/onboarding/OnboardingLayout.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>

namespace zv::test {

using std::chrono::milliseconds;

namespace detail_OnboardingKitTest {

class CountingSecrets : public QObject, public OnboardingSecretActions {
public:
    void secretSkip() override { ++skips; }
    void secretDictationUnlock() override { ++unlocks; }
    int skips = 0;
    int unlocks = 0;
};

struct Scene {
    std::unique_ptr<Application> app;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;

    template <typename T = QQuickItem> T* find(const char* name) const {
        return root->findChild<T*>(QString::fromLatin1(name));
    }
};

Scene scene(const QString& body, const QVariantMap& properties = {}, int height = 900) {
    Scene s;
    s.app = std::make_unique<Application>(
        Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    QQmlComponent component(&s.app->qmlEngine());
    component.setData(
        QStringLiteral("import QtQuick\nimport ZelvanVoice.Components\nimport ZelvanVoice.Views\n"
                       "Window { width: 1200; height: %2\n%1\n}\n")
            .arg(body)
            .arg(height)
            .toUtf8(),
        QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    if (!component.isReady())
        return s;
    s.root.reset(component.createWithInitialProperties(properties));
    s.window = qobject_cast<QQuickWindow*>(s.root.get());
    s.window->show();
    for (int i = 0; i < 4; ++i) {
        scheduler().settle();
        QCoreApplication::processEvents();
        s.window->grabWindow();
    }
    return s;
}

} // namespace detail_OnboardingKitTest

TEST(OnboardingLayout, TopInsetAtAVisibleHeightOf700) {
    struct Case {
        const char* name;
        OnboardingInsetInput in;
        double inset;
    };
    const Case cases[] = {
        {"growing downward", {700, true, {}, {}, false, 0}, 140},
        {"not growing", {700, false, {}, {}, false, 0}, 24},
        {"reference 400", {700, false, 400.0, {}, false, 0}, 150},
        {"reference 690 keeps the minimum", {700, false, 690.0, {}, false, 0}, 24},
        {"fixed inset", {700, true, 400.0, 48.0, false, 0}, 48},
        {"fit: content 600", {700, true, {}, {}, true, 600}, 76},
        {"fit: content 690", {700, true, {}, {}, true, 690}, 0},
        {"fit: content 100", {700, true, {}, {}, true, 100}, 140},
        {"fit applies to a fixed inset", {700, false, {}, 48.0, true, 650}, 26},
        {"fit floors the height", {700.6, false, {}, 48.0, true, 650}, 26},
        {"not a number", {NAN, true, {}, {}, false, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(onboardingTopInset(c.in), c.inset) << c.name;
    EXPECT_DOUBLE_EQ(onboardingContentMinHeight(700.6, true), 700);
    EXPECT_DOUBLE_EQ(onboardingContentMinHeight(700.6, false), 700.6);
}

TEST(OnboardingLayout, ColumnsSplitTheWidthAndAlignToTheHeadline) {
    const OnboardingColumnsShape two{false, 0.5, 96, false};
    EXPECT_EQ(onboardingColumnWidths(1000, two), (OnboardingColumnWidths{452, 452}));
    EXPECT_EQ(onboardingColumnWidths(50, two), (OnboardingColumnWidths{0, 0}));
    const OnboardingColumnWidths stage = onboardingColumnWidths(1000, {true, 0.4, 64, false});
    EXPECT_DOUBLE_EQ(stage.leading, 374.4);
    EXPECT_DOUBLE_EQ(stage.trailing, 561.6);

    struct Fixed final : OnboardingChildHeight {
        explicit Fixed(double h) : h(h) {}
        double h;
        double at(double) const override { return h; }
    };
    const Fixed h200(200), h100(100), h90(90);
    const auto* fixed200 = &h200;
    const std::vector<OnboardingColumnChild> children{{300, fixed200}, {200, &h100}};
    EXPECT_DOUBLE_EQ(onboardingColumnsSize(std::nullopt, children, two, 0).width, 696);
    EXPECT_DOUBLE_EQ(onboardingColumnsSize(std::nullopt, {}, two, 0).width, 96);
    const auto placed = onboardingColumnsPlacement(1000, 200, children, two, 0);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1], (OnboardingColumnsPlacement{548, 0, 452, 100}));

    // The second child starts level with the headline 40 below the first child's top.
    const std::vector<OnboardingColumnChild> lesson{{300, &h100}, {200, &h90}};
    OnboardingColumnsShape aligned{false, 0.5, 96, true};
    EXPECT_DOUBLE_EQ(onboardingColumnsSize(1000.0, lesson, aligned, 40).height, 130);
    EXPECT_DOUBLE_EQ(onboardingColumnsPlacement(1000, 130, lesson, aligned, 40)[1].y, 40);
    aligned.centered = true;
    EXPECT_DOUBLE_EQ(onboardingColumnsSize(1000.0, lesson, aligned, 40).height, 130);
    EXPECT_DOUBLE_EQ(onboardingColumnsPlacement(1000, 130, lesson, aligned, 40)[1].y, 20);
    // Without the alignment the guide counts for nothing.
    EXPECT_DOUBLE_EQ(onboardingColumnsSize(1000.0, lesson, two, 40).height, 100);
}

TEST(OnboardingLayout, ProgressFillsAtLeastAStub) {
    struct Case {
        int step, total;
        double fill;
    };
    const Case cases[] = {{3, 6, 300}, {0, 6, 6}, {1, 0, 600}, {1, 1, 600}, {9, 6, 600}, {-2, 6, 6}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(onboardingProgressFillWidth(600, c.step, c.total), c.fill)
            << c.step << "/" << c.total;
    EXPECT_EQ(onboardingProgressLabel(3, 6), QStringLiteral("Schritt 3 von 6"));
    // One shake swings three half-oscillations of up to 6 points and ends at rest.
    EXPECT_NEAR(onboardingShakeOffset(6, 3, 1.0), 0, 1e-9);
    EXPECT_NEAR(onboardingShakeOffset(6, 3, 1.0 / 6), 6, 1e-9);
}

TEST(OnboardingGate, ALockedPressShakesAndKeepsTheHintUntil3sAfterTheLatestPress) {
    OnboardingGate gate;
    int continued = 0;
    QObject::connect(&gate, &OnboardingGate::continued, [&] { ++continued; });
    gate.press();
    EXPECT_EQ(gate.attempts(), 1);
    EXPECT_TRUE(gate.hintVisible());
    scheduler().advance(milliseconds(2000));
    gate.press();
    EXPECT_EQ(gate.attempts(), 2);
    scheduler().advance(milliseconds(2999));
    EXPECT_TRUE(gate.hintVisible());
    scheduler().advance(milliseconds(1));
    EXPECT_FALSE(gate.hintVisible());
    EXPECT_EQ(continued, 0);

    // Unlocking hides a shown hint at once; a press then continues without a shake.
    gate.press();
    gate.setUnlocked(true);
    EXPECT_FALSE(gate.hintVisible());
    gate.press();
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(gate.attempts(), 3);
}

TEST(OnboardingAnchor, TapSequencesOnTheClock) {
    struct Case {
        const char* name;
        std::vector<int> gapsMs; // before each tap after the first
        int skips;
        int countAfter;
    };
    const Case cases[] = {
        {"five taps 0.5 s apart", {500, 500, 500, 500}, 1, 0},
        {"a gap of exactly 0.6 s starts anew", {100, 100, 100, 600}, 0, 1},
        {"ten quick taps", {100, 100, 100, 100, 100, 100, 100, 100, 100}, 2, 0},
        {"four taps", {100, 100, 100}, 0, 4},
    };
    for (const Case& c : cases) {
        OnboardingTapSequencer taps(scheduler().clock());
        int skips = taps.tap() ? 1 : 0;
        for (int gap : c.gapsMs) {
            scheduler().advance(milliseconds(gap));
            skips += taps.tap() ? 1 : 0;
        }
        EXPECT_EQ(skips, c.skips) << c.name;
        EXPECT_EQ(taps.tapCount(), c.countAfter) << c.name;
        scheduler().advance(milliseconds(5000));
    }
}

TEST(OnboardingAnchor, GesturesReachTheActionsOfTheEnclosingItem) {
    detail_OnboardingKitTest::CountingSecrets secrets;
    auto s = detail_OnboardingKitTest::scene(
        QStringLiteral(R"(
        required property QtObject secrets
        Item {
            OnboardingSecrets.actions: secrets
            Item { OnboardingBrandAnchor { objectName: "anchor" } }
        }
        OnboardingBrandAnchor { objectName: "outside" })"),
        {{QStringLiteral("secrets"), QVariant::fromValue<QObject*>(&secrets)}});
    ASSERT_TRUE(s.root);
    auto* model = s.find<QQuickItem>("anchor")->findChild<OnboardingBrandAnchorModel*>();
    ASSERT_TRUE(model);
    for (int i = 0; i < 5; ++i)
        model->tap();
    EXPECT_EQ(secrets.skips, 1);

    // Released after 1.9 s, or moved more than 10 points: nothing.
    model->pressStarted(5, 5);
    scheduler().advance(milliseconds(1900));
    model->pressEnded();
    model->pressStarted(5, 5);
    model->pressMoved(16, 5);
    scheduler().advance(milliseconds(2500));
    EXPECT_EQ(secrets.unlocks, 0);

    model->pressStarted(5, 5);
    model->pressMoved(12, 5);
    scheduler().advance(milliseconds(2000));
    EXPECT_EQ(secrets.unlocks, 1);
    EXPECT_TRUE(model->pulse());
    scheduler().advance(milliseconds(160));
    EXPECT_FALSE(model->pulse());

    // Outside every setting the gestures do nothing but count and pulse.
    auto* outside = s.find<QQuickItem>("outside")->findChild<OnboardingBrandAnchorModel*>();
    for (int i = 0; i < 5; ++i)
        outside->tap();
    EXPECT_EQ(outside->tapCount(), 0);
    EXPECT_EQ(secrets.skips, 1);
}

TEST(OnboardingKitItems, ColumnsAndPageFramePlaceTheirContent) {
    auto s = detail_OnboardingKitTest::scene(QStringLiteral(R"(
        OnboardingColumns {
            objectName: "columns"; width: 1000; alignsPracticeToHeadline: true
            Item { objectName: "first"; property real headlineGuide: 40; implicitWidth: 300; implicitHeight: 100 }
            Item { objectName: "second"; implicitWidth: 200; implicitHeight: 90 }
        }
        OnboardingPage {
            objectName: "page"; width: 1200; height: 700; y: 200; growsDownward: true
            Item { width: parent.width; height: 100 }
        })"));
    ASSERT_TRUE(s.root);
    auto* second = s.find("second");
    EXPECT_DOUBLE_EQ(second->x(), 548);
    EXPECT_DOUBLE_EQ(second->y(), 40);
    EXPECT_DOUBLE_EQ(second->width(), 452);
    EXPECT_DOUBLE_EQ(s.find("columns")->implicitHeight(), 130);

    // No step: no progress bar, a 44-point header; no actions and no back: no navigation row.
    auto* page = s.find("page");
    auto* area = s.find("OnboardingContentArea");
    EXPECT_DOUBLE_EQ(area->y(), 44);
    EXPECT_FALSE(s.find("OnboardingNavigation")->isVisible());
    EXPECT_DOUBLE_EQ(area->height(), 700 - 32 - 44);
    EXPECT_DOUBLE_EQ(page->property("topInset").toDouble(), std::max(area->height() / 5, 24.0));
    page->setProperty("hasBack", true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.find("OnboardingNavigation")->isVisible());
    EXPECT_TRUE(s.find("OnboardingBackButton")->isVisible());
}

TEST(OnboardingKitItems, LessonsStartWhereTheMicrophoneIntroductionStarts) {
    auto s = detail_OnboardingKitTest::scene(QStringLiteral(R"(
        OnboardingLessonScaffold {
            objectName: "lesson"; anchors.fill: parent; alignsToMicrophone: true; headlineGuide: 40
            introduction: Item { width: 300; height: 200 }
            practice: Item { objectName: "practice"; width: 300; height: 100 }
        }
        OnboardingLessonInstruction {
            objectName: "instruction"; number: 12; width: 400
            Text { objectName: "instructionText"; textFormat: Text.PlainText; text: "Halte die Taste" }
        }
        OnboardingPracticeCard {
            objectName: "card"; width: 500; y: 300
            field: Item { objectName: "cardField"; width: parent.width; height: 40 }
            information: Item { objectName: "cardInformation"; width: parent.width; height: 20 }
        })"));
    ASSERT_TRUE(s.root);
    auto* lesson = s.find("lesson");
    const double reference = lesson->property("referenceHeight").toDouble();
    ASSERT_GT(reference, 0) << "the hidden microphone introduction was measured";
    const double visible = lesson->property("visibleHeight").toDouble();
    EXPECT_DOUBLE_EQ(lesson->property("topInset").toDouble(), std::max((visible - reference) / 2, 24.0));
    // The practice starts level with the headline, 40 below the introduction's top.
    auto* practice = s.find("practice");
    const QPointF practiceAt = practice->mapToItem(s.find("OnboardingContent"), QPointF(0, 0));
    EXPECT_NEAR(practiceAt.y(), 40, 1e-3);

    // The instruction's content starts 12 after the 28-point number column, whatever the number.
    EXPECT_DOUBLE_EQ(s.find("instructionText")->mapToItem(s.find("instruction"), QPointF(0, 0)).x(), 40);
    // The card insets its field and information 28 points; the hairline between runs edge to edge.
    auto* card = s.find("card");
    EXPECT_EQ(s.find("cardField")->mapToItem(card, QPointF(0, 0)), QPointF(28, 28));
    EXPECT_EQ(s.find("cardInformation")->mapToItem(card, QPointF(0, 0)), QPointF(28, 28 + 40 + 28 + 1 + 28));
    EXPECT_DOUBLE_EQ(card->implicitHeight(), 40 + 20 + 4 * 28 + 1);
}

} // namespace zv::test
