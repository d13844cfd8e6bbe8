#pragma once

#include "foundation/MainQueue.h"
#include "platform/appearance/DesktopAppearance.h"

namespace zv::sim {

// A desktop whose preference a test sets; nothing means it does not answer.
class SimDesktopAppearance final : public DesktopAppearance {
public:
    void readColorScheme(std::function<void(std::optional<DesktopColorScheme>)> done) override {
        MainQueue::instance().post([done = std::move(done), scheme = scheme_] { done(scheme); });
    }
    void watch(std::function<void(DesktopColorScheme)> onChange) override { onChange_ = std::move(onChange); }
    void stopWatching() override { onChange_ = nullptr; }

    void setColorScheme(std::optional<DesktopColorScheme> scheme) {
        scheme_ = scheme;
        if (scheme && onChange_)
            MainQueue::instance().post([onChange = onChange_, s = *scheme] { onChange(s); });
    }

private:
    std::optional<DesktopColorScheme> scheme_;
    std::function<void(DesktopColorScheme)> onChange_;
};

} // namespace zv::sim
