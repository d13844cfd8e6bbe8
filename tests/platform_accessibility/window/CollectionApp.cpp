// A program on the accessibility bus whose window holds more elements than a walk of its tree
// visits, with its focused field below the last of them, and that names its focused element
// through its collection, as a browser does. No window on the screen: only its accessible tree.
// Prints "ready" once it is listed by the registry.
//   zv-collection-app

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <cstdio>

namespace zv::detail_CollectionApp {

const QString kBase = QStringLiteral("/org/a11y/atspi/accessible");
const QString kRoot = kBase + QStringLiteral("/root");
const QString kWindow = kBase + QStringLiteral("/window");
const QString kField = kBase + QStringLiteral("/field");
constexpr int kPanels = 700;
QString panel(int i) {
    return kBase + QStringLiteral("/panel") + QString::number(i);
}

// An element's reference: its program's bus name and its object path.
struct Ref {
    QString service;
    QDBusObjectPath path;
};
QDBusArgument& operator<<(QDBusArgument& out, const Ref& r) {
    out.beginStructure();
    out << r.service << r.path;
    out.endStructure();
    return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Ref& r) {
    in.beginStructure();
    in >> r.service >> r.path;
    in.endStructure();
    return in;
}

class Tree final : public QDBusVirtualObject {
public:
    QString service;
    QString registry;

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override {
        const QString path = m.path();
        const QString member = m.member();
        QDBusMessage reply;
        if (member == QLatin1String("GetChildren")) {
            QStringList children;
            if (path == kRoot)
                children << kWindow;
            else if (path == kWindow)
                for (int i = 0; i < kPanels; ++i)
                    children << panel(i);
            else if (path == panel(kPanels - 1))
                children << kField;
            reply = m.createReply(QVariant::fromValue(refs(children)));
        } else if (member == QLatin1String("GetState")) {
            uint low = 1u << 8; // enabled
            if (path == kWindow)
                low |= 1u << 1; // active
            if (path == kField)
                low |= (1u << 7) | (1u << 11) | (1u << 12); // editable, focusable, focused
            reply = m.createReply(QVariant::fromValue(QList<uint>{low, 0}));
        } else if (member == QLatin1String("GetRole")) {
            const uint role = path == kRoot ? 75 : path == kWindow ? 23 : path == kField ? 79 : 39;
            reply = m.createReply(QVariant::fromValue(role));
        } else if (member == QLatin1String("GetInterfaces")) {
            reply = m.createReply(QStringList{QStringLiteral("org.a11y.atspi.Accessible"),
                                              QStringLiteral("org.a11y.atspi.Collection")});
        } else if (member == QLatin1String("GetMatches")) {
            reply = m.createReply(QVariant::fromValue(refs({kField})));
        } else if (member == QLatin1String("Get") &&
                   m.arguments().value(1).toString() == QLatin1String("Parent")) {
            QDBusArgument parent;
            parent.beginStructure();
            if (path == kRoot)
                parent << registry << QDBusObjectPath(kRoot);
            else
                parent << service
                       << QDBusObjectPath(path == kWindow  ? kRoot
                                          : path == kField ? panel(kPanels - 1)
                                                           : kWindow);
            parent.endStructure();
            reply = m.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(parent))));
        } else if (member == QLatin1String("Get")) {
            reply = m.createReply(QVariant::fromValue(QDBusVariant(QString())));
        } else {
            reply = m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
        }
        connection.send(reply);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    QList<Ref> refs(const QStringList& paths) const {
        QList<Ref> out;
        for (const QString& p : paths)
            out.push_back({service, QDBusObjectPath(p)});
        return out;
    }
};

} // namespace zv::detail_CollectionApp

Q_DECLARE_METATYPE(zv::detail_CollectionApp::Ref)

int main(int argc, char** argv) {
    using namespace zv::detail_CollectionApp;
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, 5000);
    if (address.arguments().isEmpty())
        return 1;
    QDBusConnection bus =
        QDBusConnection::connectToBus(address.arguments().first().toString(), QStringLiteral("tree"));
    if (!bus.isConnected())
        return 1;
    Tree tree;
    tree.service = bus.baseService();
    QDBusMessage owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    owner.setArguments({QStringLiteral("org.a11y.atspi.Registry")});
    const QDBusMessage registry = bus.call(owner, QDBus::Block, 5000);
    if (registry.arguments().isEmpty())
        return 1;
    tree.registry = registry.arguments().first().toString();
    if (!bus.registerVirtualObject(kBase, &tree, QDBusConnection::SubPath))
        return 1;
    QDBusArgument plug;
    plug.beginStructure();
    plug << tree.service << QDBusObjectPath(kRoot);
    plug.endStructure();
    QDBusMessage embed =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"), kRoot,
                                       QStringLiteral("org.a11y.atspi.Socket"), QStringLiteral("Embed"));
    embed.setArguments({QVariant::fromValue(plug)});
    // The registry asks this program while it embeds it: the answer is awaited with the loop running.
    QDBusPendingCallWatcher embedded(bus.asyncCall(embed, 5000));
    QObject::connect(&embedded, &QDBusPendingCallWatcher::finished, &app, &QCoreApplication::quit);
    app.exec();
    if (embedded.isError())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
