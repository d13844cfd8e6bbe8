#pragma once

#include "foundation/MainQueue.h"
#include "platform/appearance/DesktopAppearance.h"

namespace zv {

// A desktop without a preference to read.
class UnavailableDesktopAppearance final : public DesktopAppearance {
public:
    void readColorScheme(SchemeDone done) override {
        MainQueue::instance().post([done = std::move(done)] { done(std::nullopt); });
    }
    void watch() override {}
    void stopWatching() override {}
};

} // namespace zv
