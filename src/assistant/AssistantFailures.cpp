// Failed assistant requests: a notice with a retry for a dictated question, an error line in the
// panel for the panel's own requests, and a refused sign-in handed to the sign-in handling.

#include "assistant/AssistantSessionController.h"

#include "assistant/Log.h"
#include <QCoreApplication>

namespace zv {

namespace detail_AssistantFailures {
const QString kBlocked = QStringLiteral("ai_blocked");

bool isBlocked(const AssistantSessionController::Failure& failure) {
    const auto* api = std::get_if<APIError>(&failure);
    return api && api->kind == APIError::Kind::Server && api->code == kBlocked;
}
bool isUnauthorized(const AssistantSessionController::Failure& failure) {
    const auto* api = std::get_if<APIError>(&failure);
    return api && api->isUnauthorized();
}
// The error handed on to the sign-in handling; an empty answer reads as an undecodable one.
APIError asAPIError(const AssistantSessionController::Failure& failure) {
    const auto* api = std::get_if<APIError>(&failure);
    return api ? *api : APIError::decoding();
}
QString description(const AssistantSessionController::Failure& failure) {
    const auto* api = std::get_if<APIError>(&failure);
    return api ? api->errorDescription() : QStringLiteral("leere Antwort");
}
} // namespace detail_AssistantFailures

QString AssistantSessionController::failureMessage(const Failure& failure) {
    if (detail_AssistantFailures::isBlocked(failure))
        return APIError::messageForServerCode(detail_AssistantFailures::kBlocked);
    return QCoreApplication::translate("Assistant", "Der Assistent konnte nicht antworten.");
}

std::pair<QString, std::optional<QString>>
AssistantSessionController::failureNoticeTexts(const Failure& failure) {
    if (detail_AssistantFailures::isBlocked(failure))
        return {QCoreApplication::translate("Assistant", "Assistent vorübergehend gesperrt"),
                QCoreApplication::translate("Assistant", "Wende dich an den Support.")};
    return {QStringLiteral("Keine Antwort vom Assistenten"), std::nullopt};
}

std::optional<std::int64_t> AssistantSessionController::failureStatusCode(const Failure& failure) {
    const auto* api = std::get_if<APIError>(&failure);
    if (!api)
        return std::nullopt;
    switch (api->kind) {
    case APIError::Kind::Server:
    case APIError::Kind::Http:
        return api->status;
    case APIError::Kind::Unauthorized:
        return 401;
    case APIError::Kind::Transport:
    case APIError::Kind::Decoding:
        break;
    }
    return std::nullopt;
}

bool AssistantSessionController::offersRetry(const Failure& failure) {
    return !detail_AssistantFailures::isBlocked(failure);
}

NotificationEvent AssistantSessionController::makeFailureNotice(const Failure& failure,
                                                                std::optional<OneShotRequest> retry) {
    const bool blocked = detail_AssistantFailures::isBlocked(failure);
    const auto [title, detail] = failureNoticeTexts(failure);
    NotificationEvent event;
    event.id = QUuid::createUuid();
    event.dictationID = dictation_ ? dictation_->currentDictationID() : std::nullopt;
    event.rootCause =
        blocked ? NotificationRootCause::assistantBlocked : NotificationRootCause::assistantFailed;
    event.kind = NotificationKind::generic;
    event.severity = NotificationSeverity::error;
    event.lifecycle = NotificationLifecycle::terminal;
    event.persistence = NotificationUntilAction{};
    event.dataAtRisk = false;
    event.payload = NotificationNoPayload{};
    event.surface = NotificationSurface::manager;
    event.historyTarget = NotificationHistoryTarget::none;
    event.iconName = ZVIcon::warn;
    event.title = title;
    event.detail = detail;
    if (!blocked) {
        event.actions.push_back(NotificationAction::make(
            NotificationAction::Kind::retry, NotificationAction::Style::primary,
            QStringLiteral("Erneut senden"),
            [self = QPointer<AssistantSessionController>(this), retry](std::function<void(bool)> done) {
                if (self && retry)
                    self->retryFromNotice(*retry);
                if (done)
                    done(true);
            }));
    }
    return event;
}

AssistantSessionController::Outcome AssistantSessionController::handleRequestFailure(const Failure& failure,
                                                                                     const QString& token,
                                                                                     OneShotRequest retry) {
    using namespace detail_AssistantFailures;
    qCInfo(lcAssistant).noquote() << QStringLiteral("Assistent fehlgeschlagen: %1").arg(description(failure));
    if (isUnauthorized(failure) || !(dictation_ && dictation_->postsNotices())) {
        reportToDictation(asAPIError(failure), failureMessage(failure), token);
    } else {
        dictation_->notify(makeFailureNotice(failure, std::move(retry)));
    }
    return ProcessOutcome::AssistantFailed{failureStatusCode(failure)};
}

void AssistantSessionController::presentPanelFailure(const Failure& failure, const QString& token,
                                                     PanelRetry retry) {
    using namespace detail_AssistantFailures;
    if (isUnauthorized(failure)) {
        presenter_.model().clearTransientState();
        reportToDictation(asAPIError(failure), failureMessage(failure), token);
        return;
    }
    if (offersRetry(failure))
        panelRetry_ = std::move(retry);
    else
        panelRetry_.reset();
    presenter_.model().showError(failureMessage(failure), offersRetry(failure));
}

void AssistantSessionController::reportSessionFailureIfCurrent(const Failure& failure, const QString& token) {
    if (!detail_AssistantFailures::isUnauthorized(failure))
        return;
    const auto current = sessionToken();
    if (!current || *current != token)
        return;
    reportToDictation(detail_AssistantFailures::asAPIError(failure), failureMessage(failure), token);
}

} // namespace zv
