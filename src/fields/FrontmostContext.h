#pragma once
// What the user is writing into: an application's category in the app-context table (a browser
// by the host of its open page), and the host of a browser's page, which keys the edit overrides. It
// also switches on the accessibility interface of running browsers, which some expose only on
// request, and switches it off again when dictation is disabled. Main thread only.

#include "fields/AppContextMap.h"
#include "fields/FieldTextAccessor.h"

#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

namespace zv {

class FrontmostContextReader : public QObject {
    Q_OBJECT
public:
    enum class AccessibilityActivation { enhancedUserInterface, manualAccessibility };

    // Every call to a browser's element gets this long before it counts as hung.
    static constexpr Duration kBrowserTimeout = std::chrono::milliseconds(50);

    explicit FrontmostContextReader(FieldTextAccessor& fx, AppContextMap map = AppContextMap::shared());
    ~FrontmostContextReader() override;

    // The categories the style choice treats as e-mail.
    static const QSet<QString>& emailCategories();

    // Without activation, on the given table (the shared one unless a test gives its own).
    std::optional<QString> contextCategory(const RunningApplication& app);
    // The same read without a reader: it touches only the field layer and the table it is given,
    // so it may run on the bounded accessibility queue and outlive the reader.
    static std::optional<QString> contextCategory(FieldTextAccessor& fx, const AppContextMap& map,
                                                  const RunningApplication& app);
    static std::optional<QString> category(const std::optional<QString>& bundleId,
                                           const std::optional<QString>& host);

    void prewarm();
    void restore();
    void activateAccessibility(const RunningApplication& app);

    // The host of the page a browser process shows, lower-cased as read.
    std::optional<QString> pageHost(std::int64_t pid);

    const std::map<std::int64_t, AccessibilityActivation>& warmedPIDs() const { return warmed_; }
    bool isObserving() const { return bool(observer_); }
    const AppContextMap& map() const { return map_; }

private:
    AXElement browserElement(const AXElement& e);
    void applicationActivated(std::int64_t pid);

    FieldTextAccessor& fx_;
    AppContextMap map_;
    QMetaObject::Connection observer_;
    std::map<std::int64_t, AccessibilityActivation> warmed_;
};

} // namespace zv
