// The browser extensions as the controller sees them: the bridge's events in the diagnostic log,
// the web anchor released when its page or connection goes, and the Chrome and Safari states.

#include "controller/FieldAnchoring.h"

#include "bridge/SafariExtensionAccess.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldTextAccessor.h"
#include "foundation/Json.h"
#include "foundation/MainQueue.h"
#include "platform/safari/SafariServices.h"

#include <QPointer>

#include <set>

namespace zv {

namespace detail_FieldAnchoringExtensions {

void logInsert(const QString& event, const DiagFields& fields = {}) {
    ZVDiag::shared().log(DiagCategory::insert, event, fields);
}

QString anchorLostReason(const std::optional<QString>& reason) {
    static const std::set<QString> known{
        QStringLiteral("generation"),  QStringLiteral("page_url"),   QStringLiteral("page_title"),
        QStringLiteral("frame_url"),   QStringLiteral("removed"),    QStringLiteral("pagehide"),
        QStringLiteral("document"),    QStringLiteral("tab_closed"), QStringLiteral("discarded"),
        QStringLiteral("route"),       QStringLiteral("expired"),    QStringLiteral("rejected"),
        QStringLiteral("unreachable"), QStringLiteral("busy"),       QStringLiteral("context_changed")};
    return reason && known.count(*reason) ? *reason : QStringLiteral("unknown");
}

} // namespace detail_FieldAnchoringExtensions

std::shared_ptr<BrowserBridgeEvents> FieldAnchoring::browserBridgeEvents() {
    // Each event goes on to the main thread, and to the anchoring while it lives.
    class Events final : public BrowserBridgeEvents {
    public:
        explicit Events(FieldAnchoring* anchoring) : anchoring_(anchoring) {}
        void bridgeEvent(const BrowserBridgeEvent& event) override {
            MainQueue::instance().post([anchoring = anchoring_, event] {
                if (anchoring)
                    anchoring->handleBrowserBridgeEvent(event);
            });
        }

    private:
        QPointer<FieldAnchoring> anchoring_;
    };
    return std::make_shared<Events>(this);
}

void FieldAnchoring::handleBrowserBridgeEvent(const BrowserBridgeEvent& event) {
    using namespace detail_FieldAnchoringExtensions;
    using E = BrowserBridgeEvent;
    const auto webAnchorOn = [this](const BrowserConnectionID& handle) -> std::optional<WebFieldAnchor> {
        if (!state_.fieldAnchor || !state_.fieldAnchor->web)
            return std::nullopt;
        const WebFieldAnchor& web = *state_.fieldAnchor->web;
        if (web.connectionID != handle.id || web.run != handle.run)
            return std::nullopt;
        return web;
    };
    const auto browserOf = [](const WebFieldAnchor& web) {
        return web.safari ? QStringLiteral("safari") : QStringLiteral("chrome");
    };
    if (const auto* c = std::get_if<E::Connected>(&event.value)) {
        logInsert(QStringLiteral("web_bridge"),
                  {{QStringLiteral("result"), QStringLiteral("connected")},
                   {QStringLiteral("browser"), zv::toRaw(c->connection.browser)}});
    } else if (const auto* h = std::get_if<E::Hello>(&event.value)) {
        const auto& c = h->connection;
        logInsert(QStringLiteral("web_bridge"),
                  {{QStringLiteral("result"), c.ready ? QStringLiteral("ready") : QStringLiteral("hello")},
                   {QStringLiteral("protocol"),
                    c.protocolVersion ? QString::number(*c.protocolVersion) : QStringLiteral("unknown")},
                   {QStringLiteral("browser"), zv::toRaw(c.browser)}});
    } else if (const auto* d = std::get_if<E::Diagnostic>(&event.value)) {
        logInsert(QStringLiteral("web_bridge"), {{QStringLiteral("result"), QStringLiteral("diagnostic")},
                                                 {QStringLiteral("reason"), cleanLogText(d->text)},
                                                 {QStringLiteral("browser"), zv::toRaw(d->browser)}});
    } else if (const auto* lost = std::get_if<E::AnchorLost>(&event.value)) {
        if (const auto web = webAnchorOn(lost->handle)) {
            const QJsonObject message = json::parseObject(lost->message.data).value_or(QJsonObject());
            if (json::string(message, u"token") == web->token) {
                logInsert(QStringLiteral("web_anchor_lost"),
                          {{QStringLiteral("reason"), anchorLostReason(json::string(message, u"reason"))},
                           {QStringLiteral("browser"), browserOf(*web)}});
                releaseFieldAnchor(AnchorReleaseReason::lost, true);
            }
        }
    } else if (const auto* gone = std::get_if<E::Disconnected>(&event.value)) {
        logInsert(QStringLiteral("web_bridge"), {{QStringLiteral("result"), QStringLiteral("disconnected")}});
        if (const auto web = webAnchorOn(gone->handle)) {
            logInsert(QStringLiteral("web_anchor_lost"),
                      {{QStringLiteral("reason"), QStringLiteral("connection_lost")},
                       {QStringLiteral("browser"), browserOf(*web)}});
            releaseFieldAnchor(AnchorReleaseReason::lost, true);
        }
    }
    refreshChromeExtensionState();
    refreshSafariExtensionState();
}

void FieldAnchoring::refreshChromeExtensionState() {
    if (!bridgeSwitchedOn() || collaborators().chromeAllowedOrigins.isEmpty()) {
        setChromeExtensionState(std::nullopt);
        return;
    }
    const int generation = ++state_.chromeStateGeneration;
    const std::vector<BrowserConnection> list = bridgeConnections();
    if (generation != state_.chromeStateGeneration)
        return;
    std::vector<BrowserConnection> chrome;
    for (const BrowserConnection& c : list)
        if (c.browser == BrowserKind::chrome)
            chrome.push_back(c);
    if (chrome.empty()) {
        setChromeExtensionState(ChromeExtensionState::disconnected);
        return;
    }
    if (std::any_of(chrome.begin(), chrome.end(), [](const BrowserConnection& c) { return c.ready; })) {
        setChromeExtensionState(ChromeExtensionState::connected);
        return;
    }
    const bool outdated = std::any_of(chrome.begin(), chrome.end(), [](const BrowserConnection& c) {
        return c.protocolVersion && *c.protocolVersion != 1;
    });
    setChromeExtensionState(outdated ? ChromeExtensionState::outdated : ChromeExtensionState::disconnected);
}

void FieldAnchoring::refreshSafariExtensionState() {
    const int generation = ++state_.safariStateGeneration;
    const auto extension =
        SafariExtensionAccess::safariExtensionBundleIdentifier(collaborators().bundleIdentifier);
    // A machine without Safari (Linux has none) has no extension to speak of: the row stays away
    // instead of asking for a newer Safari.
    if (!bridgeSwitchedOn() || !extension || !collaborators().safariServices.installedSafariVersion()) {
        setSafariExtensionState(std::nullopt);
        return;
    }
    const auto list = bridgeConnections();
    if (std::any_of(list.begin(), list.end(),
                    [](const BrowserConnection& c) { return c.browser == BrowserKind::safari && c.ready; })) {
        setSafariExtensionState(SafariExtensionState::connected);
        return;
    }
    if (!SafariExtensionAccess::safariSupportsExtension(collaborators().safariServices)) {
        setSafariExtensionState(SafariExtensionState::safariTooOld);
        return;
    }
    QPointer<FieldAnchoring> self(this);
    SafariExtensionAccess::isEnabled(
        collaborators().safariServices, *extension, [self, generation](std::optional<bool> enabled) {
            if (!self || self->state_.safariStateGeneration != generation)
                return;
            self->setSafariExtensionState(enabled == false ? SafariExtensionState::disabled
                                                           : SafariExtensionState::disconnected);
        });
}

void FieldAnchoring::setBrowserBridgeEnabled(bool enabled) {
    if (!enabled || state_.browserBridgeEnabled == true)
        return;
    // The application object starts the bridge's listeners with the bridge itself; what is left
    // here is to learn the extensions' states.
    state_.browserBridgeEnabled = true;
    refreshChromeExtensionState();
    refreshSafariExtensionState();
}

void FieldAnchoring::openSafariExtensionSettings() {
    const auto identifier =
        SafariExtensionAccess::safariExtensionBundleIdentifier(collaborators().bundleIdentifier);
    if (identifier)
        seams().frontApp.showSafariExtensionPreferences(*identifier);
}

void FieldAnchoring::setBridgeRunning(bool running) {
    state_.browserBridgeEnabled = running;
    QObject::disconnect(browserEndObserver_);
    browserEndObserver_ = {};
    if (!running)
        return;
    browserEndObserver_ = QObject::connect(
        &fx().workspace(), &Workspace::applicationTerminated, this,
        [this](std::int64_t pid) { handleBrowserTerminated(pid); }, Qt::QueuedConnection);
}

void FieldAnchoring::handleBrowserTerminated(std::int64_t pid) {
    const auto list = bridgeConnections();
    if (std::any_of(list.begin(), list.end(), [pid](const BrowserConnection& c) {
            return c.browser == BrowserKind::chrome && c.chromePID == pid;
        }))
        collaborators().browserBridge->dropChromeConnections(std::int32_t(pid));
}

} // namespace zv
