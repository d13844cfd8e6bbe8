// The dictation-mode page: the output-mode cards, editing by voice, the once-only wake-word
// warning, and the stage previews' breathing level on virtual time.

#include "app/Application.h"
#include "components/MaterialItem.h"
#include "components/StatusLight.h"
#include "foundation/UserDefaults.h"
#include "stores/AppRouter.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"
#include "views/DictationModePageModel.h"
#include "views/MainWindowModel.h"
#include "views/ModeStage.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_DictationModePageTest {

Application::Options simOptions() {
    return Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)};
}

QQuickItem* findItem(QQuickItem* at, const QString& name) {
    if (at->objectName() == name)
        return at;
    for (QQuickItem* child : at->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace detail_DictationModePageTest

TEST(DictationModePage, EachModeBringsItsOwnVoiceEditingSwitch) {
    using namespace detail_DictationModePageTest;
    Application app(simOptions());
    DictationModePageModel& model = app.dictationModePageModel();
    EXPECT_FALSE(model.live());
    EXPECT_FALSE(model.voiceEdit());
    EXPECT_FALSE(model.liveDeviates());

    model.pick(true);
    EXPECT_TRUE(app.settings().directOutput());
    EXPECT_TRUE(model.voiceEdit());
    EXPECT_TRUE(model.liveDeviates());
    model.pick(false);
    EXPECT_FALSE(model.voiceEdit());

    // The selected card again: nothing is written or reloaded.
    QSignalSpy output(&app.settings(), &SettingsStore::directOutputChanged);
    QSignalSpy editing(&app.settings(), &SettingsStore::voiceEditCommandsChanged);
    model.pick(false);
    EXPECT_EQ(output.count(), 0);
    EXPECT_EQ(editing.count(), 0);

    // The link opens the command reference.
    model.openCommandReference();
    EXPECT_TRUE(app.mainWindowModel().commandReferenceShown());
}

TEST(DictationModePage, WakeWordsThatAreCommandsAreNamedInOrder) {
    const struct {
        QStringList quick;
        QStringList dialog;
        QStringList conflicting;
    } cases[] = {
        {{QStringLiteral("Punkt.")}, {}, {QStringLiteral("Punkt.")}},
        {{QStringLiteral("  PUNKT  ")}, {}, {QStringLiteral("  PUNKT  ")}},
        {{QStringLiteral("Hey Zelvan")}, {QStringLiteral("Computer")}, {}},
        {{QStringLiteral("...")}, {}, {}},
        {{QStringLiteral("Hey Zelvan"), QStringLiteral("Komma")},
         {QStringLiteral("neuer Absatz")},
         {QStringLiteral("Komma"), QStringLiteral("neuer Absatz")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(conflictingTriggers(c.quick, c.dialog), c.conflicting) << c.quick.join(u'|').toStdString();
    EXPECT_EQ(triggerConflictNotice({QStringLiteral("Punkt."), QStringLiteral("Komma")}),
              QStringLiteral("Dein Weckwort „Punkt.“, „Komma“ ist auch ein Diktierbefehl – bei aktiven "
                             "Edit-Befehlen gewinnt der Befehl."));
}

TEST(DictationModePage, TheWakeWordWarningShowsOnceAndGoesWithVoiceEditing) {
    using namespace detail_DictationModePageTest;
    Application app(simOptions());
    SettingsStore& settings = app.settings();
    DictationModePageModel& model = app.dictationModePageModel();
    settings.setQuickTriggers({QStringLiteral("Hey Zelvan")});
    model.pick(true);
    ASSERT_TRUE(model.voiceEdit());

    auto state = std::make_unique<DictationModePageState>();
    state->setModel(&model);
    state->appeared();
    EXPECT_EQ(state->conflictNotice(), QString());
    EXPECT_FALSE(app.userDefaults().boolValue(DictationModePageModel::kConflictShownKey).has_value());

    // A wake word changed elsewhere: checked again only when the switch changes.
    settings.setDialogTriggers({QStringLiteral("Punkt.")});
    EXPECT_EQ(state->conflictNotice(), QString());
    model.setVoiceEdit(false);
    model.setVoiceEdit(true);
    EXPECT_EQ(state->conflictNotice(),
              QStringLiteral("Dein Weckwort „Punkt.“ ist auch ein Diktierbefehl – bei aktiven Edit-Befehlen "
                             "gewinnt der Befehl."));
    EXPECT_EQ(app.userDefaults().boolValue(DictationModePageModel::kConflictShownKey), true);

    model.setVoiceEdit(false);
    EXPECT_EQ(state->conflictNotice(), QString());
    model.setVoiceEdit(true);
    EXPECT_EQ(state->conflictNotice(), QString());

    // The next visit shows nothing, though the conflict remains.
    state = std::make_unique<DictationModePageState>();
    state->setModel(&model);
    state->appeared();
    EXPECT_EQ(state->conflictNotice(), QString());
}

TEST(ModeStage, PalettesAndIdleSaturation) {
    const ZVModeStagePalette standard = modeStagePalette(ModeStageMode::standard, false);
    EXPECT_EQ(standard.base, QColor(0xF6, 0xB9, 0x8F));
    EXPECT_EQ(standard.bloomCenter, QPointF(0.08, 0));
    EXPECT_EQ(standard.accentCenter, QPointF(1, 0));
    const ZVModeStagePalette live = modeStagePalette(ModeStageMode::live, false);
    EXPECT_EQ(live.bloom, QColor(0xC8, 0x60, 0xA0));
    EXPECT_EQ(live.counterCenter, QPointF(0.04, 1));
    EXPECT_EQ(modeStagePalette(ModeStageMode::live, true).accent, QColor(0x5E, 0x3A, 0x8C));

    EXPECT_EQ(saturated(standard.base, 1).rgb(), standard.base.rgb());
    const QColor grey = saturated(standard.base, 0);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    // 80 %: between the colour and its grey.
    const QColor idle = saturated(standard.base, 0.8);
    EXPECT_LT(idle.red(), standard.base.red());
    EXPECT_GT(idle.red(), grey.red());
}

TEST(ModeStage, PreviewLevelBreathesWhileShownAndRestartsFromPhaseZero) {
    using namespace detail_DictationModePageTest;
    Application app(simOptions());
    ModeStagePreviews& previews = app.modeStagePreviews();
    previews.previewShown(false);
    previews.previewShown(false);
    EXPECT_FLOAT_EQ(previews.level(), 0.5f);
    // A quarter period: the top of the swing.
    scheduler().advance(std::chrono::milliseconds(650));
    EXPECT_NEAR(previews.level(), 0.68f, 0.001f);
    scheduler().advance(std::chrono::milliseconds(1300));
    EXPECT_NEAR(previews.level(), 0.32f, 0.001f);

    // One of two cards gone: still breathing; both gone: the last level stays.
    previews.previewHidden();
    scheduler().advance(std::chrono::milliseconds(650));
    EXPECT_NEAR(previews.level(), 0.5f, 0.001f);
    previews.previewHidden();
    EXPECT_FALSE(previews.animating());
    scheduler().advance(std::chrono::milliseconds(650));
    EXPECT_NEAR(previews.level(), 0.5f, 0.001f);

    previews.previewShown(false);
    EXPECT_FLOAT_EQ(previews.level(), 0.5f);
    scheduler().advance(std::chrono::milliseconds(650));
    EXPECT_NEAR(previews.level(), 0.68f, 0.001f);
    // Reduce motion: a steady middle, and nothing runs.
    previews.setReduceMotion(true);
    EXPECT_FLOAT_EQ(previews.level(), 0.5f);
    EXPECT_FALSE(previews.animating());
    scheduler().advance(std::chrono::milliseconds(650));
    EXPECT_FLOAT_EQ(previews.level(), 0.5f);
    previews.setReduceMotion(false);
    EXPECT_TRUE(previews.animating());
    previews.previewHidden();
}

TEST(DictationModePage, TheWindowShowsBothCardsAndAPickSelects) {
    using namespace detail_DictationModePageTest;
    Application app(simOptions());
    app.settings().setTranslationEnabled(true);
    ASSERT_TRUE(app.showMainWindow());
    app.router().setSelectedTab(MainDestination::diktatmodus);
    QQuickItem* page = findItem(app.mainWindow()->contentItem(), QStringLiteral("page-diktatmodus"));
    ASSERT_NE(page, nullptr);
    // Nobody is signed in: the page column is shown by hand.
    findItem(app.mainWindow()->contentItem(), QStringLiteral("pageColumn"))->setVisible(true);
    QQuickItem* standard = findItem(page, QStringLiteral("modeStandard"));
    QQuickItem* live = findItem(page, QStringLiteral("modeLive"));
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(live, nullptr);
    EXPECT_DOUBLE_EQ(standard->height(), live->height());
    // The card's pane draws its shape inset by its shadow's reach; it stands out by that much, so
    // the shape is the card and the shadow falls around it, not inside under the foot.
    for (QQuickItem* card : {standard, live}) {
        const QList<ZVMaterial*> materials = card->findChildren<ZVMaterial*>();
        const auto pane = std::find_if(materials.begin(), materials.end(),
                                       [](const ZVMaterial* m) { return m->style() == ZVMaterial::Pane; });
        ASSERT_NE(pane, materials.end());
        ASSERT_GT((*pane)->margin(), 0);
        EXPECT_EQ((*pane)->mapRectToItem(card, (*pane)->shapeRect()),
                  QRectF(0, 0, card->width(), card->height()));
    }
    EXPECT_TRUE(standard->property("selected").toBool());
    EXPECT_TRUE(app.modeStagePreviews().animating());
    QQuickItem* notes = findItem(page, QStringLiteral("translationNotes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());
    QQuickItem* hint = findItem(page, QStringLiteral("testerHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isVisible());

    QMetaObject::invokeMethod(live, "clicked");
    EXPECT_TRUE(app.settings().directOutput());
    EXPECT_TRUE(live->property("selected").toBool());
    EXPECT_FALSE(standard->property("selected").toBool());
    // The idle card's stage is drawn at 80 % saturation, the panel's picture on it included: its
    // status light draws its colour at the stage's saturation.
    const auto lightSaturation = [](QQuickItem* card) {
        QQuickItem* dot = findItem(card, QStringLiteral("statusDot"));
        return dot && dot->parentItem() ? dot->parentItem()->property("saturation").toDouble() : -1.0;
    };
    EXPECT_DOUBLE_EQ(lightSaturation(live), 1);
    EXPECT_DOUBLE_EQ(lightSaturation(standard), 0.8);
    StatusLightState light;
    light.setPhase(int(DictationSession::Phase::recording));
    light.setMicLive(true);
    light.setSaturation(0.8);
    EXPECT_EQ(light.color().rgb(), saturated(StatusLightState::kGreen, 0.8).rgb());
    light.setSaturation(1);
    EXPECT_EQ(light.color().rgb(), StatusLightState::kGreen.rgb());

    // Leaving the page stops the breathing.
    app.router().setSelectedTab(MainDestination::start);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(app.modeStagePreviews().animating());
}

} // namespace zv::test
