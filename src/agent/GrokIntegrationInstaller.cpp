#include "agent/GrokIntegrationInstaller.h"

#include "agent/AgentIntegrationFiles.h"
#include "agent/AgentLog.h"
#include "agent/AgentPluginPayload.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/AtomicFile.h"
#include "foundation/Crypto.h"
#include "foundation/Json.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace zv {

namespace detail_GrokIntegrationInstaller {

constexpr const char* kNichtGefunden =
    QT_TRANSLATE_NOOP("GrokIntegration", "Grok Build wurde auf diesem Computer nicht gefunden.");
constexpr const char* kEinrichten =
    QT_TRANSLATE_NOOP("GrokIntegration", "Die Integration konnte nicht eingerichtet werden.");
constexpr const char* kFremd = QT_TRANSLATE_NOOP(
    "GrokIntegration",
    "In der Grok-Konfiguration liegt ein unerwarteter ZelvanVoice-Eintrag. Es wurde nichts verändert.");
constexpr const char* kEntfernen = QT_TRANSLATE_NOOP(
    "GrokIntegration", "Die Integration konnte nicht vollständig entfernt werden. Bitte erneut versuchen.");
constexpr const char* kZustand =
    QT_TRANSLATE_NOOP("GrokIntegration",
                      "Der Zustand der Integration konnte nicht gespeichert werden. Bitte erneut versuchen.");

bool vorhanden(const QString& pfad) {
    struct stat st {};
    return ::lstat(agentNativ(pfad).c_str(), &st) == 0;
}

bool atomarSchreiben(const QString& ziel, const QByteArray& bytes) {
    const QString name = QFileInfo(ziel).fileName();
    return agentDateiAtomarSchreiben(ziel, QLatin1Char('.') + name + QStringLiteral(".tmp-"), bytes, 0600);
}

} // namespace detail_GrokIntegrationInstaller

GrokIntegrationInstaller::GrokIntegrationInstaller(Config config) : config_(std::move(config)) {
    if (const auto zustand = zustandLesen())
        status_ = zustand->aktiviert ? Status::installiert() : Status::deaktiviert();
}

GrokIntegrationInstaller::~GrokIntegrationInstaller() = default;

void GrokIntegrationInstaller::setStatus(const Status& status) {
    status_ = status;
    Q_EMIT statusChanged();
}

void GrokIntegrationInstaller::fehler(AgentSetupFailure grund, const char* meldung) {
    fehlergrund_ = grund;
    setStatus(Status::fehler(QCoreApplication::translate("GrokIntegration", meldung)));
}

void GrokIntegrationInstaller::einrichtungsFehler() {
    ++zaehler_.einrichtungsFehler;
    fehler(AgentSetupFailure::fsError, detail_GrokIntegrationInstaller::kEinrichten);
}

QString GrokIntegrationInstaller::hookDatei() const {
    return config_.grokVerzeichnis + QStringLiteral("/hooks/") + AgentPluginPayload::pluginName() +
           QStringLiteral(".json");
}

QString GrokIntegrationInstaller::helferPfad() const {
    return config_.verzeichnis ? *config_.verzeichnis + QStringLiteral("/zelvan-agent") : QString();
}

std::optional<QByteArray> GrokIntegrationInstaller::hookDateiInhalt(const QString& helfer) {
    struct Zeile {
        const char* event;
        const char* verb;
        int timeout;
    };
    static constexpr Zeile zeilen[] = {
        {"SessionStart", "hook grok", 2},  {"StopFailure", "hook grok", 2},
        {"SessionEnd", "hook grok", 2},    {"UserPromptSubmit", "hook grok", 2},
        {"StopCancelled", "hook grok", 2}, {"Stop", "stop grok", 600},
    };
    QJsonObject hooks;
    for (const Zeile& z : zeilen) {
        const QJsonObject kommando{
            {QStringLiteral("type"), QStringLiteral("command")},
            {QStringLiteral("command"),
             QLatin1Char('\'') + helfer + QStringLiteral("' ") + QLatin1String(z.verb)},
            {QStringLiteral("timeout"), z.timeout}};
        hooks.insert(QLatin1String(z.event),
                     QJsonArray{QJsonObject{{QStringLiteral("hooks"), QJsonArray{kommando}}}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("hooks"), hooks}}).toJson(QJsonDocument::Indented);
}

std::optional<GrokIntegrationInstaller::Zustand> GrokIntegrationInstaller::zustandLesen() const {
    if (!config_.verzeichnis)
        return std::nullopt;
    const QString datei = *config_.verzeichnis + QStringLiteral("/grok-integration.json");
    if (!wire::agentDateiPruefen(agentNativ(datei)))
        return std::nullopt;
    const auto bytes = readRegularFile(datei, 1 << 20);
    const auto objekt = bytes ? json::parseObject(*bytes) : std::nullopt;
    const auto aktiviert = objekt ? json::boolean(*objekt, u"aktiviert") : std::nullopt;
    if (!aktiviert)
        return std::nullopt;
    return Zustand{*aktiviert, json::string(*objekt, u"inhaltHash")};
}

bool GrokIntegrationInstaller::zustandSchreiben(const Zustand& zustand) {
    if (!config_.verzeichnis || !wire::agentVerzeichnisHaerten(agentNativ(*config_.verzeichnis)))
        return false;
    QJsonObject objekt{{QStringLiteral("aktiviert"), zustand.aktiviert}};
    json::setIfPresent(objekt, QStringLiteral("inhaltHash"), zustand.inhaltHash);
    return detail_GrokIntegrationInstaller::atomarSchreiben(
        *config_.verzeichnis + QStringLiteral("/grok-integration.json"), json::compact(objekt));
}

bool GrokIntegrationInstaller::grokGefunden() const {
    return QFileInfo(config_.grokVerzeichnis).isDir();
}

bool GrokIntegrationInstaller::hookDateiGehoertUns(const std::optional<Zustand>& zustand,
                                                   const std::optional<QByteArray>& erwartet) const {
    // A link is never read through: it counts as someone else's file.
    const auto inhalt = readRegularFile(hookDatei(), 1 << 20);
    if (!inhalt)
        return !detail_GrokIntegrationInstaller::vorhanden(hookDatei());
    if (erwartet && *erwartet == *inhalt)
        return true;
    return zustand && zustand->inhaltHash && *zustand->inhaltHash == sha256Hex(*inhalt);
}

GrokIntegrationInstaller::HookDateiErgebnis
GrokIntegrationInstaller::hookDateiSchreiben(const QByteArray& inhalt,
                                             const std::optional<Zustand>& zustand) {
    if (!hookDateiGehoertUns(zustand, inhalt))
        return HookDateiErgebnis::fremdeDatei;
    if (!makePrivateDirectory(config_.grokVerzeichnis + QStringLiteral("/hooks")))
        return HookDateiErgebnis::fehlgeschlagen;
    return detail_GrokIntegrationInstaller::atomarSchreiben(hookDatei(), inhalt)
               ? HookDateiErgebnis::erledigt
               : HookDateiErgebnis::fehlgeschlagen;
}

GrokIntegrationInstaller::HookDateiErgebnis
GrokIntegrationInstaller::hookDateiEntfernen(const std::optional<Zustand>& zustand) {
    if (!detail_GrokIntegrationInstaller::vorhanden(hookDatei()))
        return HookDateiErgebnis::erledigt;
    const std::optional<QByteArray> erwartet =
        config_.verzeichnis ? hookDateiInhalt(helferPfad()) : std::optional<QByteArray>();
    if (!hookDateiGehoertUns(zustand, erwartet))
        return HookDateiErgebnis::fremdeDatei;
    return agentEintragEntfernen(hookDatei()) ? HookDateiErgebnis::erledigt
                                              : HookDateiErgebnis::fehlgeschlagen;
}

void GrokIntegrationInstaller::aktivierenJetzt() {
    using namespace detail_GrokIntegrationInstaller;
    if (!grokGefunden()) {
        ++zaehler_.grokNichtGefunden;
        fehler(AgentSetupFailure::cliMissing, kNichtGefunden);
        return;
    }
    const QString helfer = helferPfad();
    // The path stands in single quotes in a shell command: a quote or a control character in it
    // would change the command.
    const bool tauglich = std::none_of(helfer.begin(), helfer.end(), [](QChar c) {
        return c == QLatin1Char('\'') || c.category() == QChar::Other_Control;
    });
    const std::optional<QByteArray> inhalt = config_.verzeichnis ? hookDateiInhalt(helfer) : std::nullopt;
    if (!config_.verzeichnis || !tauglich || !inhalt) {
        einrichtungsFehler();
        return;
    }
    if (!agentHelferKopieren(helfer, *config_.verzeichnis, config_.helferQuelle)) {
        einrichtungsFehler();
        return;
    }
    const std::optional<Zustand> vorher = zustandLesen();
    switch (hookDateiSchreiben(*inhalt, vorher)) {
    case HookDateiErgebnis::erledigt:
        break;
    case HookDateiErgebnis::fremdeDatei:
        ++zaehler_.fremdeDateiAbbrueche;
        qCWarning(lcGrokIntegration)
            << "Grok-Integration: fremde Hook-Datei gleichen Namens – nichts verändert.";
        fehler(AgentSetupFailure::collision, kFremd);
        return;
    case HookDateiErgebnis::fehlgeschlagen:
        einrichtungsFehler();
        return;
    }
    if (zustandSchreiben({true, sha256Hex(*inhalt)})) {
        ++zaehler_.aktivierungen;
        setStatus(Status::installiert());
        qCInfo(lcGrokIntegration).noquote()
            << QStringLiteral("Grok-Integration aktiviert (Aktivierungen: %1).").arg(zaehler_.aktivierungen);
        return;
    }
    ++zaehler_.einrichtungsFehler;
    agentEintragEntfernen(hookDatei());
    fehler(AgentSetupFailure::stateUnwritable, kZustand);
}

Task<void> GrokIntegrationInstaller::aktivieren() {
    aktivierenJetzt();
    co_return;
}

Task<void> GrokIntegrationInstaller::startAbgleich() {
    const std::optional<Zustand> zustand = zustandLesen();
    if (!zustand)
        co_return;
    if (!zustand->aktiviert) {
        setStatus(Status::deaktiviert());
        co_return;
    }
    if (config_.verzeichnis &&
        !agentHelferKopieren(helferPfad(), *config_.verzeichnis, config_.helferQuelle)) {
        qCWarning(lcGrokIntegration) << "Grok-Integration: Helferkopie beim Start nicht aufgefrischt.";
        const QFileInfo kopie(helferPfad());
        if (!kopie.isFile() || !kopie.isExecutable()) {
            einrichtungsFehler();
            co_return;
        }
    }
    const std::optional<QByteArray> inhalt =
        config_.verzeichnis ? hookDateiInhalt(helferPfad()) : std::optional<QByteArray>();
    const auto vorhanden = readRegularFile(hookDatei(), 1 << 20);
    if (inhalt && vorhanden && *inhalt == *vorhanden) {
        setStatus(Status::installiert());
        co_return;
    }
    aktivierenJetzt();
}

Task<void> GrokIntegrationInstaller::deaktivieren() {
    using namespace detail_GrokIntegrationInstaller;
    const std::optional<Zustand> zustand = zustandLesen();
    if (!zustand) {
        setStatus(Status::nichtInstalliert());
        co_return;
    }
    if (!zustand->aktiviert) {
        setStatus(Status::deaktiviert());
        co_return;
    }
    switch (hookDateiEntfernen(zustand)) {
    case HookDateiErgebnis::erledigt:
        break;
    case HookDateiErgebnis::fremdeDatei:
        ++zaehler_.fremdeDateiAbbrueche;
        fehler(AgentSetupFailure::collision, kFremd);
        co_return;
    case HookDateiErgebnis::fehlgeschlagen:
        ++zaehler_.einrichtungsFehler;
        fehler(AgentSetupFailure::removeIncomplete, kEntfernen);
        co_return;
    }
    if (zustandSchreiben({false, zustand->inhaltHash})) {
        ++zaehler_.deaktivierungen;
        setStatus(Status::deaktiviert());
        co_return;
    }
    ++zaehler_.einrichtungsFehler;
    fehler(AgentSetupFailure::stateUnwritable, kZustand);
}

Task<void> GrokIntegrationInstaller::entfernen() {
    using namespace detail_GrokIntegrationInstaller;
    const std::optional<Zustand> zustand = zustandLesen();
    switch (hookDateiEntfernen(zustand)) {
    case HookDateiErgebnis::erledigt:
        break;
    case HookDateiErgebnis::fremdeDatei:
        ++zaehler_.fremdeDateiAbbrueche;
        fehler(AgentSetupFailure::removeIncomplete, kFremd);
        co_return;
    case HookDateiErgebnis::fehlgeschlagen:
        ++zaehler_.einrichtungsFehler;
        fehler(AgentSetupFailure::removeIncomplete, kEntfernen);
        co_return;
    }
    if (config_.verzeichnis)
        agentEintragEntfernen(*config_.verzeichnis + QStringLiteral("/grok-integration.json"));
    ++zaehler_.entfernungen;
    setStatus(Status::nichtInstalliert());
}

} // namespace zv
