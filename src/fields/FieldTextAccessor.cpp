#include "fields/FieldTextAccessor.h"

#include <algorithm>
#include <tuple>

namespace zv::detail_FieldTextAccessor {

inline thread_local const ReadPermit* tlsReadPermit = nullptr;
inline FieldTextAccessor* sharedAccessor = nullptr;

inline const QString kRole = QStringLiteral("AXRole");
inline const QString kSubrole = QStringLiteral("AXSubrole");
inline const QString kValue = QStringLiteral("AXValue");
inline const QString kFocusedApplication = QStringLiteral("AXFocusedApplication");
inline const QString kFocusedUIElement = QStringLiteral("AXFocusedUIElement");
inline const QString kSecure = QStringLiteral("AXSecureTextField");
inline const QString kWebArea = QStringLiteral("AXWebArea");
inline const QString kNumberOfCharacters = QStringLiteral("AXNumberOfCharacters");
inline const QString kIndexForTextMarker = QStringLiteral("AXIndexForTextMarker");

inline constexpr std::int64_t kWholeValueLimit = 8192;

} // namespace zv::detail_FieldTextAccessor

namespace zv {

namespace roles {
const QSet<QString>& editable() {
    static const QSet<QString> s{QStringLiteral("AXTextField"), QStringLiteral("AXTextArea"),
                                 QStringLiteral("AXComboBox"), QStringLiteral("AXSearchField"),
                                 QStringLiteral("AXSecureTextField")};
    return s;
}
const QSet<QString>& singleLine() {
    static const QSet<QString> s{QStringLiteral("AXTextField"), QStringLiteral("AXSearchField"),
                                 QStringLiteral("AXComboBox"), QStringLiteral("AXSecureTextField")};
    return s;
}
const QSet<QString>& control() {
    static const QSet<QString> s{QStringLiteral("AXCheckBox"),
                                 QStringLiteral("AXRadioButton"),
                                 QStringLiteral("AXPopUpButton"),
                                 QStringLiteral("AXMenuButton"),
                                 QStringLiteral("AXSlider"),
                                 QStringLiteral("AXIncrementor"),
                                 QStringLiteral("AXDisclosureTriangle")};
    return s;
}
const QSet<QString>& button() {
    static const QSet<QString> s = control() + QSet<QString>{QStringLiteral("AXButton")};
    return s;
}
const QSet<QString>& nonText() {
    static const QSet<QString> s =
        control() + QSet<QString>{QStringLiteral("AXApplication"), QStringLiteral("AXWindow"),
                                  QStringLiteral("AXScrollArea"),  QStringLiteral("AXOutline"),
                                  QStringLiteral("AXTable"),       QStringLiteral("AXList"),
                                  QStringLiteral("AXRow"),         QStringLiteral("AXCell"),
                                  QStringLiteral("AXStaticText"),  QStringLiteral("AXImage"),
                                  QStringLiteral("AXButton"),      QStringLiteral("AXLink"),
                                  QStringLiteral("AXToolbar"),     QStringLiteral("AXTabGroup")};
    return s;
}
const QSet<QString>& nonField() {
    static const QSet<QString> s =
        control() + QSet<QString>{QStringLiteral("AXButton"), QStringLiteral("AXLink"),
                                  QStringLiteral("AXTabGroup"), QStringLiteral("AXImage"),
                                  QStringLiteral("AXWebArea")};
    return s;
}
} // namespace roles

void LearningReadPermit::revoke() {
    std::lock_guard lock(mutex_);
    active_ = false;
}
bool LearningReadPermit::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}
bool isPermitted(const LearningReadPermit& permit, const LearningReadPermit* outer) {
    if (!permit.isActive())
        return false;
    return outer ? outer->isActive() : true;
}

bool detail_FieldTextAccessor::LearningReadCheck::allowsReads() const {
    {
        std::lock_guard lock(reply_->mutex);
        if (reply_->answered)
            return false;
    }
    if (Scheduler::current().uptime() >= reply_->deadline)
        return false;
    return isPermitted(*permit_, outer_.get());
}

ScopedReadPermit::ScopedReadPermit(const ReadPermit& permit)
    : previous_(detail_FieldTextAccessor::tlsReadPermit) {
    detail_FieldTextAccessor::tlsReadPermit = &permit;
}
ScopedReadPermit::~ScopedReadPermit() {
    detail_FieldTextAccessor::tlsReadPermit = previous_;
}

FieldTextAccessor::FieldTextAccessor(std::shared_ptr<Accessibility> accessibility,
                                     std::shared_ptr<Workspace> workspace,
                                     std::shared_ptr<InputState> inputState)
    : ax_(std::move(accessibility)), workspace_(std::move(workspace)), input_(std::move(inputState)) {}
FieldTextAccessor::~FieldTextAccessor() = default;

FieldTextAccessor* FieldTextAccessor::shared() {
    return detail_FieldTextAccessor::sharedAccessor;
}
void FieldTextAccessor::setShared(FieldTextAccessor* accessor) {
    detail_FieldTextAccessor::sharedAccessor = accessor;
}

std::shared_ptr<DispatchQueue> FieldTextAccessor::snapshotQueue() {
    std::lock_guard lock(queuesMutex_);
    if (!snapshot_)
        snapshot_ = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.ax-snapshot"));
    return snapshot_;
}
std::shared_ptr<DispatchQueue> FieldTextAccessor::prewarmQueue() {
    std::lock_guard lock(queuesMutex_);
    if (!prewarm_)
        prewarm_ = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.ax-prewarm"));
    return prewarm_;
}
std::shared_ptr<DispatchQueue> FieldTextAccessor::learningQueue() {
    std::lock_guard lock(queuesMutex_);
    if (!learning_)
        learning_ = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.ax-learning"));
    return learning_;
}

bool FieldTextAccessor::readPermitted() {
    const ReadPermit* p = detail_FieldTextAccessor::tlsReadPermit;
    return !p || p->allowsReads();
}

// ---- plain reads ----

AXElement FieldTextAccessor::adopt(const AXElement& e) {
    ax_->setMessagingTimeout(e, ax::kMessagingTimeout);
    return e;
}

AXResult FieldTextAccessor::attributeWithError(const AXElement& e, const QString& attribute) {
    if (!readPermitted())
        return {ax::kCannotComplete, {}};
    return ax_->copyAttribute(e, attribute);
}

std::vector<AXResult> FieldTextAccessor::attributesWithError(const AXElement& e,
                                                             const QStringList& attributes) {
    if (!readPermitted())
        return std::vector<AXResult>(std::size_t(attributes.size()), AXResult{ax::kCannotComplete, {}});
    return ax_->copyMultipleAttributes(e, attributes);
}

std::optional<AXValue> FieldTextAccessor::attribute(const AXElement& e, const QString& attribute) {
    AXResult r = attributeWithError(e, attribute);
    if (!r.ok())
        return std::nullopt;
    return std::move(r.value);
}

std::optional<QString> FieldTextAccessor::stringAttribute(const AXElement& e, const QString& name) {
    auto v = attribute(e, name);
    if (!v || !v->get<QString>())
        return std::nullopt;
    return *v->get<QString>();
}

std::optional<std::int64_t> FieldTextAccessor::integerAttribute(const AXElement& e, const QString& name) {
    auto v = attribute(e, name);
    return v ? v->number() : std::nullopt;
}

std::optional<AXElement> FieldTextAccessor::elementAttribute(const AXElement& e, const QString& name) {
    auto v = attribute(e, name);
    if (!v || !v->get<AXElement>())
        return std::nullopt;
    return adopt(*v->get<AXElement>());
}

AXResult FieldTextAccessor::parameterizedWithError(const AXElement& e, const QString& name,
                                                   const AXValue& parameter) {
    if (!readPermitted())
        return {ax::kCannotComplete, {}};
    return ax_->copyParameterizedAttribute(e, name, parameter);
}

std::optional<AXValue> FieldTextAccessor::parameterizedValue(const AXElement& e, const QString& name,
                                                             const AXValue& parameter) {
    AXResult r = parameterizedWithError(e, name, parameter);
    if (!r.ok())
        return std::nullopt;
    return std::move(r.value);
}

std::optional<QString> FieldTextAccessor::value(const AXElement& e) {
    return stringAttribute(e, detail_FieldTextAccessor::kValue);
}

std::optional<AXRange> FieldTextAccessor::selectedRange(const AXElement& e) {
    auto v = attribute(e, QStringLiteral("AXSelectedTextRange"));
    if (!v || !v->get<AXRange>())
        return std::nullopt;
    return *v->get<AXRange>();
}

std::optional<QString> FieldTextAccessor::stringForRange(const AXElement& e, std::int64_t location,
                                                         std::int64_t length) {
    if (length <= 0 || location < 0)
        return std::nullopt;
    AXResult r = parameterizedWithError(e, QStringLiteral("AXStringForRange"), AXRange{location, length});
    if (r.ok())
        return r.value.get<QString>() ? std::optional<QString>(*r.value.get<QString>()) : std::nullopt;
    if (r.error != ax::kParameterizedAttributeUnsupported && r.error != ax::kAttributeUnsupported)
        return std::nullopt;
    // Without range reads, a small enough value serves.
    auto count = integerAttribute(e, detail_FieldTextAccessor::kNumberOfCharacters);
    if (!count || *count > detail_FieldTextAccessor::kWholeValueLimit)
        return std::nullopt;
    auto v = value(e);
    if (!v || v->size() > detail_FieldTextAccessor::kWholeValueLimit)
        return std::nullopt;
    const std::int64_t size = v->size();
    const std::int64_t start = std::min(size, location);
    const std::int64_t available = size - start;
    if (available <= 0)
        return std::nullopt;
    return v->mid(start, std::min(available, length));
}

std::optional<AXRect> FieldTextAccessor::frame(const AXElement& e) {
    auto p = attribute(e, QStringLiteral("AXPosition"));
    if (!p || !p->get<AXPoint>())
        return std::nullopt;
    auto s = attribute(e, QStringLiteral("AXSize"));
    if (!s || !s->get<AXSize>())
        return std::nullopt;
    return AXRect{*p->get<AXPoint>(), *s->get<AXSize>()};
}

std::optional<std::int64_t> FieldTextAccessor::pid(const AXElement& e) {
    if (!readPermitted())
        return std::nullopt;
    AXResult r = ax_->processId(e);
    if (!r.ok())
        return std::nullopt;
    return r.value.number();
}

int FieldTextAccessor::setAttribute(const AXElement& e, const QString& name, const AXValue& v) {
    if (!readPermitted())
        return ax::kCannotComplete;
    return ax_->setAttribute(e, name, v);
}

int FieldTextAccessor::performAction(const AXElement& e, const QString& action) {
    if (!readPermitted())
        return ax::kCannotComplete;
    return ax_->performAction(e, action);
}

// ---- focus ----

std::optional<AXElement> FieldTextAccessor::focusedElement() {
    if (!ax_->isProcessTrusted())
        return std::nullopt;
    const AXElement system = adopt(ax_->systemWide());
    auto app = elementAttribute(system, detail_FieldTextAccessor::kFocusedApplication);
    if (!app)
        return std::nullopt;
    return elementAttribute(*app, detail_FieldTextAccessor::kFocusedUIElement);
}

std::pair<std::optional<AXElement>, std::optional<PasteFocusSource>>
FieldTextAccessor::focusedElementAndSource() {
    if (!ax_->isProcessTrusted())
        return {std::nullopt, std::nullopt};
    const AXElement system = adopt(ax_->systemWide());
    std::int64_t appPid = -1;
    if (auto app = elementAttribute(system, detail_FieldTextAccessor::kFocusedApplication))
        appPid = pid(*app).value_or(-1);
    if (readPermitted()) {
        auto v = ax_->copyAttribute(system, detail_FieldTextAccessor::kFocusedUIElement);
        if (v.ok() && v.value.get<AXElement>()) {
            const AXElement e = *v.value.get<AXElement>();
            auto ep = pid(e);
            if (ep && (appPid < 0 || appPid == *ep))
                return {adopt(e), PasteFocusSource::direct};
        }
    }
    if (auto e = focusedElement())
        return {e, PasteFocusSource::application};
    return {std::nullopt, std::nullopt};
}

std::pair<std::optional<AXElement>, QString> FieldTextAccessor::focusForContext() {
    if (!ax_->isProcessTrusted())
        return {std::nullopt, QStringLiteral("untrusted")};
    const Duration deadline = Scheduler::current().uptime() + std::chrono::milliseconds(100);
    const std::int64_t own = workspace_->ownPid();
    const AXElement system = adopt(ax_->systemWide());
    AXResult a = attributeWithError(system, detail_FieldTextAccessor::kFocusedApplication);
    std::optional<AXElement> appElement;
    std::int64_t appPid = -1;
    if (a.ok() && a.value.get<AXElement>()) {
        appElement = adopt(*a.value.get<AXElement>());
        appPid = pid(*appElement).value_or(-1);
    }
    if (appPid >= 0 && appPid == own)
        return {std::nullopt, QStringLiteral("self_app")};
    AXResult b = attributeWithError(system, detail_FieldTextAccessor::kFocusedUIElement);
    if (b.ok() && b.value.get<AXElement>()) {
        const AXElement e = *b.value.get<AXElement>();
        auto ep = pid(e);
        if (ep && *ep != own && (appPid < 0 || appPid == *ep))
            return {adopt(e), QStringLiteral("direct")};
    }
    int errorC = ax::kSuccess;
    if (appElement) {
        AXResult c = attributeWithError(*appElement, detail_FieldTextAccessor::kFocusedUIElement);
        errorC = c.error;
        if (c.ok() && c.value.get<AXElement>()) {
            const AXElement e = *c.value.get<AXElement>();
            auto ep = pid(e);
            if (!ep || *ep == own || (appPid >= 0 && *ep != appPid))
                return {std::nullopt, QStringLiteral("elem_pid")};
            return {adopt(e), QStringLiteral("app")};
        }
    }
    // The front application by the workspace, asked directly.
    QString suffix;
    std::optional<AXElement> found;
    if (auto front = workspace_->frontmostApplication(); front && front->pid != own) {
        if (Scheduler::current().uptime() >= deadline) {
            requestAccessibilityWake(*front);
            suffix = QStringLiteral("_dl_wake");
        } else {
            const AXElement app = adopt(ax_->application(front->pid));
            if (readPermitted()) {
                AXResult f = ax_->copyAttribute(app, detail_FieldTextAccessor::kFocusedUIElement);
                if (f.ok() && f.value.get<AXElement>() && pid(*f.value.get<AXElement>()) == front->pid)
                    found = adopt(*f.value.get<AXElement>());
            }
            if (!found) {
                requestAccessibilityWake(*front);
                suffix = QStringLiteral("_wake");
            }
        }
    }
    if (found)
        return {found, QStringLiteral("win")};
    QString failure = QStringLiteral("d%1").arg(b.error);
    if (appElement)
        failure += QStringLiteral("_a%1").arg(errorC);
    else
        failure += QStringLiteral("_app%1").arg(a.error);
    return {std::nullopt, failure + suffix};
}

AXElement FieldTextAccessor::resolveWebAreaFocus(const AXElement& e) {
    AXElement current = e;
    for (int i = 0; i < 3; ++i) {
        if (stringAttribute(current, detail_FieldTextAccessor::kRole) != detail_FieldTextAccessor::kWebArea)
            break;
        if (!readPermitted())
            break;
        auto next = attribute(current, detail_FieldTextAccessor::kFocusedUIElement);
        if (!next || !next->get<AXElement>() || *next->get<AXElement>() == current)
            break;
        current = adopt(*next->get<AXElement>());
    }
    return current;
}

std::optional<AXElement> FieldTextAccessor::focusedElementInApp(std::int64_t processId) {
    const AXElement app = adopt(ax_->application(processId));
    auto e = elementAttribute(app, detail_FieldTextAccessor::kFocusedUIElement);
    if (!e)
        return std::nullopt;
    return resolveWebAreaFocus(*e);
}

std::optional<LiveOutputField> FieldTextAccessor::liveOutputField(std::int64_t processId) {
    auto [e, source] = focusedElementAndSource();
    if (!e || !source)
        return std::nullopt;
    if (pid(*e) != processId)
        return std::nullopt;
    const AXElement resolved = resolveWebAreaFocus(*e);
    auto role = stringAttribute(resolved, detail_FieldTextAccessor::kRole);
    return LiveOutputField{resolved, *source, role && *role != detail_FieldTextAccessor::kWebArea};
}

// ---- tests ----

bool FieldTextAccessor::isSecureElement(const AXElement& e) {
    return stringAttribute(e, detail_FieldTextAccessor::kRole) == detail_FieldTextAccessor::kSecure ||
           stringAttribute(e, detail_FieldTextAccessor::kSubrole) == detail_FieldTextAccessor::kSecure;
}

bool FieldTextAccessor::isSecureElement(const PasteTarget& target) {
    if (target.role == detail_FieldTextAccessor::kSecure)
        return true;
    if (target.subrole) {
        const QString* subrole = target.subrole->value.get<QString>();
        return target.subrole->ok() && subrole && *subrole == detail_FieldTextAccessor::kSecure;
    }
    return stringAttribute(target.element, detail_FieldTextAccessor::kSubrole) ==
           detail_FieldTextAccessor::kSecure;
}

std::pair<std::optional<QString>, AXResult> FieldTextAccessor::roleAndSubrole(const AXElement& e) {
    std::vector<AXResult> r =
        attributesWithError(e, {detail_FieldTextAccessor::kRole, detail_FieldTextAccessor::kSubrole});
    std::optional<QString> role;
    if (r[0].ok() && r[0].value.get<QString>())
        role = *r[0].value.get<QString>();
    return {role, std::move(r[1])};
}

std::optional<FieldTextAccessor::PasteTarget> FieldTextAccessor::readPasteTarget() {
    std::optional<PasteTarget> target;
    if (const auto focused = focusedElement()) {
        // The web-area descent, reading each element's role (with its subrole) once; the last
        // role read is the resolved element's unless the descent stopped at an element it could
        // not step past.
        AXElement current = *focused;
        auto [role, subrole] = roleAndSubrole(current);
        for (int i = 0; i < 3 && role == detail_FieldTextAccessor::kWebArea && readPermitted(); ++i) {
            auto next = attribute(current, detail_FieldTextAccessor::kFocusedUIElement);
            if (!next || !next->get<AXElement>() || *next->get<AXElement>() == current)
                break;
            current = adopt(*next->get<AXElement>());
            std::tie(role, subrole) = roleAndSubrole(current);
        }
        target = PasteTarget{current, role, *focused, subrole};
    }
    keptPasteTarget_ = std::pair(target, Scheduler::current().uptime());
    return target;
}

void FieldTextAccessor::keepPasteTarget(std::optional<PasteTarget> target) {
    keptPasteTarget_ = std::pair(std::move(target), Scheduler::current().uptime());
}

std::optional<FieldTextAccessor::PasteTarget> FieldTextAccessor::confirmPasteTarget() {
    const Duration now = Scheduler::current().uptime();
    if (keptPasteTarget_ && now >= keptPasteTarget_->second &&
        now - keptPasteTarget_->second <= kPasteTargetReuse) {
        // The focus may have moved since: the read serves only while it is still on the same
        // element, which the focus question alone tells (no role or web-area reads again).
        const auto focused = focusedElement();
        const auto& kept = keptPasteTarget_->first;
        if (!kept && !focused)
            return std::nullopt;
        if (kept && focused && *focused == kept->focus)
            return kept;
    }
    return readPasteTarget();
}

std::optional<FieldTextAccessor::PasteTarget> FieldTextAccessor::takePasteTarget() {
    auto target = confirmPasteTarget();
    keptPasteTarget_.reset();
    if (target)
        checkedPasteTarget_ = std::pair(*target, Scheduler::current().uptime());
    else
        checkedPasteTarget_.reset();
    return target;
}

std::optional<FieldTextAccessor::PasteTarget> FieldTextAccessor::takeCheckedPasteTarget() {
    auto checked = std::exchange(checkedPasteTarget_, std::nullopt);
    const Duration now = Scheduler::current().uptime();
    if (checked && now >= checked->second && now - checked->second <= kPasteTargetReuse)
        return checked->first;
    return std::nullopt;
}

bool FieldTextAccessor::isSecureFieldFocused() {
    if (!input_ || !input_->isSecureEventInputEnabled())
        return false;
    auto e = focusedElement();
    if (!e)
        return false;
    return isSecureElement(resolveWebAreaFocus(*e));
}

bool FieldTextAccessor::isWebContent(const AXElement& e) {
    if (!readPermitted())
        return false;
    return isWebContent(e, stringAttribute(e, detail_FieldTextAccessor::kRole));
}

bool FieldTextAccessor::isWebContent(const AXElement& e, const std::optional<QString>& role) {
    if (readPermitted() && role == detail_FieldTextAccessor::kWebArea)
        return true;
    if (!readPermitted())
        return false;
    AXResult names = ax_->attributeNames(e);
    const AXValue::Array* list = names.value.get<AXValue::Array>();
    if (!names.ok() || !list)
        return false;
    for (const AXValue& n : *list)
        if (n == AXValue(QStringLiteral("AXDOMIdentifier")) || n == AXValue(QStringLiteral("AXDOMClassList")))
            return true;
    return false;
}

bool FieldTextAccessor::hasEditableAncestor(const AXElement& e) {
    auto a = attribute(e, QStringLiteral("AXEditableAncestor"));
    if (a && a->get<AXElement>())
        return true;
    auto h = attribute(e, QStringLiteral("AXHighestEditableAncestor"));
    return h && h->get<AXElement>();
}

std::optional<bool> FieldTextAccessor::isValueSettable(const AXElement& e) {
    if (!readPermitted())
        return std::nullopt;
    AXResult r = ax_->isAttributeSettable(e, detail_FieldTextAccessor::kValue);
    if (r.error == ax::kAttributeUnsupported)
        return false;
    if (!r.ok() || !r.value.get<bool>())
        return std::nullopt;
    return *r.value.get<bool>();
}

bool FieldTextAccessor::hasTextEvidence(const AXElement& e, const std::optional<QString>& role) {
    if (role && roles::editable().contains(*role))
        return true;
    if (hasEditableAncestor(e))
        return true;
    return isValueSettable(e) == true;
}

bool FieldTextAccessor::isTextFieldCandidate(const AXElement& e) {
    AXResult role = attributeWithError(e, detail_FieldTextAccessor::kRole);
    const QString* r = role.value.get<QString>();
    if (!role.ok() || !r || *r == detail_FieldTextAccessor::kSecure)
        return false;
    if (!hasTextEvidence(e, *r))
        return false;
    AXResult sub = attributeWithError(e, detail_FieldTextAccessor::kSubrole);
    if (sub.error == ax::kNoValue || sub.error == ax::kAttributeUnsupported)
        return true;
    const QString* s = sub.value.get<QString>();
    return sub.ok() && s && *s != detail_FieldTextAccessor::kSecure;
}

bool FieldTextAccessor::isPlaceholderText(const AXElement& e, const QString& text) {
    if (text.isEmpty())
        return false;
    auto placeholder = stringAttribute(e, QStringLiteral("AXPlaceholderValue"));
    if (!placeholder || placeholder->isEmpty())
        return false;
    return text.startsWith(*placeholder) || placeholder->startsWith(text);
}

std::optional<bool> FieldTextAccessor::acceptsText(const AXElement& e) {
    return acceptsText(e, stringAttribute(e, detail_FieldTextAccessor::kRole));
}

std::optional<bool> FieldTextAccessor::acceptsText(const AXElement& e,
                                                   const std::optional<QString>& firstRole) {
    if (firstRole && roles::button().contains(*firstRole))
        return false;
    if (hasEditableAncestor(e))
        return true;
    bool errorSeen = false;
    AXElement current = e;
    for (int step = 0; step < 7; ++step) {
        const auto role = step == 0 ? firstRole : stringAttribute(current, detail_FieldTextAccessor::kRole);
        if (!role)
            return isValueSettable(current) == true ? std::optional<bool>(true) : std::nullopt;
        if (roles::editable().contains(*role))
            return true;
        bool webAreaTest = roles::control().contains(*role);
        if (!webAreaTest) {
            if (!readPermitted()) {
                errorSeen = true;
                if (*role == detail_FieldTextAccessor::kWebArea)
                    return std::nullopt;
            } else {
                AXResult s = ax_->isAttributeSettable(current, detail_FieldTextAccessor::kValue);
                if (s.ok() && s.value == AXValue(true))
                    return true;
                if (s.ok() || s.error == ax::kAttributeUnsupported) {
                    webAreaTest = true;
                } else {
                    errorSeen = true;
                    if (*role == detail_FieldTextAccessor::kWebArea)
                        return std::nullopt;
                }
            }
        }
        if (webAreaTest && *role == detail_FieldTextAccessor::kWebArea)
            break;
        if (!readPermitted())
            break;
        auto parent = elementAttribute(current, QStringLiteral("AXParent"));
        if (!parent)
            break;
        current = *parent;
    }
    if (!errorSeen && firstRole && roles::nonText().contains(*firstRole))
        return false;
    return std::nullopt;
}

std::optional<bool> FieldTextAccessor::isEditableText(const std::optional<AXElement>& element) {
    if (!element)
        return std::nullopt;
    const AXElement e = resolveWebAreaFocus(*element);
    if (isSecureElement(e))
        return false;
    auto accepts = acceptsText(e);
    if (!accepts || !*accepts)
        return accepts;
    auto role = stringAttribute(e, detail_FieldTextAccessor::kRole);
    if (role && roles::editable().contains(*role) && isValueSettable(e) == false)
        return hasEditableAncestor(e);
    return true;
}

std::pair<std::optional<bool>, double> FieldTextAccessor::plainTextLeaf(const AXElement& e) {
    auto role = stringAttribute(e, detail_FieldTextAccessor::kRole);
    if (!role)
        return {std::nullopt, 0};
    if (!roles::editable().contains(*role) || isSecureElement(e))
        return {false, 0};
    auto settable = isValueSettable(e);
    if (!settable)
        return {std::nullopt, 0};
    if (!*settable)
        return {false, 0};
    if (!readPermitted())
        return {std::nullopt, 0};
    AXResult count = ax_->attributeValueCount(e, QStringLiteral("AXChildren"));
    if (!count.ok() || count.value.number().value_or(1) != 0)
        return {std::nullopt, 0};
    auto own = frame(e);
    if (!own)
        return {std::nullopt, 0};
    AXResult w = attributeWithError(e, QStringLiteral("AXWindow"));
    if (!w.ok() || !w.value.get<AXElement>())
        return {std::nullopt, 0};
    auto window = frame(adopt(*w.value.get<AXElement>()));
    if (!window)
        return {std::nullopt, 0};
    const double left = std::max(own->origin.x, window->origin.x);
    const double right = std::min(own->origin.x + own->size.width, window->origin.x + window->size.width);
    const double top = std::max(own->origin.y, window->origin.y);
    const double bottom = std::min(own->origin.y + own->size.height, window->origin.y + window->size.height);
    const double width = right - left;
    const double height = std::max(0.0, bottom - top);
    if (width >= 20)
        return {height >= 10, height};
    return {false, 0};
}

// ---- text markers ----

std::optional<MarkerSelection> FieldTextAccessor::markerSelection(const AXElement& e) {
    auto v = attribute(e, QStringLiteral("AXSelectedTextMarkerRange"));
    const AXTextMarkerRange* range = v ? v->get<AXTextMarkerRange>() : nullptr;
    if (!range)
        return std::nullopt;
    auto start = parameterizedValue(e, detail_FieldTextAccessor::kIndexForTextMarker, range->start);
    auto s = start ? start->number() : std::nullopt;
    if (!s)
        return std::nullopt;
    auto end = parameterizedValue(e, detail_FieldTextAccessor::kIndexForTextMarker, range->end);
    auto en = end ? end->number() : std::nullopt;
    if (!en || *s < 0 || *en < *s)
        return std::nullopt;
    auto text = parameterizedValue(e, QStringLiteral("AXStringForTextMarkerRange"), *range);
    std::optional<QString> t;
    if (text && text->get<QString>())
        t = *text->get<QString>();
    return MarkerSelection{*s, *en, t};
}

std::optional<AXTextMarker> FieldTextAccessor::marker(const AXElement& e, std::int64_t index) {
    auto v = parameterizedValue(e, QStringLiteral("AXTextMarkerForIndex"), AXValue(index));
    if (!v || !v->get<AXTextMarker>())
        return std::nullopt;
    return *v->get<AXTextMarker>();
}

std::optional<AXTextMarkerRange> FieldTextAccessor::markerRange(const AXElement& e, const AXTextMarker& a,
                                                                const AXTextMarker& b) {
    auto v = parameterizedValue(e, QStringLiteral("AXTextMarkerRangeForUnorderedTextMarkers"),
                                AXValue(AXValue::Array{a, b}));
    if (!v || !v->get<AXTextMarkerRange>())
        return std::nullopt;
    return *v->get<AXTextMarkerRange>();
}

std::variant<std::pair<MarkerOffset, MarkerOffset>, QString>
FieldTextAccessor::markerCaretAndLength(const AXElement& e) {
    auto sel = attribute(e, QStringLiteral("AXSelectedTextMarkerRange"));
    const AXTextMarkerRange* range = sel ? sel->get<AXTextMarkerRange>() : nullptr;
    if (!range)
        return QStringLiteral("cap_selrange");
    auto caretValue = parameterizedValue(e, detail_FieldTextAccessor::kIndexForTextMarker, range->start);
    auto caret = caretValue ? caretValue->number() : std::nullopt;
    if (!caret)
        return QStringLiteral("cap_caretidx");
    auto startV = attribute(e, QStringLiteral("AXStartTextMarker"));
    auto endV = attribute(e, QStringLiteral("AXEndTextMarker"));
    if (!startV || !startV->get<AXTextMarker>() || !endV || !endV->get<AXTextMarker>())
        return QStringLiteral("cap_doclen");
    const AXTextMarker docStart = *startV->get<AXTextMarker>();
    auto whole = markerRange(e, docStart, *endV->get<AXTextMarker>());
    if (!whole)
        return QStringLiteral("cap_doclen");
    auto lengthV = parameterizedValue(e, QStringLiteral("AXLengthForTextMarkerRange"), *whole);
    auto length = lengthV ? lengthV->number() : std::nullopt;
    if (!length)
        return QStringLiteral("cap_doclen");
    if (*caret < 0 || *length < *caret || *length >= (std::int64_t(1) << 40))
        return QStringLiteral("cap_domain");
    auto m = marker(e, *caret);
    auto back = m ? parameterizedValue(e, detail_FieldTextAccessor::kIndexForTextMarker, *m) : std::nullopt;
    if (!back || back->number() != caret)
        return QStringLiteral("cap_roundtrip");
    auto zero = parameterizedValue(e, detail_FieldTextAccessor::kIndexForTextMarker, docStart);
    if (!zero || zero->number() != std::int64_t(0))
        return QStringLiteral("cap_calibration");
    return std::pair{MarkerOffset{*caret}, MarkerOffset{*length}};
}

// ---- other ----

std::optional<QString> FieldTextAccessor::learningText(const LearningReadPermit& permit,
                                                       std::int64_t processId, std::int64_t n) {
    if (!permit.isActive())
        return std::nullopt;
    auto front = workspace_->frontmostApplication();
    if (!front || front->pid != processId)
        return std::nullopt;
    // Nothing is read while a password is being typed anywhere.
    if (isSecureFieldFocused())
        return std::nullopt;
    auto e = focusedElementAndSource().first;
    if (!e)
        return std::nullopt;
    if (readPermitted() && pid(*e) != processId)
        return std::nullopt;
    if (!isTextFieldCandidate(*e))
        return std::nullopt;
    auto count = integerAttribute(*e, detail_FieldTextAccessor::kNumberOfCharacters);
    if (count && *count <= detail_FieldTextAccessor::kWholeValueLimit) {
        auto v = value(*e);
        if (v && v->size() <= detail_FieldTextAccessor::kWholeValueLimit)
            return v;
    }
    const std::int64_t w = std::min<std::int64_t>(std::max<std::int64_t>(n, 0) + 400, 4000);
    auto sel = selectedRange(*e);
    if (sel && sel->location >= 0 && sel->length >= 0 && count && *count >= sel->location + sel->length) {
        const std::int64_t s = std::max<std::int64_t>(sel->location - w, 0);
        const std::int64_t end = std::min<std::int64_t>(sel->location + sel->length + w, *count);
        return stringForRange(*e, s, end - s);
    }
    if (stringAttribute(*e, detail_FieldTextAccessor::kRole) != detail_FieldTextAccessor::kWebArea)
        return std::nullopt;
    auto caret = markerCaretAndLength(*e);
    if (!std::holds_alternative<std::pair<MarkerOffset, MarkerOffset>>(caret))
        return std::nullopt;
    const std::int64_t length = std::get<0>(caret).second.raw;
    auto ms = markerSelection(*e);
    if (!ms)
        return std::nullopt;
    const std::int64_t s = std::min(std::max<std::int64_t>(ms->start - w, 0), length);
    const std::int64_t end = std::min(std::max<std::int64_t>(ms->end + w, 0), length);
    if (end < s)
        return std::nullopt;
    auto a = marker(*e, s);
    auto b = marker(*e, end);
    if (!a || !b)
        return std::nullopt;
    auto range = markerRange(*e, *a, *b);
    if (!range)
        return std::nullopt;
    auto text = parameterizedValue(*e, QStringLiteral("AXStringForTextMarkerRange"), *range);
    if (!text || !text->get<QString>())
        return std::nullopt;
    return *text->get<QString>();
}

void FieldTextAccessor::prewarmSafari(const RunningApplication& app) {
    if (!ax_->isProcessTrusted() || !workspace_->browsers().isSafari(app))
        return;
    std::shared_ptr<Workspace> workspace = workspace_;
    prewarmQueue()->post([this, workspace, app] {
        if (workspace->isTerminated(app))
            return;
        const AXElement element = adopt(ax_->application(app.pid));
        if (auto focused = elementAttribute(element, detail_FieldTextAccessor::kFocusedUIElement))
            (void)stringAttribute(*focused, detail_FieldTextAccessor::kRole);
    });
}

} // namespace zv
