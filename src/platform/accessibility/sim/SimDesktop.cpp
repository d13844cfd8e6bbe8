#include "platform/accessibility/sim/SimDesktop.h"

#include "foundation/Latch.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <algorithm>
#include <set>

namespace zv::detail_SimDesktop {

inline bool isBreak(QChar c) {
    const ushort u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The value as an application whose indexes skip line breaks counts it.
inline QString withoutBreaks(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!isBreak(c))
            out.append(c);
    return out;
}

inline const std::set<QString>& derivedTextAttributes() {
    static const std::set<QString> names{QStringLiteral("AXNumberOfCharacters"),
                                         QStringLiteral("AXSelectedText")};
    return names;
}

} // namespace zv::detail_SimDesktop

namespace zv::sim {

struct SimDesktop::Node {
    Id id = 0;
    std::int64_t pid = -1;
    Id parent = 0;
    std::vector<Id> children;
    bool alive = true;
    bool text = false;
    bool markers = false;
    bool skipsBreaks = false;
    std::optional<Duration> timeout;
    std::map<QString, AXValue> attributes;
    std::map<QString, int> errors;
    std::map<QString, int> settable; // 1 yes, 0 no, negative: error
    std::map<QString, ParameterizedFn> parameterized;
    std::map<QString, int> parameterizedErrors;
    std::map<QString, int> writeErrors;
    QStringList actions;
};

struct SimDesktop::App {
    RunningApplication info;
    Id element = 0;
    Id focused = 0;
    bool terminated = false;
    Duration latency{0};
};

SimDesktop::SimDesktop(std::int64_t ownPid) : ownPid_(ownPid) {}
SimDesktop::~SimDesktop() = default;

SimDesktop::Node* SimDesktop::nodeLocked(Id id) {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : it->second.get();
}
const SimDesktop::Node* SimDesktop::nodeLocked(Id id) const {
    auto it = nodes_.find(id);
    return it == nodes_.end() ? nullptr : it->second.get();
}
SimDesktop::Node* SimDesktop::nodeLocked(const AXElement& element) {
    if (!element.service.startsWith(QLatin1String("sim:")))
        return nullptr;
    bool ok = false;
    const Id id = element.path.mid(3).toULongLong(&ok);
    return ok ? nodeLocked(id) : nullptr;
}

SimDesktop::Id SimDesktop::addNodeLocked(std::int64_t pid, Id parent, const QString& role) {
    auto node = std::make_unique<Node>();
    node->id = nextId_++;
    node->pid = pid;
    node->parent = parent;
    node->attributes[QStringLiteral("AXRole")] = role;
    if (Node* p = nodeLocked(parent))
        p->children.push_back(node->id);
    const Id id = node->id;
    nodes_[id] = std::move(node);
    return id;
}

SimDesktop::Id SimDesktop::addApplication(std::int64_t pid, const QString& bundleId, const QString& name) {
    std::lock_guard lock(mutex_);
    App app;
    app.info.pid = pid;
    app.info.bundleId = bundleId;
    app.info.name = name.isEmpty() ? bundleId : name;
    app.info.bundlePath = QStringLiteral("/usr/lib/") + bundleId;
    app.info.startTime = nextStart_++;
    app.element = addNodeLocked(pid, 0, QStringLiteral("AXApplication"));
    const Id id = app.element;
    apps_[pid] = app;
    return id;
}

void SimDesktop::setApplicationInfo(std::int64_t pid, const std::function<void(RunningApplication&)>& edit) {
    std::lock_guard lock(mutex_);
    if (auto it = apps_.find(pid); it != apps_.end())
        edit(it->second.info);
}

SimDesktop::Id SimDesktop::addWindow(std::int64_t pid, const QString& title) {
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    const Id parent = it == apps_.end() ? 0 : it->second.element;
    const Id id = addNodeLocked(pid, parent, QStringLiteral("AXWindow"));
    nodeLocked(id)->attributes[QStringLiteral("AXTitle")] = title;
    return id;
}

SimDesktop::Id SimDesktop::addElement(Id parent, const QString& role, const QString& subrole) {
    std::lock_guard lock(mutex_);
    const Node* p = nodeLocked(parent);
    const Id id = addNodeLocked(p ? p->pid : -1, parent, role);
    if (!subrole.isEmpty())
        nodeLocked(id)->attributes[QStringLiteral("AXSubrole")] = subrole;
    return id;
}

SimDesktop::Id SimDesktop::addTextField(Id parent, const QString& value, const QString& role) {
    const Id id = addElement(parent, role);
    std::lock_guard lock(mutex_);
    Node* n = nodeLocked(id);
    n->text = true;
    n->attributes[QStringLiteral("AXValue")] = value;
    n->attributes[QStringLiteral("AXSelectedTextRange")] = AXRange{value.size(), 0};
    n->settable[QStringLiteral("AXValue")] = 1;
    n->settable[QStringLiteral("AXSelectedTextRange")] = 1;
    n->settable[QStringLiteral("AXSelectedText")] = 1;
    n->settable[QStringLiteral("AXFocused")] = 1;
    return id;
}

SimDesktop::Id SimDesktop::addWebArea(Id parent, const QString& url, const QString& title) {
    const Id id = addElement(parent, QStringLiteral("AXWebArea"));
    std::lock_guard lock(mutex_);
    Node* n = nodeLocked(id);
    n->attributes[QStringLiteral("AXURL")] = AXUrl{url};
    if (!title.isEmpty())
        n->attributes[QStringLiteral("AXTitle")] = title;
    return id;
}

AXElement SimDesktop::element(Id id) const {
    if (id == 0)
        return {};
    std::lock_guard lock(mutex_);
    const Node* n = nodeLocked(id);
    return AXElement{QStringLiteral("sim:%1").arg(n ? n->pid : -1), QStringLiteral("/e/%1").arg(id)};
}

SimDesktop::Id SimDesktop::idOf(const AXElement& element) const {
    bool ok = false;
    const Id id = element.path.mid(3).toULongLong(&ok);
    return ok && element.service.startsWith(QLatin1String("sim:")) ? id : 0;
}

SimDesktop::Id SimDesktop::applicationElement(std::int64_t pid) const {
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    return it == apps_.end() ? 0 : it->second.element;
}

void SimDesktop::set(Id id, const QString& attribute, AXValue value) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id)) {
        n->errors.erase(attribute);
        n->attributes[attribute] = std::move(value);
    }
}
void SimDesktop::unset(Id id, const QString& attribute) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id))
        n->attributes.erase(attribute);
}
std::optional<AXValue> SimDesktop::get(Id id, const QString& attribute) const {
    std::lock_guard lock(mutex_);
    const Node* n = nodeLocked(id);
    if (!n)
        return std::nullopt;
    auto it = n->attributes.find(attribute);
    if (it == n->attributes.end())
        return std::nullopt;
    return it->second;
}
void SimDesktop::setError(Id id, const QString& attribute, int error) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id)) {
        if (error == ax::kSuccess)
            n->errors.erase(attribute);
        else
            n->errors[attribute] = error;
    }
}
void SimDesktop::setSettable(Id id, const QString& attribute, bool settable) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id))
        n->settable[attribute] = settable ? 1 : 0;
}
void SimDesktop::setSettableError(Id id, const QString& attribute, int error) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id))
        n->settable[attribute] = error;
}
void SimDesktop::setParameterized(Id id, const QString& attribute, ParameterizedFn fn) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id))
        n->parameterized[attribute] = std::move(fn);
}
void SimDesktop::setParameterizedError(Id id, const QString& attribute, int error) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id)) {
        if (error == ax::kSuccess)
            n->parameterizedErrors.erase(attribute);
        else
            n->parameterizedErrors[attribute] = error;
    }
}
void SimDesktop::setWriteError(Id id, const QString& attribute, int error) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id)) {
        if (error == ax::kSuccess)
            n->writeErrors.erase(attribute);
        else
            n->writeErrors[attribute] = error;
    }
}
void SimDesktop::destroy(Id id) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id)) {
        n->alive = false;
        if (Node* p = nodeLocked(n->parent))
            std::erase(p->children, id);
    }
}

void SimDesktop::setValue(Id id, const QString& value) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id)) {
        n->attributes[QStringLiteral("AXValue")] = value;
        if (auto* r = n->attributes[QStringLiteral("AXSelectedTextRange")].get<AXRange>()) {
            AXRange clamped = *r;
            clamped.location = std::min<std::int64_t>(clamped.location, value.size());
            clamped.length = std::min<std::int64_t>(clamped.length, value.size() - clamped.location);
            n->attributes[QStringLiteral("AXSelectedTextRange")] = clamped;
        }
    }
}
QString SimDesktop::value(Id id) const {
    std::lock_guard lock(mutex_);
    const Node* n = nodeLocked(id);
    if (!n)
        return {};
    auto it = n->attributes.find(QStringLiteral("AXValue"));
    const QString* s = it == n->attributes.end() ? nullptr : it->second.get<QString>();
    return s ? *s : QString();
}
void SimDesktop::setSelection(Id id, std::int64_t location, std::int64_t length) {
    set(id, QStringLiteral("AXSelectedTextRange"), AXRange{location, length});
}
std::optional<AXRange> SimDesktop::selection(Id id) const {
    auto v = get(id, QStringLiteral("AXSelectedTextRange"));
    if (!v || !v->get<AXRange>())
        return std::nullopt;
    return *v->get<AXRange>();
}
void SimDesktop::setMarkers(Id id, bool on) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id))
        n->markers = on;
}
void SimDesktop::setSkipsLineBreaks(Id id, bool on) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(id))
        n->skipsBreaks = on;
}

void SimDesktop::focusLocked(Id id) {
    Node* n = nodeLocked(id);
    if (!n)
        return;
    auto it = apps_.find(n->pid);
    if (it == apps_.end())
        return;
    it->second.focused = id;
}

void SimDesktop::focus(Id id) {
    std::int64_t pid = -1;
    {
        std::lock_guard lock(mutex_);
        focusLocked(id);
        if (Node* n = nodeLocked(id))
            pid = n->pid;
    }
    if (pid >= 0)
        setFrontmost(pid);
}

void SimDesktop::setFocusedElement(std::int64_t pid, Id id) {
    std::lock_guard lock(mutex_);
    if (auto it = apps_.find(pid); it != apps_.end())
        it->second.focused = id;
}

void SimDesktop::setSystemFocus(Id id) {
    std::lock_guard lock(mutex_);
    systemFocus_ = id;
}

void SimDesktop::setFrontmost(std::optional<std::int64_t> pid) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        changed = frontmost_ != pid;
        frontmost_ = pid;
    }
    if (changed && pid)
        Q_EMIT applicationActivated(*pid);
}

std::optional<std::int64_t> SimDesktop::frontmostPid() const {
    std::lock_guard lock(mutex_);
    return frontmost_;
}

void SimDesktop::terminate(std::int64_t pid) {
    {
        std::lock_guard lock(mutex_);
        auto it = apps_.find(pid);
        if (it == apps_.end())
            return;
        it->second.terminated = true;
        for (auto& [id, node] : nodes_)
            if (node->pid == pid)
                node->alive = false;
        if (frontmost_ == pid)
            frontmost_.reset();
    }
    Q_EMIT applicationTerminated(pid);
}

void SimDesktop::setTrusted(bool trusted) {
    std::lock_guard lock(mutex_);
    trusted_ = trusted;
}
void SimDesktop::setLatency(std::int64_t pid, Duration latency) {
    std::lock_guard lock(mutex_);
    if (auto it = apps_.find(pid); it != apps_.end())
        it->second.latency = latency;
}
void SimDesktop::setReadLatency(const QString& attribute, Duration latency) {
    std::lock_guard lock(mutex_);
    if (latency > Duration::zero())
        readLatency_[attribute] = latency;
    else
        readLatency_.erase(attribute);
}
void SimDesktop::setActivationRefused(bool refused) {
    std::lock_guard lock(mutex_);
    activationRefused_ = refused;
}
void SimDesktop::setActivationDelay(Duration delay) {
    std::lock_guard lock(mutex_);
    activationDelay_ = delay;
}
int SimDesktop::activationRequests() const {
    std::lock_guard lock(mutex_);
    return activationRequests_;
}

void SimDesktop::pressKey(int count) {
    std::lock_guard lock(mutex_);
    keys_ += std::uint64_t(std::max(count, 0));
}
void SimDesktop::click(int count) {
    std::lock_guard lock(mutex_);
    clicks_ += std::uint32_t(std::max(count, 0));
}
void SimDesktop::setModifiers(std::uint32_t flags) {
    std::lock_guard lock(mutex_);
    modifiers_ = flags;
}
void SimDesktop::setSecureInput(bool on) {
    std::lock_guard lock(mutex_);
    secureInput_ = on;
}

QStringList SimDesktop::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}
void SimDesktop::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}
std::optional<Duration> SimDesktop::messagingTimeout(Id id) const {
    std::lock_guard lock(mutex_);
    const Node* n = nodeLocked(id);
    return n ? n->timeout : std::nullopt;
}
QStringList SimDesktop::actions(Id id) const {
    std::lock_guard lock(mutex_);
    const Node* n = nodeLocked(id);
    return n ? n->actions : QStringList();
}

// --- Accessibility ---

void SimDesktop::note(const QString& call) {
    std::lock_guard lock(mutex_);
    calls_ << call;
}

bool SimDesktop::isProcessTrusted() const {
    std::lock_guard lock(mutex_);
    return trusted_;
}

AXElement SimDesktop::systemWide() {
    return AXElement{QStringLiteral("sim:system"), QStringLiteral("/system")};
}

AXElement SimDesktop::application(std::int64_t pid) {
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    if (it == apps_.end())
        return AXElement{QStringLiteral("sim:%1").arg(pid), QStringLiteral("/none")};
    return AXElement{QStringLiteral("sim:%1").arg(pid), QStringLiteral("/e/%1").arg(it->second.element)};
}

void SimDesktop::setMessagingTimeout(const AXElement& element, Duration timeout) {
    std::lock_guard lock(mutex_);
    if (Node* n = nodeLocked(element))
        n->timeout = timeout;
}

bool SimDesktop::delayFor(const AXElement& element, const QString& attribute) {
    Duration latency{0};
    Duration timeout = ax::kMessagingTimeout;
    {
        std::lock_guard lock(mutex_);
        const Node* n = nodeLocked(element);
        if (!n)
            return true;
        if (auto it = apps_.find(n->pid); it != apps_.end())
            latency = it->second.latency;
        if (auto it = readLatency_.find(attribute); !attribute.isEmpty() && it != readLatency_.end())
            latency += it->second;
        if (n->timeout)
            timeout = *n->timeout;
    }
    if (latency <= Duration::zero())
        return true;
    Latch never;
    Scheduler::current().wait(never, std::min(latency, timeout));
    return latency < timeout;
}

SimDesktop::Id SimDesktop::windowOfLocked(const Node& node) const {
    const Node* n = nodeLocked(node.parent);
    for (int i = 0; n && i < 200; ++i) {
        auto it = n->attributes.find(QStringLiteral("AXRole"));
        if (it != n->attributes.end() && it->second == AXValue(QStringLiteral("AXWindow")))
            return n->id;
        n = nodeLocked(n->parent);
    }
    return 0;
}

AXResult SimDesktop::systemReadLocked(const QString& attribute) {
    if (attribute == QLatin1String("AXFocusedApplication")) {
        if (!frontmost_)
            return {ax::kNoValue, {}};
        auto it = apps_.find(*frontmost_);
        if (it == apps_.end())
            return {ax::kNoValue, {}};
        return {ax::kSuccess, AXElement{QStringLiteral("sim:%1").arg(*frontmost_),
                                        QStringLiteral("/e/%1").arg(it->second.element)}};
    }
    if (attribute == QLatin1String("AXFocusedUIElement")) {
        Id id = systemFocus_;
        if (id == 0 && frontmost_)
            if (auto it = apps_.find(*frontmost_); it != apps_.end())
                id = it->second.focused;
        const Node* n = nodeLocked(id);
        if (!n || !n->alive)
            return {ax::kNoValue, {}};
        return {ax::kSuccess,
                AXElement{QStringLiteral("sim:%1").arg(n->pid), QStringLiteral("/e/%1").arg(id)}};
    }
    return {ax::kAttributeUnsupported, {}};
}

AXResult SimDesktop::readLocked(Node& n, const QString& attribute) {
    auto asElement = [this](Id id) -> AXValue {
        const Node* t = nodeLocked(id);
        return AXElement{QStringLiteral("sim:%1").arg(t ? t->pid : -1), QStringLiteral("/e/%1").arg(id)};
    };
    if (auto e = n.errors.find(attribute); e != n.errors.end())
        return {e->second, {}};
    if (auto a = n.attributes.find(attribute); a != n.attributes.end()) {
        if (attribute == QLatin1String("AXSelectedTextRange") || attribute == QLatin1String("AXValue") ||
            !n.text)
            return {ax::kSuccess, a->second};
        return {ax::kSuccess, a->second};
    }
    const auto* value = [&]() -> const QString* {
        auto it = n.attributes.find(QStringLiteral("AXValue"));
        return it == n.attributes.end() ? nullptr : it->second.get<QString>();
    }();
    const auto* range = [&]() -> const AXRange* {
        auto it = n.attributes.find(QStringLiteral("AXSelectedTextRange"));
        return it == n.attributes.end() ? nullptr : it->second.get<AXRange>();
    }();
    if (attribute == QLatin1String("AXParent")) {
        if (n.parent == 0)
            return {ax::kNoValue, {}};
        return {ax::kSuccess, asElement(n.parent)};
    }
    if (attribute == QLatin1String("AXChildren")) {
        AXValue::Array children;
        for (Id c : n.children)
            children.push_back(asElement(c));
        return {ax::kSuccess, children};
    }
    if (attribute == QLatin1String("AXWindow")) {
        const Id w = windowOfLocked(n);
        if (w == 0)
            return {ax::kNoValue, {}};
        return {ax::kSuccess, asElement(w)};
    }
    if (attribute == QLatin1String("AXFocusedUIElement") || attribute == QLatin1String("AXFocusedWindow")) {
        auto it = apps_.find(n.pid);
        if (it == apps_.end() || it->second.element != n.id) {
            if (attribute == QLatin1String("AXFocusedUIElement"))
                return {ax::kAttributeUnsupported, {}};
            return {ax::kAttributeUnsupported, {}};
        }
        const Node* f = nodeLocked(it->second.focused);
        if (!f || !f->alive)
            return {ax::kNoValue, {}};
        if (attribute == QLatin1String("AXFocusedUIElement"))
            return {ax::kSuccess, asElement(f->id)};
        const Id w = windowOfLocked(*f);
        if (w == 0)
            return {ax::kNoValue, {}};
        return {ax::kSuccess, asElement(w)};
    }
    if (n.text && value) {
        if (attribute == QLatin1String("AXNumberOfCharacters"))
            return {ax::kSuccess, std::int64_t(n.skipsBreaks ? detail_SimDesktop::withoutBreaks(*value).size()
                                                             : value->size())};
        if (attribute == QLatin1String("AXSelectedText") && range)
            return {ax::kSuccess, value->mid(range->location, range->length)};
    }
    if (n.markers && value) {
        const QString doc = QStringLiteral("/e/%1").arg(n.id);
        if (attribute == QLatin1String("AXSelectedTextMarkerRange") && range)
            return {ax::kSuccess, AXTextMarkerRange{AXTextMarker{doc, range->location},
                                                    AXTextMarker{doc, range->location + range->length}}};
        if (attribute == QLatin1String("AXStartTextMarker"))
            return {ax::kSuccess, AXTextMarker{doc, 0}};
        if (attribute == QLatin1String("AXEndTextMarker"))
            return {ax::kSuccess, AXTextMarker{doc, value->size()}};
    }
    return {ax::kNoValue, {}};
}

AXResult SimDesktop::parameterizedLocked(Node& n, const QString& attribute, const AXValue& parameter) {
    if (auto e = n.parameterizedErrors.find(attribute); e != n.parameterizedErrors.end())
        return {e->second, {}};
    if (auto f = n.parameterized.find(attribute); f != n.parameterized.end())
        return f->second(parameter);
    auto vit = n.attributes.find(QStringLiteral("AXValue"));
    const QString* value = vit == n.attributes.end() ? nullptr : vit->second.get<QString>();
    if (n.text && value && attribute == QLatin1String("AXStringForRange")) {
        const AXRange* r = parameter.get<AXRange>();
        if (!r)
            return {ax::kIllegalArgument, {}};
        const QString text = n.skipsBreaks ? detail_SimDesktop::withoutBreaks(*value) : *value;
        if (r->location < 0 || r->length < 0 || r->location + r->length > text.size())
            return {ax::kIllegalArgument, {}};
        return {ax::kSuccess, text.mid(r->location, r->length)};
    }
    if (n.markers && value) {
        const QString doc = QStringLiteral("/e/%1").arg(n.id);
        const std::int64_t len = value->size();
        if (attribute == QLatin1String("AXIndexForTextMarker")) {
            const AXTextMarker* m = parameter.get<AXTextMarker>();
            if (!m || m->document != doc)
                return {ax::kIllegalArgument, {}};
            return {ax::kSuccess, m->index};
        }
        if (attribute == QLatin1String("AXTextMarkerForIndex")) {
            const auto i = parameter.number();
            if (!i || *i < 0 || *i > len)
                return {ax::kNoValue, {}};
            return {ax::kSuccess, AXTextMarker{doc, *i}};
        }
        if (attribute == QLatin1String("AXTextMarkerRangeForUnorderedTextMarkers")) {
            const AXValue::Array* a = parameter.get<AXValue::Array>();
            if (!a || a->size() != 2 || !(*a)[0].get<AXTextMarker>() || !(*a)[1].get<AXTextMarker>())
                return {ax::kIllegalArgument, {}};
            AXTextMarker x = *(*a)[0].get<AXTextMarker>(), y = *(*a)[1].get<AXTextMarker>();
            if (y.index < x.index)
                std::swap(x, y);
            return {ax::kSuccess, AXTextMarkerRange{x, y}};
        }
        const AXTextMarkerRange* r = parameter.get<AXTextMarkerRange>();
        if (r && (attribute == QLatin1String("AXStringForTextMarkerRange") ||
                  attribute == QLatin1String("AXLengthForTextMarkerRange"))) {
            if (r->start.document != doc || r->end.document != doc || r->start.index < 0 ||
                r->end.index > len || r->end.index < r->start.index)
                return {ax::kIllegalArgument, {}};
            if (attribute == QLatin1String("AXLengthForTextMarkerRange"))
                return {ax::kSuccess, r->end.index - r->start.index};
            return {ax::kSuccess, value->mid(r->start.index, r->end.index - r->start.index)};
        }
    }
    return {ax::kParameterizedAttributeUnsupported, {}};
}

AXResult SimDesktop::copyAttribute(const AXElement& element, const QString& attribute) {
    note(QStringLiteral("get ") + attribute);
    if (!delayFor(element, attribute))
        return {ax::kCannotComplete, {}};
    std::lock_guard lock(mutex_);
    if (!trusted_)
        return {ax::kAPIDisabled, {}};
    if (element == systemWide())
        return systemReadLocked(attribute);
    Node* n = nodeLocked(element);
    if (!n || !n->alive)
        return {ax::kInvalidUIElement, {}};
    return readLocked(*n, attribute);
}

std::vector<AXResult> SimDesktop::copyMultipleAttributes(const AXElement& element,
                                                         const QStringList& attributes) {
    for (const QString& attribute : attributes)
        note(QStringLiteral("get ") + attribute);
    if (!delayFor(element))
        return std::vector<AXResult>(std::size_t(attributes.size()), AXResult{ax::kCannotComplete, {}});
    std::lock_guard lock(mutex_);
    std::vector<AXResult> out;
    out.reserve(std::size_t(attributes.size()));
    Node* n = element == systemWide() ? nullptr : nodeLocked(element);
    for (const QString& attribute : attributes) {
        if (!trusted_)
            out.push_back({ax::kAPIDisabled, {}});
        else if (element == systemWide())
            out.push_back(systemReadLocked(attribute));
        else if (!n || !n->alive)
            out.push_back({ax::kInvalidUIElement, {}});
        else
            out.push_back(readLocked(*n, attribute));
    }
    return out;
}

AXResult SimDesktop::copyParameterizedAttribute(const AXElement& element, const QString& attribute,
                                                const AXValue& parameter) {
    note(QStringLiteral("param ") + attribute);
    if (!delayFor(element))
        return {ax::kCannotComplete, {}};
    ParameterizedFn scripted;
    {
        std::lock_guard lock(mutex_);
        if (!trusted_)
            return {ax::kAPIDisabled, {}};
        Node* n = nodeLocked(element);
        if (!n || !n->alive)
            return {ax::kInvalidUIElement, {}};
        auto f = n->parameterized.find(attribute);
        if (f == n->parameterized.end() || n->parameterizedErrors.count(attribute))
            return parameterizedLocked(*n, attribute, parameter);
        scripted = f->second;
    }
    // Scripted answers run unlocked: they may change the desktop.
    return scripted(parameter);
}

AXResult SimDesktop::isAttributeSettable(const AXElement& element, const QString& attribute) {
    note(QStringLiteral("settable ") + attribute);
    if (!delayFor(element))
        return {ax::kCannotComplete, {}};
    std::lock_guard lock(mutex_);
    if (!trusted_)
        return {ax::kAPIDisabled, {}};
    Node* n = nodeLocked(element);
    if (!n || !n->alive)
        return {ax::kInvalidUIElement, {}};
    auto it = n->settable.find(attribute);
    if (it == n->settable.end())
        return {n->attributes.count(attribute) ? ax::kSuccess : ax::kAttributeUnsupported, false};
    if (it->second < 0)
        return {it->second, {}};
    return {ax::kSuccess, it->second == 1};
}

AXResult SimDesktop::attributeNames(const AXElement& element) {
    note(QStringLiteral("names"));
    if (!delayFor(element))
        return {ax::kCannotComplete, {}};
    std::lock_guard lock(mutex_);
    if (!trusted_)
        return {ax::kAPIDisabled, {}};
    Node* n = nodeLocked(element);
    if (!n || !n->alive)
        return {ax::kInvalidUIElement, {}};
    AXValue::Array names;
    for (const auto& [name, v] : n->attributes)
        names.push_back(name);
    for (const char* derived : {"AXParent", "AXChildren", "AXWindow"})
        names.push_back(QString::fromLatin1(derived));
    return {ax::kSuccess, names};
}

AXResult SimDesktop::parameterizedAttributeNames(const AXElement& element) {
    note(QStringLiteral("param names"));
    if (!delayFor(element))
        return {ax::kCannotComplete, {}};
    std::lock_guard lock(mutex_);
    if (!trusted_)
        return {ax::kAPIDisabled, {}};
    Node* n = nodeLocked(element);
    if (!n || !n->alive)
        return {ax::kInvalidUIElement, {}};
    AXValue::Array names;
    for (const auto& [name, fn] : n->parameterized)
        names.push_back(name);
    if (n->text)
        names.push_back(QStringLiteral("AXStringForRange"));
    if (n->markers)
        for (const char* m :
             {"AXIndexForTextMarker", "AXTextMarkerForIndex", "AXTextMarkerRangeForUnorderedTextMarkers",
              "AXStringForTextMarkerRange", "AXLengthForTextMarkerRange"})
            names.push_back(QString::fromLatin1(m));
    return {ax::kSuccess, names};
}

AXResult SimDesktop::attributeValueCount(const AXElement& element, const QString& attribute) {
    AXResult r = copyAttribute(element, attribute);
    if (!r.ok())
        return r;
    if (const AXValue::Array* a = r.value.get<AXValue::Array>())
        return {ax::kSuccess, std::int64_t(a->size())};
    return {ax::kIllegalArgument, {}};
}

AXResult SimDesktop::processId(const AXElement& element) {
    std::lock_guard lock(mutex_);
    calls_ << QStringLiteral("pid");
    if (!trusted_)
        return {ax::kAPIDisabled, {}};
    Node* n = nodeLocked(element);
    if (!n || !n->alive)
        return {ax::kInvalidUIElement, {}};
    return {ax::kSuccess, n->pid};
}

int SimDesktop::setAttribute(const AXElement& element, const QString& attribute, const AXValue& value) {
    note(QStringLiteral("set ") + attribute);
    if (!delayFor(element))
        return ax::kCannotComplete;
    std::int64_t frontPid = -1;
    {
        std::lock_guard lock(mutex_);
        if (!trusted_)
            return ax::kAPIDisabled;
        Node* n = nodeLocked(element);
        if (!n || !n->alive)
            return ax::kInvalidUIElement;
        if (auto e = n->writeErrors.find(attribute); e != n->writeErrors.end())
            return e->second;
        auto app = apps_.find(n->pid);
        const bool isApp = app != apps_.end() && app->second.element == n->id;
        if (isApp && attribute == QLatin1String("AXFrontmost")) {
            if (value == AXValue(true))
                frontPid = n->pid;
        } else if (attribute == QLatin1String("AXFocused")) {
            if (value == AXValue(true))
                focusLocked(n->id);
        } else if (attribute == QLatin1String("AXSelectedTextMarkerRange") && n->markers &&
                   value.get<AXTextMarkerRange>()) {
            const AXTextMarkerRange r = *value.get<AXTextMarkerRange>();
            n->attributes[QStringLiteral("AXSelectedTextRange")] =
                AXRange{r.start.index, r.end.index - r.start.index};
        } else if (attribute == QLatin1String("AXMain") ||
                   attribute == QLatin1String("AXManualAccessibility") ||
                   attribute == QLatin1String("AXEnhancedUserInterface")) {
            n->attributes[attribute] = value;
        } else {
            auto s = n->settable.find(attribute);
            if (s == n->settable.end() || s->second != 1)
                return s == n->settable.end() ? ax::kAttributeUnsupported : ax::kCannotComplete;
            QString* current = nullptr;
            if (auto v = n->attributes.find(QStringLiteral("AXValue")); v != n->attributes.end())
                current = std::get_if<QString>(&v->second.v);
            AXRange* range = nullptr;
            if (auto r = n->attributes.find(QStringLiteral("AXSelectedTextRange")); r != n->attributes.end())
                range = std::get_if<AXRange>(&r->second.v);
            if (attribute == QLatin1String("AXSelectedText") && current && range && value.get<QString>()) {
                const QString text = *value.get<QString>();
                const auto loc = std::clamp<std::int64_t>(range->location, 0, current->size());
                const auto len = std::clamp<std::int64_t>(range->length, 0, current->size() - loc);
                current->replace(loc, len, text);
                *range = AXRange{loc + text.size(), 0};
            } else if (attribute == QLatin1String("AXValue") && value.get<QString>()) {
                n->attributes[attribute] = value;
                const std::int64_t size = value.get<QString>()->size();
                auto r = n->attributes.find(QStringLiteral("AXSelectedTextRange"));
                if (r != n->attributes.end())
                    r->second = AXRange{size, 0};
            } else {
                n->attributes[attribute] = value;
            }
        }
    }
    if (frontPid >= 0)
        setFrontmost(frontPid);
    return ax::kSuccess;
}

int SimDesktop::performAction(const AXElement& element, const QString& action) {
    note(QStringLiteral("action ") + action);
    if (!delayFor(element))
        return ax::kCannotComplete;
    std::lock_guard lock(mutex_);
    if (!trusted_)
        return ax::kAPIDisabled;
    Node* n = nodeLocked(element);
    if (!n || !n->alive)
        return ax::kInvalidUIElement;
    n->actions << action;
    return ax::kSuccess;
}

// --- Workspace ---

std::optional<RunningApplication> SimDesktop::frontmostApplication() {
    std::lock_guard lock(mutex_);
    if (!frontmost_)
        return std::nullopt;
    auto it = apps_.find(*frontmost_);
    if (it == apps_.end() || it->second.terminated)
        return std::nullopt;
    return it->second.info;
}

std::optional<RunningApplication> SimDesktop::runningApplication(std::int64_t pid) {
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    if (it == apps_.end() || it->second.terminated)
        return std::nullopt;
    return it->second.info;
}

std::vector<RunningApplication> SimDesktop::runningApplications() {
    std::lock_guard lock(mutex_);
    std::vector<RunningApplication> out;
    for (const auto& [pid, app] : apps_)
        if (!app.terminated)
            out.push_back(app.info);
    return out;
}

bool SimDesktop::isTerminated(const RunningApplication& app) {
    std::lock_guard lock(mutex_);
    auto it = apps_.find(app.pid);
    return it == apps_.end() || it->second.terminated || it->second.info.startTime != app.startTime;
}

bool SimDesktop::activate(const RunningApplication& app) {
    Duration delay{0};
    {
        std::lock_guard lock(mutex_);
        ++activationRequests_;
        auto it = apps_.find(app.pid);
        if (activationRefused_ || it == apps_.end() || it->second.terminated)
            return false;
        delay = activationDelay_;
    }
    if (delay <= Duration::zero()) {
        setFrontmost(app.pid);
    } else {
        QPointer<SimDesktop> self(this);
        const std::int64_t pid = app.pid;
        MainQueue::instance().asyncAfter(delay, [self, pid] {
            if (self)
                self->setFrontmost(pid);
        });
    }
    return true;
}

std::int64_t SimDesktop::ownPid() const {
    return ownPid_;
}

void SimDesktop::setCurrentDesktop(int desktop) {
    {
        std::lock_guard lock(mutex_);
        if (currentDesktop_ == desktop)
            return;
        currentDesktop_ = desktop;
    }
    Q_EMIT activeSpaceDidChange();
}

int SimDesktop::currentDesktop() const {
    std::lock_guard lock(mutex_);
    return currentDesktop_;
}

void SimDesktop::placeWindow(std::uint64_t window, std::optional<int> desktop) {
    std::lock_guard lock(mutex_);
    windowDesktops_[window] = desktop;
}

std::optional<bool> SimDesktop::isOnActiveDesktop(std::uint64_t window) {
    std::lock_guard lock(mutex_);
    const auto it = windowDesktops_.find(window);
    if (it == windowDesktops_.end())
        return std::nullopt;
    return !it->second || *it->second == currentDesktop_;
}

// --- InputState ---

std::uint64_t SimDesktop::keyDownCount() {
    std::lock_guard lock(mutex_);
    return keys_;
}
std::uint32_t SimDesktop::mouseDownCount() {
    std::lock_guard lock(mutex_);
    return clicks_;
}
std::uint32_t SimDesktop::modifierFlags() {
    std::lock_guard lock(mutex_);
    return modifiers_;
}
bool SimDesktop::isSecureEventInputEnabled() {
    std::lock_guard lock(mutex_);
    return secureInput_;
}

// --- ProcessTable ---

bool SimDesktop::isRunning(std::int64_t pid) {
    if (pid == ownPid_)
        return true;
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    return it != apps_.end() && !it->second.terminated;
}
std::optional<QString> SimDesktop::executablePath(std::int64_t pid) {
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    if (it == apps_.end() || it->second.terminated)
        return std::nullopt;
    return it->second.info.bundlePath + QLatin1Char('/') + it->second.info.bundleId;
}
std::optional<std::uint64_t> SimDesktop::startTime(std::int64_t pid) {
    std::lock_guard lock(mutex_);
    auto it = apps_.find(pid);
    if (it == apps_.end() || it->second.terminated)
        return std::nullopt;
    return it->second.info.startTime;
}

} // namespace zv::sim
