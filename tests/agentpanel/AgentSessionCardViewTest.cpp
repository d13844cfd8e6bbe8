// The session card as QML on the application's own card list: what a user sees on the cards and
// what a click on them does, rendered offscreen in light and dark. With ZV_AGENTPANEL_GRABS set to
// a folder, each state is written there as a PNG.

#include "agent/AgentLoopManager.h"
#include "app/Application.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"
#include "views/agentpanel/AgentKartenAktionen.h"
#include "views/agentpanel/AgentPanelViewModel.h"
#include "views/agentpanel/AgentSessionCardsModel.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace zv::test {

namespace detail_AgentSessionCardViewTest {

// Lets the card's timers and layouts settle, drawing a frame each time, as a shown panel would.
void settleAndDraw(QQuickWindow* window) {
    for (int i = 0; i < 3; ++i) {
        scheduler().settle();
        QCoreApplication::processEvents();
        window->grabWindow();
    }
}

struct Scene {
    std::unique_ptr<Application> app;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;

    explicit Scene(bool dark) {
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, [](const char*) { return PlatformChoice::Sim; }});
        QQmlComponent component(&app->qmlEngine());
        component.setData(
            QStringLiteral("import QtQuick\nimport ZelvanVoice.Components\nimport ZelvanVoice.Views\n"
                           "Window { id: root; width: 420; height: 1100\n"
                           "  required property var cards; required property var aktionen\n"
                           "  color: ZVEnv.palette.zvAppBackground\n"
                           "  ZVEnv.requestedScheme: %1\n"
                           "  ListView { anchors.fill: parent; spacing: 16; model: root.cards\n"
                           "    delegate: AgentSessionCard { } }\n"
                           "}\n")
                .arg(dark ? QStringLiteral("ZVEnv.Dark") : QStringLiteral("ZVEnv.Light"))
                .toUtf8(),
            QUrl(QStringLiteral("qrc:/test/Cards.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        if (!component.isReady())
            return;
        root.reset(component.createWithInitialProperties(
            {{QStringLiteral("cards"), QVariant::fromValue(static_cast<QObject*>(&app->agentKartenListe()))},
             {QStringLiteral("aktionen"), QVariant::fromValue(static_cast<QObject*>(&app->agentKarten()))}}));
        window = qobject_cast<QQuickWindow*>(root.get());
        window->show();
        render();
    }
    ~Scene() {
        root.reset();
        app.reset();
    }

    void render() { settleAndDraw(window); }

    AgentInboxItem add(AgentEventKind kind, std::optional<AgentRequestState> state, AgentReplyCapability cap,
                       const QString& session, const QString& essence) {
        AgentInboxItem item;
        item.id = QUuid::createUuid();
        item.eventKind = kind;
        item.requestState = state;
        item.replyCapability = cap;
        item.adapter = QStringLiteral("claude_code");
        item.sessionId = session;
        item.cwd = QStringLiteral("/home/anna/projekte/") + session;
        item.essence = essence;
        item.displayName = session;
        item.observedAt = scheduler().clock().wall() - std::chrono::minutes(3);
        app->agentLoop().store().einfuegenOderErsetzen(item);
        return item;
    }

    // Every visible item whose text property reads `text`, outermost first: a button counts once,
    // not again for its label. The list's delegates hang in the item tree only, not among the
    // window's child objects.
    QList<QQuickItem*> withText(const QString& text, const char* property = "text") const {
        QList<QQuickItem*> found;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (item->property(property).toString() == text) {
                found.push_back(item);
                return;
            }
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return found;
    }

    void click(QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        sendClick(window, centre);
        render();
    }

    void grab(const QString& name) {
        const QImage image = window->grabWindow();
        EXPECT_FALSE(image.isNull());
        const QByteArray folder = qgetenv("ZV_AGENTPANEL_GRABS");
        if (!folder.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(folder));
            image.save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
};

// The panel's content with the application's card list and the real session card, as the panel
// window shows it.
struct PanelScene {
    std::unique_ptr<Application> app;
    std::unique_ptr<QObject> root;
    QQuickWindow* window = nullptr;

    PanelScene() {
        app = std::make_unique<Application>(
            Application::Options{ServiceConfig{}, [](const char*) { return PlatformChoice::Sim; }});
        QQmlComponent component(&app->qmlEngine());
        component.setData("import QtQuick\nimport ZelvanVoice.Components\nimport ZelvanVoice.Views\n"
                          "Window { id: w; width: panel.width; height: 600\n"
                          "  required property var view; required property var cards\n"
                          "  AgentPanelView { id: panel; view: w.view; kartenModell: w.cards\n"
                          "    karte: Component { AgentSessionCard { objectName: \"Karte\" } } }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/test/PanelCards.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        if (!component.isReady())
            return;
        root.reset(component.createWithInitialProperties(
            {{QStringLiteral("view"), QVariant::fromValue(static_cast<QObject*>(app->agentPanelView()))},
             {QStringLiteral("cards"),
              QVariant::fromValue(static_cast<QObject*>(&app->agentKartenListe()))}}));
        window = qobject_cast<QQuickWindow*>(root.get());
        window->show();
        render();
    }
    ~PanelScene() {
        root.reset();
        app.reset();
    }

    void render() { settleAndDraw(window); }
    QQuickItem* card() const {
        const QList<QQuickItem*> found = withName(QStringLiteral("Karte"));
        return found.size() == 1 ? found.front() : nullptr;
    }
    QList<QQuickItem*> withName(const QString& name) const {
        return find([&](QQuickItem* i) { return i->objectName() == name; });
    }
    // The visible text items that read `text` (labels inside buttons included).
    QList<QQuickItem*> texts(const QString& text) const {
        return find([&](QQuickItem* i) {
            return i->inherits("QQuickText") && i->property("text").toString() == text;
        });
    }
    // The visible icon button with the help text `hilfe`.
    QQuickItem* iconButton(const QString& hilfe) const {
        const QList<QQuickItem*> found =
            find([&](QQuickItem* i) { return i->property("hilfe").toString() == hilfe; });
        return found.size() == 1 ? found.front() : nullptr;
    }
    QList<QQuickItem*> find(const std::function<bool(QQuickItem*)>& wanted) const {
        QList<QQuickItem*> found;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (wanted(item))
                found.push_back(item);
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return found;
    }
};

} // namespace detail_AgentSessionCardViewTest

using namespace detail_AgentSessionCardViewTest;

TEST(AgentSessionCardView, CardsShowTheirStateAndActOnAClick) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Scene scene(dark);
        ASSERT_TRUE(scene.window);
        const AgentInboxItem freigabe =
            scene.add(AgentEventKind::permission, AgentRequestState::open, AgentReplyCapability::syncTool,
                      QStringLiteral("webshop"), QStringLiteral("Bash: npm test -- --watch=false"));
        AgentInboxItem frage = scene.add(AgentEventKind::question, AgentRequestState::open,
                                         AgentReplyCapability::syncTool, QStringLiteral("api"),
                                         QStringLiteral("Welche Datenbank soll ich für die Tests nehmen?"));
        frage.choices = QList<AgentAuswahl>{{QStringLiteral("pg"), QStringLiteral("PostgreSQL")},
                                            {QStringLiteral("lite"), QStringLiteral("SQLite")},
                                            {QStringLiteral("mem"), QStringLiteral("Im Speicher")}};
        scene.app->agentLoop().store().einfuegenOderErsetzen(frage);
        const QString lang = QStringLiteral(
            "Ich habe die Migration geschrieben und alle Tests laufen grün. Dabei ist mir aufgefallen, dass "
            "die alte Tabelle noch von zwei Diensten gelesen wird.\nSoll ich die beiden Dienste gleich mit "
            "umstellen oder erst einen eigenen Zweig dafür anlegen?\nDie Umstellung würde etwa eine Stunde "
            "dauern.\nDanach wären die alten Spalten frei.");
        const AgentInboxItem fertig =
            scene.add(AgentEventKind::turnCompleted, std::nullopt, AgentReplyCapability::clipboard,
                      QStringLiteral("migration"), lang);
        scene.render();
        ASSERT_EQ(scene.app->agentKartenListe().count(), 3);

        // The permission card: its text, state and the two pills.
        EXPECT_FALSE(scene.withText(QStringLiteral("Freigabe nötig")).isEmpty());
        EXPECT_EQ(scene.withText(QStringLiteral("Erlauben")).size(), 1);
        // Numbered choices of the question.
        const QList<QQuickItem*> sqlite = scene.withText(QStringLiteral("SQLite"), "label");
        ASSERT_EQ(sqlite.size(), 1);
        EXPECT_EQ(sqlite.front()->property("nummer").toInt(), 2);
        // The long message is capped with "Mehr"; a click expands it.
        const QList<QQuickItem*> mehr = scene.withText(QStringLiteral("Mehr"));
        ASSERT_EQ(mehr.size(), 1);
        scene.grab(dark ? QStringLiteral("karten-dunkel") : QStringLiteral("karten-hell"));
        scene.click(mehr.front());
        EXPECT_TRUE(scene.app->agentPanelView()->aufgeklappt().contains(fertig.id));
        EXPECT_EQ(scene.withText(QStringLiteral("Weniger")).size(), 1);
        scene.grab(dark ? QStringLiteral("karte-aufgeklappt-dunkel")
                        : QStringLiteral("karte-aufgeklappt-hell"));

        // "Antwort verfassen" opens the editor on that card; typed text enables "Kopieren".
        const QList<QQuickItem*> verfassen = scene.withText(QStringLiteral("Antwort verfassen"));
        ASSERT_EQ(verfassen.size(), 1);
        scene.click(verfassen.front());
        EXPECT_EQ(scene.app->agentPanelView()->antwortFuer(), fertig.id);
        scene.app->agentKarten().tippen(QStringLiteral("Bitte erst einen eigenen Zweig anlegen."));
        scene.render();
        const QList<QQuickItem*> kopieren = scene.withText(QStringLiteral("Kopieren"));
        ASSERT_EQ(kopieren.size(), 1);
        EXPECT_TRUE(kopieren.front()->isEnabled());
        scene.grab(dark ? QStringLiteral("karte-editor-dunkel") : QStringLiteral("karte-editor-hell"));

        // "Erledigt" on the permission card removes it.
        const int zeile = scene.app->agentKartenListe().zeileFuer(freigabe.id.toString(QUuid::WithoutBraces));
        ASSERT_GE(zeile, 0);
        scene.app->agentKarten().erledigt(freigabe.id.toString(QUuid::WithoutBraces));
        scene.render();
        EXPECT_FALSE(scene.app->agentLoop().store().element(freigabe.id));
        EXPECT_TRUE(scene.withText(QStringLiteral("Erlauben")).isEmpty());
    }
}

// The action row of a waiting card with the time left, in the panel: a question's "Antworten"
// keeps its whole German caption; where even the row's fixed parts leave too little room, the
// pills shorten and nothing of the row reaches past the card's content.
TEST(AgentSessionCardView, ActionRowKeepsThePillsWholeBesideTheTimeLeft) {
    const QString rest = QStringLiteral("Noch ~5 Min.");
    const struct {
        const char* name;
        AgentEventKind kind;
        QVariantMap werte;
        QStringList pillen;
        bool ganz;
    } faelle[] = {
        {"question", AgentEventKind::question, {}, {QStringLiteral("Antworten")}, true},
        {"question of a muted project",
         AgentEventKind::question,
         {{QStringLiteral("sessionStummZeigen"), false}},
         {QStringLiteral("Antworten")},
         true},
        {"question that opens in Claude",
         AgentEventKind::question,
         {{QStringLiteral("inClaude"), true}},
         {QStringLiteral("Antworten")},
         false},
        {"permission request",
         AgentEventKind::permission,
         {{QStringLiteral("inClaude"), true}},
         {QStringLiteral("Erlauben"), QStringLiteral("Ablehnen")},
         false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        PanelScene scene;
        ASSERT_TRUE(scene.window);
        AgentInboxItem item;
        item.id = QUuid::createUuid();
        item.eventKind = fall.kind;
        item.requestState = AgentRequestState::open;
        item.replyCapability = AgentReplyCapability::syncTool;
        item.adapter = QStringLiteral("claude_code");
        item.sessionId = QStringLiteral("api");
        item.cwd = QStringLiteral("/home/anna/projekte/api");
        item.displayName = QStringLiteral("api");
        item.essence = QStringLiteral("Welche Datenbank soll ich für die Tests nehmen?");
        item.observedAt = scheduler().clock().wall();
        scene.app->agentLoop().store().einfuegenOderErsetzen(item);
        scene.render();
        QQuickItem* karte = scene.card();
        ASSERT_TRUE(karte);
        // The time left stands where the loop manager knows the request's deadline.
        QVariantMap werte = karte->property("karte").toMap();
        werte.insert(QStringLiteral("rest"), rest);
        werte.insert(fall.werte);
        karte->setProperty("karte", werte);
        scene.render();

        for (const QString& titel : fall.pillen) {
            const QList<QQuickItem*> label = scene.texts(titel);
            ASSERT_EQ(label.size(), 1) << titel.toStdString();
            if (fall.ganz) {
                EXPECT_FALSE(label.front()->property("truncated").toBool()) << titel.toStdString();
                EXPECT_GE(label.front()->width(), label.front()->implicitWidth()) << titel.toStdString();
            }
        }
        const QList<QQuickItem*> restText = scene.texts(rest);
        ASSERT_EQ(restText.size(), 1);
        EXPECT_GE(restText.front()->width(), restText.front()->implicitWidth());
        // The card's content ends 16 pt before the card's edge.
        const qreal rechts = karte->mapToScene(QPointF(karte->width() - 16, 0)).x();
        QQuickItem* erledigt = scene.iconButton(QStringLiteral("Erledigt"));
        ASSERT_TRUE(erledigt);
        EXPECT_LE(erledigt->mapToScene(QPointF(erledigt->width(), 0)).x(), rechts + 0.5);
    }
}

} // namespace zv::test
