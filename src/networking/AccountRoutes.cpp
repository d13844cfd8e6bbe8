#include "networking/APIClient.h"

#include "diagnostics/TelemetryContext.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"

namespace zv {

InstallationFacts currentInstallationFacts(UserDefaults& defaults, const QString& interfaceLanguage) {
    // The same process-wide values the telemetry envelope carries.
    const TelemetryFixedValues& fixed = TelemetryFixedValues::process();
    return {fixed.appVersion,
            fixed.build,
            fixed.osVersion,
            fixed.hwModel,
            installationID(defaults),
            interfaceLanguage == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("de")};
}

namespace detail_AccountRoutes {
Completion<RawResponse> judged(Completion<void> done) {
    return [done = std::move(done)](APIResult<RawResponse> answer) {
        done(APIClient::judgeSuccessFlag(answer));
    };
}
} // namespace detail_AccountRoutes

CallHandle APIClient::handoff(const QString& code, const QString& verifier,
                              const std::optional<QString>& deviceLabel, Completion<AuthResponse> done) {
    QJsonObject body{{QStringLiteral("code"), code}, {QStringLiteral("code_verifier"), verifier}};
    json::setIfPresent(body, QStringLiteral("device_label"), deviceLabel);
    return send<AuthResponse>({.resource = QStringLiteral("auth"),
                               .action = QStringLiteral("handoff"),
                               .method = QStringLiteral("POST"),
                               .body = jsonBody(body)},
                              decodeAuthResponse, std::move(done));
}

CallHandle APIClient::logout(const QString& token, Completion<void> done) {
    return perform({.resource = QStringLiteral("auth"),
                    .action = QStringLiteral("logout"),
                    .method = QStringLiteral("POST"),
                    .authToken = token},
                   detail_AccountRoutes::judged(std::move(done)));
}

CallHandle APIClient::fetchUsage(const QString& token, Completion<UsageResponse> done) {
    return send<UsageResponse>({.resource = QStringLiteral("usage"), .authToken = token}, decodeUsageResponse,
                               std::move(done));
}

void APIClient::probeUsage() {
    perform({.resource = QStringLiteral("usage")}, [](APIResult<RawResponse>) {});
}

CallHandle APIClient::deleteAccount(const QString& token, Completion<void> done) {
    return perform(
        {.resource = QStringLiteral("account"), .method = QStringLiteral("DELETE"), .authToken = token},
        [done = std::move(done)](APIResult<RawResponse> answer) {
            if (!answer)
                return done(std::unexpected(answer.error()));
            if (answer->status == 401)
                return done(std::unexpected(APIError::unauthorized()));
            done(validateEnvelope(answer->body, answer->status, true));
        });
}

CallHandle APIClient::fetchMessages(const QString& token, Completion<AccountMessagesResponse> done) {
    return send<AccountMessagesResponse>({.resource = QStringLiteral("messages"), .authToken = token},
                                         decodeAccountMessagesResponse, std::move(done));
}

CallHandle APIClient::acknowledgeMessage(const QString& id, const QString& token, Completion<void> done) {
    const QString prefix = QStringLiteral("announcement:");
    const QJsonObject body = id.startsWith(prefix)
                                 ? QJsonObject{{QStringLiteral("announcement_id"), id.mid(13)}}
                                 : QJsonObject{{QStringLiteral("id"), id}};
    return perform({.resource = QStringLiteral("messages"),
                    .action = QStringLiteral("acknowledge"),
                    .method = QStringLiteral("POST"),
                    .body = jsonBody(body),
                    .authToken = token},
                   detail_AccountRoutes::judged(std::move(done)));
}

CallHandle APIClient::sendFeedback(const QString& text, FeedbackContext context,
                                   const InstallationFacts& facts, const QString& token,
                                   Completion<void> done) {
    const QJsonObject body{{QStringLiteral("text"), text},
                           {QStringLiteral("context"), toRaw(context)},
                           {QStringLiteral("app_version"), facts.appVersion},
                           {QStringLiteral("build"), facts.build},
                           {QStringLiteral("os_version"), facts.osVersion},
                           {QStringLiteral("hw_model"), facts.hwModel},
                           {QStringLiteral("install_id"), facts.installID},
                           {QStringLiteral("lang"), facts.lang}};
    return perform({.resource = QStringLiteral("feedback"),
                    .method = QStringLiteral("POST"),
                    .body = jsonBody(body),
                    .authToken = token},
                   detail_AccountRoutes::judged(std::move(done)));
}

} // namespace zv
