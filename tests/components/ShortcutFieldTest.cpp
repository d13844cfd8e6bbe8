// The shortcut fields: conflicts against the other shortcuts, status texts, sizes, and the main
// fields bound to the settings.

#include "app/Application.h"
#include "components/MainShortcutFieldModel.h"
#include "components/WindowKeyTap.h"
#include "stores/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ShortcutFieldTest {

class ShortcutFields : public ::testing::Test {
protected:
    static constexpr std::uint8_t kMenu = 135, kSpace = 65, kControlL = 37, kK = 45, kA = 38;

    void SetUp() override {
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
        fields = std::make_unique<MainShortcutFields>(app->settings(), &tap);
    }
    void TearDown() override {
        fields.reset();
        app->stop();
    }
    void press(std::uint8_t key) {
        tap.handleKey(key, true, false, 0);
        tap.handleKey(key, false, false, 0);
    }

    WindowKeyTap tap;
    std::unique_ptr<Application> app;
    std::unique_ptr<MainShortcutFields> fields;
};

} // namespace detail_ShortcutFieldTest

using detail_ShortcutFieldTest::ShortcutFields;
using Conflict = DictationShortcut::Conflict;
using Slot = DictationShortcut::Slot;

TEST_F(ShortcutFields, TheDefaultsDoNotCollide) {
    for (MainShortcutFieldModel* field : {fields->dictation(), fields->assistant(), fields->translation()}) {
        ASSERT_TRUE(field->shortcut());
        EXPECT_EQ(field->recorder()->conflictFor(*field->shortcut()), std::nullopt)
            << field->shortcut()->display.toStdString();
    }
}

TEST_F(ShortcutFields, FnForTheAssistantIsTakenAndShownThenRestsAfterThreeSeconds) {
    SettingsStore& settings = app->settings();
    const DictationShortcut before = settings.assistantShortcut();
    HotkeyRecorderModel* recorder = fields->assistant()->recorder();
    recorder->beginRecording();
    EXPECT_EQ(recorder->statusText(), QStringLiteral("Taste drücken … (Esc bricht ab)"));
    press(kMenu);
    EXPECT_EQ(recorder->statusText(), QStringLiteral("Bereits anders belegt: Menü"));
    EXPECT_TRUE(recorder->statusIsRejection());
    EXPECT_EQ(settings.assistantShortcut(), before);
    scheduler().advance(HotkeyCaptureController::kRejectionShown);
    EXPECT_FALSE(recorder->controller()->isRecording());

    // A valid chord is stored.
    recorder->beginRecording();
    constexpr unsigned kControlMask = 0x4;
    tap.handleKey(kControlL, true, false, 0);
    tap.handleKey(kK, true, false, kControlMask);
    tap.handleKey(kK, false, false, kControlMask);
    tap.handleKey(kControlL, false, false, kControlMask);
    EXPECT_EQ(settings.assistantShortcut().display, QStringLiteral("⌃K"));
    EXPECT_FALSE(recorder->controller()->isRecording());
}

TEST_F(ShortcutFields, StatusTextsFollowTheRejection) {
    HotkeyRecorderModel* recorder = fields->translation()->recorder();
    recorder->beginRecording();
    press(kA);
    EXPECT_EQ(recorder->statusText(), QStringLiteral("Dieser Shortcut ist nicht erlaubt: A"));
    TapEvent sideless{.type = TapEvent::Type::flagsChanged, .keyCode = 54, .flags = 0x100000};
    recorder->controller()->handle(sideless);
    EXPECT_EQ(recorder->statusText(), QStringLiteral("Tastatur meldet die Seite nicht: Super rechts"));
}

TEST_F(ShortcutFields, ClearingStoresTheEmptyShortcutAndTheSecondaryCountsForTestersOnly) {
    SettingsStore& settings = app->settings();
    fields->dictation()->clear();
    EXPECT_EQ(settings.primaryShortcut(), DictationShortcut{});
    EXPECT_FALSE(fields->dictation()->hasShortcut());
    EXPECT_TRUE(fields->dictation()->shortcutMap().isEmpty());

    const DictationShortcut ctrlK{40, 0x40000, false, QStringLiteral("⌃K")};
    settings.setSecondaryShortcut(ctrlK);
    settings.setTesterUIActive(false);
    EXPECT_EQ(fields->assistant()->recorder()->conflictFor(ctrlK), std::nullopt);
    settings.setTesterUIActive(true);
    EXPECT_EQ(fields->assistant()->recorder()->conflictFor(ctrlK), Conflict::duplicate);
}

TEST(ShortcutFieldRules, ADuplicateWinsOverAnOverlapAndEmptyEntriesNeverCollide) {
    const DictationShortcut fn{std::nullopt, 0, true, QStringLiteral("Fn")};
    const DictationShortcut fnShift{std::nullopt, 0x820000, true, QStringLiteral("fn⇧")};
    const DictationShortcut empty;
    EXPECT_EQ(HotkeyRecorderModel::conflictAmong(fnShift, Slot::dictation,
                                                 {{std::nullopt, Slot::agent}, {empty, Slot::agent}}),
              std::nullopt);
    const auto overlap = fnShift.conflict(fn, Slot::agent, Slot::dictation);
    if (overlap == Conflict::fnOverlap) {
        EXPECT_EQ(HotkeyRecorderModel::conflictAmong(
                      fnShift, Slot::agent, {{fn, Slot::dictation}, {fnShift, Slot::quickDictionary}}),
                  Conflict::duplicate);
        EXPECT_EQ(HotkeyRecorderModel::conflictAmong(fnShift, Slot::agent, {{fn, Slot::dictation}}),
                  Conflict::fnOverlap);
    }
    // Sizes: 300 with an action label, 136 compact at rest, else 180; warm 32/9, neutral 39/14.
    EXPECT_EQ(HotkeyRecorderModel::fieldWidth(true, true, false), 300);
    EXPECT_EQ(HotkeyRecorderModel::fieldWidth(true, false, true), 300);
    EXPECT_EQ(HotkeyRecorderModel::fieldWidth(false, true, false), 136);
    EXPECT_EQ(HotkeyRecorderModel::fieldWidth(false, true, true), 180);
    EXPECT_EQ(HotkeyRecorderModel::fieldHeight(false), 32);
    EXPECT_EQ(HotkeyRecorderModel::cornerRadius(true), 14);
}

} // namespace zv::test
