// A program on the accessibility bus that tells assistive programs about its fields as a browser
// does: it names its focused element through its collection, its first window holds more elements
// than a walk of its tree visits, and its "focused" and "active" states are left where they were:
//   - the first window ("Erste Seite - Browser") says it is active, whichever window is in front;
//   - its first tab's field (/field) keeps the focused state after the second tab (/field2) is
//     shown in its place, and so does the second window's field (/field3) while the first window
//     is in front; a hidden frame's document says it is focused too.
// Both windows are real X windows of this process, with their titles, so that the window manager
// can bring either to the front. The second tab holds editable elements of several roles.
// Prints "ready" once it is listed by the registry and its windows are shown. For each line on its
// standard input it carries out the command and prints it: "tab" shows the second tab in the first
// window (whose title follows it); "window" opens a third window ("Neues Fenster - Browser"), whose
// accessible window has no name yet and whose field (/field4) has the focus; "name" names it.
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
#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

namespace zv::detail_CollectionApp {

const QString kBase = QStringLiteral("/org/a11y/atspi/accessible");
constexpr int kPanels = 700;

// AT-SPI role and state numbers.
enum : uint {
    Frame = 23,
    Panel = 39,
    Application = 75,
    Entry = 79,
    Section = 85,
    DocumentWeb = 95,
    Static = 116,
};
enum : uint {
    Active = 1u << 1,
    Editable = 1u << 7,
    Enabled = 1u << 8,
    Focusable = 1u << 11,
    Focused = 1u << 12,
    MultiLine = 1u << 17,
    Showing = 1u << 25,
    Visible = 1u << 30,
};

struct Node {
    uint role = Panel;
    QString name;
    uint states = Enabled | Showing | Visible;
    QString parent; // empty: none (a document no tab shows)
    QStringList children;
};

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

QString panel(int i) {
    return kBase + QStringLiteral("/panel") + QString::number(i);
}

class Tree final : public QDBusVirtualObject {
public:
    QString service;
    QString registry;
    std::map<QString, Node> nodes;

    Tree() {
        const QString root = kBase + QStringLiteral("/root");
        const auto add = [this](const QString& path, Node node) {
            if (!node.parent.isEmpty())
                nodes[node.parent].children << path;
            nodes[path] = std::move(node);
        };
        add(root, {Application, QStringLiteral("Browser"), Enabled, {}, {}});
        add(kBase + QStringLiteral("/window"),
            {Frame, QStringLiteral("Erste Seite - Browser"), Enabled | Showing | Visible | Active, root, {}});
        for (int i = 0; i < kPanels; ++i)
            add(panel(i), {Panel, {}, Enabled | Showing | Visible, kBase + QStringLiteral("/window"), {}});
        add(kBase + QStringLiteral("/document"), {DocumentWeb,
                                                  QStringLiteral("Erste Seite"),
                                                  Enabled | Showing | Visible | Focusable,
                                                  panel(kPanels - 1),
                                                  {}});
        add(kBase + QStringLiteral("/field"), {Entry,
                                               QStringLiteral("Zeile eins"),
                                               Enabled | Showing | Visible | Editable | Focusable | Focused,
                                               kBase + QStringLiteral("/document"),
                                               {}});
        // The second tab, shown by "tab".
        add(kBase + QStringLiteral("/document2"), {DocumentWeb,
                                                   QStringLiteral("Zweite Registerkarte"),
                                                   Enabled | Showing | Visible | Focusable,
                                                   {},
                                                   {}});
        const QString document2 = kBase + QStringLiteral("/document2");
        const uint editable = Enabled | Showing | Visible | Editable | Focusable;
        add(kBase + QStringLiteral("/field2"),
            {Entry, QStringLiteral("Zeile zwei"), editable | Focused, document2, {}});
        add(kBase + QStringLiteral("/block"),
            {Section, QStringLiteral("Block"), editable | MultiLine, document2, {}});
        add(kBase + QStringLiteral("/run"), {Static,
                                             QStringLiteral("Vorher"),
                                             Enabled | Showing | Visible | Editable,
                                             kBase + QStringLiteral("/block"),
                                             {}});
        add(kBase + QStringLiteral("/lineblock"),
            {Section, QStringLiteral("Zeilenblock"), editable, document2, {}});
        add(kBase + QStringLiteral("/editablepanel"),
            {Panel, QStringLiteral("Tafel"), editable | MultiLine, document2, {}});
        add(kBase + QStringLiteral("/section"),
            {Section, QStringLiteral("Abschnitt"), Enabled | Showing | Visible, document2, {}});
        add(kBase + QStringLiteral("/editabledocument"),
            {DocumentWeb, QStringLiteral("Editierbar"), editable, document2, {}});
        // The second window.
        add(kBase + QStringLiteral("/window2"),
            {Frame, QStringLiteral("Zweites Fenster - Browser"), Enabled | Showing | Visible, root, {}});
        add(kBase + QStringLiteral("/document3"), {DocumentWeb,
                                                   QStringLiteral("Zweites Fenster"),
                                                   Enabled | Showing | Visible | Focusable,
                                                   kBase + QStringLiteral("/window2"),
                                                   {}});
        add(kBase + QStringLiteral("/field3"), {Entry,
                                                QStringLiteral("Zeile drei"),
                                                editable | Focused,
                                                kBase + QStringLiteral("/document3"),
                                                {}});
        // A hidden frame with a document of its own.
        add(kBase + QStringLiteral("/hidden"), {Frame, {}, Enabled | Showing | Visible, root, {}});
        add(kBase + QStringLiteral("/hiddendocument"),
            {DocumentWeb, {}, Enabled | Showing | Visible | Focused, kBase + QStringLiteral("/hidden"), {}});
    }

    // A third window, not yet named for assistive programs.
    void openThirdWindow() {
        const QString root = kBase + QStringLiteral("/root");
        const QString window = kBase + QStringLiteral("/window3");
        nodes[root].children << window;
        nodes[window] = {
            Frame, {}, Enabled | Showing | Visible, root, {kBase + QStringLiteral("/document4")}};
        nodes[kBase + QStringLiteral("/document4")] = {DocumentWeb,
                                                       QStringLiteral("Neues Fenster"),
                                                       Enabled | Showing | Visible | Focusable,
                                                       window,
                                                       {kBase + QStringLiteral("/field4")}};
        nodes[kBase + QStringLiteral("/field4")] = {Entry,
                                                    QStringLiteral("Zeile vier"),
                                                    Enabled | Showing | Visible | Editable | Focusable |
                                                        Focused,
                                                    kBase + QStringLiteral("/document4"),
                                                    {}};
    }
    void nameThirdWindow() {
        nodes[kBase + QStringLiteral("/window3")].name = QStringLiteral("Neues Fenster - Browser");
    }

    // The first window shows the second tab: the first tab's document leaves the tree.
    void showSecondTab() {
        const QString holder = panel(kPanels - 1);
        nodes[holder].children = QStringList{kBase + QStringLiteral("/document2")};
        nodes[kBase + QStringLiteral("/document")].parent.clear();
        nodes[kBase + QStringLiteral("/document2")].parent = holder;
        nodes[kBase + QStringLiteral("/window")].name = QStringLiteral("Zweite Registerkarte - Browser");
    }

    bool handleMessage(const QDBusMessage& m, const QDBusConnection& connection) override {
        const QString path = m.path();
        const QString member = m.member();
        const auto it = nodes.find(path);
        QDBusMessage reply;
        if (it == nodes.end()) {
            reply = m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), path);
        } else if (member == QLatin1String("GetChildren")) {
            reply = m.createReply(QVariant::fromValue(refs(it->second.children)));
        } else if (member == QLatin1String("GetState")) {
            reply = m.createReply(QVariant::fromValue(QList<uint>{it->second.states, 0}));
        } else if (member == QLatin1String("GetRole")) {
            reply = m.createReply(QVariant::fromValue(it->second.role));
        } else if (member == QLatin1String("GetInterfaces")) {
            reply = m.createReply(QStringList{QStringLiteral("org.a11y.atspi.Accessible"),
                                              QStringLiteral("org.a11y.atspi.Collection")});
        } else if (member == QLatin1String("GetMatches")) {
            // Every focused element below this one, in the order of the tree, as many as asked.
            QStringList found;
            collectFocused(path, &found);
            const int count = m.arguments().value(2).toInt();
            if (count > 0 && found.size() > count)
                found = found.mid(0, count);
            reply = m.createReply(QVariant::fromValue(refs(found)));
        } else if (member == QLatin1String("Get") &&
                   m.arguments().value(1).toString() == QLatin1String("Parent")) {
            QDBusArgument parent;
            parent.beginStructure();
            if (it->second.role == Application)
                parent << registry << QDBusObjectPath(kBase + QStringLiteral("/root"));
            else if (it->second.parent.isEmpty())
                parent << service << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/null"));
            else
                parent << service << QDBusObjectPath(it->second.parent);
            parent.endStructure();
            reply = m.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(parent))));
        } else if (member == QLatin1String("Get") &&
                   m.arguments().value(1).toString() == QLatin1String("Name")) {
            reply = m.createReply(QVariant::fromValue(QDBusVariant(it->second.name)));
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
    void collectFocused(const QString& path, QStringList* found) const {
        for (const QString& child : nodes.at(path).children) {
            if (nodes.at(child).states & Focused)
                found->push_back(child);
            collectFocused(child, found);
        }
    }
    QList<Ref> refs(const QStringList& paths) const {
        QList<Ref> out;
        for (const QString& p : paths)
            out.push_back({service, QDBusObjectPath(p)});
        return out;
    }
};

// A top-level X window of this process with its title, as the window manager sees a browser's.
class XWindow {
public:
    XWindow(Display* display, int x, const QString& title) : display_(display) {
        window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), x, 0, 300, 200, 0, 0,
                                      WhitePixel(display, DefaultScreen(display)));
        const unsigned long pid = ::getpid();
        XChangeProperty(display, window_, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        setTitle(title);
        XMapWindow(display, window_);
        XFlush(display);
    }
    void setTitle(const QString& title) {
        const QByteArray utf8 = title.toUtf8();
        XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                        XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
        XStoreName(display_, window_, utf8.constData());
        XFlush(display_);
    }

private:
    Display* display_;
    Window window_ = 0;
};

} // namespace zv::detail_CollectionApp

Q_DECLARE_METATYPE(zv::detail_CollectionApp::Ref)

int main(int argc, char** argv) {
    using namespace zv::detail_CollectionApp;
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Ref>();
    qDBusRegisterMetaType<QList<Ref>>();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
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
    XWindow first(display, 0, tree.nodes[kBase + QStringLiteral("/window")].name);
    XWindow second(display, 400, tree.nodes[kBase + QStringLiteral("/window2")].name);
    QDBusArgument plug;
    plug.beginStructure();
    plug << tree.service << QDBusObjectPath(kBase + QStringLiteral("/root"));
    plug.endStructure();
    QDBusMessage embed = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), kBase + QStringLiteral("/root"),
        QStringLiteral("org.a11y.atspi.Socket"), QStringLiteral("Embed"));
    embed.setArguments({QVariant::fromValue(plug)});
    // The registry asks this program while it embeds it: the answer is awaited with the loop running.
    QDBusPendingCallWatcher embedded(bus.asyncCall(embed, 5000));
    QObject::connect(&embedded, &QDBusPendingCallWatcher::finished, &app, &QCoreApplication::quit);
    app.exec();
    if (embedded.isError())
        return 1;

    std::unique_ptr<XWindow> third;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        const QByteArray command = QByteArray(line, int(n)).trimmed();
        if (command == "tab") {
            tree.showSecondTab();
            first.setTitle(tree.nodes[kBase + QStringLiteral("/window")].name);
        } else if (command == "window") {
            tree.openThirdWindow();
            third = std::make_unique<XWindow>(display, 800, QStringLiteral("Neues Fenster - Browser"));
        } else if (command == "name") {
            tree.nameThirdWindow();
        } else {
            return;
        }
        std::printf("%s\n", command.constData());
        std::fflush(stdout);
    });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
