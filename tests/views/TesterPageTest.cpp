// The tester page's model: its switches over the settings store, the summary of the settings that
// differ from their defaults, the tools and the manual update check's status line.

#include "components/MainShortcutFieldModel.h"
#include "components/SettingMarks.h"
#include "foundation/UserDefaults.h"
#include "models/DictationCommand.h"
#include "platform/loginitems/sim/SimLoginItem.h"
#include "platform/updates/sim/SimSoftwareUpdater.h"
#include "shell/UpdaterController.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "support/HandsFreeProbeFakes.h"
#include "support/TestEnvironment.h"
#include "support/UpdateGateFakes.h"
#include "views/settings/TesterPageModel.h"

#include <gtest/gtest.h>

namespace zv::test {

class TesterPageTest : public ::testing::Test {
protected:
    TesterPageTest() { loginItem.enabled = true; } // start at login is on by default
    UserDefaults defaults{makeTempDir() + QStringLiteral("/d.plist")};
    SettingsStore settings{defaults};
    sim::SimLoginItem loginItem;
    SettingMarks marks{settings, loginItem};
    sim::SimSoftwareUpdater machinery;
    SettableUpdateGates gates;
    UpdaterController updater{machinery, gates, UpdateConfig{}, 100};
    int diagnostics = 0;
    NoHandsFreeProbes probes;
    TesterPageModel model{settings, marks, loginItem, &updater, nullptr, probes};
    QMetaObject::Connection counting =
        QObject::connect(&model, &TesterPageModel::diagnosticsRequested, [this] { ++diagnostics; });
};

TEST_F(TesterPageTest, SummaryCountsTheSettingsThatDifferFromTheirDefaults) {
    EXPECT_EQ(model.summaryText(), QStringLiteral("Alle Einstellungen stehen auf dem Standard."));
    EXPECT_TRUE(model.summaryLines().isEmpty());

    int changes = 0;
    QObject::connect(&model, &TesterPageModel::changed, [&] { ++changes; });
    model.setFlag(QStringLiteral("testerShadowCompare"), true);
    EXPECT_GT(changes, 0) << "the page follows every change of the store";
    EXPECT_EQ(model.summaryText(), QStringLiteral("1 Einstellung weicht vom Standard ab."));
    EXPECT_EQ(model.summaryLines(), QStringList{QStringLiteral("Vergleichs-Transkript · Tester · intern")});

    model.setFlag(QStringLiteral("liveTextPreview"), false);
    EXPECT_EQ(model.summaryText(), QStringLiteral("2 Einstellungen weichen vom Standard ab."));
    EXPECT_EQ(model.deviationCount(), 2);
}

TEST_F(TesterPageTest, ControlsWriteTheStoreUnderTheirKeys) {
    model.setFlag(QStringLiteral("lowercaseOutput"), true);
    EXPECT_TRUE(model.flag(QStringLiteral("lowercaseOutput")));
    EXPECT_EQ(defaults.value(QStringLiteral("settings.lowercaseOutput")), QVariant(true));

    // Only the page's own switches: no other property of the store is reachable by name.
    model.setFlag(QStringLiteral("testerEntitled"), true);
    EXPECT_FALSE(settings.testerEntitled());
    EXPECT_FALSE(model.flag(QStringLiteral("objectName")));

    model.setSttEngine(QStringLiteral("2"));
    EXPECT_EQ(defaults.value(SettingsKey::testerSttEngine), QVariant(QStringLiteral("2")));
    model.setSttEngine(QString());
    EXPECT_EQ(defaults.value(SettingsKey::testerSttEngine), QVariant(QString()));
    model.setSttEngine(QStringLiteral("9"));
    EXPECT_EQ(model.sttEngine(), QString());

    model.setTriggerMode(QStringLiteral("hold"));
    EXPECT_EQ(model.triggerMode(), QStringLiteral("hold"));
    model.setTriggerMode(QStringLiteral("HOLD"));
    EXPECT_EQ(model.triggerMode(), QStringLiteral("hold"));
}

TEST_F(TesterPageTest, NormalUserViewIsStoredAndKeepsTheTesterValues) {
    model.setFlag(QStringLiteral("testerShadowCompare"), true);
    model.setFlag(QStringLiteral("testerViewAsUser"), true);
    EXPECT_TRUE(model.testerViewAsUser());
    EXPECT_EQ(defaults.value(SettingsKey::testerViewAsUser), QVariant(true));
    EXPECT_EQ(defaults.value(QStringLiteral("settings.testerShadowCompare")), QVariant(true));
}

TEST_F(TesterPageTest, ToolsResetTheOnboardingAndSendDiagnostics) {
    defaults.setBool(SettingsKey::hasCompletedOnboarding, true);
    defaults.setInteger(SettingsKey::onboardingStep, 3);
    model.setFlag(QStringLiteral("historyFullText"), false);
    model.resetOnboarding();
    EXPECT_FALSE(defaults.contains(SettingsKey::hasCompletedOnboarding));
    EXPECT_FALSE(defaults.contains(SettingsKey::onboardingStep));
    EXPECT_FALSE(settings.historyFullText()) << "other settings stay";

    model.sendDiagnostics();
    EXPECT_EQ(diagnostics, 1);
}

TEST_F(TesterPageTest, UpdateStatusLineFollowsTheManualCheck) {
    EXPECT_EQ(model.updateStatus(), QString());
    model.checkForUpdates(); // the updater was never started, and this build has no update feed
    EXPECT_FALSE(model.updateChecking());
    EXPECT_EQ(model.updateStatus(), QStringLiteral("Dieser Build aktualisiert sich nicht selbst."));
    scheduler().advance(std::chrono::seconds(5));
    EXPECT_EQ(model.updateStatus(), QString());

    updater.start();
    scheduler().settle();
    model.checkForUpdates();
    EXPECT_TRUE(model.updateChecking());
    EXPECT_EQ(model.updateStatus(), QStringLiteral("Suche nach Updates …"));
}

TEST_F(TesterPageTest, SecondShortcutIsOptionalAndChecksTheOtherKeys) {
    MainShortcutFields fields(settings);
    MainShortcutFieldModel& second = *fields.secondary();
    EXPECT_FALSE(second.hasShortcut());
    DictationShortcut key;
    key.keyCode = 38;
    key.display = QStringLiteral("J");
    second.setShortcut(key);
    EXPECT_EQ(settings.secondaryShortcut(), key);
    EXPECT_TRUE(defaults.contains(SettingsKey::secondaryShortcut));
    second.clear();
    EXPECT_EQ(settings.secondaryShortcut(), std::nullopt);
    EXPECT_FALSE(defaults.contains(SettingsKey::secondaryShortcut)) << "clearing stores none";

    std::vector<DictationShortcut::Slot> slots;
    for (const ShortcutEntry& entry : second.otherShortcuts())
        slots.push_back(entry.second);
    using Slot = DictationShortcut::Slot;
    const std::vector<Slot> expected{Slot::dictation,   Slot::quickDictionary, Slot::assistant, Slot::agent,
                                     Slot::translation, Slot::field,           Slot::field,     Slot::field};
    EXPECT_EQ(slots, expected);
}

TEST_F(TesterPageTest, CommandSwitchesStoreTheSwitchedOffIdentifiers) {
    QSet<QString> all;
    for (const DictationCommandSpec& command : DictationCommandSpec::all())
        all.insert(command.id);
    ASSERT_EQ(all.size(), 39);

    const QVariantList groups = TesterPageModel::commandGroups();
    QStringList headings;
    int rows = 0;
    for (const QVariant& group : groups) {
        headings << group.toMap().value(QStringLiteral("heading")).toString();
        rows += int(group.toMap().value(QStringLiteral("commands")).toList().size());
    }
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Satzzeichen"), QStringLiteral("Striche"),
                                     QStringLiteral("Klammern & Anführung"), QStringLiteral("Symbole"),
                                     QStringLiteral("Umbruch & Leerraum")}));
    EXPECT_EQ(rows, 39);

    // A stored identifier of no command shows no row; both buttons replace the whole set.
    settings.setDisabledCommands({QStringLiteral("no-such-command")});
    model.disableAllCommands();
    EXPECT_EQ(settings.disabledCommands(), all);
    EXPECT_EQ(defaults.value(QStringLiteral("settings.disabledCommands")).toStringList().size(), 39);
    for (const QString& id : all)
        EXPECT_FALSE(model.commandEnabled(id)) << id.toStdString();
    model.enableAllCommands();
    EXPECT_TRUE(settings.disabledCommands().isEmpty());
    EXPECT_EQ(defaults.value(QStringLiteral("settings.disabledCommands")).toStringList(), QStringList{});

    const QString first = DictationCommandSpec::all().front().id;
    model.setCommandEnabled(first, false);
    EXPECT_EQ(settings.disabledCommands(), QSet<QString>{first});
    model.setCommandEnabled(first, true);
    EXPECT_TRUE(settings.disabledCommands().isEmpty()) << "off and on again leaves the set as it was";
}

TEST_F(TesterPageTest, CalibrationControlsWriteTheirSettingsAndKeepHiddenValues) {
    EXPECT_TRUE(model.fillerWords().isEmpty()) << "a fresh installation has no filler words";
    model.setFlag(QStringLiteral("removeFillerWords"), true);
    model.setFillerWords({QStringLiteral("äh"), QStringLiteral("ähm")});
    model.setFlag(QStringLiteral("removeFillerWords"), false);
    EXPECT_EQ(model.fillerWords(), (QStringList{QStringLiteral("äh"), QStringLiteral("ähm")}))
        << "the list is hidden, not dropped";
    EXPECT_EQ(defaults.value(QStringLiteral("settings.fillerWords")).toStringList().size(), 2);

    EXPECT_EQ(model.statusLabelMode(), QStringLiteral("delayed"));
    model.setStatusLabelDelay(1.25);
    model.setStatusLabelMode(QStringLiteral("hidden"));
    EXPECT_EQ(defaults.value(QStringLiteral("settings.statusLabelMode")), QVariant(QStringLiteral("hidden")));
    model.setStatusLabelMode(QStringLiteral("delayed"));
    EXPECT_DOUBLE_EQ(model.statusLabelDelay(), 1.25) << "the threshold comes back as stored";
    model.setStatusLabelMode(QStringLiteral("sometimes"));
    EXPECT_EQ(model.statusLabelMode(), QStringLiteral("delayed"));

    EXPECT_TRUE(model.flag(QStringLiteral("restoreClipboardAfterPaste")));
    EXPECT_DOUBLE_EQ(model.clipboardRestoreDelay(), 0.5);
    model.setClipboardRestoreDelay(5.0);
    EXPECT_DOUBLE_EQ(model.clipboardRestoreDelay(), 2.0) << "the slider's range";
    model.setFlag(QStringLiteral("horizontalCloseCollapse"), true);
    EXPECT_EQ(defaults.value(QStringLiteral("settings.horizontalCloseCollapse")), QVariant(true));
}

} // namespace zv::test
