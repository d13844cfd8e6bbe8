// The status menu's submenus and its opening watch, on a simulated status item and virtual time.

#include "shell/StatusMenu.h"
#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "platform/activation/sim/SimActivation.h"
#include "platform/statusitem/sim/SimStatusItem.h"
#include "shell/AppDelegate.h"
#include "stores/SettingsStore.h"
#include "support/DelegateFakes.h"
#include "support/StatusMenuFakes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

class StatusMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        defaults = std::make_unique<UserDefaults>(makeTempDir() + QStringLiteral("/d.plist"));
        settings = std::make_unique<SettingsStore>(*defaults);
        AppDelegate::Dependencies deps;
        deps.defaults = defaults.get();
        deps.statusItem = &item;
        deps.activation = &activation;
        delegate = std::make_unique<AppDelegate>(std::move(deps), fakes.peers());
        menu.settings = settings.get();
        menu.defaults = defaults.get();
        menu.appDelegate = delegate.get();
        QObject::connect(
            &menu, &MenuBarController::appLogged, &menu,
            [this](const QString& event, const DiagFields& fields) { lines.emplace_back(event, fields); });
        delegate->setMenuController(&menu);
        delegate->installStatusItem();
    }

    const MenuEntry* find(const MenuModel& model, const QString& title) const {
        for (const MenuEntry& e : model)
            if (e.title == title)
                return &e;
        return nullptr;
    }
    MenuEntry submenuOf(const QString& prefix) const {
        for (const MenuEntry& e : menu.rebuild())
            if (e.title.startsWith(prefix))
                return e;
        return {};
    }
    QStringList events() const {
        QStringList out;
        for (const auto& [event, fields] : lines)
            out << event;
        return out;
    }

    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settings;
    sim::SimStatusItem item;
    sim::SimActivation activation;
    DelegateFakes fakes;
    std::unique_ptr<AppDelegate> delegate;
    IdleDictationCommands dictationCommands;
    IdleAgentCommands agentCommands;
    MenuBarController menu{dictationCommands, agentCommands};
    std::vector<std::pair<QString, DiagFields>> lines;
};

TEST_F(StatusMenuTest, SignedOutMostItemsAreDisabledAndWindowAndQuitStayEnabled) {
    item.open();
    const MenuModel& shown = item.shownMenu;
    for (const QString& title :
         {QStringLiteral("Diktat starten"), QStringLiteral("Zum Wörterbuch hinzufügen…"),
          QStringLiteral("Live-Übersetzung"), QStringLiteral("Andere Wiedergabe stummschalten"),
          QStringLiteral("Diktat-Modus"), QStringLiteral("Mikrofon"),
          QStringLiteral("Letztes Transkript einfügen"), QStringLiteral("Rückmeldung senden…")}) {
        const MenuEntry* entry = find(shown, title);
        ASSERT_TRUE(entry) << title.toStdString();
        EXPECT_FALSE(entry->enabled) << title.toStdString();
    }
    EXPECT_FALSE(find(shown, QStringLiteral("Feld verankern")));
    EXPECT_TRUE(find(shown, QStringLiteral("ZelvanVoice öffnen"))->enabled);
    EXPECT_TRUE(find(shown, QStringLiteral("ZelvanVoice beenden"))->enabled);
    for (const MenuEntry& e : shown)
        EXPECT_TRUE(e.isSeparator() || !e.title.isEmpty());
}

TEST_F(StatusMenuTest, TranslationTitleAndMarksFollowTheSettings) {
    settings->setMainLanguage(QStringLiteral("de"));
    settings->setTranslationTargetLanguage(QStringLiteral("en"));
    settings->setTranslationEnabled(false);
    MenuEntry translation = submenuOf(QStringLiteral("Live-Übersetzung"));
    EXPECT_EQ(translation.title, QStringLiteral("Live-Übersetzung"));
    EXPECT_TRUE(translation.submenu.front().checked) << "\"Aus\" is marked";
    for (const MenuEntry& e : translation.submenu) {
        if (e.action == QLatin1String("selectTranslationTarget")) {
            EXPECT_FALSE(e.checked);
        }
    }

    settings->setTranslationEnabled(true);
    translation = submenuOf(QStringLiteral("Live-Übersetzung"));
    EXPECT_EQ(translation.title, QStringLiteral("Live-Übersetzung → Englisch"));
    const MenuEntry& source = translation.submenu.at(translation.submenu.size() - 3);
    EXPECT_EQ(source.title, QStringLiteral("Von: Deutsch"));
    EXPECT_EQ(source.submenu.front().title, QStringLiteral("Hauptsprache folgen (Deutsch)"));
    EXPECT_TRUE(source.submenu.front().checked);

    settings->setTranslationSourceLanguage(QStringLiteral("fr"));
    EXPECT_EQ(submenuOf(QStringLiteral("Live-Übersetzung")).title,
              QStringLiteral("Live-Übersetzung: Französisch → Englisch"));
}

TEST_F(StatusMenuTest, ChoosingEntriesWritesTheSettings) {
    settings->setTranslationEnabled(false);
    menu.perform(QStringLiteral("selectTranslationSource"), QStringLiteral("it"));
    EXPECT_EQ(settings->translationSourceLanguage(), QStringLiteral("it"));
    EXPECT_TRUE(settings->translationEnabled()) << "choosing a source switches translation on";
    settings->setTranslationEnabled(false);
    menu.perform(QStringLiteral("followMainForTranslation"), std::nullopt);
    EXPECT_TRUE(settings->translationSourceLanguage().isEmpty());
    EXPECT_FALSE(settings->translationEnabled()) << "following the main language leaves translation off";
    menu.perform(QStringLiteral("selectTranslationTarget"), QStringLiteral("es"));
    EXPECT_EQ(settings->translationTargetLanguage(), QStringLiteral("es"));
    EXPECT_TRUE(settings->translationEnabled());
    menu.perform(QStringLiteral("selectTranslationTarget"), std::nullopt);
    EXPECT_EQ(settings->translationTargetLanguage(), QStringLiteral("es"))
        << "no represented object: nothing";

    menu.perform(QStringLiteral("selectDictationMode"), QStringLiteral("medical"));
    EXPECT_EQ(settings->moduleMode(), ModuleMode(ModuleModeVertical{QStringLiteral("medical")}));
    menu.perform(QStringLiteral("selectDictationMode"), QString());
    EXPECT_EQ(settings->moduleMode(), ModuleMode(ModuleModeAdaptive{}));

    // "Systemstandard" is marked whenever the system default is what gets recorded.
    const struct {
        AudioInputMode mode;
        std::optional<QString> uid;
        bool marked;
    } marks[] = {{AudioInputMode::systemDefault, QStringLiteral("usb-1"), true},
                 {AudioInputMode::specificDevice, std::nullopt, true},
                 {AudioInputMode::specificDevice, QStringLiteral("usb-1"), false},
                 {AudioInputMode::priorityList, QStringLiteral("usb-1"), false}};
    for (const auto& row : marks) {
        settings->setInputDeviceUID(row.uid);
        settings->setAudioInputMode(row.mode);
        const MenuEntry microphone = submenuOf(QStringLiteral("Mikrofon"));
        ASSERT_EQ(microphone.submenu.size(), 1u) << "without input devices only the system default is listed";
        EXPECT_EQ(microphone.submenu.front().checked, row.marked)
            << toRaw(row.mode).toStdString() << " " << row.uid.value_or(QStringLiteral("-")).toStdString();
    }
    menu.perform(QStringLiteral("selectSystemDefaultMic"), std::nullopt);
    EXPECT_EQ(settings->audioInputMode(), AudioInputMode::systemDefault);
    EXPECT_EQ(settings->inputDeviceUID(), QStringLiteral("usb-1")) << "the device is kept for later";
    menu.perform(QStringLiteral("selectMicrophone"), QStringLiteral("usb-2"));
    EXPECT_EQ(settings->inputDeviceUID(), QStringLiteral("usb-2"));
    EXPECT_EQ(settings->audioInputMode(), AudioInputMode::specificDevice);
}

TEST_F(StatusMenuTest, DictationModeListsEveryModuleAfterAdaptive) {
    const MenuEntry mode = submenuOf(QStringLiteral("Diktat-Modus"));
    ASSERT_EQ(mode.submenu.size(), ContentModule::all().size() + 1);
    EXPECT_EQ(mode.submenu.front().title, QStringLiteral("Adaptiv"));
    EXPECT_TRUE(mode.submenu.front().checked);
    EXPECT_EQ(mode.submenu.front().represented, QString());
    for (std::size_t i = 0; i < ContentModule::all().size(); ++i)
        EXPECT_EQ(mode.submenu[i + 1].represented, ContentModule::all()[i].slug);
}

TEST_F(StatusMenuTest, NormalOpeningChangesNothingButTheBookkeeping) {
    activation.active = true;
    item.popUpWindows = {false};
    item.open();
    scheduler().advance(std::chrono::milliseconds(150));
    EXPECT_TRUE(item.menuOpen) << "an active application is not probed";
    item.close();
    EXPECT_FALSE(menu.menueOffen);
    EXPECT_EQ(menu.oeffnungsNummer, 1);
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(activation.requested.empty());
}

TEST_F(StatusMenuTest, HiddenMenuIsClosedAndReopenedAsAccessoryThenPolicyRestored) {
    item.popUpWindows = {false, false};
    item.open();
    scheduler().advance(std::chrono::milliseconds(149));
    EXPECT_TRUE(item.menuOpen);
    scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(item.menuOpen);
    ASSERT_EQ(events(), QStringList{QStringLiteral("statusmenu_hidden_reopen")});
    EXPECT_EQ(lines.front().second.at(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_TRUE(delegate->statusMenuTransient());
    EXPECT_EQ(activation.current, ActivationPolicy::accessory);
    EXPECT_EQ(item.clicks, 0);

    scheduler().advance(std::chrono::milliseconds(50));
    EXPECT_EQ(item.clicks, 1);
    EXPECT_TRUE(item.menuOpen) << "reopened by the click";
    activation.current = ActivationPolicy::regular; // the reopened menu is not probed, whatever it shows
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_TRUE(item.menuOpen);
    item.close();
    EXPECT_FALSE(delegate->statusMenuTransient());
    EXPECT_EQ(activation.current, ActivationPolicy::regular);
    EXPECT_EQ(events().size(), 1);
}

TEST_F(StatusMenuTest, ReopenThatCannotHappenIsGivenUp) {
    struct Case {
        bool policyTakes;
        bool clickOpens;
        QString event;
    };
    const Case cases[] = {
        {false, true, QStringLiteral("statusmenu_reopen_skipped")},
        {true, false, QStringLiteral("statusmenu_reopen_reset")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event.toStdString());
        lines.clear();
        activation.current = ActivationPolicy::regular;
        activation.ignores = !c.policyTakes;
        item.clickOpensMenu = c.clickOpens;
        item.popUpWindows = {false};
        item.open();
        scheduler().advance(std::chrono::milliseconds(150 + 50));
        scheduler().advance(std::chrono::seconds(1));
        EXPECT_TRUE(events().contains(c.event));
        if (!c.policyTakes) {
            EXPECT_EQ(lines.back().second.at(QStringLiteral("ist")), QStringLiteral("regular"));
        }
        EXPECT_FALSE(menu.zweiterVersuch);
        EXPECT_FALSE(delegate->statusMenuTransient());
        EXPECT_FALSE(item.menuOpen);
    }
}

TEST_F(StatusMenuTest, MissingCloseReportIsRepairedAndLateOneIgnored) {
    activation.active = true;
    item.open();
    item.close(false);
    EXPECT_TRUE(menu.menueOffen);
    scheduler().advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(menu.menueOffen);
    scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(menu.menueOffen);
    EXPECT_EQ(events(), QStringList{QStringLiteral("statusmenu_close_missed")});
    menu.handleMenuClosed();
    EXPECT_EQ(events().size(), 1);
}

TEST_F(StatusMenuTest, ShowingTheMainWindowCancelsAPendingReopen) {
    int opened = 0;
    fakes.windows.on.openMainWindow = [&] { ++opened; };
    item.popUpWindows = {false};
    item.open();
    scheduler().advance(std::chrono::milliseconds(150));
    ASSERT_TRUE(delegate->statusMenuTransient());
    delegate->showMainWindow();
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(item.clicks, 0);
    EXPECT_FALSE(menu.zweiterVersuch);
    EXPECT_FALSE(delegate->statusMenuTransient());
}

} // namespace zv::test
