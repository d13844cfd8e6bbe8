#pragma once
// What a screen reader reads of this process's windows: the tree the process publishes on the
// accessibility bus of the private desktop (tests/support/with-desktop.sh), read over AT-SPI as an
// assistive technology reads it. This process answers the calls itself, on its main thread, so
// every call is made without blocking and the event loop runs until the answers are in.

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QList>
#include <QString>

#include <unistd.h>

#include <memory>
#include <vector>

namespace zv::test {

// One node of the tree as AT-SPI gives it.
struct AtspiNode {
    QString service;
    QString path;
    QString name;
    QString description;
    QString roleName;
    quint32 role = 0;
    QList<quint32> states;
    // Its place in the tree, from the application down, by the names (or roles) of its ancestors.
    QString trail;

    // AT-SPI's state numbers (atspi-constants.h).
    static constexpr int kFocusable = 11;
    static constexpr int kShowing = 25;
    static constexpr int kVisible = 30;
    bool hasState(int state) const {
        const int word = state / 32;
        return word < states.size() && (states.at(word) & (1u << (state % 32)));
    }
};

class AtspiTree {
public:
    AtspiTree() {
        // The accessibility bus's address, from the session bus, as assistive technology finds it.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            reply.arguments().constFirst().toString(), QStringLiteral("zv-test-atspi-reader")));
    }
    ~AtspiTree() {
        bus_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("zv-test-atspi-reader"));
    }
    bool isOpen() const { return bus_ && bus_->isConnected(); }

    // Every node of this process's application, read from its root down; empty when the process is
    // not (yet) registered with the desktop's registry.
    std::vector<AtspiNode> readOwnApplication() {
        const QString service = ownService();
        if (service.isEmpty())
            return {};
        std::vector<AtspiNode> nodes;
        std::vector<AtspiNode> level{AtspiNode{service, QStringLiteral("/org/a11y/atspi/accessible/root")}};
        while (!level.empty() && nodes.size() < 20000) {
            describe(level);
            std::vector<std::vector<std::pair<QString, QString>>> children = childrenOf(level);
            std::vector<AtspiNode> next;
            for (std::size_t i = 0; i < level.size(); ++i) {
                const QString here = level[i].name.isEmpty() ? level[i].roleName : level[i].name;
                for (const auto& [childService, childPath] : children[i]) {
                    AtspiNode child{childService, childPath};
                    child.trail = level[i].trail + QStringLiteral(" > ") + here;
                    next.push_back(child);
                }
            }
            nodes.insert(nodes.end(), level.begin(), level.end());
            level = std::move(next);
        }
        return nodes;
    }

private:
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& arguments = {}) const {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return message;
    }

    // Sends every message at once and runs the event loop until all are answered.
    std::vector<QDBusMessage> answers(const std::vector<QDBusMessage>& messages) const {
        std::vector<std::unique_ptr<QDBusPendingCallWatcher>> watchers;
        for (const QDBusMessage& message : messages)
            watchers.push_back(std::make_unique<QDBusPendingCallWatcher>(bus_->asyncCall(message, 5000)));
        scheduler().pumpUntil([&] {
            for (const auto& watcher : watchers)
                if (!watcher->isFinished())
                    return false;
            return true;
        });
        std::vector<QDBusMessage> replies;
        for (const auto& watcher : watchers)
            replies.push_back(watcher->isFinished() ? watcher->reply() : QDBusMessage());
        return replies;
    }

    QString ownService() const {
        const QString registry = QStringLiteral("org.a11y.atspi.Registry");
        const std::vector<QDBusMessage> apps =
            answers({call(registry, QStringLiteral("/org/a11y/atspi/accessible/root"),
                          QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"))});
        for (const auto& [service, path] : references(apps.front())) {
            const std::vector<QDBusMessage> pid =
                answers({call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                              QStringLiteral("org.freedesktop.DBus"),
                              QStringLiteral("GetConnectionUnixProcessID"), {service})});
            if (!pid.front().arguments().isEmpty() &&
                pid.front().arguments().constFirst().toUInt() == uint(getpid()))
                return service;
        }
        return {};
    }

    // The (service, path) pairs of an answer of type a(so).
    static std::vector<std::pair<QString, QString>> references(const QDBusMessage& reply) {
        std::vector<std::pair<QString, QString>> out;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return out;
        const QDBusArgument argument = reply.arguments().constFirst().value<QDBusArgument>();
        argument.beginArray();
        while (!argument.atEnd()) {
            QString service;
            QDBusObjectPath path;
            argument.beginStructure();
            argument >> service >> path;
            argument.endStructure();
            out.emplace_back(service, path.path());
        }
        argument.endArray();
        return out;
    }

    void describe(std::vector<AtspiNode>& nodes) const {
        const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
        const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
        std::vector<QDBusMessage> messages;
        for (const AtspiNode& node : nodes) {
            messages.push_back(call(node.service, node.path, properties, QStringLiteral("Get"),
                                    {accessible, QStringLiteral("Name")}));
            messages.push_back(call(node.service, node.path, properties, QStringLiteral("Get"),
                                    {accessible, QStringLiteral("Description")}));
            messages.push_back(call(node.service, node.path, accessible, QStringLiteral("GetRole")));
            messages.push_back(call(node.service, node.path, accessible, QStringLiteral("GetRoleName")));
            messages.push_back(call(node.service, node.path, accessible, QStringLiteral("GetState")));
        }
        const std::vector<QDBusMessage> replies = answers(messages);
        const auto first = [](const QDBusMessage& reply) {
            return reply.arguments().isEmpty() ? QVariant() : reply.arguments().constFirst();
        };
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            AtspiNode& node = nodes[i];
            node.name = first(replies[5 * i]).value<QDBusVariant>().variant().toString();
            node.description = first(replies[5 * i + 1]).value<QDBusVariant>().variant().toString();
            node.role = first(replies[5 * i + 2]).toUInt();
            node.roleName = first(replies[5 * i + 3]).toString();
            const QVariant states = first(replies[5 * i + 4]);
            if (states.canConvert<QDBusArgument>())
                states.value<QDBusArgument>() >> node.states;
        }
    }

    std::vector<std::vector<std::pair<QString, QString>>>
    childrenOf(const std::vector<AtspiNode>& nodes) const {
        std::vector<QDBusMessage> messages;
        for (const AtspiNode& node : nodes)
            messages.push_back(call(node.service, node.path, QStringLiteral("org.a11y.atspi.Accessible"),
                                    QStringLiteral("GetChildren")));
        std::vector<std::vector<std::pair<QString, QString>>> out;
        for (const QDBusMessage& reply : answers(messages))
            out.push_back(references(reply));
        return out;
    }

    std::unique_ptr<QDBusConnection> bus_;
};

} // namespace zv::test
