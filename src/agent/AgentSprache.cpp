#include "agent/AgentSprache.h"

#include "foundation/UserDefaults.h"
#include "models/Language.h"

#include <QHash>

#include <mutex>

namespace zv {

namespace detail_AgentSprache {

std::mutex& quelleMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const AgentAppSpracheQuelle>& quelle() {
    static std::shared_ptr<const AgentAppSpracheQuelle> installiert;
    return installiert;
}

// German key → English phrase.
const QHash<QString, QString>& englisch() {
    static const QHash<QString, QString> table = {
        // Markdown read aloud.
        {QStringLiteral("Codeblock ausgelassen."), QStringLiteral("Code block skipped.")},
        {QStringLiteral("Tabelle ausgelassen."), QStringLiteral("Table skipped.")},
        // Status of an item and the read-aloud text.
        {QStringLiteral("Hat eine Frage."), QStringLiteral("Has a question.")},
        {QStringLiteral("Wartet auf dich."), QStringLiteral("Is waiting for you.")},
        {QStringLiteral("Freigabe nötig."), QStringLiteral("Needs permission.")},
        {QStringLiteral("Fertig."), QStringLiteral("Done.")},
        {QStringLiteral("Fehlgeschlagen."), QStringLiteral("Failed.")},
        {QStringLiteral("Session beendet."), QStringLiteral("Session ended.")},
        {QStringLiteral("Neue Meldung."), QStringLiteral("New message.")},
        {QStringLiteral("Freigabe nötig. Bitte am Computer entscheiden."),
         QStringLiteral("Needs permission. Please decide at the computer.")},
        {QStringLiteral("Rest im Panel."), QStringLiteral("The rest is in the panel.")},
        {QStringLiteral("eins"), QStringLiteral("one")},
        {QStringLiteral("zwei"), QStringLiteral("two")},
        {QStringLiteral("drei"), QStringLiteral("three")},
        {QStringLiteral("vier"), QStringLiteral("four")},
        {QStringLiteral("fünf"), QStringLiteral("five")},
        {QStringLiteral("sechs"), QStringLiteral("six")},
        {QStringLiteral("sieben"), QStringLiteral("seven")},
        {QStringLiteral("acht"), QStringLiteral("eight")},
        {QStringLiteral("Option %1: %2"), QStringLiteral("Option %1: %2")},
        // The spoken permission question and its choices.
        {QStringLiteral("Freigabe: %1."), QStringLiteral("Permission: %1.")},
        {QStringLiteral("Befehl: %1."), QStringLiteral("Command: %1.")},
        {QStringLiteral("Erlauben?"), QStringLiteral("Allow?")},
        {QStringLiteral("Erlauben"), QStringLiteral("Allow")},
        {QStringLiteral("Ablehnen"), QStringLiteral("Deny")},
        // Prompts and confirmations of the voice round.
        {QStringLiteral("Senden?"), QStringLiteral("Send?")},
        {QStringLiteral("Verworfen."), QStringLiteral("Discarded.")},
        {QStringLiteral("Liegt jetzt im Panel."), QStringLiteral("It is in the panel now.")},
        {QStringLiteral("Pausiert."), QStringLiteral("Paused.")},
        {QStringLiteral("Gesendet."), QStringLiteral("Sent.")},
        {QStringLiteral("Erlaubt."), QStringLiteral("Allowed.")},
        {QStringLiteral("Abgelehnt."), QStringLiteral("Denied.")},
        {QStringLiteral("Als Nachricht gesendet."), QStringLiteral("Sent as a message.")},
        {QStringLiteral("Nicht zustellbar."), QStringLiteral("Could not be delivered.")},
    };
    return table;
}

} // namespace detail_AgentSprache

QString AgentAppSpracheAusEinstellungen::sprache() const {
    return defaults_ ? toRaw(UILanguage::current(*defaults_, LanguageEnvironment::fromSystem())) : QString();
}

void agentAppSpracheQuelleSetzen(std::shared_ptr<const AgentAppSpracheQuelle> quelle) {
    std::lock_guard lock(detail_AgentSprache::quelleMutex());
    detail_AgentSprache::quelle() = std::move(quelle);
}

QString agentAppSprache() {
    std::shared_ptr<const AgentAppSpracheQuelle> quelle;
    {
        std::lock_guard lock(detail_AgentSprache::quelleMutex());
        quelle = detail_AgentSprache::quelle();
    }
    const QString sprache = quelle ? quelle->sprache() : QString();
    return sprache.startsWith(QLatin1String("en")) ? QStringLiteral("en") : QStringLiteral("de");
}

QString AgentSprachBundle::text(const QString& deutsch) const {
    if (sprache_ == QLatin1String("en"))
        return detail_AgentSprache::englisch().value(deutsch, deutsch);
    return deutsch;
}

QString AgentSprachBundle::text(const QString& deutsch, const QString& wert) const {
    return text(deutsch).arg(wert);
}

QString AgentSprachBundle::text(const QString& deutsch, const QString& wert1, const QString& wert2) const {
    return text(deutsch).arg(wert1, wert2);
}

AgentSprachBundle agentSprachBundle(const std::optional<QString>& code) {
    if (code && (*code == QLatin1String("de") || *code == QLatin1String("en")))
        return AgentSprachBundle(*code);
    return AgentSprachBundle(agentAppSprache());
}

} // namespace zv
