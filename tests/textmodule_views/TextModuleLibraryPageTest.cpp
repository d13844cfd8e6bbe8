// The library page as drawn, offscreen through the application object: rows, conflict rows and
// the empty library, clicked and hovered with QTest, and grabbed to PNG in light and dark in the
// build folder (screenshots/).

#include "app/Application.h"
#include "platform/Platform.h"
#include "platform/pasteboard/Pasteboard.h"
#include "stores/TextModuleStore.h"
#include "support/TestEnvironment.h"
#include "views/textmodules/TextModuleLibraryModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_TextModuleLibraryPageTest {

QQuickItem* item(QQuickItem* at, const QString& name) {
    if (at->objectName() == name && at->isVisible())
        return at;
    for (QQuickItem* child : at->childItems()) {
        if (QQuickItem* found = item(child, name))
            return found;
    }
    return nullptr;
}

QPoint centreOf(QQuickItem* it) {
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

void grab(QQuickWindow* window, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_TRUE(window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

TextModule module(const QString& title, const QString& body, QStringList aliases = {}, bool enabled = true) {
    TextModule m;
    m.id = QUuid::createUuid();
    m.title = title;
    m.spokenAliases = std::move(aliases);
    m.bodySource = body;
    m.isEnabled = enabled;
    m.revision = 1;
    m.updatedAt = WallTime(std::chrono::seconds(1'740'820'500));
    return m;
}

} // namespace detail_TextModuleLibraryPageTest

TEST(TextModuleLibraryPage, RowsConflictsAndTheEmptyLibraryInTheRealPage) {
    using namespace detail_TextModuleLibraryPageTest;
    Application app(Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
    TextModuleStore& store = app.textModules();
    const TextModule brief = module(QStringLiteral("Arztbrief"),
                                    QStringLiteral("Sehr geehrte [[Anrede|*Frau Kollegin|Herr Kollege]],\n"
                                                   "vielen Dank für die Überweisung von [[Name]]."),
                                    {QStringLiteral("Brief"), QStringLiteral("Entlassbrief")});
    const TextModule befund =
        module(QStringLiteral("Befund 10"), QStringLiteral("Röntgen Thorax: [[Befund]]"));
    const TextModule off = module(QStringLiteral("befund 2"), QStringLiteral("Ohne Befund."), {}, false);
    const TextModule gruss = module(QStringLiteral("Gruß"), QStringLiteral("Mit freundlichen Grüßen"));
    TextModule mine = gruss;
    mine.bodySource = QStringLiteral("Mit kollegialen Grüßen");
    const TextModule refused =
        module(QStringLiteral("<b>Zuweisung</b>"), QStringLiteral("Bitte [[Frage]] klären"));
    TextModuleStore::Snapshot snapshot;
    snapshot.owner = 7;
    snapshot.confirmed = {brief, befund, off, gruss};
    snapshot.conflicts = {{gruss.id, {TextModuleSyncRules::ConflictReason::changedElsewhere, mine}},
                          {refused.id, {TextModuleSyncRules::ConflictReason::rejected, refused}}};
    const auto path = store.snapshotURL(7);
    ASSERT_TRUE(path);
    QDir().mkpath(QFileInfo(*path).absolutePath());
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(TextModuleStore::encodeSnapshot(snapshot));
    file.close();
    store.activate(7);
    ASSERT_TRUE(store.isLoaded());

    QQmlComponent component(&app.qmlEngine());
    component.setData(
        "import QtQuick\nimport ZelvanVoice.Components\nimport ZelvanVoice.Views\n"
        "Window { id: w; property int scheme: 1; required property TextModuleLibraryModel model\n"
        " width: 960; height: 720; ZVEnv.requestedScheme: w.scheme; color: ZVEnv.palette.zvWindowBackground\n"
        " TextModuleLibraryPage { objectName: \"page\"; anchors.fill: parent; model: w.model } }\n",
        QUrl(QStringLiteral("qrc:/test/LibraryWindow.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(&app.textModuleLibrary()))}}));
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    ASSERT_NE(window, nullptr);
    window->show();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    QQuickItem* root = window->contentItem();

    // Title order, the conflicts in place of their rows, the refused title as text.
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(root, QStringLiteral("module-Arztbrief")) != nullptr; }));
    EXPECT_EQ(item(root, QStringLiteral("textModuleCount"))->property("text").toString(),
              QStringLiteral("5 Textbausteine"));
    EXPECT_NE(item(root, QStringLiteral("conflict-Gruß")), nullptr);
    EXPECT_EQ(item(root, QStringLiteral("module-Gruß")), nullptr);
    QQuickItem* list = item(root, QStringLiteral("textModuleList"));
    ASSERT_NE(list, nullptr);
    QStringList order;
    for (QQuickItem* entry : list->childItems()) {
        if (entry->childItems().isEmpty())
            continue;
        order.push_back(entry->childItems().first()->objectName());
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("conflict-<b>Zuweisung</b>"),
                                  QStringLiteral("module-Arztbrief"), QStringLiteral("module-befund 2"),
                                  QStringLiteral("module-Befund 10"), QStringLiteral("conflict-Gruß")}));
    grab(window, QStringLiteral("textmodule-library-light"));
    window->setProperty("scheme", 2);
    grab(window, QStringLiteral("textmodule-library-dark"));
    window->setProperty("scheme", 1);

    // Hovering a row trades its count for the buttons; copying puts the readable text out.
    QQuickItem* row = item(root, QStringLiteral("module-Arztbrief"));
    QTest::mouseMove(window, centreOf(row));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return row->property("hovered").toBool(); }));
    QQuickItem* copy = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        copy = item(row, QStringLiteral("copyModule"));
        return copy && copy->opacity() > 0.99;
    }));
    grab(window, QStringLiteral("textmodule-library-hover-light"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(copy));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.platform().pasteboard->string().has_value(); }));
    EXPECT_EQ(*app.platform().pasteboard->string(),
              QStringLiteral("Sehr geehrte Frau Kollegin,\nvielen Dank für die Überweisung von [Name]."));

    // A click on the row opens it in the editor's place; closing shows the list again.
    auto* page = item(root, QStringLiteral("page"));
    auto* state = page->property("pageState").value<TextModuleLibraryPageState*>();
    ASSERT_NE(state, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(row, QStringLiteral("modulePreview"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return state->editing() == QStringLiteral("existing"); }));
    EXPECT_EQ(state->editingID(), brief.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(item(root, QStringLiteral("textModuleScroll")), nullptr);
    state->closeEditor();
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(root, QStringLiteral("textModuleScroll")) != nullptr; }));

    // A search without a match keeps the count.
    state->setQuery(QStringLiteral("xyz"));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        QQuickItem* empty = item(root, QStringLiteral("textModuleEmpty"));
        return empty &&
               empty->property("text").toString() == QStringLiteral("Kein Textbaustein passt zur Suche.");
    }));
    EXPECT_NE(item(root, QStringLiteral("textModuleCount")), nullptr);
    state->setQuery(QString());

    // The empty library: no search row, the long text.
    for (const TextModule& m : {brief, befund, off})
        ASSERT_TRUE(store.deleteModule(m.id));
    ASSERT_TRUE(store.discardConflict(gruss.id));
    ASSERT_TRUE(store.deleteModule(gruss.id));
    ASSERT_TRUE(store.discardConflict(refused.id));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(root, QStringLiteral("textModuleSearchRow")) == nullptr; }));
    EXPECT_TRUE(item(root, QStringLiteral("textModuleEmpty"))
                    ->property("text")
                    .toString()
                    .startsWith(QStringLiteral("Noch keine Textbausteine.")));
    grab(window, QStringLiteral("textmodule-library-empty-light"));
    window->setProperty("scheme", 2);
    grab(window, QStringLiteral("textmodule-library-empty-dark"));
}

} // namespace zv::test
