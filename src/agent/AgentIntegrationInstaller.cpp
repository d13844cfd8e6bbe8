#include "agent/AgentIntegrationInstaller.h"

#include "agent/AgentIntegrationFiles.h"
#include "agent/AgentLog.h"
#include "agent/AgentPluginPayload.h"
#include "foundation/AtomicFile.h"
#include "foundation/Json.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

#include <sys/stat.h>

namespace zv {

namespace detail_AgentIntegrationInstaller {

constexpr const char* kEinrichtenFehler =
    QT_TRANSLATE_NOOP("AgentIntegration", "Die Integration konnte nicht eingerichtet werden.");
constexpr const char* kKollision = QT_TRANSLATE_NOOP(
    "AgentIntegration", "In Claude Code ist bereits ein anderer Eintrag unter unserem Namen "
                        "registriert. Es wurde nichts verändert.");
constexpr const char* kNichtPruefbar = QT_TRANSLATE_NOOP(
    "AgentIntegration",
    "Der Stand der Claude-Code-Erweiterungen ließ sich nicht prüfen. Bitte erneut versuchen.");
constexpr const char* kAbgelehnt =
    QT_TRANSLATE_NOOP("AgentIntegration", "Claude Code hat die Integration abgelehnt.");
constexpr const char* kZustandFehler =
    QT_TRANSLATE_NOOP("AgentIntegration",
                      "Der Zustand der Integration konnte nicht gespeichert werden. Bitte erneut versuchen.");
constexpr const char* kEntfernenOhneClaude = QT_TRANSLATE_NOOP(
    "AgentIntegration",
    "Claude Code wurde nicht gefunden – die Integration bleibt für einen zweiten Versuch bestehen.");
constexpr const char* kEntfernenFehler = QT_TRANSLATE_NOOP(
    "AgentIntegration", "Die Integration konnte nicht vollständig entfernt werden. Bitte erneut versuchen.");
constexpr const char* kNichtGefunden =
    QT_TRANSLATE_NOOP("AgentIntegration", "Claude Code wurde auf diesem Computer nicht gefunden.");

constexpr std::size_t kGesammelt = 20;

// Arguments from fixed words (built outside co_await expressions: QStringLiteral is a lambda).
QStringList befehl(std::initializer_list<const char*> worte, const QStringList& dazu = {}) {
    QStringList out;
    for (const char* w : worte)
        out << QString::fromLatin1(w);
    return out + dazu;
}

std::function<AgentKommandoErgebnis()> lauf(AgentLaufUmgebung umgebung, QString programm,
                                            QStringList argumente, Duration zeitlimit) {
    return [umgebung = std::move(umgebung), programm = std::move(programm), argumente = std::move(argumente),
            zeitlimit] {
        return agentProzessLauf(umgebung, programm, argumente, zeitlimit, codexUmgebung(programm));
    };
}

// Whether a listed text names the payload root: it holds the root's path, or it is a file URL
// whose path does.
bool nenntWurzel(const QString& text, const QString& wurzel) {
    if (text.contains(wurzel))
        return true;
    if (!text.startsWith(QLatin1String("file:")))
        return false;
    const QUrl url(text);
    return url.isValid() && url.isLocalFile() && url.toLocalFile().contains(wurzel);
}

bool lokalerPfad(const QString& text) {
    return text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("file:/"));
}

} // namespace detail_AgentIntegrationInstaller

QStringList AgentIntegrationInstaller::standardOrte(const QString& home) {
    return {QStringLiteral("/usr/local/bin/claude"), home + QStringLiteral("/.local/bin/claude"),
            QStringLiteral("/opt/homebrew/bin/claude"), QStringLiteral("/usr/bin/claude")};
}

AgentIntegrationInstaller::AgentIntegrationInstaller(Config config) : config_(std::move(config)) {
    if (const auto zustand = zustandLesen())
        status_ = zustand->aktiviert ? Status::installiert() : Status::deaktiviert();
}

AgentIntegrationInstaller::~AgentIntegrationInstaller() = default;

void AgentIntegrationInstaller::setStatus(const Status& status) {
    // Observers hear every assignment.
    status_ = status;
    Q_EMIT statusChanged();
}

void AgentIntegrationInstaller::fehler(AgentSetupFailure grund, const char* meldung) {
    fehlergrund_ = grund;
    setStatus(Status::fehler(QCoreApplication::translate("AgentIntegration", meldung)));
}

QString AgentIntegrationInstaller::pfad(const char* name) const {
    return config_.verzeichnis.value_or(QString()) + QLatin1Char('/') + QLatin1String(name);
}

QString AgentIntegrationInstaller::pluginReferenz() const {
    return AgentPluginPayload::pluginName() + QLatin1Char('@') + AgentPluginPayload::marketplaceName();
}

std::optional<AgentIntegrationInstaller::Zustand> AgentIntegrationInstaller::zustandLesen() const {
    if (!config_.verzeichnis)
        return std::nullopt;
    const QString datei = pfad("integration.json");
    if (!wire::agentDateiPruefen(agentNativ(datei)))
        return std::nullopt;
    const auto bytes = readRegularFile(datei, 1 << 20);
    if (!bytes)
        return std::nullopt;
    const auto objekt = json::parseObject(*bytes);
    if (!objekt)
        return std::nullopt;
    const auto version = json::integer(*objekt, u"payloadVersion");
    const auto aktiviert = json::boolean(*objekt, u"aktiviert");
    if (!version || !aktiviert)
        return std::nullopt;
    return Zustand{*version, *aktiviert};
}

bool AgentIntegrationInstaller::zustandSchreiben(qint64 payloadVersion, bool aktiviert) {
    if (!config_.verzeichnis)
        return false;
    const QByteArray bytes = json::compact(QJsonObject{{QStringLiteral("payloadVersion"), payloadVersion},
                                                       {QStringLiteral("aktiviert"), aktiviert}});
    if (!wire::agentVerzeichnisHaerten(agentNativ(*config_.verzeichnis)))
        return false;
    const QString datei = pfad("integration.json");
    if (!agentDateiAtomarSchreiben(datei, QStringLiteral("integration.json.tmp-"), bytes, 0600))
        return false;
    return wire::agentDateiPruefen(agentNativ(datei), 0600).has_value();
}

bool AgentIntegrationInstaller::pluginOrdnerVorhanden() const {
    if (!config_.verzeichnis)
        return false;
    struct stat st {};
    return ::lstat(agentNativ(pfad("plugin")).c_str(), &st) == 0;
}

std::optional<QString> AgentIntegrationInstaller::claudeFinden() const {
    const ProcessSpawner* spawner = config_.lauf.spawner.get();
    if (!spawner)
        return std::nullopt;
    if (config_.claudeOverride)
        return agentProgrammFinden(*spawner, {*config_.claudeOverride});
    return agentProgrammFinden(*spawner, config_.claudeOrte);
}

bool AgentIntegrationInstaller::claudeFehlt() const {
    if (config_.kommandoLaeufer)
        return false;
    return !claudeFinden().has_value();
}

Task<std::optional<AgentKommandoErgebnis>>
AgentIntegrationInstaller::kommandoAusfuehren(QStringList argumente, bool meldeFehler) {
    using namespace detail_AgentIntegrationInstaller;
    gesammelteKommandos_.push_back(argumente);
    if (gesammelteKommandos_.size() > kGesammelt)
        gesammelteKommandos_.erase(gesammelteKommandos_.begin(),
                                   gesammelteKommandos_.end() - std::ptrdiff_t(kGesammelt));
    AgentKommandoErgebnis ergebnis;
    if (config_.kommandoLaeufer) {
        ergebnis = config_.kommandoLaeufer->ausfuehren(argumente);
    } else {
        const std::optional<QString> programm = claudeFinden();
        if (!programm) {
            ++zaehler_.claudeNichtGefunden;
            qCWarning(lcAgentIntegration) << "Agent-Integration: Claude-Code-CLI nicht gefunden.";
            if (meldeFehler)
                fehler(AgentSetupFailure::cliMissing, kNichtGefunden);
            co_return std::nullopt;
        }
        std::function<AgentKommandoErgebnis()> job =
            lauf(config_.lauf, *programm, argumente, config_.zeitlimit);
        std::optional<AgentKommandoErgebnis> gelaufen = co_await zv::onQueue(config_.queue, std::move(job));
        if (gelaufen)
            ergebnis = std::move(*gelaufen);
    }
    if (ergebnis.exitCode != 0) {
        ++zaehler_.kommandoFehler;
        qCWarning(lcAgentIntegration).noquote()
            << QStringLiteral("Agent-Integration: Plugin-Kommando fehlgeschlagen (Code %1).")
                   .arg(ergebnis.exitCode);
        if (meldeFehler)
            fehler(AgentSetupFailure::commandFailed, kAbgelehnt);
    }
    co_return ergebnis;
}

Task<bool> AgentIntegrationInstaller::kommandosAusfuehren(std::vector<QStringList> liste, bool meldeFehler) {
    for (const QStringList& argumente : liste) {
        std::optional<AgentKommandoErgebnis> r = co_await kommandoAusfuehren(argumente, meldeFehler);
        if (!r || r->exitCode != 0)
            co_return false;
    }
    co_return true;
}

Task<void> AgentIntegrationInstaller::zuruecknehmen(std::vector<QStringList> liste) {
    for (auto it = liste.rbegin(); it != liste.rend(); ++it) {
        std::optional<AgentKommandoErgebnis> r = co_await kommandoAusfuehren(*it, false);
        (void)r;
        ++zaehler_.rollbackSchritte;
    }
    if (!liste.empty())
        qCWarning(lcAgentIntegration).noquote()
            << QStringLiteral("Agent-Integration: Teilfehler – %1 eigene Schritte zurückgenommen.")
                   .arg(liste.size());
}

std::expected<void, int> AgentIntegrationInstaller::nutzlastEinrichten(const QString& nutzlastWurzel,
                                                                       const QString& helfer) {
    if (!wire::agentVerzeichnisHaerten(agentNativ(*config_.verzeichnis)))
        return std::unexpected(1);
    const auto kopiert = agentHelferKopieren(helfer, *config_.verzeichnis, config_.helferQuelleOverride);
    if (!kopiert)
        return std::unexpected(2);
    if (*kopiert)
        ++zaehler_.binaryKopien;
    if (!wire::agentTokenSichern(agentNativ(pfad("agent.token"))))
        return std::unexpected(3);
    if (!AgentPluginPayload::write(nutzlastWurzel, helfer))
        return std::unexpected(4);
    ++zaehler_.nutzlastSchreibvorgaenge;
    return {};
}

Task<AgentIntegrationInstaller::MarktplatzStand>
AgentIntegrationInstaller::marktplatzStand(QString nutzlastWurzel, bool zustandLesbar) {
    using namespace detail_AgentIntegrationInstaller;
    const QStringList marktplatzListe =
        detail_AgentIntegrationInstaller::befehl({"plugin", "marketplace", "list", "--json"});
    std::optional<AgentKommandoErgebnis> r = co_await kommandoAusfuehren(marktplatzListe, false);
    if (!r || r->exitCode != 0)
        co_return MarktplatzStand::unklar;
    const QString ausgabe = r->ausgabe.trimmed();
    if (ausgabe.isEmpty())
        co_return MarktplatzStand::fehlt;
    const auto eintraege = agentJSONEintraege(ausgabe);
    if (!eintraege)
        co_return MarktplatzStand::unklar;
    const QString name = AgentPluginPayload::marketplaceName();
    bool gefunden = false;
    for (const QJsonObject& eintrag : *eintraege) {
        if (json::string(eintrag, u"name") != name)
            continue;
        gefunden = true;
        const QStringList texte = agentAlleTexte(eintrag);
        if (std::any_of(texte.cbegin(), texte.cend(),
                        [&](const QString& text) { return nenntWurzel(text, nutzlastWurzel); }))
            continue;
        if (std::any_of(texte.cbegin(), texte.cend(), lokalerPfad))
            co_return MarktplatzStand::fremd;
        // A listing that shows no path: ours when everything of our own set-up is still in place.
        if (!zustandLesbar || !AgentPluginPayload::markerReadable(nutzlastWurzel))
            co_return MarktplatzStand::fremd;
    }
    co_return gefunden ? MarktplatzStand::eigen : MarktplatzStand::fehlt;
}

Task<std::optional<bool>> AgentIntegrationInstaller::pluginFehlt() {
    const QStringList pluginListe = detail_AgentIntegrationInstaller::befehl({"plugin", "list", "--json"});
    std::optional<AgentKommandoErgebnis> r = co_await kommandoAusfuehren(pluginListe, false);
    if (!r || r->exitCode != 0)
        co_return std::nullopt;
    const QString ausgabe = r->ausgabe.trimmed();
    if (ausgabe.isEmpty())
        co_return true;
    const auto eintraege = agentJSONEintraege(ausgabe);
    if (!eintraege)
        co_return std::nullopt;
    const QString name = AgentPluginPayload::pluginName();
    const QString referenz = pluginReferenz();
    for (const QJsonObject& eintrag : *eintraege)
        for (const QString& text : agentAlleTexte(eintrag))
            if (text == name || text == referenz || text.startsWith(name + QLatin1Char('@')))
                co_return false;
    co_return true;
}

Task<std::optional<bool>> AgentIntegrationInstaller::pluginAktiv() {
    const QStringList pluginListe = detail_AgentIntegrationInstaller::befehl({"plugin", "list", "--json"});
    std::optional<AgentKommandoErgebnis> r = co_await kommandoAusfuehren(pluginListe, false);
    if (!r || r->exitCode != 0)
        co_return std::nullopt;
    const QString ausgabe = r->ausgabe.trimmed();
    if (ausgabe.isEmpty())
        co_return false;
    const auto eintraege = agentJSONEintraege(ausgabe);
    if (!eintraege)
        co_return std::nullopt;
    for (const QString& gesucht : {pluginReferenz(), AgentPluginPayload::pluginName()}) {
        std::vector<QJsonObject> kandidaten;
        for (const QJsonObject& eintrag : *eintraege)
            if (agentAlleTexte(eintrag).contains(gesucht))
                kandidaten.push_back(eintrag);
        if (kandidaten.size() > 1)
            co_return std::nullopt;
        if (kandidaten.size() == 1)
            co_return json::boolean(kandidaten.front(), u"enabled");
    }
    co_return false;
}

Task<void> AgentIntegrationInstaller::einrichten() {
    using namespace detail_AgentIntegrationInstaller;
    if (!config_.verzeichnis) {
        ++zaehler_.einrichtungsFehler;
        fehler(AgentSetupFailure::fsError, kEinrichtenFehler);
        co_return;
    }
    const QString p = pfad("plugin");
    const QString h = pfad("zelvan-agent");
    const QString m = AgentPluginPayload::marketplaceName();
    const QString r = pluginReferenz();
    const bool zustandLesbar = zustandLesen().has_value();
    const MarktplatzStand markt = co_await marktplatzStand(p, zustandLesbar);
    if (markt == MarktplatzStand::fremd) {
        ++zaehler_.kollisionsAbbrueche;
        qCWarning(lcAgentIntegration)
            << "Agent-Integration: fremder Marktplatz-Eintrag gleichen Namens – nichts verändert.";
        fehler(AgentSetupFailure::collision, kKollision);
        co_return;
    }
    if (markt == MarktplatzStand::unklar) {
        ++zaehler_.kollisionsAbbrueche;
        qCWarning(lcAgentIntegration)
            << "Agent-Integration: Marktplatz-Stand nicht deutbar – fail-closed abgebrochen.";
        standUnklar();
        co_return;
    }
    const std::optional<bool> fehlt = co_await pluginFehlt();
    if (!fehlt) {
        ++zaehler_.kollisionsAbbrueche;
        qCWarning(lcAgentIntegration)
            << "Agent-Integration: Plugin-Stand nicht deutbar – fail-closed abgebrochen.";
        standUnklar();
        co_return;
    }
    if (!nutzlastEinrichten(p, h)) {
        ++zaehler_.einrichtungsFehler;
        qCWarning(lcAgentIntegration) << "Agent-Integration: Einrichtung im Dateisystem gescheitert.";
        fehler(AgentSetupFailure::fsError, kEinrichtenFehler);
        co_return;
    }
    std::vector<QStringList> hinzufuegen{
        detail_AgentIntegrationInstaller::befehl({"plugin", "marketplace", "add"}, {p})};
    const bool hinzugefuegt = co_await kommandosAusfuehren(std::move(hinzufuegen), true);
    if (!hinzugefuegt)
        co_return;
    std::vector<QStringList> rueckbau;
    if (markt != MarktplatzStand::eigen)
        rueckbau.push_back(
            {QStringLiteral("plugin"), QStringLiteral("marketplace"), QStringLiteral("remove"), m});
    if (markt == MarktplatzStand::fehlt || *fehlt) {
        std::vector<QStringList> installieren{detail_AgentIntegrationInstaller::befehl(
            {"plugin", "install"}, {r, QStringLiteral("--scope"), QStringLiteral("user")})};
        const bool installiert = co_await kommandosAusfuehren(std::move(installieren), true);
        if (!installiert) {
            co_await zuruecknehmen(rueckbau);
            co_return;
        }
        rueckbau.push_back({QStringLiteral("plugin"), QStringLiteral("uninstall"), r,
                            QStringLiteral("--scope"), QStringLiteral("user")});
    } else {
        std::vector<QStringList> aktualisieren{
            detail_AgentIntegrationInstaller::befehl({"plugin", "marketplace", "update"}, {m}),
            detail_AgentIntegrationInstaller::befehl({"plugin", "update"},
                                                     {r, QStringLiteral("--scope"), QStringLiteral("user")})};
        const bool aktualisiert = co_await kommandosAusfuehren(std::move(aktualisieren), true);
        if (!aktualisiert) {
            co_await zuruecknehmen(rueckbau);
            co_return;
        }
    }
    const QStringList aktivieren = detail_AgentIntegrationInstaller::befehl({"plugin", "enable"}, {r});
    std::optional<AgentKommandoErgebnis> enable = co_await kommandoAusfuehren(aktivieren, false);
    const bool enableOk = enable && enable->exitCode == 0;
    const std::optional<bool> aktiv = co_await pluginAktiv();
    if (aktiv == true) {
        if (!enableOk)
            qCInfo(lcAgentIntegration)
                << "Agent-Integration: Enable-Exit ≠ 0 durch gemessenen Iststand als Erfolg gewertet.";
        if (zustandSchreiben(AgentPluginPayload::currentPayloadVersion, true)) {
            ++zaehler_.aktivierungen;
            setStatus(Status::installiert());
            qCInfo(lcAgentIntegration).noquote()
                << QStringLiteral("Agent-Integration aktiviert (Aktivierungen: %1).")
                       .arg(zaehler_.aktivierungen);
        } else {
            ++zaehler_.einrichtungsFehler;
            qCWarning(lcAgentIntegration)
                << "Agent-Integration: Zustand nicht schreibbar – eigene Schritte zurückgenommen.";
            co_await zuruecknehmen(rueckbau);
            fehler(AgentSetupFailure::stateUnwritable, kZustandFehler);
        }
        co_return;
    }
    co_await zuruecknehmen(rueckbau);
    fehler(AgentSetupFailure::commandFailed, kAbgelehnt);
}

Task<void> AgentIntegrationInstaller::deaktivieren() {
    using namespace detail_AgentIntegrationInstaller;
    const std::optional<Zustand> zustand = zustandLesen();
    if (!zustand) {
        setStatus(Status::nichtInstalliert());
        co_return;
    }
    if (!zustand->aktiviert) {
        setStatus(Status::deaktiviert());
        co_return;
    }
    const QStringList abschalten =
        detail_AgentIntegrationInstaller::befehl({"plugin", "disable"}, {pluginReferenz()});
    std::optional<AgentKommandoErgebnis> disable = co_await kommandoAusfuehren(abschalten, false);
    const bool disableOk = disable && disable->exitCode == 0;
    const std::optional<bool> aktiv = co_await pluginAktiv();
    if (aktiv != false) {
        fehler(AgentSetupFailure::commandFailed, kAbgelehnt);
        co_return;
    }
    if (!disableOk)
        qCInfo(lcAgentIntegration)
            << "Agent-Integration: Disable-Exit ≠ 0 durch gemessenen Iststand als Erfolg gewertet.";
    if (zustandSchreiben(zustand->payloadVersion, false)) {
        ++zaehler_.deaktivierungen;
        setStatus(Status::deaktiviert());
        qCInfo(lcAgentIntegration).noquote()
            << QStringLiteral("Agent-Integration deaktiviert (Deaktivierungen: %1).")
                   .arg(zaehler_.deaktivierungen);
    } else {
        ++zaehler_.einrichtungsFehler;
        qCWarning(lcAgentIntegration) << "Agent-Integration: Zustand nach dem Deaktivieren nicht schreibbar.";
        fehler(AgentSetupFailure::stateUnwritable, kZustandFehler);
    }
}

void AgentIntegrationInstaller::aufraeumen() {
    if (config_.verzeichnis) {
        AgentPluginPayload::remove(pfad("plugin"));
        agentEintragEntfernen(pfad("integration.json"));
    }
    ++zaehler_.entfernungen;
    setStatus(Status::nichtInstalliert());
    qCInfo(lcAgentIntegration).noquote()
        << QStringLiteral("Agent-Integration entfernt (Entfernungen: %1).").arg(zaehler_.entfernungen);
}

void AgentIntegrationInstaller::startDateifehler() {
    ++zaehler_.einrichtungsFehler;
    qCWarning(lcAgentIntegration) << "Agent-Integration: Start-Abgleich im Dateisystem gescheitert.";
    fehler(AgentSetupFailure::fsError, detail_AgentIntegrationInstaller::kEinrichtenFehler);
}

// The state could not be read. Without the program that is why, and the row says so, as the log
// does; otherwise it asks to try again.
void AgentIntegrationInstaller::standUnklar() {
    using namespace detail_AgentIntegrationInstaller;
    if (claudeFehlt())
        fehler(AgentSetupFailure::cliMissing, kNichtGefunden);
    else
        fehler(AgentSetupFailure::stateUnreadable, kNichtPruefbar);
}

Task<void> AgentIntegrationInstaller::entfernen() {
    using namespace detail_AgentIntegrationInstaller;
    if (claudeFehlt()) {
        if (status_.kind == Status::Kind::nichtInstalliert && !zustandLesen() && !pluginOrdnerVorhanden())
            co_return;
        ++zaehler_.claudeNichtGefunden;
        ++zaehler_.entfernenFehler;
        qCWarning(lcAgentIntegration) << "Agent-Integration: Claude-Code-CLI nicht gefunden – Nutzlast "
                                         "bleibt für einen zweiten Versuch.";
        fehler(AgentSetupFailure::removeIncomplete, kEntfernenOhneClaude);
        co_return;
    }
    if (!config_.verzeichnis) {
        aufraeumen();
        co_return;
    }
    const bool zustandLesbar = zustandLesen().has_value();
    const MarktplatzStand markt = co_await marktplatzStand(pfad("plugin"), zustandLesbar);
    if (markt == MarktplatzStand::fremd) {
        qCWarning(lcAgentIntegration) << "Agent-Integration: fremder Bestand unter unserem Namen – nur der "
                                         "eigene Support-Pfad wird geräumt.";
        aufraeumen();
        co_return;
    }
    if (markt == MarktplatzStand::unklar) {
        ++zaehler_.entfernenFehler;
        qCWarning(lcAgentIntegration)
            << "Agent-Integration: Iststand nicht deutbar – Support-Pfad bleibt für einen zweiten Versuch.";
        fehler(AgentSetupFailure::removeIncomplete, kEntfernenFehler);
        co_return;
    }
    const std::optional<bool> fehlt = co_await pluginFehlt();
    if (!fehlt) {
        ++zaehler_.entfernenFehler;
        qCWarning(lcAgentIntegration) << "Agent-Integration: Plugin-Stand nicht deutbar – Support-Pfad "
                                         "bleibt für einen zweiten Versuch.";
        fehler(AgentSetupFailure::removeIncomplete, kEntfernenFehler);
        co_return;
    }
    bool erfolg = true;
    if (!*fehlt) {
        const QStringList deinstallieren = detail_AgentIntegrationInstaller::befehl(
            {"plugin", "uninstall"}, {pluginReferenz(), QStringLiteral("--scope"), QStringLiteral("user")});
        std::optional<AgentKommandoErgebnis> u = co_await kommandoAusfuehren(deinstallieren, false);
        erfolg = u && u->exitCode == 0;
    }
    if (markt == MarktplatzStand::eigen) {
        const QStringList marktEntfernen = detail_AgentIntegrationInstaller::befehl(
            {"plugin", "marketplace", "remove"}, {AgentPluginPayload::marketplaceName()});
        std::optional<AgentKommandoErgebnis> mr = co_await kommandoAusfuehren(marktEntfernen, false);
        erfolg = erfolg && mr && mr->exitCode == 0;
    }
    if (erfolg) {
        aufraeumen();
        co_return;
    }
    ++zaehler_.entfernenFehler;
    qCWarning(lcAgentIntegration)
        << "Agent-Integration: Entfernen unvollständig – Support-Pfad bleibt für einen zweiten Versuch.";
    fehler(AgentSetupFailure::removeIncomplete, kEntfernenFehler);
}

Task<void> AgentIntegrationInstaller::startAbgleich() {
    using namespace detail_AgentIntegrationInstaller;
    const std::optional<Zustand> zustand = zustandLesen();
    if (!config_.verzeichnis || !zustand)
        co_return;
    const QString p = pfad("plugin");
    const QString h = pfad("zelvan-agent");
    if (!wire::agentVerzeichnisHaerten(agentNativ(*config_.verzeichnis))) {
        startDateifehler();
        co_return;
    }
    const auto kopiert = agentHelferKopieren(h, *config_.verzeichnis, config_.helferQuelleOverride);
    if (!kopiert) {
        startDateifehler();
        co_return;
    }
    if (*kopiert)
        ++zaehler_.binaryKopien;
    const bool aktuell = AgentPluginPayload::isCurrent(p, h);
    if (*kopiert || !aktuell) {
        if (!AgentPluginPayload::write(p, h)) {
            startDateifehler();
            co_return;
        }
        ++zaehler_.nutzlastSchreibvorgaenge;
        // Claude Code's copy follows the payload under the names set-up registered; the listings
        // were checked when it did.
        if (zustand->aktiviert &&
            !(zustand->payloadVersion == AgentPluginPayload::currentPayloadVersion && aktuell)) {
            std::vector<QStringList> aktualisieren{
                detail_AgentIntegrationInstaller::befehl({"plugin", "marketplace", "update"},
                                                         {AgentPluginPayload::marketplaceName()}),
                detail_AgentIntegrationInstaller::befehl(
                    {"plugin", "update"},
                    {pluginReferenz(), QStringLiteral("--scope"), QStringLiteral("user")})};
            const bool aktualisiert = co_await kommandosAusfuehren(std::move(aktualisieren), true);
            if (!aktualisiert)
                co_return;
        }
    }
    if (zustandSchreiben(AgentPluginPayload::currentPayloadVersion, zustand->aktiviert)) {
        setStatus(zustand->aktiviert ? Status::installiert() : Status::deaktiviert());
        co_return;
    }
    ++zaehler_.einrichtungsFehler;
    qCWarning(lcAgentIntegration) << "Agent-Integration: Zustand beim Start-Abgleich nicht schreibbar.";
    fehler(AgentSetupFailure::stateUnwritable, kZustandFehler);
}

} // namespace zv
