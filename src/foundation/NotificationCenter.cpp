#include "foundation/NotificationCenter.h"

#include "foundation/MainQueue.h"

namespace zv {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(const QString& name, QObject* context,
                                                          Handler handler) {
    std::lock_guard lock(mutex_);
    const Token token = nextToken_++;
    observers_.push_back({token, name, QPointer<QObject>(context), context != nullptr, std::move(handler)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [token](const Observer& o) { return o.token == token; });
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    auto& main = MainQueue::instance();
    if (main.isCurrent())
        deliver(name, userInfo);
    else
        main.post([this, name, userInfo] { deliver(name, userInfo); });
}

void NotificationCenter::deliver(const QString& name, const QVariantMap& userInfo) {
    // Copy the matching handlers first: a handler may add or remove observers.
    std::vector<std::pair<Token, Handler>> targets;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(observers_, [](const Observer& o) { return o.hasContext && o.context.isNull(); });
        for (const auto& o : observers_)
            if (o.name == name)
                targets.emplace_back(o.token, o.handler);
    }
    for (const auto& [token, handler] : targets) {
        bool stillObserving = false;
        {
            std::lock_guard lock(mutex_);
            for (const auto& o : observers_)
                if (o.token == token && !(o.hasContext && o.context.isNull()))
                    stillObserving = true;
        }
        if (stillObserving)
            handler(userInfo);
    }
}

} // namespace zv
