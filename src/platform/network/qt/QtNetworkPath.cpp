#include "platform/network/qt/QtNetworkPath.h"

#include <QNetworkInformation>

namespace zv {

namespace detail_QtNetworkPath {

// Unknown says nothing about the path: no update.
std::optional<bool> usable(QNetworkInformation::Reachability reachability) {
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
        return true;
    case QNetworkInformation::Reachability::Unknown:
        return std::nullopt;
    default:
        return false;
    }
}

} // namespace detail_QtNetworkPath

QtNetworkPathMonitor::QtNetworkPathMonitor() = default;
QtNetworkPathMonitor::~QtNetworkPathMonitor() = default;

QString QtNetworkPathMonitor::loadBackend() {
    if (!QNetworkInformation::instance()) {
        // Reachability is what the monitor needs; any backend that reports it will do.
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return {};
    }
    return QNetworkInformation::instance() ? QNetworkInformation::instance()->backendName() : QString();
}

void QtNetworkPathMonitor::start(const std::shared_ptr<Executor>& queue,
                                 std::weak_ptr<NetworkPathListener> listener) {
    if (context_ || loadBackend().isEmpty())
        return;
    context_ = std::make_unique<QObject>();
    std::weak_ptr<Executor> weakQueue = queue;
    auto deliver = [weakQueue, listener](QNetworkInformation::Reachability reachability) {
        const auto state = detail_QtNetworkPath::usable(reachability);
        if (!state)
            return;
        if (auto q = weakQueue.lock())
            q->post([listener, usable = *state] {
                if (auto l = listener.lock())
                    l->pathChanged(usable);
            });
    };
    QNetworkInformation* info = QNetworkInformation::instance();
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, context_.get(), deliver);
    deliver(info->reachability());
}

} // namespace zv
