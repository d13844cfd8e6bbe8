#pragma once
// When to invite the user to send feedback: after three failed dictations within ten minutes.
// Only failures that point at a problem of the system count; outcomes the user caused (too short,
// too quiet, aborted, a refused command) neither count nor break the streak.

#include "base/Clock.h"

#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace zv {

class UserDefaults;

struct FeedbackPromptPolicy {
    enum class Signal { success, failure, neutral };

    // What the policy reads from a dictation-end telemetry event. Enumerations are given by their
    // telemetry raw texts ("empty_result", "signal", "short", …), which both sides share.
    struct DictationEnd {
        enum class Outcome { success, failed, userAbort };

        bool isDictation = true; // false for a command or an assistant request
        Outcome outcome = Outcome::success;
        std::optional<QString> reason;
        std::optional<QString> capture;
        std::optional<qint64> recMs;
        bool hasLevelVersion = false; // balance, its levels and their version are all present
        std::optional<qint64> speechDb;
        std::optional<QString> rescueCause; // absent when the event carries no rescue
    };

    static constexpr std::size_t streakLength = 3;
    static constexpr std::chrono::seconds window{600};
    static constexpr qint64 shortRecordingMs = 1500;
    static constexpr qint64 quietSpeechDb = -55;

    std::vector<WallTime> streak; // recent counted failures, oldest first

    bool operator==(const FeedbackPromptPolicy&) const = default;

    static Signal signal(const DictationEnd& end);
    // True when the prompt is due now; the streak then starts over.
    bool record(Signal signal, WallTime date);
    // "yyyy-mm-dd" of the date in the given zone.
    static QString dayKey(WallTime date, const QTimeZone& zone);

    // The prompt is not offered for seven days after the user asked to be asked again later, or
    // after feedback was sent; the date is stored under "feedbackPrompt.pausedUntil".
    static constexpr std::chrono::seconds pauseLength{604800};
    static void pauseFeedbackPrompt(UserDefaults& defaults, WallTime now);
    static bool feedbackPromptPaused(const UserDefaults& defaults, WallTime now);
};

} // namespace zv
