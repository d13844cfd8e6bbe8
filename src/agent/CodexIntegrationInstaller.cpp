#include "agent/CodexIntegrationInstaller.h"

#include "agent/AgentIntegrationFiles.h"
#include "agent/AgentLog.h"
#include "foundation/AtomicFile.h"
#include "foundation/Json.h"

#include <QCoreApplication>

namespace zv {

namespace detail_CodexIntegrationInstaller {

constexpr const char* kM1 =
    QT_TRANSLATE_NOOP("CodexIntegration", "Die Integration konnte nicht eingerichtet werden.");
constexpr const char* kM2 =
    QT_TRANSLATE_NOOP("CodexIntegration", "Codex wurde auf diesem Computer nicht gefunden.");
constexpr const char* kM3 = QT_TRANSLATE_NOOP(
    "CodexIntegration",
    "Die Codex-Konfiguration enthält einen unerwarteten ZelvanVoice-Eintrag. Es wurde nichts verändert.");
constexpr const char* kM4 = QT_TRANSLATE_NOOP(
    "CodexIntegration", "Der Stand der Codex-Konfiguration ließ sich nicht prüfen. Bitte erneut versuchen.");
constexpr const char* kM5 = QT_TRANSLATE_NOOP(
    "CodexIntegration", "Codex hat die Integration nicht übernommen. Bitte erneut versuchen.");
constexpr const char* kM6 =
    QT_TRANSLATE_NOOP("CodexIntegration",
                      "Codex hat die Integration noch nicht freigegeben. Bestätige sie in Codex mit /hooks.");
constexpr const char* kM7 =
    QT_TRANSLATE_NOOP("CodexIntegration",
                      "Der Zustand der Integration konnte nicht gespeichert werden. Bitte erneut versuchen.");
constexpr const char* kM8 = QT_TRANSLATE_NOOP(
    "CodexIntegration", "Die Integration konnte nicht vollständig entfernt werden. Bitte erneut versuchen.");
constexpr const char* kM9 = QT_TRANSLATE_NOOP(
    "CodexIntegration", "Die Codex-Konfiguration ist schreibgeschützt und wurde nicht verändert.");

// Arguments from fixed words (built outside co_await expressions: QStringLiteral is a lambda).
QStringList befehl(std::initializer_list<const char*> worte, const QStringList& dazu = {}) {
    QStringList out;
    for (const char* w : worte)
        out << QString::fromLatin1(w);
    return out + dazu;
}

// A path that the block can hold unquoted and that the shell command keeps as one word.
bool helferPfadTauglich(const QString& pfad) {
    for (const QChar c : pfad)
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\') ||
            c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString mitBlock(const QString& rest, const QList<CodexConfigBlock::Freigabe>& freigaben,
                 const QString& helfer) {
    return rest + QStringLiteral("\n\n") + CodexConfigBlock::verwalteterBlock(freigaben, helfer) +
           QLatin1Char('\n');
}

} // namespace detail_CodexIntegrationInstaller

CodexIntegrationInstaller::CodexIntegrationInstaller(Config config, CodexZugang& zugang)
    : config_(std::move(config)), zugang_(zugang), datei_(config_.configPfad, config_.verzeichnis) {
    if (const auto aktiviert = zustandLesen())
        status_ = *aktiviert ? Status::installiert() : Status::deaktiviert();
}

CodexIntegrationInstaller::~CodexIntegrationInstaller() = default;

void CodexIntegrationInstaller::setStatus(const Status& status) {
    status_ = status;
    Q_EMIT statusChanged();
}

void CodexIntegrationInstaller::setFrageToolBereit(bool bereit) {
    if (frageToolBereit_ == bereit)
        return;
    frageToolBereit_ = bereit;
    Q_EMIT frageToolBereitChanged();
}

void CodexIntegrationInstaller::fehler(AgentSetupFailure grund, const char* meldung) {
    fehlergrund_ = grund;
    setStatus(Status::fehler(QCoreApplication::translate("CodexIntegration", meldung)));
}

QString CodexIntegrationInstaller::helferPfad() const {
    return config_.verzeichnis ? *config_.verzeichnis + QStringLiteral("/zelvan-agent") : QString();
}

std::optional<bool> CodexIntegrationInstaller::zustandLesen() const {
    if (!config_.verzeichnis)
        return std::nullopt;
    const QString datei = *config_.verzeichnis + QStringLiteral("/codex-integration.json");
    if (!wire::agentDateiPruefen(agentNativ(datei)))
        return std::nullopt;
    const auto bytes = readRegularFile(datei, 1 << 20);
    if (!bytes)
        return std::nullopt;
    const auto objekt = json::parseObject(*bytes);
    if (!objekt)
        return std::nullopt;
    return json::boolean(*objekt, u"aktiviert");
}

bool CodexIntegrationInstaller::zustandSchreiben(bool aktiviert) {
    if (!config_.verzeichnis || !wire::agentVerzeichnisHaerten(agentNativ(*config_.verzeichnis)))
        return false;
    return agentDateiAtomarSchreiben(*config_.verzeichnis + QStringLiteral("/codex-integration.json"),
                                     QStringLiteral("codex-integration.json.tmp-"),
                                     json::compact(QJsonObject{{QStringLiteral("aktiviert"), aktiviert}}),
                                     0600);
}

bool CodexIntegrationInstaller::Warteschlange::senden(const QString& thread, const QString& nachricht) const {
    if (!lauf.spawner)
        return false;
    return CodexCommandLine::queueSenden(lauf, agentProgrammFinden(*lauf.spawner, orte), thread, nachricht);
}

Task<bool> CodexIntegrationInstaller::queueThreadVerfuegbar() {
    if (!config_.lauf.spawner)
        co_return false;
    std::function<bool()> job = [lauf = config_.lauf, orte = config_.codexOrte] {
        return CodexCommandLine::queueVerfuegbar(lauf, agentProgrammFinden(*lauf.spawner, orte));
    };
    const std::optional<bool> r = co_await zv::onQueue(config_.queue, std::move(job));
    co_return r.value_or(false);
}

bool CodexIntegrationInstaller::alleVertraut(const std::optional<QList<CodexHookBefund>>& befunde) const {
    if (!befunde || !CodexCommandLine::befundAnzahlGueltig(befunde->size()))
        return false;
    for (const CodexHookBefund& b : *befunde)
        if (!b.trusted || !b.enabled)
            return false;
    return true;
}

Task<std::optional<AgentKommandoErgebnis>> CodexIntegrationInstaller::codexKommando(QStringList argumente) {
    if (!zugang_.vorhanden()) {
        ++zaehler_.codexNichtGefunden;
        co_return std::nullopt;
    }
    std::optional<AgentKommandoErgebnis> r = co_await zugang_.kommando(std::move(argumente));
    co_return r;
}

Task<std::optional<QList<QJsonObject>>> CodexIntegrationInstaller::mcpListe() {
    const QStringList listen = detail_CodexIntegrationInstaller::befehl({"mcp", "list", "--json"});
    std::optional<AgentKommandoErgebnis> r = co_await codexKommando(listen);
    if (!r)
        co_return std::nullopt;
    co_return CodexCommandLine::mcpListeAuswerten(*r);
}

Task<CodexIntegrationInstaller::McpStand> CodexIntegrationInstaller::mcpSicherstellen(QString helfer) {
    std::optional<QList<QJsonObject>> liste = co_await mcpListe();
    if (!liste)
        co_return McpStand::fehler;
    for (const QJsonObject& eintrag : *liste) {
        if (json::string(eintrag, u"name") != CodexCommandLine::mcpName())
            continue;
        if (CodexCommandLine::mcpEintragPasst(eintrag, helfer))
            co_return McpStand::ok;
        ++zaehler_.fremdeMarkerAbbrueche;
        co_return McpStand::fremd;
    }
    const QStringList hinzufuegen = detail_CodexIntegrationInstaller::befehl(
        {"mcp", "add"}, {CodexCommandLine::mcpName(), QStringLiteral("--"), helfer, QStringLiteral("mcp"),
                         QStringLiteral("codex")});
    std::optional<AgentKommandoErgebnis> add = co_await codexKommando(hinzufuegen);
    if (!add || add->exitCode != 0)
        co_return McpStand::fehler;
    const bool registriert = co_await mcpRegistriert(helfer);
    co_return registriert ? McpStand::ok : McpStand::fehler;
}

Task<bool> CodexIntegrationInstaller::mcpRegistriert(QString helfer) {
    std::optional<QList<QJsonObject>> liste = co_await mcpListe();
    if (!liste)
        co_return false;
    for (const QJsonObject& eintrag : *liste)
        if (CodexCommandLine::mcpEintragPasst(eintrag, helfer))
            co_return true;
    co_return false;
}

Task<bool> CodexIntegrationInstaller::mcpEntfernen() {
    if (!config_.verzeichnis)
        co_return false;
    const QString helfer = helferPfad();
    std::optional<QList<QJsonObject>> liste = co_await mcpListe();
    if (!liste)
        co_return false;
    const QString name = CodexCommandLine::mcpName();
    bool vorhanden = false;
    for (const QJsonObject& eintrag : *liste) {
        if (json::string(eintrag, u"name") != name)
            continue;
        if (!CodexCommandLine::mcpEintragPasst(eintrag, helfer)) {
            // Someone else's entry under our name stays.
            ++zaehler_.fremdeMarkerAbbrueche;
            co_return true;
        }
        vorhanden = true;
        break;
    }
    if (!vorhanden)
        co_return true;
    const QStringList entfernenBefehl = detail_CodexIntegrationInstaller::befehl({"mcp", "remove"}, {name});
    std::optional<AgentKommandoErgebnis> weg = co_await codexKommando(entfernenBefehl);
    (void)weg;
    std::optional<QList<QJsonObject>> danach = co_await mcpListe();
    if (!danach)
        co_return false;
    for (const QJsonObject& eintrag : *danach)
        if (json::string(eintrag, u"name") == name)
            co_return false;
    co_return true;
}

Task<std::optional<QList<CodexHookBefund>>> CodexIntegrationInstaller::messen() {
    if (!zugang_.vorhanden()) {
        ++zaehler_.codexNichtGefunden;
        co_return std::nullopt;
    }
    std::optional<QList<CodexHookBefund>> r = co_await zugang_.messen(helferPfad());
    co_return r;
}

template <class T>
Task<std::optional<T>> CodexIntegrationInstaller::amConfig(std::function<T(const CodexConfigDatei&)> arbeit) {
    std::function<T()> job = [datei = datei_, arbeit = std::move(arbeit)] { return arbeit(datei); };
    std::optional<T> r = co_await zv::onQueue(config_.queue, std::move(job));
    co_return r;
}

Task<bool> CodexIntegrationInstaller::configVorhanden() {
    std::optional<bool> r = co_await amConfig<bool>(&CodexConfigDatei::vorhanden);
    co_return r.value_or(false);
}

Task<std::optional<QString>> CodexIntegrationInstaller::configLesen() {
    std::optional<std::optional<QString>> r =
        co_await amConfig<std::optional<QString>>(&CodexConfigDatei::lesen);
    co_return r ? *r : std::nullopt;
}

Task<bool> CodexIntegrationInstaller::configSchreibgeschuetzt() {
    std::optional<bool> r = co_await amConfig<bool>(&CodexConfigDatei::schreibgeschuetzt);
    co_return r.value_or(false);
}

Task<bool> CodexIntegrationInstaller::configErsetzen(QString neu, QString erwartet) {
    std::function<bool(const CodexConfigDatei&)> ersetzen = [neu, erwartet](const CodexConfigDatei& datei) {
        return datei.configErsetzen(neu, erwartet);
    };
    std::optional<bool> r = co_await amConfig<bool>(std::move(ersetzen));
    co_return r.value_or(false);
}

Task<void> CodexIntegrationInstaller::configTempsRaeumen() {
    std::function<bool(const CodexConfigDatei&)> raeumen = [](const CodexConfigDatei& datei) {
        datei.configTempsRaeumen();
        return true;
    };
    std::optional<bool> r = co_await amConfig<bool>(std::move(raeumen));
    (void)r;
}

Task<BlockEntfernung> CodexIntegrationInstaller::blockEntfernen() {
    std::optional<BlockEntfernung> r = co_await amConfig<BlockEntfernung>(&CodexConfigDatei::blockEntfernen);
    co_return r.value_or(BlockEntfernung::fehler);
}

Task<void> CodexIntegrationInstaller::blockZuruecknehmen() {
    const BlockEntfernung weg = co_await blockEntfernen();
    (void)weg;
}

Task<void> CodexIntegrationInstaller::einrichten() {
    using namespace detail_CodexIntegrationInstaller;
    if (!config_.verzeichnis) {
        ++zaehler_.einrichtungsFehler;
        fehler(AgentSetupFailure::fsError, kM1);
        co_return;
    }
    const bool configDa = co_await configVorhanden();
    if (!configDa) {
        ++zaehler_.codexNichtGefunden;
        fehler(AgentSetupFailure::cliMissing, kM2);
        co_return;
    }
    if (!zugang_.vorhanden()) {
        ++zaehler_.codexNichtGefunden;
        fehler(AgentSetupFailure::cliMissing, kM2);
        co_return;
    }
    const QString h = helferPfad();
    if (!helferPfadTauglich(h)) {
        ++zaehler_.einrichtungsFehler;
        fehler(AgentSetupFailure::fsError, kM1);
        co_return;
    }
    if (!agentHelferKopieren(h, *config_.verzeichnis, config_.helferQuelle)) {
        ++zaehler_.einrichtungsFehler;
        fehler(AgentSetupFailure::fsError, kM1);
        co_return;
    }
    co_await configTempsRaeumen();
    const std::optional<QString> t = co_await configLesen();
    if (!t) {
        ++zaehler_.einrichtungsFehler;
        fehler(AgentSetupFailure::fsError, kM1);
        co_return;
    }
    const std::optional<QString> r = CodexConfigBlock::ohneBlock(*t);
    if (!r) {
        ++zaehler_.fremdeMarkerAbbrueche;
        qCWarning(lcCodexIntegration)
            << "Codex-Integration: fremde/halbe Marker in der Config – nichts verändert.";
        fehler(AgentSetupFailure::collision, kM3);
        co_return;
    }
    const bool schreibgeschuetzt = co_await configSchreibgeschuetzt();
    if (schreibgeschuetzt) {
        ++zaehler_.einrichtungsFehler;
        qCWarning(lcCodexIntegration) << "Codex-Integration: Config schreibgeschützt – nichts verändert.";
        fehler(AgentSetupFailure::fsError, kM9);
        co_return;
    }
    const bool ersetzt = co_await configErsetzen(mitBlock(*r, {}, h), *t);
    if (!ersetzt) {
        ++zaehler_.einrichtungsFehler;
        fehler(AgentSetupFailure::fsError, kM1);
        co_return;
    }
    std::optional<QList<CodexHookBefund>> erste = co_await messen();
    if (!erste || !CodexCommandLine::befundAnzahlGueltig(erste->size())) {
        ++zaehler_.messFehler;
        co_await blockZuruecknehmen();
        qCWarning(lcCodexIntegration)
            << "Codex-Integration: Iststand nicht messbar – eigener Block zurückgenommen.";
        fehler(AgentSetupFailure::stateUnreadable, kM4);
        co_return;
    }
    QList<CodexConfigBlock::Freigabe> freigaben;
    bool schlicht = true;
    for (const CodexHookBefund& b : *erste) {
        freigaben.push_back({b.key, b.hash});
        schlicht = schlicht && CodexConfigBlock::freigabeSchlicht(b.key) &&
                   CodexConfigBlock::freigabeSchlicht(b.hash);
    }
    if (!schlicht) {
        // A key or hash that would need quoting never enters the file.
        ++zaehler_.messFehler;
        co_await blockZuruecknehmen();
        qCWarning(lcCodexIntegration)
            << "Codex-Integration: Trust nicht verifizierbar – eigener Block zurückgenommen.";
        fehler(AgentSetupFailure::trustUnverified, kM5);
        co_return;
    }
    const std::optional<QString> t2 = co_await configLesen();
    const std::optional<QString> r2 = t2 ? CodexConfigBlock::ohneBlock(*t2) : std::nullopt;
    bool zweitesErsetzt = false;
    if (r2)
        zweitesErsetzt = co_await configErsetzen(mitBlock(*r2, freigaben, h), *t2);
    if (!zweitesErsetzt) {
        ++zaehler_.einrichtungsFehler;
        co_await blockZuruecknehmen();
        fehler(AgentSetupFailure::fsError, kM1);
        co_return;
    }
    std::optional<QList<CodexHookBefund>> zweite = co_await messen();
    if (!zweite || !CodexCommandLine::befundAnzahlGueltig(zweite->size())) {
        ++zaehler_.messFehler;
        co_await blockZuruecknehmen();
        qCWarning(lcCodexIntegration)
            << "Codex-Integration: Trust nicht verifizierbar – eigener Block zurückgenommen.";
        fehler(AgentSetupFailure::trustUnverified, kM5);
        co_return;
    }
    if (!alleVertraut(zweite)) {
        ++zaehler_.messFehler;
        qCInfo(lcCodexIntegration) << "Codex-Integration: wartet auf Hook-Freigabe in Codex.";
        fehler(AgentSetupFailure::hooksPending, kM6);
        co_return;
    }
    const McpStand mcp = co_await mcpSicherstellen(h);
    if (mcp == McpStand::ok) {
        setFrageToolBereit(true);
    } else {
        ++zaehler_.mcpFehler;
        setFrageToolBereit(false);
        qCInfo(lcCodexIntegration)
            << "Codex-Integration: Frage-Tool nicht registrierbar – Beobachtung läuft weiter.";
    }
    if (zustandSchreiben(true)) {
        ++zaehler_.aktivierungen;
        setStatus(Status::installiert());
        qCInfo(lcCodexIntegration).noquote()
            << QStringLiteral("Codex-Integration aktiviert (Aktivierungen: %1).").arg(zaehler_.aktivierungen);
        co_return;
    }
    ++zaehler_.einrichtungsFehler;
    const bool mcpWeg = co_await mcpEntfernen();
    (void)mcpWeg;
    setFrageToolBereit(false);
    co_await blockZuruecknehmen();
    fehler(AgentSetupFailure::stateUnwritable, kM7);
}

Task<bool> CodexIntegrationInstaller::uebrigenBlockEntfernen() {
    using namespace detail_CodexIntegrationInstaller;
    const std::optional<QString> text = co_await configLesen();
    if (!text || !CodexConfigBlock::enthaeltMarker(*text))
        co_return true;
    if (config_.verzeichnis) {
        const bool mcpWeg = co_await mcpEntfernen();
        if (!mcpWeg) {
            ++zaehler_.mcpFehler;
            fehler(AgentSetupFailure::removeIncomplete, kM8);
            co_return false;
        }
    }
    setFrageToolBereit(false);
    const BlockEntfernung entfernung = co_await blockEntfernen();
    switch (entfernung) {
    case BlockEntfernung::ok:
        co_return true;
    case BlockEntfernung::fremd:
        ++zaehler_.fremdeMarkerAbbrueche;
        fehler(AgentSetupFailure::collision, kM3);
        co_return false;
    case BlockEntfernung::schreibgeschuetzt:
        fehler(AgentSetupFailure::fsError, kM9);
        co_return false;
    case BlockEntfernung::fehler:
        break;
    }
    ++zaehler_.einrichtungsFehler;
    fehler(AgentSetupFailure::fsError, kM1);
    co_return false;
}

Task<void> CodexIntegrationInstaller::deaktivieren() {
    using namespace detail_CodexIntegrationInstaller;
    const std::optional<bool> aktiviert = zustandLesen();
    if (!config_.verzeichnis || !aktiviert || !*aktiviert) {
        // A block left by an installation that waited for Codex's approval goes too.
        const bool sauber = co_await uebrigenBlockEntfernen();
        if (!sauber)
            co_return;
        setFrageToolBereit(false);
        setStatus(config_.verzeichnis && aktiviert ? Status::deaktiviert() : Status::nichtInstalliert());
        co_return;
    }
    const bool mcpWeg = co_await mcpEntfernen();
    if (!mcpWeg) {
        ++zaehler_.mcpFehler;
        fehler(AgentSetupFailure::removeIncomplete, kM8);
        co_return;
    }
    setFrageToolBereit(false);
    const BlockEntfernung entfernung = co_await blockEntfernen();
    switch (entfernung) {
    case BlockEntfernung::ok:
        break;
    case BlockEntfernung::fremd:
        ++zaehler_.fremdeMarkerAbbrueche;
        fehler(AgentSetupFailure::collision, kM3);
        co_return;
    case BlockEntfernung::schreibgeschuetzt:
        fehler(AgentSetupFailure::fsError, kM9);
        co_return;
    case BlockEntfernung::fehler:
        ++zaehler_.einrichtungsFehler;
        fehler(AgentSetupFailure::fsError, kM1);
        co_return;
    }
    if (zustandSchreiben(false)) {
        ++zaehler_.deaktivierungen;
        setStatus(Status::deaktiviert());
        qCInfo(lcCodexIntegration).noquote()
            << QStringLiteral("Codex-Integration deaktiviert (Deaktivierungen: %1).")
                   .arg(zaehler_.deaktivierungen);
        co_return;
    }
    ++zaehler_.einrichtungsFehler;
    fehler(AgentSetupFailure::stateUnwritable, kM7);
}

Task<void> CodexIntegrationInstaller::entfernen() {
    using namespace detail_CodexIntegrationInstaller;
    // Without the support folder our MCP entry cannot be told apart; the block still goes.
    if (config_.verzeichnis) {
        const bool mcpWeg = co_await mcpEntfernen();
        if (!mcpWeg) {
            ++zaehler_.mcpFehler;
            fehler(AgentSetupFailure::removeIncomplete, kM8);
            co_return;
        }
    }
    setFrageToolBereit(false);
    const BlockEntfernung entfernung = co_await blockEntfernen();
    switch (entfernung) {
    case BlockEntfernung::ok:
        break;
    case BlockEntfernung::fremd:
        ++zaehler_.fremdeMarkerAbbrueche;
        fehler(AgentSetupFailure::removeIncomplete, kM3);
        co_return;
    case BlockEntfernung::schreibgeschuetzt:
        fehler(AgentSetupFailure::removeIncomplete, kM9);
        co_return;
    case BlockEntfernung::fehler:
        ++zaehler_.einrichtungsFehler;
        fehler(AgentSetupFailure::removeIncomplete, kM8);
        co_return;
    }
    if (config_.verzeichnis) {
        agentEintragEntfernen(*config_.verzeichnis + QStringLiteral("/codex-integration.json"));
        agentEintragEntfernen(*config_.verzeichnis + QStringLiteral("/codex-config.bak.toml"));
    }
    ++zaehler_.entfernungen;
    setStatus(Status::nichtInstalliert());
    qCInfo(lcCodexIntegration).noquote()
        << QStringLiteral("Codex-Integration entfernt (Entfernungen: %1).").arg(zaehler_.entfernungen);
}

Task<void> CodexIntegrationInstaller::startAbgleich() {
    using namespace detail_CodexIntegrationInstaller;
    const std::optional<bool> aktiviert = zustandLesen();
    if (!config_.verzeichnis || !aktiviert)
        co_return;
    if (!*aktiviert) {
        setStatus(Status::deaktiviert());
        co_return;
    }
    const QString h = helferPfad();
    if (!agentHelferKopieren(h, *config_.verzeichnis, config_.helferQuelle)) {
        qCWarning(lcCodexIntegration) << "Codex-Integration: Helferkopie beim Start nicht aufgefrischt.";
        if (!config_.lauf.spawner || !config_.lauf.spawner->isExecutableFile(h)) {
            ++zaehler_.einrichtungsFehler;
            fehler(AgentSetupFailure::fsError, kM1);
            co_return;
        }
    }
    bool passt = false;
    const std::optional<QString> text = co_await configLesen();
    if (text) {
        const std::optional<QString> b = CodexConfigBlock::blockOhneFreigaben(*text);
        passt = b && CodexConfigBlock::normalisiert(*b) ==
                         CodexConfigBlock::normalisiert(CodexConfigBlock::verwalteterBlock({}, h));
    }
    if (passt) {
        std::optional<QList<CodexHookBefund>> befunde = co_await messen();
        if (alleVertraut(befunde)) {
            const McpStand mcp = co_await mcpSicherstellen(h);
            setFrageToolBereit(mcp == McpStand::ok);
            if (mcp != McpStand::ok)
                ++zaehler_.mcpFehler;
            setStatus(Status::installiert());
            co_return;
        }
    }
    co_await einrichten();
}

} // namespace zv
