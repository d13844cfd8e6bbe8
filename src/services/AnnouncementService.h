#pragma once
// Announcements of the maker: one public JSON document with banners and catalog cards, cached
// across launches, polled every 300 s and on activation after 300 s without success. Chooses the
// one banner to show by time window, app version, dismissals and a tester preview mode.
// Main thread only; the document is fetched without the session token.

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "models/Announcement.h"
#include "stores/AnnouncementSettings.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace zv {

class UserDefaults;

struct AnnouncementBanner {
    QString id;
    QString typeRaw = QStringLiteral("info");
    QString title;
    QString body;
    std::optional<QString> linkLabel;
    std::optional<QString> linkRaw;
    std::optional<QString> startsAt;
    std::optional<QString> endsAt;
    std::optional<QString> minVersion;
    std::optional<QString> maxVersion;
    std::optional<bool> dismissibleRaw;
    bool operator==(const AnnouncementBanner&) const = default;

    static AnnouncementBanner fromJson(const QJsonObject& object);
    bool isDismissible() const;
    bool isInWindow(WallTime instant) const;
    // Only https links to an allowed domain or one of its sub-domains.
    std::optional<QUrl> linkURL(const QStringList& allowedDomains) const;
};

struct AnnouncementPayload {
    QList<AnnouncementBanner> banners; // every object element
    QList<AnnouncementCard> cards;     // readable cards that pass the card check
    static std::optional<AnnouncementPayload> parse(const QByteArray& body);
};

class AnnouncementService : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<zv::AnnouncementBanner> current READ current NOTIFY currentChanged)
    Q_PROPERTY(QList<zv::AnnouncementCard> cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
public:
    static constexpr std::chrono::seconds kPollInterval{300};
    static constexpr std::chrono::seconds kTimeout{10};
    static inline const QString kDismissedKey = QStringLiteral("announcements.dismissedIDs");
    static inline const QString kCachedPayloadKey = QStringLiteral("announcements.cachedPayload");

    struct Config {
        QString host; // scheme and host of the announcement server; empty: nothing is fetched
        QStringList allowedLinkDomains;
    };

    // `settings` outlive the service.
    AnnouncementService(UserDefaults& defaults, Config config, const AnnouncementSettings& settings);
    ~AnnouncementService() override;

    // Call settingsChanged() when the settings' preview changes.
    void start();
    void settingsChanged();
    // The application became active.
    void refreshIfStale();
    void dismiss(const QString& id);

    const std::optional<AnnouncementBanner>& current() const { return current_; }
    const QList<AnnouncementCard>& cards() const { return cards_; }
    qint64 revision() const { return revision_; }
    const QStringList& dismissedIDs() const { return dismissedIDs_; }
    std::optional<QUrl> linkURL(const AnnouncementBanner& banner) const {
        return banner.linkURL(config_.allowedLinkDomains);
    }

Q_SIGNALS:
    void currentChanged();
    void cardsChanged();
    void revisionChanged();

private:
    // True when a fetch started; its end follows.
    bool fetch();
    void poll();
    void schedulePoll();
    void loadCachedPayload();
    void apply(const AnnouncementPayload& payload);
    void recompute();
    void scheduleBoundaryRefresh();

    UserDefaults& defaults_;
    Config config_;
    std::unique_ptr<QNetworkAccessManager> network_;
    const AnnouncementSettings& settings_;
    bool started_ = false;
    bool fetching_ = false;
    // The poll waits for the running fetch before it plans the next.
    bool pollAfterFetch_ = false;
    std::optional<Duration> lastSuccess_; // continuous clock
    QList<AnnouncementBanner> banners_;
    QList<AnnouncementCard> catalogCards_;
    QStringList dismissedIDs_;
    std::optional<AnnouncementBanner> current_;
    QList<AnnouncementCard> cards_;
    qint64 revision_ = 0;
    Cancellable pollTimer_;
    Cancellable boundaryTimer_;
};

} // namespace zv
