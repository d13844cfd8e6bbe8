#include "agent/AgentSprechtext.h"

#include "agent/AgentSaetze.h"
#include "agent/AgentSprache.h"
#include "agent/AgentText.h"
#include "agent/AgentZeichen.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace zv {

namespace detail_AgentSprechtext {

QRegularExpression muster(const char16_t* pattern) {
    return QRegularExpression(QString::fromUtf16(pattern),
                              QRegularExpression::MultilineOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

// Every match replaced by what `ersatz` makes of it; the text between matches stays.
template <class Fn> QString ersetzen(const QString& text, const QRegularExpression& re, Fn ersatz) {
    QString out;
    qsizetype bis = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out.append(QStringView(text).mid(bis, m.capturedStart() - bis));
        out.append(ersatz(m));
        bis = m.capturedEnd();
    }
    if (bis == 0)
        return text;
    out.append(QStringView(text).mid(bis));
    return out;
}

bool endetSatz(const QString& text) {
    static const QString zeichen = QString::fromUtf16(u".!?:;\u2026");
    return !text.isEmpty() && zeichen.contains(text.back());
}

QString ohneBlankUndTab(const QString& line) {
    qsizetype von = 0;
    qsizetype bis = line.size();
    const auto weg = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (von < bis && weg(line.at(von)))
        ++von;
    while (bis > von && weg(line.at(bis - 1)))
        --bis;
    return line.mid(von, bis - von);
}

bool tabellenZeile(const QString& line) {
    return line.startsWith(QLatin1Char('|')) && line.indexOf(QLatin1Char('|'), 1) >= 0;
}

} // namespace detail_AgentSprechtext

QString agentMarkdownSprechtext(const QString& eingabe, const std::optional<QString>& sprache) {
    using namespace detail_AgentSprechtext;
    static const QRegularExpression zaun = muster(u"```[\\s\\S]*?```");
    static const QRegularExpression ueberschrift = muster(u"^#{1,6}\\s*");
    static const QRegularExpression zitat = muster(u"^>+\\s*");
    static const QRegularExpression liste = muster(u"^([-*+\u2022]|\\d{1,3}[.)])\\s+");
    static const QRegularExpression inlineTabelle = muster(u"\\|(?:[^|\\n]*\\|){2,}");
    static const QRegularExpression verweis = muster(u"!?\\[([^\\]]*)\\]\\([^)]*\\)");
    static const QRegularExpression adresse = muster(u"https?://[^\\s)\\]]+");
    static const QRegularExpression zeichen = muster(u"[*`#>]+");

    const AgentSprachBundle bundle = agentSprachBundle(sprache);
    const QString codeHinweis =
        QLatin1Char(' ') + bundle.text(QStringLiteral("Codeblock ausgelassen.")) + QLatin1Char('\n');
    const QString tabellenHinweis = bundle.text(QStringLiteral("Tabelle ausgelassen."));

    QString text = eingabe;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text = ersetzen(text, zaun, [&](const QRegularExpressionMatch&) { return codeHinweis; });
    if (const qsizetype offen = text.indexOf(QLatin1String("```")); offen >= 0)
        text = text.left(offen) + codeHinweis;

    QStringList zeilen;
    bool inTabelle = false;
    for (const QString& roh : text.split(QLatin1Char('\n'))) {
        const QString line = ohneBlankUndTab(roh);
        if (tabellenZeile(line)) {
            if (!inTabelle)
                zeilen.append(tabellenHinweis);
            inTabelle = true;
            continue;
        }
        inTabelle = false;
        QString sauber =
            ersetzen(line, ueberschrift, [](const QRegularExpressionMatch&) { return QString(); });
        sauber = ersetzen(sauber, zitat, [](const QRegularExpressionMatch&) { return QString(); });
        sauber = ersetzen(sauber, liste, [](const QRegularExpressionMatch&) { return QString(); });
        zeilen.append(sauber);
    }
    text = zeilen.join(QLatin1Char('\n'));

    text = ersetzen(text, inlineTabelle, [&](const QRegularExpressionMatch&) {
        return QLatin1Char(' ') + tabellenHinweis + QLatin1Char(' ');
    });
    text = ersetzen(text, verweis, [](const QRegularExpressionMatch& m) { return m.captured(1); });
    text = ersetzen(text, adresse, [](const QRegularExpressionMatch& m) {
        const QUrl url(m.captured(0), QUrl::TolerantMode);
        return url.isValid() ? url.host() : QString();
    });
    text = ersetzen(text, zeichen, [](const QRegularExpressionMatch&) { return QString(); });
    text.replace(QLatin1Char('_'), QLatin1Char(' '));

    QStringList saetze;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QString satz = agentZeichen::zusammengefasst(line).trimmed();
        if (satz.isEmpty())
            continue;
        if (!endetSatz(satz))
            satz.append(QLatin1Char('.'));
        saetze.append(satz);
    }
    return saetze.join(QLatin1Char(' '));
}

QString agentInlineCodeEntschaerfen(const QString& text) {
    static const QRegularExpression code(QStringLiteral("`[^`\\n]+`"));
    return detail_AgentSprechtext::ersetzen(text, code, [](const QRegularExpressionMatch& m) {
        QString span = m.captured(0);
        span.remove(QLatin1Char('?'));
        span.remove(QLatin1Char('!'));
        return span;
    });
}

QString agentSatzAbschliessen(const QString& text) {
    const QString satz = text.trimmed();
    if (satz.isEmpty() || detail_AgentSprechtext::endetSatz(satz))
        return satz;
    return satz + QLatin1Char('.');
}

QString agentAmSatzendeKuerzen(const QString& text, int maximum, const QString& suffix) {
    const AgentZeichenfolge z(text);
    if (z.anzahl() <= maximum)
        return text;
    const AgentZeichenfolge praefix(z.teil(0, std::max(maximum, 0)));
    const QString& p = praefix.text();
    qsizetype kandidat = -1;
    for (const char* trenner : {". ", "! ", "? "})
        kandidat = std::max(kandidat, p.lastIndexOf(QLatin1String(trenner)));
    if (kandidat >= 0) {
        const qsizetype davor = praefix.index(kandidat);
        if (davor >= 0 && davor >= maximum / 2)
            return p.left(kandidat + 1) + QLatin1Char(' ') + suffix;
    }
    const qsizetype blank = p.lastIndexOf(QLatin1Char(' '));
    const QString kopf = blank >= 0 ? p.left(blank) : p;
    return kopf + QStringLiteral("\u2026 ") + suffix;
}

std::optional<QString> agentSprechtextAusNachricht(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    const QString sprechtext =
        agentMarkdownSprechtext(agentInlineCodeEntschaerfen(agentTextBereinigen(*text)), std::nullopt);
    const auto frage = agentSchlussfrage(sprechtext);
    if (!frage)
        return std::nullopt;
    const QString kurz = agentKurztext(*frage, 600);
    if (kurz.isEmpty())
        return std::nullopt;
    return kurz;
}

} // namespace zv
