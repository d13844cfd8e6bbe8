// The interface in the language it starts in: the application object is started in English (and
// in German) as after choosing "Sprache der App" and restarting, and every window it shows on the
// way from the sign-in page through the first run, the main window's pages and every settings
// page to the tray menu and the agent panel is read for texts of the other language.

#include "app/Application.h"
#include "controller/DictationPipeline.h"
#include "foundation/AppInfo.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "models/Language.h"
#include "shell/StatusMenu.h"
#include "shell/UpdaterController.h"
#include "stores/AppRouter.h"
#include "stores/SettingsStore.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/ServiceFixture.h"
#include "support/SignedInApp.h"
#include "support/TestEnvironment.h"
#include "support/TestSessionStore.h"
#include "views/MainMenuModel.h"
#include "views/MainWindowModel.h"
#include "views/agentpanel/AgentPanelPresenter.h"
#include "views/module-setup/ModuleSetupPresenter.h"
#include "views/onboarding/OnboardingFlowModel.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace zv::test {

using namespace Qt::StringLiterals;

namespace detail_InterfaceLanguageTest {

// What is shown as it stands in either language: the language options, names and data.
const std::set<QString> kKept{u"Deutsch"_s, u"English"_s, u"ZelvanVoice"_s};

// Words only German sentences and labels use (English ones share "in", "an", "was", "also"...).
const QRegularExpression kGerman(
    QStringLiteral("[äöüÄÖÜß]|\\b(und|nicht|mit|für|ist|ein|eine|einen|zu|von|im|auf|dem|des|der|das|"
                   "du|dich|dein|deine|deinen|dir|wird|werden|bitte|noch|oder|aus|bei|nach|kein|"
                   "keine|alle|jetzt|hier|schon|auch|wie|wenn|Diktat\\w*|Einstellung\\w*|Aufnahme\\w*|"
                   "Mikrofon\\w*|Verlauf|Sprache\\w*|Abbrechen|Weiter|Fertig|Konto|Taste\\w*|"
                   "Textbaustein\\w*|Ersetzung\\w*|Modus|Hinweis\\w*|Schreibstil|Veredelung|"
                   "Anmeld\\w*|Abmelden|Stimme|Befehl\\w*|Seite|Feld\\w*|Neu|Starten|Beenden|"
                   "Sichtbarkeit|Wörterbuch|Übersetzung|Kürzel|Suchen|Speichern|Löschen|"
                   "Schließen|Zurück|Hilfe|Rückmeldung)\\b"));
// Words only English sentences and labels use; the German interface keeps a few English words of
// its own ("Home", "Live", "Engine", "Session", "Panel", "Beta"), which are not among them.
const QRegularExpression
    kEnglish(QStringLiteral("\\b(the|and|you|your|with|is|are|of|for|not|this|that|will|can|please|"
                            "Settings|Cancel|Delete|Close|Open|Save|Dictation|Microphone|History|Language|"
                            "Recording|Done|Continue|Back|Sign|Account|Dictionary|Snippets?|"
                            "Replacements?|Permissions?|Allow|Remove|Search|Add)\\b"));

QString shownText(QString text) {
    if (text.contains(u'<'))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // Link targets of the Markdown texts are addresses, not words.
    static const QRegularExpression link(QStringLiteral("\\]\\([^)]*\\)"));
    return text.replace(link, QStringLiteral("]"));
}

void collectTexts(QQuickItem* item, QStringList& out) {
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    for (const char* name : {"text", "placeholderText", "title"}) {
        const QVariant value = item->property(name);
        if (value.typeId() == QMetaType::QString && !value.toString().trimmed().isEmpty())
            out << shownText(value.toString());
    }
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

void collectTexts(const std::vector<MenuEntry>& entries, QStringList& out) {
    for (const MenuEntry& e : entries) {
        if (!e.title.isEmpty())
            out << e.title;
        collectTexts(e.submenu, out);
    }
}

struct LanguageWalk {
    AppUILanguage language;
    ServiceFixture server;
    std::unique_ptr<Application> app;
    // Texts of the other language, with where they showed.
    QStringList foreign;
    // The menus of the main window's bar, each item as "menu > item".
    QStringList mainMenu;

    explicit LanguageWalk(AppUILanguage l) : language(l) {
        // What choosing the language and restarting leaves in the defaults.
        {
            UserDefaults defaults(ApplicationPaths(AppInfo::current().bundleIdentifier).defaultsFile());
            UILanguage::choose(defaults, language);
            defaults.flush();
        }
        app = std::make_unique<Application>(signedInOptions(server));
    }
    ~LanguageWalk() { app->stop(); }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            scheduler().settle();
            QCoreApplication::processEvents();
        }
    }
    bool isForeign(const QString& text) const {
        const QString trimmed = text.trimmed();
        if (kKept.contains(trimmed))
            return false;
        return (language == AppUILanguage::en ? kGerman : kEnglish).match(trimmed).hasMatch();
    }
    void check(const QString& where, const QStringList& texts) {
        if (qEnvironmentVariableIsSet("ZV_DUMP_TEXTS"))
            std::printf("%s: %lld texts\n  %s\n", qPrintable(where), static_cast<long long>(texts.size()),
                        qPrintable(texts.join(QStringLiteral("\n  "))));
        for (const QString& text : texts)
            if (isForeign(text))
                foreign << where + QStringLiteral(": ") + text;
    }
    void look(const QString& where) {
        settle();
        QStringList texts;
        // ZV_LANGUAGE_WALK_SHOTS=DIR keeps a picture of every window on the way, for a look.
        const QString shots = qEnvironmentVariable("ZV_LANGUAGE_WALK_SHOTS");
        int n = 0;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(window);
            if (!quick || !quick->isVisible())
                continue;
            collectTexts(quick->contentItem(), texts);
            if (!shots.isEmpty() && QDir().mkpath(shots))
                quick->grabWindow().save(
                    QDir(shots).filePath(QStringLiteral("%1-%2-%3.png")
                                             .arg(toRaw(language), QString(where).replace(u' ', u'-'))
                                             .arg(n++)));
        }
        check(where, texts);
    }

    void run() {
        ASSERT_TRUE(app->showMainWindow());
        scheduler().settle();
        scheduler().advance(UpdaterController::kLaunchGateWait);
        look(QStringLiteral("sign-in"));

        signInTestUser(app->session());
        OnboardingFlowModel& flow = app->onboardingFlow();
        look(QStringLiteral("onboarding ") + flow.stepRaw());
        for (int i = 0; i < 12; ++i) {
            const QString before = flow.stepRaw();
            flow.continueFromPage();
            settle();
            if (flow.stepRaw() == before)
                break;
            look(QStringLiteral("onboarding ") + flow.stepRaw());
        }
        flow.skipToFeatureOverview();
        look(QStringLiteral("onboarding ") + flow.stepRaw());
        // The modules' one-time welcomes were seen on an earlier launch.
        for (const ContentModule& module : ContentModule::all())
            app->settings().defaults().setBool(QStringLiteral("welcomeShown.") + module.slug, true);
        app->settings().completeOnboarding();
        settle();
        EXPECT_TRUE(server.roundTrip());

        using D = MainDestination;
        for (const D page : {D::start, D::diktatmodus, D::schreibstil, D::veredelung, D::woerterbuch,
                             D::ersetzungen, D::textbausteine, D::uebersetzung, D::konto}) {
            app->router().showPage(page);
            look(QStringLiteral("page ") + toRaw(page));
        }
        using Kind = SettingsCategory::Kind;
        for (const Kind kind : {Kind::allgemein, Kind::audioEingang, Kind::startSichtbarkeit,
                                Kind::datenschutzBackup, Kind::agentModus, Kind::tester}) {
            app->router().openSettings(SettingsCategory{kind, {}});
            look(QStringLiteral("settings ") + QString::number(int(kind)));
        }
        for (const ContentModule& module : ContentModule::all()) {
            app->router().openSettings(SettingsCategory{Kind::module, module.slug});
            look(QStringLiteral("settings ") + module.slug);
        }

        app->mainWindowModel().openCommandReference();
        look(QStringLiteral("command reference"));
        app->mainWindowModel().closeCommandReference();
        // A module's setup card, page by page.
        app->router().setUpModule(ContentModule::all().front().slug);
        ModuleSetupCardModel& card = *app->moduleSetup().card();
        for (int page = 0; page <= 5; ++page) {
            card.goTo(page);
            look(QStringLiteral("module setup ") + QString::number(page));
        }
        card.close();

        if (auto* menus = app->mainWindow()->property("mainMenu").value<MainMenuModel*>()) {
            for (qsizetype m = 0; m < menus->menus().size(); ++m) {
                const QString title = menus->menus().at(m).toMap().value(QStringLiteral("title")).toString();
                for (const QVariant& entry : menus->items(int(m)))
                    if (const QString item = entry.toMap().value(QStringLiteral("title")).toString();
                        !item.isEmpty())
                        mainMenu << title + QStringLiteral(" > ") + item;
            }
        }
        check(QStringLiteral("main menu"), mainMenu);

        ASSERT_TRUE(app->menuController());
        QStringList menu;
        collectTexts(app->menuController()->rebuild(), menu);
        EXPECT_FALSE(menu.isEmpty());
        check(QStringLiteral("tray menu"), menu);

        ASSERT_TRUE(app->agentPanel());
        app->agentPanel()->oeffnen();
        look(QStringLiteral("agent panel"));
    }
};

} // namespace detail_InterfaceLanguageTest

TEST(InterfaceLanguage, StartedInEnglishNoWindowShowsGerman) {
    detail_InterfaceLanguageTest::LanguageWalk walk(AppUILanguage::en);
    walk.run();
    EXPECT_TRUE(walk.foreign.isEmpty()) << walk.foreign.join(u'\n').toStdString();
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_EQ(Language::displayName(u"de"_s), u"German"_s);
    // The menus speak as menus do: the Edit menu redoes, where a button after a failure retries.
    EXPECT_TRUE(walk.mainMenu.contains(u"Edit > Redo"_s)) << walk.mainMenu.join(u'\n').toStdString();
    EXPECT_TRUE(walk.mainMenu.contains(u"Window > Bring All to Front"_s));
}

TEST(InterfaceLanguage, StartedInGermanNoWindowShowsEnglish) {
    detail_InterfaceLanguageTest::LanguageWalk walk(AppUILanguage::de);
    walk.run();
    EXPECT_TRUE(walk.foreign.isEmpty()) << walk.foreign.join(u'\n').toStdString();
    EXPECT_EQ(QLocale().language(), QLocale::German);
    EXPECT_EQ(Language::displayName(u"en"_s), u"Englisch"_s);
}

// The notices of a refused start and of a field step that could not begin are titled in the
// interface's language too.
TEST(InterfaceLanguage, RefusalNoticesAreTitledInEnglish) {
    ServiceFixture server;
    {
        UserDefaults defaults(ApplicationPaths(AppInfo::current().bundleIdentifier).defaultsFile());
        UILanguage::choose(defaults, AppUILanguage::en);
        defaults.flush();
    }
    FakeNotice notices; // before the app: it outlives the controller
    QStringList titles;
    notices.on.postNotice = [&titles](const NotificationEvent& e) { titles << e.title.value_or(QString()); };
    Application::Options options = signedInOptions(server);
    options.notices = &notices;
    auto app = std::make_unique<Application>(std::move(options));
    scheduler().settle();
    DictationPipeline& c = app->dictationPipeline();

    admission(c).reportAccessibilityMissing();
    network(c) = false;
    EXPECT_FALSE(admission(c).ensureNetworkAvailable({}));
    anchoring(c).fieldStepFromKey(true); // nothing in front to step through
    EXPECT_EQ(titles, (QStringList{u"Accessibility access missing"_s, u"No internet connection"_s,
                                   u"Field switch cancelled"_s}));
    app->stop();
}

} // namespace zv::test
