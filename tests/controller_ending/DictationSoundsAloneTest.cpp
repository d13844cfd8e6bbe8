// The tones on their own, without a controller: the end tone follows a closed capture after a
// moment, a refusal in that moment replaces it, an agent's listening round ends silently, and the
// other programs' audio comes back a second after the capture closed unless a recording cancels it.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/TestEnvironment.h"

#include "controller/DictationSounds.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsStore.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictationSoundsAloneTest {

using namespace Qt::StringLiterals;

class DictationSoundsAlone : public ::testing::Test {
protected:
    void SetUp() override {
        settings.setDictationStartSound(true);
        fakes.audio.on.playEndToneSound = [this] { sounds << u"end"_s; };
        fakes.audio.on.playRefusalSoundEffect = [this] { sounds << u"refusal"_s; };
        fakes.audio.on.playRefusalSoundFromStart = [this] { sounds << u"refusal from start"_s; };
        fakes.audio.on.outputMutedForDictation = [this] { return muted; };
        fakes.audio.on.otherAudioRestoreOutput = [this] { sounds << u"other audio back"_s; };
    }

    UserDefaults defaults{test::makeTempDir() + u"/s.plist"_s};
    SettingsStore settings{defaults};
    test::SeamFakes fakes;
    test::PipelineCollaboratorSet rig{{.settings = &settings}};
    test::FixedPipelineStatus status;
    ControllerContext context{fakes.seams(), rig.collaborators(), status};
    DictationRuns runs;
    DictationSounds part{context, runs};
    QStringList sounds;
    bool muted = false;
};

} // namespace detail_DictationSoundsAloneTest

using detail_DictationSoundsAloneTest::DictationSoundsAlone;

TEST_F(DictationSoundsAlone, TheEndToneFollowsAfterAMomentAndARefusalReplacesIt) {
    part.captureClosed();
    test::scheduler().advance(std::chrono::milliseconds(299));
    EXPECT_TRUE(sounds.isEmpty());
    test::scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(sounds, QStringList{QStringLiteral("end")});

    sounds.clear();
    part.captureClosed();
    part.playRefusalTone();
    EXPECT_TRUE(sounds.isEmpty()) << "the refusal waits for the end tone's moment";
    test::scheduler().advance(std::chrono::milliseconds(300));
    EXPECT_EQ(sounds, QStringList{QStringLiteral("refusal from start")});

    sounds.clear();
    part.playRefusalTone();
    EXPECT_EQ(sounds, QStringList{QStringLiteral("refusal")})
        << "no end tone pending: the refusal plays at once";

    sounds.clear();
    part.captureClosed();
    part.cancelEndTone();
    test::scheduler().advance(std::chrono::seconds(1));
    EXPECT_TRUE(sounds.isEmpty()) << "a new start drops the pending end tone";
}

TEST_F(DictationSoundsAlone, AListeningRoundEndsWithoutTheEndTone) {
    test::agentCaptureWrites(runs).setAgentCapture(true);
    part.setListeningRound(true);
    part.captureClosed();
    test::scheduler().advance(std::chrono::seconds(1));
    EXPECT_TRUE(sounds.isEmpty());
}

TEST_F(DictationSoundsAlone, OtherAudioComesBackASecondAfterTheCaptureUnlessCancelled) {
    settings.setDictationStartSound(false);
    muted = true;
    part.captureClosed();
    EXPECT_TRUE(part.otherAudioResumePending());
    test::scheduler().advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(sounds.isEmpty());
    test::scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(sounds, QStringList{QStringLiteral("other audio back")});
    EXPECT_FALSE(part.otherAudioResumePending());

    sounds.clear();
    part.captureClosed();
    part.cancelOtherAudioResume();
    test::scheduler().advance(std::chrono::seconds(2));
    EXPECT_TRUE(sounds.isEmpty());
}

} // namespace zv
