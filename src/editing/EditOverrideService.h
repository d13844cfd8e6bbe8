#pragma once
// The curated per-application and per-site edit overrides. The list is a JSON document on the
// service's web host, fetched at most once a day (the poll sleeps on the continuous clock, so time
// asleep counts) and when the application becomes active after a day without success. The last
// good body is kept byte for byte in the user defaults; without a readable stored copy the
// document that ships with the application is used. The service only answers lookups: what a
// rule means is up to the dictation that asked.
//
// Main thread only. Creation does no I/O; start() loads the stored rules and begins the poll.

#include "base/Clock.h"
#include "editing/EditOverrideRule.h"
#include "foundation/Cancellable.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zv {

class UserDefaults;

class EditOverrideService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kFetchInterval{86400};
    static constexpr std::chrono::seconds kTimeout{10};
    static inline const QString kPath = QStringLiteral("/announcements/zelvantone-edit-overrides.json");
    static inline const QString kCachedPayloadKey = QStringLiteral("editOverrides.cachedPayload");
    static inline const QString kLastSuccessKey = QStringLiteral("editOverrides.lastSuccess");
    static inline const QString kBundledDocument = QStringLiteral(":/editing/edit-overrides.json");

    struct Config {
        QString host;                               // scheme and host of the web host; empty: never fetched
        QString bundledDocument = kBundledDocument; // the document that ships with the application
    };

    EditOverrideService(UserDefaults& defaults, Config config);
    ~EditOverrideService() override;

    // Once: loads the stored rules and starts the daily poll, whose first check runs at once.
    void start();
    // The application became active: fetches when the last success is a day old or more.
    void handleDidBecomeActive();

    // The first rule that matches the target, in list order; none when no rule does.
    std::optional<EditOverrideRule> rule(const EditTarget& target) const;

    const QList<EditOverrideRule>& rules() const { return rules_; }
    bool isStarted() const { return started_; }
    bool isFetching() const { return fetching_; }

private:
    void loadStoredRules();
    bool isDue() const;
    // True when a fetch started; its end follows.
    bool fetchIfDue();
    bool fetch();
    void poll();
    void schedulePoll();

    UserDefaults& defaults_;
    // The poll waits for the running fetch before it plans the next.
    bool pollAfterFetch_ = false;
    Config config_;
    std::unique_ptr<QNetworkAccessManager> network_;
    QList<EditOverrideRule> rules_;
    bool started_ = false;
    bool fetching_ = false;
    Cancellable pollTimer_;
    QPointer<QNetworkReply> reply_;
};

} // namespace zv
