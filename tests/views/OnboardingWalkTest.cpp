// The first-run flow on screen (offscreen): its pages are clicked through in order with the
// simulated permissions, the hidden skip leads to the feature overview, and finishing completes
// onboarding. Every page is grabbed to PNG under the build folder.

#include "app/Application.h"
#include "components/WindowKeyTap.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "stores/SettingsKeys.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"
#include "views/onboarding/OnboardingFlowModel.h"
#include "views/onboarding/OnboardingGate.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_OnboardingWalkTest {

QQuickItem* find(QQuickItem* at, const QString& name) {
    if (at->objectName() == name && at->isVisible())
        return at;
    for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = find(child, name))
            return found;
    return nullptr;
}

struct Walk {
    std::unique_ptr<Application> app = std::make_unique<Application>(
        Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;

    Walk() {
        QQmlComponent component(&app->qmlEngine());
        component.setData(
            "import QtQuick\nimport ZelvanVoice.Views\n"
            "Window { id: win; width: 1200; height: 800\n required property OnboardingFlowModel flow\n"
            " OnboardingContainer { objectName: \"container\"; anchors.fill: parent; flow: "
            "win.flow }\n}\n",
            QUrl(QStringLiteral("qrc:/test/Walk.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        root.reset(component.createWithInitialProperties(
            {{QStringLiteral("flow"), QVariant::fromValue<QObject*>(&app->onboardingFlow())}}));
        window = qobject_cast<QQuickWindow*>(root.get());
        window->show();
        settle();
    }
    ~Walk() {
        root.reset();
        app->stop();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            scheduler().settle();
            QCoreApplication::processEvents();
            window->grabWindow();
        }
    }
    QQuickItem* item(const char* name) { return find(window->contentItem(), QString::fromLatin1(name)); }
    void click(const char* name) {
        QQuickItem* it = item(name);
        ASSERT_TRUE(it) << name;
        sendClick(window, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)));
        settle();
    }
    void grab(const QString& step) {
        const QString dir = QDir(binaryDir()).filePath(QStringLiteral("onboarding"));
        QDir().mkpath(dir);
        EXPECT_TRUE(window->grabWindow().save(QDir(dir).filePath(step + QStringLiteral(".png"))));
    }
    QString step() const { return app->onboardingFlow().stepRaw(); }
    // How far the baseline of instruction `number` lies below the bottom of the keys to hold.
    double numberAboveKeys(int number) {
        QQuickItem* keys = item("HoldKeys");
        EXPECT_TRUE(keys);
        std::vector<QQuickItem*> stack{window->contentItem()};
        while (keys && !stack.empty()) {
            QQuickItem* at = stack.back();
            stack.pop_back();
            if (at->isVisible() && at->objectName() == QLatin1String("InstructionNumber") &&
                at->property("text").toString() == QString::number(number))
                return keys->mapToScene(QPointF(0, keys->height())).y() -
                       at->mapToScene(QPointF(0, at->baselineOffset())).y();
            for (QQuickItem* child : at->childItems())
                stack.push_back(child);
        }
        ADD_FAILURE() << "no instruction " << number;
        return 0;
    }
};

} // namespace detail_OnboardingWalkTest

TEST(OnboardingWalk, ThePagesAreClickedThroughToCompletion) {
    detail_OnboardingWalkTest::Walk w;
    auto& mic = static_cast<sim::SimMicrophonePermission&>(*w.app->platform().microphonePermission);
    mic.setStatus(MicrophoneAuthorization::notDetermined);
    w.app->permissionsStep().refreshStatus();
    w.settle();
    ASSERT_EQ(w.step(), QStringLiteral("permissions"));
    w.grab(QStringLiteral("1-permissions"));

    // Locked: a press only shows the hint. The microphone prompt answered yes unlocks it.
    w.click("GatedContinueButton");
    EXPECT_EQ(w.step(), QStringLiteral("permissions"));
    auto* gate = w.root->findChild<OnboardingGate*>();
    ASSERT_TRUE(gate);
    EXPECT_TRUE(gate->hintVisible());
    w.click("MicrophoneAction");
    ASSERT_TRUE(mic.promptOpen());
    mic.answerPrompt(true);
    w.settle();
    EXPECT_EQ(w.item("MicrophoneAction"), nullptr);
    w.click("GatedContinueButton");
    ASSERT_EQ(w.step(), QStringLiteral("micTest"));
    w.grab(QStringLiteral("2-micTest"));

    w.click("OnboardingBackButton");
    EXPECT_EQ(w.step(), QStringLiteral("permissions"));
    w.click("GatedContinueButton");

    // The microphone page always goes on; the key page once the key (the Menu key as Fn) was
    // pressed; the first practice may be left for later.
    w.click("MicTestContinue");
    ASSERT_EQ(w.step(), QStringLiteral("language2"));
    w.grab(QStringLiteral("3-language2"));
    w.click("LanguageContinue");
    ASSERT_EQ(w.step(), QStringLiteral("powerKey"));
    w.grab(QStringLiteral("4-powerKey"));
    w.click("GatedContinueButton");
    EXPECT_EQ(w.step(), QStringLiteral("powerKey"));
    w.app->windowKeyTap().handleKey(135, true, false, 0);
    w.app->windowKeyTap().handleKey(135, false, false, 0);
    w.settle();
    w.click("GatedContinueButton");
    ASSERT_EQ(w.step(), QStringLiteral("demoDictation"));
    w.grab(QStringLiteral("5-demoDictation"));
    // The number of the step with the key caps stands on their bottom edge.
    EXPECT_NEAR(w.numberAboveKeys(1), 0, 0.5);
    w.click("DemoDictationLater");
    ASSERT_EQ(w.step(), QStringLiteral("demoAssistant"));
    w.grab(QStringLiteral("6-demoAssistant"));
    EXPECT_NEAR(w.numberAboveKeys(2), 0, 0.5);
    // The card's sentence has room for two lines: the longer one of a success wraps, uncut.
    QQuickItem* sentence = w.item("AssistantSentence");
    ASSERT_TRUE(sentence);
    sentence->setProperty("text", QStringLiteral("So kannst du deine Texte auch kürzen oder umformulieren."));
    w.settle();
    EXPECT_EQ(sentence->property("lineCount").toInt(), 2);
    EXPECT_FALSE(sentence->property("truncated").toBool());

    // Five taps on the brand anchor: the feature overview.
    QQuickItem* anchor = w.item("BrandAnchorArea");
    ASSERT_TRUE(anchor);
    const QPoint at = anchor->mapToScene(QPointF(anchor->width() / 2, anchor->height() / 2)).toPoint();
    for (int i = 0; i < 5; ++i) {
        sendClick(w.window, at);
        scheduler().advance(std::chrono::milliseconds(200));
    }
    w.settle();
    ASSERT_EQ(w.step(), QStringLiteral("ownerFeatures"));
    w.grab(QStringLiteral("7-ownerFeatures"));

    w.click("FeatureOverviewContinue");
    EXPECT_TRUE(w.app->userDefaults().boolValue(SettingsKey::hasCompletedOnboarding).value_or(false));
    EXPECT_TRUE(w.app->platform().loginItem->isEnabled());
}

} // namespace zv::test
