#pragma once
// Watches the field that received a dictation for a limited time so that the user's short
// corrections can be learnt. Whenever the user's activity in that application settles it reads the
// field again (under a deadline, on the learning read queue), finds the delivered text in it and
// keeps the changed passages; when the user pauses, presses Return, the window runs out, the
// application changes the field itself or the next delivery or dictation begins, it turns them
// into learning samples and hands them to the dictionary's learning intake. It also lists and
// resolves the replacement suggestions stored for the signed-in account ("autodict." keys).
//
// Main thread only. Every instant is on the continuous clock (it keeps counting in sleep). Late
// work is recognised by `lifecycle` (raised by cancel), the editing-key counter and the read
// permit (revoked by cancel).

#include "base/Clock.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/Scheduler.h"
#include "foundation/Task.h"
#include "networking/DictionaryTypes.h"
#include "services/DictionaryLearningDiff.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace zv {

class DictionaryStore;
class DispatchQueue;
class SessionStore;
class SettingsStore;
class UserDefaults;

namespace detail_AutoDictionaryObserver {
// Fires once after a delay on the continuous clock; what a waiting task awaits.
class Tick : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void fired();
};
} // namespace detail_AutoDictionaryObserver

// The stored replacement suggestions and how one is resolved (taken over or dismissed).
class ReplacementSuggestionSource {
public:
    virtual ~ReplacementSuggestionSource() = default;
    virtual QList<std::pair<QString, QString>> suggestions() = 0;
    virtual void resolveSuggestion(const QString& from, const QString& to) = 0;
};

class AutoDictionaryObserver : public QObject, public ReplacementSuggestionSource {
    Q_OBJECT

public:
    using Segments = QList<DictionaryLearningDiff::Segment>;

    struct DictionarySuggestion {
        QString from;
        QString to;
        double createdAt = 0; // seconds since 2001-01-01 UTC
        bool operator==(const DictionarySuggestion&) const = default;
    };

    struct Setup {
        std::shared_ptr<UserDefaults> defaults;
        // The field layer the default reader reads through, and whose workspace tells the
        // frontmost application; none: every read misses.
        FieldTextAccessor* fields = nullptr;
        // This application's own process id (its windows are never observed).
        std::int64_t ownPID = 0;
    };

    static constexpr Duration kWindow = std::chrono::seconds(60);
    static constexpr Duration kSettleDelay = std::chrono::milliseconds(200);
    static constexpr Duration kIdleDelay = std::chrono::seconds(4);
    static constexpr Duration kReadTimeout = std::chrono::milliseconds(400);
    static constexpr Duration kFinalReadWait = std::chrono::seconds(1);
    static constexpr Duration kForgetAfter = std::chrono::seconds(600);

    static inline const QString kOwnerKey = QStringLiteral("autodict.ownerUserID");
    static inline const QString kSuggestionsKey = QStringLiteral("autodict.suggestions");
    static inline const QString kResolvedPairsKey = QStringLiteral("autodict.resolvedPairs");
    static inline const QString kPairCountsKey = QStringLiteral("autodict.pairCounts");
    static inline const QString kAutoAddDayKey = QStringLiteral("autodict.autoAddDay");
    static inline const QString kAutoAddCountKey = QStringLiteral("autodict.autoAddCount");

    explicit AutoDictionaryObserver(Setup setup);
    ~AutoDictionaryObserver() override;

    // Holds the stores weakly (learning is on while the settings say so) and registers for the
    // sign-out notice. Once at start-up.
    void configure(DictionaryStore* dictionary, SessionStore* session, SettingsStore* settings);

    void begin(const QString& delivered, std::int64_t appPID, const QString& dictationID,
               const QString& language);
    void close(const QString& reason, bool finalRead, bool useSeenCorrection);
    // With the flags each reason carries ("next_delivery", "next_dictation", "own_mutation",
    // "editing_finished", "expired").
    void close(const QString& reason);
    void cancel();
    void noteUserActivity(bool isEdit, bool isReturn);
    void noteForgotten(const QString& word);
    void noteUnlearned(const QList<DictionaryCorrection>& corrections);

    QList<std::pair<QString, QString>> suggestions() override;
    void resolveSuggestion(const QString& from, const QString& to) override;
    QList<DictionarySuggestion> storedSuggestions();

    // The dictation id of the running observation.
    std::optional<QString> observationID() const;
    // For tests and the views' neighbours.
    bool isObserving() const { return current_.has_value(); }
    std::optional<Segments> seenCorrection() const;
    quint64 lifecycle() const { return lifecycle_; }
    std::size_t closingCount() const;

private:
    struct Observation {
        QString dictationID;
        qint64 ownerID = 0;
        QString language;
        std::int64_t appPID = 0;
        Duration startedAt{};
        QString delivered;
        std::optional<DictionaryLearningDiff::Neighbors> neighbors;
        std::optional<Segments> corrected;
        quint64 correctedKeys = 0;
        bool pending = false;
        std::optional<Segments> lastOffered;
        QSet<QString> offered;
        bool missLogged = false;
    };
    // A read's outcome: a miss (none), or where the delivered text now stands.
    using ReadOutcome = std::optional<DictionaryLearningDiff::Located>;

    Duration now() const;
    std::optional<qint64> signedInUser() const;
    bool learningOn() const;
    std::optional<std::int64_t> frontmost() const;

    void scheduleRead();
    void scheduleIdle();
    void scheduleExpiry(Duration after);
    void stopTimers();
    void handleIdle();
    void handleExpiry();
    bool isStillValid(qint64 owner, quint64 lifecycle) const;
    void handleAuthCleared(const QString& reason);
    bool ensureOwner();
    void removeFamily(bool withOwner);

    Task<> runRead(quint64 serial);
    Task<ReadOutcome> readCorrection(Observation observation, std::shared_ptr<LearningReadPermit> permit);
    Task<std::optional<QString>> readField(std::int64_t pid, qsizetype deliveredLength,
                                           std::shared_ptr<LearningReadPermit> permit);
    Task<> finishObservation(Observation observation, bool finalRead,
                             std::shared_ptr<LearningReadPermit> permit, quint64 lifecycle, QString reason);
    Task<> submit(Segments segments, Observation observation, quint64 lifecycle, QString reason);
    Task<bool> sleepFor(Duration delay);

    Setup setup_;
    std::shared_ptr<DispatchQueue> diffQueue_;
    QPointer<DictionaryStore> dictionary_;
    QPointer<SessionStore> session_;
    QPointer<SettingsStore> settings_;
    quint64 authObserver_ = 0;

    std::optional<Observation> current_;
    Cancellable readTimer_, idleTimer_, expiryTimer_;
    bool readPending_ = false; // a read is scheduled or running
    bool idlePending_ = false;
    bool expiryPending_ = false;
    quint64 readSerial_ = 0; // moves whenever the pending read is replaced or dropped
    quint64 lifecycle_ = 0;
    quint64 keys_ = 0;
    Duration lastEdit_{};
    Duration lastActivity_{};
    std::map<std::int64_t, int> finishing_;
    QHash<QString, Duration> forgotten_;
    QHash<QString, Duration> unlearned_;
    std::shared_ptr<LearningReadPermit> readPermit_;
    TaskScope scope_;
};

} // namespace zv
