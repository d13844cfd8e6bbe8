#pragma once
// The desktop's light or dark preference, as the desktop portal's "color-scheme" setting gives it,
// read once and then watched. Answers arrive on the main queue.

#include "base/Clock.h"
#include "platform/PlatformChoice.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

// The portal's values: 0 no preference, 1 prefer dark, 2 prefer light.
enum class DesktopColorScheme { noPreference = 0, preferDark = 1, preferLight = 2 };

std::optional<DesktopColorScheme> desktopColorSchemeFromValue(unsigned value);

class DesktopAppearance : public QObject {
    Q_OBJECT
public:
    // How long a read may take before it counts as unanswered.
    static constexpr Duration kReadTimeout = std::chrono::seconds(2);

    ~DesktopAppearance() override = default;
    // The current preference, or nothing when the desktop does not answer in time.
    using SchemeDone = std::function<void(std::optional<DesktopColorScheme>)>;
    virtual void readColorScheme(SchemeDone done) = 0;
    // Emits every later change of the preference as colorSchemeChanged, until stopWatching().
    virtual void watch() = 0;
    virtual void stopWatching() = 0;

Q_SIGNALS:
    // On the main thread.
    void colorSchemeChanged(zv::DesktopColorScheme scheme);
};

std::shared_ptr<DesktopAppearance> makeDesktopAppearance(PlatformChoice choice);

} // namespace zv
