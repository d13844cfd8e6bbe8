#pragma once
// A notice panel that records what it was asked to show, and notices built in one line.

#include "notices/NotificationStack.h"

#include <chrono>
#include <optional>
#include <vector>

namespace zv::test {

class RecordingNoticePanel final : public NoticePanelPresenter {
public:
    void show(NotificationStackView view) override {
        shown = std::move(view);
        ++shows;
    }
    void hide() override {
        shown.reset();
        ++hides;
    }
    bool isMouseOverExpandedCard(const NotificationEvent&) const override { return mouseOverCard; }

    std::optional<NotificationStackView> shown;
    int shows = 0;
    int hides = 0;
    bool mouseOverCard = false;

    std::optional<QString> frontTitle() const { return shown ? shown->expanded.title : std::nullopt; }
};

inline NotificationEvent notice(const QString& title,
                                NotificationSeverity severity = NotificationSeverity::info,
                                NotificationRootCause cause = NotificationRootCause::dictationCompleted,
                                NotificationPersistence persistence = NotificationUntilAction{},
                                NotificationLifecycle lifecycle = NotificationLifecycle::terminal) {
    NotificationEvent e =
        NotificationEvent::make(cause, severity, lifecycle, persistence, ZVIcon::info, title);
    return e;
}

} // namespace zv::test
