// The card actions on a real loop manager and inbox: the spoken answer and the action booked
// while it is recorded, the start retries, dismissing a card, opening a session, and the card list
// following the inbox row by row (against a list built afresh from the same inbox).

#include "views/agentpanel/AgentKartenAktionen.h"
#include "agent/AgentHoerrunde.h"
#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "agent/AgentSprache.h"
#include "agent/AgentVorleser.h"
#include "foundation/MainQueue.h"
#include "foundation/UserDefaults.h"
#include "platform/audio/sim/SimStreamPlayback.h"
#include "platform/filewatch/sim/SimFileWatcher.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "platform/speech/sim/SimSpeechSynthesizer.h"
#include "stores/SettingsKeys.h"
#include "support/AgentLoopFakes.h"
#include "support/AgentLoopState.h"
#include "support/FesteAgentSprache.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"
#include "views/agentpanel/AgentPanelViewModel.h"
#include "views/agentpanel/AgentSessionCardsModel.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AgentKartenAktionenTest {

using namespace std::chrono_literals;

// The dictation pipeline's agent capture, driven by the test.
struct FakeAufnahme final : AgentAntwortAufnahme {
    bool frei = true;
    int starts = 0;
    int stops = 0;
    std::shared_ptr<AgentAufnahmeHoerer> hoerer;

    bool bereit() const override { return frei; }
    bool starten(std::shared_ptr<AgentAufnahmeHoerer> h) override {
        ++starts;
        hoerer = std::move(h);
        return true;
    }
    void stoppen() override { ++stops; }
    void sprechen(const QString& stueck) { hoerer->text(stueck); }
    void beenden() {
        if (auto h = std::exchange(hoerer, nullptr))
            h->ende();
    }
};

class AgentKartenAktionenTest : public ::testing::Test {
protected:
    AgentKartenAktionenTest() {
        AgentLoopManager::Config config;
        config.store = std::make_unique<AgentInboxStore>(std::nullopt, AgentCapabilityMatrix::claudeCode());
        AgentIntegrations::Config integrations;
        integrations.home = home;
        config.integrations = std::make_unique<AgentIntegrations>(std::move(integrations), telemetrie);
        config.home = home;
        config.defaults = &defaults;
        manager = std::make_unique<AgentLoopManager>(std::move(config), telemetrie, diktatWeiche, panelWeiche,
                                                     fileWatcher);
        manager->linkOeffnerVerbinden(&links);

        AgentPanelViewModel::Umgebung panelUmgebung;
        panelUmgebung.manager = manager.get();
        panelUmgebung.defaults = &defaults;
        panel = std::make_unique<AgentPanelViewModel>(std::move(panelUmgebung));
        panel->setSichtbar(true);

        AgentKartenAktionen::Umgebung umgebung;
        umgebung.manager = manager.get();
        umgebung.panel = panel.get();
        umgebung.aufnahme = aufnahme;
        umgebung.pasteboard = pasteboard;
        aktionen = std::make_unique<AgentKartenAktionen>(std::move(umgebung), anschluesse);
    }
    ~AgentKartenAktionenTest() override {
        aktionen.reset();
        panel.reset();
        manager.reset();
        scheduler().settle();
    }

    AgentInboxItem hinzufuegen(AgentEventKind kind, std::optional<AgentRequestState> state,
                               AgentReplyCapability cap, const QString& session = QStringLiteral("s1")) {
        AgentInboxItem item;
        item.id = QUuid::createUuid();
        item.eventKind = kind;
        item.requestState = state;
        item.replyCapability = cap;
        item.adapter = QStringLiteral("claude_code");
        item.sessionId = session;
        item.essence = QStringLiteral("Was nun?");
        item.displayName = QStringLiteral("Projekt");
        item.observedAt = scheduler().clock().wall();
        manager->store().einfuegenOderErsetzen(item);
        return item;
    }

    QString home = makeTempDir(QStringLiteral("home"));
    UserDefaults defaults{makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults")};
    test::TelemetrieSammler telemetrie;
    test::AgentDiktatWeiche diktatWeiche;
    test::AgentPanelWeiche panelWeiche;
    sim::SimFileWatcher fileWatcher;
    std::unique_ptr<AgentLoopManager> manager;
    std::shared_ptr<FakeAufnahme> aufnahme = std::make_shared<FakeAufnahme>();
    std::shared_ptr<sim::SimPasteboard> pasteboard = std::make_shared<sim::SimPasteboard>();
    std::unique_ptr<AgentPanelViewModel> panel;
    // The panel around the cards: no presenter, nothing read aloud, and a mute menu that picks its
    // one entry at once.
    struct Anschluesse final : AgentKartenAktionen::Anschluesse {
        int anzeigeGeneration() override { return 0; }
        void vorlesen(const AgentInboxItem&) override {}
        void projektMenue(const QString&, bool, std::shared_ptr<AgentMenueAktion> umschalten) override {
            umschalten->ausfuehren();
        }
    } anschluesse;
    std::unique_ptr<AgentKartenAktionen> aktionen;
    std::vector<QUrl> geoeffnet;
    // Every link opens, and is kept.
    struct Links final : AgentLinkOeffner {
        std::vector<QUrl>& geoeffnet;
        explicit Links(std::vector<QUrl>& g) : geoeffnet(g) {}
        bool oeffnen(const QUrl& url) override {
            geoeffnet.push_back(url);
            return true;
        }
    } links{geoeffnet};
};

} // namespace detail_AgentKartenAktionenTest

using namespace detail_AgentKartenAktionenTest;

TEST_F(AgentKartenAktionenTest, CopyPressedWhileRecordingHappensOnceAtTheEndAndOnlyWithText) {
    struct Case {
        const char* name;
        QStringList gesprochen;
        bool entfernen; // the item leaves the inbox before the capture ends
        std::optional<QString> kopiert;
    };
    const Case cases[] = {
        {"spoken text",
         {QStringLiteral("Bitte"), QStringLiteral(" weiter ")},
         false,
         QStringLiteral("Bitte weiter")},
        {"nothing recognised", {}, false, std::nullopt},
        {"only blanks", {QStringLiteral("   ")}, false, std::nullopt},
        {"item gone", {QStringLiteral("Bitte")}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard->clearContents();
        const AgentInboxItem item =
            hinzufuegen(AgentEventKind::turnCompleted, std::nullopt, AgentReplyCapability::clipboard);
        aktionen->antwortVerfassen(item.id);
        ASSERT_EQ(panel->aufnahmeFuer(), item.id);
        for (const QString& stueck : c.gesprochen)
            aufnahme->sprechen(stueck);

        const int stopsVorher = aufnahme->stops;
        aktionen->antwortAktion(item.id, AktionNachAufnahme::Art::kopieren);
        EXPECT_EQ(aufnahme->stops, stopsVorher + 1);
        EXPECT_TRUE(panel->aktionNachAufnahme().has_value());
        EXPECT_EQ(pasteboard->string(), std::nullopt);
        if (c.entfernen)
            manager->store().markiereUeberholt(item.id);

        aufnahme->beenden();
        EXPECT_EQ(pasteboard->string(), c.kopiert);
        EXPECT_FALSE(panel->aufnahmeFuer().has_value());
        EXPECT_FALSE(panel->aktionNachAufnahme().has_value());
        // Without a delivery the editor keeps what it has; an item that left the inbox takes its
        // editor along.
        EXPECT_EQ(panel->antwortFuer().has_value(), !c.entfernen);
        EXPECT_EQ(panel->kopiertFuer().has_value(), c.kopiert.has_value());
        panel->editorSchliessen();
    }
}

// A send booked while the answer is dictated goes out when the capture ends, whatever became of
// the request meanwhile: a question that timed out takes it no more, and with the panel hidden
// the draft is handed over for later, as after any failed send.
TEST_F(AgentKartenAktionenTest, ASendBookedForARequestThatClosedMeanwhileHandsTheDraftOver) {
    const AgentInboxItem frage =
        hinzufuegen(AgentEventKind::question, AgentRequestState::open, AgentReplyCapability::syncTool);
    aktionen->antwortBeginnen(frage.id);
    aufnahme->sprechen(QStringLiteral("Nimm SQLite"));
    aktionen->antwortAktion(frage.id, AktionNachAufnahme::Art::senden);
    ASSERT_TRUE(panel->aktionNachAufnahme().has_value());
    ASSERT_TRUE(manager->store().markiereBeantwortet(frage.id, AgentRequestState::timedOut));
    panel->setSichtbar(false);

    aufnahme->beenden();
    scheduler().settle();
    EXPECT_FALSE(panel->aktionNachAufnahme().has_value());
    EXPECT_EQ(manager->drafts().entwurfUebergaben(), QList<QUuid>{frage.id});
    EXPECT_EQ(manager->store().element(frage.id)->antwortEntwurf, QStringLiteral("Nimm SQLite"));
}

// A choice clicked while the voice round listens for the question answers it: the round stops
// listening and drops what it heard instead of asking whether to send it.
TEST_F(AgentKartenAktionenTest, AChoiceClickedWhileTheRoundListensEndsTheRound) {
    // The round's capture: it starts at once and ends when it is stopped.
    struct RundenDiktat final : AgentDiktat {
        std::shared_ptr<AgentAufnahmeHoerer> hoerer;
        int starts = 0;
        bool vorhanden() const override { return true; }
        bool kannAufnahmeStarten() const override { return !hoerer; }
        bool rundenAufnahmeStarten(std::shared_ptr<AgentAufnahmeHoerer> h, bool) override {
            ++starts;
            hoerer = std::move(h);
            return true;
        }
        void aufnahmeStoppen() override {
            if (auto h = std::exchange(hoerer, nullptr))
                MainQueue::instance().post([h] { h->ende(); });
        }
        bool aufnahmeLaeuft() const override { return bool(hoerer); }
        bool ansageBeginnt() override { return bool(hoerer); }
        void ansageEndet(std::function<void()> aktion) override {
            if (aktion)
                aktion();
        }
        void wennAufnahmeBereit(std::function<void()> aktion) override {
            if (aktion)
                aktion();
        }
        bool aufnahmeVerdraengt() const override { return false; }
        void wennAufnahmeAusfaellt(std::function<void()>) override {}
        bool mikrofonLebt() const override { return bool(hoerer); }
    };
    auto diktat = std::make_shared<RundenDiktat>();
    diktatWeiche.verbinden(diktat);
    // The question is read aloud by a simulated voice that ends each utterance when told.
    test::AgentZugang zugang;
    struct OhneAusgabe final : AgentAusgabeGeraete {
        std::optional<QString> standardAusgabe() const override { return std::nullopt; }
    } ausgabe;
    auto stimme = std::make_shared<sim::SimSpeechSynthesizer>();
    stimme->perCharacter = std::chrono::milliseconds(0);
    AgentVorleser::Umgebung vorleserUmgebung;
    vorleserUmgebung.strom = {std::make_shared<sim::SimStreamPlayback>(), nullptr, QUrl()};
    vorleserUmgebung.synthesizer = stimme;
    vorleserUmgebung.clipOrdner.clear();
    AgentVorleser vorleser(std::move(vorleserUmgebung), zugang, ausgabe);
    manager->vorleserVerbinden(&vorleser);
    agentAppSpracheQuelleSetzen(test::festeSprache(QStringLiteral("de")));
    defaults.setBool(SettingsKey::agentFreisprechen, true);
    AgentInboxItem frage =
        hinzufuegen(AgentEventKind::question, AgentRequestState::open, AgentReplyCapability::syncTool);
    frage.choices = QList<AgentAuswahl>{{QStringLiteral("pg"), QStringLiteral("PostgreSQL")},
                                        {QStringLiteral("lite"), QStringLiteral("SQLite")}};
    manager->store().einfuegenOderErsetzen(frage);
    manager->hoerrundeLauf().einreihen(frage.id);
    for (int i = 0; i < 100 && manager->hoerrunde() != AgentHoerrunde::Zustand::hoert(frage.id); ++i) {
        if (stimme->isSpeaking())
            stimme->finishNow();
        scheduler().advance(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(manager->hoerrunde(), AgentHoerrunde::Zustand::hoert(frage.id));
    ASSERT_EQ(diktat->starts, 1);
    diktat->hoerer->text(QStringLiteral("Postgres"));

    aktionen->option(frage.id.toString(QUuid::WithoutBraces), QStringLiteral("lite"),
                     QStringLiteral("SQLite"));
    const std::size_t gesagt = stimme->spoken.size();
    for (int i = 0; i < 100; ++i) {
        if (stimme->isSpeaking())
            stimme->finishNow();
        scheduler().advance(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(stimme->spoken.size(), gesagt + 1);
    EXPECT_EQ(stimme->spoken.back().text, QStringLiteral("Verworfen."))
        << "as for a permission answered by a click";
    EXPECT_EQ(manager->hoerrunde(), AgentHoerrunde::Zustand::ruhe());
    EXPECT_FALSE(diktat->hoerer) << "the round stopped listening";
    EXPECT_EQ(diktat->starts, 1) << "no second capture asks whether to send";
    EXPECT_EQ(manager->cardFacts().hoerrundeEntwurf, QString()) << "what it heard is dropped";
    manager->vorleserVerbinden(nullptr);
    agentAppSpracheQuelleSetzen(nullptr);
}

TEST_F(AgentKartenAktionenTest, ClosingTheEditorDropsTheBookedAction) {
    const AgentInboxItem item =
        hinzufuegen(AgentEventKind::turnCompleted, std::nullopt, AgentReplyCapability::clipboard);
    aktionen->antwortVerfassen(item.id);
    aufnahme->sprechen(QStringLiteral("Bitte"));
    aktionen->antwortAktion(item.id, AktionNachAufnahme::Art::kopieren);
    panel->editorSchliessen();
    aufnahme->beenden();
    EXPECT_EQ(pasteboard->string(), std::nullopt);
}

TEST_F(AgentKartenAktionenTest, ARecordingThatCannotStartIsRetriedThenHinted) {
    struct Case {
        const char* name;
        Duration frei; // when the running dictation ends
        bool startet;
    };
    const Case cases[] = {{"dictation ends after 1 s", 1s, true}, {"dictation runs on", 10s, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aufnahme->frei = false;
        aufnahme->starts = 0;
        const AgentInboxItem item =
            hinzufuegen(AgentEventKind::turnCompleted, std::nullopt, AgentReplyCapability::clipboard);
        aktionen->antwortVerfassen(item.id);
        EXPECT_FALSE(panel->aufnahmeFuer().has_value());
        EXPECT_FALSE(panel->aufnahmeHinweisFuer().has_value());
        scheduler().advance(std::min(c.frei, Duration(3s)));
        aufnahme->frei = true;
        scheduler().advance(3s);
        EXPECT_EQ(aufnahme->starts, c.startet ? 1 : 0);
        EXPECT_EQ(panel->aufnahmeFuer().has_value(), c.startet);
        EXPECT_EQ(panel->aufnahmeHinweisFuer() == item.id, !c.startet);
        if (c.startet)
            aufnahme->beenden();
        panel->editorSchliessen();
        EXPECT_FALSE(panel->aufnahmeHinweisFuer().has_value());
    }
}

TEST_F(AgentKartenAktionenTest, DismissingACardRemovesEveryItemOfItsSession) {
    const AgentInboxItem hinweis =
        hinzufuegen(AgentEventKind::needsAttention, std::nullopt, AgentReplyCapability::terminalOnly);
    const AgentInboxItem frage =
        hinzufuegen(AgentEventKind::question, AgentRequestState::open, AgentReplyCapability::syncTool);
    const AgentInboxItem andere = hinzufuegen(AgentEventKind::needsAttention, std::nullopt,
                                              AgentReplyCapability::terminalOnly, QStringLiteral("s2"));
    aktionen->antwortBeginnen(frage.id);
    ASSERT_EQ(panel->antwortFuer(), frage.id);
    aktionen->erledigt(frage.id.toString(QUuid::WithoutBraces));
    EXPECT_FALSE(manager->store().element(hinweis.id));
    EXPECT_FALSE(manager->store().element(frage.id));
    EXPECT_TRUE(manager->store().element(andere.id));
    EXPECT_FALSE(panel->antwortFuer().has_value());
    EXPECT_GE(aufnahme->stops, 1); // the recording of the closed editor was stopped
}

TEST_F(AgentKartenAktionenTest, OpeningASessionWithoutALinkLeavesItsRequestAlone) {
    const AgentInboxItem freigabe =
        hinzufuegen(AgentEventKind::permission, AgentRequestState::open, AgentReplyCapability::syncTool);
    aktionen->inClaudeOeffnen(freigabe.id);
    EXPECT_TRUE(geoeffnet.empty());
    EXPECT_EQ(manager->store().element(freigabe.id)->requestState, AgentRequestState::open);
}

TEST_F(AgentKartenAktionenTest, StartingAnAnswerToAQuestionMarksItDrafting) {
    const AgentInboxItem frage =
        hinzufuegen(AgentEventKind::question, AgentRequestState::open, AgentReplyCapability::syncTool);
    aktionen->antwortBeginnen(frage.id);
    EXPECT_EQ(manager->store().element(frage.id)->requestState, AgentRequestState::drafting);
    aufnahme->sprechen(QStringLiteral("Ja"));
    EXPECT_EQ(aktionen->antwortText(), QStringLiteral("Ja"));
    // Every piece is kept as the item's draft.
    EXPECT_EQ(manager->store().element(frage.id)->antwortEntwurf, QStringLiteral("Ja"));
    aktionen->verwerfen(frage.id);
    EXPECT_EQ(manager->store().element(frage.id)->antwortEntwurf, std::nullopt);
    EXPECT_FALSE(panel->antwortFuer().has_value());
}

TEST_F(AgentKartenAktionenTest, CardListFollowsTheInboxRowByRow) {
    AgentSessionCardsModel karten(manager.get(), aktionen.get(), nullptr);
    const AgentInboxItem a =
        hinzufuegen(AgentEventKind::question, AgentRequestState::open, AgentReplyCapability::syncTool);
    const AgentInboxItem b = hinzufuegen(AgentEventKind::needsAttention, std::nullopt,
                                         AgentReplyCapability::terminalOnly, QStringLiteral("s2"));
    ASSERT_EQ(karten.count(), 2);
    EXPECT_EQ(karten.werte(0).zustand, QStringLiteral("Wartet auf Antwort"));

    QSignalSpy reset(&karten, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&karten, &QAbstractItemModel::dataChanged);
    const int zeile = karten.zeileFuer(b.id.toString(QUuid::WithoutBraces));
    manager->store().zurueckstellen(b.id);
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().front().value<QModelIndex>().row(), zeile);
    EXPECT_TRUE(karten.werte(zeile).zurueckgestellt);

    // The panel clock passing the snooze brings "Später" back.
    karten.setJetzt(scheduler().clock().wall() + 901s);
    EXPECT_TRUE(karten.werte(zeile).spaeter);
    EXPECT_EQ(karten.werte(0).alter, QStringLiteral("vor 15 min"));

    // Opening the editor shows it on the card and drops the main pill.
    aktionen->antwortVerfassen(a.id);
    const int zeileA = karten.zeileFuer(a.id.toString(QUuid::WithoutBraces));
    EXPECT_EQ(karten.werte(zeileA).block, QStringLiteral("editor"));
    EXPECT_EQ(karten.werte(zeileA).haupt, QString());
    panel->editorSchliessen();
    EXPECT_EQ(karten.werte(zeileA).haupt, QStringLiteral("antworten"));
}

namespace detail_AgentKartenAktionenTest {

// Five sessions, one card each, at distinct times so their order is fixed: two open requests, a
// needs-attention notice and two finished turns.
struct FuenfSessions {
    AgentInboxItem frage, hinweis, fertig, freigabe, fertig2;
};

// A change to the inbox of the five sessions.
struct InboxAenderung {
    const char* name;
    std::function<void(AgentLoopManager&, AgentKartenAktionen&, const FuenfSessions&)> aendern;
};

} // namespace detail_AgentKartenAktionenTest

TEST_F(AgentKartenAktionenTest, AnInboxChangeUpdatesOnlyTheRowsItTouchesLikeAFullRebuild) {
    const auto element = [this](AgentEventKind kind, std::optional<AgentRequestState> state,
                                const QString& session, int sekunden) {
        AgentInboxItem item;
        item.id = QUuid::createUuid();
        item.eventKind = kind;
        item.requestState = state;
        item.replyCapability = AgentReplyCapability::syncTool;
        item.adapter = QStringLiteral("claude_code");
        item.sessionId = session;
        item.essence = QStringLiteral("Meldung aus %1").arg(session);
        item.displayName = session;
        item.observedAt = scheduler().clock().wall() - std::chrono::seconds(100 - sekunden);
        return item;
    };
    const auto an = [](const AgentInboxItem& item, int sekunden, AgentEventKind kind,
                       std::optional<AgentRequestState> state) {
        AgentInboxItem neu = item;
        neu.id = QUuid::createUuid();
        neu.eventKind = kind;
        neu.requestState = state;
        neu.observedAt = item.observedAt + std::chrono::seconds(sekunden);
        return neu;
    };

    const std::vector<InboxAenderung> faelle = {
        {"a new session's card",
         [&](AgentLoopManager& m, AgentKartenAktionen&, const FuenfSessions&) {
             m.store().einfuegenOderErsetzen(
                 element(AgentEventKind::question, AgentRequestState::open, QStringLiteral("s6"), 1));
         }},
        {"a finished turn's session asks: its card moves up to the questions",
         [&](AgentLoopManager& m, AgentKartenAktionen&, const FuenfSessions& f) {
             m.store().einfuegenOderErsetzen(
                 an(f.fertig2, 1, AgentEventKind::question, AgentRequestState::open));
         }},
        {"an answered question moves its card down to the finished turns",
         [&](AgentLoopManager& m, AgentKartenAktionen&, const FuenfSessions& f) {
             m.store().markiereBeantwortet(f.frage.id, AgentRequestState::answered);
         }},
        {"both open requests closed at once",
         [&](AgentLoopManager& m, AgentKartenAktionen&, const FuenfSessions&) {
             m.store().offeneAnfragenSchliessen(AgentRequestState::cancelled);
         }},
        {"a dismissed card goes",
         [&](AgentLoopManager&, AgentKartenAktionen& a, const FuenfSessions& f) {
             a.erledigt(f.hinweis.id.toString(QUuid::WithoutBraces));
         }},
        {"a session's second item changes only its card",
         [&](AgentLoopManager& m, AgentKartenAktionen&, const FuenfSessions& f) {
             m.store().einfuegenOderErsetzen(an(f.fertig, 3, AgentEventKind::turnCompleted, std::nullopt));
         }},
        {"every card goes", [&](AgentLoopManager& m, AgentKartenAktionen&,
                                const FuenfSessions&) { m.store().loeschen(AgentWipeReason::logout); }},
    };

    for (const InboxAenderung& fall : faelle) {
        SCOPED_TRACE(fall.name);
        manager->store().loeschen(AgentWipeReason::logout);
        FuenfSessions f{element(AgentEventKind::question, AgentRequestState::open, QStringLiteral("s1"), 1),
                        element(AgentEventKind::needsAttention, std::nullopt, QStringLiteral("s2"), 2),
                        element(AgentEventKind::turnCompleted, std::nullopt, QStringLiteral("s3"), 3),
                        element(AgentEventKind::permission, AgentRequestState::open, QStringLiteral("s4"), 4),
                        element(AgentEventKind::turnCompleted, std::nullopt, QStringLiteral("s5"), 5)};
        for (const AgentInboxItem& item : {f.frage, f.hinweis, f.fertig, f.freigabe, f.fertig2})
            manager->store().einfuegenOderErsetzen(item);

        AgentSessionCardsModel karten(manager.get(), aktionen.get(), nullptr);
        ASSERT_EQ(karten.count(), 5);
        std::vector<std::pair<QString, QPersistentModelIndex>> zeilen;
        QHash<QString, AgentCard> vorher;
        for (int i = 0; i < karten.count(); ++i) {
            zeilen.emplace_back(karten.karten()[i].id, QPersistentModelIndex(karten.index(i)));
            vorher.insert(karten.karten()[i].id, karten.werte(i));
        }
        QSignalSpy reset(&karten, &QAbstractItemModel::modelReset);
        QStringList geaendert;
        QObject::connect(&karten, &QAbstractItemModel::dataChanged, &karten,
                         [&](const QModelIndex& von, const QModelIndex& bis) {
                             for (int i = von.row(); i <= bis.row(); ++i)
                                 geaendert
                                     << karten.data(karten.index(i), AgentSessionCardsModel::KarteIdRolle)
                                            .toString();
                         });

        fall.aendern(*manager, *aktionen, f);

        // The same rows with the same values as a list built from scratch.
        const AgentSessionCardsModel frisch(manager.get(), aktionen.get(), nullptr);
        ASSERT_EQ(karten.count(), frisch.count());
        EXPECT_EQ(karten.rowCount(), frisch.count());
        for (int i = 0; i < frisch.count(); ++i) {
            EXPECT_EQ(karten.karten()[i], frisch.karten()[i]) << "row " << i;
            EXPECT_EQ(karten.werte(i), frisch.werte(i)) << "row " << i;
            EXPECT_EQ(karten.data(karten.index(i), AgentSessionCardsModel::KarteRolle).value<AgentCard>(),
                      frisch.werte(i));
        }
        // Reached by insert, remove and move: a card that stays keeps its row, and exactly the
        // cards that stay and show something else report a change.
        EXPECT_EQ(reset.count(), 0);
        QStringList erwartet;
        for (const auto& [id, zeile] : zeilen) {
            const qsizetype jetzt = std::find_if(frisch.karten().begin(), frisch.karten().end(),
                                                 [&](const SessionKarte& k) { return k.id == id; }) -
                                    frisch.karten().begin();
            const bool bleibt = jetzt < frisch.count();
            EXPECT_EQ(zeile.isValid(), bleibt) << id.toStdString();
            if (!bleibt)
                continue;
            EXPECT_EQ(zeile.row(), jetzt) << id.toStdString();
            if (frisch.werte(int(jetzt)) != vorher.value(id))
                erwartet << id;
        }
        geaendert.sort();
        erwartet.sort();
        EXPECT_EQ(geaendert, erwartet);
    }
}

TEST_F(AgentKartenAktionenTest, AnItemChangeInOneSessionChangesOnlyItsRow) {
    AgentInboxItem ziel;
    for (int s = 1; s <= 6; ++s) {
        const AgentInboxItem item = hinzufuegen(AgentEventKind::question, AgentRequestState::open,
                                                AgentReplyCapability::syncTool, QStringLiteral("s%1").arg(s));
        if (s == 4)
            ziel = item;
    }
    AgentSessionCardsModel karten(manager.get(), aktionen.get(), nullptr);
    ASSERT_EQ(karten.count(), 6);
    const int zeile = karten.zeileFuer(ziel.id.toString(QUuid::WithoutBraces));
    ASSERT_GE(zeile, 0);
    QList<AgentCard> vorher;
    for (int i = 0; i < karten.count(); ++i)
        vorher.push_back(karten.werte(i));

    QSignalSpy changed(&karten, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&karten, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&karten, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&karten, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&karten, &QAbstractItemModel::rowsMoved);
    AgentInboxItem neu = ziel;
    neu.essence = QStringLiteral("Der Build ist grün.");
    manager->store().einfuegenOderErsetzen(neu);

    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().at(0).value<QModelIndex>().row(), zeile);
    EXPECT_EQ(changed.front().at(1).value<QModelIndex>().row(), zeile);
    EXPECT_EQ(reset.count() + inserted.count() + removed.count() + moved.count(), 0);
    EXPECT_EQ(karten.werte(zeile).essence, neu.essence);
    for (int i = 0; i < karten.count(); ++i) {
        if (i != zeile) {
            EXPECT_EQ(karten.werte(i), vorher[i]) << "row " << i;
        }
    }
}

} // namespace zv::test
