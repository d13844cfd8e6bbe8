#pragma once
// What the assistant's session controller calls back into the dictation it runs beside. The
// dictation's results build one set and the application object hands it to the controller.

#include "models/Notification.h"
#include "networking/APIError.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace zv {

struct AssistantCallbacks {
    std::function<void()> markAssisting;
    std::function<void(const APIError&, const QString& message, const std::optional<QString>& token)>
        reportError;
    std::function<std::optional<QString>()> tokenProvider;
    std::function<void(const NotificationEvent&)> notify;
    std::function<std::optional<QUuid>()> currentDictationID;
    std::function<void()> onResultPresented;
    // The cursor badge lost its place: it moves to the bottom of the screen, else the question
    // goes to the answer panel.
    std::function<void()> onCursorPlaceLost;
    std::function<bool()> fieldContextAllowed;
    // The user closed the answer panel, or reset its conversation: a dictation staged for the
    // panel ends.
    std::function<void()> onPanelClosed;
    std::function<void()> onConversationReset;
};

} // namespace zv
