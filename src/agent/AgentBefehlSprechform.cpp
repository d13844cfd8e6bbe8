// Shell commands of permission requests, turned into one speakable line.

#include "agent/AgentFreigabe.h"
#include "agent/AgentText.h"
#include "agent/AgentZeichen.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <string_view>

namespace zv::AgentFreigabe {

namespace detail_AgentBefehlSprechform {

const QSet<QString>& interpreterBefehle() {
    static const QSet<QString> set = {
        QStringLiteral("sh"),      QStringLiteral("bash"),     QStringLiteral("zsh"),
        QStringLiteral("dash"),    QStringLiteral("fish"),     QStringLiteral("ksh"),
        QStringLiteral("csh"),     QStringLiteral("tcsh"),     QStringLiteral("ssh"),
        QStringLiteral("eval"),    QStringLiteral("su"),       QStringLiteral("python"),
        QStringLiteral("python3"), QStringLiteral("node"),     QStringLiteral("perl"),
        QStringLiteral("ruby"),    QStringLiteral("php"),      QStringLiteral("osascript"),
        QStringLiteral("deno"),    QStringLiteral("bun"),      QStringLiteral("swift"),
        QStringLiteral("awk"),     QStringLiteral("xargs"),    QStringLiteral("find"),
        QStringLiteral("watch"),   QStringLiteral("parallel"), QStringLiteral("script"),
        QStringLiteral("source"),  QStringLiteral(".")};
    return set;
}

const QSet<QString>& dateiBefehle() {
    static const QSet<QString> set = {
        QStringLiteral("ls"),       QStringLiteral("cat"),     QStringLiteral("head"),
        QStringLiteral("tail"),     QStringLiteral("less"),    QStringLiteral("open"),
        QStringLiteral("cd"),       QStringLiteral("cp"),      QStringLiteral("mv"),
        QStringLiteral("rm"),       QStringLiteral("mkdir"),   QStringLiteral("rmdir"),
        QStringLiteral("touch"),    QStringLiteral("du"),      QStringLiteral("stat"),
        QStringLiteral("file"),     QStringLiteral("wc"),      QStringLiteral("chmod"),
        QStringLiteral("chown"),    QStringLiteral("ln"),      QStringLiteral("diff"),
        QStringLiteral("cmp"),      QStringLiteral("plutil"),  QStringLiteral("xattr"),
        QStringLiteral("mdls"),     QStringLiteral("shasum"),  QStringLiteral("md5"),
        QStringLiteral("ditto"),    QStringLiteral("trash"),   QStringLiteral("tree"),
        QStringLiteral("realpath"), QStringLiteral("readlink")};
    return set;
}

const QSet<QString>& vorsatzBefehle() {
    static const QSet<QString> set = {
        QStringLiteral("sudo"), QStringLiteral("env"),     QStringLiteral("nohup"),
        QStringLiteral("time"), QStringLiteral("command"), QStringLiteral("exec"),
        QStringLiteral("nice"), QStringLiteral("timeout"), QStringLiteral("caffeinate")};
    return set;
}

bool verkettung(const QString& s) {
    return s == QLatin1String("|") || s == QLatin1String("||") || s == QLatin1String("&&") ||
           s == QLatin1String("&");
}

bool shellSonderzeichen(char32_t c) {
    switch (c) {
    case U'$':
    case U'`':
    case U'{':
    case U'}':
    case U'(':
    case U')':
    case U';':
    case U'|':
    case U'&':
    case U'<':
    case U'>':
    case U'\\':
    case U'\'':
    case U'"':
    case U' ':
    case U'\t':
    case U'?':
    case U'#':
        return true;
    default:
        return false;
    }
}

bool pfadZeichen(char32_t c) {
    if (QChar::isLetterOrNumber(c) || QChar::isMark(c))
        return true;
    return c < 0x80 && std::string_view("._~@%+,:*[]/-").find(char(c)) != std::string_view::npos;
}

// The last non-empty "/"-separated component; empty for a word of slashes only.
QString basisName(const QString& wort) {
    const QStringList teile = wort.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return teile.isEmpty() ? QString() : teile.back();
}

bool istZuweisung(const QString& wort) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*="));
    return pattern.match(wort).hasMatch();
}

bool istDeskriptorKopie(const QString& ziel) {
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+-?|-)$"));
    return pattern.match(ziel).hasMatch();
}

const QRegularExpression& heredocMuster() {
    static const QRegularExpression pattern(
        QStringLiteral("\"\\$\\(cat <<'([A-Za-z_][A-Za-z0-9_]*)'\\n(?:(?!\\1\\n)[^\\n]*\\n)*\\1\\n\\)\""));
    return pattern;
}

bool hatZeilenumbruch(const QString& wort) {
    const AgentZeichenfolge z(wort);
    for (qsizetype i = 0; i < z.anzahl(); ++i)
        if (z.zeilenumbruch(i))
            return true;
    return false;
}

} // namespace detail_AgentBefehlSprechform

QString heredocsErsetzen(const QString& befehl) {
    using namespace detail_AgentBefehlSprechform;
    const QRegularExpression& muster = heredocMuster();
    if (!muster.isValid())
        return befehl;
    std::vector<std::pair<qsizetype, qsizetype>> treffer;
    auto it = muster.globalMatch(befehl);
    while (it.hasNext()) {
        const auto m = it.next();
        treffer.emplace_back(m.capturedStart(), m.capturedLength());
    }
    QString out = befehl;
    static const QRegularExpression trenner(QStringLiteral("[;&|\\n(]"));
    for (auto t = treffer.rbegin(); t != treffer.rend(); ++t) {
        const QString davor = befehl.left(t->first);
        const qsizetype letzter = davor.lastIndexOf(trenner);
        const QStringList woerter =
            davor.mid(letzter + 1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (woerter.size() < 3)
            continue;
        const QString& schluss = woerter.back();
        const bool commit = woerter[0] == QLatin1String("git") && woerter[1] == QLatin1String("commit") &&
                            (schluss == QLatin1String("-m") || schluss == QLatin1String("--message"));
        const bool ghText = woerter.size() >= 4 && woerter[0] == QLatin1String("gh") &&
                            (woerter[1] == QLatin1String("pr") || woerter[1] == QLatin1String("issue")) &&
                            (woerter[2] == QLatin1String("create") || woerter[2] == QLatin1String("edit") ||
                             woerter[2] == QLatin1String("comment")) &&
                            (schluss == QLatin1String("-b") || schluss == QLatin1String("--body"));
        if (commit || ghText)
            out.replace(t->first, t->second, QStringLiteral(" Text "));
    }
    return out;
}

QList<Stueck> zerlegen(const QString& befehl) {
    const AgentZeichenfolge z(befehl);
    const qsizetype n = z.anzahl();
    QList<Stueck> out;
    out.reserve(n / 4 + 1);
    QString wort;
    bool begonnen = false;
    std::optional<QString> umleitung;
    enum class Quote { keins, einfach, doppelt } quote = Quote::keins;

    const auto wortEnde = [&] {
        if (!begonnen)
            return;
        if (umleitung) {
            if (wort != QLatin1String("/dev/null"))
                out.append(StueckUmleitung{*umleitung, wort});
            umleitung.reset();
        } else {
            out.append(StueckWort{wort});
        }
        wort.clear();
        begonnen = false;
    };
    const auto ist = [&](qsizetype i, char c) { return i < n && z.ist(i, QLatin1Char(c)); };

    qsizetype i = 0;
    while (i < n) {
        const QStringView c = z.zeichen(i);
        if (quote == Quote::einfach) {
            if (ist(i, '\''))
                quote = Quote::keins;
            else
                wort.append(c);
            ++i;
            continue;
        }
        if (ist(i, '\\')) {
            if (i + 1 >= n)
                break;
            const QStringView e = z.zeichen(i + 1);
            const bool zeilenende = ist(i + 1, '\n');
            if (quote == Quote::doppelt && !ist(i + 1, '$') && !ist(i + 1, '`') && !ist(i + 1, '"') &&
                !ist(i + 1, '\\') && !zeilenende)
                wort.append(QLatin1Char('\\'));
            if (!zeilenende) {
                wort.append(e);
                begonnen = true;
            }
            i += 2;
            continue;
        }
        if (quote == Quote::doppelt) {
            if (ist(i, '"'))
                quote = Quote::keins;
            else
                wort.append(c);
            ++i;
            continue;
        }
        if (ist(i, '\'')) {
            quote = Quote::einfach;
            begonnen = true;
            ++i;
        } else if (ist(i, '"')) {
            quote = Quote::doppelt;
            begonnen = true;
            ++i;
        } else if (ist(i, ' ') || ist(i, '\t')) {
            wortEnde();
            ++i;
        } else if (ist(i, '#') && !begonnen) {
            qsizetype j = i + 1;
            while (j < n && !ist(j, '\n'))
                ++j;
            i = j; // the line feed, or the end
        } else if (ist(i, '\n')) {
            wortEnde();
            out.append(StueckTrenner{QStringLiteral("\n")});
            ++i;
        } else if (ist(i, ';')) {
            wortEnde();
            out.append(StueckTrenner{QStringLiteral(";")});
            i += ist(i + 1, ';') ? 2 : 1;
        } else if (ist(i, '|')) {
            wortEnde();
            if (ist(i + 1, '|')) {
                out.append(StueckTrenner{QStringLiteral("||")});
                i += 2;
            } else {
                out.append(StueckTrenner{QStringLiteral("|")});
                i += ist(i + 1, '&') ? 2 : 1;
            }
        } else if (ist(i, '&')) {
            wortEnde();
            if (ist(i + 1, '&')) {
                out.append(StueckTrenner{QStringLiteral("&&")});
                i += 2;
            } else if (ist(i + 1, '>')) {
                if (ist(i + 2, '>')) {
                    umleitung = QStringLiteral("&>>");
                    i += 3;
                } else {
                    umleitung = QStringLiteral("&>");
                    i += 2;
                }
            } else {
                out.append(StueckTrenner{QStringLiteral("&")});
                ++i;
            }
        } else if (ist(i, '(') || ist(i, ')')) {
            wortEnde();
            out.append(StueckTrenner{c.toString()});
            ++i;
        } else if (ist(i, '>') || ist(i, '<')) {
            QString praefix;
            bool ziffern = begonnen && !wort.isEmpty();
            for (QChar d : wort)
                ziffern = ziffern && d >= QLatin1Char('0') && d <= QLatin1Char('9');
            if (ziffern && !umleitung) {
                praefix = wort;
                wort.clear();
                begonnen = false;
            } else {
                wortEnde();
            }
            QString op = praefix + c.toString();
            ++i;
            if (ist(i, '>') || ist(i, '|')) {
                op += z.zeichen(i).toString();
                ++i;
            }
            if (ist(i, '&')) {
                op += QLatin1Char('&');
                ++i;
            }
            umleitung = op;
        } else {
            wort.append(c);
            begonnen = true;
            ++i;
        }
    }
    wortEnde();
    return out;
}

BefehlsArt befehlsArt(const QStringList& woerter) {
    using namespace detail_AgentBefehlSprechform;
    for (const QString& w : woerter)
        if (interpreterBefehle().contains(w) || interpreterBefehle().contains(basisName(w)))
            return BefehlsArt::interpreter;
    for (const QString& w : woerter) {
        if (istZuweisung(w) || w.startsWith(QLatin1Char('-')) || vorsatzBefehle().contains(basisName(w)))
            continue;
        const bool systemOrdner =
            w.startsWith(QLatin1String("/bin/")) || w.startsWith(QLatin1String("/usr/bin/"));
        if (dateiBefehle().contains(w) || (systemOrdner && dateiBefehle().contains(basisName(w))))
            return BefehlsArt::dateibefehl;
        return BefehlsArt::sonstig;
    }
    return BefehlsArt::sonstig;
}

bool abschnittSprechform(QList<Stueck>& abschnitt, QStringList& ausgabe) {
    QStringList woerter;
    for (const Stueck& s : abschnitt)
        if (const auto* w = std::get_if<StueckWort>(&s))
            woerter.append(w->text);
    const BefehlsArt art = befehlsArt(woerter);
    const QList<Stueck> stuecke = std::exchange(abschnitt, {});
    for (const Stueck& s : stuecke) {
        if (const auto* w = std::get_if<StueckWort>(&s)) {
            if (w->text.isEmpty()) {
                ausgabe.append(QStringLiteral("''"));
                continue;
            }
            const auto form = wortSprechform(w->text, art);
            if (!form)
                return false;
            ausgabe.append(*form);
        } else if (const auto* u = std::get_if<StueckUmleitung>(&s)) {
            if (u->ziel == QLatin1String("/dev/null") ||
                (u->operatorText.endsWith(QLatin1Char('&')) &&
                 detail_AgentBefehlSprechform::istDeskriptorKopie(u->ziel)))
                continue;
            const auto form = wortSprechform(u->ziel, art);
            if (!form)
                return false;
            ausgabe.append(u->operatorText + QLatin1Char(' ') + *form);
        }
    }
    return true;
}

std::optional<QString> befehlSprechform(const QString& befehl) {
    using detail_AgentBefehlSprechform::verkettung;
    const QString text = heredocsErsetzen(befehl);
    for (const char* verboten : {"$(", "`", "<(", ">(", "<<"})
        if (text.contains(QLatin1String(verboten)))
            return std::nullopt;
    QList<Stueck> abschnitt;
    QStringList ausgabe;
    // The spoken words all stay in the line, so once their characters alone pass the limit, the
    // line cannot be spoken and the rest of the command need not be looked at.
    qsizetype mindestLaenge = 0;
    const auto zuLang = [&](qsizetype vorher) {
        for (qsizetype k = vorher; k < ausgabe.size(); ++k)
            mindestLaenge += agentZeichenAnzahl(ausgabe[k]);
        return mindestLaenge > 160;
    };
    for (const Stueck& s : zerlegen(text)) {
        const auto* t = std::get_if<StueckTrenner>(&s);
        if (!t) {
            abschnitt.append(s);
            continue;
        }
        const qsizetype vorher = ausgabe.size();
        if (!abschnittSprechform(abschnitt, ausgabe) || zuLang(vorher))
            return std::nullopt;
        if (t->text == QLatin1String("\n") || t->text == QLatin1String(";")) {
            if (!ausgabe.isEmpty() && !ausgabe.back().endsWith(QLatin1Char(';')) &&
                !verkettung(ausgabe.back()))
                ausgabe.back().append(QLatin1Char(';'));
        } else if (verkettung(t->text)) {
            ausgabe.append(t->text);
        }
    }
    if (!abschnittSprechform(abschnitt, ausgabe))
        return std::nullopt;
    while (!ausgabe.isEmpty() && verkettung(ausgabe.back()))
        ausgabe.removeLast();
    if (!ausgabe.isEmpty() && ausgabe.back().endsWith(QLatin1Char(';')))
        ausgabe.back().chop(1);
    const QString zeile = ausgabe.join(QLatin1Char(' '));
    const qsizetype laenge = AgentZeichenfolge(zeile).anzahl();
    if (laenge == 0 || laenge > 160)
        return std::nullopt;
    return zeile;
}

std::optional<QString> wortSprechform(const QString& wort, BefehlsArt art) {
    using namespace detail_AgentBefehlSprechform;
    if (hatZeilenumbruch(wort))
        return std::nullopt;
    std::optional<QString> form;
    const bool adresse =
        wort.startsWith(QLatin1String("http://")) || wort.startsWith(QLatin1String("https://"));
    bool sonderzeichen = false;
    for (char32_t c : wort.toUcs4())
        sonderzeichen = sonderzeichen || shellSonderzeichen(c);
    if (art != BefehlsArt::interpreter && adresse && !sonderzeichen) {
        form = urlSprechform(wort);
        if (!form)
            return std::nullopt;
    } else if (istPfadartig(wort, art)) {
        form = pfadSprechform(wort).value_or(wort);
    } else {
        form = agentZeichen::bereinigt(wort);
    }
    if (AgentZeichenfolge(*form).anzahl() > 60)
        return std::nullopt;
    return form;
}

bool istPfadartig(const QString& eingabe, BefehlsArt art) {
    using detail_AgentBefehlSprechform::pfadZeichen;
    if (art != BefehlsArt::dateibefehl)
        return false;
    QString wort = eingabe;
    if (wort.startsWith(QLatin1String("${HOME}/")))
        wort = QStringLiteral("~/") + wort.mid(8);
    else if (wort.startsWith(QLatin1String("$HOME/")))
        wort = QStringLiteral("~/") + wort.mid(6);
    if (!wort.contains(QLatin1Char('/')))
        return false;
    const QList<uint> skalare = wort.toUcs4();
    const char32_t erstes = skalare.front();
    if (!QChar::isLetterOrNumber(erstes) && erstes != U'/' && erstes != U'~' && erstes != U'.')
        return false;
    const bool mitBlank = wort.contains(QLatin1Char(' '));
    for (char32_t c : skalare)
        if (!pfadZeichen(c) && !(mitBlank && c == U' '))
            return false;
    if (!mitBlank)
        return true;
    const bool pfadAnfang = wort.startsWith(QLatin1Char('/')) || wort.startsWith(QLatin1String("~/")) ||
                            wort.startsWith(QLatin1String("./")) || wort.startsWith(QLatin1String("../"));
    if (!pfadAnfang)
        return false;
    const QStringList teile = wort.split(QLatin1Char(' '));
    for (qsizetype k = 1; k < teile.size(); ++k) {
        const QString& teil = teile[k];
        if (teil.startsWith(QLatin1Char('-')) || teil.startsWith(QLatin1Char('/')) ||
            teil.startsWith(QLatin1Char('~')))
            return false;
    }
    return true;
}

std::optional<QString> pfadSprechform(const QString& pfad) {
    if (pfad.split(QLatin1Char('/'), Qt::SkipEmptyParts).size() > 2)
        return pfadName(pfad);
    return agentZeichen::bereinigt(pfad);
}

std::optional<QString> pfadName(const QString& pfad) {
    const QString teil = detail_AgentBefehlSprechform::basisName(pfad);
    if (teil.isEmpty())
        return std::nullopt;
    const QString name = agentZeichen::bereinigt(teil);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> urlSprechform(const QString& adresse) {
    const QUrl url(adresse, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString letzter = detail_AgentBefehlSprechform::basisName(url.path(QUrl::FullyDecoded));
    const QString suffix = letzter.isEmpty() ? QString() : QLatin1Char('/') + letzter;
    return agentZeichen::bereinigt(url.host() + suffix);
}

} // namespace zv::AgentFreigabe
