#include "models/Notification.h"

#include "foundation/MainQueue.h"
#include "models/TextCounts.h"
#include "platform/pasteboard/Pasteboard.h"

#include <QCoreApplication>

#include <algorithm>

namespace zv {

namespace detail_Notification {

constexpr std::array<const char16_t*, 41> kRootCauseNames{
    u"offline",
    u"connectionLost",
    u"connectionDropped",
    u"connectBlocked",
    u"micUnavailable",
    u"capacityBusy",
    u"tooManyDictations",
    u"speechProblem",
    u"serviceDisrupted",
    u"maxDurationReached",
    u"sessionExpired",
    u"insertUnconfirmed",
    u"rescueRawText",
    u"rescueFailed",
    u"partialInserted",
    u"dictationCompleted",
    u"editCommandRefused",
    u"fieldNavigationFailed",
    u"fieldAnchor",
    u"audioSignalMissing",
    u"noSpeechDetected",
    u"recordingTooShort",
    u"microphoneQuiet",
    u"clamshellSwitched",
    u"clamshellBlocked",
    u"permissionMissing",
    u"cleanupDegraded",
    u"focusChangedRemainder",
    u"crashRecovered",
    u"crashRecoveryTooLong",
    u"crashRecoveryDiscarded",
    u"assistantRateLimited",
    u"assistantBlocked",
    u"assistantFailed",
    u"dictionaryLearned",
    u"moduleSetupOffer",
    u"feedbackPrompt",
    u"audioExportFailed",
    u"updateCheck",
    u"relaunchFailed",
    u"historyUnavailable",
};

QString tr(const char* german) {
    return QCoreApplication::translate("Notification", german);
}

// Runs `job` on the main thread: at once when already there, else queued.
void onMain(std::function<void()> job) {
    auto& main = MainQueue::instance();
    if (main.isCurrent())
        job();
    else
        main.post(std::move(job));
}

NotificationEvent historyNotice(const QUuid& recordID, NotificationRootCause cause, const QString& title,
                                const QString& detail) {
    NotificationEvent event;
    event.id = recordID;
    event.rootCause = cause;
    event.kind = NotificationKind::generic;
    event.severity = NotificationSeverity::warning;
    event.lifecycle = NotificationLifecycle::actionRequired;
    event.persistence = NotificationAutoDismiss{8};
    event.dataAtRisk = true;
    event.payload = NotificationHistoryReference{recordID};
    event.surface = NotificationSurface::manager;
    event.historyTarget = NotificationHistoryTarget::selectiveList;
    event.iconName = ZVIcon::wifiOff;
    event.title = title;
    event.detail = detail;
    return event;
}

NotificationAction openHistoryAction(std::function<void()> openHistory) {
    return NotificationAction::make(NotificationAction::Kind::openHistory, NotificationAction::Style::primary,
                                    QCoreApplication::translate("Notification", "Verlauf öffnen"),
                                    NotificationAction::performingVoid(std::move(openHistory)));
}

} // namespace detail_Notification

QString toRaw(NotificationRootCause cause) {
    return QString::fromUtf16(detail_Notification::kRootCauseNames[static_cast<std::size_t>(cause)]);
}

QString toRaw(NotificationKind kind) {
    switch (kind) {
    case NotificationKind::generic:
        return QStringLiteral("generic");
    case NotificationKind::microphone:
        return QStringLiteral("microphone");
    case NotificationKind::accessibility:
        return QStringLiteral("accessibility");
    }
    return {};
}

std::optional<NotificationSeverity> notificationSeverityFromRaw(int raw) {
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<NotificationSeverity>(raw);
}

bool NotificationAction::operator==(const NotificationAction& other) const {
    return id == other.id && kind == other.kind && style == other.style && label == other.label;
}

NotificationAction NotificationAction::make(Kind kind, Style style, const QString& label, Perform perform) {
    return NotificationAction{QUuid::createUuid(), kind, style, label, std::move(perform)};
}

NotificationAction::Perform NotificationAction::performing(std::function<bool()> routine) {
    return [routine = std::move(routine)](std::function<void(bool)> done) {
        detail_Notification::onMain([routine, done = std::move(done)] { done(routine ? routine() : false); });
    };
}

NotificationAction::Perform NotificationAction::performingVoid(std::function<void()> routine) {
    return [routine = std::move(routine)](std::function<void(bool)> done) {
        detail_Notification::onMain([routine, done = std::move(done)] {
            if (routine)
                routine();
            done(true);
        });
    };
}

NotificationAction::Perform NotificationAction::performingAsync(Perform routine) {
    return [routine = std::move(routine)](std::function<void(bool)> done) {
        detail_Notification::onMain([routine, done = std::move(done)] {
            if (routine)
                routine(done);
            else
                done(false);
        });
    };
}

std::vector<NotificationAction> NotificationAction::insertAndCopy(const QString& text, Perform insert,
                                                                  std::weak_ptr<Pasteboard> pasteboard) {
    using detail_Notification::tr;
    Perform copy = performing([text, pasteboard = std::move(pasteboard)] {
        const auto board = pasteboard.lock();
        if (!board)
            return false;
        board->clearContents();
        board->setString(text);
        return true;
    });
    return {make(Kind::insert, Style::primary, QCoreApplication::translate("Notification", "Einfügen"),
                 performingAsync(std::move(insert))),
            make(Kind::copy, Style::secondary, QCoreApplication::translate("Notification", "Kopieren"),
                 std::move(copy))};
}

NotificationAction::Perform NotificationAction::openAccessibilitySettings(std::function<void()> open) {
    return performing([open = std::move(open)] {
        if (open)
            open();
        return false;
    });
}

NotificationAction::Perform NotificationAction::openMicrophoneSettings(std::function<void()> open) {
    return openAccessibilitySettings(std::move(open));
}

double NotificationEvent::readingTime() const {
    qint64 characters = 0;
    if (title)
        characters += graphemeCount(*title);
    if (detail)
        characters += graphemeCount(*detail);
    if (const auto* body = std::get_if<NotificationBodyText>(&payload))
        characters += graphemeCount(body->text);
    double seconds = double(characters) / 15.0 + 2.0;
    if (!actions.empty())
        seconds += 3.0;
    return std::clamp(seconds, 4.0, 15.0);
}

NotificationEvent NotificationEvent::make(NotificationRootCause cause, NotificationSeverity severity,
                                          NotificationLifecycle lifecycle,
                                          NotificationPersistence persistence, ZVIcon icon, QString title,
                                          std::optional<QString> detail) {
    NotificationEvent e;
    e.id = QUuid::createUuid();
    e.rootCause = cause;
    e.severity = severity;
    e.lifecycle = lifecycle;
    e.persistence = std::move(persistence);
    e.iconName = icon;
    e.title = std::move(title);
    e.detail = std::move(detail);
    return e;
}

NotificationEvent NotificationEvent::feedbackPrompt(std::function<bool()> onFeedback,
                                                    std::function<void()> onNotNow) {
    using detail_Notification::tr;
    NotificationEvent event;
    event.id = QUuid::createUuid();
    event.rootCause = NotificationRootCause::feedbackPrompt;
    event.kind = NotificationKind::generic;
    event.severity = NotificationSeverity::info;
    event.lifecycle = NotificationLifecycle::resolved;
    event.persistence = NotificationAutoDismiss{20};
    event.dataAtRisk = false;
    event.payload = NotificationNoPayload{};
    event.surface = NotificationSurface::manager;
    event.historyTarget = NotificationHistoryTarget::none;
    event.iconName = ZVIcon::mail;
    event.title = QCoreApplication::translate("Notification", "Das hat mehrmals nicht geklappt");
    event.detail = QCoreApplication::translate("Notification", "Sag uns kurz, was passiert ist.");
    event.actions = {
        NotificationAction::make(NotificationAction::Kind::feedback, NotificationAction::Style::primary,
                                 QCoreApplication::translate("Notification", "Rückmeldung geben"),
                                 NotificationAction::performing(std::move(onFeedback))),
        NotificationAction::make(NotificationAction::Kind::notNow, NotificationAction::Style::secondary,
                                 QCoreApplication::translate("Notification", "Nicht jetzt"),
                                 NotificationAction::performingVoid(std::move(onNotNow))),
    };
    return event;
}

NotificationEvent NotificationEvent::rescueFailed(const QUuid& recordID, std::function<void()> openHistory) {
    using namespace detail_Notification;
    NotificationEvent event =
        historyNotice(recordID, NotificationRootCause::rescueFailed,
                      QCoreApplication::translate("Notification", "Diktat unterbrochen"),
                      QCoreApplication::translate("Notification", "Die Aufnahme ist gesichert."));
    event.actions = {openHistoryAction(std::move(openHistory))};
    return event;
}

NotificationEvent NotificationEvent::partialInserted(const QUuid& recordID, bool restFollows,
                                                     std::function<void()> openHistory) {
    using namespace detail_Notification;
    const QString detail =
        restFollows ? QCoreApplication::translate(
                          "Notification",
                          "Der Anfang deines Diktats steht im Feld. Der Rest folgt, sobald die Verbindung "
                          "wieder da ist.")
                    : QCoreApplication::translate(
                          "Notification",
                          "Der Anfang deines Diktats steht im Feld. Den Rest holst du im Verlauf nach.");
    NotificationEvent event =
        historyNotice(recordID, NotificationRootCause::partialInserted,
                      QCoreApplication::translate("Notification", "Verbindung unterbrochen"), detail);
    if (!restFollows)
        event.actions = {openHistoryAction(std::move(openHistory))};
    return event;
}

NotificationEvent NotificationEvent::dictionaryLearned(const QUuid& batchID, const QStringList& words,
                                                       std::function<void()> undo) {
    using detail_Notification::tr;
    NotificationEvent event =
        make(NotificationRootCause::dictionaryLearned, NotificationSeverity::info,
             NotificationLifecycle::resolved, NotificationAutoDismiss{8.0}, ZVIcon::book,
             QCoreApplication::translate("Notification", "Wörterbuch ergänzt"));
    event.id = batchID;
    event.payload = NotificationBodyText{words.join(QStringLiteral(", "))};
    event.actions = {NotificationAction::make(NotificationAction::Kind::undo,
                                              NotificationAction::Style::primary,
                                              QCoreApplication::translate("Notification", "Rückgängig"),
                                              NotificationAction::performingVoid(std::move(undo)))};
    return event;
}

} // namespace zv
