#pragma once
// The client of the rescue batch job: uploads a kept recording, polls the job until its text is
// ready, gives up within time budgets that grow with the recording, and cancels the jobs it
// abandons on the server. Per-call state lives in the call; the service itself only holds its
// configuration and its network manager.
//
// Main thread only; completions run on the main queue exactly once. The returned handle
// cancels the call, which then reports RescueCancelled.

#include "rescue/RescueTypes.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace zv {

class RescueTranscribeService {
public:
    using Result = RescueTranscribeResult;
    struct Config {
        QString routerURL; // https, or http to this machine; .../api/v1/router.php
        Duration pollInterval{std::chrono::seconds(2)};
        Duration totalDeadline{std::chrono::seconds(180)};
    };

    static constexpr qint64 kMaxAudioBytes = 5767168; // 5.5 MiB
    static constexpr auto kPollWindow = std::chrono::seconds(120);
    static constexpr auto kShortRequestTimeout = std::chrono::seconds(10);
    static constexpr auto kMinCreateTimeout = std::chrono::seconds(180);
    static constexpr auto kMaxCreateTimeout = std::chrono::seconds(900);
    // The session's limit on one transfer as a whole, beyond its idle time-out.
    static constexpr auto kResourceTimeout = std::chrono::seconds(1020);
    inline static const QString kLimitCode = QStringLiteral("rescue_rate_limited");

    using Completion = std::function<void(RescueOutcome)>;
    using JobCreated = std::function<void(const QString& jobID)>;
    struct Call;
    // Cancels a call in flight (it ends as cancelled); safe after its end. Dropping it cancels
    // nothing.
    class Handle {
    public:
        Handle() = default;
        explicit Handle(std::weak_ptr<Call> call) : call_(std::move(call)) {}
        void cancel() const;

    private:
        std::weak_ptr<Call> call_;
    };

    explicit RescueTranscribeService(Config config);
    ~RescueTranscribeService();

    // The instance the application object installed, or null.
    static RescueTranscribeService* shared();

    Handle transcribe(QByteArray audio, RescueSettings settings, QString token, Completion done,
                      JobCreated onJobCreated = {});
    // Fetches the text of a job created earlier (its id came from onJobCreated).
    Handle pollExistingJob(QString jobID, RescueSettings settings, QString token, Completion done);
    // Asks the server to drop the job, in the background; failures are only logged.
    void cancelJob(const QString& jobID, const QString& token);

    // Seconds the Base64 upload takes at 64 kbit/s, plus 60 s.
    static double uploadAllowanceSeconds(qint64 bytes);
    static Duration createTimeoutFor(qint64 bytes);
    Duration deadlineFor(qint64 bytes) const;

    // Request bodies; every field is written, also when empty.
    static QByteArray createBody(const QByteArray& audio, const RescueSettings& settings);
    static QByteArray resultBody(const QString& jobID, const RescueSettings& settings);

    const Config& config() const { return config_; }

private:
    friend struct Call;
    Config config_;
    std::shared_ptr<QNetworkAccessManager> network_;
};

} // namespace zv
