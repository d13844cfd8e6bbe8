// The voice round on virtual time: a fake environment records what the round asks of the world
// (speech, capture, delivery) and the test plays the world's answers back.

#include "agent/AgentHoerrunde.h"
#include "agent/AgentInboxStore.h"
#include "agent/AgentSprache.h"
#include "foundation/MainQueue.h"
#include "support/AgentHoerrundeFakes.h"
#include "support/FesteAgentSprache.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_AgentHoerrundeTest {

using namespace std::chrono_literals;
using Runde = AgentHoerrunde;

struct Rundenwelt : test::LeereHoerrundeUmgebung {
    AgentInboxStore store{std::nullopt, AgentCapabilityMatrix::claudeCode()};
    // Speech: every text handed to the reader-aloud, with its completion still to be called.
    struct Rede {
        QString text;
        std::optional<QUuid> item;
        std::function<void(bool)> fertig;
    };
    QList<Rede> reden;
    // The capture.
    int aufnahmen = 0;
    bool laeuft = false;
    bool startGelingt = true;
    bool sofortBereit = true;
    std::function<void(const QString&)> onText;
    std::function<void()> onSpeech;
    std::function<void()> onEnd;
    std::function<void()> bereit;
    // Deliveries, answered by the test.
    struct Zustellung {
        QUuid id;
        QString text;
        std::optional<QString> choiceId;
        std::function<void(Runde::Zustellung)> fertig;
    };
    QList<Zustellung> zustellungen;
    // What the round reported.
    QList<QPair<QUuid, QString>> uebergaben;
    QList<QUuid> abschluesse;
    QList<QList<QUuid>> pausenWuensche;
    QList<QUuid> verworfen;
    QList<std::optional<Duration>> bedenkzeiten;
    bool gehaltenWert = false;
    std::optional<Duration> restzeitWert;
    std::unique_ptr<Runde> runde;

    bool pipelineFrei() override { return true; }
    std::optional<QString> sessionName(const AgentInboxItem&) override { return QStringLiteral("shop"); }
    Duration hoerPause() override { return 2s; }
    Duration wartezeit() override { return 10s; }
    Duration bedenkzeit() override { return 30s; }
    void vorlesen(const QString& text, std::optional<QUuid> item, std::optional<QString>,
                  std::function<void(bool)> fertig) override {
        reden.append({text, item, std::move(fertig)});
    }
    bool starteAufnahme(std::shared_ptr<AgentAufnahmeHoerer> hoerer) override {
        if (!startGelingt)
            return false;
        ++aufnahmen;
        laeuft = true;
        onText = [hoerer](const QString& text) { hoerer->text(text); };
        onSpeech = [hoerer] { hoerer->aktivitaet(); };
        onEnd = [hoerer] { hoerer->ende(); };
        return true;
    }
    // The capture ends asynchronously, as the real one does.
    void stoppeAufnahme() override {
        MainQueue::instance().post([this] {
            if (!laeuft)
                return;
            laeuft = false;
            if (auto end = std::exchange(onEnd, nullptr))
                end();
        });
    }
    void senden(const AgentInboxItem& item, const QString& text, std::optional<QString> choiceId,
                std::function<void(Runde::Zustellung)> fertig) override {
        zustellungen.append({item.id, text, choiceId, std::move(fertig)});
    }
    bool gehalten(const QUuid&) override { return gehaltenWert; }
    std::optional<Duration> restzeit(const QUuid&) override { return restzeitWert; }
    bool ansageBeginnt() override { return true; }
    void ansageEndet(std::function<void()> weiter) override { weiter(); }
    void wennAufnahmeBereit(std::function<void()> fn) override {
        if (sofortBereit)
            fn();
        else
            bereit = std::move(fn);
    }
    bool mikrofonLebt() override { return true; }

    Rundenwelt() {
        runde = std::make_unique<Runde>(store, *this);
        QObject::connect(runde.get(), &Runde::uebergabeGemeldet,
                         [this](const QUuid& id, const QString& entwurf) {
                             uebergaben.append({id, entwurf});
                         });
        QObject::connect(runde.get(), &Runde::abschlussGemeldet,
                         [this](const QUuid& id) { abschluesse.append(id); });
        QObject::connect(runde.get(), &Runde::pauseGewuenscht,
                         [this](const QList<QUuid>& ids) { pausenWuensche.append(ids); });
        QObject::connect(runde.get(), &Runde::verwerfungGemeldet,
                         [this](const QUuid& id) { verworfen.append(id); });
        QObject::connect(runde.get(), &Runde::bedenkzeitGemeldet,
                         [this](const QUuid&, std::optional<Duration> d) { bedenkzeiten.append(d); });
    }

    QUuid neu(AgentEventKind kind, const QString& essence, std::optional<AgentRequestState> state) {
        AgentInboxItem item;
        item.id = QUuid::createUuid();
        item.eventKind = kind;
        item.sessionId = QStringLiteral("s1");
        item.adapter = QStringLiteral("claude_code");
        item.sourceEvent = QStringLiteral("Test");
        item.observedAt = test::scheduler().clock().wall();
        item.essence = essence;
        item.displayName = QStringLiteral("shop");
        item.requestState = state;
        item.replyCapability = AgentReplyCapability::syncTool;
        store.einfuegenOderErsetzen(item);
        return item.id;
    }
    QUuid frage(const QString& text = QStringLiteral("Soll ich committen?")) {
        return neu(AgentEventKind::question, text, AgentRequestState::open);
    }

    // Completes the oldest open speech output.
    QString sprichZuEnde(bool ok = true) {
        if (reden.isEmpty())
            return {};
        Rede r = reden.takeFirst();
        if (r.fertig)
            r.fertig(ok);
        test::scheduler().settle();
        return r.text;
    }
    void sage(const QString& text) {
        ASSERT_TRUE(onSpeech && onText);
        onSpeech();
        onText(text);
        test::scheduler().settle();
    }
    void liefere(Runde::Zustellung wie) {
        ASSERT_FALSE(zustellungen.isEmpty());
        auto z = zustellungen.takeFirst();
        z.fertig(wie);
        test::scheduler().settle();
    }
    Runde::Zustand::Art art() const { return runde->zustand().art; }
    // Queues an item and reads it to the end: the round then listens.
    void bisZumZuhoeren(const QUuid& id) {
        runde->einreihen(id);
        ASSERT_EQ(art(), Runde::Zustand::Art::liestVor);
        sprichZuEnde();
        ASSERT_EQ(art(), Runde::Zustand::Art::hoert);
        ASSERT_TRUE(laeuft);
    }
};

class Hoerrunde : public ::testing::Test {
protected:
    void SetUp() override { agentAppSpracheQuelleSetzen(test::festeSprache(QStringLiteral("de"))); }
    void TearDown() override { agentAppSpracheQuelleSetzen(nullptr); }
};

} // namespace detail_AgentHoerrundeTest

using namespace std::chrono_literals;
using ZustandsArt = AgentHoerrunde::Zustand::Art;
using Hoerrunde = detail_AgentHoerrundeTest::Hoerrunde;
using Rundenwelt = detail_AgentHoerrundeTest::Rundenwelt;

TEST(AgentEntwurfVerbinden, JoinsSegments) {
    const struct {
        const char* entwurf;
        const char* segment;
        const char* erwartet;
    } cases[] = {
        {"", "  Hallo  ", "Hallo"},           {"Hallo", "Leute", "Hallo Leute"},    {"Hallo", "   ", "Hallo"},
        {"Hallo\n", "Leute", "Hallo\nLeute"}, {"Hallo", "\nLeute", "Hallo\nLeute"}, {"a", " \n ", "a\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(agentEntwurfVerbinden(QString::fromUtf8(c.entwurf), QString::fromUtf8(c.segment)),
                  QString::fromUtf8(c.erwartet))
            << c.entwurf << "|" << c.segment;
}

TEST_F(Hoerrunde, ReadsThenListensAndSendsAfterTheUserConfirms) {
    Rundenwelt w;
    const QUuid id = w.frage();
    w.runde->einreihen(id);
    ASSERT_EQ(w.reden.size(), 1);
    EXPECT_EQ(w.reden[0].text, QStringLiteral("shop. Soll ich committen?"));
    EXPECT_EQ(w.reden[0].item, id);
    EXPECT_EQ(w.aufnahmen, 0) << "no listening while it reads";
    w.sprichZuEnde();
    EXPECT_EQ(w.runde->zustand(), AgentHoerrunde::Zustand::hoert(id));
    EXPECT_EQ(w.runde->zuletztGelesenerText(id), QStringLiteral("Soll ich committen?"));

    w.sage(QStringLiteral("Ja, mach das."));
    EXPECT_EQ(w.runde->entwurf(), QStringLiteral("Ja, mach das."));
    // Silence after speech (the speech pause): the round asks "Senden?".
    test::scheduler().advance(2s);
    ASSERT_EQ(w.reden.size(), 1);
    EXPECT_EQ(w.reden[0].text, QStringLiteral("Senden?"));
    EXPECT_EQ(w.reden[0].item, std::nullopt);
    w.sprichZuEnde();
    w.sage(QStringLiteral("Ja."));
    ASSERT_EQ(w.zustellungen.size(), 1);
    EXPECT_EQ(w.zustellungen[0].text, QStringLiteral("Ja, mach das."));
    EXPECT_FALSE(w.laeuft);
    w.liefere(AgentHoerrunde::Zustellung::antwort);
    ASSERT_EQ(w.reden.size(), 1);
    EXPECT_EQ(w.reden[0].text, QStringLiteral("Gesendet."));
    w.sprichZuEnde();
    EXPECT_EQ(w.art(), ZustandsArt::ruhe);
    EXPECT_EQ(w.abschluesse, QList<QUuid>{id});
    EXPECT_TRUE(w.uebergaben.isEmpty());
}

TEST_F(Hoerrunde, NoSpeechEndsQuietlyAndTheNextItemFollows) {
    Rundenwelt w;
    const QUuid erste = w.frage();
    const QUuid zweite = w.frage(QStringLiteral("Und jetzt?"));
    w.bisZumZuhoeren(erste);
    w.runde->einreihen(zweite);
    EXPECT_EQ(w.runde->offeneIDs(), (QList<QUuid>{erste, zweite}));
    // The wait for speech passes without a word.
    test::scheduler().advance(9s);
    EXPECT_TRUE(w.laeuft);
    test::scheduler().advance(1s);
    EXPECT_FALSE(w.laeuft);
    // The question stays open: the round says where it is now.
    EXPECT_EQ(w.sprichZuEnde(), QStringLiteral("Liegt jetzt im Panel."));
    EXPECT_TRUE(w.uebergaben.isEmpty());
    EXPECT_EQ(w.abschluesse, QList<QUuid>{erste});
    // The second item is read next.
    EXPECT_EQ(w.runde->zustand(), AgentHoerrunde::Zustand::liestVor(zweite));
    ASSERT_EQ(w.reden.size(), 1);
    EXPECT_EQ(w.reden[0].text, QStringLiteral("shop. Und jetzt?"));
}

TEST_F(Hoerrunde, UnansweredPromptHandsTheDraftOver) {
    Rundenwelt w;
    const QUuid id = w.frage();
    w.bisZumZuhoeren(id);
    w.sage(QStringLiteral("Bitte erst die Tests."));
    test::scheduler().advance(2s);
    ASSERT_EQ(w.sprichZuEnde(), QStringLiteral("Senden?"));
    // No answer to "Senden?": the draft goes to the panel.
    test::scheduler().advance(6s);
    EXPECT_FALSE(w.laeuft);
    EXPECT_TRUE(w.reden.isEmpty());
    EXPECT_EQ(w.art(), ZustandsArt::ruhe);
    EXPECT_EQ(w.abschluesse, QList<QUuid>{id});
    ASSERT_EQ(w.uebergaben.size(), 1);
    EXPECT_EQ(w.uebergaben[0].second, QStringLiteral("Bitte erst die Tests."));
    EXPECT_TRUE(w.zustellungen.isEmpty());
}

TEST_F(Hoerrunde, ThinkTimeWaitsLongerBeforeAsking) {
    Rundenwelt w;
    const QUuid id = w.frage();
    w.bisZumZuhoeren(id);
    w.sage(QStringLiteral("Warte."));
    test::scheduler().advance(2s);
    ASSERT_EQ(w.bedenkzeiten.size(), 1);
    EXPECT_EQ(w.bedenkzeiten[0], Duration(30s));
    EXPECT_TRUE(w.reden.isEmpty());
    test::scheduler().advance(25s);
    EXPECT_TRUE(w.laeuft) << "the think time holds the round open";
    w.sage(QStringLiteral("Ja, committe es."));
    test::scheduler().advance(2s);
    ASSERT_EQ(w.reden.size(), 1);
    EXPECT_EQ(w.reden[0].text, QStringLiteral("Senden?"));
    EXPECT_EQ(w.bedenkzeiten.back(), std::nullopt) << "the think time ended";
}

TEST_F(Hoerrunde, EndCommandsSendDiscardAndPause) {
    {
        // "… Senden." at the end sends what came before after a short silence.
        Rundenwelt w;
        const QUuid id = w.frage();
        w.bisZumZuhoeren(id);
        w.sage(QStringLiteral("Ja, bitte committen. Senden."));
        EXPECT_TRUE(w.zustellungen.isEmpty());
        test::scheduler().advance(1s);
        ASSERT_EQ(w.zustellungen.size(), 1);
        EXPECT_EQ(w.zustellungen[0].text, QStringLiteral("Ja, bitte committen."));
    }
    {
        // "Verwerfen" drops the draft and says so.
        Rundenwelt w;
        const QUuid id = w.frage();
        w.bisZumZuhoeren(id);
        w.sage(QStringLiteral("Mach das nicht."));
        w.sage(QStringLiteral("Verwerfen."));
        EXPECT_FALSE(w.laeuft);
        EXPECT_EQ(w.sprichZuEnde(), QStringLiteral("Verworfen."));
        EXPECT_TRUE(w.zustellungen.isEmpty());
        EXPECT_TRUE(w.uebergaben.isEmpty());
        EXPECT_EQ(w.art(), ZustandsArt::ruhe);
    }
    {
        // "Pause" at the end: the draft is kept and agent mode is asked to pause.
        Rundenwelt w;
        const QUuid id = w.frage();
        w.bisZumZuhoeren(id);
        w.sage(QStringLiteral("Ich schaue selbst. Pause."));
        test::scheduler().advance(1s);
        EXPECT_FALSE(w.laeuft);
        EXPECT_TRUE(w.zustellungen.isEmpty());
        EXPECT_EQ(w.sprichZuEnde(), QStringLiteral("Pausiert."));
        ASSERT_EQ(w.pausenWuensche.size(), 1);
        EXPECT_TRUE(w.pausenWuensche[0].contains(id));
    }
}

TEST_F(Hoerrunde, OptionChoiceAndRepeat) {
    Rundenwelt w;
    const QUuid id = w.frage(QStringLiteral("Welche Variante?"));
    AgentInboxItem item = *w.store.element(id);
    item.choices = QList<AgentAuswahl>{{QStringLiteral("a"), QStringLiteral("Rot")},
                                       {QStringLiteral("b"), QStringLiteral("Blau")}};
    w.store.einfuegenOderErsetzen(item);
    w.bisZumZuhoeren(id);
    // "Wiederholen" reads the item again and listens afterwards.
    w.sage(QStringLiteral("Wiederholen."));
    ASSERT_EQ(w.reden.size(), 1);
    EXPECT_TRUE(w.reden[0].text.contains(QStringLiteral("Welche Variante?")));
    w.sprichZuEnde();
    test::scheduler().advance(1s);
    ASSERT_TRUE(w.laeuft);
    w.sage(QStringLiteral("Option zwei."));
    ASSERT_EQ(w.zustellungen.size(), 1);
    EXPECT_EQ(w.zustellungen[0].text, QStringLiteral("Blau"));
    EXPECT_EQ(w.zustellungen[0].choiceId, QStringLiteral("b"));
}

TEST_F(Hoerrunde, SpokenAllowAndDenyAnswerAPermission) {
    struct Case {
        const char* gesagt;
        std::optional<QString> choice;
        const char* bestaetigung;
    };
    const Case cases[] = {
        {"Erlauben.", QStringLiteral("allow"), "Erlaubt."},
        {"deny", QStringLiteral("deny"), "Abgelehnt."},
        {"Ja, bitte erlauben.", std::nullopt, nullptr}, // no partial matches: the request stays unanswered
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesagt);
        Rundenwelt w;
        const QUuid id =
            w.neu(AgentEventKind::permission, QStringLiteral("Bash\nnpm test"), AgentRequestState::open);
        AgentInboxItem item = *w.store.element(id);
        item.freigabeSprechteile = AgentFreigabeSprechteile{QStringLiteral("Run the tests"),
                                                            QStringLiteral("npm test"), std::nullopt};
        w.store.einfuegenOderErsetzen(item);
        w.runde->einreihen(id);
        ASSERT_EQ(w.reden.size(), 1);
        EXPECT_EQ(w.reden[0].text,
                  QStringLiteral("shop. Freigabe: Run the tests. Befehl: npm test. Erlauben?"));
        w.sprichZuEnde();
        ASSERT_TRUE(w.laeuft);
        w.sage(QString::fromUtf8(c.gesagt));
        if (!c.choice) {
            EXPECT_TRUE(w.zustellungen.isEmpty());
            // A permission waits 8 s for its answer, then the round ends without one.
            test::scheduler().advance(8s);
            EXPECT_FALSE(w.laeuft);
            EXPECT_TRUE(w.zustellungen.isEmpty());
            continue;
        }
        ASSERT_EQ(w.zustellungen.size(), 1);
        EXPECT_EQ(w.zustellungen[0].choiceId, c.choice);
        w.liefere(AgentHoerrunde::Zustellung::antwort);
        EXPECT_EQ(w.sprichZuEnde(), QString::fromUtf8(c.bestaetigung));
        EXPECT_EQ(w.art(), ZustandsArt::ruhe);
    }
}

TEST_F(Hoerrunde, ItemRemovedWhileReadingOrListening) {
    {
        Rundenwelt w;
        const QUuid id = w.frage();
        w.runde->einreihen(id);
        w.runde->entfernen({id});
        EXPECT_EQ(w.art(), ZustandsArt::ruhe);
        // The late completion of the stopped reading changes nothing.
        w.sprichZuEnde(false);
        EXPECT_EQ(w.aufnahmen, 0);
        EXPECT_EQ(w.art(), ZustandsArt::ruhe);
    }
    {
        Rundenwelt w;
        const QUuid id = w.frage();
        w.bisZumZuhoeren(id);
        w.sage(QStringLiteral("Halb gesagt"));
        w.runde->entfernen({id});
        test::scheduler().settle();
        EXPECT_FALSE(w.laeuft);
        EXPECT_TRUE(w.zustellungen.isEmpty());
        EXPECT_EQ(w.art(), ZustandsArt::ruhe);
        // Nothing the round planned for the item fires later.
        test::scheduler().advance(60s);
        EXPECT_TRUE(w.reden.isEmpty());
        EXPECT_EQ(w.aufnahmen, 1);
    }
}

// The question is answered on its card (a choice clicked) while the end of its reading still
// plays: the round does not start listening for an answer that has been given.
TEST_F(Hoerrunde, AQuestionAnsweredWhileItsReadingStillPlaysIsNotListenedFor) {
    struct Welt : Rundenwelt {
        std::vector<Job> spaeter;
        void nachAusgabe(Job aktion) override { spaeter.push_back(std::move(aktion)); }
    } w;
    const QUuid id = w.frage(QStringLiteral("Welche Variante?"));
    w.runde->einreihen(id);
    w.sprichZuEnde();
    ASSERT_EQ(w.spaeter.size(), 1u) << "waits for the output to end";
    ASSERT_TRUE(w.store.markiereBeantwortet(id, AgentRequestState::answered));
    w.spaeter.front()();
    test::scheduler().settle();
    EXPECT_EQ(w.aufnahmen, 0);
    EXPECT_EQ(w.art(), ZustandsArt::ruhe);
    EXPECT_EQ(w.abschluesse, QList<QUuid>{id});
    EXPECT_TRUE(w.uebergaben.isEmpty());
}

TEST_F(Hoerrunde, OutsideRequestsAndPause) {
    {
        // The panel sends the current draft while listening.
        Rundenwelt w;
        const QUuid id = w.frage();
        w.bisZumZuhoeren(id);
        w.sage(QStringLiteral("Passt."));
        w.runde->anfordern(AgentHoerrunde::Folge::von(AgentHoerrunde::Folge::Art::sendenEntwurf));
        test::scheduler().settle();
        ASSERT_EQ(w.zustellungen.size(), 1);
        EXPECT_EQ(w.zustellungen[0].text, QStringLiteral("Passt."));
        // Delivered as a message instead of an answer: the confirmation says so.
        w.liefere(AgentHoerrunde::Zustellung::nachricht);
        EXPECT_EQ(w.sprichZuEnde(), QStringLiteral("Als Nachricht gesendet."));
    }
    {
        // Pausing agent mode while listening hands back the open items; the draft is saved.
        Rundenwelt w;
        QList<QPair<QUuid, QString>> gesichert;
        QObject::connect(w.runde.get(), &AgentHoerrunde::sicherungGemeldet,
                         [&](const QUuid& id, const QString& e) {
                             gesichert.append({id, e});
                         });
        const QUuid id = w.frage();
        const QUuid zweite = w.frage(QStringLiteral("Noch was?"));
        w.bisZumZuhoeren(id);
        w.runde->einreihen(zweite);
        w.sage(QStringLiteral("Moment noch"));
        const QList<QUuid> offen = w.runde->pausieren();
        EXPECT_EQ(offen, (QList<QUuid>{id, zweite}));
        test::scheduler().settle();
        EXPECT_FALSE(w.laeuft);
        EXPECT_TRUE(w.zustellungen.isEmpty());
        ASSERT_FALSE(gesichert.isEmpty());
        EXPECT_EQ(gesichert.back().second, QStringLiteral("Moment noch"));
        EXPECT_FALSE(w.runde->hatAktuelles());
    }
    {
        // A capture that never becomes ready ends the listening after its deadline.
        Rundenwelt w;
        w.sofortBereit = false;
        const QUuid id = w.frage();
        w.bisZumZuhoeren(id);
        test::scheduler().advance(7500ms);
        EXPECT_FALSE(w.laeuft);
        EXPECT_TRUE(w.zustellungen.isEmpty());
    }
}

TEST_F(Hoerrunde, FailedDeliveryIsAnnouncedAndTheDraftHandedOver) {
    Rundenwelt w;
    const QUuid id = w.frage();
    w.bisZumZuhoeren(id);
    w.sage(QStringLiteral("Ja. Senden."));
    test::scheduler().advance(1s);
    ASSERT_EQ(w.zustellungen.size(), 1);
    w.liefere(AgentHoerrunde::Zustellung::nicht);
    EXPECT_EQ(w.sprichZuEnde(), QStringLiteral("Nicht zustellbar."));
    test::scheduler().settle();
    EXPECT_EQ(w.art(), ZustandsArt::ruhe);
}

} // namespace zv
