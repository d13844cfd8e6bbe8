// A content module's settings page and its setup card in the real main window on a real X11
// desktop: a stricter retention is picked and confirmed in the modal, "Einrichtung starten" opens
// the card, its gate and steps are clicked through; page and card are grabbed to PNG (the card
// light and dark) in the build folder.

#include "app/Application.h"
#include "components/Appearance.h"
#include "controller/DictationPipeline.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/SignedInApp.h"
#include "support/TestEnvironment.h"
#include "views/module-setup/ModuleSetupPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ModuleViewsDesktopTest {

QQuickItem* item(QQuickWindow* window, const QString& name) {
    std::function<QQuickItem*(QQuickItem*)> search = [&](QQuickItem* at) -> QQuickItem* {
        if (at->objectName() == name && at->isVisible())
            return at;
        for (QQuickItem* child : at->childItems()) {
            if (QQuickItem* found = search(child))
                return found;
        }
        return nullptr;
    };
    return search(window->contentItem());
}

// Popovers live in the window's overlay; search every item the window holds.
QQuickItem* itemWithText(QQuickItem* at, const QString& text) {
    if (at->isVisible() && at->property("text").toString() == text)
        return at;
    for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = itemWithText(child, text))
            return found;
    return nullptr;
}

QPoint centreOf(QQuickItem* it) {
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

void grab(QQuickWindow* window, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    // Two frames, so animations that started with the change have settled.
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_TRUE(window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

} // namespace detail_ModuleViewsDesktopTest

TEST(ModuleViewsDesktop, ModulePageAndSetupCard) {
    using namespace detail_ModuleViewsDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    app.appearance().choose(1);
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));

    // The medical module's page.
    app.router().openSettings({SettingsCategory::Kind::module, QStringLiteral("medical")});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("moduleRetentionPicker")); }));
    grab(window, QStringLiteral("module-page-medical-light"));

    // A stricter retention waits for the modal's "Aktivieren".
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("moduleRetentionPicker"))));
    QQuickItem* oneDay = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        oneDay = itemWithText(window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                                  : window->contentItem(),
                              QStringLiteral("1 Tag lokal behalten"));
        return oneDay != nullptr;
    }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(oneDay));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.confirmCenter().request().has_value(); }));
    EXPECT_EQ(app.settings().effectiveRetention(QStringLiteral("medical")), HistoryRetention::thirtyDays);
    QQuickItem* activate = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        activate = itemWithText(window->contentItem(), QStringLiteral("Aktivieren"));
        return activate != nullptr;
    }));
    grab(window, QStringLiteral("module-page-retention-confirm"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(activate));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return app.settings().effectiveRetention(QStringLiteral("medical")) == HistoryRetention::oneDay;
    }));

    // "Einrichtung starten" opens the card on its first step.
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !app.confirmCenter().request(); }));
    QQuickItem* start = item(window, QStringLiteral("startSetupButton"));
    ASSERT_NE(start, nullptr);
    // A setup from the module page before its welcome was seen: no place is chosen in advance
    // (the signed-in fixture marks the welcomes seen, which would preselect the recognised program).
    app.settings().defaults().setBool(QStringLiteral("welcomeShown.medical"), false);
    start->setProperty("focus", true);
    QMetaObject::invokeMethod(item(window, QStringLiteral("moduleSettingsPage")), "forceActiveFocus");
    // Scroll the page so the button is on screen, then click it.
    QQuickItem* page = item(window, QStringLiteral("moduleSettingsPage"));
    QQuickItem* flickable = page->property("contentItem").value<QQuickItem*>();
    if (flickable)
        flickable->setProperty(
            "contentY", qMax(0.0, flickable->property("contentHeight").toReal() - flickable->height()));
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(start));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("moduleSetupCard")); }));
    ModuleSetupCardModel& card = *app.moduleSetup().card();
    EXPECT_EQ(card.stepText(), QStringLiteral("Schritt 1 von 5"));

    // "Weiter" is locked until a place is chosen.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("continueAction"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return card.lockedHintShown(); }));
    EXPECT_EQ(card.page(), 1);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("recognizedChoice"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return card.placeChoiceValue() == 1; }));
    // Every page of the card in light and in dark.
    auto grabBoth = [&](const QString& name) {
        grab(window, name + QStringLiteral("-light"));
        app.appearance().choose(2);
        grab(window, name + QStringLiteral("-dark"));
        app.appearance().choose(1);
    };
    grabBoth(QStringLiteral("setup-card-place"));

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("continueAction"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return card.page() == 2; }));
    grabBoth(QStringLiteral("setup-card-punctuation"));
    // The practice card of the first run; while the program may not write into fields, the first
    // run's request to allow it instead, in the formal wording.
    EXPECT_TRUE(item(window, QStringLiteral("practiceField")));
    app.dictationPipeline().setNeedsAccessibility(true);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("AXMissingAllow")); }));
    EXPECT_FALSE(item(window, QStringLiteral("practiceField")));
    EXPECT_TRUE(itemWithText(window->contentItem(),
                             QStringLiteral("Aktivieren Sie ZelvanVoice in den Systemeinstellungen. Danach "
                                            "können Sie hier weitermachen.")));
    grab(window, QStringLiteral("setup-card-punctuation-accessibility-light"));
    app.dictationPipeline().setNeedsAccessibility(false);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("practiceField")); }));
    for (int page = 3; page <= 5; ++page) {
        card.goTo(page);
        grabBoth(QStringLiteral("setup-card-step%1").arg(page));
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("continueAction"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !app.moduleSetup().shown(); }));
    EXPECT_FALSE(app.router().moduleSetupRequest());

    // A request with the welcome page, and the legal module's first step.
    app.router().setUpModule(QStringLiteral("medical"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("setUpNowButton")); }));
    grabBoth(QStringLiteral("setup-card-welcome"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("laterButton"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !app.moduleSetup().shown(); }));
    app.router().requestModuleSetup(QStringLiteral("legal"), false);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("moduleSetupCard")); }));
    EXPECT_EQ(card.pageTitle(), QStringLiteral("Fachsprache und Aufbewahrung"));
    grabBoth(QStringLiteral("setup-card-legal-place"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("skipButton"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !app.moduleSetup().shown(); }));
    app.stop();
}

} // namespace zv::test
