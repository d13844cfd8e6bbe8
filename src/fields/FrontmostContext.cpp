#include "fields/FrontmostContext.h"

#include <QUrl>

namespace zv {

namespace detail_FrontmostContext {
// Safari has no switch for its interface and answers oddly to one; Firefox exposes its tree once
// its role is asked for.
bool roleOnly(const QString& bundleId) {
    return bundleId == QLatin1String("org.mozilla.firefox") || bundleId == QLatin1String("firefox") ||
           bundleId == QLatin1String("firefox-esr");
}
// Every call to a browser's element is bounded; the reads below touch only the field layer.
AXElement browserElement(FieldTextAccessor& fx, const AXElement& e);
std::optional<QString> urlHost(FieldTextAccessor& fx, const AXElement& e);
std::optional<QString> pageHost(FieldTextAccessor& fx, std::int64_t pid);
} // namespace detail_FrontmostContext

FrontmostContextReader::FrontmostContextReader(FieldTextAccessor& fx, AppContextMap map)
    : fx_(fx), map_(std::move(map)) {}

FrontmostContextReader::~FrontmostContextReader() = default;

const QSet<QString>& FrontmostContextReader::emailCategories() {
    static const QSet<QString> set{QStringLiteral("email")};
    return set;
}

AXElement FrontmostContextReader::browserElement(const AXElement& e) {
    return detail_FrontmostContext::browserElement(fx_, e);
}

namespace detail_FrontmostContext {

AXElement browserElement(FieldTextAccessor& fx, const AXElement& e) {
    fx.ax().setMessagingTimeout(e, FrontmostContextReader::kBrowserTimeout);
    return e;
}

std::optional<QString> urlHost(FieldTextAccessor& fx, const AXElement& e) {
    const auto v = fx.attribute(e, QStringLiteral("AXURL"));
    if (!v)
        return std::nullopt;
    QUrl url;
    if (const AXUrl* u = v->get<AXUrl>())
        url = QUrl(u->text);
    else if (const QString* s = v->get<QString>())
        url = QUrl(*s, QUrl::StrictMode);
    else
        return std::nullopt;
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

std::optional<QString> pageHost(FieldTextAccessor& fx, std::int64_t pid) {
    if (!fx.ax().isProcessTrusted())
        return std::nullopt;
    const AXElement app = browserElement(fx, fx.ax().application(pid));
    const auto focused = fx.attribute(app, QStringLiteral("AXFocusedUIElement"));
    if (focused && focused->get<AXElement>()) {
        AXElement current = browserElement(fx, *focused->get<AXElement>());
        for (int step = 0; step < 6; ++step) {
            if (auto host = urlHost(fx, current))
                return host;
            if (step == 5)
                break;
            const auto parent = fx.attribute(current, QStringLiteral("AXParent"));
            if (!parent || !parent->get<AXElement>())
                break;
            current = browserElement(fx, *parent->get<AXElement>());
        }
    }
    const auto window = fx.attribute(app, QStringLiteral("AXFocusedWindow"));
    if (!window || !window->get<AXElement>())
        return std::nullopt;
    return urlHost(fx, browserElement(fx, *window->get<AXElement>()));
}

} // namespace detail_FrontmostContext

std::optional<QString> FrontmostContextReader::pageHost(std::int64_t pid) {
    return detail_FrontmostContext::pageHost(fx_, pid);
}

void FrontmostContextReader::activateAccessibility(const RunningApplication& app) {
    if (!fx_.ax().isProcessTrusted() || fx_.workspace().browsers().isSafari(app) || warmed_.contains(app.pid))
        return;
    const AXElement element = browserElement(fx_.ax().application(app.pid));
    (void)fx_.ax().copyAttribute(element, QStringLiteral("AXRole"));
    if (detail_FrontmostContext::roleOnly(app.bundleId))
        return;
    if (fx_.ax().setAttribute(element, QStringLiteral("AXEnhancedUserInterface"), true) == ax::kSuccess)
        warmed_[app.pid] = AccessibilityActivation::enhancedUserInterface;
    else if (fx_.ax().setAttribute(element, QStringLiteral("AXManualAccessibility"), true) == ax::kSuccess)
        warmed_[app.pid] = AccessibilityActivation::manualAccessibility;
}

std::optional<QString> FrontmostContextReader::contextCategory(const RunningApplication& app) {
    return contextCategory(fx_, map_, app);
}

std::optional<QString> FrontmostContextReader::contextCategory(FieldTextAccessor& fx,
                                                               const AppContextMap& map,
                                                               const RunningApplication& app) {
    if (app.bundleId.isEmpty())
        return std::nullopt;
    if (map.browsers.contains(app.bundleId)) {
        const auto host = detail_FrontmostContext::pageHost(fx, app.pid);
        return host ? map.hostCategory(*host) : std::nullopt;
    }
    return map.category(app.bundleId, std::nullopt);
}

std::optional<QString> FrontmostContextReader::category(const std::optional<QString>& bundleId,
                                                        const std::optional<QString>& host) {
    return AppContextMap::shared().category(bundleId, host);
}

void FrontmostContextReader::prewarm() {
    for (const RunningApplication& app : fx_.workspace().runningApplications()) {
        if (map_.browsers.contains(app.bundleId))
            activateAccessibility(app);
    }
    if (const auto front = fx_.workspace().frontmostApplication()) {
        fx_.requestAccessibilityWake(*front);
        fx_.prewarmSafari(*front);
    }
    if (!observer_)
        observer_ = connect(&fx_.workspace(), &Workspace::applicationActivated, this,
                            &FrontmostContextReader::applicationActivated);
}

void FrontmostContextReader::applicationActivated(std::int64_t pid) {
    const auto app = fx_.workspace().runningApplication(pid);
    if (!app)
        return;
    fx_.requestAccessibilityWake(*app);
    fx_.prewarmSafari(*app);
    if (map_.browsers.contains(app->bundleId))
        activateAccessibility(*app);
}

void FrontmostContextReader::restore() {
    if (observer_) {
        QObject::disconnect(observer_);
        observer_ = {};
    }
    for (const auto& [pid, activation] : warmed_) {
        const auto app = fx_.workspace().runningApplication(pid);
        if (!app || fx_.workspace().isTerminated(*app))
            continue;
        const AXElement element = browserElement(fx_.ax().application(pid));
        const QString attribute = activation == AccessibilityActivation::manualAccessibility
                                      ? QStringLiteral("AXManualAccessibility")
                                      : QStringLiteral("AXEnhancedUserInterface");
        (void)fx_.ax().setAttribute(element, attribute, false);
    }
    warmed_.clear();
}

} // namespace zv
