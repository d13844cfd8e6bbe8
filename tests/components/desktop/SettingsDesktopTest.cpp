// The settings layer on a real X11 desktop with a real defaults file and a real autostart folder
// in the test's home: every category is opened by clicking its sidebar row and grabbed to PNG in
// light and dark, start at login is switched on, a stricter retention is confirmed in the modal
// (old dictations leave the history database), a shortcut is recorded and the interface language
// is switched and restarted through the simulated relauncher.

#include "XInput.h"
#include "app/Application.h"
#include "components/HotkeyRecorderModel.h"
#include "components/Links.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryStore.h"
#include "models/DictationCommand.h"
#include "models/DisplayEnums.h"
#include "models/Language.h"
#include "platform/relaunch/sim/SimRelauncher.h"
#include "stores/AppRouter.h"
#include "stores/SettingsKeys.h"
#include "stores/SettingsStore.h"
#include "support/AtspiTree.h"
#include "support/LinkFakes.h"
#include "support/ManualScheduler.h"
#include "support/SignedInApp.h"
#include "support/TestEnvironment.h"
#include "views/settings/SettingsViewModels.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace zv::test {

namespace detail_SettingsDesktopTest {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// The first visible item of that name below `from` (the window's root when none).
QQuickItem* item(QQuickWindow* window, const QString& name, QQuickItem* from = nullptr) {
    std::function<QQuickItem*(QQuickItem*)> search = [&](QQuickItem* at) -> QQuickItem* {
        if (at->objectName() == name && at->isVisible())
            return at;
        for (QQuickItem* child : at->childItems()) {
            if (QQuickItem* found = search(child))
                return found;
        }
        return nullptr;
    };
    return search(from ? from : window->contentItem());
}

QPoint centreOf(QQuickItem* it) {
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

// Scrolls the settings page `pageName` so that `target` sits near its top.
void scrollTo(QQuickWindow* window, const QString& pageName, QQuickItem* target) {
    QQuickItem* page = item(window, pageName);
    ASSERT_NE(page, nullptr);
    auto* flickable = page->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(flickable, nullptr);
    flickable->setProperty(
        "contentY",
        std::max(0.0,
                 target->mapToItem(flickable->property("contentItem").value<QQuickItem*>(), QPointF()).y() -
                     120));
    scheduler().settle();
    QCoreApplication::processEvents();
}

const QRegularExpression& macWords() {
    static const QRegularExpression words(
        QStringLiteral("\\bMac\\b|macOS|Dock|Safari|AirPods|Menüleiste|[⌘⌥⌃]"));
    return words;
}

// The texts a user can see under `root`: every visible item's own text, tooltips left aside.
void collectVisibleTexts(QQuickItem* root, QStringList& out) {
    if (!root || !root->isVisible())
        return;
    if (const QVariant text = root->property("text");
        text.typeId() == QMetaType::QString && !text.toString().isEmpty())
        out << text.toString();
    for (QQuickItem* child : root->childItems())
        collectVisibleTexts(child, out);
}

} // namespace detail_SettingsDesktopTest

namespace detail_SettingsDesktopTest {

// What the X server shows of `window` now: the pixels of its last frames as they were put on
// screen one after another, where grabWindow() draws a fresh frame of the whole window.
QImage shownOnScreen(QQuickWindow* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    const QSize size = window->size() * window->devicePixelRatio();
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(window->winId()), 0, 0,
                                          uint16_t(size.width()), uint16_t(size.height()), ~0u),
                            nullptr);
    if (!reply)
        return {};
    const int bytes = xcb_get_image_data_length(reply);
    QImage image;
    if (reply->depth == 24 && bytes == size.width() * size.height() * 4)
        image = QImage(xcb_get_image_data(reply), size.width(), size.height(), QImage::Format_RGB32).copy();
    free(reply);
    return image;
}

// The pixels of `shown` outside `inside` that differ from `fresh`, as a count, with the first one.
struct Trail {
    int pixels = 0;
    QPoint first;
};
Trail trailOutside(const QImage& shown, const QImage& fresh, const QRect& inside) {
    Trail trail;
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = fresh.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (inside.contains(x, y) || qRgb(qRed(rowA[x]), qGreen(rowA[x]), qBlue(rowA[x])) ==
                                             qRgb(qRed(rowB[x]), qGreen(rowB[x]), qBlue(rowB[x])))
                continue;
            if (trail.pixels++ == 0)
                trail.first = QPoint(x, y);
        }
    }
    return trail;
}

} // namespace detail_SettingsDesktopTest

TEST(SettingsDesktop, CategoriesLoginRetentionShortcutAndLanguageOnARealDesktop) {
    using namespace detail_SettingsDesktopTest;
    ZV_REQUIRE_DESKTOP();
    // The login item is the real autostart entry (in the test's own configuration folder); the
    // rest is simulated, the relauncher included.
    ServiceFixture server;
    Application app(signedInOptions(
        server, PlatformResolver::all(PlatformChoice::Sim).with("LOGINITEMS", PlatformChoice::Real)));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    const WallTime now = Scheduler::current().clock().wall();
    for (const auto& [text, age] : {std::pair{QStringLiteral("alt"), Duration(40 * 24h)},
                                    std::pair{QStringLiteral("neu"), Duration(1h)}}) {
        HistoryStore::DictationInput in;
        in.rawText = text;
        in.finalText = text;
        in.durationSeconds = 1;
        in.createdAt = now - std::chrono::duration_cast<WallTime::duration>(age);
        std::optional<bool> stored;
        app.history().recordDictation(in, [&](bool ok) { stored = ok; });
        scheduler().settle();
        ASSERT_EQ(stored, true);
    }
    const auto recent = [&] {
        QStringList texts;
        for (const auto& row : app.history().recent())
            texts << row->record().finalText;
        return texts;
    };
    ASSERT_EQ(recent().size(), 2);

    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));
    const auto click = [&](QQuickItem* at) {
        ASSERT_NE(at, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(at));
    };

    // The main window's settings row opens the layer on "Allgemein".
    click(item(window, QStringLiteral("nav-settings")));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("settingsPage-allgemein")); }));
    SettingsLayerModel& layer = *app.settingsViews().layer();
    EXPECT_EQ(layer.category(), QStringLiteral("allgemein"));

    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("settings-pages"));
    QDir().mkpath(dir);
    const QStringList categories{QStringLiteral("allgemein"),    QStringLiteral("startSichtbarkeit"),
                                 QStringLiteral("audioEingang"), QStringLiteral("datenschutzBackup"),
                                 QStringLiteral("agentModus"),   QStringLiteral("module:medical"),
                                 QStringLiteral("module:legal")};
    for (const char* mode : {"light", "dark"}) {
        app.userDefaults().setString(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        for (const QString& category : categories) {
            SCOPED_TRACE(category.toStdString());
            click(item(window, QStringLiteral("settings-") + category));
            ASSERT_TRUE(scheduler().pumpUntil([&] { return layer.category() == category; }));
            scheduler().settle();
            QCoreApplication::processEvents();
            const QImage image = window->grabWindow();
            ASSERT_FALSE(image.isNull());
            // Each page says what is true on this Linux desktop: no Mac, no Dock, no Safari, no
            // AirPods, no Mac key marks; the rows of what Linux lacks are not offered at all.
            QStringList texts;
            collectVisibleTexts(window->contentItem(), texts);
            EXPECT_EQ(texts.filter(macWords()), QStringList{});
            QString file = category;
            file.replace(QLatin1Char(':'), QLatin1Char('-'));
            EXPECT_TRUE(
                image.save(QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(file, QLatin1String(mode)))));
        }
    }
    app.userDefaults().setString(QStringLiteral("appearanceMode"), QStringLiteral("system"));

    // "Agent-Modus" switched on: without the tools here each integration reports why; a state
    // longer than its line ends in an ellipsis within the line instead of being cut off.
    click(item(window, QStringLiteral("settings-agentModus")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return layer.category() == QStringLiteral("agentModus"); }));
    scheduler().settle();
    click(item(window, QStringLiteral("toggle"), item(window, QStringLiteral("row-agentModusAktiv"))));
    QQuickItem* claudeStatus = item(window, QStringLiteral("integrationStatus"),
                                    item(window, QStringLiteral("row-integration-claude_code")));
    ASSERT_NE(claudeStatus, nullptr);
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return claudeStatus->property("text").toString() != QStringLiteral("Nicht eingerichtet"); }));
    scheduler().settle();
    QCoreApplication::processEvents();
    {
        QStringList texts;
        collectVisibleTexts(window->contentItem(), texts);
        EXPECT_EQ(texts.filter(macWords()), QStringList{}) << "the integrations say where they looked";
    }
    for (const char* key : {"claude_code", "codex", "grok"}) {
        SCOPED_TRACE(key);
        QQuickItem* status = item(window, QStringLiteral("integrationStatus"),
                                  item(window, QStringLiteral("row-integration-") + QLatin1String(key)));
        ASSERT_NE(status, nullptr);
        EXPECT_LE(status->width(), status->parentItem()->width());
        if (status->implicitWidth() > status->parentItem()->width()) {
            EXPECT_TRUE(status->property("truncated").toBool());
        }
    }
    click(item(window, QStringLiteral("toggle"), item(window, QStringLiteral("row-agentModusAktiv"))));
    scheduler().settle();

    // "Start bei Anmeldung": the autostart entry is written and read back.
    click(item(window, QStringLiteral("settings-startSichtbarkeit")));
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return item(window, QStringLiteral("settingsPage-startSichtbarkeit")); }));
    QQuickItem* loginToggle =
        item(window, QStringLiteral("toggle"), item(window, QStringLiteral("row-launchAtLogin")));
    ASSERT_FALSE(loginToggle->property("checked").toBool());
    click(loginToggle);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.platform().loginItem->isEnabled(); }));
    EXPECT_TRUE(loginToggle->property("checked").toBool());
    const QDir autostart(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart"));
    const QStringList entries = autostart.entryList({QStringLiteral("*.desktop")}, QDir::Files);
    ASSERT_EQ(entries.size(), 1);
    QFile entry(autostart.filePath(entries.first()));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec="));

    // A stricter retention waits for "Aktivieren"; then the old dictation leaves the database.
    click(item(window, QStringLiteral("settings-datenschutzBackup")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("retentionPicker")); }));
    click(item(window, QStringLiteral("retentionPicker")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("menuOption3")); }));
    click(item(window, QStringLiteral("menuOption3"))); // "30 Tage lokal behalten"
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return item(window, QStringLiteral("confirmAction")) != nullptr;
    }));
    EXPECT_EQ(app.settings().transcriptRetention(), HistoryRetention::unlimited);
    EXPECT_EQ(item(window, QStringLiteral("confirmTitle"))->property("text").toString(),
              QStringLiteral("Auto-Löschung aktivieren?"));
    click(item(window, QStringLiteral("confirmAction")));
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return app.settings().transcriptRetention() == HistoryRetention::thirtyDays; }));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return recent() == QStringList{QStringLiteral("neu")};
    }));

    // A shortcut is recorded from the keys pressed in the window.
    click(item(window, QStringLiteral("settings-allgemein")));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("quickDictionaryShortcutField")); }));
    QQuickItem* field = item(window, QStringLiteral("quickDictionaryShortcutField"));
    HotkeyRecorderModel* recorder = app.settingsViews().general()->quickDictionaryRecorder();
    click(field);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return recorder->controller()->isRecording(); }));
    XInput keys;
    ASSERT_TRUE(keys.isOpen());
    keys.key("Control_L", true);
    keys.key("j", true);
    keys.key("j", false);
    keys.key("Control_L", false);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        const auto& shortcut = app.settings().quickDictionaryShortcut();
        return shortcut && shortcut->display == QStringLiteral("⌃J");
    }));
    app.userDefaults().flush();
    EXPECT_TRUE(
        UserDefaults(app.userDefaults().path()).dataValue(SettingsKey::quickDictionaryShortcut).has_value());

    // The interface language: the modal offers the restart, which goes through the relauncher.
    auto* relauncher = dynamic_cast<sim::SimRelauncher*>(app.platform().relauncher.get());
    ASSERT_NE(relauncher, nullptr);
    const bool german = app.settings().uiLanguage() == AppUILanguage::de;
    QQuickItem* languages = item(window, QStringLiteral("uiLanguageControl"));
    ASSERT_NE(languages, nullptr);
    // Scrolled into view before the click.
    QQuickItem* page = item(window, QStringLiteral("settingsPage-allgemein"));
    auto* flickable = page->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(flickable, nullptr);
    flickable->setProperty(
        "contentY",
        languages->mapToItem(flickable->property("contentItem").value<QQuickItem*>(), QPointF()).y() - 200);
    scheduler().settle();
    QCoreApplication::processEvents();
    click(item(window, german ? QStringLiteral("segment1") : QStringLiteral("segment0"), languages));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        QQuickItem* title = item(window, QStringLiteral("confirmTitle"));
        return title && title->property("text").toString() == QStringLiteral("Neustart erforderlich");
    }));
    EXPECT_EQ(app.settings().uiLanguage(), german ? AppUILanguage::en : AppUILanguage::de);
    click(item(window, QStringLiteral("confirmAction"))); // "Jetzt neu starten"
    ASSERT_TRUE(scheduler().pumpUntil([&] { return relauncher->helpersStarted == 1; }));
    scheduler().settle();
    app.stop();
}

TEST(SettingsDesktop, TesterPageSwitchesProbeAndHelpOnARealDesktop) {
    using namespace detail_SettingsDesktopTest;
    ZV_REQUIRE_DESKTOP();
    // Speech recognition is the machine's own (none on Linux); the rest is simulated.
    ServiceFixture server;
    Application app(signedInOptions(
        server, PlatformResolver::all(PlatformChoice::Sim).with("ONDEVICE", PlatformChoice::Real)));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    app.settings().setTesterEntitled(true);
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));
    const auto click = [&](QQuickItem* at) {
        ASSERT_NE(at, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(at));
    };
    const QString pageName = QStringLiteral("settingsPage-tester");

    click(item(window, QStringLiteral("nav-settings")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("settings-tester")); }));
    click(item(window, QStringLiteral("settings-tester")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, pageName); }));
    QQuickItem* summary = item(window, QStringLiteral("summaryText"));
    ASSERT_NE(summary, nullptr);
    TesterPageModel& tester = *app.settingsViews().tester();
    const int before = tester.deviationCount();
    EXPECT_EQ(summary->property("text").toString(), tester.summaryText());

    // A switch writes the store, and the summary follows at once.
    QQuickItem* compare =
        item(window, QStringLiteral("toggle"), item(window, QStringLiteral("row-testerShadowCompare")));
    ASSERT_NE(compare, nullptr);
    scrollTo(window, pageName, compare);
    click(compare);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.settings().testerShadowCompare(); }));
    EXPECT_EQ(tester.deviationCount(), before + 1);
    EXPECT_EQ(summary->property("text").toString(), tester.summaryText());
    EXPECT_TRUE(tester.summaryLines().contains(QStringLiteral("Vergleichs-Transkript · Tester · intern")));

    // The probe: Linux has no recogniser on the machine, so the run ends at once with its text.
    QQuickItem* probe = item(window, QStringLiteral("probeButton"));
    ASSERT_NE(probe, nullptr);
    scrollTo(window, pageName, probe);
    click(probe);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        QQuickItem* report = item(window, QStringLiteral("probeReport"));
        return report &&
               report->property("text").toString().startsWith(QStringLiteral("On-Device nicht verfügbar."));
    }));
    EXPECT_TRUE(probe->isEnabled());

    // The spoken commands: a button replaces the whole set, a row's switch one identifier.
    QQuickItem* disableAll = item(window, QStringLiteral("disableAllCommands"));
    ASSERT_NE(disableAll, nullptr);
    scrollTo(window, pageName, disableAll);
    click(disableAll);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return app.settings().disabledCommands().size() == 39; }));
    const QString firstCommand = DictationCommandSpec::all().front().id;
    QQuickItem* commandSwitch =
        item(window, QStringLiteral("toggle"), item(window, QStringLiteral("command-") + firstCommand));
    ASSERT_NE(commandSwitch, nullptr);
    scrollTo(window, pageName, commandSwitch);
    click(commandSwitch);
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return !app.settings().disabledCommands().contains(firstCommand); }));
    EXPECT_EQ(app.settings().disabledCommands().size(), 38);

    // The threshold row is there only while the label waits.
    QQuickItem* threshold = item(window, QStringLiteral("row-statusLabelDelay"));
    ASSERT_NE(threshold, nullptr);
    EXPECT_TRUE(threshold->isVisible());
    app.settings().setStatusLabelMode(StatusLabelMode::hidden);
    EXPECT_FALSE(threshold->isVisible());
    app.settings().setStatusLabelMode(StatusLabelMode::delayed);
    EXPECT_TRUE(threshold->isVisible());

    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("settings-pages"));
    QDir().mkpath(dir);
    for (const char* mode : {"light", "dark"}) {
        app.userDefaults().setString(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        for (const auto& [at, part] : {std::pair{summary, "top"}, std::pair{disableAll, "commands"},
                                       std::pair{probe, "tools"}, std::pair{threshold, "calibration"}}) {
            scrollTo(window, pageName, at);
            const QImage image = window->grabWindow();
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(image.save(QDir(dir).filePath(
                QStringLiteral("tester-%1-%2.png").arg(QLatin1String(part), QLatin1String(mode)))));
        }
    }
    app.userDefaults().setString(QStringLiteral("appearanceMode"), QStringLiteral("system"));

    // "Hilfe & Kontakt": the development service's plain http base forms no web address, so
    // nothing is opened.
    RecordingOpener opener;
    QList<QUrl>& opened = opener.opened;
    ZVLinks::setOpener(&opener);
    click(item(window, QStringLiteral("settings-help")));
    scheduler().settle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
    ZVLinks::setOpener(nullptr);
    app.stop();
}

namespace detail_SettingsDesktopTest {

// Every settings page scrolled down to its end and back with the wheel, in the interface
// language `language`; each page is kept as it shows at its end in settings-trails.
void scrollEveryPageUnderTheSoftwareRenderer(AppUILanguage language) {
    // Qt's software renderer, as where there is no GPU (a virtual machine, a remote desktop): each
    // frame draws only what changed, over what the frames before it left on screen.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    {
        UserDefaults defaults(ApplicationPaths(AppInfo::current().bundleIdentifier).defaultsFile());
        UILanguage::choose(defaults, language);
        defaults.flush();
    }
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    app.settings().setTesterEntitled(true);
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
    // Until nothing moves any more and the window has drawn no frame for a while (a scroll bar
    // that fades draws frames until it is gone).
    const auto drawn = [&](QQuickItem* flickable) {
        int seen = -1;
        int quiet = 0;
        return scheduler().pumpUntil([&] {
            scheduler().settle();
            quiet = frames == seen && !flickable->property("moving").toBool() ? quiet + 1 : 0;
            seen = frames;
            return quiet >= 40;
        });
    };
    XInput input;
    ASSERT_TRUE(input.isOpen());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("nav-settings"))));
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("settingsPage-allgemein")); }));
    SettingsLayerModel& layer = *app.settingsViews().layer();
    const QString dir = QDir(binaryDir()).filePath(QStringLiteral("settings-trails"));
    QDir().mkpath(dir);
    for (const QString& category :
         {QStringLiteral("allgemein"), QStringLiteral("startSichtbarkeit"), QStringLiteral("audioEingang"),
          QStringLiteral("datenschutzBackup"), QStringLiteral("agentModus"), QStringLiteral("module:medical"),
          QStringLiteral("tester")}) {
        SCOPED_TRACE(category.toStdString());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          centreOf(item(window, QStringLiteral("settings-") + category)));
        ASSERT_TRUE(scheduler().pumpUntil([&] { return layer.category() == category; }));
        QString name = category;
        name.replace(QLatin1Char(':'), QLatin1Char('-'));
        QQuickItem* page = item(window, category.startsWith(QStringLiteral("module:"))
                                            ? QStringLiteral("moduleSettingsPage")
                                            : QStringLiteral("settingsPage-") + category);
        ASSERT_NE(page, nullptr);
        auto* flickable = page->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(flickable, nullptr);
        ASSERT_TRUE(drawn(flickable));
        // What scrolls, and the scroll bar beside it that shows while it does.
        QRect bar;
        for (QQuickItem* part : page->childItems())
            if (QByteArray(part->metaObject()->className()).contains("ScrollBar"))
                bar |= part->mapRectToScene(QRectF(0, 0, part->width(), part->height())).toAlignedRect();
        const QRect inside =
            bar |
            flickable->mapRectToScene(QRectF(0, 0, flickable->width(), flickable->height())).toAlignedRect();
        // What the window shows outside the page, drawn without the page's content.
        QQuickItem* content = flickable->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(content, nullptr);
        content->setVisible(false);
        const QImage bare = window->grabWindow();
        content->setVisible(true);
        ASSERT_TRUE(drawn(flickable));
        const QPoint wheelAt = window->mapToGlobal(centreOf(page));
        // Down the page by the wheel, a few notches at a time, to its end, then back up to its top.
        int steps = 0;
        for (const char* end : {"atYEnd", "atYBeginning"}) {
            const int button = end == std::string_view("atYEnd") ? 5 : 4;
            for (; steps < 80 && !flickable->property(end).toBool(); ++steps) {
                const qreal before = flickable->property("contentY").toReal();
                for (int notch = 0; notch < 4; ++notch)
                    input.click(wheelAt.x(), wheelAt.y(), button);
                ASSERT_TRUE(scheduler().pumpUntil(
                    [&] { return flickable->property("contentY").toReal() != before; }));
                ASSERT_TRUE(drawn(flickable));
                const QImage shown = shownOnScreen(window);
                ASSERT_FALSE(shown.isNull());
                const QImage fresh = window->grabWindow();
                // On screen, and in a frame drawn afresh, outside the page is what shows without it.
                for (const auto& [image, what] :
                     {std::pair{&shown, "on screen"}, std::pair{&fresh, "drawn afresh"}}) {
                    const Trail trail = trailOutside(*image, bare, inside);
                    if (trail.pixels > 0) {
                        image->save(
                            QDir(dir).filePath(QStringLiteral("%1-%2.png").arg(name, QLatin1String(what))));
                        bare.save(QDir(dir).filePath(name + QStringLiteral("-bare.png")));
                    }
                    ASSERT_EQ(trail.pixels, 0)
                        << what << ": first at " << trail.first.x() << "," << trail.first.y()
                        << " with the page at " << inside.x() << "," << inside.y() << " " << inside.width()
                        << "x" << inside.height() << ", scrolled to "
                        << flickable->property("contentY").toReal();
                }
                if (end == std::string_view("atYEnd") && flickable->property("atYEnd").toBool())
                    shown.save(
                        QDir(dir).filePath(QStringLiteral("%1-%2-end.png").arg(toRaw(language), name)));
                // Within the page, what was scrolled into view was drawn there.
                const Trail stale = trailOutside(shown, fresh, bar);
                EXPECT_EQ(stale.pixels, 0) << "first at " << stale.first.x() << "," << stale.first.y()
                                           << ", scrolled to " << flickable->property("contentY").toReal();
            }
        }
    }

    // A module's setup comes up over the page and goes from step to step, the key caps of its
    // practice among them: what shows on screen is what a fresh frame draws, inside the card and
    // around it.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      centreOf(item(window, QStringLiteral("settings-module:medical"))));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return layer.category() == QStringLiteral("module:medical"); }));
    QQuickItem* start = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return (start = item(window, QStringLiteral("startSetupButton"))) != nullptr; }));
    scrollTo(window, QStringLiteral("moduleSettingsPage"), start);
    QQuickItem* page = item(window, QStringLiteral("moduleSettingsPage"));
    auto* pageFlickable = page->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(drawn(pageFlickable));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(start));
    QQuickItem* card = nullptr;
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return (card = item(window, QStringLiteral("moduleSetupCard"))) != nullptr; }));
    const auto sameAsAFreshFrame = [&](const char* step) {
        ASSERT_TRUE(drawn(pageFlickable));
        const QImage shown = shownOnScreen(window);
        ASSERT_FALSE(shown.isNull());
        const QImage fresh = window->grabWindow();
        const Trail trail = trailOutside(shown, fresh, QRect());
        if (trail.pixels > 0) {
            shown.save(
                QDir(dir).filePath(QStringLiteral("module-setup-%1-on-screen.png").arg(QLatin1String(step))));
            fresh.save(
                QDir(dir).filePath(QStringLiteral("module-setup-%1-fresh.png").arg(QLatin1String(step))));
        }
        EXPECT_EQ(trail.pixels, 0) << step << ": first at " << trail.first.x() << "," << trail.first.y();
    };
    auto* setup = card->property("card").value<QObject*>();
    ASSERT_NE(setup, nullptr);
    // From the welcome, when it shows, and the choice of place to the practice of punctuation.
    for (int round = 0; round < 4 && setup->property("page").toInt() < 2; ++round) {
        const int page = setup->property("page").toInt();
        sameAsAFreshFrame(page == 0 ? "welcome" : "place");
        if (page == 1)
            if (QQuickItem* everywhere = item(window, QStringLiteral("everywhereChoice"), card))
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(everywhere));
        QQuickItem* next = item(
            window, page == 0 ? QStringLiteral("setUpNowButton") : QStringLiteral("continueAction"), card);
        ASSERT_NE(next, nullptr) << "on page " << page;
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(next));
        ASSERT_TRUE(scheduler().pumpUntil([&] { return setup->property("page").toInt() > page; }))
            << "on page " << page;
    }
    ASSERT_EQ(setup->property("page").toInt(), 2);
    ASSERT_NE(item(window, QStringLiteral("holdRow"), card), nullptr);
    sameAsAFreshFrame("punctuation");
    shownOnScreen(window).save(
        QDir(dir).filePath(QStringLiteral("%1-module-setup-punctuation.png").arg(toRaw(language))));
    app.stop();
}

} // namespace detail_SettingsDesktopTest

TEST(SettingsDesktop, ScrolledPagesLeaveNoTrailUnderTheSoftwareRendererInGerman) {
    ZV_REQUIRE_DESKTOP();
    detail_SettingsDesktopTest::scrollEveryPageUnderTheSoftwareRenderer(AppUILanguage::de);
}

TEST(SettingsDesktop, ScrolledPagesLeaveNoTrailUnderTheSoftwareRendererInEnglish) {
    ZV_REQUIRE_DESKTOP();
    detail_SettingsDesktopTest::scrollEveryPageUnderTheSoftwareRenderer(AppUILanguage::en);
}

// What a screen reader reads on every settings page, over AT-SPI: every control it can move to is
// announced by a name (a switch, a picker and a field by the label of their row), and the
// confirmation that a stricter retention asks for by its title and message.
TEST(SettingsDesktop, EveryControlOfTheSettingsPagesIsAnnouncedByName) {
    using namespace detail_SettingsDesktopTest;
    ZV_REQUIRE_DESKTOP();
    ServiceFixture server;
    Application app(signedInOptions(server));
    ASSERT_TRUE(signInAsOnboardedUser(app, server));
    app.settings().setTesterEntitled(true);
    ASSERT_TRUE(app.showMainWindow());
    QQuickWindow* window = app.mainWindow();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isExposed(); }));
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return window->isActive(); }));
    AtspiTree tree;
    ASSERT_TRUE(tree.isOpen());
    const auto click = [&](QQuickItem* at) {
        ASSERT_NE(at, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(at));
    };
    click(item(window, QStringLiteral("nav-settings")));
    SettingsLayerModel& layer = *app.settingsViews().layer();
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return item(window, QStringLiteral("settingsPage-allgemein")); }));
    // A few controls as they are read: (page, role, name, description).
    const std::vector<std::array<QString, 4>> read{
        {u"allgemein"_s, u"check box"_s, u"Töne bei Start und Ende"_s, {}},
        {u"allgemein"_s, u"push button"_s, u"Klang"_s, u"Sanft"_s},
        {u"allgemein"_s, u"push button"_s, u"Primäres Kürzel"_s, u"Menü"_s},
        {u"allgemein"_s, u"push button"_s, u"Oben rechts"_s, {}},
        {u"allgemein"_s, u"scroll bar"_s, u"Allgemein"_s, {}},
        {u"audioEingang"_s, u"push button"_s, u"Systemstandard"_s, {}},
        {u"datenschutzBackup"_s, u"push button"_s, u"Lokale Datenaufbewahrung"_s,
         u"Unbegrenzt lokal behalten"_s},
        {u"tester"_s, u"check box"_s, u"Komma"_s, {}},
    };
    for (const QString& category :
         {QStringLiteral("allgemein"), QStringLiteral("startSichtbarkeit"), QStringLiteral("audioEingang"),
          QStringLiteral("datenschutzBackup"), QStringLiteral("agentModus"), QStringLiteral("module:medical"),
          QStringLiteral("module:legal"), QStringLiteral("tester")}) {
        SCOPED_TRACE(category.toStdString());
        click(item(window, QStringLiteral("settings-") + category));
        ASSERT_TRUE(scheduler().pumpUntil([&] { return layer.category() == category; }));
        scheduler().settle();
        QCoreApplication::processEvents();
        // The page a screen of it at a time, top to bottom: a screen reader lists what shows.
        QQuickItem* page = item(window, category.startsWith(QStringLiteral("module:"))
                                            ? QStringLiteral("moduleSettingsPage")
                                            : QStringLiteral("settingsPage-") + category);
        ASSERT_NE(page, nullptr);
        auto* flickable = page->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(flickable, nullptr);
        std::vector<AtspiNode> nodes;
        QStringList unnamed;
        for (int screen = 0; screen < 20; ++screen) {
            flickable->setProperty("contentY", screen * flickable->height() * 0.8);
            scheduler().settle();
            QCoreApplication::processEvents();
            const std::vector<AtspiNode> shown = tree.readOwnApplication();
            ASSERT_GT(shown.size(), 20u);
            for (const AtspiNode& node : shown)
                if (node.hasState(AtspiNode::kFocusable) && node.hasState(AtspiNode::kVisible) &&
                    node.name.trimmed().isEmpty() &&
                    !unnamed.contains(node.roleName + QStringLiteral(" in ") + node.trail))
                    unnamed << node.roleName + QStringLiteral(" in ") + node.trail;
            nodes.insert(nodes.end(), shown.begin(), shown.end());
            if (flickable->property("atYEnd").toBool())
                break;
        }
        flickable->setProperty("contentY", 0);
        for (const auto& [page, role, name, description] : read) {
            if (page != category)
                continue;
            EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(),
                                    [&](const AtspiNode& node) {
                                        return node.roleName == role && node.name == name &&
                                               (description.isEmpty() || node.description == description);
                                    }))
                << role.toStdString() << " " << name.toStdString();
        }
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.size() << " of " << nodes.size() << " nodes unnamed:\n  "
                                       << unnamed.join(QStringLiteral("\n  ")).toStdString();
    }

    // The confirmation of a stricter retention reads as a dialog by its title and message.
    click(item(window, QStringLiteral("settings-datenschutzBackup")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("retentionPicker")); }));
    click(item(window, QStringLiteral("retentionPicker")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return item(window, QStringLiteral("menuOption3")); }));
    click(item(window, QStringLiteral("menuOption3")));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return item(window, QStringLiteral("confirmAction")) != nullptr;
    }));
    QCoreApplication::processEvents();
    const QString title = item(window, QStringLiteral("confirmTitle"))->property("text").toString();
    bool dialog = false;
    for (const AtspiNode& node : tree.readOwnApplication())
        dialog = dialog ||
                 ((node.roleName == QLatin1String("dialog") || node.roleName == QLatin1String("alert")) &&
                  node.name == title && node.description.contains(QStringLiteral("Endgültig")));
    EXPECT_TRUE(dialog) << "a dialog named " << title.toStdString();
    click(item(window, QStringLiteral("confirmCancel")));
    app.stop();
}

} // namespace zv::test
