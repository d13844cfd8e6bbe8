#include "models/FeedbackPromptPolicy.h"

#include "foundation/StoredDate.h"
#include "foundation/UserDefaults.h"

#include <QDateTime>

namespace zv {

namespace detail_FeedbackPromptPolicy {

inline const QString kPausedUntil = QStringLiteral("feedbackPrompt.pausedUntil");

bool isUserCausedReason(const QString& reason) {
    // Sign-in, blocking and refused-command outcomes are not failures of the dictation itself.
    for (const char16_t* neutral : {u"session_401", u"session_403", u"hard_block_426", u"command_refused",
                                    u"command_field_unclear", u"assistant_fail"})
        if (reason == QStringView(neutral))
            return true;
    return false;
}

FeedbackPromptPolicy::Signal emptyResult(const FeedbackPromptPolicy::DictationEnd& end) {
    using S = FeedbackPromptPolicy::Signal;
    if (end.capture != u"signal")
        return S::failure; // nothing reached us at all
    if (end.recMs && *end.recMs < FeedbackPromptPolicy::shortRecordingMs)
        return S::neutral; // too short to say anything
    if (!end.hasLevelVersion)
        return S::failure;
    if (!end.speechDb || *end.speechDb < FeedbackPromptPolicy::quietSpeechDb)
        return S::neutral; // no speech level, or the user spoke too quietly
    return S::failure;
}

} // namespace detail_FeedbackPromptPolicy

FeedbackPromptPolicy::Signal FeedbackPromptPolicy::signal(const DictationEnd& end) {
    if (!end.isDictation)
        return Signal::neutral;
    switch (end.outcome) {
    case DictationEnd::Outcome::success:
        return Signal::success;
    case DictationEnd::Outcome::userAbort:
        return Signal::neutral;
    case DictationEnd::Outcome::failed:
        break;
    }
    if (!end.reason)
        return Signal::failure;
    if (*end.reason == u"empty_result")
        return detail_FeedbackPromptPolicy::emptyResult(end);
    if (detail_FeedbackPromptPolicy::isUserCausedReason(*end.reason))
        return Signal::neutral;
    if (*end.reason == u"rescue_failed")
        return end.rescueCause == u"short" ? Signal::neutral : Signal::failure;
    return Signal::failure;
}

bool FeedbackPromptPolicy::record(Signal signal, WallTime date) {
    switch (signal) {
    case Signal::success:
        streak.clear();
        return false;
    case Signal::neutral:
        return false;
    case Signal::failure:
        break;
    }
    streak.push_back(date);
    while (streak.size() > streakLength)
        streak.erase(streak.begin());
    if (streak.size() == streakLength && date - streak.front() <= window) {
        streak.clear();
        return true;
    }
    return false;
}

QString FeedbackPromptPolicy::dayKey(WallTime date, const QTimeZone& zone) {
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QDate day = QDateTime::fromMSecsSinceEpoch(ms, zone).date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

void FeedbackPromptPolicy::pauseFeedbackPrompt(UserDefaults& defaults, WallTime now) {
    defaults.set(detail_FeedbackPromptPolicy::kPausedUntil, dateTimeFromWallTime(now + pauseLength));
}

bool FeedbackPromptPolicy::feedbackPromptPaused(const UserDefaults& defaults, WallTime now) {
    const auto until = defaults.timeValue(detail_FeedbackPromptPolicy::kPausedUntil);
    return until && now < *until;
}

} // namespace zv
