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
        return QCoreApplication::translate("APIClient", "Der Server hat unerwartet geantwortet.");
    case Kind::Unauthorized:
        return QCoreApplication::translate("APIClient", "Sitzung abgelaufen. Bitte erneut anmelden.");
    case Kind::Transport:
        return QCoreApplication::translate(
            "APIClient", "ZelvanVoice ist gerade nicht erreichbar. Bitte versuche es erneut.");
    case Kind::Decoding:
        return QCoreApplication::translate("APIClient", "Die Server-Antwort war fehlerhaft.");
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
        {"invalid_credentials", QT_TRANSLATE_NOOP("APIClient", "E-Mail oder Passwort stimmt nicht.")},
        {"missing_credentials", QT_TRANSLATE_NOOP("APIClient", "Bitte E-Mail und Passwort angeben.")},
        {"rate_limited", QT_TRANSLATE_NOOP("APIClient", "Zu viele Versuche. Bitte später erneut.")},
        {"invalid_code", QT_TRANSLATE_NOOP("APIClient", "Der Anmelde-Link ist ungültig.")},
        {"code_expired",
         QT_TRANSLATE_NOOP("APIClient", "Der Anmelde-Link ist abgelaufen. Bitte erneut anmelden.")},
        {"account_disabled",
         QT_TRANSLATE_NOOP("APIClient", "Dein Konto wurde deaktiviert. Bitte wende dich an den Support.")},
        {"ai_blocked",
         QT_TRANSLATE_NOOP(
             "APIClient",
             "Die KI-Funktionen sind für dein Konto vorübergehend deaktiviert. Bitte wende dich an den "
             "Support.")},
        {"dictionary_limit_exceeded",
         QT_TRANSLATE_NOOP(
             "APIClient",
             "Dein Wörterbuch ist voll. Lösche einen Eintrag, damit die Änderung gespeichert werden kann.")},
        {"dictionary_too_many_rows",
         QT_TRANSLATE_NOOP("APIClient", "Die Wörterbuch-Liste ist zu lang zum Speichern.")},
        {"dictation_window_exceeded",
         QT_TRANSLATE_NOOP("APIClient", "Zu viele gleichzeitige Diktate. Bitte ein laufendes beenden und in "
                                        "einigen Minuten erneut starten.")},
    };
    for (const Row& row : rows)
        if (code == QLatin1String(row.code))
            return tr(row.text);
    return QCoreApplication::translate(
        "APIClient", "Die Aktion konnte nicht abgeschlossen werden. Bitte versuche es erneut.");
}

} // namespace zv
