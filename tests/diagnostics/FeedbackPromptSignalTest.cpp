#include "diagnostics/FeedbackPromptSignal.h"

#include <gtest/gtest.h>

namespace zv::detail_FeedbackPromptSignalTest {

using E = TelemetryEvent;
using S = FeedbackPromptPolicy::Signal;

E::DictationEnd emptyResult(std::optional<std::int64_t> speechDb, bool withVersion) {
    E::DictationEnd end;
    end.outcome = E::DictationOutcome::failed;
    end.reason = E::TerminalReason::emptyResult;
    end.capture = E::CaptureSignal::signal_;
    end.recMs = 3000;
    E::Levels levels;
    levels.speechDb = speechDb;
    if (withVersion)
        levels.version = 2;
    E::DictationBalance balance;
    balance.levels = levels;
    end.balance = balance;
    return end;
}

TEST(FeedbackPromptSignal, ReadsTheDictationEnd) {
    EXPECT_FALSE(feedbackPromptSignal(E(E::MicDenied{})));

    EXPECT_EQ(feedbackPromptSignal(E(emptyResult(-40, true))), S::failure);
    EXPECT_EQ(feedbackPromptSignal(E(emptyResult(-60, true))), S::neutral);
    EXPECT_EQ(feedbackPromptSignal(E(emptyResult(-40, false))), S::failure); // level data without version

    E::DictationEnd rescue;
    rescue.outcome = E::DictationOutcome::failed;
    rescue.reason = E::TerminalReason::rescueFailed;
    rescue.rescue = E::RescueFailure{E::RescueCause::short_, std::nullopt};
    EXPECT_EQ(feedbackPromptSignal(E(rescue)), S::neutral);
    rescue.rescue->cause = E::RescueCause::uploadTimeout;
    EXPECT_EQ(feedbackPromptSignal(E(rescue)), S::failure);

    E::DictationEnd refused;
    refused.outcome = E::DictationOutcome::failed;
    refused.reason = E::TerminalReason::session401;
    EXPECT_EQ(feedbackPromptSignal(E(refused)), S::neutral);
    refused.reason = E::TerminalReason::streamAbort;
    EXPECT_EQ(feedbackPromptSignal(E(refused)), S::failure);
    refused.kind = E::DictationKind::assistant;
    EXPECT_EQ(feedbackPromptSignal(E(refused)), S::neutral);

    E::DictationEnd aborted;
    aborted.outcome = E::DictationOutcome::userAbort;
    EXPECT_EQ(feedbackPromptSignal(E(aborted)), S::neutral);
    EXPECT_EQ(feedbackPromptSignal(E(E::DictationEnd{})), S::success);
}

} // namespace zv::detail_FeedbackPromptSignalTest
