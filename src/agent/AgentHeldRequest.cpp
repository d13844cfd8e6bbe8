#include "agent/AgentHeldRequest.h"

#include "agent/AgentReplyBodies.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QPointer>

namespace zv {

namespace detail_AgentHeldRequest {

// Takes the hang-up from the connection's thread to the request on the main queue.
class HangUpListener final : public AgentAbrissHoerer {
public:
    explicit HangUpListener(QPointer<AgentHeldRequest> request) : request_(std::move(request)) {}
    void abgerissen() override {
        MainQueue::instance().async([request = request_] {
            if (request && !request->isFinished())
                Q_EMIT request->hungUp();
        });
    }

private:
    QPointer<AgentHeldRequest> request_;
};

} // namespace detail_AgentHeldRequest

AgentHeldRequest::AgentHeldRequest(Details details, std::shared_ptr<AgentMcpVerbindung> verbindung,
                                   quint64 deadline, std::optional<quint64> obergrenze, QObject* parent)
    : QObject(parent), details_(std::move(details)), verbindung_(std::move(verbindung)),
      deadline_(obergrenze ? std::min(deadline, *obergrenze) : deadline), upperBound_(obergrenze) {
    armTimer();
    // Told at once when the companion is gone already.
    verbindung_->beiAbriss(
        std::make_shared<detail_AgentHeldRequest::HangUpListener>(QPointer<AgentHeldRequest>(this)));
}

AgentHeldRequest::~AgentHeldRequest() {
    timer_.cancel();
}

void AgentHeldRequest::armTimer() {
    timer_.cancel();
    if (finished_)
        return;
    const quint64 jetzt = detail_AgentReplyBodies::jetztNs();
    const Duration bis(qint64(deadline_ > jetzt ? deadline_ - jetzt : 0));
    timer_ = Scheduler::current().after(
        MainQueue::instance(), bis,
        [self = QPointer<AgentHeldRequest>(this)] {
            if (self && !self->finished_)
                Q_EMIT self->deadlineReached();
        },
        TimeBase::Continuous);
}

void AgentHeldRequest::setDeadline(quint64 deadline, AgentDeadlineChange why) {
    deadline_ = upperBound_ ? std::min(deadline, *upperBound_) : deadline;
    deadlineChange_ = why;
    armTimer();
}

void AgentHeldRequest::raiseUpperBound(quint64 by) {
    if (upperBound_)
        *upperBound_ += by;
}

void AgentHeldRequest::halteHinweisSenden(int seconds) {
    const QPointer<AgentSocketServer> server = verbindung_->server();
    if (!server)
        return;
    wire::AgentReply hinweis;
    hinweis.nonce = details_.nonce.toStdString();
    hinweis.status = wire::AgentReplyStatus::held;
    hinweis.expiresInSeconds = seconds;
    server->zwischenantwort(verbindung_, hinweis, seconds);
}

void AgentHeldRequest::antworten(wire::AgentReply reply, std::function<void(bool)> written) {
    if (finished_)
        return;
    if (verbindung_->server())
        verbindung_->antworten(std::move(reply), std::move(written));
    else if (written)
        written(false);
    finish();
}

void AgentHeldRequest::antwortenSofort(const wire::AgentReply& reply) {
    if (finished_)
        return;
    if (verbindung_->server())
        verbindung_->antwortenSofort(reply);
    finish();
}

void AgentHeldRequest::schliessen() {
    if (finished_)
        return;
    if (verbindung_->server())
        verbindung_->schliessen();
    finish();
}

void AgentHeldRequest::finish() {
    finished_ = true;
    timer_.cancel();
    Q_EMIT finished();
    deleteLater();
}

} // namespace zv
