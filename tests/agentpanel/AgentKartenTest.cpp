// The session cards' rules as data: which item stands for a session, the texts and colours a card
// derives from it, its buttons, the editor's buttons, the text cap and the wrapping of choices.

#include "views/agentpanel/AgentKarten.h"
#include "agent/AgentLoopManager.h"
#include "components/FlowLayout.h"
#include "support/AgentLoopState.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AgentKartenTest {

using namespace std::chrono_literals;
using Kind = AgentEventKind;
using State = AgentRequestState;
using Cap = AgentReplyCapability;

AgentInboxItem element(Kind kind, std::optional<State> state = std::nullopt, Cap cap = Cap::terminalOnly,
                       QString adapter = QStringLiteral("claude_code"),
                       QString session = QStringLiteral("s1")) {
    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.eventKind = kind;
    item.requestState = state;
    item.replyCapability = cap;
    item.adapter = std::move(adapter);
    item.sessionId = std::move(session);
    item.essence = QStringLiteral("Text");
    item.displayName = QStringLiteral("Projekt");
    return item;
}

StatusPunkt punkt(const char* farbe, bool pulsierend, bool ring) {
    return {QString::fromUtf8(farbe), pulsierend, ring};
}

} // namespace detail_AgentKartenTest

using namespace detail_AgentKartenTest;

TEST(AgentKartenTest, AgeTextsByWholeSeconds) {
    const WallTime jetzt = WallTime{} + std::chrono::hours(24 * 400);
    const struct {
        qint64 s;
        const char* text;
    } cases[] = {{59, "gerade eben"},  {60, "vor 1 min"},    {119, "vor 1 min"},
                 {3599, "vor 59 min"}, {3600, "vor 1 h"},    {86399, "vor 23 h"},
                 {86400, "vor 1 d"},   {-30, "gerade eben"}, {0, "gerade eben"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(agentAlterText(jetzt - std::chrono::seconds(c.s), jetzt), QString::fromUtf8(c.text));
    }
    // Part of a second does not count.
    EXPECT_EQ(agentAlterText(jetzt - 59999ms, jetzt), QStringLiteral("gerade eben"));
}

TEST(AgentKartenTest, SettledStateLines) {
    const struct {
        const char* name;
        AgentInboxItem item;
        std::optional<QString> text;
    } cases[] = {
        {"permission timed out", element(Kind::permission, State::timedOut),
         QStringLiteral("Frist abgelaufen – Freigabe in der Session.")},
        {"permission superseded", element(Kind::permission, State::superseded),
         QStringLiteral("Keine Entscheidung – Freigabe in der Session.")},
        {"permission unavailable", element(Kind::permission, State::unavailable),
         QStringLiteral("Nicht zustellbar – die Session ist nicht mehr verbunden.")},
        {"permission answered", element(Kind::permission, State::answered), std::nullopt},
        {"permission open", element(Kind::permission, State::open), std::nullopt},
        {"question timed out", element(Kind::question, State::timedOut),
         QStringLiteral("Abgelaufen – die Session fragt bei Bedarf neu.")},
        {"codex message",
         element(Kind::turnCompleted, State::answered, Cap::sessionMessage, QStringLiteral("codex")),
         QStringLiteral("Gesendet – Codex nimmt sie als nächste Eingabe.")},
        {"claude message", element(Kind::question, State::answered, Cap::sessionMessage),
         QStringLiteral("Gesendet – die Session arbeitet damit weiter.")},
        {"sync tool", element(Kind::question, State::answered, Cap::syncTool),
         QStringLiteral("Beantwortet – die Antwort ist bei der Session angekommen.")},
        {"superseded", element(Kind::question, State::superseded), QStringLiteral("Zurückgezogen.")},
        {"cancelled", element(Kind::needsAttention, State::cancelled), QStringLiteral("Zurückgezogen.")},
        {"unavailable", element(Kind::question, State::unavailable),
         QStringLiteral("Nicht zustellbar – die Session ist nicht mehr verbunden.")},
        {"drafting", element(Kind::question, State::drafting), std::nullopt},
        {"no request", element(Kind::turnCompleted), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agentZustellText(c.item), c.text);
    }
}

TEST(AgentKartenTest, StateTextColourAndDot) {
    AgentInboxItem erlaubt = element(Kind::permission, State::answered);
    erlaubt.antwortOption = QStringLiteral("allow");
    AgentInboxItem abgelehnt = element(Kind::permission, State::answered);
    abgelehnt.antwortOption = QStringLiteral("deny");
    const KartenUmstand nichts;
    const KartenUmstand gehalten{.gehalten = true};
    const KartenUmstand busy{.beschaeftigt = true};
    const struct {
        const char* name;
        AgentInboxItem item;
        KartenUmstand umstand;
        const char* text;
        const char* farbe;
        StatusPunkt punkt;
    } cases[] = {
        {"allowed", erlaubt, nichts, "Erlaubt", "zvTextPrimary", punkt("zvTextPlaceholder", false, false)},
        {"denied", abgelehnt, nichts, "Abgelehnt", "zvTextPrimary", punkt("zvTextPlaceholder", false, false)},
        {"no answer id", element(Kind::permission, State::answered), nichts, "Abgelehnt", "zvTextPrimary",
         punkt("zvTextPlaceholder", false, false)},
        {"sent", element(Kind::question, State::answered, Cap::sessionMessage), nichts, "Gesendet",
         "zvTextPrimary", punkt("zvTextPlaceholder", false, false)},
        {"open question", element(Kind::question, State::open), nichts, "Wartet auf Antwort", "zvTextPrimary",
         punkt("zvAccent", true, false)},
        {"permission", element(Kind::permission, State::open), nichts, "Freigabe nötig", "zvTextPrimary",
         punkt("zvAccent", true, false)},
        {"held turn", element(Kind::turnCompleted), gehalten, "Wartet auf Antwort", "zvTextPrimary",
         punkt("zvAccent", true, false)},
        {"busy turn", element(Kind::turnCompleted), busy, "Arbeitet", "zvTextPrimary",
         punkt("zvTextPlaceholder", false, true)},
        {"finished", element(Kind::turnCompleted), nichts, "Fertig", "zvTextPrimary",
         punkt("zvTextPlaceholder", false, false)},
        {"failed", element(Kind::turnFailed), nichts, "Fehlgeschlagen", "zvDanger",
         punkt("zvDanger", false, false)},
        {"unavailable", element(Kind::question, State::unavailable), nichts, "Nicht zustellbar",
         "zvTextPrimary", punkt("zvTextPlaceholder", false, false)},
        {"ended", element(Kind::sessionEnded), nichts, "Unbekanntes Ereignis", "zvTextPrimary",
         punkt("zvTextPlaceholder", false, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agentZustandsText(c.item, c.umstand),
                  (FarbText{QString::fromUtf8(c.text), QString::fromUtf8(c.farbe)}));
        EXPECT_EQ(agentStatusPunkt(c.item, c.umstand), c.punkt);
    }
}

TEST(AgentKartenTest, MainActionAndActionRow) {
    const QUuid fremd = QUuid::createUuid();
    AgentInboxItem frage = element(Kind::question, State::open, Cap::syncTool);
    AgentInboxItem freigabe = element(Kind::permission, State::open);
    AgentInboxItem hinweis = element(Kind::permission);
    AgentInboxItem nachricht = element(Kind::turnCompleted, std::nullopt, Cap::sessionMessage);
    AgentInboxItem ablage = element(Kind::turnCompleted, std::nullopt, Cap::clipboard);
    AgentInboxItem fertig = element(Kind::turnCompleted);
    const KartenUmstand claude{.kannInClaude = true};
    const struct {
        const char* name;
        AgentInboxItem item;
        KartenUmstand umstand;
        std::optional<QUuid> editor;
        HauptAktion haupt;
    } cases[] = {
        {"open question", frage, {}, std::nullopt, HauptAktion::antworten},
        {"its editor open", frage, {}, frage.id, HauptAktion::keine},
        {"another editor", frage, {}, fremd, HauptAktion::antworten},
        {"open permission", freigabe, claude, std::nullopt, HauptAktion::keine},
        {"notice with host", hinweis, claude, std::nullopt, HauptAktion::oeffnen},
        {"notice without host", hinweis, {}, std::nullopt, HauptAktion::keine},
        {"session message", nachricht, {}, std::nullopt, HauptAktion::antworten},
        {"message being sent", nachricht, {.sendungLaeuft = true}, std::nullopt, HauptAktion::keine},
        {"held stop", fertig, {.gehalten = true}, std::nullopt, HauptAktion::antworten},
        {"clipboard", ablage, {}, std::nullopt, HauptAktion::verfassen},
        {"plain turn", fertig, {}, std::nullopt, HauptAktion::keine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agentHauptAktion(c.item, c.umstand, c.editor, std::nullopt), c.haupt);
    }
    // While the voice round reads the item, no main pill.
    EXPECT_EQ(agentHauptAktion(frage, {}, std::nullopt, RundenElement{frage.id, false}), HauptAktion::keine);

    const WallTime jetzt = WallTime{} + std::chrono::hours(1000);
    AktionsLage lage;
    lage.jetzt = jetzt;
    lage.umstand = claude;
    AktionsZeile zeile = agentAktionsZeile(freigabe, lage);
    EXPECT_TRUE(zeile.freigabe);
    EXPECT_TRUE(zeile.inClaude);
    EXPECT_TRUE(zeile.spaeter);
    EXPECT_FALSE(zeile.anhoeren); // only questions and finished turns are read on request

    zeile = agentAktionsZeile(hinweis, lage);
    EXPECT_EQ(zeile.haupt, HauptAktion::oeffnen);
    EXPECT_FALSE(zeile.inClaude); // the main pill opens already
    EXPECT_FALSE(zeile.freigabe);

    // Reading aloud, listening elsewhere, the project muted, the time left, snoozed.
    lage = {};
    lage.jetzt = jetzt;
    lage.liestElement = frage.id;
    EXPECT_TRUE(agentAktionsZeile(frage, lage).stopp);
    lage.liestElement.reset();
    EXPECT_TRUE(agentAktionsZeile(frage, lage).anhoeren);
    lage.runde = RundenElement{fremd, true};
    EXPECT_FALSE(agentAktionsZeile(frage, lage).anhoeren);
    lage.runde.reset();
    lage.projektStumm = true;
    EXPECT_FALSE(agentAktionsZeile(frage, lage).sessionStumm);
    lage.projektStumm = false;
    lage.sessionStumm = true;
    EXPECT_TRUE(agentAktionsZeile(frage, lage).sessionIstStumm);
    lage.restSekunden = 61;
    EXPECT_EQ(agentAktionsZeile(frage, lage).restMinuten, 2);
    EXPECT_EQ(agentAktionsZeile(fertig, lage).restMinuten, std::nullopt);
    AgentInboxItem geschlafen = element(Kind::needsAttention);
    geschlafen.snoozedUntil = jetzt + 900s;
    zeile = agentAktionsZeile(geschlafen, lage);
    EXPECT_TRUE(zeile.zurueckgestellt);
    EXPECT_FALSE(zeile.spaeter);
    lage.jetzt = jetzt + 900s;
    zeile = agentAktionsZeile(geschlafen, lage);
    EXPECT_TRUE(zeile.spaeter);
    EXPECT_FALSE(zeile.zurueckgestellt);
}

TEST(AgentKartenTest, RemainingMinutesRoundUp) {
    const struct {
        qint64 s;
        qint64 min;
    } cases[] = {{0, 1}, {60, 1}, {61, 2}, {120, 2}, {121, 3}, {-5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(agentRestMinuten(c.s), c.min);
    }
}

TEST(AgentKartenTest, EditorButtons) {
    AgentInboxItem nachricht = element(Kind::turnCompleted, std::nullopt, Cap::sessionMessage);
    AgentInboxItem terminal = element(Kind::turnCompleted, std::nullopt, Cap::terminalOnly);
    AgentInboxItem frage = element(Kind::question, State::open, Cap::syncTool);
    AgentInboxItem beantwortet = element(Kind::question, State::answered, Cap::syncTool);
    const QString text = QStringLiteral("Antwort");
    const struct {
        const char* name;
        AgentInboxItem item;
        EditorLage lage;
        EditorKnoepfe knoepfe;
    } cases[] = {
        {"message", nachricht, {.text = text}, {true, false, false, true, true, false}},
        {"message failed",
         nachricht,
         {.text = text, .sendeFehlschlag = true},
         {true, true, false, true, true, true}},
        {"terminal only", terminal, {.text = text}, {false, true, true, true, true, false}},
        {"terminal held",
         terminal,
         {.text = text, .gehalten = true},
         {true, false, false, true, true, false}},
        {"spaces only", frage, {.text = QStringLiteral("  \n ")}, {true, false, false, false, false, false}},
        {"recording, no text yet", frage, {.aufnahme = true}, {true, false, false, true, true, false}},
        {"action booked",
         frage,
         {.text = text, .aufnahme = true, .aktionGebucht = true},
         {true, false, false, false, false, false}},
        {"answered question", beantwortet, {.text = text}, {false, true, false, false, true, false}},
        {"message being sent",
         nachricht,
         {.text = text, .sendungLaeuft = true},
         {true, false, false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agentEditorKnoepfe(c.item, c.lage), c.knoepfe);
    }
}

TEST(AgentKartenTest, BodySections) {
    AgentInboxItem frage = element(Kind::question, State::open, Cap::syncTool);
    frage.choices = QList<AgentAuswahl>{{QStringLiteral("a"), QStringLiteral("Ja")}};
    EXPECT_TRUE(agentZeigtAuswahl(frage));
    frage.requestState = State::answered;
    EXPECT_FALSE(agentZeigtAuswahl(frage));
    frage.requestState.reset();
    EXPECT_FALSE(agentZeigtAuswahl(frage)); // no request state: no choices either

    EXPECT_TRUE(agentZeigtFreigabeNotiz(element(Kind::permission)));
    EXPECT_FALSE(agentZeigtFreigabeNotiz(element(Kind::permission, State::open)));
    // The delivery note only where delivery is a thing.
    EXPECT_EQ(agentZustellNotiz(element(Kind::needsAttention, State::timedOut)), std::nullopt);
    EXPECT_EQ(agentZustellNotiz(element(Kind::needsAttention, State::timedOut, Cap::clipboard)),
              QStringLiteral("Abgelaufen – die Session fragt bei Bedarf neu."));
}

TEST(AgentKartenTest, CapEstimate) {
    const QString zeile = QStringLiteral("abc");
    const struct {
        const char* name;
        QString text;
        bool kurz;
    } cases[] = {
        {"empty", QString(), true},
        {"85 characters", QString(85, QLatin1Char('x')), true},
        {"86 characters", QString(86, QLatin1Char('x')), false},
        {"five short lines", QStringList(5, zeile).join(QLatin1Char('\n')), true},
        {"six short lines", QStringList(6, zeile).join(QLatin1Char('\n')), false},
        {"six empty lines", QString(5, QLatin1Char('\n')), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agentKappTextKurz(c.text), c.kurz);
    }
}

TEST(AgentKartenTest, ChoicesWrapInRows) {
    const std::vector<QSizeF> drei(3, QSizeF(100, 30));
    EXPECT_EQ(flowSize(drei, 250, 8, 8).height(), 68);
    const std::vector<QPointF> orte =
        flowPlacement(drei, QRectF(0, 0, 250, 68), 8, 8, Qt::AlignLeft, Qt::AlignTop);
    EXPECT_EQ(orte, (std::vector<QPointF>{{0, 0}, {108, 0}, {0, 38}}));
    // An open width keeps one row: the widths and gaps without the last gap.
    EXPECT_EQ(flowSize(drei, kFlowUnbounded, 8, 8), QSizeF(316, 30));
    // A choice wider than the row stands alone and overhangs.
    const std::vector<QSizeF> breit{QSizeF(100, 30), QSizeF(300, 30)};
    EXPECT_EQ(flowPlacement(breit, QRectF(0, 0, 250, 68), 8, 8, Qt::AlignLeft, Qt::AlignTop),
              (std::vector<QPointF>{{0, 0}, {0, 38}}));
}

TEST(AgentKartenTest, EditorAppendsRecognisedPieces) {
    const struct {
        const char* name;
        QString editor;
        QString stueck;
        std::optional<QString> ergebnis;
    } cases[] = {
        {"into empty", QString(), QStringLiteral("  Hallo "), QStringLiteral("Hallo")},
        {"one space between", QStringLiteral("Hallo"), QStringLiteral("Welt"), QStringLiteral("Hallo Welt")},
        {"after a line break", QStringLiteral("Hallo\n"), QStringLiteral("Welt"),
         QStringLiteral("Hallo\nWelt")},
        {"starting with a line break", QStringLiteral("Hallo"), QStringLiteral("\nWelt"),
         QStringLiteral("Hallo\nWelt")},
        {"only spaces", QStringLiteral("Hallo"), QStringLiteral("   "), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agentEditorAnhaengen(c.editor, c.stueck), c.ergebnis);
    }
}

TEST(AgentKartenTest, SessionLinkHasAFixedPrefixAndAnEncodedId) {
    EXPECT_EQ(AgentPanelActions::sessionLink(QStringLiteral("abc-123"))->toString(),
              QStringLiteral("claude://claude.ai/epitaxy/abc-123"));
    // A crafted id cannot leave the path or add a query.
    const QUrl link = *AgentPanelActions::sessionLink(QStringLiteral("../x?y=1#z /w"));
    EXPECT_EQ(link.scheme(), QStringLiteral("claude"));
    EXPECT_EQ(link.host(), QStringLiteral("claude.ai"));
    EXPECT_FALSE(link.hasQuery());
    EXPECT_FALSE(link.hasFragment());
    EXPECT_EQ(link.path(QUrl::FullyDecoded), QStringLiteral("/epitaxy/../x?y=1#z /w"));
    EXPECT_EQ(link.path(QUrl::FullyEncoded).count(QLatin1Char('/')), 2);
    EXPECT_EQ(AgentPanelActions::sessionLink(QString()), std::nullopt);
}

} // namespace zv::test
