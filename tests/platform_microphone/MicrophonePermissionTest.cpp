#include "platform/microphone/linux/LinuxMicrophonePermission.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zv::test {

TEST(LinuxMicrophonePermission, IsAuthorisedAndAnswersLater) {
    LinuxMicrophonePermission permission;
    EXPECT_EQ(permission.status(), MicrophoneAuthorization::authorized);
    std::optional<bool> granted;
    permission.requestAccess([&](bool g) { granted = g; });
    EXPECT_FALSE(granted) << "the answer never comes inside the request";
    scheduler().settle();
    EXPECT_EQ(granted, true);
}

TEST(SimMicrophonePermission, OnePromptAnswersEveryWaitingRequest) {
    sim::SimMicrophonePermission permission;
    permission.setStatus(MicrophoneAuthorization::notDetermined);
    std::vector<bool> answers;
    permission.requestAccess([&](bool g) { answers.push_back(g); });
    permission.requestAccess([&](bool g) { answers.push_back(g); });
    scheduler().settle();
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(permission.promptOpen());
    EXPECT_EQ(permission.promptsShown(), 1);

    permission.answerPrompt(false);
    EXPECT_TRUE(answers.empty()) << "answers arrive on the main queue";
    scheduler().settle();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(permission.status(), MicrophoneAuthorization::denied);

    // Once answered, no prompt: the known answer comes back.
    permission.requestAccess([&](bool g) { answers.push_back(g); });
    scheduler().settle();
    EXPECT_EQ(answers.back(), false);
    EXPECT_EQ(permission.promptsShown(), 1);

    for (auto [status, expected] : {std::pair{MicrophoneAuthorization::restricted, false},
                                    std::pair{MicrophoneAuthorization::authorized, true}}) {
        permission.setStatus(status);
        std::optional<bool> granted;
        permission.requestAccess([&](bool g) { granted = g; });
        scheduler().settle();
        EXPECT_EQ(granted, expected);
    }
}

} // namespace zv::test
