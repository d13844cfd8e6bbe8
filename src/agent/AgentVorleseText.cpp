#include "agent/AgentVorleseText.h"

#include "agent/AgentFreigabe.h"
#include "agent/AgentSprache.h"
#include "agent/AgentSprechtext.h"
#include "agent/AgentText.h"
#include "agent/AgentVorleser.h"
#include "agent/AgentZeichen.h"

#include <QRegularExpression>
#include <QStringList>

namespace zv {

namespace detail_AgentVorleseText {

const QString kRest = QStringLiteral("Rest im Panel.");

QStringList woerter(const QString& text) {
    return agentZeichen::zusammengefasst(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool kurzeZeile(const QString& text) {
    const AgentZeichenfolge z(text);
    for (qsizetype i = 0; i < z.anzahl(); ++i)
        if (z.zeilenumbruch(i))
            return false;
    return woerter(text).size() < 15;
}

QString ersteWoerter(const QString& text, int n, bool& gekuerzt) {
    const QStringList w = woerter(text);
    gekuerzt = w.size() > n;
    if (!gekuerzt)
        return text;
    return w.mid(0, n).join(QLatin1Char(' ')) + QChar(0x2026);
}

bool nichtLeer(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// Blanks and tabs trimmed, line breaks kept.
QString ohneLeerzeichenRand(const QString& text) {
    const AgentZeichenfolge z(text);
    const auto blank = [&z](qsizetype i) { return z.leerraum(i) && !z.zeilenumbruch(i); };
    qsizetype von = 0;
    qsizetype bis = z.anzahl();
    while (von < bis && blank(von))
        ++von;
    while (bis > von && blank(bis - 1))
        --bis;
    return z.teil(von, bis);
}

QString volltext(const AgentInboxItem& item, const QString& label, bool mehr,
                 const std::optional<QString>& sprache) {
    const AgentSprachBundle bundle = agentSprachBundle(sprache);
    const QString sprechtext = agentMarkdownSprechtext(item.essence, sprache);
    QString koerper;
    switch (item.eventKind) {
    case AgentEventKind::turnCompleted:
        koerper = sprechtext.isEmpty() ? bundle.text(QStringLiteral("Fertig.")) : sprechtext;
        break;
    case AgentEventKind::turnFailed:
        koerper = bundle.text(QStringLiteral("Fehlgeschlagen.")) + QLatin1Char(' ') + sprechtext;
        break;
    default:
        koerper = sprechtext;
    }
    QStringList optionen;
    if (item.eventKind == AgentEventKind::question && item.choices) {
        int k = 0;
        for (const AgentAuswahl& option : *item.choices) {
            ++k;
            optionen.append(agentSatzAbschliessen(bundle.text(
                QStringLiteral("Option %1: %2"), agentOptionsZahlwort(k, sprache), option.label.trimmed())));
        }
    }
    const QString optionsText = optionen.join(QLatin1Char(' '));
    const QString rest = bundle.text(kRest);
    int budget = (mehr ? 1400 : 1200) - agentZeichenAnzahl(label) - agentZeichenAnzahl(optionsText) -
                 agentZeichenAnzahl(rest) - 3;
    if (budget <= 200)
        budget = 200;
    const QString gekuerzt = agentAmSatzendeKuerzen(koerper, budget, rest);
    QStringList teile;
    for (const QString& teil : {label, gekuerzt, optionsText}) {
        const QString t = ohneLeerzeichenRand(teil);
        if (!t.isEmpty())
            teile.append(t);
    }
    return teile.join(QLatin1Char(' '));
}

} // namespace detail_AgentVorleseText

QString agentStatusSatz(const AgentInboxItem& item, const std::optional<QString>& sprache) {
    const AgentSprachBundle bundle = agentSprachBundle(sprache);
    switch (item.eventKind) {
    case AgentEventKind::question:
        return bundle.text(QStringLiteral("Hat eine Frage."));
    case AgentEventKind::needsAttention:
        return bundle.text(QStringLiteral("Wartet auf dich."));
    case AgentEventKind::permission:
        return bundle.text(QStringLiteral("Freigabe nötig."));
    case AgentEventKind::turnCompleted:
        return bundle.text(QStringLiteral("Fertig."));
    case AgentEventKind::turnFailed:
        return bundle.text(QStringLiteral("Fehlgeschlagen."));
    case AgentEventKind::sessionEnded:
        return bundle.text(QStringLiteral("Session beendet."));
    case AgentEventKind::unknown:
        break;
    }
    return bundle.text(QStringLiteral("Neue Meldung."));
}

QString agentMeldungsText(const AgentInboxItem& item, const std::optional<QString>& sprache) {
    using namespace detail_AgentVorleseText;
    const AgentSprachBundle bundle = agentSprachBundle(sprache);
    QString gesprochen;
    if (item.eventKind == AgentEventKind::turnCompleted && nichtLeer(item.schlussfrage))
        gesprochen = *item.schlussfrage;
    else if (item.eventKind == AgentEventKind::question)
        gesprochen = agentMarkdownSprechtext(item.essence, sprache);
    if (gesprochen.isEmpty())
        return agentStatusSatz(item, sprache);
    bool gekuerzt = false;
    QString text = bundle.text(QStringLiteral("Hat eine Frage.")) + QLatin1Char(' ') +
                   ersteWoerter(gesprochen, 15, gekuerzt);
    if (gekuerzt)
        text += QLatin1Char(' ') + bundle.text(kRest);
    return text;
}

bool agentFertigOhneKurzfassung(const AgentInboxItem& item, AgentVorleseUmfang umfang) {
    return umfang == AgentVorleseUmfang::kurz && item.eventKind == AgentEventKind::turnCompleted &&
           !detail_AgentVorleseText::nichtLeer(item.kurzfassung);
}

bool agentIstGrokZugende(const AgentInboxItem& item) {
    return item.adapter == QLatin1String("grok") &&
           (item.eventKind == AgentEventKind::turnCompleted || item.eventKind == AgentEventKind::turnFailed);
}

QString agentOptionsZahlwort(int zahl, const std::optional<QString>& sprache) {
    static const char16_t* woerter[] = {u"eins", u"zwei",  u"drei",   u"vier",
                                        u"fünf", u"sechs", u"sieben", u"acht"};
    if (zahl < 1 || zahl > 8)
        return QString::number(zahl);
    return agentSprachBundle(sprache).text(QString::fromUtf16(woerter[zahl - 1]));
}

std::optional<QString> agentVorleseRohtext(const AgentInboxItem& item) {
    if (item.eventKind == AgentEventKind::permission) {
        if (item.freigabeSprechteile)
            return item.freigabeSprechteile->beschreibung;
        return std::nullopt;
    }
    if (detail_AgentVorleseText::nichtLeer(item.kurzfassung))
        return agentZeichenPraefix(*item.kurzfassung, 600);
    if (!item.essence.isEmpty())
        return agentZeichenPraefix(item.essence, 600);
    return std::nullopt;
}

QString agentVorleseText(const AgentInboxItem& item, const std::optional<QString>& sessionName, bool mehr,
                         AgentVorleseUmfang umfang, const std::optional<QString>& sprache,
                         const std::optional<QString>& kurzfassung) {
    using namespace detail_AgentVorleseText;
    const AgentSprachBundle bundle = agentSprachBundle(sprache);
    const QString label = agentSatzAbschliessen(sessionName.value_or(item.anzeigeTitel()));
    const auto mitLabel = [&label](const QString& text) { return label + QLatin1Char(' ') + text; };
    const bool fertig = item.eventKind == AgentEventKind::turnCompleted;

    if (item.eventKind == AgentEventKind::permission) {
        if (item.requestState)
            return AgentFreigabe::sprechtext(item, sessionName, sprache);
        return mitLabel(bundle.text(QStringLiteral("Freigabe nötig. Bitte am Computer entscheiden.")));
    }
    if (fertig && !item.requestState && kurzfassung && (mehr || agentFertigOhneKurzfassung(item, umfang))) {
        const QString version = kurzfassung->trimmed();
        if (!version.isEmpty())
            return mitLabel(version);
    }
    if (mehr)
        return volltext(item, label, mehr, sprache);
    const bool meldung = umfang == AgentVorleseUmfang::meldung;
    if (fertig && nichtLeer(item.kurzfassung) && !(meldung && !kurzeZeile(*item.kurzfassung)))
        return mitLabel(agentSatzAbschliessen(*item.kurzfassung));
    if (meldung)
        return mitLabel(agentMeldungsText(item, sprache));
    if (agentIstGrokZugende(item) || agentFertigOhneKurzfassung(item, umfang)) {
        if (fertig && nichtLeer(item.schlussfrage))
            return mitLabel(agentAmSatzendeKuerzen(*item.schlussfrage, 300, bundle.text(kRest)));
        if (fertig)
            return mitLabel(bundle.text(QStringLiteral("Fertig.")) + QLatin1Char(' ') + bundle.text(kRest));
        if (item.eventKind == AgentEventKind::turnFailed)
            return mitLabel(bundle.text(QStringLiteral("Fehlgeschlagen.")));
    }
    return volltext(item, label, mehr, sprache);
}

namespace detail_AgentVorleseText {

// The language recognised in `text` (two lower-case letters); none without a reader-aloud or
// without a confident answer.
std::optional<QString> languageOf(const QString& text, const AgentVorleser* vorleser) {
    if (!vorleser)
        return std::nullopt;
    const std::optional<QString> erkannt = vorleser->spracheErkennen(text, vorleser->systemStimmSprache());
    if (!erkannt)
        return std::nullopt;
    return erkannt->left(2).toLower();
}

} // namespace detail_AgentVorleseText

QString elementSprache(const AgentInboxItem& item, const AgentVorleser* vorleser) {
    const std::optional<QString> roh = agentVorleseRohtext(item);
    const std::optional<QString> erkannt =
        roh ? detail_AgentVorleseText::languageOf(*roh, vorleser) : std::nullopt;
    return erkannt.value_or(agentAppSprache());
}

QString replyLanguage(const AgentInboxItem& item, const QString& antwort, const AgentVorleser* vorleser) {
    if (const std::optional<QString> erkannt = detail_AgentVorleseText::languageOf(antwort, vorleser))
        return *erkannt;
    return elementSprache(item, vorleser);
}

} // namespace zv
