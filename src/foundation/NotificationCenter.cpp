#include "foundation/NotificationCenter.h"

#include "foundation/MainQueue.h"

namespace zv {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::remember(QMetaObject::Connection connection) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [](const auto& entry) { return !entry.second; });
    const Token token = nextToken_++;
    observers_.emplace(token, std::move(connection));
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    QMetaObject::Connection connection;
    {
        std::lock_guard lock(mutex_);
        const auto it = observers_.find(token);
        if (it == observers_.end())
            return;
        connection = std::move(it->second);
        observers_.erase(it);
    }
    QObject::disconnect(connection);
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    auto& main = MainQueue::instance();
    if (main.isCurrent())
        Q_EMIT delivered(name, userInfo);
    else
        main.post([this, name, userInfo] { Q_EMIT delivered(name, userInfo); });
}

} // namespace zv
