// The agent panel's content: cards grouped by session, the header's conditions, the pause detail,
// the highlight, the editor's drafts, the hooks the presenter calls and the options menu, on the
// real inbox store and loop manager.

#include "AgentPanelFixture.h"

#include "agent/AgentHoerrunde.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"

#include <gtest/gtest.h>

namespace zv::test {

using namespace std::chrono_literals;
using detail_AgentPanelFixture::element;
using Art = AgentMenueEintrag::Art;

TEST(AgentSessionKarten, GroupsBySessionPicksTheMostUrgentItemAndOrdersByIt) {
    // Inbox order: a finished turn of s1, a question of s2, a permission of s1, a settled question
    // of s3 and a session end of s3.
    const auto a = element(AgentEventKind::turnCompleted, u"s1");
    const auto b = element(AgentEventKind::question, u"s2");
    const auto c = element(AgentEventKind::permission, u"s1", AgentRequestState::open);
    const auto d = element(AgentEventKind::question, u"s3", AgentRequestState::answered);
    const auto e = element(AgentEventKind::sessionEnded, u"s3");
    const QList<AgentInboxItem> items{a, b, c, d, e};

    const QList<SessionKarte> karten = agentSessionKarten(items, std::nullopt, std::nullopt);
    ASSERT_EQ(karten.size(), 3);
    // s2's question sits at position 1, s1's permission at 2, s3's settled question (rank 4, ahead
    // of the session end) at 3.
    EXPECT_EQ(karten[0].id, QStringLiteral("claude_code#s2"));
    EXPECT_EQ(karten[0].item.id, b.id);
    EXPECT_EQ(karten[1].id, QStringLiteral("claude_code#s1"));
    EXPECT_EQ(karten[1].item.id, c.id);
    EXPECT_EQ(karten[1].alle, (QList<AgentInboxItem>{a, c}));
    EXPECT_EQ(karten[2].item.id, d.id);

    // The open editor's item, then the voice round's item, stand for their card instead.
    const QList<SessionKarte> mitEditor = agentSessionKarten(items, a.id, e.id);
    EXPECT_EQ(mitEditor[0].item.id, a.id);
    EXPECT_EQ(mitEditor[0].id, QStringLiteral("claude_code#s1"));
    EXPECT_EQ(mitEditor[2].item.id, e.id);

    // Equal ranks: the earlier item wins; an empty inbox has no cards.
    const auto f = element(AgentEventKind::turnCompleted, u"s4");
    const auto g = element(AgentEventKind::turnCompleted, u"s4");
    EXPECT_EQ(agentSessionKarten({f, g}, std::nullopt, std::nullopt).front().item.id, f.id);
    EXPECT_TRUE(agentSessionKarten({}, std::nullopt, std::nullopt).isEmpty());
}

TEST(AgentPauseDetail, NamesTheMicrophoneHolderOrCountsWhatWasCollected) {
    using G = AgentPauseGrund;
    struct Case {
        const char* name;
        std::set<G> gruende;
        std::optional<QString> belegtVon;
        qint64 gesammelt;
        std::optional<QString> detail;
    };
    const Case cases[] = {
        {"microphone, named",
         {G::mikrofon},
         QStringLiteral("Zoom"),
         5,
         QStringLiteral("Zoom nutzt das Mikrofon")},
        {"microphone, unknown", {G::mikrofon}, std::nullopt, 5, QStringLiteral("Mikrofon belegt")},
        {"manual, three collected", {G::manuell}, std::nullopt, 3, QStringLiteral("3 gesammelt")},
        {"manual and microphone",
         {G::manuell, G::mikrofon},
         QStringLiteral("Zoom"),
         2,
         QStringLiteral("2 gesammelt")},
        {"manual, nothing collected", {G::manuell}, std::nullopt, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agentPauseDetail(c.gruende, c.belegtVon, c.gesammelt), c.detail);
    }
}

TEST(AgentSchalterZugang, LabelValueAndHintFollowTheShownState) {
    EXPECT_EQ(agentSchalterZugang(true),
              (AgentSchalterZugang{QStringLiteral("Sprachmodus"), QStringLiteral("An"),
                                   QStringLiteral("Sprachmodus beenden – kein Vorlesen, kein Zuhören")}));
    EXPECT_EQ(agentSchalterZugang(false),
              (AgentSchalterZugang{
                  QStringLiteral("Sprachmodus"), QStringLiteral("Aus"),
                  QStringLiteral("Sprachmodus starten – Meldungen vorlesen und per Stimme antworten")}));
}

class AgentPanelViewModelTest : public AgentPanelFixture {};

TEST_F(AgentPanelViewModelTest, PauseButtonAndStripFollowVoiceModePauseAndTheVoiceRound) {
    const auto item = add(AgentEventKind::question, u"s1");
    struct Case {
        const char* name;
        bool freisprechen;
        bool pausiert;
        AgentHoerrunde::Zustand runde;
        bool pauseKnopf;
        AgentPanelViewModel::Streifen streifen;
        bool hoert;
    };
    using Z = AgentHoerrunde::Zustand;
    const Case cases[] = {
        {"voice mode off, paused", false, true, Z::ruhe(), false, AgentPanelViewModel::KeinStreifen, false},
        {"voice mode on", true, false, Z::ruhe(), true, AgentPanelViewModel::KeinStreifen, false},
        {"voice mode on, paused", true, true, Z::ruhe(), false, AgentPanelViewModel::PauseStreifen, false},
        {"paused while reading", true, true, Z::liestVor(item.id), false,
         AgentPanelViewModel::AktivitaetsStreifen, false},
        {"listening", true, false, Z::hoert(item.id), true, AgentPanelViewModel::AktivitaetsStreifen, true},
        {"listening, voice mode off", false, false, Z::hoert(item.id), false,
         AgentPanelViewModel::AktivitaetsStreifen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setBool(SettingsKey::agentFreisprechen, c.freisprechen);
        if (c.pausiert)
            store().pausieren(AgentPauseGrund::manuell, false);
        else
            store().pauseBeenden();
        test::setRound(*manager, c.runde);
        EXPECT_EQ(view->freisprechen(), c.freisprechen);
        EXPECT_EQ(view->pauseKnopfSichtbar(), c.pauseKnopf);
        EXPECT_EQ(view->streifen(), c.streifen);
        EXPECT_EQ(view->hoert(), c.hoert);
    }
}

TEST_F(AgentPanelViewModelTest, WaitingCountCardsAndEmptyStateFollowTheInbox) {
    EXPECT_TRUE(view->leer());
    EXPECT_EQ(view->wartend(), 0);
    QSignalSpy karten(view.get(), &AgentPanelViewModel::kartenChanged);
    add(AgentEventKind::question, u"s1");
    add(AgentEventKind::turnCompleted, u"s2");
    add(AgentEventKind::permission, u"s1");
    EXPECT_FALSE(view->leer());
    EXPECT_EQ(view->sessionKarten().size(), 2);
    EXPECT_EQ(view->kartenListe().size(), 2);
    EXPECT_EQ(view->wartend(), 1);
    EXPECT_GE(karten.size(), 1);
}

TEST_F(AgentPanelViewModelTest, AppearanceModeChoosesTheColourScheme) {
    const std::pair<const char*, int> cases[] = {
        {"dark", ZVEnv::Dark}, {"light", ZVEnv::Light}, {"system", ZVEnv::System}, {"sepia", ZVEnv::System}};
    for (const auto& [raw, schema] : cases) {
        SCOPED_TRACE(raw);
        defaults.setString(SettingsKey::appearanceMode, QString::fromLatin1(raw));
        EXPECT_EQ(view->farbschema(), schema);
    }
}

TEST_F(AgentPanelViewModelTest, WhileARecordingRunsCollapsingIsRefusedAndSaysWhy) {
    int minimiert = 0;
    QObject::connect(view.get(), &AgentPanelViewModel::minimierenGewuenscht, [&] { ++minimiert; });
    EXPECT_EQ(view->einklappenHilfe(), QStringLiteral("Einklappen"));
    view->einklappen();
    EXPECT_EQ(minimiert, 1);
    view->setAufnahmeFuer(QUuid::createUuid());
    EXPECT_EQ(view->einklappenHilfe(), QStringLiteral("Erst die Aufnahme beenden"));
    view->einklappen();
    EXPECT_EQ(minimiert, 1);
}

TEST_F(AgentPanelViewModelTest, AFocusRequestHighlightsForFourSecondsAndANewerOneMovesIt) {
    const auto a = add(AgentEventKind::question, u"s1");
    const auto b = add(AgentEventKind::question, u"s2");
    view->fokusAnfrage(a.id, false);
    EXPECT_EQ(view->highlighted(), a.id);
    scheduler().advance(2s);
    view->fokusAnfrage(b.id, false);
    EXPECT_EQ(view->highlighted(), b.id);
    // The first timer runs out and finds another item highlighted.
    scheduler().advance(2500ms);
    EXPECT_EQ(view->highlighted(), b.id);
    scheduler().advance(1500ms);
    EXPECT_EQ(view->highlighted(), std::nullopt);
}

TEST(AgentAufnahmeLabel, CountsTheThinkTimeDownAndStopsAtZero) {
    const WallTime now = scheduler().clock().wall();
    const QString basis = QStringLiteral("Aufnahme läuft");
    const struct {
        std::optional<WallTime> bis;
        QString text;
    } faelle[] = {
        {std::nullopt, basis},
        {now + 27s, basis + QStringLiteral(" · noch 0:27")},
        {now + 26200ms, basis + QStringLiteral(" · noch 0:27")},
        {now + 3723s, basis + QStringLiteral(" · noch 1:02:03")},
        {now, basis + QStringLiteral(" · noch 0:00")},
        {now - 5s, basis + QStringLiteral(" · noch 0:00")},
    };
    for (const auto& fall : faelle)
        EXPECT_EQ(agentAufnahmeLabel(now, fall.bis), fall.text);
}

TEST_F(AgentPanelViewModelTest, TheRecordingLabelTicksOnlyWhileThePanelShows) {
    const auto frage = add(AgentEventKind::question, u"s1");
    QSignalSpy spy(view.get(), &AgentPanelViewModel::aufnahmeLabelChanged);
    view->setSichtbar(true);
    manager->hoerrundeLauf().bedenkzeitGemeldet(frage.id, 3s);
    EXPECT_EQ(view->aufnahmeLabel(), QStringLiteral("Aufnahme läuft · noch 0:03"));
    scheduler().advance(1s);
    EXPECT_EQ(view->aufnahmeLabel(), QStringLiteral("Aufnahme läuft · noch 0:02"));
    // Hidden, the label stands still; shown again, it reads the time left at once.
    view->setSichtbar(false);
    scheduler().advance(1s);
    EXPECT_EQ(view->aufnahmeLabel(), QStringLiteral("Aufnahme läuft · noch 0:02"));
    view->setSichtbar(true);
    EXPECT_EQ(view->aufnahmeLabel(), QStringLiteral("Aufnahme läuft · noch 0:01"));
    scheduler().advance(5s);
    EXPECT_EQ(view->aufnahmeLabel(), QStringLiteral("Aufnahme läuft · noch 0:00"));
    const int nachEnde = int(spy.count());
    scheduler().advance(5s);
    EXPECT_EQ(spy.count(), nachEnde) << "no ticking once the time is up";
    manager->hoerrundeLauf().bedenkzeitGemeldet(frage.id, std::nullopt);
    EXPECT_EQ(view->aufnahmeLabel(), QStringLiteral("Aufnahme läuft"));
}

TEST(AgentScrollZiel, CentresTheCardInsideTheContent) {
    const struct {
        double y, hoehe, sicht, inhalt, ziel;
    } faelle[] = {
        {500, 100, 400, 2000, 350},   // centred
        {20, 100, 400, 2000, 0},      // near the top: no scrolling above the content
        {1900, 100, 400, 2000, 1600}, // near the end: the last page
        {100, 100, 400, 300, 0},      // content shorter than the view
    };
    for (const auto& f : faelle)
        EXPECT_DOUBLE_EQ(agentScrollZiel(f.y, f.hoehe, f.sicht, f.inhalt), f.ziel);
}

TEST_F(AgentPanelViewModelTest, AFocusRequestAsksTheListToScrollToItsItem) {
    const auto a = add(AgentEventKind::question, u"s1");
    QSignalSpy spy(view.get(), &AgentPanelViewModel::fokusScrollen);
    view->fokusAnfrage(a.id, true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), a.id.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_EQ(view->fokusItemText(), a.id.toString(QUuid::WithoutBraces));
    view->fokusAnfrage(std::nullopt, false);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toString(), QString());
}

TEST_F(AgentPanelViewModelTest, RemovingTheOpenEditorsItemClosesTheEditorAndStopsItsRecording) {
    const auto a = add(AgentEventKind::question, u"s1");
    add(AgentEventKind::question, u"s2");
    int gestoppt = 0;
    QObject::connect(view.get(), &AgentPanelViewModel::aufnahmeStoppenGewuenscht, [&] { ++gestoppt; });
    view->editorOeffnen(a.id);
    view->setAufnahmeFuer(a.id);
    view->setAntwortText(QStringLiteral("Ja, bitte"));
    const int generation = view->editorGeneration();
    store().markiereUeberholt(a.id);
    scheduler().settle();
    EXPECT_EQ(view->antwortFuer(), std::nullopt);
    EXPECT_EQ(view->antwortText(), QString());
    EXPECT_EQ(gestoppt, 1);
    EXPECT_GT(view->editorGeneration(), generation);
    EXPECT_EQ(manager->drafts().handEditorElement(), std::nullopt);
}

TEST_F(AgentPanelViewModelTest, AStoredDraftReplacesTheEditorTextUnlessTheTextBeginsWithIt) {
    const auto a = add(AgentEventKind::question, u"s1");
    view->editorOeffnen(a.id);
    view->setAntwortText(QStringLiteral("Hallo Welt und noch mehr"));
    store().entwurfErsetzen(a.id, QStringLiteral("Hallo Welt"));
    EXPECT_EQ(view->antwortText(), QStringLiteral("Hallo Welt und noch mehr"));
    store().entwurfErsetzen(a.id, QStringLiteral("Etwas anderes"));
    EXPECT_EQ(view->antwortText(), QStringLiteral("Etwas anderes"));
}

TEST_F(AgentPanelViewModelTest, ACollapsedDraftWaitsWhileTheVoiceRoundReadsItsItem) {
    const auto a = add(AgentEventKind::question, u"s1");
    store().entwurfErsetzen(a.id, QStringLiteral("Mein Entwurf"));
    view->setSichtbar(true);
    view->editorOeffnen(a.id);
    view->entwurfSichern();
    EXPECT_EQ(manager->drafts().eingeklappterEntwurf(), a.id);
    EXPECT_TRUE(manager->drafts().handEntwurfWartet());
    view->verbergen();
    EXPECT_EQ(view->antwortFuer(), std::nullopt);

    // Reopened while the round reads the item: the draft is queued, the editor stays shut.
    test::setRound(*manager, AgentHoerrunde::Zustand::liestVor(a.id));
    scheduler().settle();
    view->fokusAnfrage(a.id, true);
    EXPECT_EQ(view->antwortFuer(), std::nullopt);
    EXPECT_EQ(manager->drafts().eingeklappterEntwurf(), std::nullopt);
    EXPECT_EQ(manager->drafts().entwurfUebergaben(), QList<QUuid>{a.id});

    // The round moves on: the editor opens with the draft.
    test::setRound(*manager, AgentHoerrunde::Zustand::ruhe());
    scheduler().settle();
    EXPECT_EQ(view->antwortFuer(), a.id);
    EXPECT_EQ(view->antwortText(), QStringLiteral("Mein Entwurf"));
    EXPECT_TRUE(manager->drafts().entwurfUebergaben().isEmpty());
}

TEST_F(AgentPanelViewModelTest, HidingClearsTheViewStateButLetsABookedSendFinish) {
    const auto a = add(AgentEventKind::question, u"s1");
    view->fokusAnfrage(a.id, false);
    view->aufklappenUmschalten(a.id.toString(QUuid::WithoutBraces));
    view->editorOeffnen(a.id);
    view->setEditorFokussiert(true);
    view->setAufnahmeFuer(a.id);
    view->setAktionNachAufnahme(AktionNachAufnahme{a.id, AktionNachAufnahme::Art::senden});
    view->verbergen();
    EXPECT_EQ(view->highlighted(), std::nullopt);
    EXPECT_TRUE(view->aufgeklappt().isEmpty());
    EXPECT_FALSE(view->editorFokussiert());
    EXPECT_TRUE(view->raeumenNachWunsch());
    EXPECT_EQ(view->antwortFuer(), a.id);

    // Without a booked action the editor is cleared, and a running recording of its item runs
    // on into the item's draft.
    view->setAktionNachAufnahme(std::nullopt);
    view->verbergen();
    EXPECT_EQ(view->antwortFuer(), std::nullopt);
    EXPECT_EQ(view->aufnahmeFuer(), std::nullopt);
    EXPECT_EQ(view->nachlaufAnKarte(), a.id);
}

TEST_F(AgentPanelViewModelTest, TheShortcutHandlerExistsOnlyWhileTheFocusedEditorIsOpen) {
    const auto a = add(AgentEventKind::question, u"s1");
    std::vector<QUuid> umgeschaltet;
    QObject::connect(view.get(), &AgentPanelViewModel::aufnahmeUmschaltenGewuenscht,
                     [&](const QUuid& id) { umgeschaltet.push_back(id); });
    int meldungen = 0;
    QObject::connect(view.get(), &AgentPanelViewModel::sprachTasteGeaendert, [&] { ++meldungen; });
    view->setEditorFokussiert(true);
    EXPECT_FALSE(view->sprachTasteAktiv());
    view->editorOeffnen(a.id);
    ASSERT_TRUE(view->sprachTasteAktiv());
    view->sprachTasteDruecken();
    EXPECT_EQ(umgeschaltet, std::vector<QUuid>{a.id});
    view->setEditorFokussiert(false);
    EXPECT_FALSE(view->sprachTasteAktiv());
    EXPECT_EQ(meldungen, 2);
}

TEST_F(AgentPanelViewModelTest, OpeningTheEditorAfterAVoiceRoundOnlyKeepsThePanelOpen) {
    const auto a = add(AgentEventKind::question, u"s1");
    struct NurFuerRunde final : AgentHoerrundenAnzeige {
        bool nurRunde = true;
        bool nurFuerHoerrundeLoesen() override { return std::exchange(nurRunde, false); }
    } anzeige;
    bool& nurRunde = anzeige.nurRunde;
    view->setHoerrundenAnzeige(&anzeige);
    defaults.setBool(QStringLiteral("agent.panelMinimiert"), true);
    view->editorOeffnen(a.id);
    EXPECT_FALSE(nurRunde);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("agent.panelMinimiert")), false);
    EXPECT_EQ(manager->drafts().handEditorElement(), a.id);
}

TEST_F(AgentPanelViewModelTest, TheVoiceModeSwitchFlipsTheStoredSetting) {
    EXPECT_FALSE(view->freisprechen());
    view->sprachmodusUmschalten();
    EXPECT_TRUE(view->freisprechen());
    EXPECT_EQ(defaults.boolValue(SettingsKey::agentFreisprechen), true);
    view->sprachmodusUmschalten();
    EXPECT_EQ(defaults.boolValue(SettingsKey::agentFreisprechen), false);
}

TEST_F(AgentPanelViewModelTest, TheOptionsMenuShowsTheStoredValuesAndWritesTheirOpposites) {
    AgentMenueEintraege gezeigt;
    QObject::connect(view.get(), &AgentPanelViewModel::menueGewuenscht,
                     [&](const AgentMenueEintraege& e) { gezeigt = e; });
    defaults.setString(SettingsKey::agentHoerPause, QStringLiteral("sehr lang"));
    view->optionenOeffnen();
    ASSERT_EQ(gezeigt.size(), 14);
    const QList<Art> arten{Art::abschnitt, Art::zeile, Art::zeile,   Art::trenner, Art::abschnitt,
                           Art::zeile,     Art::zeile, Art::zeile,   Art::trenner, Art::zeile,
                           Art::zeile,     Art::zeile, Art::trenner, Art::zeile};
    QList<bool> marken;
    for (qsizetype i = 0; i < gezeigt.size(); ++i) {
        EXPECT_EQ(gezeigt[i].art, arten[i]) << i;
        marken.append(gezeigt[i].an);
    }
    // Nothing stored: scope kurz, pause normal (also for an unknown text), finish notice off,
    // pause on calls and Space following on.
    EXPECT_EQ(marken, (QList<bool>{false, true, false, false, false, false, true, false, false, false, true,
                                   true, false, false}));
    EXPECT_EQ(gezeigt[9].titel, QStringLiteral("Mitteilung, wenn ein Agent fertig ist"));

    gezeigt[2].aktion->ausfuehren(); // "Nur Meldung"
    gezeigt[5].aktion->ausfuehren(); // "Kurz (2 s)"
    gezeigt[9].aktion->ausfuehren();
    gezeigt[10].aktion->ausfuehren();
    gezeigt[11].aktion->ausfuehren();
    EXPECT_EQ(defaults.stringValue(SettingsKey::agentVorleseUmfang), QStringLiteral("meldung"));
    EXPECT_EQ(defaults.stringValue(SettingsKey::agentHoerPause), QStringLiteral("kurz"));
    EXPECT_EQ(defaults.boolValue(SettingsKey::agentFertigMitteilungen), true);
    EXPECT_EQ(defaults.boolValue(SettingsKey::agentAutoPause), false);
    EXPECT_EQ(defaults.boolValue(SettingsKey::agentPanelFolgtSpaces), false);

    // Built afresh: the marks show the new values.
    view->optionenOeffnen();
    EXPECT_TRUE(gezeigt[2].an);
    EXPECT_TRUE(gezeigt[5].an);
    EXPECT_TRUE(gezeigt[9].an);
    EXPECT_FALSE(gezeigt[10].an);

    // "Einstellungen…" does nothing without the presenter's hook, and opens the settings with it.
    gezeigt[13].aktion->ausfuehren();
    int geoeffnet = 0;
    QObject::connect(view.get(), &AgentPanelViewModel::einstellungenGewuenscht, [&] { ++geoeffnet; });
    gezeigt[13].aktion->ausfuehren();
    EXPECT_EQ(geoeffnet, 1);
}

} // namespace zv::test
