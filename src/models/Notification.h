#pragma once
// User notices: why each exists, how grave it is, how long it stays, what it carries, its buttons
// and German texts, and the few notices every part raises the same way.

#include "models/RawValue.h"
#include "models/ZVIcon.h"

#include <QString>
#include <QUuid>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace zv {

class Pasteboard;

enum class NotificationRootCause {
    offline,
    connectionLost,
    connectionDropped,
    connectBlocked,
    micUnavailable,
    capacityBusy,
    tooManyDictations,
    speechProblem,
    serviceDisrupted,
    maxDurationReached,
    sessionExpired,
    insertUnconfirmed,
    rescueRawText,
    rescueFailed,
    partialInserted,
    dictationCompleted,
    editCommandRefused,
    fieldNavigationFailed,
    fieldAnchor,
    audioSignalMissing,
    noSpeechDetected,
    recordingTooShort,
    microphoneQuiet,
    clamshellSwitched,
    clamshellBlocked,
    permissionMissing,
    cleanupDegraded,
    focusChangedRemainder,
    crashRecovered,
    crashRecoveryTooLong,
    crashRecoveryDiscarded,
    assistantRateLimited,
    assistantBlocked,
    assistantFailed,
    dictionaryLearned,
    moduleSetupOffer,
    feedbackPrompt,
    audioExportFailed,
    updateCheck,
    relaunchFailed,
    historyUnavailable,
};
QString toRaw(NotificationRootCause cause);
template <> struct RawCases<NotificationRootCause> {
    static constexpr auto all = [] {
        std::array<NotificationRootCause, 41> causes{};
        for (std::size_t i = 0; i < causes.size(); ++i)
            causes[i] = static_cast<NotificationRootCause>(i);
        return causes;
    }();
};

enum class NotificationKind { generic, microphone, accessibility };
QString toRaw(NotificationKind kind);
template <> struct RawCases<NotificationKind> {
    static constexpr std::array all{NotificationKind::generic, NotificationKind::microphone,
                                    NotificationKind::accessibility};
};

// Ordered by gravity.
enum class NotificationSeverity { info = 0, warning = 1, error = 2, blocking = 3 };
std::optional<NotificationSeverity> notificationSeverityFromRaw(int raw);

enum class NotificationLifecycle { inProgress, resolved, actionRequired, terminal };
enum class NotificationSurface { notch, manager, contextual, native };
enum class NotificationHistoryTarget { selectiveList, none };

struct NotificationAutoDismiss {
    double seconds = 0;
    bool operator==(const NotificationAutoDismiss&) const = default;
};
struct NotificationUntilAction {
    bool operator==(const NotificationUntilAction&) const = default;
};
using NotificationPersistence = std::variant<NotificationAutoDismiss, NotificationUntilAction>;

struct NotificationBodyText {
    QString text;
    bool operator==(const NotificationBodyText&) const = default;
};
struct NotificationHistoryReference {
    QUuid recordID;
    bool operator==(const NotificationHistoryReference&) const = default;
};
struct NotificationNoPayload {
    bool operator==(const NotificationNoPayload&) const = default;
};
using NotificationPayload =
    std::variant<NotificationBodyText, NotificationHistoryReference, NotificationNoPayload>;

struct NotificationAction {
    enum class Kind { copy, insert, retry, openHistory, openSettings, login, undo, feedback, notNow };
    enum class Style { primary, secondary };

    // Runs on the main thread and reports its result through `done`, possibly later.
    using Perform = std::function<void(std::function<void(bool)> done)>;

    QUuid id;
    Kind kind = Kind::copy;
    Style style = Style::primary;
    QString label;
    Perform perform;

    // Compares everything but the routine.
    bool operator==(const NotificationAction& other) const;

    static NotificationAction make(Kind kind, Style style, const QString& label, Perform perform);

    // Adapters from plain main-thread routines: a Boolean result is passed on, none counts as true.
    static Perform performing(std::function<bool()> routine);
    static Perform performingVoid(std::function<void()> routine);
    // An asynchronous main-thread routine is awaited and its result passed on.
    static Perform performingAsync(Perform routine);

    // "Einfügen" (awaits `insert`) and "Kopieren" (replaces the pasteboard with the text).
    static std::vector<NotificationAction> insertAndCopy(const QString& text, Perform insert,
                                                         std::weak_ptr<Pasteboard> pasteboard);

    // The permission notices' buttons: open the settings page through the shell, answer false.
    static Perform openAccessibilitySettings(std::function<void()> openAccessibilityPrivacySettings);
    static Perform openMicrophoneSettings(std::function<void()> openMicrophonePrivacySettings);
};

struct NotificationEvent {
    QUuid id;
    std::optional<QUuid> dictationID;
    NotificationRootCause rootCause = NotificationRootCause::offline;
    NotificationKind kind = NotificationKind::generic;
    NotificationSeverity severity = NotificationSeverity::info;
    NotificationLifecycle lifecycle = NotificationLifecycle::inProgress;
    NotificationPersistence persistence = NotificationUntilAction{};
    bool dataAtRisk = false;
    NotificationPayload payload = NotificationNoPayload{};
    std::vector<QUuid> supersedes;
    std::vector<NotificationAction> actions;
    NotificationSurface surface = NotificationSurface::manager;
    NotificationHistoryTarget historyTarget = NotificationHistoryTarget::none;
    ZVIcon iconName = ZVIcon::mail;
    std::optional<QString> title;
    std::optional<QString> detail;

    bool operator==(const NotificationEvent&) const = default;

    // Seconds a reader needs: 15 characters a second plus 2, 3 more with buttons, within 4..15.
    double readingTime() const;

    // A notice with a fresh id on the manager surface, kept in no history list; the other fields
    // keep their defaults for the caller to set.
    static NotificationEvent make(NotificationRootCause cause, NotificationSeverity severity,
                                  NotificationLifecycle lifecycle, NotificationPersistence persistence,
                                  ZVIcon icon, QString title, std::optional<QString> detail = std::nullopt);
    static NotificationEvent feedbackPrompt(std::function<bool()> onFeedback, std::function<void()> onNotNow);
    static NotificationEvent rescueFailed(const QUuid& recordID, std::function<void()> openHistory);
    static NotificationEvent partialInserted(const QUuid& recordID, bool restFollows,
                                             std::function<void()> openHistory);
    // "Wörterbuch ergänzt" for a learning batch: the batch's id as notice id, its words joined by
    // ", ", read for 8 s, and "Rückgängig" running `undo`.
    static NotificationEvent dictionaryLearned(const QUuid& batchID, const QStringList& words,
                                               std::function<void()> undo);
};

} // namespace zv
