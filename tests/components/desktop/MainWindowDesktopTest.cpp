// The main window on a real X11 desktop: the sidebar's rows are clicked with the pointer and the
// router follows; the dictionary page takes a typed word with Return; the replacements page adds
// and edits a rule from the keyboard; the pages are grabbed in both appearances.

#include "XInput.h"
#include "app/Application.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/UserDefaults.h"
#include "models/Language.h"
#include "shell/UpdaterController.h"
#include "stores/AppRouter.h"
#include "stores/DictionaryStore.h"
#include "stores/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/ServiceFixture.h"
#include "support/SignedInApp.h"
#include "support/TestEnvironment.h"
#include "support/TestSessionStore.h"
#include "views/MainWindowModel.h"

#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_MainWindowDesktopTest {

QQuickItem* item(QQuickWindow* window, const QString& name) {
    // Through the visual tree: a repeater's rows are children of its parent item there.
    std::function<QQuickItem*(QQuickItem*)> search = [&](QQuickItem* at) -> QQuickItem* {
        if (at->objectName() == name)
            return at;
        for (QQuickItem* child : at->childItems()) {
            if (QQuickItem* found = search(child))
                return found;
        }
        return nullptr;
    };
    return search(window->contentItem());
}

QPoint centreOf(QQuickItem* it) {
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

} // namespace detail_MainWindowDesktopTest

TEST(MainWindowDesktop, ClickingSidebarRowsSelectsTheirPages) {
    using namespace detail_MainWindowDesktopTest;
    ZV_REQUIRE_DESKTOP();
    // A development service of the test's own: the signed-in app talks to nothing else.
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));

    struct Row {
        const char* name;
        MainDestination destination;
    };
    const Row rows[] = {
        {"nav-diktatmodus", MainDestination::diktatmodus},
        {"nav-woerterbuch", MainDestination::woerterbuch},
        {"nav-ersetzungen", MainDestination::ersetzungen},
        {"nav-textbausteine", MainDestination::textbausteine},
        {"nav-uebersetzung", MainDestination::uebersetzung},
        {"nav-konto", MainDestination::konto},
        {"nav-start", MainDestination::start},
    };
    for (const Row& row : rows) {
        QQuickItem* navRow = item(window, QString::fromLatin1(row.name));
        ASSERT_NE(navRow, nullptr) << row.name;
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(navRow));
        const bool selected =
            scheduler().pumpUntil([&] { return app.router().selectedTab() == row.destination; });
        // The rows are the same items after a selection: the next lookup finds a live row.
        EXPECT_EQ(item(window, QString::fromLatin1(row.name)), navRow) << row.name;
        ASSERT_TRUE(selected) << row.name;
    }
    // The settings row opens the settings layer and is never shown as active.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("nav-settings"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.router().settingsCategory().has_value(); }));
    app.mainWindowModel().closeSettings();

    // The dictionary page: a typed word and Return add it and empty the field.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("nav-woerterbuch"))));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("dictionaryField")) != nullptr; }));
    QQuickItem* field = item(window, QStringLiteral("dictionaryField"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(field));
    for (const char key : {'Z', 'e', 'l', 'v', 'a', 'n'})
        QTest::keyClick(window, key);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        for (const DictionaryWord& w : app.dictionary().words())
            if (w.word == QLatin1String("Zelvan"))
                return true;
        return false;
    }));
    // With the pointer on its row, the word's remove button takes it out of the dictionary.
    QQuickItem* word = nullptr;
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return (word = item(window, QStringLiteral("word"))) != nullptr; }));
    QTest::mouseMove(window, centreOf(word));
    QPointer<QQuickItem> remove;
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return (remove = item(window, QStringLiteral("removeWord"))) != nullptr; }));
    QTest::mouseMove(window, centreOf(remove));
    scheduler().settle();
    ASSERT_TRUE(remove && remove->isVisible()) << "the button stays while the pointer is on it";
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(remove));
    EXPECT_TRUE(scheduler().pumpUntil([&] {
        for (const DictionaryWord& w : app.dictionary().words())
            if (w.word == QLatin1String("Zelvan"))
                return false;
        return true;
    }));
    app.stop();
}

TEST(MainWindowDesktop, ReplacementsAreAddedAndEditedFromTheKeyboard) {
    using namespace detail_MainWindowDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));
    auto click = [&](const QString& name) {
        QQuickItem* at = item(window, name);
        ASSERT_NE(at, nullptr) << name.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(at));
    };
    auto type = [&](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window, *c);
    };

    // Points at the rule's row until its edit button shows. The list may make the row anew while
    // it waits (the service's copy of the list comes back), and a new row learns of the pointer
    // only when it moves: each pass moves it onto the row as it stands then, a pixel aside from
    // where the last pass left it.
    int pass = 0;
    auto showEditButton = [&] {
        QQuickItem* row = item(window, QStringLiteral("rule-mfg"));
        if (!row)
            return false;
        QQuickItem* edit = item(window, QStringLiteral("editRule"));
        if (row->property("hovered").toBool() && edit && edit->isVisible())
            return true;
        QTest::mouseMove(window, centreOf(row) + QPoint(++pass % 2, 0));
        return false;
    };
    click(QStringLiteral("nav-ersetzungen"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("draftFrom")) != nullptr; }));
    click(QStringLiteral("draftFrom"));
    type("mfg");
    click(QStringLiteral("draftTo"));
    type("Mit freundlichen Gruessen");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.dictionary().replacements().size() == 1; }));
    EXPECT_EQ(app.dictionary().replacements().at(0).replacement, QStringLiteral("Mit freundlichen Gruessen"));

    // The row's edit button shows under the pointer; the editor takes Return and Escape.
    ASSERT_TRUE(scheduler().pumpUntil(showEditButton));
    click(QStringLiteral("editRule"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("ruleEditor")) != nullptr; }));
    QQuickItem* written = item(window, QStringLiteral("editReplacement"));
    ASSERT_NE(written, nullptr);
    click(QStringLiteral("editReplacement"));
    QTest::keyClick(window, Qt::Key_End);
    type("!");
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return app.dictionary().replacements().at(0).replacement ==
               QLatin1String("Mit freundlichen Gruessen!");
    }));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("ruleEditor")) == nullptr; }));
    ASSERT_TRUE(scheduler().pumpUntil(showEditButton));
    click(QStringLiteral("editRule"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("ruleEditor")) != nullptr; }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("ruleEditor")) == nullptr; }));
    EXPECT_EQ(app.dictionary().replacements().at(0).replacement,
              QStringLiteral("Mit freundlichen Gruessen!"));

    // Both pages in both appearances, a refusal on show.
    ASSERT_EQ(app.dictionary().addReplacement(QStringLiteral("Aerger"), QStringLiteral("Ärger")),
              DictionaryStore::EntryOutcome::added);
    ASSERT_EQ(app.dictionary().addReplacement(QStringLiteral("zb"), QStringLiteral("zum Beispiel")),
              DictionaryStore::EntryOutcome::added);
    click(QStringLiteral("draftFrom"));
    type("a b c d");
    click(QStringLiteral("draftTo"));
    type("x");
    QTest::keyClick(window, Qt::Key_Return);
    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("main-window-pages"));
    QDir().mkpath(dir);
    for (const char* mode : {"light", "dark"}) {
        app.userDefaults().setString(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        for (const char* page : {"ersetzungen", "diktatmodus"}) {
            const QString name = QString::fromLatin1(page);
            if (item(window, QStringLiteral("page-") + name) == nullptr) {
                click(QStringLiteral("nav-") + name);
                ASSERT_TRUE(scheduler().pumpUntil(
                    [&] { return item(window, QStringLiteral("page-") + name) != nullptr; }));
            }
            scheduler().advance(std::chrono::milliseconds(300));
            QCoreApplication::processEvents();
            const QImage image = window->grabWindow();
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(
                image.save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name, QLatin1String(mode)))));
        }
    }
    app.userDefaults().setString(QStringLiteral("appearanceMode"), QStringLiteral("system"));
    app.stop();
}

TEST(MainWindowDesktop, TheTranslationPageChoosesLanguagesThroughTheSharedPicker) {
    using namespace detail_MainWindowDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    app.settings().setMainLanguage(QStringLiteral("de"));
    app.settings().setTranslationSourceLanguage(QStringLiteral("it"));
    app.settings().setTranslationTargetLanguage(QStringLiteral("en"));
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));
    auto click = [&](const QString& name) {
        QQuickItem* at = nullptr;
        ASSERT_TRUE(scheduler().pumpUntil([&] {
            at = item(window, name);
            return at && at->isVisible() && at->width() > 0;
        })) << name.toStdString();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(at));
    };
    auto type = [&](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window, *c);
    };
    auto popoverOpen = [&](const char* name) {
        QQuickItem* picker = item(window, QString::fromLatin1(name));
        return picker && picker->isVisible();
    };

    click(QStringLiteral("nav-uebersetzung"));
    // The source: the search narrows the list, a row sets the language and closes the popover.
    click(QStringLiteral("sourceButton"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return popoverOpen("sourcePicker"); }));
    ASSERT_NE(item(window, QStringLiteral("languageLeadingRow")), nullptr);
    type("franz");
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return item(window, QStringLiteral("languageRow-fr")) &&
               !item(window, QStringLiteral("languageRow-es"));
    }));
    click(QStringLiteral("languageRow-fr"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !popoverOpen("sourcePicker"); }));
    EXPECT_EQ(app.settings().translationSourceLanguage(), QStringLiteral("fr"));

    // Opened again it starts with an empty search; its leading row follows the main language.
    click(QStringLiteral("sourceButton"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return popoverOpen("sourcePicker"); }));
    click(QStringLiteral("languageLeadingRow"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !popoverOpen("sourcePicker"); }));
    EXPECT_EQ(app.settings().translationSourceLanguage(), QString());

    // A further target through the add chip; Escape closes the popover without a choice.
    click(QStringLiteral("addTargetChip"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return popoverOpen("targetAddPicker"); }));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !popoverOpen("targetAddPicker"); }));
    EXPECT_EQ(app.settings().translationTargetLanguage(), QStringLiteral("en"));
    click(QStringLiteral("addTargetChip"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return popoverOpen("targetAddPicker"); }));
    type("niederl");
    click(QStringLiteral("languageRow-nl"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !popoverOpen("targetAddPicker"); }));
    EXPECT_EQ(app.settings().translationTargetLanguage(), QStringLiteral("nl"));
    app.stop();
}

// The main menu with the pointer and the keys of the desktop, under the software renderer (whose
// frames come late): a menu closed with Escape opens again on the next click on its title, and the
// first click on the about item, before the menu's first frame, shows the about panel in front.
namespace detail_MainWindowDesktopTest {

void menusAfterEscapeAndAboutOnTheFirstClick(AppUILanguage language, const char* aboutTitle) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    {
        UserDefaults defaults(ApplicationPaths(AppInfo::current().bundleIdentifier).defaultsFile());
        UILanguage::choose(defaults, language);
        defaults.flush();
    }
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));
    XInput input;
    ASSERT_TRUE(input.isOpen());
    QObject* bar = window->findChild<QObject*>(QStringLiteral("MainMenuBar"));
    ASSERT_TRUE(bar);
    const auto title = [&](int index) {
        QQuickItem* shown = nullptr;
        QMetaObject::invokeMethod(bar, "titleAt", Q_RETURN_ARG(QQuickItem*, shown), Q_ARG(int, index));
        return shown;
    };
    const auto menu = [&](int index) {
        QObject* made = nullptr;
        QMetaObject::invokeMethod(bar, "menuAt", Q_RETURN_ARG(QObject*, made), Q_ARG(int, index));
        return made;
    };
    const auto shown = [&](int index) { return menu(index) && menu(index)->property("visible").toBool(); };
    const auto click = [&](QQuickItem* at) {
        const QPoint place = window->mapToGlobal(centreOf(at));
        input.click(place.x(), place.y());
    };
    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("main-menu"));
    QDir().mkpath(dir);

    // "Bearbeiten" opens on a click, closes on Escape, and opens again on the next click.
    click(title(1));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return shown(1); }));
    ASSERT_TRUE(input.tap("Escape"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !shown(1); }));
    window->grabWindow().save(QDir(dir).filePath(QStringLiteral("%1-after-escape.png").arg(toRaw(language))));
    click(title(1));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return shown(1); })) << "the click after Escape opens the menu";
    window->grabWindow().save(
        QDir(dir).filePath(QStringLiteral("%1-open-after-escape.png").arg(toRaw(language))));
    ASSERT_TRUE(input.tap("Escape"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !shown(1); }));

    // The about item, on the first click.
    click(title(0));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return shown(0); }));
    QQuickItem* about = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        QMetaObject::invokeMethod(menu(0), "itemAt", Q_RETURN_ARG(QQuickItem*, about), Q_ARG(int, 0));
        return about && about->width() > 0;
    }));
    click(about);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.aboutPanel() && app.aboutPanel()->isExposed(); }))
        << "the first click on the about item shows the panel";
    EXPECT_TRUE(scheduler().pumpUntil([&] { return input.hasFocus(aboutTitle); }))
        << "the active window is " << input.activeTitle();
    app.stop();
}

} // namespace detail_MainWindowDesktopTest

TEST(MainWindowDesktop, TheMenusOpenAgainAfterEscapeAndAboutComesUpOnTheFirstClickInGerman) {
    ZV_REQUIRE_DESKTOP();
    detail_MainWindowDesktopTest::menusAfterEscapeAndAboutOnTheFirstClick(AppUILanguage::de,
                                                                          "Über ZelvanVoice");
}

TEST(MainWindowDesktop, TheMenusOpenAgainAfterEscapeAndAboutComesUpOnTheFirstClickInEnglish) {
    ZV_REQUIRE_DESKTOP();
    detail_MainWindowDesktopTest::menusAfterEscapeAndAboutOnTheFirstClick(AppUILanguage::en,
                                                                          "About ZelvanVoice");
}

// The about panel opened from the tray while another program is in front is a dialog of the
// main window all the same: bringing the main window forward keeps the panel in front of it.
TEST(MainWindowDesktop, TheAboutPanelStaysInFrontOfTheMainWindow) {
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    XInput input;
    ASSERT_TRUE(input.isOpen());
    // Another program's window in front.
    QWindow other;
    other.setTitle(QStringLiteral("Andere Anwendung"));
    other.resize(300, 200);
    other.show();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return input.windowShown("Andere Anwendung"); }));
    ASSERT_TRUE(input.activate("Andere Anwendung"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return input.hasFocus("Andere Anwendung"); }));

    ASSERT_TRUE(app.showAboutPanel());
    QQuickWindow* about = app.aboutPanel();
    const std::string aboutTitle = about->title().toStdString();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return about->isExposed(); }));
    const std::string mainTitle = window->title().toStdString();
    ASSERT_TRUE(input.activate(mainTitle));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return input.activeTitle() == mainTitle; }));
    EXPECT_TRUE(scheduler().pumpUntil([&] { return input.stackedAbove(aboutTitle, mainTitle); }))
        << "the about panel fell behind the main window";
    other.hide();
    app.stop();
}

} // namespace zv::test
