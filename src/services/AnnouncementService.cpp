#include "services/AnnouncementService.h"

#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "models/AnnouncementDate.h"
#include "models/VersionText.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/ReplyTimeouts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace zv {

namespace detail_AnnouncementService {

std::optional<QString> text(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<WallTime> date(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    return parseAnnouncementDate(QStringView(*text));
}

} // namespace detail_AnnouncementService

AnnouncementBanner AnnouncementBanner::fromJson(const QJsonObject& o) {
    using detail_AnnouncementService::text;
    AnnouncementBanner b;
    b.id = text(o, "id").value_or(QString());
    b.typeRaw = text(o, "type").value_or(QStringLiteral("info"));
    b.title = text(o, "title").value_or(QString());
    b.body = text(o, "body").value_or(QString());
    const QJsonValue link = o.value(QLatin1String("link"));
    if (link.isObject()) {
        const QJsonObject l = link.toObject();
        const QJsonValue label = l.value(QLatin1String("label"));
        const QJsonValue url = l.value(QLatin1String("url"));
        auto ok = [](const QJsonValue& v) { return v.isString() || v.isNull() || v.isUndefined(); };
        if (ok(label) && ok(url)) {
            b.linkLabel = text(l, "label");
            b.linkRaw = text(l, "url");
        }
    }
    b.startsAt = text(o, "starts_at");
    b.endsAt = text(o, "ends_at");
    b.minVersion = text(o, "min_app_version");
    b.maxVersion = text(o, "max_app_version");
    const QJsonValue dismissible = o.value(QLatin1String("dismissible"));
    if (dismissible.isBool())
        b.dismissibleRaw = dismissible.toBool();
    return b;
}

bool AnnouncementBanner::isDismissible() const {
    if (typeRaw == QLatin1String("critical"))
        return false;
    return dismissibleRaw.value_or(true);
}

bool AnnouncementBanner::isInWindow(WallTime instant) const {
    using detail_AnnouncementService::date;
    const auto start = date(startsAt);
    const auto end = date(endsAt);
    if (start && instant < *start)
        return false;
    if (end && instant > *end)
        return false;
    return true;
}

std::optional<QUrl> AnnouncementBanner::linkURL(const QStringList& allowedDomains) const {
    if (!linkRaw || linkRaw->isEmpty())
        return std::nullopt;
    const QUrl url(*linkRaw, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https"))
        return std::nullopt;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return std::nullopt;
    for (const QString& domain : allowedDomains) {
        const QString d = domain.toLower();
        if (host == d || host.endsWith(QLatin1Char('.') + d))
            return url;
    }
    return std::nullopt;
}

std::optional<AnnouncementPayload> AnnouncementPayload::parse(const QByteArray& body) {
    const auto parsed = json::parseObject(body);
    if (!parsed)
        return std::nullopt;
    AnnouncementPayload payload;
    const QJsonObject& o = *parsed;
    for (const QJsonValue& b : o.value(QLatin1String("banners")).toArray())
        if (b.isObject())
            payload.banners.append(AnnouncementBanner::fromJson(b.toObject()));
    for (const QJsonValue& c : o.value(QLatin1String("cards")).toArray())
        if (auto card = AnnouncementCard::fromJson(c); card && card->isValid())
            payload.cards.append(*card);
    return payload;
}

AnnouncementService::AnnouncementService(UserDefaults& defaults, Config config,
                                         const AnnouncementSettings& settings)
    : defaults_(defaults), config_(std::move(config)), network_(std::make_unique<QNetworkAccessManager>()),
      settings_(settings) {}

AnnouncementService::~AnnouncementService() {
    pollTimer_.cancel();
    boundaryTimer_.cancel();
}

void AnnouncementService::start() {
    if (started_)
        return;
    started_ = true;
    dismissedIDs_ = defaults_.stringListValue(kDismissedKey).value_or(QStringList());
    loadCachedPayload();
    poll();
}

void AnnouncementService::settingsChanged() {
    QPointer<AnnouncementService> self(this);
    MainQueue::instance().post([self] {
        if (self)
            self->recompute();
    });
}

void AnnouncementService::poll() {
    if (fetch())
        pollAfterFetch_ = true;
    else
        schedulePoll();
}

void AnnouncementService::schedulePoll() {
    QPointer<AnnouncementService> self(this);
    pollTimer_ = Scheduler::current().after(
        MainQueue::instance(), kPollInterval,
        [self] {
            if (self)
                self->poll();
        },
        TimeBase::Continuous);
}

void AnnouncementService::refreshIfStale() {
    const Duration now = Scheduler::current().clock().continuous();
    if (lastSuccess_ && now - *lastSuccess_ < kPollInterval)
        return;
    fetch();
}

bool AnnouncementService::fetch() {
    if (fetching_)
        return false;
    QUrl url(config_.host);
    if (config_.host.isEmpty() || !url.isValid())
        return false;
    fetching_ = true;
    url.setPath(QStringLiteral("/announcements/zelvantone.json"));
    QNetworkRequest request(url);
    request.setRawHeader("X-Platform", "macos");
    const QString language = settings_.announcementLanguage();
    request.setRawHeader("Accept-Language", (language.isEmpty() ? QStringLiteral("de") : language).toUtf8());
    request.setRawHeader("X-App-Version", AppCompatibilityGate::currentAppVersion().toUtf8());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    setBackstopTimeout(request, kTimeout);
    QNetworkReply* reply = network_->get(request);
    limitReply(reply, {.total = kTimeout});
    QPointer<AnnouncementService> self(this);
    QObject::connect(reply, &QNetworkReply::finished, this, [self, reply] {
        reply->deleteLater();
        if (!self)
            return;
        const int status = answeredStatus(*reply);
        if (status == 200) {
            const QByteArray body = reply->readAll();
            if (auto payload = AnnouncementPayload::parse(body)) {
                self->lastSuccess_ = Scheduler::current().clock().continuous();
                self->defaults_.set(kCachedPayloadKey, body);
                self->apply(*payload);
                ++self->revision_;
                Q_EMIT self->revisionChanged();
            }
        } else if (status == 204) {
            self->banners_.clear();
            self->catalogCards_.clear();
            self->recompute();
            self->lastSuccess_ = Scheduler::current().clock().continuous();
            ++self->revision_;
            Q_EMIT self->revisionChanged();
            self->defaults_.remove(kCachedPayloadKey);
        }
        self->fetching_ = false;
        if (std::exchange(self->pollAfterFetch_, false))
            self->schedulePoll();
    });
    return true;
}

void AnnouncementService::loadCachedPayload() {
    const auto bytes = defaults_.dataValue(kCachedPayloadKey);
    if (!bytes)
        return;
    if (auto payload = AnnouncementPayload::parse(*bytes))
        apply(*payload);
}

void AnnouncementService::apply(const AnnouncementPayload& payload) {
    banners_.clear();
    for (const auto& b : payload.banners)
        if (!b.id.isEmpty() && !b.title.isEmpty())
            banners_.append(b);
    catalogCards_ = payload.cards;
    recompute();
}

void AnnouncementService::recompute() {
    cards_ = catalogCards_;
    Q_EMIT cardsChanged();
    scheduleBoundaryRefresh();
    // Before the start no preview is asked for.
    const bool preview = started_ && settings_.announcementPreview();
    const WallTime now = Scheduler::current().wallNow();
    const QString version = AppCompatibilityGate::currentAppVersion();
    QList<const AnnouncementBanner*> eligible;
    for (const auto& b : banners_) {
        if (!preview) {
            if (dismissedIDs_.contains(b.id) || !b.isInWindow(now))
                continue;
            if (b.minVersion && compareVersionTexts(version, *b.minVersion) == -1)
                continue;
            if (b.maxVersion && compareVersionTexts(version, *b.maxVersion) == 1)
                continue;
        }
        eligible.append(&b);
    }
    current_.reset();
    for (const auto* b : eligible)
        if (b->typeRaw == QLatin1String("critical")) {
            current_ = *b;
            break;
        }
    if (!current_ && !eligible.isEmpty())
        current_ = *eligible.first();
    Q_EMIT currentChanged();
}

void AnnouncementService::scheduleBoundaryRefresh() {
    using detail_AnnouncementService::date;
    boundaryTimer_.cancel();
    const WallTime now = Scheduler::current().wallNow();
    std::optional<WallTime> next;
    auto consider = [&](const std::optional<QString>& t) {
        const auto instant = date(t);
        if (instant && *instant > now && (!next || *instant < *next))
            next = instant;
    };
    for (const auto& card : catalogCards_) {
        consider(card.startsAt);
        consider(card.endsAt);
    }
    // Banner bounds too, so that an expired banner also disappears while the document cannot be fetched.
    for (const auto& b : banners_) {
        consider(b.startsAt);
        consider(b.endsAt);
    }
    if (!next)
        return;
    QPointer<AnnouncementService> self(this);
    boundaryTimer_ = Scheduler::current().after(
        MainQueue::instance(), (*next - now) + std::chrono::milliseconds(50),
        [self] {
            if (self)
                self->recompute();
        },
        TimeBase::Continuous);
}

void AnnouncementService::dismiss(const QString& id) {
    if (!current_ || current_->id != id || !current_->isDismissible())
        return;
    if (!dismissedIDs_.contains(id)) {
        dismissedIDs_.append(id);
        while (dismissedIDs_.size() > 50)
            dismissedIDs_.removeFirst();
        defaults_.set(kDismissedKey, dismissedIDs_);
    }
    recompute();
}

} // namespace zv
