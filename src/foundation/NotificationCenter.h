#pragma once
// The in-app notification centre: named broadcasts with a user-info map, delivered on the main thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <vector>

namespace zv {

class NotificationCenter {
public:
    using Handler = std::function<void(const QVariantMap& userInfo)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // Observes `name`. With a context object the observer also ends when the context is destroyed.
    Token addObserver(const QString& name, QObject* context, Handler handler);
    void removeObserver(Token token);

    // Delivers to every observer of `name` on the main thread: at once when posted there,
    // else through the main queue.
    void post(const QString& name, const QVariantMap& userInfo = {});

private:
    struct Observer {
        Token token;
        QString name;
        QPointer<QObject> context;
        bool hasContext;
        Handler handler;
    };
    void deliver(const QString& name, const QVariantMap& userInfo);

    std::mutex mutex_;
    std::vector<Observer> observers_;
    Token nextToken_ = 1;
};

} // namespace zv
