#pragma once
// A named serial queue on a thread that runs a Qt event loop, so QObjects that need one
// (QWebSocket, QAudioSource, socket notifiers) can live off the main thread.
//
//   auto io = EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.stream"));
//   io->post([io] { auto* socket = new QWebSocket(...); socket->setParent(io->context()); ... });
//
// Jobs run in order between the thread's own Qt events: a batch runs the jobs queued when it
// began, so a flood of posts never starves the thread's sockets and timers. Objects created on
// the thread belong there: delete them in a job, or parent them to context(), which the thread
// deletes before it ends. Dropping the last reference (anywhere, a job of its own included)
// stops the queue after its pending jobs; DispatchQueue::shutdownAll() stops these too.

#include "foundation/Executor.h"
#include "foundation/QueueCore.h"

#include <QString>

#include <memory>

class QObject;
class QThread;

namespace zv {

class EventLoopQueue final : public Executor {
public:
    using State = QueueCore::State;

    static std::shared_ptr<EventLoopQueue> create(const QString& label);
    ~EventLoopQueue() override;

    const QString& label() const { return core_->label(); }

    void post(Job job) override;
    bool isCurrent() const override;

    // The thread the queue's jobs and its objects' events run on.
    QThread* thread() const;
    // An object living on the thread; children are deleted on the thread when the queue ends.
    QObject* context() const;

    State state() const { return core_->state(); }

private:
    explicit EventLoopQueue(const QString& label);

    std::shared_ptr<QueueCore> core_;
};

} // namespace zv
