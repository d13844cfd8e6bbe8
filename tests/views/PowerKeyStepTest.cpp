// The dictation key page: the prompts for Fn and for key combinations, the Fn conflict with the
// system's dictation (never seen where the platform keeps no such setting), the key test through
// the windows' own key source (the Menu key is Fn), device presses and the one-time warm-up.

#include "OnboardingStepFixture.h"
#include "views/onboarding/PowerKeyStepModel.h"

namespace zv::test {

namespace detail_PowerKeyStepTest {
constexpr std::uint8_t kMenu = 135, kControlL = 37, kK = 45;
} // namespace detail_PowerKeyStepTest

TEST(PowerKeyRules, PromptsAndFnConflicts) {
    const QString fnPrompt = QStringLiteral("Drücke die Menütaste unten rechts.");
    const QString chordPrompt = QStringLiteral("Drücke einmal deine Tastenkombination.");
    struct PromptCase {
        const char* name;
        DictationShortcut shortcut;
        QString expected;
    };
    const PromptCase prompts[] = {
        {"Fn alone", {std::nullopt, 0, true, QStringLiteral("Fn")}, fnPrompt},
        {"Fn with its own flag",
         {std::nullopt, ModifierFlag::function, true, QStringLiteral("Fn")},
         fnPrompt},
        {"Fn and Shift",
         {std::nullopt, ModifierFlag::function | ModifierFlag::shift, true, QStringLiteral("Fn⇧")},
         chordPrompt},
        {"a chord", {quint16(40), ModifierFlag::control, false, QStringLiteral("⌃K")}, chordPrompt},
    };
    for (const PromptCase& c : prompts)
        EXPECT_EQ(PowerKeyRules::prompt(c.shortcut), c.expected) << c.name;

    struct ConflictCase {
        std::optional<FnDictationPreferences> preferences;
        bool expected;
    };
    const ConflictCase conflicts[] = {
        {FnDictationPreferences{3, 0}, true},
        {FnDictationPreferences{0, 1}, true},
        {FnDictationPreferences{0, 0}, false},
        {FnDictationPreferences{2, 2}, false},
        {std::nullopt, false}, // no such setting on this platform
    };
    for (const ConflictCase& c : conflicts)
        EXPECT_EQ(PowerKeyRules::fnConflict(c.preferences), c.expected);
}

class PowerKeyStep : public OnboardingStepFixture {
protected:
    PowerKeyStepModel& page() {
        if (!model) {
            model = std::make_unique<PowerKeyStepModel>();
            model->setServices(services.get());
            model->appear();
        }
        return *model;
    }
    std::unique_ptr<PowerKeyStepModel> model;
};

TEST_F(PowerKeyStep, TheMenuKeyTestsFnAndAReleaseLeavesItUnlocked) {
    using namespace detail_PowerKeyStepTest;
    EXPECT_EQ(page().prompt(), QStringLiteral("Drücke die Menütaste unten rechts."));
    EXPECT_FALSE(page().keyDetected());
    keys.handleKey(kMenu, true, false, 0);
    EXPECT_TRUE(page().keyHeld());
    EXPECT_TRUE(page().keyDetected());
    keys.handleKey(kMenu, false, false, 0);
    EXPECT_FALSE(page().keyHeld());
    EXPECT_TRUE(page().keyDetected());

    // Leaving while the key is down reports a release.
    keys.handleKey(kMenu, true, false, 0);
    page().disappear();
    EXPECT_FALSE(page().keyHeld());
    keys.handleKey(kMenu, false, false, 0);
}

TEST_F(PowerKeyStep, ANewKeyLocksAgainAndOnlyThatKeyUnlocks) {
    using namespace detail_PowerKeyStepTest;
    page();
    keys.handleKey(kMenu, true, false, 0);
    keys.handleKey(kMenu, false, false, 0);
    ASSERT_TRUE(page().keyDetected());

    // Recording the same key again changes nothing.
    settings->setPrimaryShortcut(settings->primaryShortcut());
    EXPECT_TRUE(page().keyDetected());

    const DictationShortcut chord{quint16(40), ModifierFlag::control, false, QStringLiteral("⌃K")};
    settings->setPrimaryShortcut(chord);
    EXPECT_FALSE(page().keyDetected());
    EXPECT_EQ(page().prompt(), QStringLiteral("Drücke einmal deine Tastenkombination."));
    keys.handleKey(kMenu, true, false, 0);
    keys.handleKey(kMenu, false, false, 0);
    EXPECT_FALSE(page().keyDetected());
    keys.handleKey(kControlL, true, false, 0);
    const bool consumed = keys.handleKey(kK, true, false, 0x4);
    EXPECT_TRUE(consumed);
    EXPECT_TRUE(page().keyHeld());
    EXPECT_TRUE(page().keyDetected());
    keys.handleKey(kK, false, false, 0x4);
    keys.handleKey(kControlL, false, false, 0x4);
    EXPECT_FALSE(page().keyHeld());
}

TEST_F(PowerKeyStep, ADeviceRecordPressUnlocksWithoutPressingTheCaps) {
    EXPECT_EQ(page().deviceLine(), QString());
    first->connect(speechMike(), QStringLiteral("SpeechMike Premium Air"));
    settle();
    EXPECT_EQ(page().deviceLine(),
              QStringLiteral("Oder drück die Record-Taste deines SpeechMike Premium Air."));
    first->intents().press(DictationDeviceAction::record);
    EXPECT_TRUE(page().keyDetected());
    EXPECT_FALSE(page().keyHeld());

    // A foot switch has no microphone: no line for it.
    first->connect({0x0911, QStringLiteral("Foot Control"), false, DictationDeviceClass::foot},
                   QStringLiteral("Fußschalter"));
    settle();
    EXPECT_EQ(page().deviceLine(), QString());
}

TEST_F(PowerKeyStep, TheFnNoticeFollowsTheSystemSettingAndItsLinkFreesTheKey) {
    fn.preferences = FnDictationPreferences{3, 0};
    EXPECT_TRUE(page().fnConflict());
    page().handleNoticeLink(QStringLiteral("other"));
    EXPECT_EQ(fn.freed, 0);
    page().handleNoticeLink(QStringLiteral("free-fn"));
    EXPECT_EQ(fn.freed, 1);
    EXPECT_FALSE(page().fnConflict());
    // Changed in the system settings while away: re-read when the app is active again.
    fn.preferences = FnDictationPreferences{0, 1};
    services->noteApplicationActivated();
    EXPECT_TRUE(page().fnConflict());
}

TEST_F(PowerKeyStep, TheAudioIsWarmedUpOncePerRun) {
    page();
    settle();
    EXPECT_TRUE(controller->audioWarmed());
    EXPECT_EQ(audio.warmUps, 1);
    EXPECT_EQ(reads(), 1); // the device list, read once in the background
    PowerKeyStepModel again;
    again.setServices(services.get());
    again.appear();
    settle();
    EXPECT_EQ(audio.warmUps, 1);
    EXPECT_EQ(reads(), 1);
}

} // namespace zv::test
