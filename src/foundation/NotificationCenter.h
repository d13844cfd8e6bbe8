#pragma once
// The in-app notification centre: named broadcasts with a user-info map, delivered on the main thread.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace zv {

class NotificationCenter : public QObject {
    Q_OBJECT

public:
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // Observes `name`: `handler` gets the user info of each such broadcast. With a context object
    // the observer also ends when the context is destroyed. An observer added while a broadcast is
    // delivered hears the next one; one removed during it is not called any more.
    template <class Handler> Token addObserver(const QString& name, QObject* context, Handler handler) {
        auto observer = [name, handler = std::move(handler)](const QString& posted,
                                                             const QVariantMap& userInfo) mutable {
            if (posted == name)
                handler(userInfo);
        };
        return remember(QObject::connect(this, &NotificationCenter::delivered, context ? context : this,
                                         std::move(observer), Qt::DirectConnection));
    }
    void removeObserver(Token token);

    // Delivers to every observer of `name` on the main thread: at once when posted there,
    // else through the main queue.
    void post(const QString& name, const QVariantMap& userInfo = {});

Q_SIGNALS:
    // Every broadcast, on the main thread.
    void delivered(const QString& name, const QVariantMap& userInfo);

private:
    Token remember(QMetaObject::Connection connection);

    std::mutex mutex_;
    // Observers whose context went are dropped at the next addition.
    std::map<Token, QMetaObject::Connection> observers_;
    Token nextToken_ = 1;
};

} // namespace zv
