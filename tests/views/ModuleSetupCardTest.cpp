// The module setup card's model over a real settings store, dictionary and device controller:
// page counting and moves, the gate of "Weiter", the preset of the place step, the practice phase
// on virtual time, the vocabulary messages; the presenter's slot; and the module page's groups.

#include "views/module-setup/ModuleSetupPresenter.h"
#include "views/settings/ModuleSettingsModel.h"

#include "devices/DictationDeviceController.h"
#include "devices/DictationDeviceIntents.h"
#include "diagnostics/DeviceTelemetry.h"
#include "foundation/UserDefaults.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "stores/DictionaryStore.h"
#include "stores/SettingsStore.h"
#include "support/SetupPracticeFakes.h"
#include "support/TelemetrySinkFake.h"
#include "support/TestDictionaryLearning.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ModuleSetupCardTest {

using namespace std::chrono_literals;
using Page = ModuleSetupCardModel::Page;

// One driver whose connection and product the test sets.
struct FakeDriver : DictationDeviceDriver {
    DictationDeviceIntents intentsValue;
    std::optional<DictationDeviceProduct> product;
    std::optional<QString> label;
    bool connected = false;
    DictationDeviceIntents& intents() override { return intentsValue; }
    bool isConnected() const override { return connected; }
    std::optional<QString> modelLabel() const override { return label; }
    bool eventModeProblem() const override { return false; }
    std::optional<DictationDeviceProduct> connectedProduct() const override { return product; }
    bool hidOpenFailed() const override { return false; }
    void bind(SettingsStore*, std::shared_ptr<DictationPhaseFeed>) override {}
    void start() override {}
    void lightsOff() override {}
    void plug(DictationDeviceProduct p, std::optional<QString> l) {
        connected = true;
        product = p;
        label = std::move(l);
        Q_EMIT stateChanged();
    }
};

struct Card : ::testing::Test {
    QString path = makeTempDir() + QStringLiteral("/defaults.plist");
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(path);
    SettingsStore settings{*defaults};
    ConfirmCenter confirm;
    AppRouter router;
    test::TestDictionaryLearning learning;
    DictionaryStore dictionary{DictionaryStore::Setup{.defaults = defaults}, learning};
    test::TelemetrySinkFake telemetrySink;
    std::shared_ptr<FakeDriver> mic = std::make_shared<FakeDriver>();
    std::shared_ptr<FakeDriver> foot = std::make_shared<FakeDriver>();
    DictationDeviceController devices{{mic, foot}, DeviceTelemetry::create(telemetrySink)};
    ModuleViews views{ModuleViewStores{&settings, &confirm, &router, &devices, nullptr, nullptr}};
    // The controller's side of the practice.
    RecordingSetupPractice practice;
    std::optional<QString>& practiceSlug = practice.slug;
    bool& demoUnlocked = practice.demoUnlocked;
    bool& active = practice.active;
    bool& needsAccessibility = practice.accessibilityMissing;
    std::unique_ptr<ModuleSetupCardModel> ownedCard =
        std::make_unique<ModuleSetupCardModel>(settings, &dictionary, &devices, &views, practice);
    ModuleSetupCardModel& card = *ownedCard;
    int closes = 0;

    Card() {
        devices.bind(&settings, nullptr);
        QObject::connect(&card, &ModuleSetupCardModel::closeRequested, [this] { ++closes; });
    }

    void open(const QString& slug, bool welcome = false) { card.open(*ContentModule::find(slug), welcome); }
    void plugSpeechMike() {
        mic->plug({0x0911, QStringLiteral("SpeechMike Premium"), true}, QStringLiteral("SpeechMike Premium"));
        scheduler().settle();
    }
    void plugFootSwitch() {
        foot->plug({0x0911, std::nullopt, false}, std::nullopt);
        scheduler().settle();
    }
};

} // namespace detail_ModuleSetupCardTest

using Card = detail_ModuleSetupCardTest::Card;
using detail_ModuleSetupCardTest::Page;

TEST_F(Card, CountsFiveStepsAndMovesBetweenThem) {
    settings.setMainLanguage(QStringLiteral("de-AT"));
    open(QStringLiteral("legal"));
    EXPECT_EQ(card.currentPage(), Page::place);
    EXPECT_EQ(card.stepText(), QStringLiteral("Schritt 1 von 5"));
    EXPECT_EQ(card.pageTitle(), QStringLiteral("Fachsprache und Aufbewahrung"));
    EXPECT_FALSE(card.showsClose());
    EXPECT_FALSE(card.backShown());
    EXPECT_TRUE(card.continueUnlocked()); // no recognised-program choice
    card.goBack();
    EXPECT_EQ(card.currentPage(), Page::place);

    const QStringList titles{QStringLiteral("Zeichensetzung"), QStringLiteral("Felder und Diktiergerät"),
                             QStringLiteral("Eigenes Vokabular"), QString()};
    for (int step = 2; step <= 5; ++step) {
        if (card.currentPage() == Page::punctuation)
            card.goTo(int(Page::fields)); // its gate waits for a dictation
        else
            card.continuePressed();
        EXPECT_EQ(card.stepText(), QStringLiteral("Schritt %1 von 5").arg(step));
        EXPECT_EQ(card.pageTitle(), titles[step - 2]);
        EXPECT_TRUE(card.forward());
    }
    EXPECT_FALSE(card.showsSkip());
    EXPECT_EQ(card.continueTitle(), QStringLiteral("Starten"));
    card.goBack();
    EXPECT_EQ(card.currentPage(), Page::vocabulary);
    EXPECT_FALSE(card.forward());
    EXPECT_TRUE(card.showsSkip());
    EXPECT_EQ(closes, 0);
    card.continuePressed();
    card.continuePressed();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(ModuleSetupCardModel::pageFromRaw(6));
    EXPECT_FALSE(ModuleSetupCardModel::pageFromRaw(-1));
}

TEST_F(Card, WelcomePageShowsTheCloseButtonAndIsReachedBackFromThePlaceStep) {
    open(QStringLiteral("medical"), true);
    EXPECT_EQ(card.currentPage(), Page::welcome);
    EXPECT_TRUE(card.showsClose());
    EXPECT_EQ(card.welcomeBody().size(), 2);
    card.goTo(int(Page::place));
    EXPECT_FALSE(card.showsClose());
    EXPECT_TRUE(card.backShown());
    EXPECT_EQ(card.pageTitle(), QStringLiteral("Wo dokumentieren Sie?"));
    card.goBack();
    EXPECT_EQ(card.currentPage(), Page::welcome);
    card.close();
    EXPECT_EQ(closes, 1);
}

TEST_F(Card, PlaceStepWaitsForAChoiceAndShowsItsHintForThreeSeconds) {
    open(QStringLiteral("medical"));
    EXPECT_EQ(card.placeChoiceValue(), -1);
    EXPECT_FALSE(card.continueUnlocked());
    card.continuePressed();
    EXPECT_EQ(card.currentPage(), Page::place);
    EXPECT_TRUE(card.lockedHintShown());
    EXPECT_EQ(card.shakeToken(), 1);
    EXPECT_EQ(card.lockedHint(), QStringLiteral("Wählen Sie, wo Sie dokumentieren."));
    scheduler().advance(2900ms);
    EXPECT_TRUE(card.lockedHintShown());
    scheduler().advance(100ms);
    EXPECT_FALSE(card.lockedHintShown());

    card.choosePlace(false);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("settings.moduleMode")),
              QStringLiteral("vertical:medical"));
    card.choosePlace(true);
    EXPECT_EQ(defaults->stringValue(QStringLiteral("settings.moduleMode")), QStringLiteral("adaptive"));
    EXPECT_TRUE(card.continueUnlocked());
    EXPECT_TRUE(defaults->boolValue(QStringLiteral("retentionNoticeShown.medical")).value_or(false));
}

TEST_F(Card, PresetOfAModuleWithoutProgramChoiceActsOncePerModule) {
    open(QStringLiteral("legal"));
    // Medical is in the catalogue too: the adaptive mode stays.
    EXPECT_TRUE(defaults->boolValue(QStringLiteral("moduleSetupPresetApplied.legal")).value_or(false));
    EXPECT_TRUE(std::holds_alternative<ModuleModeAdaptive>(settings.moduleMode()));

    defaults->remove(QStringLiteral("moduleSetupPresetApplied.legal"));
    settings.setModuleMode(ModuleModeVertical{QStringLiteral("medical")});
    open(QStringLiteral("legal"));
    EXPECT_TRUE(defaults->boolValue(QStringLiteral("moduleSetupPresetApplied.legal")).value_or(false));
    EXPECT_EQ(settings.moduleMode(), ModuleMode(ModuleModeVertical{QStringLiteral("medical")}));
    // The mode fixed to another module leaves this one to its recognised programs: the step shows
    // "Adaptiv" selected, as the medical place choice reads that mode; a mode fixed to this module
    // shows its own segment.
    EXPECT_EQ(card.modeSelection(), QStringLiteral("adaptive"));
    settings.setModuleMode(ModuleModeVertical{QStringLiteral("legal")});
    EXPECT_EQ(card.modeSelection(), QStringLiteral("vertical:legal"));
    settings.setModuleMode(ModuleModeVertical{QStringLiteral("medical")});

    // Back and forth within one card: the retention flag is stored on every arrival.
    card.continuePressed();
    defaults->remove(QStringLiteral("retentionNoticeShown.legal"));
    card.goBack();
    EXPECT_TRUE(defaults->boolValue(QStringLiteral("retentionNoticeShown.legal")).value_or(false));
}

TEST_F(Card, MedicalPresetPreselectsTheRowOfTheStoredMode) {
    struct Case {
        ModuleMode mode;
        int expected;
    };
    // Fixed to another module: the medical module is left to its recognised programs.
    const Case cases[] = {{ModuleModeAdaptive{}, 1},
                          {ModuleModeVertical{QStringLiteral("medical")}, 0},
                          {ModuleModeVertical{QStringLiteral("legal")}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(storageValue(c.mode).toStdString());
        settings.setModuleMode(c.mode);
        defaults->remove(QStringLiteral("welcomeShown.medical"));
        open(QStringLiteral("medical"));
        EXPECT_EQ(card.placeChoiceValue(), -1); // welcome not shown yet: no preselection
        defaults->setBool(QStringLiteral("welcomeShown.medical"), true);
        open(QStringLiteral("medical"));
        EXPECT_EQ(card.placeChoiceValue(), c.expected);
        EXPECT_EQ(card.continueUnlocked(), c.expected >= 0);
        EXPECT_EQ(settings.moduleMode(), c.mode); // nothing written
    }
}

TEST_F(Card, PracticeRunsWhileThePunctuationStepIsShownAndTheAppIsActive) {
    open(QStringLiteral("medical"));
    int focusRequests = 0;
    QObject::connect(&card, &ModuleSetupCardModel::focusPracticeField, [&] { ++focusRequests; });
    card.practiceResultArrived(QStringLiteral("zu früh")); // another page: not counted
    card.choosePlace(true);
    card.continuePressed();
    ASSERT_EQ(card.currentPage(), Page::punctuation);
    EXPECT_EQ(practiceSlug, QStringLiteral("medical"));
    EXPECT_TRUE(demoUnlocked);
    scheduler().advance(149ms);
    EXPECT_EQ(focusRequests, 0);
    scheduler().advance(1ms);
    EXPECT_EQ(focusRequests, 1);
    EXPECT_FALSE(card.practiceResultSeen());

    // Leaving the application ends the phase; coming back starts it again.
    card.applicationActiveChanged(false);
    EXPECT_FALSE(practiceSlug);
    EXPECT_FALSE(demoUnlocked);
    card.applicationActiveChanged(true);
    EXPECT_EQ(practiceSlug, QStringLiteral("medical"));
    scheduler().advance(150ms);
    EXPECT_EQ(focusRequests, 2);

    // Text typed before a result, and an empty result, do not count.
    card.setPracticeText(QStringLiteral("getippt"));
    card.practiceResultArrived(QString());
    scheduler().advance(1s);
    EXPECT_FALSE(card.practiceDone());
    EXPECT_EQ(card.lockedHint(), QStringLiteral("Diktieren Sie den Beispielsatz oder einen eigenen."));
    card.setPracticeText(QStringLiteral("   "));
    card.practiceResultArrived(QStringLiteral("Seit drei Wochen."));
    scheduler().advance(400ms);
    EXPECT_FALSE(card.practiceDone()); // only white space in the field
    card.setPracticeText(QStringLiteral("Seit drei Wochen."));
    EXPECT_TRUE(card.practiceDone());
    EXPECT_TRUE(card.continueUnlocked());
    EXPECT_EQ(card.confirmationLine(), QStringLiteral("So diktieren Sie ab jetzt in Latido."));
    settings.setModuleMode(ModuleModeVertical{QStringLiteral("medical")});
    EXPECT_EQ(card.confirmationLine(), QStringLiteral("So diktieren Sie ab jetzt in jedem Programm."));

    // Another module's practice slug is left alone when this card's phase ends.
    practiceSlug = QStringLiteral("legal");
    card.continuePressed();
    EXPECT_EQ(practiceSlug, QStringLiteral("legal"));
    EXPECT_FALSE(demoUnlocked);
}

TEST_F(Card, PracticeDoesNotStartInTheBackgroundAndAsksForAccessibilityFirst) {
    active = false;
    needsAccessibility = true;
    open(QStringLiteral("legal"));
    card.continuePressed();
    EXPECT_FALSE(practiceSlug);
    EXPECT_FALSE(demoUnlocked);
    EXPECT_TRUE(card.showsAccessibilityStage());
    EXPECT_EQ(card.lockedHint(), QStringLiteral("Erlauben Sie zuerst die Bedienungshilfen."));
    settings.setMainLanguage(QStringLiteral("en-US"));
    EXPECT_FALSE(card.german());
    EXPECT_EQ(card.pageTitle(), QStringLiteral("Fachsprache ausprobieren"));
    settings.setMainLanguage(QStringLiteral("DE_ch"));
    EXPECT_TRUE(card.german());
}

TEST_F(Card, DeviceTextsFollowTheConnectedDevices) {
    open(QStringLiteral("medical"));
    EXPECT_FALSE(card.hasDevices());
    EXPECT_EQ(card.deviceHint(), QString());
    plugFootSwitch();
    EXPECT_TRUE(card.hasDevices());
    EXPECT_EQ(card.deviceHint(), QString()); // a foot switch has no record button
    EXPECT_EQ(card.keyRows().size(), 2);
    plugSpeechMike();
    EXPECT_EQ(card.keyRows().size(), 8);
    EXPECT_TRUE(card.deviceHint().startsWith(
        QStringLiteral("Oder halten Sie die Aufnahmetaste Ihres SpeechMike Premium")));
    EXPECT_TRUE(card.deviceHint().endsWith(QStringLiteral(".")));
    settings.setQuickTriggers({});
    EXPECT_EQ(card.assistantHint(),
              QStringLiteral("Markieren Sie einen Text und sagen Sie „hey voice, kürze das“. "
                             "Dann überarbeitet der Assistent die Stelle."));
}

TEST_F(Card, VocabularyMessages) {
    dictionary.addWords({QStringLiteral("Korvik")});
    open(QStringLiteral("medical"));
    struct Case {
        QString input;
        QString status;
        QString remaining;
    };
    const QString tooLong = QStringLiteral("Bitte einzelne Wörter oder kurze Begriffe – keine Sätze.");
    const QString empty = QStringLiteral("Bitte einen Begriff eingeben.");
    const Case cases[] = {
        {QString(35, u'a'), QStringLiteral("Gespeichert: ") + QString(35, u'a'), QString()},
        {QString(36, u'b'), tooLong, QString(36, u'b')},
        {QStringLiteral("eins zwei drei vier"), tooLong, QStringLiteral("eins zwei drei vier")},
        {QStringLiteral("KORVIK"), QStringLiteral("Schon im Wörterbuch."), QStringLiteral("KORVIK")},
        {QStringLiteral(" , "), empty, QStringLiteral(" , ")},
        {QStringLiteral("   "), empty, QStringLiteral("   ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        card.setNameInput(c.input);
        card.saveNames();
        EXPECT_EQ(card.nameStatus(), c.status);
        EXPECT_EQ(card.nameInput(), c.remaining);
    }
    EXPECT_TRUE([&] {
        card.setNameInput(QStringLiteral(" , "));
        return card.canSaveNames();
    }());
    card.setNameInput(QStringLiteral(" \t "));
    EXPECT_FALSE(card.canSaveNames());

    // A success clears the error and lists every word added on this card; rejected terms of the
    // same input, and a repeat within it, go silently.
    card.setNameInput(QStringLiteral("Praxis Lenz, Dr. Ada Berg,Praxis Lenz, eins zwei drei vier"));
    card.saveNames();
    EXPECT_EQ(card.nameStatus(), QStringLiteral("Gespeichert: ") + QString(35, u'a') +
                                     QStringLiteral(", Praxis Lenz, Dr. Ada Berg"));
    EXPECT_EQ(card.nameInput(), QString());
    settings.setAutoDictionaryLearning(false);
    EXPECT_FALSE(card.learningHintShown());
}

// The main window's slot for the card: whoever opens a card there hears of its way out and takes
// it down; each card it opens starts afresh.
TEST_F(Card, TheSlotOpensAFreshCardAndReportsItsWayOut) {
    ModuleSetupPresenter presenter(std::move(ownedCard));
    ModuleSetupCardModel& shown = *presenter.card();
    int closed = 0;
    QObject::connect(&presenter, &ModuleSetupPresenter::cardClosed, [&] { ++closed; });
    presenter.show(QStringLiteral("dental"), false); // no such module
    EXPECT_FALSE(presenter.shown());
    presenter.show(QStringLiteral("legal"), false);
    ASSERT_TRUE(presenter.shown());
    EXPECT_EQ(shown.slug(), QStringLiteral("legal"));
    EXPECT_EQ(shown.currentPage(), Page::place);
    const int first = presenter.presentation();
    shown.continuePressed();
    ASSERT_EQ(shown.currentPage(), Page::punctuation);

    // The way out is reported; the card stays up until it is taken down.
    shown.close();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(presenter.shown());
    presenter.hide();
    EXPECT_FALSE(presenter.shown());
    EXPECT_FALSE(practiceSlug) << "the practice ends with the card";
    shown.close();
    EXPECT_EQ(closed, 1) << "a card taken down has no way out";

    presenter.show(QStringLiteral("medical"), true);
    EXPECT_EQ(shown.slug(), QStringLiteral("medical"));
    EXPECT_EQ(shown.currentPage(), Page::welcome);
    EXPECT_GT(presenter.presentation(), first);
}

TEST_F(Card, ModulePageGroupsFollowTheStores) {
    ModuleSettingsModel& page = *views.model(QStringLiteral("medical"));
    ModuleSettingsModel& legal = *views.model(QStringLiteral("legal"));
    EXPECT_EQ(page.title(), QStringLiteral("Medizin"));
    EXPECT_TRUE(page.showsContextRow());
    EXPECT_FALSE(legal.showsContextRow()); // one context
    EXPECT_TRUE(page.showsRecognizedApps());
    EXPECT_FALSE(legal.showsRecognizedApps());
    EXPECT_EQ(page.modeFootnote(), ContentModule::find(QStringLiteral("medical"))->copy.adaptiveFootnote);
    settings.setModuleMode(ModuleModeVertical{QStringLiteral("medical")});
    EXPECT_EQ(page.modeFootnote(), ContentModule::find(QStringLiteral("medical"))->copy.verticalFootnote);
    settings.setModuleMode(ModuleModeVertical{QStringLiteral("legal")});
    EXPECT_EQ(page.modeFootnote(), ContentModule::find(QStringLiteral("medical"))->copy.adaptiveFootnote);

    settings.setTesterUIActive(true);
    settings.setAppContextDetection(false);
    EXPECT_TRUE(page.detectionNoticeShown());
    settings.setTesterUIActive(false);
    EXPECT_FALSE(page.detectionNoticeShown());

    EXPECT_FALSE(page.devicesConnected());
    EXPECT_EQ(page.deviceLabel(), QStringLiteral("SpeechMike"));
    plugSpeechMike();
    EXPECT_TRUE(page.devicesConnected());
    EXPECT_EQ(page.deviceLabel(), QStringLiteral("SpeechMike Premium"));
    EXPECT_EQ(page.keyRows().size(), 6);

    // "Einrichtung starten" twice: two requests without the welcome page.
    page.startSetup();
    const auto first = router.moduleSetupRequest();
    page.startSetup();
    ASSERT_TRUE(first && router.moduleSetupRequest());
    EXPECT_FALSE(first->withWelcome);
    EXPECT_NE(first->id, router.moduleSetupRequest()->id);
}

TEST_F(Card, FieldShortcutsStoreTheEmptyShortcutWhenClearedAndCheckTheOtherTwo) {
    FieldShortcutFieldModel& anchor = *views.model(QStringLiteral("medical"))->anchorShortcut();
    DictationShortcut fn;
    fn.isFnKey = true;
    fn.display = QStringLiteral("fn");
    anchor.setShortcut(fn);
    EXPECT_TRUE(anchor.hasShortcut()); // the Fn key alone counts
    anchor.clear();
    EXPECT_FALSE(anchor.hasShortcut());
    EXPECT_EQ(settings.anchorShortcut(), DictationShortcut{});
    const auto entries = anchor.conflicts();
    EXPECT_EQ(entries.size(), settings.commandShortcutEntries().size() + 2);
    EXPECT_EQ(entries.back().second, DictationShortcut::Slot::field);
}

TEST(MicrophoneCheck, CaptureInputByMode) {
    const DictationDeviceProduct mic{0x0911, QStringLiteral("SpeechMike Premium"), true};
    const std::vector<AudioInputDevice> inputs{
        {1, QStringLiteral("uid-mic"), QStringLiteral("SpeechMike Premium"), false, false},
        {2, QStringLiteral("uid-built-in"), QStringLiteral("Eingebautes Mikrofon"), true, false}};
    const QString micUID = QStringLiteral("uid-mic");
    const QString other = QStringLiteral("uid-built-in");
    EXPECT_TRUE(
        dictationMicIsCaptureInput(AudioInputMode::priorityList, std::nullopt, std::nullopt, {mic}, inputs));
    EXPECT_TRUE(
        dictationMicIsCaptureInput(AudioInputMode::systemDefault, micUID, std::nullopt, {mic}, inputs));
    EXPECT_FALSE(dictationMicIsCaptureInput(AudioInputMode::systemDefault, other, micUID, {mic}, inputs));
    EXPECT_FALSE(
        dictationMicIsCaptureInput(AudioInputMode::systemDefault, std::nullopt, std::nullopt, {mic}, inputs));
    EXPECT_TRUE(dictationMicIsCaptureInput(AudioInputMode::specificDevice, other, micUID, {mic}, inputs));
    EXPECT_FALSE(
        dictationMicIsCaptureInput(AudioInputMode::specificDevice, micUID, std::nullopt, {mic}, inputs));
}

} // namespace zv::test
