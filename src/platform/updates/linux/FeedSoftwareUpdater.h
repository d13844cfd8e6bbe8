#pragma once

#include "base/Clock.h"
#include "foundation/Cancellable.h"
#include "platform/updates/SoftwareUpdate.h"
#include "platform/updates/UpdateFeed.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace zv {

// Checks the feed, downloads the newest build above the running one, refuses it unless its
// Ed25519 signature verifies under the configured key, and only then stages it. At quit a
// detached /bin/sh helper waits for this process to end, unpacks the staged archive beside the
// installation folder, swaps the two and starts the program again; every path reaches the helper
// as an argument, never as script text.
class FeedSoftwareUpdater final : public QObject, public SoftwareUpdater {
    Q_OBJECT
public:
    static constexpr Duration kFeedTimeout = std::chrono::seconds(30);
    static constexpr Duration kDownloadTimeout = std::chrono::minutes(10);
    static constexpr qint64 kMaxFeedBytes = 1 << 20;
    static constexpr qint64 kMaxPayloadBytes = qint64(512) << 20;

    FeedSoftwareUpdater();
    ~FeedSoftwareUpdater() override;

    std::expected<void, QString> start(UpdateUserDriver& driver, const UpdateConfig& config) override;
    bool sessionInProgress() const override { return state_ != State::idle; }
    void checkForUpdates() override;
    void installIfStaged() override;

    // The staged archive once a verified download waits for the quit.
    const std::optional<QString>& stagedArchive() const { return staged_; }
    static const QString& installerScript();
    QStringList installerArguments(qint64 pid) const;

private:
    enum class State { idle, checking, found, downloading, ready, installing };

    // Where the body of a request goes, or why there is none.
    using Arrival = void (FeedSoftwareUpdater::*)(std::expected<QByteArray, QString> body);
    void get(const QUrl& url, Duration timeout, qint64 maxBytes, Arrival arrived);
    void feedArrived(std::expected<QByteArray, QString> body);
    void download();
    void payloadArrived(std::expected<QByteArray, QString> body);
    void readyChoice(UpdateChoice choice);
    void fail(const QString& message);
    void dismiss();

    std::unique_ptr<QNetworkAccessManager> network_;
    UpdateUserDriver* driver_ = nullptr;
    UpdateConfig config_;
    QByteArray key_;
    State state_ = State::idle;
    std::optional<FeedItem> item_;
    std::optional<qint64> skipped_;
    std::optional<QString> staged_;
    bool installAtQuit_ = false;
    QPointer<QNetworkReply> reply_;
    Cancellable timeout_;
};

} // namespace zv
