// The main window's sidebar, page selection and reachability, and the two tester pages, through
// the application object's models and the real window offscreen.

#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "app/Application.h"
#include "app/QmlEngineSetup.h"
#include "components/SettingsRowItem.h"
#include "controller/DictationPipeline.h"
#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "networking/AccountTypes.h"
#include "services/AutoDictionaryObserver.h"
#include "shell/UpdateUserDriver.h"
#include "shell/UpdaterController.h"
#include "stores/AccountStore.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "stores/DictionaryStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "support/AgentLoopState.h"
#include "support/AssistiveTechnology.h"
#include "support/HistoryWipeFakes.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"
#include "views/AccountPageModel.h"
#include "views/CommandReferenceModel.h"
#include "views/DictionaryPageModel.h"
#include "views/LiveTranslationModel.h"
#include "views/MainMenuModel.h"
#include "views/MainWindowModel.h"
#include "views/StylePageModels.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyleHints>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_MainWindowTest {

Application::Options simOptions() {
    return Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)};
}

QStringList texts(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* text : list)
        result.push_back(QString::fromUtf8(text));
    return result;
}

QStringList titles(const std::vector<MainDestination>& destinations) {
    QStringList list;
    for (const MainDestination d : destinations)
        list.push_back(destinationTitle(d));
    return list;
}

QStringList rowTitles(const QVariantList& rows) {
    QStringList list;
    for (const QVariant& row : rows)
        list.push_back(row.toMap().value(QStringLiteral("title")).toString());
    return list;
}

QStringList activeRows(const MainWindowModel& model) {
    QStringList list;
    for (const QVariantList& rows : {model.mainRows(), model.footerRows()}) {
        for (const QVariant& row : rows) {
            if (row.toMap().value(QStringLiteral("active")).toBool())
                list.push_back(row.toMap().value(QStringLiteral("destination")).toString());
        }
    }
    return list;
}

// Lets replaced pages go: a loader deletes its old item later.
void dropReplacedItems() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQuickItem* findItem(QQuickWindow* window, const QString& name) {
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

// Signs the sample user in, set up and past the launch-time update check, and shows the main
// window, which then shows its pages; null where it does not show.
QQuickWindow* signedInMainWindow(Application& app) {
    app.userDefaults().setBool(SettingsKey::hasCompletedOnboarding, true);
    const auto reply = decodeAuthResponse(
        R"({"token":"tok-A","user":{"id":7,"organisation_id":1,"email":"a@b.c","display_name":"A","role":"member"}})");
    if (!reply)
        return nullptr;
    app.session().persistSession(*reply);
    scheduler().settle();
    scheduler().advance(UpdaterController::kLaunchGateWait);
    return app.showMainWindow() ? app.mainWindow() : nullptr;
}

// A main window whose keyboard focus is in a text field holding "Hallo Welt", and the user's
// hands on its menu bar.
struct FocusedField {
    QQuickWindow* window = nullptr;
    QObject* bar = nullptr;
    std::unique_ptr<QObject> made;
    QQuickItem* field = nullptr;

    explicit FocusedField(Application& app) {
        if (!app.showMainWindow())
            return;
        window = app.mainWindow();
        // The window has the keyboard, as a desktop gives it to a window that opens; a panel
        // shown earlier in this process may still be the focus window.
        window->requestActivate();
        QCoreApplication::processEvents();
        scheduler().settle();
        QQmlComponent component(qmlEngine(window));
        component.setData("import QtQuick\nTextInput { width: 200; height: 20; text: \"Hallo Welt\" }",
                          QUrl());
        made.reset(component.create());
        field = qobject_cast<QQuickItem*>(made.get());
        EXPECT_TRUE(field) << component.errorString().toStdString();
        bar = window->findChild<QObject*>(QStringLiteral("MainMenuBar"));
        EXPECT_TRUE(bar);
        if (!field || !bar) {
            field = nullptr;
            return;
        }
        field->setParentItem(window->contentItem());
        field->forceActiveFocus();
        EXPECT_EQ(window->activeFocusItem(), field);
    }
    // Clicks the title of that text, as the pointer goes: onto the title, where the window finds
    // it again when it next draws, then a click; the pointer stays on it. Its place on the bar.
    int clickTitle(const QString& title) {
        for (int i = 0; i < bar->property("count").toInt(); ++i) {
            QQuickItem* shown = nullptr;
            QMetaObject::invokeMethod(bar, "titleAt", Q_RETURN_ARG(QQuickItem*, shown), Q_ARG(int, i));
            if (!shown || shown->property("text").toString() != title)
                continue;
            const QPointF at = shown->mapToScene(QPointF(shown->width() / 2, shown->height() / 2));
            sendMove(window, at);
            sendClick(window, at);
            scheduler().settle();
            QCoreApplication::processEvents();
            // The window draws the open menu, as a user sees it before choosing from it: a menu
            // filled as it opens takes clicks on its items from its first frame on.
            window->grabWindow();
            return i;
        }
        return -1;
    }
    // Opens the menu of that title with a click; its menu.
    QObject* open(const QString& title) {
        const int index = clickTitle(title);
        QObject* menu = nullptr;
        if (index >= 0)
            QMetaObject::invokeMethod(bar, "menuAt", Q_RETURN_ARG(QObject*, menu), Q_ARG(int, index));
        return menu;
    }
    bool choose(QObject* menu, const QString& text) {
        if (!menu)
            return false;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
            if (entry && entry->property("text").toString() == text) {
                sendClick(window, entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2)));
                scheduler().settle();
                QCoreApplication::processEvents();
                return true;
            }
        }
        return false;
    }
};

} // namespace detail_MainWindowTest

TEST(MainDestinations, SidebarListsDependOnTheTesterInterface) {
    using namespace detail_MainWindowTest;
    EXPECT_EQ(titles(visibleDestinations(false)), (texts({"Home", "Diktat-Modus", "Wörterbuch", "Ersetzungen",
                                                          "Textbausteine", "Live-Übersetzung"})));
    EXPECT_EQ(titles(visibleDestinations(true)),
              (texts({"Home", "Diktat-Modus", "Schreibstil", "Veredelung", "Wörterbuch", "Ersetzungen",
                      "Textbausteine", "Live-Übersetzung"})));
    EXPECT_EQ(titles(footerDestinations()), texts({"Konto"}));
    EXPECT_EQ(destinationIcon(MainDestination::uebersetzung), QStringLiteral("zv-translate"));
}

TEST(MainDestinations, OnlyTheExactRawValueNamesADestination) {
    using namespace detail_MainWindowTest;
    EXPECT_EQ(destinationFromRaw(QStringLiteral("konto")), MainDestination::konto);
    EXPECT_EQ(destinationFromRaw(QStringLiteral("uebersetzung")), MainDestination::uebersetzung);
    for (const char* raw : {"Konto", "konto ", "", "start2", "settings"})
        EXPECT_FALSE(destinationFromRaw(QString::fromUtf8(raw))) << raw;
    for (const MainDestination d : visibleDestinations(true))
        EXPECT_EQ(destinationFromRaw(toRaw(d)), d);
}

TEST(MainWindowModel, RowsFollowTheRouterAndOnlyTheSelectedRowIsActive) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    MainWindowModel& model = app.mainWindowModel();
    EXPECT_EQ(activeRows(model), texts({"start"}));
    model.select(QStringLiteral("konto"));
    EXPECT_EQ(app.router().selectedTab(), MainDestination::konto);
    EXPECT_EQ(activeRows(model), texts({"konto"}));
    model.select(QStringLiteral("nirgendwo"));
    EXPECT_EQ(app.router().selectedTab(), MainDestination::konto);
    EXPECT_EQ(rowTitles(model.footerRows()), texts({"Konto"}));

    app.settings().setTesterUIActive(true);
    EXPECT_EQ(rowTitles(model.mainRows()).size(), 8);
    app.settings().setTesterUIActive(false);
    EXPECT_EQ(rowTitles(model.mainRows()).size(), 6);
}

TEST(MainWindowModel, ReachabilityMovesAnUnreachablePageToStartAndClosesTheSettings) {
    using namespace detail_MainWindowTest;
    struct Case {
        MainDestination selected;
        bool settingsOpen;
        MainDestination expected;
        bool expectedOpen;
    };
    const Case cases[] = {
        {MainDestination::schreibstil, true, MainDestination::start, false},
        {MainDestination::veredelung, false, MainDestination::start, false},
        {MainDestination::konto, true, MainDestination::konto, true},
        {MainDestination::start, true, MainDestination::start, true},
        {MainDestination::woerterbuch, true, MainDestination::woerterbuch, true},
    };
    for (const Case& c : cases) {
        Application app(simOptions());
        app.settings().setTesterUIActive(true);
        app.router().setSelectedTab(c.selected);
        if (c.settingsOpen)
            app.mainWindowModel().openSettings();
        // Switching the tester interface off runs the check.
        app.settings().setTesterUIActive(false);
        EXPECT_EQ(app.router().selectedTab(), c.expected) << toRaw(c.selected).toStdString();
        EXPECT_EQ(app.router().settingsCategory().has_value(), c.expectedOpen)
            << toRaw(c.selected).toStdString();
    }

    // Another part selecting a tester page while the interface is off: the check runs on the
    // selection as well.
    Application app(simOptions());
    app.router().setSelectedTab(MainDestination::schreibstil);
    EXPECT_EQ(app.router().selectedTab(), MainDestination::start);
}

TEST(MainWindowModel, OpeningTheSettingsAlwaysCountsUp) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    MainWindowModel& model = app.mainWindowModel();
    const qint64 before = model.settingsOpenCount();
    model.openSettings();
    model.openSettings();
    EXPECT_EQ(model.settingsOpenCount(), before + 2);
    ASSERT_TRUE(app.router().settingsCategory());
    EXPECT_EQ(app.router().settingsCategory()->kind, SettingsCategory::Kind::allgemein);
    EXPECT_TRUE(model.settingsOpen());
    model.closeSettings();
    EXPECT_FALSE(model.settingsOpen());
}

TEST(MainWindowModel, PagesStartBelowTheNoticeOrAtTheirTopInset) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    MainWindowModel& model = app.mainWindowModel();
    app.dictationPipeline().setNeedsAccessibility(false);
    EXPECT_EQ(model.pageTopInset(), 36);
    model.select(QStringLiteral("woerterbuch"));
    EXPECT_EQ(model.pageTopInset(), 60);
    app.dictationPipeline().setNeedsAccessibility(true);
    EXPECT_TRUE(model.needsAccessibility());
    EXPECT_EQ(model.pageTopInset(), 24);
    EXPECT_EQ(model.noticeTopInset(), 60);
    EXPECT_EQ(model.accessibilityMessage(),
              QStringLiteral(
                  "Diktat-Kürzel inaktiv: ZelvanVoice kann die Tastatur nur in einer X11-Sitzung abhören. "
                  "Melde dich mit einer X11-Sitzung an; ZelvanVoice versucht es von selbst erneut."));
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/zelvanvoice_en.qm")));
    QCoreApplication::installTranslator(&english);
    EXPECT_EQ(
        model.accessibilityMessage(),
        QStringLiteral("Dictation shortcut inactive: ZelvanVoice can only listen to the keyboard in an X11 "
                       "session. Sign in with an X11 session; ZelvanVoice keeps trying on its own."));
    QCoreApplication::removeTranslator(&english);
}

namespace detail_MainWindowTest {

QVariantMap switchRow(const WritingStyleModel& model, int group, const QString& name) {
    for (const QVariant& row : model.switchRows().at(group).toList()) {
        const QVariantMap map = row.toMap();
        const QString rowName = map.value(QStringLiteral("kind")).toString() == QLatin1String("group")
                                    ? QStringLiteral("group")
                                    : map.value(QStringLiteral("option")).toString();
        if (rowName == name)
            return map;
    }
    return {};
}

} // namespace detail_MainWindowTest

TEST(WritingStyleModel, FreshInstallShowsTheDefaultSwitches) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    app.settings().setTesterUIActive(true);
    WritingStyleModel model(app.settings());
    for (const QVariant& group : model.groups())
        EXPECT_EQ(group.toMap().value(QStringLiteral("badge")).toString(), QString());
    EXPECT_EQ(model.groups().at(0).toMap().value(QStringLiteral("desc")).toString(),
              QStringLiteral("z. B. Thunderbird, Outlook, Gmail"));
    EXPECT_EQ(model.groups().at(4).toMap().value(QStringLiteral("desc")).toString(), QString());

    struct Case {
        int group;
        const char* row;
        bool present;
        bool checked;
    };
    const Case cases[] = {
        {0, "group", true, true},
        {0, "letterFormat", true, true},
        {0, "dropFinalPeriod", true, false},
        {0, "fewerCommas", true, false},
        {0, "lowercase", true, false},
        {1, "dropFinalPeriod", true, true},
        {2, "dropFinalPeriod", true, true},
        {1, "letterFormat", false, false},
        {4, "group", false, false},
        {4, "lowercase", true, false},
    };
    for (const Case& c : cases) {
        const QVariantMap row = switchRow(model, c.group, QString::fromLatin1(c.row));
        EXPECT_EQ(!row.isEmpty(), c.present) << c.group << c.row;
        if (c.present) {
            EXPECT_EQ(row.value(QStringLiteral("checked")).toBool(), c.checked) << c.group << c.row;
        }
    }
    EXPECT_EQ(switchRow(model, 2, QStringLiteral("fewerCommas")).value(QStringLiteral("setting")).toString(),
              QStringLiteral("styleOption:work/fewerCommas"));
}

TEST(WritingStyleModel, AGroupSwitchedOffShowsAusAndKeepsItsOptions) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    app.settings().setTesterUIActive(true);
    WritingStyleModel model(app.settings());
    model.setOption(2, QStringLiteral("lowercase"), true);
    model.setGroupEnabled(2, false);
    EXPECT_EQ(model.groups().at(2).toMap().value(QStringLiteral("badge")).toString(), QStringLiteral("Aus"));
    EXPECT_FALSE(switchRow(model, 2, QStringLiteral("lowercase")).value(QStringLiteral("enabled")).toBool());
    // Disabled rows do not react, and keep showing the stored value.
    model.setOption(2, QStringLiteral("lowercase"), false);
    EXPECT_TRUE(switchRow(model, 2, QStringLiteral("lowercase")).value(QStringLiteral("checked")).toBool());
    model.setGroupEnabled(2, true);
    EXPECT_TRUE(app.settings().styleOption(StyleOption::lowercase, StyleGroup::work));

    // `other` has no switch; its options are stored under their joined key.
    model.setGroupEnabled(4, false);
    EXPECT_EQ(model.groups().at(4).toMap().value(QStringLiteral("badge")).toString(), QString());
    model.setOption(4, QStringLiteral("lowercase"), true);
    EXPECT_EQ(app.settings().styleValues().value(QStringLiteral("settings.styleOtherLowercase")), true);
}

TEST(EnhancementModel, SelectionAndDeviationFollowTheStoredLevel) {
    using namespace detail_MainWindowTest;
    const EnhancementOption light{EnhancementLevel::light, QStringLiteral("L"), {}, false};
    const EnhancementOption full{EnhancementLevel::full, QStringLiteral("F"), {}, false};
    const EnhancementOption soon{EnhancementLevel::compareB, QStringLiteral("S"), {}, true};
    struct Case {
        EnhancementOption option;
        EnhancementLevel level;
        EnhancementRow expected;
    };
    const Case cases[] = {
        {full, EnhancementLevel::full, {true, false, true}},
        {light, EnhancementLevel::full, {false, false, true}},
        {light, EnhancementLevel::light, {true, true, true}},
        {full, EnhancementLevel::none, {false, false, true}},
        {light, EnhancementLevel::compareB, {false, false, true}},
        {soon, EnhancementLevel::compareB, {false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(enhancementRow(c.option, c.level), c.expected) << c.option.title.toStdString();

    Application app(simOptions());
    EnhancementModel model(app.settings(), {light, full, soon});
    model.pick(0);
    EXPECT_EQ(app.settings().enhancementLevel(), EnhancementLevel::light);
    EXPECT_TRUE(model.options().at(0).toMap().value(QStringLiteral("deviates")).toBool());
    model.pick(2);
    EXPECT_EQ(app.settings().enhancementLevel(), EnhancementLevel::light);
    EXPECT_EQ(standardEnhancementOptions().size(), 2u);
    EXPECT_EQ(standardEnhancementOptions().at(1).title, QStringLiteral("Volle Aufbereitung"));
}

TEST(MainWindowView, TheSidebarAndThePageFollowTheRouter) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    app.settings().setTesterEntitled(true);
    app.settings().setTesterUIActive(true);
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    EXPECT_EQ(window->minimumWidth(), 1078);
    EXPECT_EQ(window->minimumHeight(), 739);
    for (const char* name : {"nav-start", "nav-schreibstil", "nav-veredelung", "nav-konto", "nav-settings"})
        EXPECT_NE(findItem(window, QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(findItem(window, QStringLiteral("page-veredelung")), nullptr);

    app.router().setSelectedTab(MainDestination::veredelung);
    EXPECT_NE(findItem(window, QStringLiteral("page-veredelung")), nullptr);
    app.router().setSelectedTab(MainDestination::schreibstil);
    dropReplacedItems();
    QQuickItem* page = findItem(window, QStringLiteral("page-schreibstil"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(findItem(window, QStringLiteral("page-veredelung")), nullptr);
    // The chosen group is the page's own: a new page starts again at e-mail.
    page->setProperty("selected", 3);
    app.router().setSelectedTab(MainDestination::start);
    dropReplacedItems();
    app.router().setSelectedTab(MainDestination::schreibstil);
    page = findItem(window, QStringLiteral("page-schreibstil"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("selected").toInt(), 0);

    // The update row shows only while an update is ready (and is made only then).
    QQuickItem* update = findItem(window, QStringLiteral("updateHintRow"));
    EXPECT_TRUE(!update || !update->isVisible());
}

// The update row is made once an update is ready, at the foot of the sidebar above the account
// row: as wide as the column with its padding, 24 points of its slot below it, fading in.
TEST(MainWindowView, TheUpdateRowAppearsAboveTheAccountOnceAnUpdateIsReady) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    QQuickWindow* window = signedInMainWindow(app);
    ASSERT_TRUE(window);
    QQuickItem* sidebar = findItem(window, QStringLiteral("sidebar"));
    QQuickItem* konto = findItem(window, QStringLiteral("nav-konto"));
    ASSERT_TRUE(sidebar && konto);
    EXPECT_EQ(findItem(window, QStringLiteral("updateHintRow")), nullptr);
    window->grabWindow();
    const qreal kontoAlone = konto->mapToItem(sidebar, QPointF(0, 0)).y();

    app.updater().start();
    UpdaterUserDriver& driver = app.updater().driver();
    driver.showUpdateFound({QStringLiteral("2.0"), QStringLiteral("200")},
                           {UpdateStage::notDownloaded, false}, [](auto) {});
    driver.showDownloadInitiated();
    driver.showReadyToInstallAndRelaunch([](auto) {});
    scheduler().settle();
    window->grabWindow();
    ASSERT_TRUE(app.mainWindowModel().updateReady());
    QQuickItem* row = findItem(window, QStringLiteral("updateHintRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_LT(row->opacity(), 1) << "it fades in";
    const QRectF box = row->mapRectToItem(sidebar, QRectF(0, 0, row->width(), row->height()));
    EXPECT_EQ(box.left(), 0);
    EXPECT_EQ(box.width(), 232);
    EXPECT_EQ(row->height(), row->implicitHeight());
    const qreal kontoBelow = konto->mapToItem(sidebar, QPointF(0, 0)).y();
    EXPECT_EQ(kontoBelow, kontoAlone) << "the foot stays where it is";
    EXPECT_EQ(box.bottom() + 24 + 2, kontoBelow);
}

// The sidebar's rows scroll where its column is too short for them, in a view made when they
// first do not fit, before the foot (for assistive technology too) and kept from then on; at the
// window's heights they all fit and no view is made.
TEST(MainWindowView, TheSidebarsRowsScrollWhereTheColumnIsTooShortForThem) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    QQuickWindow* window = signedInMainWindow(app);
    ASSERT_TRUE(window);
    window->resize(window->minimumSize());
    window->grabWindow();
    QQuickItem* sidebar = findItem(window, QStringLiteral("sidebar"));
    QQuickItem* start = findItem(window, QStringLiteral("nav-start"));
    QQuickItem* konto = findItem(window, QStringLiteral("nav-konto"));
    ASSERT_TRUE(sidebar && start && konto);
    EXPECT_EQ(findItem(window, QStringLiteral("sidebarMainList")), nullptr);
    const QPointF startAt = start->mapToItem(sidebar, QPointF(0, 0));

    const qreal height = sidebar->height();
    sidebar->setHeight(300);
    QQuickItem* view = findItem(window, QStringLiteral("sidebarMainList"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isAncestorOf(start));
    EXPECT_EQ(start->mapToItem(sidebar, QPointF(0, 0)), startAt) << "the rows stay where they were";
    EXPECT_EQ(view->y() + view->height(), konto->mapToItem(sidebar, QPointF(0, 0)).y() - 16);
    EXPECT_GT(view->property("contentHeight").toReal(), view->height());
    EXPECT_NE(view->property("boundsBehavior").toInt(), 0) << "it can be dragged";
    const QList<QQuickItem*> parts = sidebar->childItems();
    const auto foot =
        std::find_if(parts.begin(), parts.end(), [&](QQuickItem* p) { return p->isAncestorOf(konto); });
    EXPECT_LT(parts.indexOf(view), foot - parts.begin());

    sidebar->setHeight(height);
    EXPECT_EQ(findItem(window, QStringLiteral("sidebarMainList")), view);
    EXPECT_EQ(view->property("boundsBehavior").toInt(), 0) << "with room for the rows it stands still";
}

// The agent-mode page at the window's smallest width, with the longest texts its rows and its
// receiver note give: every status line is whole (wrapped where long, never cut) and stays
// beside its row's title, inside the row.
TEST(MainWindowView, TheAgentPagesStatusLinesAreWholeAtThePagesWidth) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    // The modules' one-time welcomes were seen before: no card covers the page (it would, once the
    // window became the active one, which a loaded machine may report while the test runs).
    for (const ContentModule& module : ContentModule::all())
        app.userDefaults().setBool(QStringLiteral("welcomeShown.") + module.slug, true);
    QQuickWindow* window = signedInMainWindow(app);
    ASSERT_TRUE(window);
    window->resize(window->minimumSize());
    AgentIntegrations& tools = app.agentLoop().integrations();
    tools.claude().setStatus(AgentIntegrationStatus::fehler(QStringLiteral(
        "Der Stand der Claude-Code-Erweiterungen ließ sich nicht prüfen. Bitte erneut versuchen.")));
    tools.codex().setStatus(AgentIntegrationStatus::installiert());
    tools.grok().setStatus(AgentIntegrationStatus::installiert());
    app.router().openSettings(SettingsCategory{SettingsCategory::Kind::agentModus, {}});
    scheduler().settle();
    dropReplacedItems();
    for (int i = 0; i < 3; ++i) {
        scheduler().settle();
        QCoreApplication::processEvents();
        window->grabWindow();
    }
    int lines = 0;
    for (const char* key : {"claude_code", "codex", "grok"}) {
        auto* row = qobject_cast<ZVSettingsRow*>(
            findItem(window, QStringLiteral("row-integration-") + QLatin1String(key)));
        ASSERT_TRUE(row) << key;
        ASSERT_TRUE(row->titleItem());
        const qreal titleRight = row->titleItem()->mapToScene(QPointF(row->titleItem()->width(), 0)).x();
        const qreal rowRight = row->mapToScene(QPointF(row->width(), 0)).x();
        const std::function<void(QQuickItem*)> check = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (item->objectName().startsWith(QLatin1String("integration")) && item->inherits("QQuickText")) {
                ++lines;
                const std::string text = item->property("text").toString().toStdString();
                EXPECT_FALSE(item->property("truncated").toBool()) << text;
                EXPECT_GE(item->height() + 0.5, item->implicitHeight()) << text;
                const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                EXPECT_GT(box.left(), titleRight) << text;
                EXPECT_LE(box.right(), rowRight - 12 + 0.5) << text;
                const auto* text_ = item;
                EXPECT_GE(text_->width() + 0.5, std::min(text_->implicitWidth(), rowRight - 12 - box.left()))
                    << text;
            }
            for (QQuickItem* child : item->childItems())
                check(child);
        };
        check(row);
    }
    // Claude's message; Codex and Grok with their state and last message.
    EXPECT_EQ(lines, 5);
    app.stop();
}

// The window's "Bearbeiten" menu opens with the editing commands, and a command chosen in it acts
// on the text field that had the focus when the menu opened (the open menu holds the focus).
// The bar draws the highlight behind the title whose menu is open, the whole title high, and
// its fill behind the others; the highlight goes with the pointer once the menu is closed.
TEST(MainWindowView, TheMenuBarHighlightsTheTitleOfTheOpenMenu) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    FocusedField f(app);
    ASSERT_TRUE(f.field);
    const QColor fill = f.bar->property("fill").value<QColor>();
    const QColor highlight = f.bar->property("highlight").value<QColor>();
    ASSERT_NE(fill, highlight);
    QQuickItem* titles[2] = {};
    for (int i = 0; i < 2; ++i)
        QMetaObject::invokeMethod(f.bar, "titleAt", Q_RETURN_ARG(QQuickItem*, titles[i]), Q_ARG(int, i));
    ASSERT_TRUE(titles[0] && titles[1]);
    // Near a title's top and bottom corners, clear of its text.
    const auto shown = [&](QQuickItem* title, qreal y) {
        const QPointF at = title->mapToScene(QPointF(3, y));
        return f.window->grabWindow().pixelColor(at.toPoint());
    };
    EXPECT_EQ(shown(titles[1], 2), fill);
    QObject* menu = f.open(titles[1]->property("text").toString());
    ASSERT_TRUE(menu);
    EXPECT_EQ(shown(titles[1], 2), highlight);
    // The menu's panel and items have the window's colours.
    auto* colours = menu->property("palette").value<QObject*>();
    ASSERT_TRUE(colours);
    EXPECT_EQ(colours->property("window").value<QColor>(), f.window->color());
    EXPECT_EQ(colours->property("windowText").value<QColor>(), f.window->property("textColor").value<QColor>());
    auto* panel = menu->property("background").value<QQuickItem*>();
    ASSERT_TRUE(panel);
    const QPointF inside = panel->mapToScene(QPointF(panel->width() - 3, panel->height() - 3));
    EXPECT_EQ(f.window->grabWindow().pixelColor(inside.toPoint()), f.window->color());
    EXPECT_EQ(shown(titles[1], titles[1]->height() - 2), highlight);
    EXPECT_EQ(shown(titles[0], 2), fill);
    sendKey(f.window, Qt::Key_Escape);
    sendMove(f.window, QPointF(600, 400));
    scheduler().settle();
    EXPECT_EQ(shown(titles[1], 2), fill);
    app.stop();
}

TEST(MainWindowView, TheEditMenuActsOnTheFocusedTextField) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    FocusedField f(app);
    ASSERT_TRUE(f.field);
    QObject* edit = f.open(QStringLiteral("Bearbeiten"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->property("visible").toBool());
    EXPECT_EQ(edit->property("count").toInt(), 6) << "undo, redo, cut, copy, paste, select all";
    ASSERT_TRUE(f.choose(edit, QStringLiteral("Alles auswählen")));
    EXPECT_EQ(f.field->property("selectedText").toString(), QStringLiteral("Hallo Welt"));
    ASSERT_TRUE(f.choose(f.open(QStringLiteral("Bearbeiten")), QStringLiteral("Ausschneiden")));
    EXPECT_EQ(f.field->property("text").toString(), QString());
    ASSERT_TRUE(f.choose(f.open(QStringLiteral("Bearbeiten")), QStringLiteral("Widerrufen")));
    EXPECT_EQ(f.field->property("text").toString(), QStringLiteral("Hallo Welt"));
    EXPECT_EQ(f.window->activeFocusItem(), f.field);
    app.stop();
}

// A menu closed by Escape, by a second click on its title or from the keyboard leaves the bar as
// it found it: the next click on a title opens its menu, and the editing commands, chosen in a
// menu or by their keys, act on the field that had the focus.
TEST(MainWindowView, TheMenusOpenCloseAndActOnTheFieldInAnyOrderOfPointerAndKeys) {
    using namespace detail_MainWindowTest;
    // The titles light under the pointer, as on a desktop.
    QStyleHints* hints = QGuiApplication::styleHints();
    const bool hoverEffects = hints->useHoverEffects();
    hints->setUseHoverEffects(true);
    const auto restore = qScopeGuard([&] { hints->setUseHoverEffects(hoverEffects); });
    Application app(simOptions());
    FocusedField f(app);
    ASSERT_TRUE(f.field);
    auto* menus = f.window->property("mainMenu").value<MainMenuModel*>();
    ASSERT_TRUE(menus);
    // What a key equivalent runs: the item, with the window's focus as it is.
    const auto byKeys = [&](const QString& title) {
        const QVariantList items = menus->items(1);
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).toMap().value(QStringLiteral("title")).toString() == title)
                return menus->trigger(1, i, f.window);
        return false;
    };
    const auto deselect = [&] { QMetaObject::invokeMethod(f.field, "deselect"); };

    // Escape with the pointer resting on the title, then a click on it again.
    QObject* edit = f.open(QStringLiteral("Bearbeiten"));
    ASSERT_TRUE(edit);
    sendKey(f.window, Qt::Key_Escape);
    scheduler().settle();
    EXPECT_FALSE(edit->property("visible").toBool());
    EXPECT_EQ(f.window->activeFocusItem(), f.field);
    EXPECT_TRUE(byKeys(QStringLiteral("Alles auswählen")));
    EXPECT_EQ(f.field->property("selectedText").toString(), QStringLiteral("Hallo Welt"));
    deselect();
    edit = f.open(QStringLiteral("Bearbeiten"));
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->property("visible").toBool()) << "the click after Escape opens the menu";

    // A second click closes it; the field keeps the keys.
    f.clickTitle(QStringLiteral("Bearbeiten"));
    EXPECT_FALSE(edit->property("visible").toBool());
    EXPECT_EQ(f.window->activeFocusItem(), f.field);
    EXPECT_TRUE(byKeys(QStringLiteral("Alles auswählen")));
    EXPECT_EQ(f.field->property("selectedText").toString(), QStringLiteral("Hallo Welt"));
    deselect();

    // From the keyboard: Up closes the menu onto its title, which holds the focus; the commands
    // still act on the field, and Escape hands the focus back to it.
    edit = f.open(QStringLiteral("Bearbeiten"));
    ASSERT_TRUE(edit);
    sendKey(f.window, Qt::Key_Up);
    scheduler().settle();
    EXPECT_FALSE(edit->property("visible").toBool());
    EXPECT_NE(f.window->activeFocusItem(), f.field);
    EXPECT_TRUE(byKeys(QStringLiteral("Alles auswählen")));
    EXPECT_EQ(f.field->property("selectedText").toString(), QStringLiteral("Hallo Welt"));
    deselect();
    sendKey(f.window, Qt::Key_Down);
    scheduler().settle();
    EXPECT_TRUE(edit->property("visible").toBool()) << "Down opens the highlighted menu";
    sendKey(f.window, Qt::Key_Escape);
    scheduler().settle();
    EXPECT_FALSE(edit->property("visible").toBool());
    sendKey(f.window, Qt::Key_Escape);
    scheduler().settle();
    EXPECT_EQ(f.window->activeFocusItem(), f.field);
    ASSERT_TRUE(f.choose(f.open(QStringLiteral("Bearbeiten")), QStringLiteral("Alles auswählen")));
    EXPECT_EQ(f.field->property("selectedText").toString(), QStringLiteral("Hallo Welt"));
    EXPECT_EQ(f.window->activeFocusItem(), f.field);
    app.stop();
}

// Leaving a content module's settings page for another category or a sidebar page: the page on
// its way out keeps its module's model, so none of its rows reads a missing model meanwhile.
TEST(MainWindowView, LeavingAModuleSettingsPageReadsNoMissingModel) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    const SettingsCategory legal{SettingsCategory::Kind::module, QStringLiteral("legal")};
    const SettingsCategory medical{SettingsCategory::Kind::module, QStringLiteral("medical")};
    const SettingsCategory agent{SettingsCategory::Kind::agentModus, {}};
    struct Step {
        SettingsCategory category;
        const char* page;
    };
    const Step steps[] = {{legal, "moduleSettingsPage"},
                          {agent, "settingsPage-agentModus"},
                          {medical, "moduleSettingsPage"},
                          {legal, "moduleSettingsPage"},
                          {SettingsCategory{}, "settingsPage-allgemein"}};
    logs().clear();
    for (const Step& step : steps) {
        app.router().openSettings(step.category);
        scheduler().settle();
        dropReplacedItems();
        EXPECT_NE(findItem(window, QString::fromLatin1(step.page)), nullptr) << step.page;
    }
    app.router().openSettings(legal);
    scheduler().settle();
    app.router().showPage(MainDestination::konto);
    scheduler().settle();
    dropReplacedItems();
    for (const char* warning : {"TypeError", "Unable to assign", "of null"})
        EXPECT_FALSE(logs().containsAnywhere(QString::fromLatin1(warning))) << warning;
}

// The shown page is made at the width it shows at, so its texts are laid out once: the page
// column's width comes from the window, whose content item gets its size only later.
TEST(MainWindowView, TheFirstPageIsMadeAtItsFinalWidth) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    QQmlComponent component(&app.qmlEngine(), viewUrl(QStringLiteral("MainWindow.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> root(component.beginCreate(app.qmlEngine().rootContext()));
    ASSERT_NE(root, nullptr);
    component.setInitialProperties(root.get(), app.viewProperties(QStringLiteral("MainWindow.qml")));
    auto* loader = root->findChild<QQuickItem*>(QStringLiteral("pageLoader"));
    ASSERT_NE(loader, nullptr);
    // Every width the page takes from its making on.
    std::vector<qreal> widths;
    QObject::connect(loader, &QQuickItem::childrenChanged, loader, [&] {
        for (QQuickItem* page : loader->childItems()) {
            widths.push_back(page->width());
            QObject::connect(page, &QQuickItem::widthChanged, loader,
                             [&widths, page] { widths.push_back(page->width()); });
        }
    });
    component.completeCreate();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    window->show();
    scheduler().settle();
    QQuickItem* page = findItem(window, QStringLiteral("page-start"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->width(), window->width() - 232);
    ASSERT_FALSE(widths.empty());
    for (const qreal width : widths)
        EXPECT_EQ(width, page->width());
}

// The accessibility notice stands above the page while the dictation key cannot work, the page
// right below it; without it the page takes the column from its top.
TEST(MainWindowView, TheAccessibilityNoticeStandsAboveThePageWhileNeeded) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    app.dictationPipeline().setNeedsAccessibility(false);
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    QQuickItem* page = findItem(window, QStringLiteral("pageLoader"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(findItem(window, QStringLiteral("accessibilityNotice")), nullptr);
    EXPECT_EQ(page->y(), 0);

    app.dictationPipeline().setNeedsAccessibility(true);
    QQuickItem* notice = findItem(window, QStringLiteral("accessibilityNotice"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->property("text").toString(), app.mainWindowModel().accessibilityMessage());
    const QRectF placed = notice->mapRectToItem(page->parentItem(), notice->boundingRect());
    EXPECT_EQ(placed.x(), 48);
    EXPECT_EQ(placed.y(), app.mainWindowModel().noticeTopInset());
    EXPECT_EQ(placed.width(), page->width() - 48 - 56);
    EXPECT_GT(placed.height(), 0);
    EXPECT_EQ(page->y(), placed.bottom());
    EXPECT_EQ(page->height(), page->parentItem()->height() - placed.bottom());

    app.dictationPipeline().setNeedsAccessibility(false);
    dropReplacedItems();
    EXPECT_EQ(findItem(window, QStringLiteral("accessibilityNotice")), nullptr);
    EXPECT_EQ(page->y(), 0);
}

// The shown page keeps to the top inset as it changes: it comes in at the inset it opens at, and
// the accessibility notice coming and going above it moves its content without a new page.
TEST(MainWindowView, TheShownPageKeepsToTheTopInset) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    app.dictationPipeline().setNeedsAccessibility(false);
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    const auto topPadding = [](QQuickItem* page) { return page->property("topPadding").toDouble(); };
    QQuickItem* start = findItem(window, QStringLiteral("page-start"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(topPadding(start), 36);
    app.dictationPipeline().setNeedsAccessibility(true);
    EXPECT_EQ(findItem(window, QStringLiteral("page-start")), start);
    EXPECT_EQ(topPadding(start), 24);
    app.dictationPipeline().setNeedsAccessibility(false);
    EXPECT_EQ(topPadding(start), 36);

    app.router().setSelectedTab(MainDestination::woerterbuch);
    dropReplacedItems();
    QQuickItem* dictionary = findItem(window, QStringLiteral("page-woerterbuch"));
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(topPadding(dictionary), 60);
    app.dictationPipeline().setNeedsAccessibility(true);
    EXPECT_EQ(topPadding(dictionary), 24);
}

// A sidebar row: one button that takes no focus, selected at once when it starts active (no fade
// in the window's first frame), its surface painted while active, its title drawn as a Text item
// draws it, read by its title.
TEST(MainWindowView, ASidebarRowIsOneButtonReadByItsTitle) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    QQmlComponent component(&app.qmlEngine());
    component.setData(R"(import QtQuick
import ZelvanVoice.Components
Window {
    width: 300; height: 140; color: "#808080"
    property int clicks: 0
    ZVNavRow { objectName: "active"; width: 232; title: "Start"; iconName: "zv-gear"; isActive: true }
    ZVNavRow { objectName: "idle"; y: 50; width: 232; title: "Hilfe"; iconName: "zv-help"; isExternal: true
               onClicked: clicks++ }
    // The active row again, its title a Text item of the label's style where the row puts it.
    ZVNavRow { y: 100; width: 232; iconName: "zv-gear"; isActive: true
        Text { x: 41; anchors.verticalCenter: parent.verticalCenter; text: "Start"
               font: ZVTextStyles.navLabel.font; color: ZVEnv.palette.zvTextPrimary }
    }
}
)",
                      QUrl(QStringLiteral("qrc:/test/NavRows.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    window->show();
    auto* active = root->findChild<QQuickItem*>(QStringLiteral("active"));
    auto* idle = root->findChild<QQuickItem*>(QStringLiteral("idle"));
    ASSERT_TRUE(active && idle);
    EXPECT_EQ(active->implicitHeight(), 36);
    EXPECT_DOUBLE_EQ(active->property("selection").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(idle->property("selection").toDouble(), 0.0);

    // The selected surface shows behind the active row's empty trailing part, not behind the idle one.
    const QImage frame = window->grabWindow();
    ASSERT_FALSE(frame.isNull());
    EXPECT_NE(frame.pixelColor(150, 18), frame.pixelColor(150, 50 + 18));
    EXPECT_EQ(frame.pixelColor(150, 50 + 18), QColor(0x80, 0x80, 0x80));
    // The row draws its title as the Text item does.
    EXPECT_EQ(frame.copy(0, 0, 232, 36), frame.copy(0, 100, 232, 36));

    // A screen reader that starts after the rows were made finds them.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(active), nullptr);
    AssistiveTechnologyOn screenReader;
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(active);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::Button);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Start"));
    EXPECT_TRUE(a11y->state().selected);
    active->setProperty("isActive", false);
    EXPECT_FALSE(a11y->state().selected);
    active->setProperty("title", QStringLiteral("Übersicht"));
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Übersicht"));

    // A click anywhere on the row reports it; the focus stays where it was.
    QQuickItem* focused = window->activeFocusItem();
    sendClick(window, idle->mapToScene(QPointF(idle->width() - 4, idle->height() / 2)));
    scheduler().settle();
    EXPECT_EQ(root->property("clicks").toInt(), 1);
    EXPECT_EQ(window->activeFocusItem(), focused);
    QAccessible::queryAccessibleInterface(idle)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    EXPECT_EQ(root->property("clicks").toInt(), 2);
}

} // namespace zv::test

namespace zv::test {

namespace detail_MainWindowTest {

DictionaryWord word(const QString& text, DictionaryWordSource source = DictionaryWordSource::Manual,
                    const QStringList& heard = {}) {
    DictionaryWord w;
    w.word = text;
    w.source = source;
    for (const QString& from : heard)
        w.corrections.push_back(DictionaryCorrection{from, text, QStringLiteral("de")});
    return w;
}

} // namespace detail_MainWindowTest

TEST(DictionaryPage, ExactMatchIgnoresCaseButNotAccents) {
    using namespace detail_MainWindowTest;
    const QList<DictionaryWord> words{word(QStringLiteral("Haus")), word(QStringLiteral("Müller"))};
    EXPECT_TRUE(dictionaryHasExactMatch(words, dictionaryTerm(QStringLiteral("  Haus \n"))));
    EXPECT_TRUE(dictionaryHasExactMatch(words, QStringLiteral("haus")));
    EXPECT_FALSE(dictionaryHasExactMatch(words, QStringLiteral("Muller")));
    EXPECT_FALSE(dictionaryHasExactMatch(words, QStringLiteral("Hau")));
}

TEST(DictionaryPage, EntriesFilterByContainmentAndJoinHeardFormsOnce) {
    using namespace detail_MainWindowTest;
    const QList<DictionaryWord> words{
        word(QStringLiteral("Haus"), DictionaryWordSource::Auto, texts({"hous", "haus", "hous"})),
        word(QStringLiteral("Hausboot")), word(QStringLiteral("Maus"))};
    const auto all = dictionaryEntries(words, {});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], (DictionaryEntry{QStringLiteral("Haus"), true, QStringLiteral("„hous“, „haus“")}));
    EXPECT_EQ(all[1], (DictionaryEntry{QStringLiteral("Hausboot"), false, {}}));
    const auto filtered = dictionaryEntries(words, QStringLiteral("HAUS"));
    ASSERT_EQ(filtered.size(), 2u);
    EXPECT_TRUE(dictionaryEntries(words, QStringLiteral("xyz")).empty());
}

TEST(DictionaryPage, AddingGivesTheStoresOutcomeAsANote) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    DictionaryPageModel model(app.dictionary(), app.settings(), &app.autoDictionary());
    DictionaryPageState state;
    state.setModel(&model);
    EXPECT_TRUE(state.showsEmptyState());
    state.setQuery(QStringLiteral("x"));
    EXPECT_FALSE(state.showsEmptyState());
    EXPECT_TRUE(state.showsGlossary());

    struct Case {
        QString query;
        QString note;
        bool danger;
    };
    const Case cases[] = {
        {QStringLiteral("  Haus "), {}, false},
        {QStringLiteral("haus"), QStringLiteral("Schon im Wörterbuch."), false},
        {QString(35, u'x'), {}, false},
        {QString(36, u'y'), QStringLiteral("Dieser Begriff ist zu lang fürs Wörterbuch."), true},
        {QStringLiteral("eins zwei drei"), {}, false},
        {QStringLiteral("a b c d"),
         QStringLiteral("Bitte einzelne Wörter oder kurze Begriffe – keine Sätze."), true},
    };
    for (const Case& c : cases) {
        state.setQuery(c.query);
        state.add();
        EXPECT_EQ(state.rejectionText(), c.note) << c.query.toStdString();
        EXPECT_EQ(state.rejectionDanger(), c.danger) << c.query.toStdString();
        // A successful add empties the field; a refusal keeps what was typed.
        EXPECT_EQ(state.query(), c.note.isEmpty() ? QString() : c.query) << c.query.toStdString();
    }
    EXPECT_EQ(model.wordCount(), 3);
    // Typing removes the note.
    state.setQuery(QStringLiteral("a b c d "));
    EXPECT_EQ(state.rejectionText(), QString());

    state.setQuery(QStringLiteral("  Haus "));
    EXPECT_EQ(state.addLabel(), QString());
    state.setQuery(QStringLiteral("Muller"));
    EXPECT_EQ(state.addLabel(), QStringLiteral("„Muller“ hinzufügen"));
}

TEST(DictionaryPage, RemovingAManualWordWithHeardFormsForgetsItFirst) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    DictionaryPageModel model(app.dictionary(), app.settings(), &app.autoDictionary());
    ASSERT_EQ(app.dictionary().addWord(QStringLiteral("Tisch")), DictionaryStore::EntryOutcome::added);
    QStringList forgotten;
    QObject::connect(&app.dictionary(), &DictionaryStore::forgotten,
                     [&forgotten](const QString& w) { forgotten.push_back(w); });
    model.removeEntry(QStringLiteral("Tisch"), false, false);
    EXPECT_TRUE(forgotten.isEmpty());
    EXPECT_EQ(model.wordCount(), 0);

    ASSERT_EQ(app.dictionary().addWord(QStringLiteral("Stuhl")), DictionaryStore::EntryOutcome::added);
    model.removeEntry(QStringLiteral("Stuhl"), false, true);
    EXPECT_EQ(forgotten, QStringList{QStringLiteral("Stuhl")});
    EXPECT_EQ(model.wordCount(), 0);
}

TEST(DictionaryPage, SwitchingLearningOffStoresTheSetting) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    DictionaryPageModel model(app.dictionary(), app.settings(), &app.autoDictionary());
    model.setAutoLearning(true);
    EXPECT_TRUE(app.settings().autoDictionaryLearning());
    model.setAutoLearning(false);
    EXPECT_FALSE(app.settings().autoDictionaryLearning());
    EXPECT_FALSE(model.autoLearning());
}

} // namespace zv::test

namespace zv::test {

TEST(AccountPage, TheTypedAddressConfirmsTrimmedAndIgnoringCase) {
    using namespace detail_MainWindowTest;
    const QString email = QStringLiteral("anna@example.org");
    struct Case {
        const char* typed;
        bool confirmed;
    };
    const Case cases[] = {
        {"anna@example.org", true},
        {"  ANNA@Example.ORG\n", true},
        {"anna @example.org", false},
        {"anna@example.or", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deleteAccountConfirmed(email, QString::fromUtf8(c.typed)), c.confirmed) << c.typed;
    EXPECT_FALSE(deleteAccountConfirmed({}, {}));
    EXPECT_FALSE(deleteAccountConfirmed({}, QStringLiteral(" ")));
}

TEST(AccountPage, SignOutWithWipeWaitsForTheWipe) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    HeldHistoryWipe wipe;
    std::function<void()>& pendingWipe = wipe.pending;
    QStringList& steps = wipe.steps;
    AccountPageModel model(app.session(), app.account(), app.confirmCenter(), wipe);
    EXPECT_EQ(model.displayName(), QStringLiteral("–"));
    EXPECT_EQ(model.email(), QString());

    model.requestSignOut();
    const auto& request = app.confirmCenter().request();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->title, QStringLiteral("Abmelden?"));
    ASSERT_EQ(request->actions.size(), 2u);
    EXPECT_EQ(request->actions[1].label, QStringLiteral("Abmelden & Verlauf löschen"));
    EXPECT_EQ(request->actions[1].role, ConfirmRequest::Action::Role::destructive);
    EXPECT_EQ(request->cancelLabel, QStringLiteral("Abbrechen"));
    app.confirmCenter().answer(request->id, request->actions[1].id);
    EXPECT_EQ(steps, QStringList{QStringLiteral("wipe")});
    ASSERT_TRUE(pendingWipe);
    pendingWipe();
    EXPECT_FALSE(app.session().session().has_value());
}

// The sign-out button shows its icon after the label, the delete button its bin before it.
TEST(AccountPage, TheButtonsShowTheirIconsBesideTheirLabels) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    // The modules' one-time welcomes were seen before: no card covers the page.
    for (const ContentModule& module : ContentModule::all())
        app.userDefaults().setBool(QStringLiteral("welcomeShown.") + module.slug, true);
    QQuickWindow* window = signedInMainWindow(app);
    ASSERT_TRUE(window);
    app.router().setSelectedTab(MainDestination::konto);
    for (int i = 0; i < 3; ++i) {
        scheduler().settle();
        QCoreApplication::processEvents();
        window->grabWindow();
    }
    struct Expected {
        const char* button;
        const char* icon;
        qreal size;
        bool afterLabel;
        qreal gap;
    };
    for (const Expected& e : {Expected{"signOutButton", "zv-logout", 14, true, 6},
                              Expected{"deleteAccountButton", "zv-trash", 14, false, 8}}) {
        SCOPED_TRACE(e.button);
        QQuickItem* button = findItem(window, QString::fromLatin1(e.button));
        ASSERT_NE(button, nullptr);
        window->grabWindow();
        const QString text = button->property("text").toString();
        QQuickItem* icon = nullptr;
        QQuickItem* label = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->isVisible() && at->property("icon").toString() == QLatin1String(e.icon))
                icon = at;
            if (at->isVisible() && at != button && at->property("text").toString() == text)
                label = at;
            for (QQuickItem* child : at->childItems())
                walk(child);
        };
        walk(button);
        ASSERT_NE(icon, nullptr) << "no visible icon " << e.icon;
        ASSERT_NE(label, nullptr);
        EXPECT_DOUBLE_EQ(icon->width(), e.size);
        EXPECT_FALSE(label->property("truncated").toBool()) << "the label has its room beside the icon";
        const qreal iconX = icon->mapToItem(button, QPointF(0, 0)).x();
        const qreal labelX = label->mapToItem(button, QPointF(0, 0)).x();
        if (e.afterLabel)
            EXPECT_NEAR(iconX - (labelX + label->width()), e.gap, 0.5);
        else
            EXPECT_NEAR(labelX - (iconX + icon->width()), e.gap, 0.5);
    }
}

TEST(AccountPage, ContinuingToDeleteOpensTheSheetAndClosingClearsTheError) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    AccountPageModel& model = app.accountPageModel();
    model.requestDeleteAccount();
    model.requestDeleteAccount();
    const auto& request = app.confirmCenter().request();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->title, QStringLiteral("Konto wirklich löschen?"));
    ASSERT_EQ(request->actions.size(), 1u);
    EXPECT_EQ(request->actions[0].label, QStringLiteral("Weiter"));
    EXPECT_FALSE(model.sheetShown());
    app.confirmCenter().answer(request->id, request->actions[0].id);
    EXPECT_TRUE(model.sheetShown());
    EXPECT_FALSE(app.confirmCenter().request());
    // Nobody is signed in: no address confirms, and the store is not asked.
    model.deleteAccount(QString());
    EXPECT_FALSE(model.isDeleting());
    model.closeSheet();
    EXPECT_FALSE(model.sheetShown());
    EXPECT_EQ(model.actionError(), QString());
}

} // namespace zv::test

namespace zv::test {

TEST(LiveTranslationPage, CandidatesAndChipsFollowTheSettings) {
    using namespace detail_MainWindowTest;
    const QStringList additional{QStringLiteral("fr")};
    const QStringList recent{QStringLiteral("es"), QStringLiteral("FR"), QStringLiteral("it"),
                             QStringLiteral("en")};
    EXPECT_EQ(translationTargetCandidates(QStringLiteral("en"), additional, recent),
              (texts({"en", "fr", "es", "it"})));
    EXPECT_EQ(translationTargetCandidates(QString(), {}, {}), QStringList{});
    EXPECT_EQ(translationRecentChips(QStringLiteral("en"), additional, recent), (texts({"es", "it"})));
}

TEST(LiveTranslationPage, SevenTargetsKeepTheSixMostRecentAndChipsCanBeRemoved) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    LiveTranslationModel model(app.settings());
    app.settings().setAdditionalLanguages({QStringLiteral("fr")});
    app.settings().setTranslationRecentTargets({});
    for (const char* code : {"es", "it", "nl", "pl", "tr", "pt", "sv"})
        model.chooseTarget(QString::fromLatin1(code));
    EXPECT_EQ(app.settings().translationRecentTargets(), (texts({"it", "nl", "pl", "tr", "pt", "sv"})));
    // A further dictation language changes the target only; an old target keeps its place.
    model.chooseTarget(QStringLiteral("fr"));
    model.chooseTarget(QStringLiteral("nl"));
    EXPECT_EQ(app.settings().translationRecentTargets(), (texts({"it", "nl", "pl", "tr", "pt", "sv"})));
    EXPECT_EQ(model.chips().size(), 5);
    model.removeRecent(QStringLiteral("pl"));
    EXPECT_EQ(app.settings().translationRecentTargets(), (texts({"it", "nl", "tr", "pt", "sv"})));

    app.settings().setTranslationSourceLanguage(QString());
    EXPECT_EQ(model.sourceSubtitle(), QStringLiteral("folgt deiner Hauptsprache"));
    EXPECT_EQ(model.followMainLabel(), QString());
    EXPECT_FALSE(model.sourcePool().contains(app.settings().mainLanguage()));
    EXPECT_FALSE(model.sourcePool().isEmpty());
    model.chooseSource(QStringLiteral("it"));
    EXPECT_EQ(model.sourceSubtitle(), QString());
    EXPECT_TRUE(model.followMainLabel().startsWith(QStringLiteral("Hauptsprache folgen (")));
    model.followMainLanguage();
    EXPECT_EQ(app.settings().translationSourceLanguage(), QString());
}

} // namespace zv::test

namespace zv::test {

namespace detail_MainWindowTest {

// The text of a formatted phrase, tags dropped.
QString plain(const QString& styled) {
    QString text = styled;
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

int entryCount(const QVariantMap& content) {
    return int(content.value(QStringLiteral("textEntries")).toList().size() +
               content.value(QStringLiteral("cursorEntries")).toList().size());
}

} // namespace detail_MainWindowTest

TEST(CommandReference, PhrasesUseTheLanguagesQuotesAndOder) {
    using namespace detail_MainWindowTest;
    const QColor grey(Qt::gray);
    EXPECT_EQ(plain(commandPhraseText({QStringLiteral("punkt")}, false, false, grey)),
              QStringLiteral("„punkt“"));
    EXPECT_EQ(
        plain(commandPhraseText({QStringLiteral("komma"), QStringLiteral("beistrich")}, false, false, grey)),
        QStringLiteral("„komma“ oder „beistrich“"));
    EXPECT_EQ(plain(commandPhraseText(texts({"a", "b", "c"}), false, true, grey)),
              QStringLiteral("“a”, “b” oder “c”"));
    EXPECT_EQ(plain(commandPhraseText({QStringLiteral("markiere")}, true, false, grey)),
              QStringLiteral("„markiere …“"));
    EXPECT_EQ(commandPhraseText({}, false, false, grey), QString());
    // Every run is escaped.
    EXPECT_FALSE(
        commandPhraseText({QStringLiteral("<b>")}, false, false, grey).contains(QStringLiteral("<b>")));

    struct Case {
        bool translation;
        const char* source;
        const char* main;
        bool english;
    };
    const Case cases[] = {
        {false, "", "en-GB", true}, {false, "de", "en", true}, {true, "de", "en", false},
        {true, "en", "de", true},   {false, "", "de", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commandLanguageIsEnglish(c.translation, QString::fromLatin1(c.source),
                                           QString::fromLatin1(c.main)),
                  c.english)
            << c.source << c.main;
}

TEST(CommandReference, EditCommandsFollowOutputModeEditingAndTranslation) {
    using namespace detail_MainWindowTest;
    Application app(simOptions());
    CommandReferenceModel model(app.settings());
    SettingsStore& settings = app.settings();
    settings.setMainLanguage(QStringLiteral("de"));
    settings.setTranslationEnabled(false);
    settings.setVoiceEditCommands(true);
    settings.setDirectOutput(false);
    const QColor grey(Qt::gray);
    QVariantMap content = model.content(false, grey);
    EXPECT_EQ(entryCount(content), 8);
    EXPECT_FALSE(content.value(QStringLiteral("english")).toBool());
    EXPECT_EQ(content.value(QStringLiteral("linkText")).toString(), QStringLiteral("Auf Englisch anzeigen"));
    EXPECT_EQ(plain(content.value(QStringLiteral("literalPhrase")).toString()),
              QStringLiteral("„… ausgeschrieben“"));
    const QVariantList modules = content.value(QStringLiteral("textModuleRows")).toList();
    ASSERT_EQ(modules.size(), 2);
    EXPECT_EQ(plain(modules[1].toMap().value(QStringLiteral("phrase")).toString()),
              QStringLiteral("„textbaustein … ausgeschrieben“"));

    settings.setDirectOutput(true);
    EXPECT_EQ(entryCount(model.content(false, grey)), 15);
    settings.setTranslationEnabled(true);
    int dimmed = 0;
    content = model.content(false, grey);
    for (const char* column : {"textEntries", "cursorEntries"}) {
        for (const QVariant& e : content.value(QString::fromLatin1(column)).toList())
            dimmed += e.toMap().value(QStringLiteral("dimmed")).toBool() ? 1 : 0;
    }
    EXPECT_GT(dimmed, 0);

    const QVariantMap other = model.content(true, grey);
    EXPECT_TRUE(other.value(QStringLiteral("english")).toBool());
    EXPECT_EQ(other.value(QStringLiteral("linkText")).toString(), QStringLiteral("Auf Deutsch anzeigen"));

    settings.setVoiceEditCommands(false);
    content = model.content(false, grey);
    EXPECT_EQ(entryCount(content), 0);
    EXPECT_FALSE(content.value(QStringLiteral("showsNote")).toBool());
    EXPECT_FALSE(content.value(QStringLiteral("symbolPairs")).toList().isEmpty());
}

} // namespace zv::test
