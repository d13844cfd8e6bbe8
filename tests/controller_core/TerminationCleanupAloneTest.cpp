// The termination on its own, without a controller: the order in which the machine is put right,
// and a running dictation cancelled with its recording kept.

#include "support/ControllerSeamFakes.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"

#include "controller/TerminationCleanup.h"
#include "session/DictationSession.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_TerminationCleanupAloneTest {

using P = DictationSession::Phase;

class TerminationCleanupAlone : public ::testing::Test {
protected:
    void SetUp() override {
        const auto note = [this](const char* name) {
            return [this, name] { steps << QString::fromUtf8(name); };
        };
        fakes.navigation.on.quitDeviceCleanup = note("device cleanup");
        fakes.audio.on.otherAudioRestoreOutput = note("restore output");
        fakes.frontApp.on.restoreWokenApps = note("restore woken");
        QObject::connect(&part, &TerminationCleanup::pasteOutcomesAbandoned,
                         [this] { steps << QStringLiteral("paste outcomes %1").arg(phaseWord()); });
        QObject::connect(&part, &TerminationCleanup::rescueWorkEnds,
                         [this] { steps << QStringLiteral("rescue %1").arg(phaseWord()); });
        QObject::connect(&part, &TerminationCleanup::liveDeliveriesEnd,
                         [this] { steps << QStringLiteral("live deliveries"); });
    }
    QString phaseWord() const {
        return session->phase() != P::idle ? QStringLiteral("running") : QStringLiteral("idle");
    }

    test::SeamFakes fakes;
    test::PipelineCollaboratorSet rig;
    std::shared_ptr<DictationSession> session = rig.sessionHandle();
    test::FixedPipelineStatus status;
    ControllerContext context{fakes.seams(), rig.collaborators(), status};
    DictationRuns runs;
    TerminationCleanup part{context, runs};
    QStringList steps;
};

} // namespace detail_TerminationCleanupAloneTest

using detail_TerminationCleanupAloneTest::TerminationCleanupAlone;

// Waiting pastes hear their answer while the dictation still runs; the dictation is cancelled
// before the rescue work stops; devices, audio and woken applications come back last.
TEST_F(TerminationCleanupAlone, PutsTheMachineRightInOrder) {
    session->setPhase(DictationSession::Phase::recording);
    part.terminate();
    EXPECT_EQ(session->phase(), DictationSession::Phase::idle);
    EXPECT_EQ(steps, QStringList({QStringLiteral("paste outcomes running"), QStringLiteral("rescue idle"),
                                  QStringLiteral("live deliveries"), QStringLiteral("device cleanup"),
                                  QStringLiteral("restore output"), QStringLiteral("restore woken")}));
}

} // namespace zv
