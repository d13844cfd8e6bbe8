#include "agent/AgentSaetze.h"

#include "agent/AgentKommandowort.h"
#include "agent/AgentText.h"
#include "agent/AgentZeichen.h"

#include <QRegularExpression>

namespace zv {

namespace detail_AgentSaetze {

const QString& schliesszeichen() {
    static const QString zeichen = QString::fromUtf16(u")]\"'\u201C\u201D\u00AB\u00BB\u2018\u2019");
    return zeichen;
}

const QString& frageRandzeichen() {
    static const QString zeichen =
        QString::fromUtf16(u"()[]\"'\u201E\u201C\u201D\u00AB\u00BB\u201A\u2018\u2019*_.");
    return zeichen;
}

bool einzeln(const AgentZeichenfolge& z, qsizetype i, const QString& menge) {
    const QStringView c = z.zeichen(i);
    return c.size() == 1 && menge.contains(c.front());
}

bool leerzeichenArt(const AgentZeichenfolge& z, qsizetype i) {
    return z.leerraum(i) && !z.zeilenumbruch(i);
}

// Characters removed from both ends while `weg` holds.
template <class Pred> QString beidseitigOhne(const QString& text, Pred weg) {
    const AgentZeichenfolge z(text);
    qsizetype von = 0;
    qsizetype bis = z.anzahl();
    while (von < bis && weg(z, von))
        ++von;
    while (bis > von && weg(z, bis - 1))
        --bis;
    return z.teil(von, bis);
}

const QRegularExpression& zitierteFrage() {
    static const QRegularExpression pattern(
        QString::fromUtf16(u"\\?\\s*[\"\u201C\u201D\u00AB\u00BB\u2018\u2019'][\\s.)\\]*_]*$"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QStringList saetze(const AgentZeichenfolge& z) {
    QStringList out;
    const auto behalten = [&out](const QString& stueck) {
        const QString getrimmt = stueck.trimmed();
        const QString kern = beidseitigOhne(getrimmt, [](const AgentZeichenfolge& s, qsizetype i) {
            return QChar::isPunct(s.erstesSkalar(i)) || leerzeichenArt(s, i);
        });
        if (!kern.isEmpty())
            out.append(getrimmt);
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < z.anzahl(); ++i) {
        if (agentSatz::istSatzende(z, i) || agentSatz::istSchlusszeichenSatzende(z, i)) {
            behalten(z.teil(start, i + 1));
            start = i + 1;
        }
    }
    behalten(z.teil(start, z.anzahl()));
    return out;
}

const QString kGekuerzt = QString(QChar(0x2026));

} // namespace detail_AgentSaetze

namespace agentSatz {

bool istSchlusszeichenSatzende(const AgentZeichenfolge& z, qsizetype p) {
    using detail_AgentSaetze::einzeln;
    using detail_AgentSaetze::schliesszeichen;
    if (p <= 0 || p >= z.anzahl() || !einzeln(z, p, schliesszeichen()))
        return false;
    if (p + 1 >= z.anzahl() || !z.leerraum(p + 1))
        return false;
    qsizetype j = p;
    while (j >= 0 && einzeln(z, j, schliesszeichen()))
        --j;
    return j >= 0 && (z.ist(j, QLatin1Char('?')) || z.ist(j, QLatin1Char('!')));
}

} // namespace agentSatz

bool agentSchlusszeichenSatzende(const QString& text, qsizetype position) {
    return agentSatz::istSchlusszeichenSatzende(AgentZeichenfolge(text), position);
}

QStringList agentSaetze(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return {};
    return detail_AgentSaetze::saetze(AgentZeichenfolge(*text));
}

std::optional<QString> agentSchlussfrage(const std::optional<QString>& text) {
    using namespace detail_AgentSaetze;
    const QStringList liste = agentSaetze(text);
    for (qsizetype k = liste.size() - 1; k >= 0; --k) {
        const QString& satz = liste[k];
        const QString kandidat = beidseitigOhne(satz, [](const AgentZeichenfolge& z, qsizetype i) {
            return leerzeichenArt(z, i) || einzeln(z, i, frageRandzeichen());
        });
        if (!kandidat.endsWith(QLatin1Char('?')))
            continue;
        if (zitierteFrage().match(satz).hasMatch())
            continue;
        if (k == liste.size() - 1 || agentZeichen::zusammengefasst(kandidat).contains(QLatin1Char(' ')))
            return kandidat;
    }
    return std::nullopt;
}

std::optional<QString> agentAntwortZitat(const std::optional<QString>& primaer,
                                         const std::optional<QString>& sekundaer) {
    std::optional<QString> satz = agentSchlussfrage(primaer);
    if (!satz)
        satz = agentSchlussfrage(sekundaer);
    if (!satz) {
        const QStringList liste = agentSaetze(primaer);
        if (!liste.isEmpty())
            satz = liste.front();
    }
    if (!satz)
        return std::nullopt;
    static const QString rand = QString::fromUtf16(u" \"\u201E\u201C\u201D\u00BB\u00AB");
    const QString zitat = detail_AgentSaetze::beidseitigOhne(
        agentZeichen::bereinigt(*satz),
        [](const AgentZeichenfolge& z, qsizetype i) { return detail_AgentSaetze::einzeln(z, i, rand); });
    if (zitat.isEmpty())
        return std::nullopt;
    if (agentZeichenAnzahl(zitat) > 160)
        return agentZeichenPraefix(zitat, 159) + detail_AgentSaetze::kGekuerzt;
    return zitat;
}

std::optional<QString> agentZitatKuerzen(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString sauber = agentZeichen::bereinigt(*text).trimmed();
    if (sauber.isEmpty())
        return std::nullopt;
    const AgentZeichenfolge ganz(sauber);
    if (ganz.anzahl() <= 160)
        return sauber;
    const AgentZeichenfolge ende(ganz.teil(ganz.anzahl() - 159, ganz.anzahl()));
    for (qsizetype i = 0; i < ende.anzahl(); ++i) {
        if (agentSatz::istSatzende(ende, i) || agentSatz::istSchlusszeichenSatzende(ende, i)) {
            QString danach = ende.teil(i + 1, ende.anzahl());
            while (danach.startsWith(QLatin1Char(' ')))
                danach.remove(0, 1);
            while (danach.endsWith(QLatin1Char(' ')))
                danach.chop(1);
            if (!danach.isEmpty())
                return danach;
            break;
        }
    }
    const QString& tail = ende.text();
    const qsizetype blank = tail.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        return detail_AgentSaetze::kGekuerzt + tail.mid(blank + 1);
    return detail_AgentSaetze::kGekuerzt + tail;
}

QString agentAntwortText(const QString& antwort, const std::optional<QString>& zitat,
                         const std::optional<QString>& sprache) {
    const QString body = agentZeichenPraefix(antwort, 8000);
    const bool englisch = sprache && *sprache == QLatin1String("en");
    if (!zitat) {
        return (englisch ? QStringLiteral("User's spoken reply via ZelvanVoice:\n")
                         : QStringLiteral("Sprachantwort des Nutzers über ZelvanVoice:\n")) +
               body;
    }
    if (englisch)
        return QStringLiteral("User's spoken reply via ZelvanVoice to your last message (\u201C") + *zitat +
               QStringLiteral("\u201D):\n") + body;
    return QStringLiteral("Sprachantwort des Nutzers über ZelvanVoice auf deine letzte Nachricht (\u201E") +
           *zitat + QStringLiteral("\u201C):\n") + body;
}

} // namespace zv
