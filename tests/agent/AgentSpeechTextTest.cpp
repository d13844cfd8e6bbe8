#include "agent/AgentFreigabe.h"
#include "agent/AgentKommandowort.h"
#include "agent/AgentSaetze.h"
#include "agent/AgentSprache.h"
#include "agent/AgentSprechtext.h"
#include "agent/AgentVorleseText.h"
#include "support/FesteAgentSprache.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zv {

namespace detail_AgentSpeechTextTest {
QString u(const char16_t* s) {
    return QString::fromUtf16(s);
}
std::optional<QString> opt(const char16_t* s) {
    if (!s)
        return std::nullopt;
    return QString::fromUtf16(s);
}
AgentInboxItem item(AgentEventKind kind, const QString& essence) {
    AgentInboxItem i;
    i.id = QUuid::createUuid();
    i.eventKind = kind;
    i.essence = essence;
    i.adapter = QStringLiteral("claude-code");
    i.sessionId = QStringLiteral("s1");
    return i;
}
// German phrases for the tests; the interface language is set to German for each test.
class SpeechText : public ::testing::Test {
protected:
    void SetUp() override { agentAppSpracheQuelleSetzen(test::festeSprache(QStringLiteral("de"))); }
    void TearDown() override { agentAppSpracheQuelleSetzen(nullptr); }
};
} // namespace detail_AgentSpeechTextTest

using detail_AgentSpeechTextTest::opt;
using detail_AgentSpeechTextTest::u;
using SpeechText = detail_AgentSpeechTextTest::SpeechText;

TEST(AgentCommandSpeech, Table) {
    struct Case {
        const char16_t* befehl;
        const char16_t* erwartet; // null: not speakable
    };
    const Case cases[] = {
        {u"", nullptr},
        {u"# nur ein Kommentar", nullptr},
        {u"cd /Users/me/src/app && npm test 2>&1 | tail -n 20", u"cd app && npm test | tail -n 20"},
        {u"ls -la > /dev/null; echo done", u"ls -la; echo done"},
        {u"make build &&", u"make build"},
        {u"ls;", u"ls"},
        {u"echo $(date)", nullptr},
        {u"echo `date`", nullptr},
        {u"cat <<EOF", nullptr},
        {u"git commit -m \"$(cat <<'EOF'\nFix the parser\n\nMore words\nEOF\n)\"", u"git commit -m Text"},
        {u"echo \"$(cat <<'EOF'\nFix the parser\nEOF\n)\"", nullptr},
        {u"python3 -c 'print(1)'", u"python3 -c print(1)"},
        {u"python3 fetch.py https://example.com/a/b/c", u"python3 fetch.py https://example.com/a/b/c"},
        {u"rm ''", u"rm ''"},
        {u"echo 'a b", u"echo a b"},
        {u"sudo env LANG=C /bin/ls /var/log/system/x.log", u"sudo env LANG=C /bin/ls x.log"},
        {u"/opt/homebrew/bin/ls /var/log/system/x.log", u"/opt/homebrew/bin/ls /var/log/system/x.log"},
        {u"ls '~/Library/Application Support/x.db'", u"ls x.db"},
        {u"ls 'Library/Application Support/x.db'", u"ls Library/Application Support/x.db"},
        {u"curl https://example.com/docs/guide/intro", u"curl example.com/intro"},
        {u"curl https://example.com", u"curl example.com"},
        {u"curl https://example.com/a?b=1", u"curl https://example.com/a?b=1"},
        {u"curl https://example.com/a?b=1111111111111111111111111111111111111111111111111", nullptr},
        {u"cmd 2>errors.log", u"cmd 2> errors.log"},
        {u"cmd 2>&1", u"cmd"},
        {u"cmd &>> out.txt", u"cmd &>> out.txt"},
        {u"echo a\\\nb", u"echo ab"},
        {u"echo a\r\nb", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentFreigabe::befehlSprechform(u(c.befehl)), opt(c.erwartet)) << u(c.befehl).toStdString();
    // A spoken line may hold 160 characters.
    const QString kurz =
        QStringLiteral("echo ") +
        QString(155, QLatin1Char('a')).replace(QStringLiteral("aaaaa"), QStringLiteral("a a a"));
    EXPECT_EQ(AgentFreigabe::befehlSprechform(kurz), kurz);
    EXPECT_EQ(AgentFreigabe::befehlSprechform(kurz + QStringLiteral(" b; ls")), std::nullopt);
}

TEST_F(SpeechText, PermissionCardAndSpeakableParts) {
    // Not JSON: the raw text under the tool name, no spoken parts.
    EXPECT_EQ(AgentFreigabe::panelText(u(u"Bash"), u(u"ls -la")), u(u"Bash\nls -la"));
    EXPECT_EQ(AgentFreigabe::sprechteile(u(u"Bash"), u(u"ls -la")), std::nullopt);
    const QString bash = u(u"{\"command\":\"ls -la\",\"description\":\"List files\"}");
    EXPECT_EQ(AgentFreigabe::panelText(u(u"Bash"), bash), u(u"Bash\nls -la"));
    EXPECT_EQ(AgentFreigabe::sprechteile(u(u"Bash"), bash),
              (AgentFreigabeSprechteile{u(u"List files"), u(u"ls -la"), std::nullopt}));
    EXPECT_EQ(AgentFreigabe::panelText(u(u"Foo"), u(u"{\"zzz\":\"1\"}")), u(u"Foo"));

    struct Case {
        const char16_t* werkzeug;
        const char16_t* eingabe;
        std::optional<AgentFreigabeSprechteile> erwartet;
    };
    const QString q100(100, QLatin1Char('q'));
    const Case cases[] = {
        {u"Read", u"{\"_gekuerzt\":[\"*\"],\"file_path\":\"/a/b\"}", std::nullopt},
        {u"Bash", u"{\"_gekuerzt\":[\"command\"],\"command\":\"ls\"}", std::nullopt},
        {u"Other", u"{\"_gekuerzt\":[\"x\"],\"a\":\"b\"}", std::nullopt},
        {u"Read", u"{\"file_path\":\"/Users/me/project/README.md\"}",
         AgentFreigabeSprechteile{std::nullopt, std::nullopt, u(u"README.md")}},
        {u"WebSearch", u"{\"query\":\"   \"}", std::nullopt},
        {u"Other", u"{\"a\":{\"b\":1}}", std::nullopt},
        {u"Other", u"{\"a\":null}", std::nullopt},
        {u"Other", u"{\"a\":\"x\\ny\"}", std::nullopt},
        {u"Other", u"{\"b_c\":2,\"a\":\"x\"}",
         AgentFreigabeSprechteile{std::nullopt, std::nullopt, u(u"a x, b c 2")}},
        {u"Task", u"{\"description\":\"Find bugs\",\"prompt\":\"long\\nprompt\"}",
         AgentFreigabeSprechteile{u(u"Find bugs"), std::nullopt, std::nullopt}},
        {u"WebFetch", u"{\"url\":\"https://example.com/docs/guide/intro\"}",
         AgentFreigabeSprechteile{std::nullopt, std::nullopt, u(u"example.com/intro")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AgentFreigabe::sprechteile(u(c.werkzeug), u(c.eingabe)), c.erwartet)
            << u(c.eingabe).toStdString();

    const QString lang = QString(61, QLatin1Char('x'));
    EXPECT_EQ(AgentFreigabe::sprechteile(u(u"Other"), QStringLiteral("{\"a\":\"%1\"}").arg(lang)),
              std::nullopt);
    const auto suche =
        AgentFreigabe::sprechteile(u(u"WebSearch"), QStringLiteral("{\"query\":\"%1\"}").arg(q100));
    ASSERT_TRUE(suche && suche->ziel);
    EXPECT_EQ(suche->ziel->size(), 81); // 80 characters and the ellipsis
    EXPECT_TRUE(suche->ziel->endsWith(QChar(0x2026)));
}

TEST_F(SpeechText, PermissionCardBudgetFollowsTheToolLine) {
    const QString beschreibung(3000, QLatin1Char('d'));
    const QString eingabe = QStringLiteral("{\"description\":\"%1\"}").arg(beschreibung);
    // A name of 80 characters is kept, a longer one is cut with an ellipsis; the description gets
    // what the head line leaves of 2000 characters (and the ellipsis of its cut).
    const QString name80(80, QLatin1Char('n'));
    EXPECT_EQ(AgentFreigabe::panelText(name80, eingabe),
              name80 + QLatin1Char('\n') + QString(1919, QLatin1Char('d')) + QChar(0x2026));
    const QString kopf81 = QString(80, QLatin1Char('n')) + QChar(0x2026);
    EXPECT_EQ(AgentFreigabe::panelText(QString(90, QLatin1Char('n')), eingabe),
              kopf81 + QLatin1Char('\n') + QString(1918, QLatin1Char('d')) + QChar(0x2026));
}

TEST_F(SpeechText, PermissionQuestion) {
    AgentInboxItem bash = detail_AgentSpeechTextTest::item(AgentEventKind::permission, u(u"Bash\nnpm test"));
    bash.freigabeSprechteile = AgentFreigabeSprechteile{u(u"Run the tests."), u(u"npm test"), std::nullopt};
    EXPECT_EQ(AgentFreigabe::sprechtext(bash, u(u"shop"), std::nullopt),
              u(u"shop. Freigabe: Run the tests. Befehl: npm test. Erlauben?"));

    AgentInboxItem mcp =
        detail_AgentSpeechTextTest::item(AgentEventKind::permission, u(u"mcp__tracker__create_issue"));
    mcp.freigabeSprechteile = AgentFreigabeSprechteile{std::nullopt, std::nullopt, u(u"title Crash")};
    EXPECT_EQ(AgentFreigabe::sprechtext(mcp, u(u"shop"), std::nullopt),
              u(u"shop. Freigabe: create issue. title Crash. Erlauben?"));

    AgentInboxItem punkte = detail_AgentSpeechTextTest::item(AgentEventKind::permission, u(u"Bash"));
    punkte.freigabeSprechteile =
        AgentFreigabeSprechteile{u(u"Check the build..."), std::nullopt, std::nullopt};
    EXPECT_EQ(AgentFreigabe::sprechtext(punkte, u(u"shop"), std::nullopt),
              u(u"shop. Freigabe: Check the build. Erlauben?"));

    // Without stored parts the command comes from the card.
    AgentInboxItem alt =
        detail_AgentSpeechTextTest::item(AgentEventKind::permission, u(u"Bash\nls -la > /dev/null"));
    EXPECT_EQ(AgentFreigabe::sprechtext(alt, u(u"shop"), std::nullopt),
              u(u"shop. Freigabe: Bash. Befehl: ls -la. Erlauben?"));
}

TEST_F(SpeechText, SpokenAllowAndDeny) {
    using W = AgentFreigabe::Wort;
    const std::pair<const char16_t*, std::optional<W>> cases[] = {
        {u"Erlauben.", W::erlauben}, {u"  ALLOW!  ", W::erlauben},
        {u"Erlauben?", W::erlauben}, {u"Reject", W::ablehnen},
        {u"deny?", W::ablehnen},     {u"Ablehnen", W::ablehnen},
        {u"ja", std::nullopt},       {u"nein", std::nullopt},
        {u"okay", std::nullopt},     {u"bitte erlauben", std::nullopt},
        {u"allow it", std::nullopt}, {u"", std::nullopt},
    };
    for (const auto& [text, erwartet] : cases)
        EXPECT_EQ(AgentFreigabe::wort(u(text)), erwartet) << u(text).toStdString();

    const QList<AgentAuswahl> auswahl = AgentFreigabe::auswahl();
    ASSERT_EQ(auswahl.size(), 2);
    EXPECT_EQ(auswahl[0], (AgentAuswahl{u(u"allow"), u(u"Erlauben")}));
    EXPECT_EQ(auswahl[1], (AgentAuswahl{u(u"deny"), u(u"Ablehnen")}));
    agentAppSpracheQuelleSetzen(test::festeSprache(QStringLiteral("en-GB")));
    EXPECT_EQ(AgentFreigabe::auswahl()[0].id, u(u"allow"));
    EXPECT_NE(AgentFreigabe::auswahl()[0].label, u(u"Erlauben"));

    AgentInboxItem item = detail_AgentSpeechTextTest::item(AgentEventKind::permission, u(u"Bash"));
    EXPECT_FALSE(AgentFreigabe::istOffen(item));
    item.requestState = AgentRequestState::open;
    EXPECT_TRUE(AgentFreigabe::istOffen(item));
    item.requestState = AgentRequestState::answered;
    EXPECT_FALSE(AgentFreigabe::istOffen(item));
    item.eventKind = AgentEventKind::question;
    item.requestState = AgentRequestState::open;
    EXPECT_FALSE(AgentFreigabe::istOffen(item));
}

TEST(AgentSentences, ClosingQuestionAndSplitting) {
    const std::pair<const char16_t*, const char16_t*> fragen[] = {
        {u"Ich habe die Tests repariert. Soll ich committen?", u"Soll ich committen?"},
        {u"Soll ich committen? Ich warte auf dich.", u"Soll ich committen?"},
        {u"Er schrieb \u201EGeht das?\u201C und ging.", nullptr},
        {u"Warum? Weil der Build brach.", nullptr},
        {u"Alles klar. Warum?", u"Warum?"},
        {u"**Soll ich fortfahren?**", u"Soll ich fortfahren?"},
        {u"", nullptr},
    };
    for (const auto& [text, frage] : fragen)
        EXPECT_EQ(agentSchlussfrage(u(text)), opt(frage)) << u(text).toStdString();
    EXPECT_EQ(agentSchlussfrage(std::nullopt), std::nullopt);
    EXPECT_TRUE(agentSaetze(u(u"")).isEmpty());
    EXPECT_TRUE(agentSaetze(u(u"\u2026")).isEmpty());
    EXPECT_EQ(agentSaetze(u(u"(Fertig!) Weiter geht's.")),
              (QStringList{u(u"(Fertig!)"), u(u"Weiter geht's.")}));
}

TEST(AgentSentences, ReplyTextAndQuote) {
    EXPECT_EQ(agentAntwortText(u(u"Ja, bitte"), std::nullopt, u(u"de")),
              u(u"Sprachantwort des Nutzers über ZelvanVoice:\nJa, bitte"));
    EXPECT_EQ(
        agentAntwortText(u(u"Ja, bitte"), u(u"Soll ich committen?"), u(u"en")),
        u(u"User's spoken reply via ZelvanVoice to your last message (\u201CSoll ich committen?\u201D):\nJa, "
          u"bitte"));
    EXPECT_EQ(agentAntwortText(u(u"x"), std::nullopt, u(u"fr")),
              agentAntwortText(u(u"x"), std::nullopt, u(u"de")));
    EXPECT_EQ(agentAntwortText(u(u"x"), std::nullopt, std::nullopt),
              agentAntwortText(u(u"x"), std::nullopt, u(u"de")));
    const QString lang(8001, QLatin1Char('a'));
    EXPECT_TRUE(agentAntwortText(lang, std::nullopt, u(u"de")).endsWith(QLatin1Char('\n') + lang.left(8000)));

    EXPECT_EQ(agentAntwortZitat(u(u"Erledigt."), u(u"Soll ich weitermachen?")), u(u"Soll ich weitermachen?"));
    EXPECT_EQ(agentAntwortZitat(u(u"Erledigt. Alles gut."), u(u"Auch gut.")), u(u"Erledigt."));
    EXPECT_EQ(agentAntwortZitat(std::nullopt, u(u"Auch gut.")), std::nullopt);
    EXPECT_EQ(agentAntwortZitat(u(u"\u201ESoll ich weitermachen?\u201C"), std::nullopt),
              u(u"Soll ich weitermachen?"));
    const QString lange = QString(199, QLatin1Char('w')) + QLatin1Char('?');
    const auto zitat = agentAntwortZitat(lange, std::nullopt);
    ASSERT_TRUE(zitat);
    EXPECT_EQ(*zitat, QString(159, QLatin1Char('w')) + QChar(0x2026));
}

TEST(AgentSentences, QuoteOfALongTextStartsAfterASentenceEnd) {
    // The last 159 characters begin mid-sentence; the quote starts after the next sentence end.
    const QString kopf = QString(300, QLatin1Char('a')) + QStringLiteral(" Ende hier. ");
    const QString schluss = QStringLiteral(" Der letzte Satz steht am Schluss.");
    const QString text = kopf + QString(400 - kopf.size() - schluss.size(), QLatin1Char('b')) + schluss;
    EXPECT_EQ(agentZitatKuerzen(text),
              QString(54, QLatin1Char('b')) + QStringLiteral(" Der letzte Satz steht am Schluss."));
    // No sentence end in the tail: an ellipsis and the tail from its first whole word.
    QString woerter;
    while (woerter.size() < 400)
        woerter += QStringLiteral("wort ");
    const auto ohne = agentZitatKuerzen(woerter.trimmed());
    ASSERT_TRUE(ohne);
    EXPECT_TRUE(ohne->startsWith(QChar(0x2026) + QStringLiteral("wort"))) << ohne->toStdString();
    EXPECT_LE(ohne->size(), 160);
}

TEST_F(SpeechText, MarkdownToSpeech) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"", u""},
        {u"  \n\t ", u""},
        {u"Hier der Code:\n```\nint x;\n```\nFertig", u"Hier der Code: Codeblock ausgelassen. Fertig."},
        {u"Vorher\n```\nint x;\nnoch mehr", u"Vorher. Codeblock ausgelassen."},
        {u"| a | b |\n|---|---|\n| 1 | 2 |", u"Tabelle ausgelassen."},
        {u"| a | b |\n| 1 | 2 |\n| 3 | 4 |", u"Tabelle ausgelassen."},
        {u"| a | b |\n| 1 | 2 |\nText\n| c | d |\n| 5 | 6 |",
         u"Tabelle ausgelassen. Text. Tabelle ausgelassen."},
        {u"## Titel\n> zitiert\n- eins\n* zwei\n+ drei\n\u2022 vier\n12. zwoelf\n3) drei",
         u"Titel. zitiert. eins. zwei. drei. vier. zwoelf. drei."},
        {u"2024. war ein Jahr", u"2024. war ein Jahr."},
        {u"Siehe [die Doku](https://example.com/x) jetzt", u"Siehe die Doku jetzt."},
        {u"Siehe https://example.com/a/b?c=1", u"Siehe example.com."},
        {u"Das **ist** `wichtig`", u"Das ist wichtig."},
        {u"my_var_name", u"my var name."},
        {u"Warte\u2026\nWirklich?\nErstens;", u"Warte\u2026 Wirklich? Erstens;"},
    };
    for (const auto& [text, erwartet] : cases)
        EXPECT_EQ(agentMarkdownSprechtext(u(text), u(u"de")), u(erwartet)) << u(text).toStdString();
    EXPECT_EQ(agentMarkdownSprechtext(u(u"```\nx\n```"), u(u"en")), u(u"Code block skipped."));
}

TEST(AgentSpeechShortening, CutsAtSentenceEndsOrBlanks) {
    const QString genau(20, QLatin1Char('a'));
    EXPECT_EQ(agentAmSatzendeKuerzen(genau, 20, u(u"Rest.")), genau);
    // The only sentence end sits in the first quarter: cut at the last blank.
    const QString text =
        QStringLiteral("Ja. ") + QStringLiteral("eins zwei drei vier fuenf sechs sieben acht");
    const QString gekuerzt = agentAmSatzendeKuerzen(text, 30, u(u"Rest."));
    EXPECT_TRUE(gekuerzt.endsWith(QStringLiteral("\u2026 Rest."))) << gekuerzt.toStdString();
    EXPECT_TRUE(gekuerzt.startsWith(QStringLiteral("Ja. eins zwei")));
    EXPECT_LE(gekuerzt.size(), 30 + 6);
}

TEST(AgentSpeechLanguage, InterfaceLanguage) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"fr-FR", u"de"}, {u"en-GB", u"en"}, {u"en", u"en"}, {u"de-AT", u"de"}, {u"", u"de"}};
    for (const auto& [sprache, erwartet] : cases) {
        const QString s = u(sprache);
        agentAppSpracheQuelleSetzen(test::festeSprache(s));
        EXPECT_EQ(agentAppSprache(), u(erwartet)) << s.toStdString();
    }
    agentAppSpracheQuelleSetzen(nullptr);
    EXPECT_EQ(agentAppSprache(), u(u"de"));
    EXPECT_EQ(agentSprachBundle(u(u"en")).text(u(u"Unbekannter Satz")), u(u"Unbekannter Satz"));
}

TEST_F(SpeechText, ReadAloudText) {
    using detail_AgentSpeechTextTest::item;
    AgentInboxItem freigabe = item(AgentEventKind::permission, u(u"Bash\nls"));
    EXPECT_EQ(agentVorleseText(freigabe, u(u"Backend"), false, AgentVorleseUmfang::kurz, std::nullopt,
                               std::nullopt),
              u(u"Backend. Freigabe nötig. Bitte am Computer entscheiden."));

    AgentInboxItem frage = item(AgentEventKind::question, u(u"Welche Variante?"));
    frage.choices = QList<AgentAuswahl>{{u(u"a"), u(u"Ja")}, {u(u"b"), u(u"Nein")}, {u(u"c"), u(u"Später!")}};
    EXPECT_EQ(
        agentVorleseText(frage, u(u"Backend"), false, AgentVorleseUmfang::kurz, std::nullopt, std::nullopt),
        u(u"Backend. Welche Variante? Option eins: Ja. Option zwei: Nein. Option drei: Später!"));
    EXPECT_EQ(agentVorleseText(frage, u(u"Wer?"), false, AgentVorleseUmfang::kurz, std::nullopt, std::nullopt)
                  .left(5),
              u(u"Wer? "));

    QStringList zwanzig;
    for (int i = 1; i <= 20; ++i)
        zwanzig.append(QStringLiteral("w%1").arg(i));
    AgentInboxItem lang = item(AgentEventKind::question, zwanzig.join(QLatin1Char(' ')) + QLatin1Char('?'));
    const QString meldung =
        agentVorleseText(lang, u(u"Backend"), false, AgentVorleseUmfang::meldung, std::nullopt, std::nullopt);
    EXPECT_EQ(meldung, u(u"Backend. Hat eine Frage. ") + zwanzig.mid(0, 15).join(QLatin1Char(' ')) +
                           QChar(0x2026) + u(u" Rest im Panel."));
    AgentInboxItem kurz = item(AgentEventKind::question, u(u"Passt das so?"));
    EXPECT_EQ(
        agentVorleseText(kurz, u(u"Backend"), false, AgentVorleseUmfang::meldung, std::nullopt, std::nullopt),
        u(u"Backend. Hat eine Frage. Passt das so?"));

    AgentInboxItem fertig = item(AgentEventKind::turnCompleted, u(u"Alles erledigt, viele Details."));
    EXPECT_EQ(
        agentVorleseText(fertig, u(u"Backend"), false, AgentVorleseUmfang::kurz, std::nullopt, std::nullopt),
        u(u"Backend. Fertig. Rest im Panel."));
    // Blank short versions are ignored.
    EXPECT_EQ(
        agentVorleseText(fertig, u(u"Backend"), false, AgentVorleseUmfang::kurz, std::nullopt, u(u"   ")),
        u(u"Backend. Fertig. Rest im Panel."));
    fertig.schlussfrage = u(u"Soll ich committen?");
    EXPECT_EQ(
        agentVorleseText(fertig, u(u"Backend"), false, AgentVorleseUmfang::kurz, std::nullopt, std::nullopt),
        u(u"Backend. Soll ich committen?"));

    AgentInboxItem grok = item(AgentEventKind::turnFailed, u(u"Stacktrace..."));
    grok.adapter = QStringLiteral("grok");
    EXPECT_EQ(
        agentVorleseText(grok, u(u"Backend"), false, AgentVorleseUmfang::kurz, std::nullopt, std::nullopt),
        u(u"Backend. Fehlgeschlagen."));
}

TEST_F(SpeechText, ReadAloudBudgetGrowsWhenAskedForMore) {
    AgentInboxItem frage = detail_AgentSpeechTextTest::item(AgentEventKind::question, QString());
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("Satz %1 ist hier. ").arg(i);
    frage.essence = text;
    const QString normal =
        agentVorleseText(frage, u(u"B"), false, AgentVorleseUmfang::kurz, std::nullopt, std::nullopt);
    const QString mehr =
        agentVorleseText(frage, u(u"B"), true, AgentVorleseUmfang::kurz, std::nullopt, std::nullopt);
    EXPECT_LE(normal.size(), 1200);
    EXPECT_GT(normal.size(), 1000);
    EXPECT_LE(mehr.size(), 1400);
    EXPECT_GT(mehr.size(), normal.size() + 100);
    // A huge label still leaves the body 200 characters.
    const QString riesig(1300, QLatin1Char('L'));
    const QString knapp =
        agentVorleseText(frage, riesig, false, AgentVorleseUmfang::kurz, std::nullopt, std::nullopt);
    EXPECT_GE(knapp.size() - riesig.size(), 150);
}

TEST(AgentCommandWords, Recognisers) {
    using K = AgentKommandowort;
    const std::pair<const char16_t*, std::optional<K>> woerter[] = {
        {u"Senden!", K::senden},
        {u"  senden  ", K::senden},
        {u"Jetzt senden", std::nullopt},
        {u"Ja, senden.", std::nullopt},
    };
    for (const auto& [text, erwartet] : woerter)
        EXPECT_EQ(agentKommandowortErkennen(u(text)), erwartet) << u(text).toStdString();

    const std::pair<const char16_t*, std::optional<AgentPauseBefehl>> pausen[] = {
        {u"Das ist fertig. Pause.", AgentPauseBefehl{u(u"Das ist fertig."), false}},
        {u"Das ist fertig. Pause senden.", AgentPauseBefehl{u(u"Das ist fertig."), true}},
        {u"Das ist fertig. Pause. Senden.", AgentPauseBefehl{u(u"Das ist fertig."), true}},
        {u"Das ist fertig, pause", std::nullopt},
        {u"Pause", AgentPauseBefehl{std::nullopt, false}},
        {u"Pause, senden", AgentPauseBefehl{std::nullopt, true}},
    };
    for (const auto& [text, erwartet] : pausen)
        EXPECT_EQ(agentPauseErkennen(u(text)), erwartet) << u(text).toStdString();

    EXPECT_EQ(agentSendenAmSchluss(u(u"Das passt so. Senden.")), u(u"Das passt so."));
    EXPECT_EQ(agentSendenAmSchluss(u(u"Senden.")), std::nullopt);
    EXPECT_EQ(agentSendenAmSchluss(u(u"Das ist z. B. senden")), std::nullopt);

    const std::pair<const char16_t*, std::optional<bool>> janein[] = {
        {u"Ja, senden.", false},       {u"Ja bitte", false},           {u"Nein danke", true},
        {u"Nicht senden", true},       {u"Don\u2019t send", true},     {u"Ja nein", std::nullopt},
        {u"Vielleicht", std::nullopt}, {u"ja ja ja ja", std::nullopt},
    };
    for (const auto& [text, erwartet] : janein)
        EXPECT_EQ(agentJaNeinErkennen(u(text)), erwartet) << u(text).toStdString();
}

TEST(AgentCommandWords, SentenceEnds) {
    const std::pair<const char16_t*, bool> cases[] = {
        {u"usw. weiter", false}, {u"Dr. Meier", false},   {u"Herr A. Meier", false},
        {u"um 3. geht", false},  {u"Halt! Weiter", true}, {u"Gut. Weiter", true},
    };
    for (const auto& [text, ende] : cases) {
        const QString t = u(text);
        const qsizetype pos = t.indexOf(QRegularExpression(QStringLiteral("[.!]")));
        EXPECT_EQ(agentIstSatzende(t, pos), ende) << t.toStdString();
    }
}

TEST(AgentCommandWords, OptionChoice) {
    const QList<AgentAuswahl> drei{{u(u"a"), u(u"Rot")}, {u(u"b"), u(u"Gruen")}, {u(u"c"), u(u"Blau")}};
    for (const char16_t* text : {u"Option zwei", u"2", u"two", u"Zwei."})
        EXPECT_EQ(agentOptionErkennen(u(text), drei), drei[1]) << u(text).toStdString();
    EXPECT_EQ(agentOptionErkennen(u(u"Option vier"), drei), std::nullopt);
    EXPECT_EQ(agentOptionErkennen(u(u"blau"), drei), drei[2]);
    // A label that is itself a digit wins over the position.
    const QList<AgentAuswahl> ziffern{{u(u"x"), u(u"2")}, {u(u"y"), u(u"1")}};
    EXPECT_EQ(agentOptionErkennen(u(u"1"), ziffern), ziffern[1]);
}

} // namespace zv
