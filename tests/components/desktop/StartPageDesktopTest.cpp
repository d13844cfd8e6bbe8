// The start page on a real X11 desktop over a real history database in a temporary home: a typed
// search, rows marked with the pointer, Escape, the bulk delete through the confirmation modal,
// and an export through the save panel. Grabs go to the build folder.

#include "app/Application.h"
#include "components/HomeHeroItem.h"
#include "components/KeycapRowItem.h"
#include "components/MarkdownLabelItem.h"
#include "components/Palette.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "platform/Platform.h"
#include "platform/audiofile/AudioFile.h"
#include "platform/mail/sim/SimMail.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "support/AtspiTree.h"
#include "support/AudioFileStoreProbe.h"
#include "support/ManualScheduler.h"
#include "support/SignedInApp.h"
#include "support/TestEnvironment.h"
#include "views/MainWindowModel.h"
#include "views/start/HeroModel.h"
#include "views/start/StartPageModel.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv::test {

namespace detail_StartPageDesktopTest {

using namespace std::chrono_literals;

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

QPoint centreOf(QQuickItem* it) {
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

void grab(QQuickWindow* window, const QString& name) {
    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("start-page"));
    QDir().mkpath(dir);
    scheduler().pumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(window->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

} // namespace detail_StartPageDesktopTest

TEST(StartPageDesktop, SearchMarkEscapeBulkDeleteAndExport) {
    using namespace detail_StartPageDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    HistoryStore& history = app.history();
    const WallTime now = Scheduler::current().clock().wall();
    const char* texts[] = {"Bitte schick mir den Bericht bis Freitag.", "Termin mit der Ärztin verschoben.",
                           "Einkaufsliste: Brot, Käse, Äpfel.", "Die Präsentation ist fertig.",
                           "Ruf mich morgen früh an."};
    const std::shared_ptr<AudioFiles> files = app.platform().audioFiles;
    for (int i = 0; i < 5; ++i) {
        HistoryStore::DictationInput in;
        in.rawText = QString::fromUtf8(texts[i]);
        in.finalText = in.rawText;
        in.durationSeconds = 4.2 + i * 13;
        in.createdAt = now - std::chrono::hours(9 * i);
        if (i == 0) {
            const QString url = history.audioStore().makeCaptureURL(std::nullopt);
            auto writer = files->createForWriting(url, AudioFileSettings{});
            std::vector<float> samples(16000, 0.1f);
            ASSERT_TRUE((*writer)->write(samples.data(), 16000));
            writer->reset();
            in.sourceRecording = url;
        }
        history.recordDictation(in);
        scheduler().settle();
    }
    ASSERT_EQ(history.recent().size(), 5u);

    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));
    StartPageModel& page = app.startPageModel();
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("historyList")) != nullptr; }));
    const QStringList ids = page.entryIDs();
    ASSERT_EQ(ids.size(), 5);
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("mark-") + ids[0]) != nullptr; }));
    // The page opens at its top: the header settles its height after the rows came (the first
    // day's heading takes back its space), and the list stays at its beginning meanwhile.
    QQuickItem* list = item(window, QStringLiteral("historyList"));
    EXPECT_TRUE(list->property("atYBeginning").toBool())
        << "contentY " << list->property("contentY").toDouble() << ", originY "
        << list->property("originY").toDouble() << ", topMargin " << list->property("topMargin").toDouble();
    grab(window, QStringLiteral("full-light"));
    // Longer than the page, the list has its scroll bar.
    const QList<QQuickItem*> listChildren = item(window, QStringLiteral("historyList"))->childItems();
    EXPECT_TRUE(std::any_of(listChildren.begin(), listChildren.end(),
                            [](QQuickItem* child) { return child->inherits("QQuickScrollBar"); }));

    // A typed search narrows the list to the match.
    QQuickItem* search = item(window, QStringLiteral("historySearch"));
    ASSERT_NE(search, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(search));
    for (const char key : {'T', 'e', 'r', 'm', 'i', 'n'})
        QTest::keyClick(window, key);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return page.searchText() == QStringLiteral("Termin"); }));
    scheduler().advance(HistoryStore::kSearchDebounce + 10ms);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return page.rowCount() == 1; }));
    grab(window, QStringLiteral("search-light"));
    // A search that finds nothing, then cleared: the rows come back and the field keeps the
    // keyboard, so what is typed next is the next search.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(search));
    QTest::keyClick(window, Qt::Key_End);
    QTest::keyClick(window, 'q');
    scheduler().advance(HistoryStore::kSearchDebounce + 10ms);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return page.rowCount() == 0; })) << page.rowCount();
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(window, Qt::Key_Backspace);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return page.searchText().isEmpty(); }))
        << page.searchText().toStdString();
    scheduler().advance(HistoryStore::kSearchDebounce + 10ms);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return page.rowCount() == 5; })) << page.rowCount();
    QTest::keyClick(window, 'T');
    ASSERT_TRUE(scheduler().pumpUntil([&] { return page.searchText() == QStringLiteral("T"); }))
        << page.searchText().toStdString();
    QTest::keyClick(window, Qt::Key_Backspace);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return page.searchText().isEmpty(); }));
    scheduler().advance(HistoryStore::kSearchDebounce + 10ms);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return page.rowCount() == 5; })) << page.rowCount();
    window->contentItem()->forceActiveFocus();

    // Marks with the pointer; Escape clears them. A grab lays the list out first, so the rows
    // that came back stand where they are drawn when the pointer goes to them.
    for (int i : {0, 2}) {
        QQuickItem* mark = nullptr;
        ASSERT_TRUE(scheduler().pumpUntil([&] {
            window->grabWindow();
            return (mark = item(window, QStringLiteral("mark-") + ids[i]));
        }));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(mark));
    }
    ASSERT_TRUE(scheduler().pumpUntil([&] { return history.selectedIDs().size() == 2; }));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("bulkDelete")) != nullptr; }));
    grab(window, QStringLiteral("selection-light"));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return history.selectedIDs().isEmpty(); }));

    // Marked again and deleted through the modal: the rows leave the database.
    for (int i : {1, 2}) {
        QQuickItem* mark = nullptr;
        ASSERT_TRUE(
            scheduler().pumpUntil([&] { return (mark = item(window, QStringLiteral("mark-") + ids[i])); }));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(mark));
    }
    ASSERT_TRUE(scheduler().pumpUntil([&] { return history.selectedIDs().size() == 2; }));
    QQuickItem* bulk = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] { return (bulk = item(window, QStringLiteral("bulkDelete"))); }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(bulk));
    QQuickItem* confirm = nullptr;
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return (confirm = item(window, QStringLiteral("confirmAction"))); }));
    grab(window, QStringLiteral("confirm-light"));
    // Escape while the confirmation is open closes the confirmation and keeps the marks.
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !app.confirmCenter().request(); }));
    EXPECT_EQ(history.selectedIDs().size(), 2);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(bulk));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return (confirm = item(window, QStringLiteral("confirmAction"))); }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(confirm));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return page.rowCount() == 3; }));
    history.reloadRecent();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return history.recent().size() == 3u; }));
    EXPECT_EQ(page.entryIDs(), (QStringList{ids[0], ids[3], ids[4]}));

    // Export through the save panel: the hover actions of the first row, the menu, its export.
    auto* panel = dynamic_cast<sim::SimSavePanel*>(app.platform().savePanel.get());
    ASSERT_NE(panel, nullptr);
    const QString target = makeTempDir() + QStringLiteral("/bericht.m4a");
    panel->answer = target;
    QQuickItem* row = nullptr;
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return (row = item(window, QStringLiteral("text-") + ids[0])); }));
    QTest::mouseMove(window, centreOf(row));
    QQuickItem* more = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        more = item(window, QStringLiteral("more-") + ids[0]);
        return more && more->opacity() > 0.99;
    }));
    // On its button the pointer is still over the row: the row stays hovered, its actions stay.
    QTest::mouseMove(window, centreOf(more));
    scheduler().settle();
    ASSERT_FALSE(history.recent().empty());
    EXPECT_TRUE(history.recent().front()->isHovered());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(more));
    QQuickItem* exportEntry = nullptr;
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return (exportEntry = item(window, QStringLiteral("menu-export"))); }));
    grab(window, QStringLiteral("menu-light"));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(exportEntry));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return QFile::exists(target); }))
        << panel->suggestedNames.size() << " " << page.menuRowID().toStdString();
    QFile kept(test::AudioFileStoreProbe::audioDirectory(app.history().audioStore()).value() +
               QLatin1Char('/') + ids[0] + QStringLiteral(".m4a"));
    QFile exported(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly) && exported.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), exported.readAll());
    ASSERT_EQ(panel->suggestedNames.size(), 1u);
    EXPECT_TRUE(panel->suggestedNames[0].startsWith(QStringLiteral("ZelvanVoice-Diktat-")));

    // A kept recording of an interrupted dictation joins the list with its status line.
    AudioFileStore::RecoveryCandidate candidate;
    candidate.url = history.audioStore().makeCaptureURL(std::nullopt);
    candidate.estimatedSeconds = 42.5;
    candidate.createdAt = now + std::chrono::minutes(5);
    history.recovery().add(candidate, QStringLiteral("RECOVERY-1"), QString(), false);
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("status-RECOVERY-1")) != nullptr; }));
    EXPECT_EQ(page.entryIDs().first(), QStringLiteral("RECOVERY-1"));
    grab(window, QStringLiteral("recovery-light"));
    // Assistive technology finds the offer from the window down, as it finds the history rows:
    // the status as a text and its action as a link, whose press starts the recognition.
    std::function<QAccessibleInterface*(QAccessibleInterface*, QAccessible::Role, const QString&, int)> find =
        [&](QAccessibleInterface* at, QAccessible::Role role, const QString& name,
            int depth) -> QAccessibleInterface* {
        if (!at || depth > 40)
            return nullptr;
        if (at->role() == role && at->text(QAccessible::Name) == name)
            return at;
        for (int i = 0; i < at->childCount(); ++i)
            if (QAccessibleInterface* found = find(at->child(i), role, name, depth + 1))
                return found;
        return nullptr;
    };
    QAccessibleInterface* windowNode = QAccessible::queryAccessibleInterface(window);
    EXPECT_TRUE(find(windowNode, QAccessible::StaticText,
                     QStringLiteral("Diktat unterbrochen – Aufnahme gesichert. Text erkennen"), 0));
    QAccessibleInterface* offer = find(windowNode, QAccessible::Link, QStringLiteral("Text erkennen"), 0);
    ASSERT_TRUE(offer);
    ASSERT_TRUE(offer->actionInterface());
    EXPECT_TRUE(offer->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_FALSE(offer->rect().isEmpty());
    // A click on its words, where assistive technology says they are, does the same as its press.
    auto* words = qobject_cast<QQuickItem*>(offer->object());
    ASSERT_TRUE(words);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(words));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        const auto* kept = history.recovery().item(QStringLiteral("RECOVERY-1"));
        return !kept || kept->working;
    }));

    // A recovered text shows as written, cut after its second line, and a drag over it selects it.
    AudioFileStore::RecoveryCandidate second = candidate;
    second.url = history.audioStore().makeCaptureURL(std::nullopt);
    second.createdAt = now + std::chrono::minutes(6);
    history.recovery().add(second, QStringLiteral("RECOVERY-2"),
                           QStringLiteral("Wir <treffen> uns am Montag um neun im großen Besprechungsraum, "
                                          "bringen die Zahlen des dritten Quartals mit und besprechen danach "
                                          "die Planung für das nächste Jahr in aller Ruhe."),
                           false);
    QQuickItem* recovered = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return (recovered = item(window, QStringLiteral("recoveryText-RECOVERY-2"))) != nullptr; }));
    scheduler().settle();
    grab(window, QStringLiteral("recovery-text-light"));
    const QPointF from = recovered->mapToScene(QPointF(2, 6));
    const QPointF to = recovered->mapToScene(QPointF(recovered->width() / 2, 6));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    QTest::mouseMove(window, to.toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to.toPoint());
    EXPECT_TRUE(recovered->property("selectedText").toString().startsWith(QStringLiteral("Wir <treffen>")))
        << recovered->property("selectedText").toString().toStdString();

    app.userDefaults().setString(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
    scheduler().settle();
    grab(window, QStringLiteral("full-dark"));
    app.stop();
}

// What a screen reader reads of the pages, over AT-SPI: the search fields of Home and of the
// dictionary are named by what they search, and nothing of Home is announced as showing while the
// settings layer covers it.
TEST(StartPageDesktop, SearchFieldsAreNamedAndHomeIsNotShownUnderTheSettings) {
    using namespace detail_StartPageDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    HistoryStore::DictationInput in;
    in.rawText = QStringLiteral("Termin mit der Ärztin verschoben.");
    in.finalText = in.rawText;
    in.durationSeconds = 4.2;
    in.createdAt = Scheduler::current().clock().wall();
    app.history().recordDictation(in);
    scheduler().settle();
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("historySearch")) != nullptr; }));
    AtspiTree tree;
    ASSERT_TRUE(tree.isOpen());
    // The nodes of that name, and whether one of them is announced as showing.
    const auto shown = [&](const QString& name) {
        scheduler().settle();
        QCoreApplication::processEvents();
        const std::vector<AtspiNode> nodes = tree.readOwnApplication();
        return std::any_of(nodes.begin(), nodes.end(), [&](const AtspiNode& node) {
            return node.name == name && node.hasState(AtspiNode::kShowing);
        });
    };
    const QString homeSearch = QStringLiteral("Diktate durchsuchen");
    EXPECT_TRUE(shown(homeSearch));
    // The main sidebar's row of a page the settings sidebar does not have.
    const QString dictionaryRow = QStringLiteral("Wörterbuch");
    EXPECT_TRUE(shown(dictionaryRow));

    app.mainWindowModel().select(QStringLiteral("woerterbuch"));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("dictionaryField")) != nullptr; }));
    EXPECT_TRUE(shown(QStringLiteral("Wort suchen oder hinzufügen")));

    app.mainWindowModel().select(QStringLiteral("start"));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("historySearch")) != nullptr; }));
    app.mainWindowModel().openSettings();
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return item(window, QStringLiteral("settingsPage-allgemein")) != nullptr; }));
    EXPECT_FALSE(shown(homeSearch)) << "the start page under the settings";
    EXPECT_FALSE(shown(dictionaryRow)) << "the main sidebar under the settings";
    app.mainWindowModel().closeSettings();
    EXPECT_TRUE(shown(homeSearch));
    app.stop();
}

// At launch the history is read after the window is made: its rows come to a page already at
// its top, and the page stays there, the hero whole below the margin above it.
TEST(StartPageDesktop, RowsThatArriveAfterThePageWasMadeLeaveItAtItsTop) {
    using namespace detail_StartPageDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    QQuickItem* list = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] { return (list = item(window, QStringLiteral("historyList"))); }));
    // The list's top is rarely on a whole pixel (the header's texts have fractional heights), and
    // the list rounds its position to one as it lays out again: a top margin of a fraction shows it.
    QQuickItem* page = item(window, QStringLiteral("page-start"));
    ASSERT_NE(page, nullptr);
    page->setProperty("topPadding", 36.4);
    scheduler().pumpUntil([] { return false; }, 100ms);
    ASSERT_TRUE(list->property("atYBeginning").toBool());

    // The rows come (the first day's heading takes back its space), then the lifetime figures
    // once ten minutes were dictated (the header grows under the rows).
    const WallTime now = Scheduler::current().clock().wall();
    auto record = [&](int i, double seconds) {
        HistoryStore::DictationInput in;
        in.rawText = QStringLiteral("Diktat Nummer %1.").arg(i);
        in.finalText = in.rawText;
        in.durationSeconds = seconds;
        in.createdAt = now - std::chrono::hours(7 * (12 - i));
        app.history().recordDictation(in);
    };
    for (int i = 0; i < 11; ++i)
        record(i, 3);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.startPageModel().rowCount() == 11; }));
    scheduler().pumpUntil([] { return false; }, 100ms);
    ASSERT_FALSE(app.startPageModel().statsShown());
    record(11, 700);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.startPageModel().statsShown(); }));
    scheduler().pumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(list->property("atYBeginning").toBool())
        << "contentY " << list->property("contentY").toDouble() << ", originY "
        << list->property("originY").toDouble() << ", topMargin " << list->property("topMargin").toDouble();
    QQuickItem* hero = item(window, QStringLiteral("hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_NEAR(hero->mapToItem(list, QPointF(0, 0)).y(), 36.4, 0.5);
    app.stop();
}

TEST(StartPageDesktop, TesterDetailsCompareTheStagesAndPlayAndSeekTheRecording) {
    using namespace detail_StartPageDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    app.settings().setTesterUIActive(true);
    app.settings().setTesterHistoryDetails(true);
    HistoryStore& history = app.history();
    HistoryStore::DictationInput in;
    in.rawText = QStringLiteral("termin mit der ärztin verschoben");
    in.finalText = QStringLiteral("Termin mit der Ärztin verschoben.");
    in.durationSeconds = 2;
    in.createdAt = Scheduler::current().clock().wall();
    const QString url = history.audioStore().makeCaptureURL(std::nullopt);
    {
        auto writer = app.platform().audioFiles->createForWriting(url, AudioFileSettings{});
        std::vector<float> samples(32000, 0.1f);
        ASSERT_TRUE((*writer)->write(samples.data(), 32000));
    }
    in.sourceRecording = url;
    history.recordDictation(in);
    scheduler().settle();
    ASSERT_EQ(history.recent().size(), 1u);
    const QString id = history.recent().front()->id();

    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    QQuickItem* text = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] { return (text = item(window, QStringLiteral("text-") + id)); }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(text));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("comparisonMain")) != nullptr; }));
    app.startPageModel().comparison()->setStage(QStringLiteral("ai"));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("comparisonRebuild")) != nullptr; }));
    grab(window, QStringLiteral("comparison-light"));

    // Play, then a click at four fifths of the bar moves the position there.
    QQuickItem* toggle = nullptr;
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return (toggle = item(window, QStringLiteral("playerToggle"))); }));
    QQuickItem* time = item(window, QStringLiteral("playerTime"));
    ASSERT_NE(time, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(toggle));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return time->property("text").toString() == QStringLiteral("0:00 / 0:02");
    })) << time->property("text").toString().toStdString();
    scheduler().advance(600ms);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return time->property("text").toString() == QStringLiteral("0:01 / 0:02");
    })) << time->property("text").toString().toStdString();
    grab(window, QStringLiteral("player-light"));
    QQuickItem* bar = item(window, QStringLiteral("playerBar"));
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      bar->mapToScene(QPointF(bar->width() * 0.8, bar->height() / 2)).toPoint());
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return time->property("text").toString() == QStringLiteral("0:02 / 0:02");
    })) << time->property("text").toString().toStdString();

    app.userDefaults().setString(QStringLiteral("appearanceMode"), QStringLiteral("dark"));
    scheduler().settle();
    grab(window, QStringLiteral("comparison-dark"));
    app.stop();
}

TEST(StartPageDesktop, HeroDrawsTheKeysAsLargeCapsAndKeepsTheHeadlineWordsWhole) {
    using namespace detail_StartPageDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    app.settings().setPrimaryShortcut(DictationShortcut{54, 0, false, QStringLiteral("⌘")});
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    QQuickItem* headline = nullptr;
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return (headline = item(window, QStringLiteral("heroHeadline"))); }));
    auto* heroItem = qobject_cast<ZVHomeHero*>(item(window, QStringLiteral("hero")));
    ASSERT_NE(heroItem, nullptr);
    auto* keys = qobject_cast<ZVHomeHeroPart*>(item(window, QStringLiteral("heroHeadlineKeys")));
    ASSERT_NE(keys, nullptr);
    auto caps = [&] {
        QStringList texts;
        for (const ZVKeycapRow::Cap& cap : keys->keyCaps()) {
            EXPECT_EQ(cap.rect.height(), 40.0) << "large caps";
            texts << cap.text;
        }
        return texts;
    };
    auto accessibleName = [&] {
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(keys);
        return a11y ? a11y->text(QAccessible::Name) : QString();
    };

    // A lone right Command: one cap, read as the key's title; the three parts on one line.
    EXPECT_EQ(caps().size(), 1);
    EXPECT_EQ(accessibleName(), QStringLiteral("Super rechts"));
    EXPECT_TRUE(heroItem->oneRow());
    const double oneRowHeight = heroItem->headlineHeight();
    grab(window, QStringLiteral("hero-light"));

    // The keys are a button that says what a click does; the pointer over them lights the caps,
    // and a click opens their editor. The headline's words and the readiness line are texts.
    QAccessibleInterface* keysButton = QAccessible::queryAccessibleInterface(keys);
    ASSERT_NE(keysButton, nullptr);
    EXPECT_EQ(keysButton->role(), QAccessible::Button);
    EXPECT_EQ(keysButton->text(QAccessible::Description), QStringLiteral("Kürzel ändern"));
    QStringList texts;
    for (QQuickItem* part : headline->childItems())
        if (QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(part);
            a11y && a11y->role() == QAccessible::StaticText)
            texts << a11y->text(QAccessible::Name);
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Halte"), QStringLiteral("und sprich."),
                           QStringLiteral("Du diktierst in jedes Textfeld, in dem dein Cursor steht.")}));
    QAccessibleInterface* readiness =
        QAccessible::queryAccessibleInterface(item(window, QStringLiteral("heroReadiness")));
    ASSERT_NE(readiness, nullptr);
    EXPECT_EQ(readiness->role(), QAccessible::StaticText);
    EXPECT_EQ(readiness->text(QAccessible::Name), app.heroModel().readinessText());
    EXPECT_FALSE(keys->lit());
    QTest::mouseMove(window, keys->mapToScene(QPointF(keys->width() / 2, 20)).toPoint());
    ASSERT_TRUE(scheduler().pumpUntil([&] { return keys->lit(); }));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      keys->mapToScene(QPointF(keys->width() / 2, 20)).toPoint());
    ASSERT_TRUE(scheduler().pumpUntil([&] { return keys->property("editing").toBool(); }));
    EXPECT_NE(keys->property("tip").value<QObject*>(), nullptr) << "the tip is made on the first hover";
    auto* editor = keys->property("editor").value<QObject*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(scheduler().pumpUntil([&] { return editor->property("opened").toBool(); }));
    keys->setProperty("editing", false);
    EXPECT_TRUE(scheduler().pumpUntil([&] { return !editor->property("visible").toBool(); }));
    QTest::mouseMove(window, QPoint(1, 1));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !keys->lit(); }));

    // The microphone's popover is made when it first opens, and opens.
    QQuickItem* microphone = item(window, QStringLiteral("heroMicrophone"));
    ASSERT_NE(microphone, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      microphone->mapToScene(QPointF(microphone->width() / 2, 17)).toPoint());
    QObject* hero = microphone;
    while (hero && hero->objectName() != QLatin1String("hero"))
        hero = hero->parent();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        auto* popover = hero->property("microphonePopover").value<QObject*>();
        return popover && popover->property("opened").toBool();
    }));
    hero->setProperty("microphoneOpen", false);
    scheduler().settle();
    // So is the language's, below its pill, and a pick there closes it.
    QQuickItem* language = item(window, QStringLiteral("heroLanguage"));
    ASSERT_NE(language, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      language->mapToScene(QPointF(language->width() / 2, 17)).toPoint());
    QObject* languagePopover = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        languagePopover = hero->property("languagePopover").value<QObject*>();
        return languagePopover && languagePopover->property("opened").toBool();
    }));
    EXPECT_EQ(languagePopover->property("anchorItem").value<QObject*>(), language);
    hero->setProperty("languageOpen", false);
    EXPECT_TRUE(scheduler().pumpUntil([&] { return !languagePopover->property("visible").toBool(); }));

    // A shortcut pill is one button read by its name; a click on its keys goes to the pill and
    // opens its editor, and the pill is lit.
    auto* assistant = qobject_cast<ZVHomeHeroPart*>(item(window, QStringLiteral("heroShortcut-assistant")));
    ASSERT_NE(assistant, nullptr);
    QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(assistant);
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->role(), QAccessible::Button);
    EXPECT_EQ(pill->text(QAccessible::Name), QStringLiteral("Assistent"));
    EXPECT_EQ(pill->text(QAccessible::Description), QStringLiteral("Kürzel ändern"));
    EXPECT_GT(assistant->face().leadingWidth, 0);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      assistant->mapToScene(QPointF(14, 17)).toPoint());
    ASSERT_TRUE(scheduler().pumpUntil([&] { return assistant->property("editing").toBool(); }));
    EXPECT_TRUE(assistant->lit());
    assistant->setProperty("editing", false);
    scheduler().settle();

    // Narrow: "und sprich." moves below the keys instead of wrapping or shrinking.
    heroItem->setWidth(260 + 32 + 28);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !heroItem->oneRow(); }));
    EXPECT_GT(heroItem->headlineHeight(), oneRowHeight + 4 + 30);

    // Without a key the headline asks for one, and so does the readiness line.
    app.settings().setPrimaryShortcut(DictationShortcut{std::nullopt, 0, false, QString()});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return caps() == QStringList{QStringLiteral("Aufnehmen")}; }));
    EXPECT_EQ(accessibleName(), QStringLiteral("Aufnehmen"));
    EXPECT_EQ(app.heroModel().readinessText(), QStringLiteral("Kürzel in den Einstellungen festlegen"));

    // The empty history names the key that plays Fn, the Menu key, in the primary colour and semibold.
    app.settings().setPrimaryShortcut(DictationShortcut{std::nullopt, 0, true, QStringLiteral("Fn")});
    QQuickItem* empty = nullptr;
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return (empty = item(window, QStringLiteral("historyEmpty"))); }));
    auto* label = qobject_cast<ZVMarkdownLabel*>(empty);
    ASSERT_NE(label, nullptr);
    const auto key = std::find_if(label->pieces().begin(), label->pieces().end(),
                                  [](const ZVMarkdownLabel::Piece& piece) { return piece.text == u"Menü"; });
    ASSERT_NE(key, label->pieces().end()) << label->plainText().toStdString();
    EXPECT_EQ(key->color, paletteColors(ColorScheme::light).zvTextPrimary);
    EXPECT_EQ(key->glyphs.front().rawFont().weight(), QFont::DemiBold);
    app.stop();
}

} // namespace zv::test
