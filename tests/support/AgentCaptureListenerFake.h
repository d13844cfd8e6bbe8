#pragma once
// A listener for an agent voice capture that hands what it hears to the test's lambdas; an empty
// one hears nothing.

#include "agent/AgentLoopAnschluesse.h"

#include <functional>
#include <memory>

namespace zv::test {

class CaptureListener final : public AgentAufnahmeHoerer {
public:
    std::function<void(const QString&)> onText;
    std::function<void()> onActivity;
    std::function<void()> onEnded;

    void text(const QString& text) override {
        if (onText)
            onText(text);
    }
    void aktivitaet() override {
        if (onActivity)
            onActivity();
    }
    void ende() override {
        if (onEnded)
            onEnded();
    }
};

inline std::shared_ptr<CaptureListener> captureListener(std::function<void(const QString&)> onText,
                                                        std::function<void()> onActivity,
                                                        std::function<void()> onEnded) {
    auto listener = std::make_shared<CaptureListener>();
    listener->onText = std::move(onText);
    listener->onActivity = std::move(onActivity);
    listener->onEnded = std::move(onEnded);
    return listener;
}

} // namespace zv::test
