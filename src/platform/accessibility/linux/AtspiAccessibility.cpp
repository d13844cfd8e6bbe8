#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "platform/accessibility/linux/X11FrontWindow.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include <unistd.h>

namespace zv::detail_AtspiAccessibility {

inline const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
inline const QString kText = QStringLiteral("org.a11y.atspi.Text");
inline const QString kEditable = QStringLiteral("org.a11y.atspi.EditableText");
inline const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
inline const QString kDocument = QStringLiteral("org.a11y.atspi.Document");
inline const QString kCollection = QStringLiteral("org.a11y.atspi.Collection");
inline const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
inline const QString kRootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
inline const QString kNullPath = QStringLiteral("/org/a11y/atspi/null");
inline const QString kSystemService = QStringLiteral("atspi:system");

// AT-SPI role and state numbers this backend looks at.
enum Role : uint {
    RoleCheckBox = 7,
    RoleComboBox = 11,
    RoleDialog = 16,
    RoleFiller = 20,
    RoleFrame = 23,
    RolePanel = 39,
    RoleImage = 27,
    RoleLabel = 29,
    RoleList = 31,
    RolePageTabList = 38,
    RolePasswordText = 40,
    RolePushButton = 43,
    RoleRadioButton = 44,
    RoleScrollPane = 49,
    RoleSlider = 51,
    RoleSpinButton = 52,
    RoleTable = 55,
    RoleTableCell = 56,
    RoleText = 61,
    RoleToggleButton = 62,
    RoleToolBar = 63,
    RoleTree = 65,
    RoleWindow = 69,
    RoleApplication = 75,
    RoleEntry = 79,
    RoleLink = 88,
    RoleTableRow = 90,
    RoleDocumentWeb = 95,
};
enum State : uint {
    StateActive = 1,
    StateDefunct = 6,
    StateEditable = 7,
    StateFocusable = 11,
    StateFocused = 12,
    StateMultiLine = 17
};

struct Ref {
    QString service;
    QString path;
};

inline Ref readRef(const QDBusArgument& arg) {
    Ref r;
    QDBusObjectPath p;
    arg.beginStructure();
    arg >> r.service >> p;
    arg.endStructure();
    r.path = p.path();
    return r;
}

inline std::vector<Ref> readRefs(const QDBusArgument& arg) {
    std::vector<Ref> out;
    arg.beginArray();
    while (!arg.atEnd())
        out.push_back(readRef(arg));
    arg.endArray();
    return out;
}

// Code-point offset <-> UTF-16 index in `text`.
inline std::int64_t toUtf16(const QString& text, std::int64_t points) {
    std::int64_t i = 0;
    for (std::int64_t n = 0; n < points && i < text.size(); ++n)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return i;
}
inline std::int64_t toPoints(const QString& text, std::int64_t units) {
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < units && i < text.size(); ++n)
        i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    return n;
}

} // namespace zv::detail_AtspiAccessibility

namespace zv {

struct AtspiAccessibility::Impl {
    std::mutex mutex;
    std::optional<QDBusConnection> bus;
    bool tried = false;
    // Time-outs set for single elements, and the one set on the system-wide element, which
    // stands for every element without its own.
    std::mutex timeoutMutex;
    std::map<std::pair<QString, QString>, Duration> timeouts;
    Duration defaultTimeout = ax::kMessagingTimeout;

    void setTimeout(const QString& service, const QString& path, Duration timeout) {
        std::lock_guard lock(timeoutMutex);
        const bool reset = timeout <= Duration::zero();
        if (service == detail_AtspiAccessibility::kSystemService)
            defaultTimeout = reset ? ax::kMessagingTimeout : timeout;
        else if (reset)
            timeouts.erase({service, path});
        else
            timeouts[{service, path}] = timeout;
    }

    int timeoutMs(const QString& service, const QString& path) {
        std::lock_guard lock(timeoutMutex);
        const auto it = timeouts.find({service, path});
        const Duration t = it != timeouts.end() ? it->second : defaultTimeout;
        return int(
            std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::milliseconds>(t).count()));
    }

    // The accessibility bus, connected on first use; nothing when the session has none.
    std::optional<QDBusConnection> connection() {
        std::lock_guard lock(mutex);
        if (!tried) {
            tried = true;
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
            const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                const QString address = reply.arguments().first().toString();
                QDBusConnection c =
                    QDBusConnection::connectToBus(address, QStringLiteral("zv-accessibility"));
                if (c.isConnected()) {
                    bus = c;
                    switchOnSessionAccessibility();
                }
            }
        }
        return bus;
    }

    // Programs put their interface on the accessibility bus only while the session's accessibility
    // is switched on (a toolkit looks when it starts). The dictation reads and writes the focused
    // field there, so it switches it on as an assistive program does; programs started from then
    // on can be reached.
    static void switchOnSessionAccessibility() {
        const auto status = [](const QString& method) {
            return QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
                                                  QStringLiteral("/org/a11y/bus"),
                                                  QStringLiteral("org.freedesktop.DBus.Properties"), method);
        };
        QDBusMessage get = status(QStringLiteral("Get"));
        get.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled")});
        const QDBusMessage enabled = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
        if (enabled.type() != QDBusMessage::ReplyMessage || enabled.arguments().isEmpty() ||
            enabled.arguments().first().value<QDBusVariant>().variant().toBool())
            return;
        QDBusMessage set = status(QStringLiteral("Set"));
        set.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"),
                          QVariant::fromValue(QDBusVariant(true))});
        QDBusConnection::sessionBus().call(set, QDBus::Block, 2000);
    }

    struct Reply {
        int error = ax::kSuccess;
        QList<QVariant> args;
    };

    // A consistent read (`beginConsistentRead`) of the calling thread: the answers to the questions
    // that only read, by question. Each program answers over the bus one question after another,
    // so a check that walks the same ancestors several times (the page, its window, the tab's
    // place in it) asks each of them once.
    struct ConsistentRead {
        const Impl* owner = nullptr;
        int depth = 0;
        std::map<QString, Reply> answers;
    };
    static ConsistentRead& consistentRead() {
        static thread_local ConsistentRead read;
        return read;
    }
    std::optional<QString> readKey(const QString& service, const QString& path, const QString& iface,
                                   const QString& method, const QList<QVariant>& args) const {
        static const std::set<QString> reads{
            QStringLiteral("GetRole"),          QStringLiteral("GetState"),
            QStringLiteral("GetChildren"),      QStringLiteral("GetInterfaces"),
            QStringLiteral("GetText"),          QStringLiteral("GetAttributeValue"),
            QStringLiteral("GetAttributes"),    QStringLiteral("GetExtents"),
            QStringLiteral("GetNSelections"),   QStringLiteral("GetSelection"),
            QStringLiteral("GetIndexInParent"), QStringLiteral("Get")};
        const ConsistentRead& read = consistentRead();
        if (read.depth == 0 || read.owner != this || !reads.count(method))
            return std::nullopt;
        QStringList parts{service, path, iface, method};
        for (const QVariant& a : args) {
            if (!a.canConvert<QString>())
                return std::nullopt;
            parts << a.toString();
        }
        return parts.join(QChar(0x1f));
    }
    std::optional<Reply> keptRead(const QString& key) const {
        const ConsistentRead& read = consistentRead();
        const auto it = read.answers.find(key);
        return it == read.answers.end() ? std::nullopt : std::optional<Reply>(it->second);
    }
    void keepRead(const QString& key, const Reply& r) { consistentRead().answers.emplace(key, r); }
    // A change made through this interface: what was read before it is read again.
    void forgetReads() { consistentRead().answers.clear(); }
    bool inConsistentRead() const {
        const ConsistentRead& read = consistentRead();
        return read.depth > 0 && read.owner == this;
    }

    Reply call(const QString& service, const QString& path, const QString& iface, const QString& method,
               const QList<QVariant>& args = {}) {
        auto c = connection();
        if (!c)
            return {ax::kAPIDisabled, {}};
        const std::optional<QString> key = readKey(service, path, iface, method, args);
        if (key)
            if (auto kept = keptRead(*key))
                return *kept;
        QDBusMessage m = QDBusMessage::createMethodCall(service, path, iface, method);
        m.setArguments(args);
        Reply r = reply(c->call(m, QDBus::Block, timeoutMs(service, path)));
        if (key)
            keepRead(*key, r);
        return r;
    }

    static Reply reply(const QDBusMessage& r) {
        if (r.type() == QDBusMessage::ReplyMessage)
            return {ax::kSuccess, r.arguments()};
        const QString name = r.errorName();
        if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            return {ax::kCannotComplete, {}};
        if (name == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
            name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
            name == QLatin1String("org.freedesktop.DBus.Error.UnknownProperty"))
            return {ax::kAttributeUnsupported, {}};
        return {ax::kInvalidUIElement, {}};
    }

    // Questions that do not depend on each other's answers go out together: their answers come
    // back in about one round trip to the program instead of one each. Each has its own time-out,
    // as if asked alone.
    struct Question {
        QString service, path, iface, method;
        QList<QVariant> args;
    };
    std::vector<Reply> callAll(const std::vector<Question>& questions) {
        auto c = connection();
        if (!c)
            return std::vector<Reply>(questions.size(), Reply{ax::kAPIDisabled, {}});
        // Within a consistent read, what was asked before is answered as it was then.
        std::vector<Reply> out(questions.size());
        std::vector<std::optional<QString>> keys(questions.size());
        std::vector<std::pair<std::size_t, QDBusPendingCall>> pending;
        pending.reserve(questions.size());
        for (std::size_t i = 0; i < questions.size(); ++i) {
            const Question& q = questions[i];
            keys[i] = readKey(q.service, q.path, q.iface, q.method, q.args);
            if (keys[i])
                if (auto kept = keptRead(*keys[i])) {
                    out[i] = *kept;
                    continue;
                }
            QDBusMessage m = QDBusMessage::createMethodCall(q.service, q.path, q.iface, q.method);
            m.setArguments(q.args);
            pending.emplace_back(i, c->asyncCall(m, timeoutMs(q.service, q.path)));
        }
        for (auto& [i, call] : pending) {
            call.waitForFinished();
            out[i] = reply(call.reply());
            if (keys[i])
                keepRead(*keys[i], out[i]);
        }
        return out;
    }
    static Question roleQuestion(const AXElement& e) {
        return {e.service, e.path, detail_AtspiAccessibility::kAccessible, QStringLiteral("GetRole"), {}};
    }
    static Question stateQuestion(const AXElement& e) {
        return {e.service, e.path, detail_AtspiAccessibility::kAccessible, QStringLiteral("GetState"), {}};
    }
    static std::optional<std::uint64_t> stateBits(const Reply& r) {
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return std::nullopt;
        const QDBusArgument arg = r.args[0].value<QDBusArgument>();
        QList<uint> words;
        arg >> words;
        std::uint64_t bits = 0;
        for (int i = 0; i < words.size() && i < 2; ++i)
            bits |= std::uint64_t(words[i]) << (32 * i);
        return bits;
    }

    Reply property(const AXElement& e, const QString& iface, const QString& name) {
        return propertyValue(call(e.service, e.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QStringLiteral("Get"), {iface, name}));
    }
    static Question parentQuestion(const AXElement& e) {
        return {e.service,
                e.path,
                QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"),
                {detail_AtspiAccessibility::kAccessible, QStringLiteral("Parent")}};
    }
    // The value of a property out of its variant.
    static Reply propertyValue(Reply r) {
        if (r.error == ax::kSuccess && !r.args.isEmpty())
            r.args[0] = r.args[0].value<QDBusVariant>().variant();
        return r;
    }

    std::optional<uint> role(const AXElement& e, int* error) {
        Reply r = call(e.service, e.path, detail_AtspiAccessibility::kAccessible, QStringLiteral("GetRole"));
        *error = r.error;
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return std::nullopt;
        return r.args[0].toUInt();
    }

    std::optional<std::uint64_t> states(const AXElement& e) {
        return stateBits(
            call(e.service, e.path, detail_AtspiAccessibility::kAccessible, QStringLiteral("GetState")));
    }

    std::set<QString> interfaces(const AXElement& e) {
        Reply r =
            call(e.service, e.path, detail_AtspiAccessibility::kAccessible, QStringLiteral("GetInterfaces"));
        std::set<QString> out;
        if (r.error == ax::kSuccess && !r.args.isEmpty())
            for (const QString& s : r.args[0].toStringList())
                out.insert(s);
        return out;
    }

    std::optional<AXElement> parent(const AXElement& e, int* error) {
        return parentFrom(property(e, detail_AtspiAccessibility::kAccessible, QStringLiteral("Parent")),
                          error);
    }
    // The parent from the answer to the question for the "Parent" property (its value unwrapped);
    // none for the top of the tree.
    static std::optional<AXElement> parentFrom(const Reply& r, int* error) {
        *error = r.error;
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return std::nullopt;
        const auto ref = detail_AtspiAccessibility::readRef(r.args[0].value<QDBusArgument>());
        if (ref.path == detail_AtspiAccessibility::kNullPath ||
            (ref.path == detail_AtspiAccessibility::kRootPath &&
             ref.service == QStringLiteral("org.a11y.atspi.Registry")))
            return std::nullopt;
        if (ref.service == detail_AtspiAccessibility::kRegistry || ref.service.isEmpty())
            return std::nullopt;
        return AXElement{ref.service, ref.path};
    }

    std::vector<AXElement> children(const AXElement& e, int* error) {
        return childrenFrom(
            call(e.service, e.path, detail_AtspiAccessibility::kAccessible, QStringLiteral("GetChildren")),
            error);
    }
    static Question childrenQuestion(const AXElement& e) {
        return {e.service, e.path, detail_AtspiAccessibility::kAccessible, QStringLiteral("GetChildren"), {}};
    }
    static std::vector<AXElement> childrenFrom(const Reply& r, int* error) {
        *error = r.error;
        std::vector<AXElement> out;
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return out;
        for (const auto& ref : detail_AtspiAccessibility::readRefs(r.args[0].value<QDBusArgument>()))
            out.push_back(AXElement{ref.service, ref.path});
        return out;
    }

    std::optional<QString> text(const AXElement& e, int* error) {
        Reply r =
            call(e.service, e.path, detail_AtspiAccessibility::kText, QStringLiteral("GetText"), {0, -1});
        *error = r.error;
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return std::nullopt;
        return r.args[0].toString();
    }

    // The process behind a bus name. A unique name (":1.42") is never given to another
    // connection while the bus runs, so its process is asked once.
    std::mutex pidMutex;
    std::map<QString, std::int64_t> pids;
    std::optional<std::int64_t> pidOf(const QString& service) {
        const bool unique = service.startsWith(QLatin1Char(':'));
        if (unique) {
            std::lock_guard lock(pidMutex);
            if (const auto it = pids.find(service); it != pids.end())
                return it->second;
        }
        Reply r = call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"),
                       {service});
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return std::nullopt;
        const auto pid = std::int64_t(r.args[0].toUInt());
        if (unique) {
            std::lock_guard lock(pidMutex);
            pids[service] = pid;
        }
        return pid;
    }

    std::vector<AXElement> applications() {
        int error = 0;
        return children(AXElement{detail_AtspiAccessibility::kRegistry, detail_AtspiAccessibility::kRootPath},
                        &error);
    }

    // The window in front and its application. This program's own interface is on the bus too,
    // once the session's accessibility is on; it is served by the main thread, which waits on
    // these reads while a dictation starts, so a question to it would only run out its time. Its
    // windows are never a field to write to: it is left out.
    // On X the window manager names the window in front, by its process and title: the window of
    // that process with that title is the active one. A window's own "active" state is no proof
    // there: Chromium leaves it on a window that has long lost the focus to its other window.
    // Only among windows of the same title does the state choose; without X it is all there is.
    struct Active {
        AXElement app, window;
        unsigned long front = 0; // the X window it was found for; 0 without X
    };
    static bool says(std::optional<std::uint64_t> states, detail_AtspiAccessibility::State state) {
        return states && (*states & (1ull << state));
    }
    static bool alive(std::optional<std::uint64_t> states) {
        return states && !says(states, detail_AtspiAccessibility::StateDefunct);
    }
    // The name from the answer to nameQuestion().
    static std::optional<QString> nameFrom(const Reply& r) {
        const Reply value = propertyValue(r);
        if (value.error != ax::kSuccess || value.args.isEmpty())
            return std::nullopt;
        return value.args[0].toString();
    }
    static Question nameQuestion(const AXElement& e) {
        return {e.service,
                e.path,
                QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("Get"),
                {detail_AtspiAccessibility::kAccessible, QStringLiteral("Name")}};
    }

    // One window is active at a time, and a dictation asks for it many times in a row: the window
    // found last is asked first, and while the same window is in front with the same title (or,
    // without X, still says it is active) that costs one question instead of one for every
    // application and two for each of its windows. A window found by its state alone is no
    // match to keep: a browser names a new window only a moment after showing it. The question
    // for the window's focus is asked along with it (`focusToo`).
    std::mutex activeMutex;
    std::optional<Active> lastActive;
    std::optional<Active> activeWindow(bool focusToo = false) {
        const std::optional<X11FrontWindow> front = x11FrontWindow();
        std::optional<Active> last;
        {
            std::lock_guard lock(activeMutex);
            last = lastActive;
        }
        if (last && (front ? last->front == front->window : last->front == 0)) {
            std::vector<Question> questions{stateQuestion(last->window)};
            if (front)
                questions.push_back(nameQuestion(last->window));
            const std::optional<FocusQuestion> focus =
                focusToo ? focusQuestion(last->window) : std::optional<FocusQuestion>();
            if (focus)
                questions.push_back(focus->question);
            const std::vector<Reply> r = callAll(questions);
            const auto s = stateBits(r[0]);
            if (alive(s) &&
                (front ? nameFrom(r[1]) == front->title : says(s, detail_AtspiAccessibility::StateActive))) {
                if (focus)
                    if (auto found = focusFrom(last->window, *focus, r.back()))
                        keepAskedFocus(*found);
                return last;
            }
        }
        auto found = searchActiveWindow(front);
        std::lock_guard lock(activeMutex);
        lastActive = found;
        return found;
    }
    std::optional<Active> searchActiveWindow(const std::optional<X11FrontWindow>& front) {
        using namespace detail_AtspiAccessibility;
        const std::int64_t own = ::getpid();
        if (front && front->pid == own)
            return std::nullopt;
        for (const AXElement& app : applications()) {
            const auto pid = pidOf(app.service);
            if (pid == own || (front && pid != front->pid))
                continue;
            int error = 0;
            const std::vector<AXElement> windows = children(app, &error);
            std::vector<Question> questions;
            for (const AXElement& w : windows) {
                questions.push_back(stateQuestion(w));
                if (front)
                    questions.push_back(nameQuestion(w));
            }
            const std::vector<Reply> r = callAll(questions);
            const std::size_t per = front ? 2 : 1;
            std::optional<AXElement> titled, titledActive, active;
            for (std::size_t i = 0; i < windows.size(); ++i) {
                const auto s = stateBits(r[per * i]);
                if (!alive(s))
                    continue;
                const bool saysActive = says(s, StateActive);
                if (front && nameFrom(r[per * i + 1]) == front->title) {
                    if (!titled)
                        titled = windows[i];
                    if (saysActive && !titledActive)
                        titledActive = windows[i];
                }
                if (saysActive && !active)
                    active = windows[i];
            }
            // A toolkit may name its window apart from the title it gives the window manager: then
            // the state of the front process's windows decides.
            const std::optional<AXElement> window = titledActive ? titledActive : titled ? titled : active;
            if (window)
                return Active{app, *window, front ? front->window : 0};
        }
        return std::nullopt;
    }

    std::optional<AXElement> activeApplication() {
        auto active = activeWindow(true);
        return active ? std::optional(active->app) : std::nullopt;
    }

    // The focus confirmed together with the active window, for the very next question of the
    // same thread: any other question in between drops it.
    std::mutex askedFocusMutex;
    std::optional<std::pair<AXElement, std::thread::id>> askedFocus;
    void keepAskedFocus(const AXElement& focus) {
        std::lock_guard lock(askedFocusMutex);
        askedFocus = std::pair(focus, std::this_thread::get_id());
    }
    std::optional<AXElement> takeAskedFocus() {
        std::lock_guard lock(askedFocusMutex);
        askedNames.reset();
        if (!askedFocus || askedFocus->second != std::this_thread::get_id())
            return std::nullopt;
        return std::exchange(askedFocus, std::nullopt)->first;
    }

    // An element's role and interfaces, asked with its other attributes, for the very next
    // question of the same thread when that asks its attribute names (a field's read is followed
    // by the question whether it is web content); any other question in between drops them.
    struct AskedNames {
        AXElement element;
        Reply role, interfaces;
        std::thread::id thread;
    };
    std::optional<AskedNames> askedNames; // guarded by askedFocusMutex
    void keepAskedNames(const AXElement& e, const Reply& role, const Reply& interfaces) {
        std::lock_guard lock(askedFocusMutex);
        askedNames = AskedNames{e, role, interfaces, std::this_thread::get_id()};
    }
    std::optional<std::pair<Reply, Reply>> takeAskedNames(const AXElement& e) {
        std::lock_guard lock(askedFocusMutex);
        auto kept = std::exchange(askedNames, std::nullopt);
        if (!kept || kept->thread != std::this_thread::get_id() || !(kept->element == e))
            return std::nullopt;
        return std::pair(kept->role, kept->interfaces);
    }

    // Which programs keep a collection of their elements, by bus name (a unique name stays with
    // its connection): the interfaces of the first element asked tell, once. Nothing while they
    // cannot be read.
    std::mutex collectionMutex;
    std::map<QString, bool> collections;
    std::optional<bool> hasCollection(const AXElement& e) {
        {
            std::lock_guard lock(collectionMutex);
            if (const auto it = collections.find(e.service); it != collections.end())
                return it->second;
        }
        const Reply r =
            call(e.service, e.path, detail_AtspiAccessibility::kAccessible, QStringLiteral("GetInterfaces"));
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return std::nullopt;
        const bool has = r.args[0].toStringList().contains(detail_AtspiAccessibility::kCollection);
        std::lock_guard lock(collectionMutex);
        collections[e.service] = has;
        return has;
    }

    // The one question that finds the focused element below `root`: for a program with a
    // collection (a browser) its own answer, for one without the element found last, still asked
    // whether it has the focus. Nothing to ask while the program's interfaces cannot be read, or
    // when it has no collection and nothing was found in it before (then a walk of the tree
    // searches).
    struct FocusQuestion {
        Question question;
        bool collected = false;
        AXElement remembered;
    };
    std::mutex focusMutex;
    std::optional<AXElement> lastFocus;
    std::optional<FocusQuestion> focusQuestion(const AXElement& root) {
        const std::optional<bool> collection = hasCollection(root);
        if (!collection)
            return std::nullopt;
        if (*collection)
            return FocusQuestion{collectionQuestion(root), true, {}};
        std::optional<AXElement> last;
        {
            std::lock_guard lock(focusMutex);
            last = lastFocus;
        }
        if (!last || last->service != root.service || *last == root)
            return std::nullopt;
        return FocusQuestion{stateQuestion(*last), false, *last};
    }
    // The focus the answer to focusQuestion() names; nothing when it names none or the remembered
    // element lost the focus (then the walk searches).
    static std::optional<AXElement> focusFrom(const AXElement& root, const FocusQuestion& q, const Reply& r) {
        if (!q.collected)
            return says(stateBits(r), detail_AtspiAccessibility::StateFocused) ? std::optional(q.remembered)
                                                                               : std::nullopt;
        return collectedFrom(root, r);
    }

    // The focused element below `root` (the active window, or an application in the back). A
    // program with a collection names it itself, in one question: a browser's window holds
    // hundreds of elements, and walking them from here costs a round trip per level of the tree,
    // more than a dictation's start may take while the browser builds its tree for the first
    // time. Only its answer counts: a browser leaves its "focused" state on the last field of
    // every other window, of every tab in the back and of hidden frames, so neither an element
    // found before nor a walk can tell. A program without a collection is searched breadth-first
    // within a visit budget; it has one focused element, so the one found last is asked first,
    // and while it still says it has the focus the search costs one question instead of two for
    // each element on the way.
    std::optional<AXElement> focusedBelow(const AXElement& root) {
        if (!hasCollection(root))
            return std::nullopt;
        if (const auto q = focusQuestion(root)) {
            const Reply r = call(q->question.service, q->question.path, q->question.iface, q->question.method,
                                 q->question.args);
            if (auto found = focusFrom(root, *q, r); found || q->collected)
                return found;
        }
        auto found = searchFocusBelow(root);
        if (found) {
            std::lock_guard lock(focusMutex);
            lastFocus = found;
        }
        return found;
    }
    static Question collectionQuestion(const AXElement& root) {
        using namespace detail_AtspiAccessibility;
        constexpr int kMatchAll = 1, kMatchAny = 2;
        constexpr uint kSortCanonical = 1;
        QDBusArgument rule;
        rule.beginStructure();
        rule << QList<int>{int(1u << StateFocused), 0} << kMatchAny << QMap<QString, QString>() << kMatchAll
             << QList<int>() << kMatchAll << QStringList() << kMatchAll << false;
        rule.endStructure();
        return {root.service,
                root.path,
                kCollection,
                QStringLiteral("GetMatches"),
                {QVariant::fromValue(rule), kSortCanonical, 1, true}};
    }
    static std::optional<AXElement> collectedFrom(const AXElement& root, const Reply& r) {
        using namespace detail_AtspiAccessibility;
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return std::nullopt;
        for (const auto& ref : readRefs(r.args[0].value<QDBusArgument>())) {
            const AXElement e{ref.service.isEmpty() ? root.service : ref.service, ref.path};
            if (!(e == root) && ref.path != kNullPath)
                return e;
        }
        return std::nullopt;
    }
    // Breadth-first, one level at a time: the states and the children of a whole level are asked
    // together, so a deep tree costs a round trip per level rather than two per element.
    std::optional<AXElement> searchFocusBelow(const AXElement& root) {
        using namespace detail_AtspiAccessibility;
        std::vector<AXElement> level{root};
        int visited = 0;
        for (bool first = true; !level.empty() && visited < 600; first = false) {
            if (level.size() > std::size_t(600 - visited))
                level.resize(std::size_t(600 - visited));
            visited += int(level.size());
            std::vector<Question> questions;
            questions.reserve(level.size() * 2);
            for (const AXElement& e : level) {
                questions.push_back(stateQuestion(e));
                questions.push_back({e.service, e.path, kAccessible, QStringLiteral("GetChildren"), {}});
            }
            const std::vector<Reply> r = callAll(questions);
            std::vector<AXElement> next;
            for (std::size_t i = 0; i < level.size(); ++i) {
                const auto s = stateBits(r[2 * i]);
                if (!first && !s)
                    continue;
                if (!first && (*s & (1ull << StateFocused)))
                    return level[i];
                const Reply& kids = r[2 * i + 1];
                if (kids.error != ax::kSuccess || kids.args.isEmpty())
                    continue;
                for (const auto& ref : readRefs(kids.args[0].value<QDBusArgument>()))
                    next.push_back(AXElement{ref.service, ref.path});
            }
            level = std::move(next);
        }
        return std::nullopt;
    }

    // The top-level window holding `e`: the ancestor that is a child of its application. Within a
    // consistent read each ancestor's role and state come along with its parent: whoever asks for
    // the window goes on to ask what lies on the way (the page and its frames).
    std::optional<AXElement> windowOf(AXElement e) {
        const bool along = inConsistentRead();
        for (int i = 0; i < 64; ++i) {
            int error = 0;
            Reply r = along
                          ? propertyValue(callAll({parentQuestion(e), roleQuestion(e), stateQuestion(e)})[0])
                          : property(e, detail_AtspiAccessibility::kAccessible, QStringLiteral("Parent"));
            if (r.error != ax::kSuccess || r.args.isEmpty())
                return std::nullopt;
            const auto ref = detail_AtspiAccessibility::readRef(r.args[0].value<QDBusArgument>());
            if (ref.path == detail_AtspiAccessibility::kNullPath || ref.service.isEmpty())
                return std::nullopt;
            if (ref.path == detail_AtspiAccessibility::kRootPath)
                return e == AXElement{ref.service, ref.path} ? std::nullopt : std::optional<AXElement>(e);
            (void)error;
            e = AXElement{ref.service, ref.path};
        }
        return std::nullopt;
    }

    QString axRole(uint role, std::uint64_t states, bool isAppRoot) {
        using namespace detail_AtspiAccessibility;
        if (isAppRoot || role == RoleApplication)
            return QStringLiteral("AXApplication");
        switch (role) {
        case RolePasswordText:
            return QStringLiteral("AXSecureTextField");
        case RoleText:
        case RoleEntry:
            return (states & (1ull << StateMultiLine)) ? QStringLiteral("AXTextArea")
                                                       : QStringLiteral("AXTextField");
        case RoleComboBox:
            return QStringLiteral("AXComboBox");
        case RolePushButton:
            return QStringLiteral("AXButton");
        case RoleToggleButton:
        case RoleCheckBox:
            return QStringLiteral("AXCheckBox");
        case RoleRadioButton:
            return QStringLiteral("AXRadioButton");
        case RoleSlider:
            return QStringLiteral("AXSlider");
        case RoleSpinButton:
            return QStringLiteral("AXIncrementor");
        case RoleFrame:
        case RoleWindow:
        case RoleDialog:
            return QStringLiteral("AXWindow");
        case RoleDocumentWeb:
            return QStringLiteral("AXWebArea");
        case RoleLink:
            return QStringLiteral("AXLink");
        case RoleImage:
            return QStringLiteral("AXImage");
        case RoleLabel:
            return QStringLiteral("AXStaticText");
        case RoleList:
            return QStringLiteral("AXList");
        case RoleTable:
        case RoleTree:
            return QStringLiteral("AXTable");
        case RoleTableRow:
            return QStringLiteral("AXRow");
        case RoleTableCell:
            return QStringLiteral("AXCell");
        case RoleScrollPane:
            return QStringLiteral("AXScrollArea");
        case RoleToolBar:
            return QStringLiteral("AXToolbar");
        case RolePageTabList:
            return QStringLiteral("AXTabGroup");
        default:
            // An element that takes the focus and typed text is a text field whatever its role: a
            // browser's editable block is a "section". The runs of text inside it are editable too,
            // but they never take the focus.
            if ((states & (1ull << StateEditable)) && (states & (1ull << StateFocusable)))
                return (states & (1ull << StateMultiLine)) ? QStringLiteral("AXTextArea")
                                                           : QStringLiteral("AXTextField");
            return QStringLiteral("AXGroup");
        }
    }

    // Whether the element is a password field, asked afresh before every read and write of its
    // text: a field can turn into one at any time (a toolkit's field switched to hidden input
    // changes its role). An element whose role cannot be read counts as one.
    bool isSecret(const AXElement& e) {
        int error = 0;
        auto r = role(e, &error);
        return !r || *r == detail_AtspiAccessibility::RolePasswordText;
    }

    // Selection in UTF-16 units. The text, the selections and the caret are asked together; the
    // first selection's answer counts only when there is one, the caret's only when there is none.
    static std::vector<Question> selectionQuestions(const AXElement& e) {
        using detail_AtspiAccessibility::kText;
        return {{e.service, e.path, kText, QStringLiteral("GetText"), {0, -1}},
                {e.service, e.path, kText, QStringLiteral("GetNSelections"), {}},
                {e.service, e.path, kText, QStringLiteral("GetSelection"), {0}},
                {e.service,
                 e.path,
                 QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"),
                 {kText, QStringLiteral("CaretOffset")}}};
    }
    // The selection from the replies to selectionQuestions(), in their order.
    static AXResult selectionFrom(const Reply* r) {
        const Reply& text = r[0];
        if (text.error != ax::kSuccess || text.args.isEmpty())
            return {text.error == ax::kAttributeUnsupported ? ax::kNoValue : text.error, {}};
        const QString value = text.args[0].toString();
        const Reply& n = r[1];
        std::int64_t start = -1, end = -1;
        if (n.error == ax::kSuccess && !n.args.isEmpty() && n.args[0].toInt() > 0) {
            const Reply& sel = r[2];
            if (sel.error == ax::kSuccess && sel.args.size() >= 2) {
                start = sel.args[0].toInt();
                end = sel.args[1].toInt();
            }
        }
        if (start < 0) {
            const Reply& c = r[3];
            if (c.error != ax::kSuccess || c.args.isEmpty())
                return {c.error == ax::kSuccess ? ax::kNoValue : c.error, {}};
            start = end = c.args[0].value<QDBusVariant>().variant().toInt();
        }
        if (end < start)
            std::swap(start, end);
        const auto a = detail_AtspiAccessibility::toUtf16(value, start);
        const auto b = detail_AtspiAccessibility::toUtf16(value, end);
        return {ax::kSuccess, AXRange{a, b - a}};
    }
    AXResult selection(const AXElement& e) {
        const std::vector<Reply> r = callAll(selectionQuestions(e));
        return selectionFrom(r.data());
    }

    // "AXRole" or "AXSubrole" from the replies to GetRole and GetState; nothing when the answer
    // needs the element's parent too (a filler or panel may be its application's window).
    std::optional<AXResult> roleAnswer(const Reply& role, const Reply& state, const QString& attribute,
                                       bool appRoot) {
        using namespace detail_AtspiAccessibility;
        if (role.error != ax::kSuccess || role.args.isEmpty())
            return AXResult{role.error, {}};
        const uint r = role.args[0].toUInt();
        const std::optional<std::uint64_t> s = stateBits(state);
        if (s && (*s & (1ull << StateDefunct)))
            return AXResult{ax::kInvalidUIElement, {}};
        if (attribute == QLatin1String("AXSubrole"))
            return AXResult{ax::kNoValue, {}};
        if (!appRoot && (r == RoleFiller || r == RolePanel))
            return std::nullopt;
        return AXResult{ax::kSuccess, axRole(r, s.value_or(0), appRoot)};
    }

    // `parentReply`: the answer for the "Parent" property asked along with the role (its value
    // unwrapped), or none to ask it here when the role needs it.
    AXResult roleWithParent(const AXElement& e, const Reply& role, const Reply& state,
                            const Reply* parentReply, const QString& attribute, bool appRoot) {
        using namespace detail_AtspiAccessibility;
        if (auto answer = roleAnswer(role, state, attribute, appRoot))
            return *answer;
        // A top-level container of an application is its window, whatever role the toolkit gave it.
        const Reply p = parentReply ? *parentReply : property(e, kAccessible, QStringLiteral("Parent"));
        if (p.error == ax::kSuccess && !p.args.isEmpty() &&
            readRef(p.args[0].value<QDBusArgument>()).path == kRootPath)
            return {ax::kSuccess, QStringLiteral("AXWindow")};
        return {ax::kSuccess, axRole(role.args[0].toUInt(), stateBits(state).value_or(0), appRoot)};
    }

    // A field's text from the reply to GetText, unless the role says it is a password field (or
    // cannot be read): the text of such a field is never handed out.
    static AXResult textAnswer(const Reply& role, const Reply& text, bool length) {
        if (role.error != ax::kSuccess || role.args.isEmpty() ||
            role.args[0].toUInt() == detail_AtspiAccessibility::RolePasswordText)
            return {ax::kNoValue, {}};
        if (text.error != ax::kSuccess || text.args.isEmpty())
            return {text.error == ax::kAttributeUnsupported ? ax::kNoValue : text.error, {}};
        const QString value = text.args[0].toString();
        if (length)
            return {ax::kSuccess, std::int64_t(value.size())};
        return {ax::kSuccess, value};
    }
};

AtspiAccessibility::AtspiAccessibility() : d(std::make_unique<Impl>()) {}
AtspiAccessibility::~AtspiAccessibility() = default;

void AtspiAccessibility::beginConsistentRead() {
    Impl::ConsistentRead& read = Impl::consistentRead();
    if (read.depth++ == 0) {
        read.owner = d.get();
        read.answers.clear();
    }
}

void AtspiAccessibility::endConsistentRead() {
    Impl::ConsistentRead& read = Impl::consistentRead();
    if (read.depth > 0 && --read.depth == 0) {
        read.owner = nullptr;
        read.answers.clear();
    }
}

bool AtspiAccessibility::isProcessTrusted() const {
    return d->connection().has_value();
}

AXElement AtspiAccessibility::systemWide() {
    return AXElement{detail_AtspiAccessibility::kSystemService, QStringLiteral("/system")};
}

AXElement AtspiAccessibility::application(std::int64_t pid) {
    d->takeAskedFocus();
    for (const AXElement& app : d->applications())
        if (d->pidOf(app.service) == pid)
            return app;
    return AXElement{QStringLiteral("atspi:none"), QString::number(pid)};
}

void AtspiAccessibility::setMessagingTimeout(const AXElement& element, Duration timeout) {
    // Zero or less restores the default, as on the system-wide element.
    d->setTimeout(element.service, element.path, timeout);
}

AXResult AtspiAccessibility::copyAttribute(const AXElement& e, const QString& attribute) {
    using namespace detail_AtspiAccessibility;
    const std::optional<AXElement> askedFocus = d->takeAskedFocus();
    if (!d->connection())
        return {ax::kAPIDisabled, {}};
    if (e.service == kSystemService) {
        if (attribute == QLatin1String("AXFocusedApplication")) {
            auto app = d->activeApplication();
            return app ? AXResult{ax::kSuccess, *app} : AXResult{ax::kNoValue, {}};
        }
        if (attribute == QLatin1String("AXFocusedUIElement")) {
            // The focus of the active window, asked along with the window where it can be.
            auto active = d->activeWindow(true);
            if (!active)
                return {ax::kNoValue, {}};
            std::optional<AXElement> f = d->takeAskedFocus();
            if (!f || f->service != active->window.service)
                f = d->focusedBelow(active->window);
            // A program without a collection may keep its focus in a window of its own beside the
            // one in front (a pop-up): the rest of it is searched then.
            if (!f && d->hasCollection(active->app) == false)
                f = d->focusedBelow(active->app);
            return f ? AXResult{ax::kSuccess, *f} : AXResult{ax::kNoValue, {}};
        }
        return {ax::kAttributeUnsupported, {}};
    }
    if (e.service.startsWith(QLatin1String("atspi:")))
        return {ax::kInvalidUIElement, {}};
    const bool appRoot = e.path == kRootPath;
    int error = 0;
    if (attribute == QLatin1String("AXRole") || attribute == QLatin1String("AXSubrole")) {
        const std::vector<Impl::Reply> r = d->callAll({Impl::roleQuestion(e), Impl::stateQuestion(e)});
        return d->roleWithParent(e, r[0], r[1], nullptr, attribute, appRoot);
    }
    if (attribute == QLatin1String("AXValue")) {
        if (d->isSecret(e))
            return {ax::kNoValue, {}};
        auto t = d->text(e, &error);
        if (!t)
            return {error == ax::kAttributeUnsupported ? ax::kNoValue : error, {}};
        return {ax::kSuccess, *t};
    }
    if (attribute == QLatin1String("AXNumberOfCharacters")) {
        if (d->isSecret(e))
            return {ax::kNoValue, {}};
        auto t = d->text(e, &error);
        if (!t)
            return {error == ax::kAttributeUnsupported ? ax::kNoValue : error, {}};
        return {ax::kSuccess, std::int64_t(t->size())};
    }
    if (attribute == QLatin1String("AXSelectedTextRange"))
        return d->selection(e);
    if (attribute == QLatin1String("AXSelectedText")) {
        if (d->isSecret(e))
            return {ax::kNoValue, {}};
        AXResult sel = d->selection(e);
        auto t = d->text(e, &error);
        if (!sel.ok() || !t)
            return {sel.ok() ? error : sel.error, {}};
        const AXRange r = *sel.value.get<AXRange>();
        return {ax::kSuccess, t->mid(r.location, r.length)};
    }
    if (attribute == QLatin1String("AXParent")) {
        auto p = d->parent(e, &error);
        if (!p)
            return {error == ax::kSuccess ? ax::kNoValue : error, {}};
        return {ax::kSuccess, *p};
    }
    if (attribute == QLatin1String("AXChildren")) {
        auto c = d->children(e, &error);
        if (error != ax::kSuccess)
            return {error, {}};
        AXValue::Array out(c.begin(), c.end());
        return {ax::kSuccess, out};
    }
    if (attribute == QLatin1String("AXWindow")) {
        auto w = d->windowOf(e);
        return w ? AXResult{ax::kSuccess, *w} : AXResult{ax::kNoValue, {}};
    }
    if (attribute == QLatin1String("AXFocusedUIElement")) {
        if (!appRoot)
            return {ax::kAttributeUnsupported, {}};
        if (askedFocus && askedFocus->service == e.service)
            return {ax::kSuccess, *askedFocus};
        // The focus of the application's window in front, when one of its windows is; other
        // windows' documents report a focus too.
        std::optional<AXElement> f;
        const auto active = d->activeWindow();
        const bool inFront = active && active->app.service == e.service;
        if (inFront)
            f = d->focusedBelow(active->window);
        if (!f && (!inFront || d->hasCollection(e) == false))
            f = d->focusedBelow(e);
        return f ? AXResult{ax::kSuccess, *f} : AXResult{ax::kNoValue, {}};
    }
    if (attribute == QLatin1String("AXFocusedWindow")) {
        if (!appRoot)
            return {ax::kAttributeUnsupported, {}};
        const auto active = d->activeWindow();
        if (active && active->app.service == e.service)
            return {ax::kSuccess, active->window};
        return {ax::kNoValue, {}};
    }
    if (attribute == QLatin1String("AXFocused")) {
        auto s = d->states(e);
        if (!s)
            return {ax::kCannotComplete, {}};
        return {ax::kSuccess, bool(*s & (1ull << StateFocused))};
    }
    if (attribute == QLatin1String("AXTitle") || attribute == QLatin1String("AXDescription")) {
        auto r = d->property(e, kAccessible,
                             attribute == QLatin1String("AXTitle") ? QStringLiteral("Name")
                                                                   : QStringLiteral("Description"));
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return {r.error == ax::kSuccess ? ax::kNoValue : r.error, {}};
        return {ax::kSuccess, r.args[0].toString()};
    }
    if (attribute == QLatin1String("AXPosition") || attribute == QLatin1String("AXSize")) {
        auto r = d->call(e.service, e.path, kComponent, QStringLiteral("GetExtents"), {0u});
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return {r.error == ax::kSuccess ? ax::kNoValue : r.error, {}};
        const QDBusArgument arg = r.args[0].value<QDBusArgument>();
        int x = 0, y = 0, w = 0, h = 0;
        arg.beginStructure();
        arg >> x >> y >> w >> h;
        arg.endStructure();
        if (attribute == QLatin1String("AXPosition"))
            return {ax::kSuccess, AXPoint{double(x), double(y)}};
        return {ax::kSuccess, AXSize{double(w), double(h)}};
    }
    if (attribute == QLatin1String("AXURL")) {
        // Gecko names the document's address "DocURL", Chromium "URI"; both are asked at once.
        const std::vector<Impl::Reply> both = d->callAll(
            {{e.service, e.path, kDocument, QStringLiteral("GetAttributeValue"), {QStringLiteral("DocURL")}},
             {e.service, e.path, kDocument, QStringLiteral("GetAttributeValue"), {QStringLiteral("URI")}}});
        const bool first = both[0].error != ax::kSuccess ||
                           (!both[0].args.isEmpty() && !both[0].args[0].toString().isEmpty());
        const Impl::Reply& r = first ? both[0] : both[1];
        if (r.error != ax::kSuccess || r.args.isEmpty() || r.args[0].toString().isEmpty())
            return {r.error == ax::kSuccess ? ax::kNoValue : r.error, {}};
        return {ax::kSuccess, AXUrl{r.args[0].toString()}};
    }
    if (attribute == QLatin1String("AXPlaceholderValue")) {
        auto r = d->call(e.service, e.path, kAccessible, QStringLiteral("GetAttributes"));
        if (r.error != ax::kSuccess || r.args.isEmpty())
            return {r.error, {}};
        QMap<QString, QString> attrs;
        r.args[0].value<QDBusArgument>() >> attrs;
        auto it = attrs.find(QStringLiteral("placeholder-text"));
        if (it == attrs.end())
            return {ax::kNoValue, {}};
        return {ax::kSuccess, *it};
    }
    return {ax::kAttributeUnsupported, {}};
}

std::vector<AXResult> AtspiAccessibility::copyMultipleAttributes(const AXElement& e,
                                                                 const QStringList& attributes) {
    using namespace detail_AtspiAccessibility;
    static const QStringList together{QStringLiteral("AXRole"),
                                      QStringLiteral("AXSubrole"),
                                      QStringLiteral("AXValue"),
                                      QStringLiteral("AXNumberOfCharacters"),
                                      QStringLiteral("AXSelectedTextRange"),
                                      QStringLiteral("AXParent"),
                                      QStringLiteral("AXChildren")};
    const bool batched = !e.service.startsWith(QLatin1String("atspi:")) &&
                         std::all_of(attributes.begin(), attributes.end(),
                                     [](const QString& a) { return together.contains(a); });
    if (!batched || !d->connection()) {
        std::vector<AXResult> out;
        for (const QString& attribute : attributes)
            out.push_back(copyAttribute(e, attribute));
        return out;
    }
    d->takeAskedFocus();
    const auto wants = [&attributes](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(),
                           [&attributes](const char* n) { return attributes.contains(QLatin1String(n)); });
    };
    // The role comes first (the text reads need it too), then the selection's questions, whose
    // first is the text; without a selection the text alone.
    std::vector<Impl::Question> questions{{e.service, e.path, kAccessible, QStringLiteral("GetRole"), {}},
                                          Impl::stateQuestion(e)};
    // The interfaces come along with the role: the attribute names asked next need nothing more.
    // A walk up or down the tree (the parent or the children asked with the role) asks no names.
    const bool role = wants({"AXRole"});
    const bool names = role && !wants({"AXParent", "AXChildren"});
    if (names)
        questions.push_back({e.service, e.path, kAccessible, QStringLiteral("GetInterfaces"), {}});
    // The parent when it is asked for (a panel's role then needs no question of its own).
    const std::size_t parentAt = questions.size();
    const bool parent = wants({"AXParent"});
    if (parent)
        questions.push_back(Impl::parentQuestion(e));
    const std::size_t childrenAt = questions.size();
    if (wants({"AXChildren"}))
        questions.push_back(Impl::childrenQuestion(e));
    const std::size_t texts = questions.size();
    const bool selection = wants({"AXSelectedTextRange"});
    if (selection) {
        const auto more = Impl::selectionQuestions(e);
        questions.insert(questions.end(), more.begin(), more.end());
    } else if (wants({"AXValue", "AXNumberOfCharacters"})) {
        questions.push_back({e.service, e.path, kText, QStringLiteral("GetText"), {0, -1}});
    }
    std::vector<Impl::Reply> r = d->callAll(questions);
    const bool appRoot = e.path == kRootPath;
    if (names)
        d->keepAskedNames(e, r[0], r[2]);
    if (parent)
        r[parentAt] = Impl::propertyValue(r[parentAt]);
    std::vector<AXResult> out;
    out.reserve(std::size_t(attributes.size()));
    for (const QString& attribute : attributes) {
        int error = ax::kSuccess;
        if (attribute == QLatin1String("AXRole") || attribute == QLatin1String("AXSubrole")) {
            out.push_back(
                d->roleWithParent(e, r[0], r[1], parent ? &r[parentAt] : nullptr, attribute, appRoot));
        } else if (attribute == QLatin1String("AXParent")) {
            const auto p = Impl::parentFrom(r[parentAt], &error);
            out.push_back(p ? AXResult{ax::kSuccess, *p}
                            : AXResult{error == ax::kSuccess ? ax::kNoValue : error, {}});
        } else if (attribute == QLatin1String("AXChildren")) {
            const auto c = Impl::childrenFrom(r[childrenAt], &error);
            out.push_back(error != ax::kSuccess ? AXResult{error, {}}
                                                : AXResult{ax::kSuccess, AXValue::Array(c.begin(), c.end())});
        } else if (attribute == QLatin1String("AXSelectedTextRange")) {
            out.push_back(Impl::selectionFrom(&r[texts]));
        } else {
            out.push_back(
                Impl::textAnswer(r[0], r[texts], attribute == QLatin1String("AXNumberOfCharacters")));
        }
    }
    return out;
}

AXResult AtspiAccessibility::copyParameterizedAttribute(const AXElement& e, const QString& attribute,
                                                        const AXValue& parameter) {
    d->takeAskedFocus();
    if (!d->connection())
        return {ax::kAPIDisabled, {}};
    if (attribute != QLatin1String("AXStringForRange"))
        return {ax::kParameterizedAttributeUnsupported, {}};
    const AXRange* r = parameter.get<AXRange>();
    if (!r || r->location < 0 || r->length < 0)
        return {ax::kIllegalArgument, {}};
    if (d->isSecret(e))
        return {ax::kNoValue, {}};
    int error = 0;
    auto t = d->text(e, &error);
    if (!t)
        return {error == ax::kAttributeUnsupported ? ax::kParameterizedAttributeUnsupported : error, {}};
    if (r->location + r->length > t->size())
        return {ax::kIllegalArgument, {}};
    return {ax::kSuccess, t->mid(r->location, r->length)};
}

AXResult AtspiAccessibility::isAttributeSettable(const AXElement& e, const QString& attribute) {
    d->takeAskedFocus();
    using namespace detail_AtspiAccessibility;
    if (!d->connection())
        return {ax::kAPIDisabled, {}};
    if (attribute == QLatin1String("AXValue") || attribute == QLatin1String("AXSelectedText")) {
        int error = 0;
        auto r = d->role(e, &error);
        if (!r)
            return {error, {}};
        if (*r == RolePasswordText)
            return {ax::kSuccess, false};
        const auto ifaces = d->interfaces(e);
        if (!ifaces.count(kText))
            return {ax::kAttributeUnsupported, {}};
        // A field that takes text says so by its state; Chromium's fields have no EditableText
        // interface (their text is typed, never set).
        auto s = d->states(e);
        return {ax::kSuccess, s && (*s & (1ull << StateEditable))};
    }
    if (attribute == QLatin1String("AXSelectedTextRange")) {
        const auto ifaces = d->interfaces(e);
        return {ax::kSuccess, bool(ifaces.count(kText))};
    }
    if (attribute == QLatin1String("AXFocused")) {
        const auto ifaces = d->interfaces(e);
        return {ax::kSuccess, bool(ifaces.count(kComponent))};
    }
    return {ax::kAttributeUnsupported, {}};
}

AXResult AtspiAccessibility::attributeNames(const AXElement& e) {
    const auto kept = d->takeAskedNames(e);
    d->takeAskedFocus();
    if (!d->connection())
        return {ax::kAPIDisabled, {}};
    using detail_AtspiAccessibility::kAccessible;
    // The role (whether the element is there at all) and the interfaces, asked together.
    const std::vector<Impl::Reply> r =
        kept ? std::vector<Impl::Reply>{kept->first, kept->second}
             : d->callAll({{e.service, e.path, kAccessible, QStringLiteral("GetRole"), {}},
                           {e.service, e.path, kAccessible, QStringLiteral("GetInterfaces"), {}}});
    if (r[0].error != ax::kSuccess || r[0].args.isEmpty())
        return {r[0].error, {}};
    AXValue::Array names;
    for (const char* n : {"AXRole", "AXSubrole", "AXParent", "AXChildren", "AXWindow", "AXTitle",
                          "AXDescription", "AXPosition", "AXSize", "AXFocused"})
        names.push_back(QString::fromLatin1(n));
    if (r[1].error == ax::kSuccess && !r[1].args.isEmpty() &&
        r[1].args[0].toStringList().contains(detail_AtspiAccessibility::kText))
        for (const char* n : {"AXValue", "AXNumberOfCharacters", "AXSelectedTextRange", "AXSelectedText"})
            names.push_back(QString::fromLatin1(n));
    return {ax::kSuccess, names};
}

AXResult AtspiAccessibility::attributeValueCount(const AXElement& e, const QString& attribute) {
    d->takeAskedFocus();
    if (attribute != QLatin1String("AXChildren"))
        return {ax::kAttributeUnsupported, {}};
    auto r = d->property(e, detail_AtspiAccessibility::kAccessible, QStringLiteral("ChildCount"));
    if (r.error != ax::kSuccess || r.args.isEmpty())
        return {r.error == ax::kSuccess ? ax::kNoValue : r.error, {}};
    return {ax::kSuccess, std::int64_t(r.args[0].toInt())};
}

AXResult AtspiAccessibility::processId(const AXElement& e) {
    d->takeAskedFocus();
    if (!d->connection())
        return {ax::kAPIDisabled, {}};
    if (e.service.startsWith(QLatin1String("atspi:")))
        return {ax::kInvalidUIElement, {}};
    auto pid = d->pidOf(e.service);
    return pid ? AXResult{ax::kSuccess, *pid} : AXResult{ax::kInvalidUIElement, {}};
}

int AtspiAccessibility::setAttribute(const AXElement& e, const QString& attribute, const AXValue& value) {
    d->forgetReads();
    d->takeAskedFocus();
    using namespace detail_AtspiAccessibility;
    if (!d->connection())
        return ax::kAPIDisabled;
    if (e.service.startsWith(QLatin1String("atspi:")))
        return ax::kInvalidUIElement;
    auto succeeded = [](const Impl::Reply& r) {
        if (r.error != ax::kSuccess)
            return r.error;
        return (!r.args.isEmpty() && r.args[0].toBool()) ? ax::kSuccess : ax::kCannotComplete;
    };
    if (attribute == QLatin1String("AXFocused")) {
        if (value != AXValue(true))
            return ax::kIllegalArgument;
        return succeeded(d->call(e.service, e.path, kComponent, QStringLiteral("GrabFocus")));
    }
    if (attribute == QLatin1String("AXValue") || attribute == QLatin1String("AXSelectedText")) {
        const QString* text = value.get<QString>();
        if (!text)
            return ax::kIllegalArgument;
        if (d->isSecret(e))
            return ax::kCannotComplete;
        if (attribute == QLatin1String("AXValue"))
            return succeeded(
                d->call(e.service, e.path, kEditable, QStringLiteral("SetTextContents"), {*text}));
        AXResult sel = d->selection(e);
        int error = 0;
        auto current = d->text(e, &error);
        if (!sel.ok() || !current)
            return sel.ok() ? error : sel.error;
        const AXRange r = *sel.value.get<AXRange>();
        const int start = int(toPoints(*current, r.location));
        const int end = int(toPoints(*current, r.location + r.length));
        if (end > start) {
            if (int err = succeeded(
                    d->call(e.service, e.path, kEditable, QStringLiteral("DeleteText"), {start, end})))
                return err;
        }
        return succeeded(d->call(e.service, e.path, kEditable, QStringLiteral("InsertText"),
                                 {start, *text, int(text->toUcs4().size())}));
    }
    if (attribute == QLatin1String("AXSelectedTextRange")) {
        const AXRange* r = value.get<AXRange>();
        if (!r || r->location < 0 || r->length < 0)
            return ax::kIllegalArgument;
        int error = 0;
        auto current = d->text(e, &error);
        if (!current)
            return error;
        const int start = int(toPoints(*current, r->location));
        const int end = int(toPoints(*current, r->location + r->length));
        if (r->length == 0) {
            Impl::Reply n = d->call(e.service, e.path, kText, QStringLiteral("GetNSelections"));
            if (n.error == ax::kSuccess && !n.args.isEmpty() && n.args[0].toInt() > 0)
                d->call(e.service, e.path, kText, QStringLiteral("RemoveSelection"), {0});
            return succeeded(d->call(e.service, e.path, kText, QStringLiteral("SetCaretOffset"), {start}));
        }
        Impl::Reply n = d->call(e.service, e.path, kText, QStringLiteral("GetNSelections"));
        if (n.error == ax::kSuccess && !n.args.isEmpty() && n.args[0].toInt() > 0)
            return succeeded(
                d->call(e.service, e.path, kText, QStringLiteral("SetSelection"), {0, start, end}));
        return succeeded(d->call(e.service, e.path, kText, QStringLiteral("AddSelection"), {start, end}));
    }
    return ax::kAttributeUnsupported;
}

int AtspiAccessibility::performAction(const AXElement&, const QString&) {
    d->takeAskedFocus();
    return ax::kActionUnsupported;
}

} // namespace zv
