#pragma once
// The one list of in-app notices: which are shown (those of the running dictation, and those
// without one), how reports merge, in which order they stack, how long each stays (a timer that
// runs only for the front notice, paused while hovered), and the notices' actions, one at a time.
// It draws nothing: after every change it hands a fresh stack to the panel's presenter, and it
// offers every accepted notice to the escalator and takes it back from there when it goes.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "notices/NotificationStack.h"

#include <QObject>
#include <QUuid>

#include <optional>
#include <vector>

namespace zv {

class NativeNotificationEscalator;

class NotificationReporter : public QObject {
    Q_OBJECT
public:
    NotificationReporter(NoticePanelPresenter& presenter, NativeNotificationEscalator& escalator,
                         bool appliesReadingTime = true);
    ~NotificationReporter() override;

    void report(NotificationEvent event, bool select = false);
    void dismiss(const QUuid& id);
    // None: up to the current revision.
    void clearConnectionNotices(std::optional<quint64> revision = std::nullopt);
    // "offline/generic", "permissionMissing/microphone", …
    void resolveKind(const QString& key);
    void dictationReset(const std::optional<QUuid>& dictationID);
    void dictationEnded(const std::optional<QUuid>& dictationID);
    void clearAll();
    bool contains(const QUuid& id, NotificationRootCause cause) const;
    bool hasUnconfirmedInsert() const;
    quint64 reportRevision() const { return revision_; }

    // The stack view's callbacks.
    void select(const QUuid& id);
    void setHover(const QUuid& id, bool hovering);
    void performAction(const NotificationEvent& event, const NotificationAction& action);

    static QString noticeKey(const NotificationEvent& event);
    static bool inConnectionGroup(NotificationRootCause cause);

    // For tests: the entries in list order.
    std::vector<NotificationEvent> events() const;
    bool actionRunning() const { return actionInFlight_.has_value(); }

private:
    struct Entry {
        NotificationEvent event;
        Duration firstSeen{};
        Duration touchedAt{};
        quint64 revision = 0;
        std::optional<Duration> deadline;
        std::optional<double> pausedRemaining;
    };
    struct ActiveDictation {
        QUuid id;
        bool draining = false;
    };
    struct ActionInFlight {
        QUuid eventID;
        QUuid action;
    };

    Duration now() const;
    bool precedes(const Entry& a, const Entry& b) const;
    void refresh();
    void scheduleExpiry();
    void expire();
    // Takes the entries with these ids out (their desktop notifications go too).
    void removeEntries(const std::vector<QUuid>& ids, bool& removed);
    static void pause(Entry& e, Duration now);
    static void resume(Entry& e, Duration now);

    NoticePanelPresenter& presenter_;
    NativeNotificationEscalator& escalator_;
    std::vector<Entry> entries_;
    quint64 revision_ = 0;
    std::optional<QUuid> selectedID_;
    std::optional<QUuid> hoveredID_;
    std::optional<ActiveDictation> activeDictation_;
    std::optional<Cancellable> expiryWork_;
    std::optional<ActionInFlight> actionInFlight_;
    // Bumped when an action is given up (clearAll); a late result of an older action is dropped.
    quint64 actionGeneration_ = 0;
    bool appliesReadingTime_;
};

} // namespace zv
