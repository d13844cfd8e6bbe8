// The main menu bar: the pruner that keeps it to three menus and orders the Window menu, and the
// application's own commands with the notices of an update check.

#include "shell/MainMenu.h"
#include "shell/AppDelegate.h"
#include "stores/AppRouter.h"
#include "support/DelegateFakes.h"
#include "support/MainMenuFakes.h"
#include "support/TestEnvironment.h"
#include "views/MainMenuModel.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QShortcut>

#include <gtest/gtest.h>

#include <map>

namespace zv::test {

namespace detail_MainMenuTest {

MainMenuItemPtr item(const QString& title, const QString& action = {}, const QString& key = {},
                     int modifiers = 0) {
    auto i = std::make_shared<MainMenuItem>();
    i->title = title;
    i->action = action;
    i->keyEquivalent = key;
    i->modifiers = modifiers;
    return i;
}

MainMenuItemPtr holder(const QString& title, std::shared_ptr<MainMenu> submenu) {
    auto i = item(title);
    i->submenu = std::move(submenu);
    return i;
}

QStringList visibleTitles(const MainMenu& menu) {
    QStringList out;
    for (const MainMenuItemPtr& i : menu.items)
        if (!i->hidden)
            out << (i->separator ? QStringLiteral("---") : i->title);
    return out;
}

} // namespace detail_MainMenuTest

class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace detail_MainMenuTest;
        app = std::make_shared<MainMenu>();
        edit = std::make_shared<MainMenu>();
        for (const char* action :
             {"undo:", "cut:", "copy:", "paste:", "delete:", "selectAll:", "deleteBackward:"})
            edit->items.push_back(item(QString::fromLatin1(action), QString::fromLatin1(action)));
        view = std::make_shared<MainMenu>();
        bar.windowMenu = std::make_shared<MainMenu>();
        bar.windowMenu->items = {item(QStringLiteral("Zoom"), QStringLiteral("performZoom:")),
                                 item(QStringLiteral("Alle nach vorne"), QStringLiteral("arrangeInFront:")),
                                 item(QStringLiteral("Minimieren"), QStringLiteral("performMiniaturize:"))};
        bar.menu->items = {holder(QStringLiteral("App"), app), item(QStringLiteral("Loose")),
                           holder(QStringLiteral("Bearbeiten"), edit),
                           holder(QStringLiteral("Ansicht"), view),
                           holder(QStringLiteral("Fenster"), bar.windowMenu)};
    }

    MainMenuBar bar;
    std::shared_ptr<MainMenu> app, edit, view;
    FixedMenuUpdateCheck updateCheck;
};

TEST_F(MainMenuTest, PrunesToThreeMenusAndArrangesTheWindowMenu) {
    using detail_MainMenuTest::visibleTitles;
    AppMainMenuCommands commands(updateCheck);
    commands.installInto(bar); // adds close, full screen and hide
    AppMainMenuPruner pruner(bar);
    pruner.install();
    scheduler().settle();
    EXPECT_EQ(pruner.passes(), 1) << "the commands' additions and the pass's own changes make one pass";
    EXPECT_EQ(visibleTitles(*bar.menu),
              (QStringList{QStringLiteral("App"), QStringLiteral("Bearbeiten"), QStringLiteral("Fenster")}));
    EXPECT_EQ(visibleTitles(*edit).filter(QStringLiteral("delete")), QStringList{});
    EXPECT_EQ(visibleTitles(*bar.windowMenu),
              (QStringList{QStringLiteral("Minimieren"), QStringLiteral("Schließen"), QStringLiteral("---"),
                           QStringLiteral("Alle nach vorne"), QStringLiteral("Vollbild ein-/ausschalten"),
                           QStringLiteral("ZelvanVoice ausblenden")}));
    EXPECT_EQ(bar.windowMenu->items.size(), 7u) << "a separator was appended";

    // A pruned bar is left as it is: no further change, no further pass.
    const auto before = bar.windowMenu->items;
    pruner.refresh();
    scheduler().settle();
    EXPECT_EQ(bar.windowMenu->items, before);
    EXPECT_EQ(pruner.passes(), 2);
    pruner.install();
    bar.addItem(*view, detail_MainMenuTest::item(QStringLiteral("x")));
    bar.addItem(*view, detail_MainMenuTest::item(QStringLiteral("y")));
    scheduler().settle();
    EXPECT_EQ(pruner.passes(), 3)
        << "a second install adds no observers; changes while a pass is queued add none";
}

TEST_F(MainMenuTest, WindowModelShowsWhatPruningLeftAndRunsItsItems) {
    bool hidden = false;
    AppMainMenuCommands commands(updateCheck);
    QObject::connect(&commands, &AppMainMenuCommands::hideApplicationRequested, [&] { hidden = true; });
    commands.installInto(bar);
    MainMenuModel model(bar);
    AppMainMenuPruner pruner(bar);
    pruner.install();
    scheduler().settle();

    QStringList menus;
    for (const QVariant& menu : model.menus())
        menus << menu.toMap().value(QStringLiteral("title")).toString();
    EXPECT_EQ(menus,
              (QStringList{QStringLiteral("App"), QStringLiteral("Bearbeiten"), QStringLiteral("Fenster")}));
    EXPECT_EQ(model.titles(), menus);
    const QVariantList window = model.items(2);
    EXPECT_EQ(window, model.menus().at(2).toMap().value(QStringLiteral("items")).toList());
    EXPECT_TRUE(model.items(3).isEmpty());
    EXPECT_TRUE(model.items(-1).isEmpty());
    QStringList titles, shortcuts;
    for (const QVariant& item : window) {
        titles << item.toMap().value(QStringLiteral("title")).toString();
        shortcuts << item.toMap().value(QStringLiteral("shortcut")).toString();
    }
    ASSERT_EQ(titles.size(), 6) << titles.join(u'|').toStdString();
    EXPECT_EQ(titles.last(), QStringLiteral("ZelvanVoice ausblenden"));
    EXPECT_EQ(shortcuts.at(1), QStringLiteral("Ctrl+W"));
    EXPECT_EQ(shortcuts.at(4), QStringLiteral("Meta+Ctrl+F"));
    EXPECT_TRUE(window.at(2).toMap().value(QStringLiteral("separator")).toBool());

    EXPECT_TRUE(model.trigger(2, 5, nullptr));
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(model.trigger(2, 2, nullptr)) << "a separator does nothing";
    EXPECT_FALSE(model.trigger(3, 0, nullptr));
    EXPECT_FALSE(model.trigger(2, 1, nullptr)) << "no close routine given here";
}

// A window's shortcuts are the key equivalents of the menus as they stand when it gets them, each
// running its own item; a window given them again after the menus changed has the new ones once.
TEST_F(MainMenuTest, WindowShortcutsFollowTheMenusAndRunTheirItems) {
    bool hidden = false;
    AppMainMenuCommands commands(updateCheck);
    QObject::connect(&commands, &AppMainMenuCommands::hideApplicationRequested, [&] { hidden = true; });
    commands.installInto(bar);
    MainMenuModel model(bar);
    AppMainMenuPruner pruner(bar);
    pruner.install();
    scheduler().settle();

    QQuickWindow window;
    const auto shortcuts = [&] {
        std::multimap<QString, QShortcut*> byKeys;
        for (QShortcut* shortcut : window.findChildren<QShortcut*>())
            for (const QKeySequence& keys : shortcut->keys())
                byKeys.emplace(keys.toString(), shortcut);
        return byKeys;
    };
    // A key as the window's shortcut map delivers it to the shortcut that has it.
    const auto press = [&](const QString& keys) {
        QShortcutEvent event{QKeySequence(keys), 0};
        QCoreApplication::sendEvent(shortcuts().find(keys)->second, &event);
    };
    const QString hideKeys = model.menus()
                                 .at(2)
                                 .toMap()
                                 .value(QStringLiteral("items"))
                                 .toList()
                                 .at(5)
                                 .toMap()
                                 .value(QStringLiteral("shortcut"))
                                 .toString();
    ASSERT_FALSE(hideKeys.isEmpty());
    model.installShortcuts(&window);
    ASSERT_EQ(shortcuts().count(hideKeys), 1u);
    press(hideKeys);
    EXPECT_TRUE(hidden);

    bar.addItem(*app,
                detail_MainMenuTest::item(QStringLiteral("Einstellungen"), QStringLiteral("showSettings:"),
                                          QStringLiteral(","), Command));
    scheduler().settle();
    const std::size_t before = shortcuts().size();
    model.installShortcuts(&window);
    EXPECT_EQ(shortcuts().size(), before + 1);
    EXPECT_TRUE(shortcuts().count(QStringLiteral("Ctrl+,")));
    hidden = false;
    press(hideKeys);
    EXPECT_TRUE(hidden);
}

TEST(MainMenuModel, ShortcutTexts) {
    const std::vector<std::tuple<QString, int, QString>> cases{
        {QStringLiteral("q"), Command, QStringLiteral("Ctrl+Q")},
        {QStringLiteral(","), Command, QStringLiteral("Ctrl+,")},
        {QStringLiteral("f"), Command | Control, QStringLiteral("Meta+Ctrl+F")},
        {QStringLiteral("h"), Command | Option, QStringLiteral("Ctrl+Alt+H")},
        {QStringLiteral("Z"), Command, QStringLiteral("Ctrl+Shift+Z")},
        {QString(), Command, QString()},
    };
    for (const auto& [key, modifiers, text] : cases)
        EXPECT_EQ(MainMenuModel::shortcutText(key, modifiers), text) << key.toStdString();
}

TEST_F(MainMenuTest, WithoutEditMenuNothingChangesAndOneGroupNeedsNoSeparator) {
    using detail_MainMenuTest::visibleTitles;
    std::erase_if(edit->items, [](const MainMenuItemPtr& i) { return i->action == QLatin1String("paste:"); });
    AppMainMenuPruner pruner(bar);
    pruner.prune();
    EXPECT_EQ(visibleTitles(*bar.menu).size(), 5);

    edit->items.push_back(detail_MainMenuTest::item(QStringLiteral("paste:"), QStringLiteral("paste:")));
    std::erase_if(bar.windowMenu->items,
                  [](const MainMenuItemPtr& i) { return i->action == QLatin1String("arrangeInFront:"); });
    pruner.prune();
    EXPECT_EQ(visibleTitles(*bar.windowMenu), QStringList{QStringLiteral("Minimieren")});
}

TEST_F(MainMenuTest, UpdateCheckResultsBecomeNoticesOrShowTheWindow) {
    std::vector<NotificationEvent> notices;
    const auto report = [&](const NotificationEvent& e) { notices.push_back(e); };
    UpdaterMenuCheck noUpdater(nullptr);
    AppMainMenuCommands unconfigured(noUpdater);
    QObject::connect(&unconfigured, &AppMainMenuCommands::noticeReported, report);
    unconfigured.checkForUpdatesFromMenu(); // no update controller
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Updateprüfung fehlgeschlagen"));
    EXPECT_EQ(notices[0].detail, QStringLiteral("Updater nicht konfiguriert"));
    EXPECT_EQ(notices[0].severity, NotificationSeverity::warning);
    EXPECT_EQ(notices[0].rootCause, NotificationRootCause::updateCheck);
    EXPECT_EQ(notices[0].lifecycle, NotificationLifecycle::terminal);
    EXPECT_EQ(notices[0].persistence, NotificationPersistence(NotificationAutoDismiss{6.0}));

    using Kind = AppMenuCheckResult::Kind;
    struct Case {
        AppMenuCheckResult result;
        const char* title;
    };
    const Case cases[] = {
        {{Kind::foundDownloading, QStringLiteral("2.4"), {}}, "Update 2.4 wird geladen"},
        {{Kind::foundDownloading, std::nullopt, {}}, "Update wird geladen"},
        {{Kind::upToDate, std::nullopt, {}}, "Du nutzt die neueste Version"},
        {{Kind::alreadyInProgress, std::nullopt, {}}, "Updateprüfung läuft bereits"},
    };
    AppMainMenuCommands commands(updateCheck);
    QObject::connect(&commands, &AppMainMenuCommands::noticeReported, report);
    for (const Case& c : cases) {
        updateCheck.result = c.result;
        commands.checkForUpdatesFromMenu();
        EXPECT_EQ(notices.back().title, QString::fromUtf8(c.title));
        EXPECT_EQ(notices.back().severity, NotificationSeverity::info);
    }

    DelegateFakes fakes;
    AppDelegate delegate({}, fakes.peers());
    int opened = 0;
    fakes.windows.on.openMainWindow = [&] { ++opened; };
    commands.appDelegate = &delegate;
    const std::size_t before = notices.size();
    commands.handleCheckResult({Kind::updateReady, std::nullopt, {}});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(notices.size(), before);

    QObject::disconnect(&commands, &AppMainMenuCommands::noticeReported, nullptr, nullptr);
    commands.handleCheckResult({Kind::upToDate, std::nullopt, {}});
    EXPECT_EQ(notices.size(), before) << "without a reporter the result is dropped";
}

TEST_F(MainMenuTest, SettingsCommandOpensTheGeneralCategoryEveryTime) {
    AppRouter router;
    DelegateFakes fakes;
    AppDelegate delegate({}, fakes.peers());
    int opened = 0;
    fakes.windows.on.openMainWindow = [&] { ++opened; };
    AppMainMenuCommands commands(updateCheck);
    commands.router = &router;
    commands.appDelegate = &delegate;
    commands.openSettings();
    router.setSettingsCategory(SettingsCategory{SettingsCategory::Kind::tester, {}});
    commands.openSettings();
    EXPECT_EQ(router.settingsOpenCount(), 2);
    EXPECT_EQ(router.settingsCategory(), SettingsCategory{});
    EXPECT_EQ(opened, 2);
}

} // namespace zv::test
