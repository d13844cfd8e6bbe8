// The session card as QML on the application's own card list: what a user sees on the cards and
// what a click on them does, rendered offscreen in light and dark. With ZV_AGENTPANEL_GRABS set to
// a folder, each state is written there as a PNG.

#include "agent/AgentHoerrunde.h"
#include "agent/AgentLoopManager.h"
#include "app/Application.h"
#include "stores/SettingsStore.h"
#include "support/AgentLoopState.h"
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
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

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
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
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
            Application::Options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)});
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

// The card a delegate shows, with the values named in `werte` set as a card list would set them.
void karteAendern(QQuickItem* delegate, const QVariantMap& werte) {
    AgentCard karte = delegate->property("karte").value<AgentCard>();
    for (auto it = werte.cbegin(); it != werte.cend(); ++it) {
        const int index = AgentCard::staticMetaObject.indexOfProperty(it.key().toLatin1().constData());
        ASSERT_GE(index, 0) << it.key().toStdString();
        ASSERT_TRUE(AgentCard::staticMetaObject.property(index).writeOnGadget(&karte, it.value()))
            << it.key().toStdString();
    }
    delegate->setProperty("karte", QVariant::fromValue(karte));
}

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

// Every state of a card in the panel at its real width, with the time left, the icon buttons and
// the voice round's lines: no visible label is cut, and nothing reaches past the card's content.
TEST(AgentSessionCardView, NoLabelOfACardIsCutAtThePanelsWidth) {
    const QString rest = QStringLiteral("Noch ~15 Min.");
    const QVariantMap mitClaude{{QStringLiteral("inClaude"), true},
                                {QStringLiteral("sessionStummZeigen"), true}};
    const struct {
        const char* name;
        AgentEventKind kind;
        QString essence;
        QString titel;
        QVariantMap werte;
        QStringList labels;
    } faelle[] = {
        {"permission request",
         AgentEventKind::permission,
         QStringLiteral("Bash: rm -rf build"),
         QStringLiteral("webshop · 3f2a9c"),
         mitClaude,
         {QStringLiteral("Erlauben"), QStringLiteral("Ablehnen")}},
        {"permission request while the voice round listens",
         AgentEventKind::permission,
         QStringLiteral("Bash: rm -rf build"),
         QStringLiteral("webshop · 3f2a9c"),
         {{QStringLiteral("inClaude"), true}, {QStringLiteral("block"), QStringLiteral("freigabeHinweis")}},
         {QStringLiteral("Erlauben"), QStringLiteral("Ablehnen"), QStringLiteral("Aufnahme läuft")}},
        {"question",
         AgentEventKind::question,
         QStringLiteral("Welche Datenbank soll ich für die Tests nehmen?"),
         QStringLiteral("api · frage-a1b2c3d4"),
         {{QStringLiteral("inClaude"), true},
          {QStringLiteral("auswahl"), QVariant::fromValue(QList<AgentCardChoice>{
                                          {1, QStringLiteral("pg"), QStringLiteral("PostgreSQL")},
                                          {2, QStringLiteral("lite"), QStringLiteral("SQLite")}})}},
         {QStringLiteral("Antworten"), QStringLiteral("PostgreSQL"), QStringLiteral("1 · ")}},
        {"question with a choice longer than the card is wide",
         AgentEventKind::question,
         QStringLiteral("Wie soll ich die Tabelle umstellen?"),
         QStringLiteral("api · 5e1f0a"),
         {{QStringLiteral("auswahl"),
           QVariant::fromValue(QList<AgentCardChoice>{
               {1, QStringLiteral("neu"),
                QStringLiteral(
                    "Eine neue Tabelle anlegen und die alten Zeilen nach und nach hinüberkopieren")},
               {2, QStringLiteral("alt"), QStringLiteral("Beibehalten")}})}},
         {QStringLiteral("Beibehalten"), QStringLiteral("2 · ")}},
        {"question answered by voice",
         AgentEventKind::question,
         QStringLiteral("Welche Datenbank soll ich für die Tests nehmen?"),
         QStringLiteral("api · 77b0e1"),
         {{QStringLiteral("haupt"), QString()},
          {QStringLiteral("block"), QStringLiteral("editor")},
          {QStringLiteral("aufnahme"), true},
          {QStringLiteral("sendenZeigen"), true},
          {QStringLiteral("kopierenZeigen"), true},
          {QStringLiteral("zurueckgestellt"), true},
          {QStringLiteral("spaeter"), false}},
         {QStringLiteral("Aufnahme läuft"), QStringLiteral("Senden"), QStringLiteral("Kopieren"),
          QStringLiteral("Verwerfen"), QStringLiteral("Zurückgestellt")}},
        {"finished turn to answer by hand",
         AgentEventKind::turnCompleted,
         QStringLiteral("Die Migration ist fertig."),
         QStringLiteral("migration · 0c4d2e"),
         {{QStringLiteral("haupt"), QStringLiteral("verfassen")},
          {QStringLiteral("anhoeren"), true},
          {QStringLiteral("inClaude"), true}},
         {QStringLiteral("Antwort verfassen")}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        PanelScene scene;
        ASSERT_TRUE(scene.window);
        AgentInboxItem item;
        item.id = QUuid::createUuid();
        item.eventKind = fall.kind;
        item.requestState = fall.kind == AgentEventKind::turnCompleted
                                ? std::nullopt
                                : std::optional<AgentRequestState>(AgentRequestState::open);
        item.replyCapability = fall.kind == AgentEventKind::turnCompleted ? AgentReplyCapability::clipboard
                                                                          : AgentReplyCapability::syncTool;
        item.adapter = QStringLiteral("claude_code");
        item.sessionId = QStringLiteral("api");
        item.cwd = QStringLiteral("/home/anna/projekte/webshop");
        item.displayName = fall.titel;
        item.essence = fall.essence;
        item.observedAt = scheduler().clock().wall() - std::chrono::minutes(12);
        scene.app->agentLoop().store().einfuegenOderErsetzen(item);
        scene.render();
        QQuickItem* karte = scene.card();
        ASSERT_TRUE(karte);
        // The time left stands where the loop manager knows the request's deadline.
        QVariantMap werte = fall.werte;
        werte.insert(QStringLiteral("rest"), rest);
        karteAendern(karte, werte);
        scene.render();

        QStringList gesehen;
        QList<QPair<QString, QRectF>> kaesten;
        const qreal links = karte->mapToScene(QPointF(16, 0)).x();
        const qreal rechts = karte->mapToScene(QPointF(karte->width() - 16, 0)).x();
        for (QQuickItem* text : scene.find([](QQuickItem* i) { return i->inherits("QQuickText"); })) {
            const QString label = text->property("text").toString();
            if (label.isEmpty() || text->width() <= 0)
                continue;
            gesehen << label;
            EXPECT_FALSE(text->property("truncated").toBool()) << label.toStdString();
            if (text->property("wrapMode").toInt() == 0) {
                EXPECT_GE(text->width() + 0.5, text->implicitWidth()) << label.toStdString();
            }
            const QRectF box = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
            EXPECT_GE(box.left() + 0.5, links) << label.toStdString();
            EXPECT_LE(box.right(), rechts + 0.5) << label.toStdString();
            // No two labels drawn over each other.
            const QRectF ink = text->mapRectToScene(
                QRectF(0, 0, std::min(text->width(), text->implicitWidth()), text->height()));
            for (const auto& [anderer, kasten] : kaesten)
                EXPECT_LT(ink.intersected(kasten).width(), 1.0)
                    << label.toStdString() << " over " << anderer.toStdString();
            kaesten.push_back({label, ink});
        }
        for (const QString& label : fall.labels + QStringList{fall.titel, rest})
            EXPECT_TRUE(gesehen.contains(label)) << label.toStdString();
        QQuickItem* erledigt = scene.iconButton(QStringLiteral("Erledigt"));
        ASSERT_TRUE(erledigt);
        EXPECT_LE(erledigt->mapToScene(QPointF(erledigt->width(), 0)).x(), rechts + 0.5);
    }
}

// In voice mode a round may listen for an open permission request at any moment: "Erlauben" and
// "Ablehnen" stay where they are through a pause, its end and the round that follows it (reading
// the request aloud, listening, stopping), so a press aimed at them never lands beside them; the
// hint to say them shows below them only while the round listens.
TEST(AgentSessionCardView, ThePermissionButtonsStayPutThroughAPauseAndTheVoiceRound) {
    PanelScene scene;
    ASSERT_TRUE(scene.window);
    scene.app->settings().setAgentFreisprechen(true);
    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.eventKind = AgentEventKind::permission;
    item.requestState = AgentRequestState::open;
    item.replyCapability = AgentReplyCapability::syncTool;
    item.adapter = QStringLiteral("claude_code");
    item.sessionId = QStringLiteral("api");
    item.displayName = QStringLiteral("api");
    item.essence = QStringLiteral("Bash: rm -rf build");
    item.observedAt = scheduler().clock().wall();
    AgentLoopManager& loop = scene.app->agentLoop();
    loop.store().einfuegenOderErsetzen(item);
    scene.app->agentPanelView()->setSichtbar(true);
    scene.render();
    const auto stelle = [&](const QString& titel) {
        const QList<QQuickItem*> found =
            scene.find([&](QQuickItem* i) { return i->property("titel").toString() == titel; });
        return found.size() == 1 ? found.front()->mapToScene(QPointF(0, 0)) : QPointF(-1, -1);
    };
    const QPointF erlauben = stelle(QStringLiteral("Erlauben"));
    const QPointF ablehnen = stelle(QStringLiteral("Ablehnen"));
    ASSERT_NE(erlauben, QPointF(-1, -1));
    const auto hinweis = [&] {
        const QList<QQuickItem*> found = scene.withName(QStringLiteral("AgentFreigabeHinweis"));
        return found.size() == 1 && found.front()->opacity() > 0;
    };
    EXPECT_FALSE(hinweis());
    using Zustand = AgentHoerrunde::Zustand;
    const auto gleichGeblieben = [&](const char* schritt) {
        scene.render();
        EXPECT_EQ(stelle(QStringLiteral("Erlauben")), erlauben) << schritt;
        EXPECT_EQ(stelle(QStringLiteral("Ablehnen")), ablehnen) << schritt;
    };
    loop.pauses().pauseUmschaltenManuell();
    ASSERT_TRUE(loop.store().pausiert());
    gleichGeblieben("paused");
    loop.pauses().pauseUmschaltenManuell();
    ASSERT_FALSE(loop.store().pausiert());
    gleichGeblieben("pause ended");
    for (const Zustand& zustand : {Zustand::liestVor(item.id), Zustand::hoert(item.id), Zustand::ruhe()}) {
        test::setRound(loop, zustand);
        gleichGeblieben(zustand.art == Zustand::Art::hoert ? "listening" : "reading or resting");
        EXPECT_EQ(hinweis(), zustand.art == Zustand::Art::hoert);
        if (hinweis()) {
            const QQuickItem* h = scene.withName(QStringLiteral("AgentFreigabeHinweis")).front();
            EXPECT_GT(h->mapToScene(QPointF(0, 0)).y(), erlauben.y()) << "the hint is below the buttons";
        }
    }
}

// A press belongs to the button under the pointer when it began: when a delivery note is
// put in above the held "Erlauben", the release still allows, and nothing that moved in under the
// pointer acts.
TEST(AgentSessionCardView, APressActsOnTheButtonItBeganOn) {
    PanelScene scene;
    ASSERT_TRUE(scene.window);
    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.eventKind = AgentEventKind::permission;
    item.requestState = AgentRequestState::open;
    item.replyCapability = AgentReplyCapability::syncTool;
    item.adapter = QStringLiteral("claude_code");
    item.sessionId = QStringLiteral("api");
    item.displayName = QStringLiteral("api");
    item.essence = QStringLiteral("Bash: rm -rf build");
    item.observedAt = scheduler().clock().wall();
    scene.app->agentLoop().store().einfuegenOderErsetzen(item);
    // On screen: a panel fading out takes no clicks.
    scene.app->agentPanelView()->setSichtbar(true);
    scene.render();
    QQuickItem* karte = scene.card();
    ASSERT_TRUE(karte);
    const auto pille = [&](const QString& titel) -> QQuickItem* {
        const QList<QQuickItem*> found =
            scene.find([&](QQuickItem* i) { return i->property("titel").toString() == titel; });
        return found.size() == 1 ? found.front() : nullptr;
    };
    QQuickItem* erlauben = pille(QStringLiteral("Erlauben"));
    QQuickItem* ablehnen = pille(QStringLiteral("Ablehnen"));
    ASSERT_TRUE(erlauben && ablehnen);
    QSignalSpy erlaubt(erlauben, SIGNAL(clicked()));
    QSignalSpy abgelehnt(ablehnen, SIGNAL(clicked()));
    ASSERT_TRUE(erlaubt.isValid() && abgelehnt.isValid());
    const QPointF punkt = erlauben->mapToScene(QPointF(erlauben->width() / 2, erlauben->height() / 2));
    const auto maus = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, punkt, punkt, scene.window->mapToGlobal(punkt),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(scene.window, &event);
    };
    maus(QEvent::MouseButtonPress, Qt::LeftButton);
    karteAendern(karte, {{QStringLiteral("zustellNotiz"), QStringLiteral("Wird zugestellt …")}});
    scene.render();
    ASSERT_GT(erlauben->mapToScene(QPointF(0, 0)).y(), punkt.y()) << "the line above moves the button";
    // The pointer rests (a small tremble), then lets go where the button stood.
    maus(QEvent::MouseMove, Qt::LeftButton);
    maus(QEvent::MouseButtonRelease, Qt::NoButton);
    scene.render();
    EXPECT_EQ(erlaubt.count(), 1);
    EXPECT_EQ(abgelehnt.count(), 0);

    // A press that leaves the button's place before the release still cancels.
    const QPointF neu = erlauben->mapToScene(QPointF(erlauben->width() / 2, erlauben->height() / 2));
    sendClick(scene.window, neu);
    EXPECT_EQ(erlaubt.count(), 2) << "an ordinary click";
    for (const auto& [type, at, buttons] :
         {std::tuple{QEvent::MouseButtonPress, neu, Qt::MouseButtons(Qt::LeftButton)},
          std::tuple{QEvent::MouseMove, neu + QPointF(0, 80), Qt::MouseButtons(Qt::LeftButton)},
          std::tuple{QEvent::MouseButtonRelease, neu + QPointF(0, 80), Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent event(type, at, at, scene.window->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(scene.window, &event);
    }
    EXPECT_EQ(erlaubt.count(), 2);
}

} // namespace zv::test
