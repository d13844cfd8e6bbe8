#include "diagnostics/TelemetryUploader.h"

#include "diagnostics/Log.h"
#include "diagnostics/TelemetryBodies.h"
#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/TelemetryContext.h"
#include "foundation/DispatchQueue.h"
#include "foundation/Json.h"
#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/SharedInstance.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <cmath>

namespace zv {

namespace detail_TelemetryUploader {

// One manager for the process, on the main thread.
QNetworkAccessManager& network() {
    static auto* manager = new QNetworkAccessManager();
    return *manager;
}

} // namespace detail_TelemetryUploader

// The answer to one request, handed from the main thread to the upload queue. Settled once: by
// the reply, or as failed when the uploader closes while the request is still out.
struct TelemetryUploader::PendingReply {
    Latch latch;
    std::mutex mutex;
    bool settled = false;
    UploadOutcome outcome = UploadFailed{};

    void settle(UploadOutcome answer) {
        {
            std::lock_guard lock(mutex);
            if (settled)
                return;
            settled = true;
            outcome = std::move(answer);
        }
        latch.countDown();
    }
};

namespace detail_TelemetryUploader {

struct ReplyTimers {
    Cancellable overall;
    Cancellable idle;
};

std::optional<std::int64_t> integerMember(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (d != std::floor(d))
        return std::nullopt;
    return v.toInteger();
}

bool countsAgainstHead(int status) {
    return status >= 400 && status < 500 && status != 429;
}

} // namespace detail_TelemetryUploader

bool TelemetryUploader::mayCarryToken(const QUrl& url) {
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

TelemetryUploader* TelemetryUploader::shared() {
    return SharedInstance<TelemetryUploader>::get();
}

TelemetryUploader::TelemetryUploader(Config config, const TelemetryRoute& telemetry)
    : config_(std::move(config)), telemetry_(telemetry),
      queue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.telemetry-up"))) {
    if (config_.appVersion.isEmpty())
        config_.appVersion = TelemetryFixedValues::process().appVersion;
}

TelemetryUploader::~TelemetryUploader() {
    // At quit the main event loop has ended, so a request still out never completes: settle it as
    // failed (its rows stay for the next launch) instead of holding the quit for its time-out.
    {
        std::lock_guard lock(pendingMutex_);
        closing_ = true;
        for (const auto& reply : pending_)
            reply->settle(UploadFailed{});
    }
    queue_->sync([] {});
}

void TelemetryUploader::setEndpoint(const QString& endpoint) {
    std::lock_guard lock(configMutex_);
    config_.endpoint = endpoint;
}

void TelemetryUploader::setStoredToken(const StoredSessionToken* source) {
    storedToken_->store(source);
}

void TelemetryUploader::setDictationActive(bool active) {
    std::lock_guard lock(dictationMutex_);
    dictationActive_ = active;
}

bool TelemetryUploader::dictationActive() const {
    std::lock_guard lock(dictationMutex_);
    return dictationActive_;
}

QString TelemetryUploader::installationID() const {
    return config_.installationID ? *config_.installationID : zv::installationID();
}

void TelemetryUploader::flush(std::optional<QString> bearerToken) {
    queue_->async([this, token = std::move(bearerToken)] { runCycle(token); });
}

void TelemetryUploader::scheduleIdleFlush() {
    queue_->async([this] {
        if (idleFlushPending_)
            return;
        idleFlushPending_ = true;
        Scheduler::current().after(*queue_, std::chrono::seconds(1), [this] {
            idleFlushPending_ = false;
            // The session lives on the main thread: its token is read there, never from this queue.
            std::optional<QString> token;
            if (storedToken_->load()) {
                auto read = [source = storedToken_]() -> std::optional<QString> {
                    const StoredSessionToken* current = source->load();
                    return current ? current->storedSessionToken() : std::nullopt;
                };
                token = MainQueue::instance()
                            .hop<std::optional<QString>>(kStoredTokenBudget, std::move(read))
                            .value_or(std::nullopt);
            }
            runCycle(token);
        });
    });
}

void TelemetryUploader::runCycle(const std::optional<QString>& token) {
    if (inFlight_ || dictationActive())
        return;
    std::shared_ptr<TelemetryBuffer> buffer = telemetry_.buffer();
    if (!buffer)
        return;
    inFlight_ = true;
    if (!dictationActive())
        countersStage(*buffer, buffer, token);
    if (!dictationActive())
        eventsStage(*buffer, buffer, token);
    if (!dictationActive())
        settingsStage(*buffer, buffer, token);
    inFlight_ = false;
    ++completedCycles_;
}

void TelemetryUploader::countersStage(TelemetryBuffer& buffer, const std::shared_ptr<TelemetryBuffer>& keep,
                                      const std::optional<QString>& token) {
    const auto rows = buffer.sync([keep] { return keep->pendingCounters(); })
                          .value_or(std::vector<TelemetryBuffer::CounterRow>{});
    if (rows.empty())
        return;
    const auto body = counterBatchBody(rows, installationID());
    if (!body)
        return;
    if (std::holds_alternative<UploadAccepted>(send(*body, token)))
        buffer.deleteCounters(rows);
}

void TelemetryUploader::eventsStage(TelemetryBuffer& buffer, const std::shared_ptr<TelemetryBuffer>& keep,
                                    const std::optional<QString>& token) {
    for (;;) {
        if (dictationActive())
            return;
        const auto rows = buffer.sync([keep] { return keep->fetchEvents(kBatchLimit); })
                              .value_or(std::vector<TelemetryBuffer::Row>{});
        if (rows.empty())
            return;
        const auto [overflow, rejectCode] = buffer.sync([keep] { return keep->selfStatus(); })
                                                .value_or(std::pair<std::int64_t, std::int64_t>{0, 0});
        const auto body = eventBatchBody(rows, overflow, rejectCode, installationID());
        if (!body) {
            qCWarning(lcTelemetry) << "Telemetrie-Batch nicht kodierbar – übersprungen.";
            return;
        }
        const std::int64_t lastId = rows.back().id;
        const UploadOutcome outcome = send(*body, token);
        if (std::holds_alternative<UploadAccepted>(outcome)) {
            buffer.queue().async([keep, lastId, sent = overflow] {
                keep->deleteEvents(lastId);
                keep->acknowledgeSelfStatus(sent);
            });
            rejectedHeadID_ = 0;
            rejectedHeadCount_ = 0;
            if (rows.size() == std::size_t(kBatchLimit))
                continue;
            return;
        }
        if (const auto* rejected = std::get_if<UploadRejected>(&outcome)) {
            buffer.setLastRejectCode(rejected->status);
            if (!detail_TelemetryUploader::countsAgainstHead(rejected->status))
                return;
            // The head is named by its highest row: a batch that grew is another batch. Once it
            // is full (or nothing joins), the same rows are refused in a row and given up.
            if (lastId != rejectedHeadID_) {
                rejectedHeadID_ = lastId;
                rejectedHeadCount_ = 0;
            }
            if (++rejectedHeadCount_ < kMaxHeadRejects)
                return;
            qCWarning(lcTelemetry).noquote()
                << QStringLiteral("Telemetrie-Kopf-Batch nach %1 Ablehnungen (HTTP %2) verworfen.")
                       .arg(kMaxHeadRejects)
                       .arg(rejected->status);
            buffer.dropEvents(rejectedHeadID_);
            rejectedHeadID_ = 0;
            rejectedHeadCount_ = 0;
        }
        return;
    }
}

void TelemetryUploader::settingsStage(TelemetryBuffer& buffer, const std::shared_ptr<TelemetryBuffer>& keep,
                                      const std::optional<QString>& token) {
    for (;;) {
        if (dictationActive())
            return;
        const auto rows = buffer.sync([keep] { return keep->fetchSettings(kSettingsBatchLimit); })
                              .value_or(std::vector<TelemetryBuffer::SettingsRow>{});
        std::vector<TelemetryBuffer::SettingsRow> selected;
        std::int64_t bytes = 0;
        for (const auto& row : rows) {
            const std::int64_t size = row.body.toUtf8().size();
            if (!selected.empty() && bytes + size > kSettingsRequestBytes)
                break;
            bytes += size;
            selected.push_back(row);
        }
        if (selected.empty())
            return;
        const std::int64_t lastId = selected.back().id;

        QList<QJsonObject> snapshots;
        bool readable = true;
        for (const auto& row : selected) {
            const auto object = json::parseObject(row.body.toUtf8());
            if (!object) {
                readable = false;
                break;
            }
            snapshots.append(*object);
        }
        const auto body = readable ? settingsBatchBody(snapshots, installationID()) : std::nullopt;
        if (!body) {
            qCWarning(lcTelemetry) << "Einstellungs-Schnappschuss nicht lesbar – verworfen.";
            buffer.deleteSettings(lastId);
            return;
        }

        const UploadOutcome outcome = send(*body, token);
        if (const auto* accepted = std::get_if<UploadAccepted>(&outcome)) {
            if (!accepted->answer || !accepted->answer->contains(QLatin1String("settings")))
                return; // kept for a later cycle
            if (const auto invalid =
                    detail_TelemetryUploader::integerMember(*accepted->answer, "settings_invalid");
                invalid && *invalid > 0) {
                qCWarning(lcTelemetry).noquote()
                    << QStringLiteral("Server verwarf %1 Einstellungs-Schnappschüsse als ungültig.")
                           .arg(*invalid);
            }
            if (const auto dropped =
                    detail_TelemetryUploader::integerMember(*accepted->answer, "settings_dropped");
                dropped && *dropped > 0) {
                qCWarning(lcTelemetry).noquote()
                    << QStringLiteral("Server verwarf %1 Einträge aus Einstellungs-Schnappschüssen.")
                           .arg(*dropped);
            }
            buffer.deleteSettings(lastId);
            rejectedSettingsHeadID_ = 0;
            rejectedSettingsHeadCount_ = 0;
            if ((selected.size() < rows.size() || rows.size() == std::size_t(kSettingsBatchLimit)) &&
                !dictationActive())
                continue;
            return;
        }
        if (const auto* rejected = std::get_if<UploadRejected>(&outcome);
            rejected && detail_TelemetryUploader::countsAgainstHead(rejected->status)) {
            if (lastId != rejectedSettingsHeadID_) {
                rejectedSettingsHeadID_ = lastId;
                rejectedSettingsHeadCount_ = 0;
            }
            if (++rejectedSettingsHeadCount_ >= kMaxHeadRejects) {
                qCWarning(lcTelemetry).noquote()
                    << QStringLiteral("Einstellungs-Schnappschüsse nach %1 Ablehnungen (HTTP %2) verworfen.")
                           .arg(kMaxHeadRejects)
                           .arg(rejected->status);
                buffer.deleteSettings(rejectedSettingsHeadID_);
                rejectedSettingsHeadID_ = 0;
                rejectedSettingsHeadCount_ = 0;
            }
        }
        return;
    }
}

UploadOutcome TelemetryUploader::send(const QByteArray& body, const std::optional<QString>& token) {
    using namespace detail_TelemetryUploader;
    QString endpoint;
    {
        std::lock_guard lock(configMutex_);
        endpoint = config_.endpoint;
    }
    const QUrl url(endpoint, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return UploadRejected{0};

    const bool withToken = token && mayCarryToken(url);
    const QString appVersion = config_.appVersion;
    const Duration requestTimeout = config_.requestTimeout;
    const Duration idleTimeout = config_.idleTimeout;
    auto box = std::make_shared<PendingReply>();
    {
        std::lock_guard lock(pendingMutex_);
        if (closing_)
            return UploadFailed{};
        pending_.insert(box);
    }

    MainQueue::instance().post(
        [box, url, body, appVersion, requestTimeout, idleTimeout,
         authorization = withToken ? QByteArray("Bearer ") + token->toUtf8() : QByteArray()] {
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            request.setRawHeader(QByteArrayLiteral("X-App-Version"), appVersion.toUtf8());
            if (!authorization.isEmpty())
                request.setRawHeader(QByteArrayLiteral("Authorization"), authorization);
            // Qt's own time-out is only a backstop; the scheduler timers below end the request.
            request.setTransferTimeout(
                int(std::chrono::duration_cast<std::chrono::milliseconds>(requestTimeout).count() * 2));
            QNetworkReply* reply = network().post(request, body);
            QPointer<QNetworkReply> guard(reply);
            auto timers = std::make_shared<ReplyTimers>();
            auto abort = [guard] {
                if (guard)
                    guard->abort();
            };
            timers->overall = Scheduler::current().after(MainQueue::instance(), requestTimeout, abort);
            auto rearmIdle = [timers, idleTimeout, abort] {
                timers->idle.cancel();
                timers->idle = Scheduler::current().after(MainQueue::instance(), idleTimeout, abort);
            };
            rearmIdle();
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply,
                             [rearmIdle](qint64, qint64) { rearmIdle(); });
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                             [rearmIdle](qint64, qint64) { rearmIdle(); });
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, box, timers] {
                timers->overall.cancel();
                timers->idle.cancel();
                UploadOutcome outcome = UploadFailed{};
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                if (status.isValid()) {
                    const int code = status.toInt();
                    if (code >= 200 && code <= 299) {
                        UploadAccepted accepted;
                        if (const auto object = json::parseObject(reply->readAll()))
                            accepted.answer = *object;
                        outcome = accepted;
                    } else {
                        outcome = UploadRejected{code};
                    }
                }
                box->settle(std::move(outcome));
                reply->deleteLater();
            });
        });

    // The request's own timers end it; this bound only keeps a lost completion from parking the queue.
    const bool answered =
        Scheduler::current().wait(box->latch, requestTimeout * 2 + std::chrono::seconds(10));
    {
        std::lock_guard lock(pendingMutex_);
        pending_.erase(box);
    }
    if (!answered)
        return UploadFailed{};
    std::lock_guard lock(box->mutex);
    return box->outcome;
}

} // namespace zv
