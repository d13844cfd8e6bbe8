// The panel card, the speakable parts and the spoken question of a permission request, and the
// spoken answers to it.

#include "agent/AgentFreigabe.h"

#include "agent/AgentKommandowort.h"
#include "agent/AgentSprache.h"
#include "agent/AgentText.h"
#include "agent/AgentZeichen.h"
#include "agent/wire/AgentJson.h"

#include <QHash>
#include <QLocale>

#include <nlohmann/json.hpp>

namespace zv::AgentFreigabe {

namespace detail_AgentFreigabe {

using Json = nlohmann::json;

QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// A non-empty string value.
std::optional<QString> nichtLeer(const Json& objekt, const char* schluessel) {
    const auto it = objekt.find(schluessel);
    if (it == objekt.end() || !it->is_string())
        return std::nullopt;
    QString wert = text(*it);
    if (wert.isEmpty())
        return std::nullopt;
    return wert;
}

QStringList gekuerzteSchluessel(const Json& objekt) {
    const auto it = objekt.find("_gekuerzt");
    if (it == objekt.end() || !it->is_array())
        return {};
    QStringList out;
    for (const Json& e : *it) {
        if (!e.is_string())
            return {};
        out.append(text(e));
    }
    return out;
}

bool istDateiWerkzeug(const QString& werkzeug) {
    return werkzeug == QLatin1String("Edit") || werkzeug == QLatin1String("MultiEdit") ||
           werkzeug == QLatin1String("Write") || werkzeug == QLatin1String("NotebookEdit") ||
           werkzeug == QLatin1String("Read");
}

std::optional<QString> zahlText(const Json& wert) {
    if (wert.is_boolean())
        return wert.get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    if (wert.is_number_unsigned())
        return QString::number(wert.get<std::uint64_t>());
    if (wert.is_number_integer())
        return QString::number(wert.get<std::int64_t>());
    if (wert.is_number_float())
        return QString::number(wert.get<double>(), 'g', QLocale::FloatingPointShortest);
    return std::nullopt;
}

bool hatZeilenumbruch(const QString& text) {
    const AgentZeichenfolge z(text);
    for (qsizetype i = 0; i < z.anzahl(); ++i)
        if (z.zeilenumbruch(i))
            return true;
    return false;
}

} // namespace detail_AgentFreigabe

QString eingabeBeschreibung(const nlohmann::json& objekt) {
    using detail_AgentFreigabe::nichtLeer;
    if (auto befehl = nichtLeer(objekt, "command"))
        return *befehl;
    if (auto beschreibung = nichtLeer(objekt, "description"))
        return *beschreibung;
    QStringList zeilen;
    for (const char* schluessel : {"file_path", "path", "url", "pattern", "query", "prompt", "old_string"}) {
        if (zeilen.size() == 3)
            break;
        if (auto wert = nichtLeer(objekt, schluessel))
            zeilen.append(QLatin1String(schluessel) + QStringLiteral(": ") + *wert);
    }
    return zeilen.join(QLatin1Char('\n'));
}

ToolInput::ToolInput(std::optional<QString> eingabe) : text(std::move(eingabe)) {
    if (!text)
        return;
    const QByteArray bytes = text->toUtf8();
    auto json = wire::parseAgentJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (json && json->is_object())
        object = std::make_shared<const nlohmann::json>(std::move(*json));
}

QString panelText(const QString& werkzeug, const ToolInput& eingabe) {
    QString kopf;
    if (!werkzeug.isEmpty())
        if (auto absatz = agentErsterAbsatz(agentTextBereinigen(werkzeug)))
            kopf = agentKuerzen(*absatz, 80);
    QString beschreibung;
    if (eingabe.object)
        beschreibung = eingabeBeschreibung(*eingabe.object);
    else if (eingabe.text)
        beschreibung = *eingabe.text;
    beschreibung = agentMehrzeiligBereinigen(beschreibung, 2000 - agentZeichenAnzahl(kopf) - 1);
    if (beschreibung.isEmpty())
        return kopf;
    return kopf + QLatin1Char('\n') + beschreibung;
}

std::optional<QString> textWert(const nlohmann::json& objekt, const QString& schluessel) {
    const auto it = objekt.find(schluessel.toStdString());
    if (it == objekt.end() || !it->is_string())
        return std::nullopt;
    QString wert = detail_AgentFreigabe::text(*it);
    if (wert.trimmed().isEmpty())
        return std::nullopt;
    return wert;
}

std::optional<QString> eingabeSprechform(const nlohmann::json& objekt) {
    using namespace detail_AgentFreigabe;
    QStringList eintraege;
    // The object keeps its keys sorted.
    for (auto it = objekt.begin(); it != objekt.end(); ++it) {
        const QString schluessel = QString::fromStdString(it.key());
        if (schluessel == QLatin1String("description"))
            continue;
        QString roh;
        if (it->is_string())
            roh = text(*it);
        else if (auto zahl = zahlText(*it))
            roh = *zahl;
        else
            return std::nullopt;
        if (hatZeilenumbruch(roh))
            return std::nullopt;
        const QString wert = agentZeichen::bereinigt(roh);
        if (agentZeichenAnzahl(wert) > 60)
            return std::nullopt;
        QString label = schluessel;
        label.replace(QLatin1Char('_'), QLatin1Char(' '));
        eintraege.append(wert.isEmpty() ? label : label + QLatin1Char(' ') + wert);
    }
    const QString zeile = eintraege.join(QStringLiteral(", "));
    if (agentZeichenAnzahl(zeile) > 160)
        return std::nullopt;
    return zeile;
}

std::optional<AgentFreigabeSprechteile> sprechteile(const QString& werkzeug, const ToolInput& eingabe) {
    using namespace detail_AgentFreigabe;
    const std::shared_ptr<const Json>& objekt = eingabe.object;
    if (!objekt)
        return std::nullopt;
    const QStringList gekuerzt = gekuerzteSchluessel(*objekt);
    if (gekuerzt.contains(QStringLiteral("*")))
        return std::nullopt;
    AgentFreigabeSprechteile teile;
    if (auto beschreibung = textWert(*objekt, QStringLiteral("description"))) {
        const QString kurz = agentKurztext(*beschreibung, 160);
        if (!kurz.isEmpty())
            teile.beschreibung = kurz;
    }
    if (werkzeug == QLatin1String("Bash") || objekt->contains("command") ||
        gekuerzt.contains(QStringLiteral("command"))) {
        if (gekuerzt.contains(QStringLiteral("command")))
            return std::nullopt;
        const auto befehl = textWert(*objekt, QStringLiteral("command"));
        if (!befehl)
            return std::nullopt;
        teile.befehl = befehlSprechform(*befehl);
        if (!teile.befehl)
            return std::nullopt;
        return teile;
    }
    if (istDateiWerkzeug(werkzeug)) {
        auto pfad = textWert(*objekt, QStringLiteral("file_path"));
        if (!pfad)
            pfad = textWert(*objekt, QStringLiteral("notebook_path"));
        if (!pfad)
            return std::nullopt;
        teile.ziel = pfadName(*pfad);
        if (!teile.ziel)
            return std::nullopt;
        return teile;
    }
    if (werkzeug == QLatin1String("WebFetch")) {
        const auto url = textWert(*objekt, QStringLiteral("url"));
        if (!url)
            return std::nullopt;
        teile.ziel = urlSprechform(*url);
        if (!teile.ziel)
            return std::nullopt;
        return teile;
    }
    if (werkzeug == QLatin1String("WebSearch")) {
        const auto anfrage = textWert(*objekt, QStringLiteral("query"));
        if (!anfrage)
            return std::nullopt;
        const QString kurz = agentKurztext(*anfrage, 80);
        if (!kurz.isEmpty())
            teile.ziel = kurz;
        return teile;
    }
    if ((werkzeug == QLatin1String("Task") || werkzeug == QLatin1String("Agent")) && teile.beschreibung)
        return teile;
    if (!gekuerzt.isEmpty())
        return std::nullopt;
    teile.ziel = eingabeSprechform(*objekt);
    if (!teile.ziel)
        return std::nullopt;
    return teile;
}

QString sprechtext(const AgentInboxItem& item, const std::optional<QString>& name,
                   const std::optional<QString>& sprache) {
    const AgentSprachBundle bundle = agentSprachBundle(sprache);
    const qsizetype umbruch = item.essence.indexOf(QLatin1Char('\n'));
    const QString werkzeugZeile = umbruch < 0 ? item.essence : item.essence.left(umbruch);
    const QString rest = umbruch < 0 ? QString() : item.essence.mid(umbruch + 1);
    AgentFreigabeSprechteile teile;
    if (item.freigabeSprechteile)
        teile = *item.freigabeSprechteile;
    else
        teile.befehl = befehlSprechform(rest);

    const QString roherName = name.value_or(item.anzeigeTitel());
    const AgentZeichenfolge z(roherName);
    const auto blank = [&z](qsizetype i) { return z.leerraum(i) && !z.zeilenumbruch(i); };
    qsizetype von = 0;
    qsizetype bis = z.anzahl();
    while (von < bis && blank(von))
        ++von;
    while (bis > von && blank(bis - 1))
        --bis;
    const QString sprecher = z.teil(von, bis);

    QString gegenstand;
    if (teile.beschreibung) {
        gegenstand = *teile.beschreibung;
        while (gegenstand.endsWith(QLatin1Char('.')))
            gegenstand.chop(1);
    } else {
        gegenstand = werkzeugZeile;
        if (werkzeugZeile.startsWith(QLatin1String("mcp__"))) {
            QString letzter = werkzeugZeile.split(QStringLiteral("__")).back();
            if (!letzter.isEmpty())
                gegenstand = letzter.replace(QLatin1Char('_'), QLatin1Char(' '));
        }
    }

    QStringList saetze;
    saetze.append(sprecher + QLatin1Char('.'));
    saetze.append(bundle.text(QStringLiteral("Freigabe: %1."), gegenstand));
    if (teile.befehl && !teile.befehl->isEmpty())
        saetze.append(bundle.text(QStringLiteral("Befehl: %1."), *teile.befehl));
    if (teile.ziel && !teile.ziel->isEmpty()) {
        const QChar letztes = teile.ziel->back();
        const bool endet =
            letztes == QLatin1Char('.') || letztes == QLatin1Char('!') || letztes == QLatin1Char('?');
        saetze.append(endet ? *teile.ziel : *teile.ziel + QLatin1Char('.'));
    }
    saetze.append(bundle.text(QStringLiteral("Erlauben?")));
    return saetze.join(QLatin1Char(' '));
}

std::optional<Wort> wort(const QString& aeusserung) {
    static const QHash<QString, Wort> woerter = {{QStringLiteral("erlauben"), Wort::erlauben},
                                                 {QStringLiteral("allow"), Wort::erlauben},
                                                 {QStringLiteral("ablehnen"), Wort::ablehnen},
                                                 {QStringLiteral("deny"), Wort::ablehnen},
                                                 {QStringLiteral("reject"), Wort::ablehnen}};
    const auto it = woerter.constFind(agentSprechNormalform(aeusserung));
    if (it == woerter.constEnd())
        return std::nullopt;
    return *it;
}

QList<AgentAuswahl> auswahl() {
    const AgentSprachBundle bundle = agentSprachBundle(std::nullopt);
    return {{QStringLiteral("allow"), bundle.text(QStringLiteral("Erlauben"))},
            {QStringLiteral("deny"), bundle.text(QStringLiteral("Ablehnen"))}};
}

bool istOffen(const AgentInboxItem& item) {
    return item.eventKind == AgentEventKind::permission && item.requestState == AgentRequestState::open;
}

} // namespace zv::AgentFreigabe
