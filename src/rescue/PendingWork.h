#pragma once
// Work in flight that main-thread tasks can wait for: it finishes once, with a yes/no answer, and
// can be asked to stop. Main thread only.

#include "foundation/Task.h"

#include <QObject>

#include <functional>
#include <memory>
#include <utility>

namespace zv {

class PendingWork : public QObject {
    Q_OBJECT

public:
    bool isDone() const { return done_; }
    bool answer() const { return answer_; }
    // Once; later calls do nothing.
    void finish(bool answer = true) {
        if (done_)
            return;
        done_ = true;
        answer_ = answer;
        Q_EMIT finished();
    }
    // Asks the work behind it to stop (stopRequested); it still finishes when its owner says so.
    // The owner connects what stops the work once (Qt::SingleShotConnection).
    void cancel() { Q_EMIT stopRequested(); }

    // True once the work finished (at once when it has), false when the waiting task was cancelled.
    static Task<bool> wait(std::shared_ptr<PendingWork> work);

Q_SIGNALS:
    void finished();
    void stopRequested();

private:
    bool done_ = false;
    bool answer_ = false;
};

} // namespace zv
