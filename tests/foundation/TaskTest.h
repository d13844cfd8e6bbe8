#pragma once
// QObjects the task tests wait on.

#include <QObject>
#include <QString>

namespace zv::test {

// Emits the signals a task waits for.
class SignalSender final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void ping();
    void value(int v);
    void pair(QString text, int n);
};

} // namespace zv::test
