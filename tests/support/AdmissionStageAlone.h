#pragma once
// The admission stage on its own, without a controller: stand-ins for the pipeline's status and
// questions, the live set-up and the anchored field, with the real live driver, tones and agent
// capture it holds, over the collaborators the test support makes (signed out). Counts the
// triggers it refused and the notices it posted.

#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"

#include "controller/AdmissionStage.h"
#include "controller/AgentVoiceCapture.h"
#include "controller/DictationSounds.h"
#include "controller/LiveDictationDriver.h"

namespace zv::test {

// What the stage asks of its neighbours, answered by the test.
struct AdmissionNeighbours final : AdmissionPipeline, LiveSetUpSteps, AnchoredField {
    FixedPipelineStatus status;
    std::optional<bool>& network = status.network;
    int setUps = 0;
    bool upgradeToAssistant() override { return false; }
    void configureStreamMode(DictationConfig&) override { ++setUps; }
    std::shared_ptr<DirectDictationCoordinator>
    setUpDirectCoordinator(bool, const std::optional<AnchorOrder>&, std::optional<InsertionTarget>) override {
        ++setUps;
        return nullptr;
    }
    void configureLiveDelivery(const std::shared_ptr<DirectDictationCoordinator>&,
                               const std::optional<QString>&, const std::optional<StartFieldBinding>&,
                               const std::shared_ptr<FieldAnchor>&) override {}
    void configureAnchoredWebDelivery(const std::shared_ptr<DirectDictationCoordinator>&,
                                      const std::optional<QString>&, const AnchorOrder&) override {}
    // No field is anchored.
    std::shared_ptr<FieldAnchor> fieldAnchor() const override { return nullptr; }
    void releaseFieldAnchor(AnchorReleaseReason, bool) override {}
    void reportAnchorNotice(const QString&, const std::optional<QString>&, bool) override {}
    void endAnchorWork() override {}
    void endFieldNavigation(bool) override {}
    bool isWebAnchorConnectionReady(const WebFieldAnchor&) override { return false; }
};

struct AdmissionStageAlone {
    AdmissionStageAlone() {
        QObject::connect(&stage, &AdmissionStage::triggerRefused, [this] { ++refusedTriggers; });
        fakes.notices.on.postNotice = [this](const NotificationEvent& e) {
            noticeTitles << e.title.value_or(QString());
        };
    }

    SeamFakes fakes;
    PipelineCollaboratorSet rig;
    AdmissionNeighbours neighbours;
    ControllerContext context{fakes.seams(), rig.collaborators(), neighbours.status};
    DictationRuns runs;
    LiveDictationDriver live{context, runs, neighbours};
    DictationSounds sounds{context, runs};
    AgentVoiceCapture agentCapture{context, runs, sounds};
    AdmissionStage stage{context, runs, neighbours, live, neighbours, sounds, agentCapture, neighbours};
    // Each refused trigger has cleared the chords and dropped a waiting agent capture.
    int refusedTriggers = 0;
    QStringList noticeTitles;
    // How often the user was told that Accessibility is missing.
    int accessibilityNotices() const {
        return int(noticeTitles.count(QStringLiteral("Bedienungshilfen-Zugriff fehlt")));
    }
};

} // namespace zv::test
