// The text-module editor in the real main window on a real X11 desktop, on the real store (its
// snapshot file in the test's home, synced with the development service): a new module's name
// and body are typed, Command-1 puts a jump field at the cursor with its word selected, a
// double-click on a choice opens the choice form, Command-S saves (file and service hold it); a
// change made on the service meanwhile turns the save into "Überschreiben"; the module is deleted
// through the confirmation modal. The editor and the library (empty, and with the saved module's
// row) are grabbed to PNG in light and dark.

#include "app/Application.h"
#include "components/Appearance.h"
#include "components/FloatingTooltip.h"
#include "devservice/TextModuleRoutes.h"
#include "stores/ConfirmCenter.h"
#include "stores/TextModuleStore.h"
#include "support/ManualScheduler.h"
#include "support/ServiceFixture.h"
#include "support/SignedInApp.h"
#include "support/TestEnvironment.h"
#include "support/TextModuleStoreProbe.h"
#include "views/MainWindowModel.h"
#include "views/textmodules/ChoiceFieldFormModel.h"
#include "views/textmodules/TextModuleEditorModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_TextModuleEditorDesktopTest {

QQuickItem* item(QQuickItem* at, const QString& name) {
    if (at->objectName() == name && at->isVisible())
        return at;
    for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = item(child, name))
            return found;
    return nullptr;
}

QQuickItem* item(QQuickWindow* window, const QString& name) {
    return item(window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                    : window->contentItem(),
                name);
}

QQuickItem* itemWithText(QQuickItem* at, const QString& text, const QString& notNamed) {
    if (at->isVisible() && at->property("text").toString() == text && at->objectName() != notNamed &&
        at->inherits("QQuickAbstractButton"))
        return at;
    for (QQuickItem* child : at->childItems())
        if (QQuickItem* found = itemWithText(child, text, notNamed))
            return found;
    return nullptr;
}

QPoint centreOf(QQuickItem* it) {
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

// The middle of the character at `index` of a text area, in the window.
QPoint characterPoint(QQuickItem* area, int index) {
    QRectF rect;
    QMetaObject::invokeMethod(area, "positionToRectangle", Q_RETURN_ARG(QRectF, rect), Q_ARG(int, index));
    return area->mapToScene(QPointF(rect.x() + 3, rect.center().y())).toPoint();
}

// Types ASCII text into the window's focus item, key by key.
void typeText(QWindow* window, const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(window, char(c.toLatin1()));
}

// Scrolls the editor to its footer.
void scrollToFooter(QQuickWindow* window) {
    QQuickItem* scroll = item(window, QStringLiteral("textModuleEditorScroll"));
    if (!scroll)
        return;
    scroll->setProperty("contentY", qMax(0.0, scroll->property("contentHeight").toReal() - scroll->height()));
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(150));
}

void grab(QQuickWindow* window, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Grabs the window as `name`-light and `name`-dark, and leaves it light.
void grabLightAndDark(Application& app, QQuickWindow* window, const QString& name) {
    app.appearance().choose(1);
    grab(window, name + QStringLiteral("-light"));
    app.appearance().choose(2);
    grab(window, name + QStringLiteral("-dark"));
    app.appearance().choose(1);
}

std::optional<TextModule> byTitle(const TextModuleStore& store, const QString& title) {
    for (const TextModule& m : store.modules())
        if (m.title == title)
            return m;
    return std::nullopt;
}

} // namespace detail_TextModuleEditorDesktopTest

TEST(TextModuleEditorDesktop, TypeInsertSaveOverwriteAndDelete) {
    using namespace detail_TextModuleEditorDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    const QString token = QStringLiteral("tok-1");
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    TextModuleStore& store = app.textModules();
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return store.isLoaded() && !test::TextModuleStoreProbe::isRefreshing(store); }));
    app.appearance().choose(1);
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));

    TextModuleEditorModel& editor = app.textModuleEditor();
    app.mainWindowModel().select(QStringLiteral("textbausteine"));
    // The empty library in the window, light and dark.
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("page-textbausteine")) != nullptr; }));
    grabLightAndDark(app, window, QStringLiteral("module-library-empty"));
    editor.openNew();
    QQuickItem* area = nullptr;
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return (area = item(window, QStringLiteral("bodyArea"))) != nullptr; }));
    grab(window, QStringLiteral("module-editor-new-light"));
    // The window at its smallest shows the footer's buttons whole without scrolling.
    ASSERT_EQ(window->height(), window->minimumHeight());
    for (const char* name : {"cancelButton", "saveButton"}) {
        QQuickItem* button = item(window, QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        const QRectF shown = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        EXPECT_LE(shown.bottom(), window->height()) << name << " cut at the window's bottom edge";
    }

    // The key of "Sprungfeld einfügen" shows while the pointer rests on it, and a click puts it
    // away although the pointer stays.
    QQuickItem* jump = item(window, QStringLiteral("insertJumpField"));
    ASSERT_NE(jump, nullptr);
    FloatingTooltipWindow* tooltip = app.floatingTooltip();
    ASSERT_NE(tooltip, nullptr);
    QCursor::setPos(window->mapToGlobal(centreOf(jump)));
    QTest::mouseMove(window, centreOf(jump));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().advance(FloatingTooltipAnchor::kDelay);
        return tooltip->isShown();
    }));
    EXPECT_EQ(tooltip->text(), QStringLiteral("Strg+1"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(jump));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !tooltip->isShown(); }));
    scheduler().advance(FloatingTooltipAnchor::kDelay * 2);
    EXPECT_FALSE(tooltip->isShown()) << "the tooltip came back after the click";
    // The click inserted a field; undone, the body is empty again for what follows.
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !editor.body().isEmpty(); }));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return editor.body().isEmpty(); }));

    // The name, then the body with Command-1 at the cursor.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("nameField"))));
    typeText(window, QStringLiteral("Notiz"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return editor.title() == QLatin1String("Notiz"); }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(area));
    typeText(window, QStringLiteral("Hallo "));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return editor.body() == QLatin1String("Hallo "); }));
    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return editor.body() == QLatin1String("Hallo [[Feld]]"); }));
    EXPECT_EQ(area->property("selectionStart").toInt(), 8);
    EXPECT_EQ(area->property("selectionEnd").toInt(), 12);
    EXPECT_TRUE(area->hasActiveFocus());
    typeText(window, QStringLiteral("Name"));
    QTest::keyClick(window, Qt::Key_End);
    typeText(window, QStringLiteral(", KM [[ja|nein]]."));
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return editor.body() == QLatin1String("Hallo [[Name]], KM [[ja|nein]]."); }));
    ASSERT_EQ(editor.fieldRows().size(), 2);

    // A double-click on the choice opens its form; the second option becomes the default.
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, characterPoint(area, 24));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return editor.choiceOpen(); }));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("preset-1")) != nullptr; }));
    EXPECT_EQ(editor.choiceForm()->options(), (QStringList{QStringLiteral("ja"), QStringLiteral("nein")}));
    grab(window, QStringLiteral("module-editor-choice-light"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("preset-1"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return editor.choiceForm()->preset() == 1; }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("choiceConfirm"))));
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return editor.body() == QLatin1String("Hallo [[Name]], KM [[ja|*nein]]."); }));
    EXPECT_FALSE(editor.choiceOpen());

    // A stray "]]" shows its message after the pause; the editor in light and dark.
    area->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    typeText(window, QStringLiteral(" ]]"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return editor.body().endsWith(QLatin1String(" ]]")); }));
    scheduler().advance(TextModuleEditorModel::kIssueDelay);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("bodyIssue")) != nullptr; }));
    grab(window, QStringLiteral("module-editor-light"));
    app.appearance().choose(2);
    grab(window, QStringLiteral("module-editor-dark"));
    app.appearance().choose(1);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window, Qt::Key_Backspace);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return editor.shownSourceIssue() == std::nullopt; }));

    // Command-S: in the file at once, on the service after the quiet time.
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !editor.isOpen(); }));
    const auto saved = byTitle(store, QStringLiteral("Notiz"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->bodySource, QStringLiteral("Hallo [[Name]], KM [[ja|*nein]]."));
    QFile snapshot(*store.snapshotURL(*test::TextModuleStoreProbe::owner(store)));
    ASSERT_TRUE(snapshot.open(QIODevice::ReadOnly));
    EXPECT_TRUE(snapshot.readAll().contains("Hallo [[Name]], KM [[ja|*nein]]."));
    // The library with its row, light and dark.
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("module-Notiz")) != nullptr; }));
    grabLightAndDark(app, window, QStringLiteral("module-library"));
    const QString id = saved->id.toString(QUuid::WithoutBraces);
    scheduler().advance(TextModuleStore::kDebounce);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return test::TextModuleStoreProbe::pending(store).empty() &&
               !test::TextModuleStoreProbe::isSyncing(store);
    }));
    ASSERT_TRUE(server.service().textModules().module(token, id));
    EXPECT_EQ(
        server.service().textModules().module(token, id)->value(QStringLiteral("body_source")).toString(),
        QStringLiteral("Hallo [[Name]], KM [[ja|*nein]]."));

    // Changed on the service while open: the first save turns into "Überschreiben".
    editor.openModule(id);
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return (area = item(window, QStringLiteral("bodyArea"))) != nullptr; }));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return area->property("length").toInt() > 0; }));
    server.service().textModules().change(token, id,
                                          {{QStringLiteral("body_source"), QStringLiteral("Vom Telefon")}});
    store.refreshLibrary();
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        const auto m = byTitle(store, QStringLiteral("Notiz"));
        return !test::TextModuleStoreProbe::isRefreshing(store) && m &&
               m->bodySource == QLatin1String("Vom Telefon");
    }));
    area->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    typeText(window, QStringLiteral(" Gruss"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return editor.hasChanges(); }));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return editor.overwriteConfirmed(); }));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        QQuickItem* save = item(window, QStringLiteral("saveButton"));
        return save && save->property("text").toString() == QStringLiteral("Überschreiben") &&
               item(window, QStringLiteral("saveError"));
    }));
    scrollToFooter(window);
    grab(window, QStringLiteral("module-editor-overwrite-light"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("saveButton"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !editor.isOpen(); }));
    scheduler().advance(TextModuleStore::kDebounce);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return test::TextModuleStoreProbe::pending(store).empty() &&
               !test::TextModuleStoreProbe::isSyncing(store);
    }));
    EXPECT_EQ(
        server.service().textModules().module(token, id)->value(QStringLiteral("body_source")).toString(),
        QStringLiteral("Hallo [[Name]], KM [[ja|*nein]]. Gruss"));

    // "Löschen", confirmed in the modal.
    editor.openModule(id);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        QQuickItem* area = item(window, QStringLiteral("bodyArea"));
        return item(window, QStringLiteral("deleteButton")) && area && area->property("length").toInt() > 0;
    }));
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    scrollToFooter(window);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("deleteButton"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.confirmCenter().request().has_value(); }));
    EXPECT_EQ(app.confirmCenter().request()->message,
              QStringLiteral("„Notiz“ wird auf allen deinen Geräten gelöscht."));
    QQuickItem* confirmDelete = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return (confirmDelete =
                    itemWithText(window->contentItem()->parentItem() ? window->contentItem()->parentItem()
                                                                     : window->contentItem(),
                                 QStringLiteral("Löschen"), QStringLiteral("deleteButton"))) != nullptr;
    }));
    grab(window, QStringLiteral("module-editor-delete-light"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(confirmDelete));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !editor.isOpen(); }));
    EXPECT_FALSE(byTitle(store, QStringLiteral("Notiz")));
    scheduler().advance(TextModuleStore::kDebounce);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return test::TextModuleStoreProbe::pending(store).empty() &&
               !test::TextModuleStoreProbe::isSyncing(store);
    }));
    const auto gone = server.service().textModules().module(token, id);
    EXPECT_TRUE(!gone || gone->value(QStringLiteral("deleted")).toBool());
    app.stop();
}

} // namespace zv::test
