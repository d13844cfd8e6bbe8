#include "models/FeedbackPromptPolicy.h"

#include <gtest/gtest.h>

namespace zv::detail_FeedbackPromptPolicyTest {

using namespace Qt::StringLiterals;
using namespace std::chrono;
using Policy = FeedbackPromptPolicy;
using S = Policy::Signal;
using End = Policy::DictationEnd;

End failed(std::optional<QString> reason) {
    End end;
    end.outcome = End::Outcome::failed;
    end.reason = std::move(reason);
    return end;
}

// An empty result of a recording with a signal, of the given length and speech level.
End empty(std::optional<qint64> recMs, std::optional<qint64> speechDb, bool levels = true,
          std::optional<QString> capture = u"signal"_s) {
    End end = failed(u"empty_result"_s);
    end.capture = std::move(capture);
    end.recMs = recMs;
    end.hasLevelVersion = levels;
    end.speechDb = speechDb;
    return end;
}

TEST(FeedbackPromptPolicy, Signal) {
    End command = failed(u"stream_abort"_s);
    command.isDictation = false;
    End abort;
    abort.outcome = End::Outcome::userAbort;
    End rescueShort = failed(u"rescue_failed"_s);
    rescueShort.rescueCause = u"short"_s;
    End rescueNetwork = failed(u"rescue_failed"_s);
    rescueNetwork.rescueCause = u"network"_s;

    const std::vector<std::tuple<const char*, End, S>> cases{
        {"success", End{}, S::success},
        {"user abort", abort, S::neutral},
        {"failed command", command, S::neutral},
        {"no reason", failed(std::nullopt), S::failure},
        {"connect fail", failed(u"connect_fail"_s), S::failure},
        {"start field unconfirmed", failed(u"start_field_unconfirmed"_s), S::failure},
        {"session 401", failed(u"session_401"_s), S::neutral},
        {"hard block", failed(u"hard_block_426"_s), S::neutral},
        {"command refused", failed(u"command_refused"_s), S::neutral},
        {"assistant fail", failed(u"assistant_fail"_s), S::neutral},
        {"rescue too short", rescueShort, S::neutral},
        {"rescue network", rescueNetwork, S::failure},
        {"rescue without details", failed(u"rescue_failed"_s), S::failure},
        {"empty, 1200 ms with signal", empty(1200, -30), S::neutral},
        {"empty, 3 s at -40 dB", empty(3000, -40), S::failure},
        {"empty, silence however short", empty(200, -30, true, u"silence"_s), S::failure},
        {"empty, no capture", empty(3000, -30, true, std::nullopt), S::failure},
        {"empty, no level data", empty(3000, -30, false), S::failure},
        {"empty, no speech level", empty(3000, std::nullopt), S::neutral},
        {"empty, too quiet", empty(3000, -56), S::neutral},
        {"empty, at the quiet limit", empty(3000, -55), S::failure},
        {"empty, at the short limit", empty(1500, -40), S::failure},
        {"empty, length unknown", empty(std::nullopt, -40), S::failure},
    };
    for (const auto& [name, end, expected] : cases)
        EXPECT_EQ(Policy::signal(end), expected) << name;
}

TEST(FeedbackPromptPolicy, Streak) {
    const WallTime t0 = sys_days(2026y / January / 1) + 9h;
    struct Step {
        S signal;
        seconds at;
        bool due;
    };
    const std::vector<std::pair<const char*, std::vector<Step>>> cases{
        {"600 s is inside the window",
         {{S::failure, 0s, false}, {S::failure, 300s, false}, {S::failure, 600s, true}}},
        {"601 s is outside; the next one counts from 300 s",
         {{S::failure, 0s, false},
          {S::failure, 300s, false},
          {S::failure, 601s, false},
          {S::failure, 650s, true}}},
        {"success breaks the streak",
         {{S::failure, 0s, false},
          {S::success, 10s, false},
          {S::failure, 20s, false},
          {S::failure, 30s, false}}},
        {"neutral is invisible",
         {{S::failure, 0s, false},
          {S::neutral, 10s, false},
          {S::failure, 20s, false},
          {S::failure, 30s, true}}},
        {"the streak starts over after a prompt",
         {{S::failure, 0s, false},
          {S::failure, 1s, false},
          {S::failure, 2s, true},
          {S::failure, 3s, false},
          {S::failure, 4s, false},
          {S::failure, 5s, true}}},
    };
    for (const auto& [name, steps] : cases) {
        Policy policy;
        for (std::size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(policy.record(steps[i].signal, t0 + steps[i].at), steps[i].due)
                << name << ", step " << i;
        EXPECT_LE(policy.streak.size(), 3u);
    }
    Policy policy;
    policy.record(S::failure, t0);
    policy.record(S::failure, t0 + 1s);
    policy.record(S::failure, t0 + 2s);
    EXPECT_TRUE(policy.streak.empty());
}

TEST(FeedbackPromptPolicy, DayKey) {
    const WallTime lateEvening = sys_days(2026y / March / 4) + 23h + 30min; // UTC
    EXPECT_EQ(Policy::dayKey(lateEvening, QTimeZone::utc()), u"2026-03-04"_s);
    EXPECT_EQ(Policy::dayKey(lateEvening, QTimeZone("Europe/Berlin")), u"2026-03-05"_s);
}

} // namespace zv::detail_FeedbackPromptPolicyTest
