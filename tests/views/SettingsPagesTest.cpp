// The settings layer's categories and sidebar, and the models of its pages: start and
// visibility, privacy with the retention decision and the permissions, the general page and the
// audio input page with its priority list.

#include "audio/AudioInputDevices.h"
#include "components/Appearance.h"
#include "foundation/UserDefaults.h"
#include "models/RetentionOrder.h"
#include "platform/loginitems/sim/SimLoginItem.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "support/InputDeviceFakes.h"
#include "support/PermissionFakes.h"
#include "support/SettingsLayerFakes.h"
#include "support/TestEnvironment.h"
#include "views/settings/AudioInputPageModel.h"
#include "views/settings/GeneralPageModel.h"
#include "views/settings/PrivacyPageModel.h"
#include "views/settings/SettingsLayerModel.h"
#include "views/settings/StartVisibilityModel.h"

#include <gtest/gtest.h>

#include <mutex>

namespace zv::test {

namespace detail_SettingsPagesTest {

QStringList rowTitles(const QVariantList& rows) {
    QStringList titles;
    for (const QVariant& row : rows)
        titles.push_back(row.toMap().value(QStringLiteral("title")).toString());
    return titles;
}

QStringList activeRows(const QVariantList& rows) {
    QStringList ids;
    for (const QVariant& row : rows) {
        if (row.toMap().value(QStringLiteral("active")).toBool())
            ids.push_back(row.toMap().value(QStringLiteral("id")).toString());
    }
    return ids;
}

AudioInputDevice device(std::uint32_t id, const char* uid, const char* name, bool builtIn = false) {
    return AudioInputDevice{id, QString::fromUtf8(uid), QString::fromUtf8(name), builtIn, false};
}

} // namespace detail_SettingsPagesTest

using namespace detail_SettingsPagesTest;

class SettingsPagesTest : public ::testing::Test {
protected:
    UserDefaults defaults{makeTempDir() + QStringLiteral("/d.plist")};
    SettingsStore settings{defaults};
    AppRouter router;
    ConfirmCenter confirm;
};

TEST(SettingsCategory, IdentifiersTitlesAndIconsAreStable) {
    using Kind = SettingsCategory::Kind;
    const struct {
        Kind kind;
        const char* id;
        const char* title;
        const char* icon;
    } cases[] = {{Kind::allgemein, "allgemein", "Allgemein", "zv-faders"},
                 {Kind::audioEingang, "audioEingang", "Audio-Eingang", "zv-mic"},
                 {Kind::startSichtbarkeit, "startSichtbarkeit", "Start & Sichtbarkeit", "zv-window"},
                 {Kind::datenschutzBackup, "datenschutzBackup", "Daten & Privatsphäre", "zv-lock"},
                 {Kind::agentModus, "agentModus", "Agent-Modus", "zv-chats"},
                 {Kind::tester, "tester", "Tester · intern", "zv-flask"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(categoryId({c.kind, {}}), QString::fromUtf8(c.id));
        EXPECT_EQ(categoryFromId(QString::fromUtf8(c.id)), (SettingsCategory{c.kind, {}}));
        EXPECT_EQ(categoryTitle(c.kind), QString::fromUtf8(c.title));
        EXPECT_EQ(categoryIcon(c.kind), QString::fromUtf8(c.icon));
    }
    EXPECT_EQ(categoryId({Kind::module, QStringLiteral("medical")}), QStringLiteral("module:medical"));
    EXPECT_EQ(categoryFromId(QStringLiteral("module:legal")),
              (SettingsCategory{Kind::module, QStringLiteral("legal")}));
    EXPECT_FALSE(categoryFromId(QStringLiteral("Allgemein")));
    EXPECT_TRUE(categoryTitle(Kind::module).isEmpty());
    EXPECT_NEAR(settingsSidebarBottomInset(), 47.2, 1e-9);
}

TEST_F(SettingsPagesTest, SidebarListsCategoriesModulesAndTheTesterEntryOnlyWhenEntitled) {
    CountingSettingsLayerActions actions;
    SettingsLayerModel layer(router, settings, actions);
    router.openSettings(SettingsCategory{});
    EXPECT_EQ(rowTitles(layer.rows()),
              (QStringList{QStringLiteral("Allgemein"), QStringLiteral("Start & Sichtbarkeit"),
                           QStringLiteral("Audio-Eingang"), QStringLiteral("Daten & Privatsphäre"),
                           QStringLiteral("Agent-Modus"), QStringLiteral("Medizin"),
                           QStringLiteral("Recht & Kanzlei")}));
    EXPECT_EQ(activeRows(layer.rows()), QStringList{QStringLiteral("allgemein")});

    // A tester request without the entitlement shows the general page, with no active row.
    router.openSettings(SettingsCategory{SettingsCategory::Kind::tester, {}});
    EXPECT_EQ(layer.page(), QStringLiteral("allgemein"));
    EXPECT_TRUE(activeRows(layer.rows()).isEmpty());

    settings.setTesterEntitled(true);
    EXPECT_EQ(rowTitles(layer.rows()).last(), QStringLiteral("Tester · intern"));
    EXPECT_EQ(layer.page(), QStringLiteral("tester"));
    EXPECT_EQ(activeRows(layer.rows()), QStringList{QStringLiteral("tester")});

    // An unknown module shows no page and no active row.
    layer.select(QStringLiteral("module:zahnmedizin"));
    EXPECT_TRUE(layer.page().isEmpty());
    EXPECT_TRUE(activeRows(layer.rows()).isEmpty());
    layer.select(QStringLiteral("module:medical"));
    EXPECT_EQ(layer.page(), QStringLiteral("module"));
    EXPECT_EQ(layer.moduleSlug(), QStringLiteral("medical"));
}

TEST_F(SettingsPagesTest, SidebarChoicesStayInTheLayerAndEveryOpenRequestStartsAgain) {
    CountingSettingsLayerActions actions;
    SettingsLayerModel layer(router, settings, actions);
    router.openSettings(SettingsCategory{SettingsCategory::Kind::startSichtbarkeit, {}});
    EXPECT_EQ(layer.category(), QStringLiteral("startSichtbarkeit"));
    layer.select(QStringLiteral("agentModus"));
    EXPECT_EQ(layer.category(), QStringLiteral("agentModus"));
    EXPECT_EQ(router.settingsCategory(), (SettingsCategory{SettingsCategory::Kind::startSichtbarkeit, {}}));
    // The same request again: the count rose, so the layer shows the requested category again.
    router.openSettings(SettingsCategory{SettingsCategory::Kind::startSichtbarkeit, {}});
    EXPECT_EQ(layer.category(), QStringLiteral("startSichtbarkeit"));
    layer.back();
    EXPECT_FALSE(router.settingsCategory());
}

TEST_F(SettingsPagesTest, FeedbackOpensOnlyWhileTheDictationIsIdle) {
    CountingSettingsLayerActions actions;
    bool& idle = actions.idle;
    int& shown = actions.feedbackShown;
    SettingsLayerModel layer(router, settings, actions);
    layer.sendFeedback();
    EXPECT_EQ(shown, 0);
    idle = true;
    layer.sendFeedback();
    EXPECT_EQ(shown, 1);
    CountingSettingsLayerActions busy;
    SettingsLayerModel whileBusy(router, settings, busy);
    whileBusy.sendFeedback();
    EXPECT_EQ(busy.feedbackShown, 0);
}

TEST_F(SettingsPagesTest, HidingOneIconAlwaysBringsTheOtherBack) {
    sim::SimLoginItem login;
    int applied = 0;
    StartVisibilityModel page(defaults, login, true);
    QObject::connect(&page, &StartVisibilityModel::iconChoiceMade, [&] { ++applied; });
    // Neither key stored: both icons shown.
    EXPECT_FALSE(page.hideDockIcon());
    EXPECT_FALSE(page.hideMenuBarIcon());

    page.setHideMenuBarIcon(true);
    EXPECT_EQ(defaults.boolValue(SettingsKey::menuBarIconVisible), false);
    EXPECT_EQ(defaults.boolValue(SettingsKey::hideDockIcon), false);
    page.setHideDockIcon(true);
    EXPECT_EQ(defaults.boolValue(SettingsKey::hideDockIcon), true);
    EXPECT_EQ(defaults.boolValue(SettingsKey::menuBarIconVisible), true);
    EXPECT_FALSE(page.hideMenuBarIcon());
    page.setHideMenuBarIcon(true);
    EXPECT_FALSE(page.hideDockIcon());
    EXPECT_TRUE(page.hideMenuBarIcon());
    // Switching off changes only its own setting.
    page.setHideMenuBarIcon(false);
    EXPECT_FALSE(page.hideDockIcon());
    EXPECT_FALSE(page.hideMenuBarIcon());
    EXPECT_EQ(applied, 4);
}

TEST_F(SettingsPagesTest, TheLoginSwitchShowsWhatTheLoginItemReadsBack) {
    sim::SimLoginItem login;
    StartVisibilityModel page(defaults, login, true);
    page.setLaunchAtLogin(true);
    EXPECT_TRUE(page.launchAtLogin());
    login.refuses = true;
    int notified = 0;
    QObject::connect(&page, &StartVisibilityModel::launchAtLoginChanged, [&] { ++notified; });
    page.setLaunchAtLogin(false);
    EXPECT_TRUE(page.launchAtLogin());
    EXPECT_EQ(notified, 1); // the switch is told to spring back
    // Removed outside the program: seen at the next activation.
    login.enabled = false;
    page.refresh();
    EXPECT_FALSE(page.launchAtLogin());
}

TEST(RetentionOrder, TheWholeDecisionTable) {
    using R = HistoryRetention;
    using C = RetentionChange;
    const R order[] = {R::unlimited, R::thirtyDays, R::sevenDays, R::oneDay, R::immediate};
    // Rows: from; columns: to, in the same order.
    const C expected[5][5] = {
        {C::none, C::confirmAutoDelete, C::confirmAutoDelete, C::confirmAutoDelete, C::confirmNoLocal},
        {C::write, C::none, C::confirmAutoDelete, C::confirmAutoDelete, C::confirmNoLocal},
        {C::write, C::write, C::none, C::confirmAutoDelete, C::confirmNoLocal},
        {C::write, C::write, C::write, C::none, C::confirmNoLocal},
        {C::write, C::write, C::write, C::write, C::none}};
    for (int from = 0; from < 5; ++from) {
        for (int to = 0; to < 5; ++to)
            EXPECT_EQ(retentionChange(order[from], order[to]), expected[from][to]) << from << " -> " << to;
    }
}

TEST_F(SettingsPagesTest, AStricterRetentionIsStoredOnlyAfterConfirming) {
    PrivacyPageModel page(settings, confirm);
    EXPECT_TRUE(page.showsOwnRetentionNotice());
    ASSERT_EQ(page.retention(), QStringLiteral("unlimited"));

    page.chooseRetention(QStringLiteral("thirtyDays"));
    EXPECT_FALSE(confirm.request()); // decided on the main queue after the pick returned
    scheduler().settle();
    ASSERT_TRUE(confirm.request());
    const ConfirmRequest request = *confirm.request();
    EXPECT_EQ(request.title, QStringLiteral("Auto-Löschung aktivieren?"));
    // No module has a stored choice: their own retention makes the exception apply.
    EXPECT_EQ(request.message,
              QStringLiteral(
                  "Alle Transkripte und Audioaufnahmen auf diesem Gerät, die älter als 30 Tage sind, werden "
                  "gelöscht – ausgenommen Spezialdiktate (z. B. Medizin oder Recht): für sie gilt die "
                  "eigene Aufbewahrung, einstellbar im jeweiligen Modul. Endgültig."));
    ASSERT_EQ(request.actions.size(), 1u);
    EXPECT_EQ(request.actions[0].label, QStringLiteral("Aktivieren"));
    EXPECT_EQ(request.actions[0].role, ConfirmRequest::Action::Role::destructive);
    EXPECT_EQ(request.cancelLabel, QStringLiteral("Abbrechen"));
    EXPECT_EQ(settings.transcriptRetention(), HistoryRetention::unlimited);

    confirm.dismiss(request.id); // "Abbrechen"
    EXPECT_EQ(settings.transcriptRetention(), HistoryRetention::unlimited);

    page.chooseRetention(QStringLiteral("thirtyDays"));
    scheduler().settle();
    confirm.answer(confirm.request()->id, confirm.request()->actions[0].id);
    EXPECT_EQ(settings.transcriptRetention(), HistoryRetention::thirtyDays);

    // Longer keeping is stored at once.
    page.chooseRetention(QStringLiteral("unlimited"));
    scheduler().settle();
    EXPECT_FALSE(confirm.request());
    EXPECT_EQ(settings.transcriptRetention(), HistoryRetention::unlimited);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("settings.transcriptRetention")),
              QStringLiteral("unlimited"));
}

TEST_F(SettingsPagesTest, DialogTextsDropTheExceptionWhenEveryModuleFollowsTheGeneralRetention) {
    PrivacyPageModel page(settings, confirm);
    ModuleRetentionMap all;
    all.insert(QStringLiteral("medical"), RetentionFollowsGeneral{});
    all.insert(QStringLiteral("legal"), RetentionFollowsGeneral{});
    settings.setModuleRetention(all);
    EXPECT_FALSE(moduleRetentionExceptionApplies(settings));
    page.chooseRetention(QStringLiteral("immediate"));
    scheduler().settle();
    ASSERT_TRUE(confirm.request());
    EXPECT_EQ(confirm.request()->title, QStringLiteral("Lokale Speicherung deaktivieren?"));
    EXPECT_EQ(confirm.request()->message,
              QStringLiteral(
                  "Alle Transkripte und Audioaufnahmen auf diesem Gerät werden sofort gelöscht. Neue Diktate "
                  "werden gar nicht erst lokal gespeichert. Endgültig."));
    EXPECT_EQ(confirm.request()->actions[0].label, QStringLiteral("Aktivieren"));
    // The notice under the menu stays.
    EXPECT_TRUE(page.showsOwnRetentionNotice());

    all.insert(QStringLiteral("legal"), RetentionExplicit{HistoryRetention::sevenDays});
    settings.setModuleRetention(all);
    EXPECT_TRUE(moduleRetentionExceptionApplies(settings));
}

TEST_F(SettingsPagesTest, PermissionsFollowThePlatformAndTheMicrophoneRequestIsAskedOnce) {
    RecordingPermissionAccess access;
    MicrophoneAuthorization& mic = access.microphone;
    bool& trusted = access.trusted;
    std::function<void()>& pendingAnswer = access.pendingAnswer;
    int& requests = access.microphoneRequests;
    mic = MicrophoneAuthorization::notDetermined;
    PermissionsModel section(access);
    section.begin();
    EXPECT_EQ(section.micStatus(), 0);
    EXPECT_FALSE(section.micGranted());
    EXPECT_FALSE(section.axGranted());

    section.requestMicrophoneAccess();
    section.requestMicrophoneAccess(); // disabled while the system's dialog is open
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(section.requestingMic());
    mic = MicrophoneAuthorization::authorized;
    pendingAnswer();
    EXPECT_FALSE(section.requestingMic());
    EXPECT_TRUE(section.micGranted());

    // Granted or revoked behind the program's back: seen on the next check.
    trusted = true;
    mic = MicrophoneAuthorization::restricted;
    section.refreshStatus();
    EXPECT_TRUE(section.axGranted());
    EXPECT_EQ(section.micStatus(), 1);
    EXPECT_FALSE(section.micGranted());
}

TEST_F(SettingsPagesTest, QuickDictionaryConflictsIncludeTheSecondaryOnlyWithTheTesterInterface) {
    const auto dictationEntries = [&] {
        int count = 0;
        for (const ShortcutEntry& e : quickDictionaryConflicts(settings))
            count += e.second == DictationShortcut::Slot::dictation && e.first.has_value();
        return count;
    };
    DictationShortcut secondary;
    secondary.keyCode = 49;
    secondary.display = QStringLiteral("⌥Space");
    settings.setSecondaryShortcut(secondary);
    ASSERT_EQ(quickDictionaryConflicts(settings).size(), 8u);
    EXPECT_EQ(dictationEntries(), 1);
    settings.setTesterUIActive(true);
    EXPECT_EQ(dictationEntries(), 2);
}

TEST_F(SettingsPagesTest, GeneralPageWritesTheStoreAndTheAppearance) {
    Appearance appearance(std::shared_ptr<UserDefaults>(&defaults, [](UserDefaults*) {}), nullptr);
    int previews = 0;
    GeneralPageModel page(settings, appearance);
    QObject::connect(&page, &GeneralPageModel::soundPreviewRequested, [&] { ++previews; });
    page.setNotificationPosition(QStringLiteral("bottomCenter"));
    EXPECT_EQ(settings.notificationPosition(), NotificationPosition::bottomCenter);
    page.setSound(QStringLiteral("trommel"));
    EXPECT_EQ(settings.diktatKlang(), DiktatKlang::trommel);
    page.setSound(QStringLiteral("laut")); // no such sound
    EXPECT_EQ(settings.diktatKlang(), DiktatKlang::trommel);
    page.setAppearance(QStringLiteral("dark"));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("appearanceMode")), QStringLiteral("dark"));
    EXPECT_EQ(page.appearance(), QStringLiteral("dark"));
    page.setAppearance(QStringLiteral("system"));
    EXPECT_EQ(page.appearance(), QStringLiteral("system"));

    page.setUiLanguage(settings.uiLanguage() == AppUILanguage::de ? QStringLiteral("en")
                                                                  : QStringLiteral("de"));
    EXPECT_TRUE(settings.uiLanguageNeedsRestart());
    EXPECT_EQ(defaults.boolValue(QStringLiteral("settings.uiLanguageExplicit")), true);
    page.playSoundPreview();
    EXPECT_EQ(previews, 1);
}

TEST(AudioInputRules, LabelsOrderAndTheDefaultInput) {
    const std::vector<AudioInputDevice> devices = builtInFirst(
        {device(2, "usb-1", "Rode"), device(1, "pci-1", "Mikrofon", true), device(3, "usb-2", "Rode")});
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].uid, QStringLiteral("pci-1"));
    EXPECT_EQ(devices[1].uid, QStringLiteral("usb-1"));
    EXPECT_EQ(currentDefaultInputLabel({}, QStringLiteral("pci-1")),
              QStringLiteral("Kein Mikrofon gefunden"));
    EXPECT_EQ(currentDefaultInputLabel(devices, std::nullopt), QStringLiteral("Kein Mikrofon gefunden"));
    EXPECT_EQ(currentDefaultInputLabel(devices, QStringLiteral("aggregate")),
              QStringLiteral("Kein Mikrofon gefunden"));
    EXPECT_EQ(currentDefaultInputLabel(devices, QStringLiteral("usb-1")),
              AudioInputDevices::label(devices[1], devices));
    EXPECT_EQ(priorityEntryName(QStringLiteral("gone"), devices), QStringLiteral("Unbekanntes Gerät"));
    EXPECT_EQ(movedPriorityEntry({QStringLiteral("a"), QStringLiteral("b")}, 1, -1),
              (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_FALSE(movedPriorityEntry({QStringLiteral("a"), QStringLiteral("b")}, 0, -1));
    EXPECT_FALSE(movedPriorityEntry({QStringLiteral("a"), QStringLiteral("b")}, 1, 1));
}

TEST_F(SettingsPagesTest, AudioPageWithoutDevicesAndItsPriorityList) {
    ListedInputDevices inputs;
    inputs.setDefaultInputUID(QStringLiteral("pci-1"));
    AudioInputPageModel page(settings, inputs);
    page.begin();
    // Before the first refresh delivered: the no-microphone texts.
    EXPECT_EQ(page.defaultInputLabel(), QStringLiteral("Kein Mikrofon gefunden"));
    EXPECT_TRUE(page.deviceRows().isEmpty());
    scheduler().settle();
    EXPECT_TRUE(page.deviceRows().isEmpty());
    EXPECT_EQ(page.mode(), QStringLiteral("specificDevice"));

    settings.setAudioInputMode(AudioInputMode::priorityList);
    settings.setPriorityDeviceUIDs({QStringLiteral("usb-1")});
    // An absent entry keeps its place, unknown and unavailable; nothing to add.
    ASSERT_EQ(page.priorityRows().size(), 1);
    QVariantMap entry = page.priorityRows()[0].toMap();
    EXPECT_EQ(entry.value(QStringLiteral("name")).toString(), QStringLiteral("Unbekanntes Gerät"));
    EXPECT_FALSE(entry.value(QStringLiteral("available")).toBool());
    EXPECT_FALSE(entry.value(QStringLiteral("canMoveUp")).toBool());
    EXPECT_FALSE(entry.value(QStringLiteral("canMoveDown")).toBool());
    EXPECT_TRUE(page.addableRows().isEmpty());

    inputs.setLists({{device(2, "usb-1", "Rode"), device(1, "pci-1", "Mikrofon", true)}});
    page.refreshDevices();
    scheduler().settle();
    entry = page.priorityRows()[0].toMap();
    EXPECT_TRUE(entry.value(QStringLiteral("available")).toBool());
    ASSERT_EQ(page.addableRows().size(), 1);
    page.addDevice(QStringLiteral("pci-1"));
    EXPECT_EQ(settings.priorityDeviceUIDs(), (QStringList{QStringLiteral("usb-1"), QStringLiteral("pci-1")}));
    EXPECT_TRUE(page.addableRows().isEmpty());
    page.moveEntry(1, -1);
    EXPECT_EQ(settings.priorityDeviceUIDs(), (QStringList{QStringLiteral("pci-1"), QStringLiteral("usb-1")}));
    page.moveEntry(0, -1);
    EXPECT_EQ(settings.priorityDeviceUIDs(), (QStringList{QStringLiteral("pci-1"), QStringLiteral("usb-1")}));
    page.removeEntry(QStringLiteral("pci-1"));
    EXPECT_EQ(settings.priorityDeviceUIDs(), QStringList{QStringLiteral("usb-1")});

    // Picking a mode leaves the list and the device alone.
    page.pickMode(QStringLiteral("systemDefault"));
    EXPECT_EQ(settings.priorityDeviceUIDs(), QStringList{QStringLiteral("usb-1")});
    EXPECT_EQ(page.defaultInputLabel(), QStringLiteral("Mikrofon (eingebaut)"));
}

TEST_F(SettingsPagesTest, OfOverlappingDeviceRefreshesOnlyTheNewestApplies) {
    ListedInputDevices inputs;
    // The first read answers an older state than the second.
    inputs.setLists({{device(1, "old", "Alt")}, {device(2, "new", "Neu")}});
    AudioInputPageModel page(settings, inputs);
    page.refreshDevices();
    page.refreshDevices();
    scheduler().settle();
    ASSERT_EQ(page.devices().size(), 1u);
    EXPECT_EQ(page.devices()[0].uid, QStringLiteral("new"));
}

} // namespace zv::test
