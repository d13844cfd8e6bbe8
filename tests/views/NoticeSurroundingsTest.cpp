// Where the notice panels go: the corner the settings name, and the room they keep free at the
// bottom for the live pill and the assistant's cursor panel, as the running program reads them.

#include "controller/DictationPipeline.h"
#include "stores/SettingsStore.h"
#include "support/ControllerSeamFakes.h"
#include "support/PipelineCollaboratorSet.h"
#include "views/notices/NotificationManagerPresenter.h"

#include <gtest/gtest.h>

namespace zv::test {

TEST(NoticeSurroundings, NoticesKeepClearOfTheLivePillAndTheCursorPanel) {
    PipelineCollaboratorSet collaborators;
    SeamFakes fakes;
    DictationPipeline pipeline{fakes.seams(), collaborators.collaborators()};
    LiveNoticePanelSurroundings surroundings(nullptr, &collaborators.settings());
    EXPECT_EQ(surroundings.bottomInset(), 0.0) << "no pipeline yet";
    surroundings.attachPipeline(&pipeline);
    EXPECT_EQ(surroundings.bottomInset(), 0.0);
    fakes.panels.on.livePillVisible = [] { return true; };
    EXPECT_EQ(surroundings.bottomInset(), 122.0);
    fakes.panels.on.cursorPanelReservedHeight = [] { return 180.0; };
    EXPECT_EQ(surroundings.bottomInset(), 180.0);

    EXPECT_EQ(surroundings.position(), NotificationPosition::topRight);
    collaborators.settings().setNotificationPosition(NotificationPosition::bottomCenter);
    EXPECT_EQ(surroundings.position(), NotificationPosition::bottomCenter);
}

} // namespace zv::test
