#include "agent/AgentKommandowort.h"

#include "agent/AgentZeichen.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace zv {

namespace detail_AgentKommandowort {

using agentZeichen::getrimmt;

const QHash<QString, AgentKommandowort>& woerter() {
    using K = AgentKommandowort;
    static const QHash<QString, AgentKommandowort> table = {
        {QStringLiteral("senden"), K::senden},
        {QStringLiteral("send"), K::senden},
        {QStringLiteral("verwerfen"), K::verwerfen},
        {QStringLiteral("discard"), K::verwerfen},
        {QStringLiteral("wiederholen"), K::wiederholen},
        {QStringLiteral("repeat"), K::wiederholen},
        {QStringLiteral("ja"), K::ja},
        {QStringLiteral("yes"), K::ja},
        {QStringLiteral("alles"), K::alles},
        {QStringLiteral("mehr"), K::alles},
        {QStringLiteral("everything"), K::alles},
        {QStringLiteral("more"), K::alles},
        {QStringLiteral("warte"), K::warte},
        {QStringLiteral("wait"), K::warte},
        {QStringLiteral("pause"), K::pause},
        {QStringLiteral("überspringen"), K::ueberspringen},
        {QStringLiteral("skip"), K::ueberspringen},
    };
    return table;
}

const QSet<QString>& pauseSendenPhrasen() {
    static const QSet<QString> set = {QStringLiteral("pause senden"), QStringLiteral("pause send")};
    return set;
}

const QSet<QString>& abkuerzungen() {
    static const QSet<QString> set = {
        QStringLiteral("usw"),  QStringLiteral("etc"),  QStringLiteral("bzw"),    QStringLiteral("ca"),
        QStringLiteral("vgl"),  QStringLiteral("ggf"),  QStringLiteral("evtl"),   QStringLiteral("inkl"),
        QStringLiteral("zzgl"), QStringLiteral("bspw"), QStringLiteral("sog"),    QStringLiteral("nr"),
        QStringLiteral("dr"),   QStringLiteral("vs"),   QStringLiteral("approx"), QStringLiteral("incl"),
        QStringLiteral("min"),  QStringLiteral("max")};
    return set;
}

const QSet<QString>& jaAnfang() {
    static const QSet<QString> set = {
        QStringLiteral("ja"),    QStringLiteral("yes"),   QStringLiteral("okay"),   QStringLiteral("ok"),
        QStringLiteral("genau"), QStringLiteral("gerne"), QStringLiteral("jawohl"), QStringLiteral("yep"),
        QStringLiteral("sure"),  QStringLiteral("passt")};
    return set;
}

const QSet<QString>& nachJa() {
    static const QSet<QString> set = {
        QStringLiteral("senden"), QStringLiteral("send"),  QStringLiteral("bitte"),
        QStringLiteral("please"), QStringLiteral("genau"), QStringLiteral("gerne"),
        QStringLiteral("ja"),     QStringLiteral("yes"),   QStringLiteral("okay"),
        QStringLiteral("ok"),     QStringLiteral("it"),    QStringLiteral("abschicken")};
    return set;
}

const QSet<QString>& neinAnfang() {
    static const QSet<QString> set = {QStringLiteral("nein"), QStringLiteral("no"), QStringLiteral("nope"),
                                      QStringLiteral("stopp"), QStringLiteral("stop")};
    return set;
}

const QSet<QString>& nachNein() {
    static const QSet<QString> set = {QStringLiteral("nicht"),  QStringLiteral("senden"),
                                      QStringLiteral("send"),   QStringLiteral("danke"),
                                      QStringLiteral("thanks"), QStringLiteral("bitte")};
    return set;
}

const QSet<QString>& ablehnendePhrasen() {
    static const QSet<QString> set = {QStringLiteral("nicht senden"), QStringLiteral("noch nicht"),
                                      QStringLiteral("don't send"),   QStringLiteral("do not send"),
                                      QStringLiteral("not yet"),      QStringLiteral("dont send")};
    return set;
}

const QHash<QString, int>& optionsZahlen() {
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        const char16_t* deutsch[] = {u"eins", u"zwei",  u"drei",   u"vier",
                                     u"fünf", u"sechs", u"sieben", u"acht"};
        const char* englisch[] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};
        for (int k = 1; k <= 8; ++k) {
            t.insert(QString::number(k), k);
            t.insert(QString::fromUtf16(deutsch[k - 1]), k);
            t.insert(QString::fromLatin1(englisch[k - 1]), k);
        }
        return t;
    }();
    return table;
}

bool oeffnendeAnfuehrung(const AgentZeichenfolge& z, qsizetype i) {
    static const QString zeichen = QString::fromUtf16(u"\u201E\u201C\"\u00AB\u00BB\u201A\u2018'");
    const QStringView c = z.zeichen(i);
    return c.size() == 1 && zeichen.contains(c.front());
}

// Splits into maximal runs of the characters `gehoert` accepts.
template <class Pred> QStringList woerterNach(const QString& text, Pred gehoert) {
    const AgentZeichenfolge z(text);
    QStringList out;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= z.anzahl(); ++i) {
        const bool drin = i < z.anzahl() && gehoert(z, i);
        if (drin && start < 0)
            start = i;
        if (!drin && start >= 0) {
            out.append(z.teil(start, i));
            start = -1;
        }
    }
    return out;
}

QStringList buchstabenZiffernWoerter(const QString& text) {
    return woerterNach(text,
                       [](const AgentZeichenfolge& z, qsizetype i) { return z.buchstabe(i) || z.ziffer(i); });
}

QStringList buchstabenWoerter(const QString& text) {
    return woerterNach(text, [](const AgentZeichenfolge& z, qsizetype i) {
        return z.buchstabe(i) || z.ist(i, QLatin1Char('\'')) || z.ist(i, QChar(0x2019));
    });
}

struct LetzterSatz {
    QString davor; // up to and including the sentence end, trimmed
    QString satz;
};

std::optional<LetzterSatz> letzterSatz(const QString& text) {
    const AgentZeichenfolge z(text);
    const qsizetype n = z.anzahl();
    qsizetype ende = n - 1;
    while (ende >= 0 && !agentSatz::istSatzende(z, ende))
        --ende;
    if (ende < 0)
        return std::nullopt;
    qsizetype j = ende + 1;
    while (j < n && (z.leerraum(j) || oeffnendeAnfuehrung(z, j)))
        ++j;
    if (j >= n || !z.grossbuchstabe(j))
        return std::nullopt;
    return LetzterSatz{getrimmt(z.teil(0, ende + 1)), z.teil(j, n)};
}

std::optional<QString> rest(const QString& text) {
    if (!agentZeichen::hatBuchstabeOderZiffer(text))
        return std::nullopt;
    return text;
}

// Trimmed, then trailing punctuation, symbols and white space removed.
QString ohneSchluss(const QString& text) {
    return agentZeichen::hintenOhne(getrimmt(text), [](const AgentZeichenfolge& z, qsizetype i) {
        return z.satzzeichenOderSymbol(i) || z.leerraum(i);
    });
}

bool istPauseSenden(const QString& normalform) {
    return pauseSendenPhrasen().contains(buchstabenZiffernWoerter(normalform).join(QLatin1Char(' ')));
}

} // namespace detail_AgentKommandowort

namespace agentSatz {

bool istSatzende(const AgentZeichenfolge& z, qsizetype i) {
    if (i < 0 || i >= z.anzahl())
        return false;
    if (z.zeilenumbruch(i))
        return true;
    const bool punkt = z.ist(i, QLatin1Char('.'));
    if (!punkt && !z.ist(i, QLatin1Char('!')) && !z.ist(i, QLatin1Char('?')))
        return false;
    if (i + 1 >= z.anzahl() || !z.leerraum(i + 1))
        return false;
    if (!punkt)
        return true;
    if (i == 0)
        return false;
    if (QChar::isDigit(z.erstesSkalar(i - 1)) || z.ist(i - 1, QLatin1Char('.')))
        return false;
    qsizetype j = i;
    while (j > 0 && z.buchstabe(j - 1))
        --j;
    if (i - j <= 1)
        return false;
    return !detail_AgentKommandowort::abkuerzungen().contains(z.teil(j, i).toLower());
}

} // namespace agentSatz

QString agentSprechNormalform(const QString& text) {
    const QString klein = text.normalized(QString::NormalizationForm_C).toLower();
    const AgentZeichenfolge z(klein);
    const auto weg = [&z](qsizetype i) { return z.leerraum(i) || z.satzzeichenOderSymbol(i); };
    qsizetype von = 0;
    qsizetype bis = z.anzahl();
    while (von < bis && weg(von))
        ++von;
    while (bis > von && weg(bis - 1))
        --bis;
    return agentZeichen::zusammengefasst(z.teil(von, bis));
}

std::optional<AgentKommandowort> agentKommandowortErkennen(const QString& text) {
    const auto& table = detail_AgentKommandowort::woerter();
    const auto it = table.constFind(agentSprechNormalform(text));
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

bool agentIstSatzende(const QString& text, qsizetype position) {
    return agentSatz::istSatzende(AgentZeichenfolge(text), position);
}

std::optional<AgentPauseBefehl> agentPauseErkennen(const QString& text) {
    using namespace detail_AgentKommandowort;
    const QString ganz = agentSprechNormalform(text);
    if (ganz == QLatin1String("pause"))
        return AgentPauseBefehl{std::nullopt, false};
    if (istPauseSenden(ganz))
        return AgentPauseBefehl{std::nullopt, true};
    const auto letzter = letzterSatz(ohneSchluss(text));
    if (!letzter)
        return std::nullopt;
    const QString satz = agentSprechNormalform(letzter->satz);
    if (satz == QLatin1String("pause"))
        return AgentPauseBefehl{rest(letzter->davor), false};
    if (istPauseSenden(satz))
        return AgentPauseBefehl{rest(letzter->davor), true};
    if (agentKommandowortErkennen(letzter->satz) != AgentKommandowort::senden)
        return std::nullopt;
    const QString vor = agentZeichen::hintenOhne(letzter->davor, [](const AgentZeichenfolge& z, qsizetype i) {
        return QChar::isPunct(z.erstesSkalar(i)) || z.leerraum(i);
    });
    if (agentSprechNormalform(vor) == QLatin1String("pause"))
        return AgentPauseBefehl{std::nullopt, true};
    const auto davor = letzterSatz(vor);
    if (davor && agentSprechNormalform(davor->satz) == QLatin1String("pause"))
        return AgentPauseBefehl{rest(davor->davor), true};
    return std::nullopt;
}

std::optional<QString> agentSendenAmSchluss(const QString& text) {
    using namespace detail_AgentKommandowort;
    const auto letzter = letzterSatz(ohneSchluss(text));
    if (!letzter || agentKommandowortErkennen(letzter->satz) != AgentKommandowort::senden)
        return std::nullopt;
    return rest(letzter->davor);
}

std::optional<bool> agentJaNeinErkennen(const QString& text) {
    using namespace detail_AgentKommandowort;
    QStringList woerter = buchstabenWoerter(text.normalized(QString::NormalizationForm_C).toLower());
    for (QString& w : woerter)
        w.replace(QChar(0x2019), QLatin1Char('\''));
    if (woerter.isEmpty() || woerter.size() > 3)
        return std::nullopt;
    const auto alle = [&woerter](const QSet<QString>& erlaubt) {
        for (qsizetype i = 1; i < woerter.size(); ++i)
            if (!erlaubt.contains(woerter[i]))
                return false;
        return true;
    };
    if (jaAnfang().contains(woerter.front()) && alle(nachJa()))
        return false;
    if (neinAnfang().contains(woerter.front()) && alle(nachNein()))
        return true;
    if (ablehnendePhrasen().contains(woerter.join(QLatin1Char(' '))))
        return true;
    return std::nullopt;
}

std::optional<AgentAuswahl> agentOptionErkennen(const QString& text, const QList<AgentAuswahl>& optionen) {
    QString form = agentSprechNormalform(text);
    if (form.isEmpty())
        return std::nullopt;
    for (const AgentAuswahl& option : optionen)
        if (agentSprechNormalform(option.label) == form)
            return option;
    if (form.startsWith(QLatin1String("option ")))
        form = form.mid(7);
    const auto& zahlen = detail_AgentKommandowort::optionsZahlen();
    const auto it = zahlen.constFind(form);
    if (it == zahlen.constEnd() || *it > optionen.size())
        return std::nullopt;
    return optionen[*it - 1];
}

} // namespace zv
