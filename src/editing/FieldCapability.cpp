#include "editing/FieldCapability.h"

#include "fields/FieldTextAccessor.h"
#include "foundation/Scheduler.h"

namespace zv::detail_FieldCapability {

// A string attribute read for the secure test: absent on "no value" and "unsupported", failed on
// any other error.
inline std::optional<std::optional<QString>> readString(FieldTextAccessor& fx, const AXElement& e,
                                                        const QString& attribute) {
    const AXResult r = fx.attributeWithError(e, attribute);
    if (r.error == ax::kNoValue || r.error == ax::kAttributeUnsupported)
        return std::optional<QString>();
    if (!r.ok())
        return std::nullopt;
    if (const auto* s = r.value.get<QString>())
        return std::optional<QString>(*s);
    return std::optional<QString>();
}

} // namespace zv::detail_FieldCapability

namespace zv {

FieldCapability::Secure FieldCapability::secureTest(FieldTextAccessor& fx, const AXElement& e) {
    static const QString kSecure = QStringLiteral("AXSecureTextField");
    const auto role = detail_FieldCapability::readString(fx, e, QStringLiteral("AXRole"));
    const auto subrole = detail_FieldCapability::readString(fx, e, QStringLiteral("AXSubrole"));
    if (!role || !subrole)
        return Secure::unknown;
    if (*role == kSecure)
        return Secure::secure;
    if (!*subrole)
        return Secure::notSecure;
    return **subrole == kSecure ? Secure::secure : Secure::notSecure;
}

bool FieldCapability::isWebAreaRole(FieldTextAccessor& fx, const AXElement& e) {
    return fx.stringAttribute(e, QStringLiteral("AXRole")) == QStringLiteral("AXWebArea");
}

FieldCapability FieldCapability::classify(FieldTextAccessor& fx) {
    FieldCapability c;
    const auto focused = fx.focusedElement();
    if (!focused)
        return c;
    const AXElement e = fx.resolveWebAreaFocus(*focused);
    c.element = e;
    const std::int64_t pid = fx.pid(e).value_or(-1);
    Workspace& ws = fx.workspace();
    if (pid > 0) {
        c.pid = pid;
        const auto front = ws.frontmostApplication();
        if (!front || front->pid != pid)
            return c;
        if (pid == ws.ownPid())
            return c;
    }
    if (secureTest(fx, e) != Secure::notSecure) {
        c.secureBlocked = true;
        return c;
    }
    if (!fx.isWebContent(e)) {
        c.fieldClass = Classic{};
        return c;
    }
    if (fx.value(e) && fx.selectedRange(e)) {
        c.fieldClass = Classic{};
        return c;
    }
    if (isWebAreaRole(fx, e) && fx.isValueSettable(e) == true) {
        const auto markers = fx.markerCaretAndLength(e);
        if (const auto* ok = std::get_if<std::pair<MarkerOffset, MarkerOffset>>(&markers)) {
            c.fieldClass = MarkerEditor{ok->first, ok->second};
            return c;
        }
    }
    if (pid > 0) {
        if (const auto app = ws.runningApplication(pid)) {
            // Asleep applications expose their text only after being asked; a later dictation
            // may then find the markers.
            fx.requestAccessibilityWake(*app);
            c.fieldClass = Undetermined{};
        }
    }
    return c;
}

bool FieldCapability::isStillCurrent(FieldTextAccessor& fx) const {
    if (secureBlocked || !element)
        return false;
    const auto focused = fx.focusedElement();
    if (!focused || fx.resolveWebAreaFocus(*focused) != *element)
        return false;
    if (!pid)
        return false;
    Workspace& ws = fx.workspace();
    const auto front = ws.frontmostApplication();
    if (!front || front->pid != *pid || *pid == ws.ownPid())
        return false;
    return secureTest(fx, *element) == Secure::notSecure;
}

bool FieldEditSession::mayProceed(const QString& step) {
    if (Scheduler::current().uptime() >= deadline) {
        result.value = FieldEditResult::RefusedUnchanged{QStringLiteral("session_deadline_") + step};
        return false;
    }
    if (!target.stillCurrent()) {
        result.value = FieldEditResult::RefusedUnchanged{QStringLiteral("session_reval_") + step};
        return false;
    }
    return true;
}

} // namespace zv
