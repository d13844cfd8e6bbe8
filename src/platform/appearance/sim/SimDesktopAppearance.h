#pragma once

#include "foundation/MainQueue.h"
#include "platform/appearance/DesktopAppearance.h"

#include <QPointer>

namespace zv::sim {

// A desktop whose preference a test sets; nothing means it does not answer.
class SimDesktopAppearance final : public DesktopAppearance {
public:
    void readColorScheme(SchemeDone done) override {
        MainQueue::instance().post([done = std::move(done), scheme = scheme_] { done(scheme); });
    }
    void watch() override { watching_ = true; }
    void stopWatching() override { watching_ = false; }

    void setColorScheme(std::optional<DesktopColorScheme> scheme) {
        scheme_ = scheme;
        if (scheme && watching_)
            MainQueue::instance().post([self = QPointer(this), s = *scheme] {
                if (self)
                    Q_EMIT self->colorSchemeChanged(s);
            });
    }

private:
    std::optional<DesktopColorScheme> scheme_;
    bool watching_ = false;
};

} // namespace zv::sim
