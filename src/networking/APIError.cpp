#include "networking/APIError.h"

#include <QCoreApplication>

namespace zv {

namespace detail_APIError {
QString tr(const char* text) {
    return QCoreApplication::translate("APIClient", text);
}
} // namespace detail_APIError

QString APIError::errorDescription() const {
    using detail_APIError::tr;
    switch (kind) {
    case Kind::Server:
        return messageForServerCode(code);
    case Kind::Http:
        return tr("Der Server hat unerwartet geantwortet.");
    case Kind::Unauthorized:
        return tr("Sitzung abgelaufen. Bitte erneut anmelden.");
    case Kind::Transport:
        return tr("ZelvanVoice ist gerade nicht erreichbar. Bitte versuche es erneut.");
    case Kind::Decoding:
        return tr("Die Server-Antwort war fehlerhaft.");
    }
    return {};
}

QString APIError::messageForServerCode(const QString& code) {
    using detail_APIError::tr;
    struct Row {
        const char* code;
        const char* text;
    };
    static const Row rows[] = {
        {"invalid_credentials", "E-Mail oder Passwort stimmt nicht."},
        {"missing_credentials", "Bitte E-Mail und Passwort angeben."},
        {"rate_limited", "Zu viele Versuche. Bitte später erneut."},
        {"invalid_code", "Der Anmelde-Link ist ungültig."},
        {"code_expired", "Der Anmelde-Link ist abgelaufen. Bitte erneut anmelden."},
        {"account_disabled", "Dein Konto wurde deaktiviert. Bitte wende dich an den Support."},
        {"ai_blocked",
         "Die KI-Funktionen sind für dein Konto vorübergehend deaktiviert. Bitte wende dich an den "
         "Support."},
        {"dictionary_limit_exceeded",
         "Dein Wörterbuch ist voll. Lösche einen Eintrag, damit die Änderung gespeichert werden kann."},
        {"dictionary_too_many_rows", "Die Wörterbuch-Liste ist zu lang zum Speichern."},
        {"dictation_window_exceeded", "Zu viele gleichzeitige Diktate. Bitte ein laufendes beenden und in "
                                      "einigen Minuten erneut starten."},
    };
    for (const Row& row : rows)
        if (code == QLatin1String(row.code))
            return tr(row.text);
    return tr("Die Aktion konnte nicht abgeschlossen werden. Bitte versuche es erneut.");
}

} // namespace zv
