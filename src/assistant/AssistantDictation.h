#pragma once
// What the assistant's session controller asks of the dictation it runs beside. The dictation's
// results answer it; what the assistant tells the dictation goes out as its signals.

#include "models/Notification.h"
#include "networking/APIError.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace zv {

class AssistantDictation {
public:
    virtual ~AssistantDictation() = default;
    // The running dictation becomes the assistant's.
    virtual void markAssisting() = 0;
    // A failure the dictation reports (a refused token ends the sign-in when it is still current).
    virtual void reportError(const APIError& error, const QString& message,
                             const std::optional<QString>& token) = 0;
    // The signed-in session's token; none when signed out.
    virtual std::optional<QString> token() const = 0;
    // Notices reach the user through the dictation's notice reporter.
    virtual bool postsNotices() const = 0;
    virtual void notify(const NotificationEvent& event) = 0;
    virtual std::optional<QUuid> currentDictationID() const = 0;
    // The user allows the focused field's text as context.
    virtual bool fieldContextAllowed() const = 0;
};

} // namespace zv
