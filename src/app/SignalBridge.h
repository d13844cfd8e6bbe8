#pragma once
// Turns Unix signals (SIGINT, SIGTERM) into a Qt signal on the main thread. The handler only
// writes the signal number to a socket pair, which is all a signal handler may safely do; a
// socket notifier reads it in the event loop. One bridge at a time; the previous handlers come
// back when it is destroyed.

#include <QObject>

#include <initializer_list>
#include <memory>

class QSocketNotifier;

namespace zv {

class SignalBridge : public QObject {
    Q_OBJECT
public:
    explicit SignalBridge(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~SignalBridge() override;

    // False when the socket pair or a handler could not be set up (then nothing is routed).
    bool isActive() const { return notifier_ != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPending();

    struct Saved;
    std::unique_ptr<Saved> saved_;
    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace zv
