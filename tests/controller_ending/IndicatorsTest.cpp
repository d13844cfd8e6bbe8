// The recorder, live pill and answer panel around a dictation, and the return to idle.

#include "controller/DictationPipeline.h"
#include "session/DictationSession.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/SessionFakes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_IndicatorsTest {

using P = DictationSession::Phase;

struct Fixture {
    Fixture() {
        fakes.panels.on.showRecorder = [this] { seen << QStringLiteral("recorder+"); };
        fakes.panels.on.hideRecorder = [this] { seen << QStringLiteral("recorder-"); };
        fakes.panels.on.showLivePill = [this] { seen << QStringLiteral("pill+"); };
        fakes.panels.on.hideLivePill = [this] { seen << QStringLiteral("pill-"); };
    }
    QStringList take() { return std::exchange(seen, {}); }
    void advance(std::chrono::milliseconds d) { test::scheduler().advance(d); }

    // Declared before the controller: they outlive it.
    test::PipelineCollaboratorSet rig;
    std::shared_ptr<DictationSession> session = rig.sessionHandle();
    test::SeamFakes fakes;
    DictationPipeline c{fakes.seams(), rig.collaborators()};
    QStringList seen;
};

} // namespace detail_IndicatorsTest

using detail_IndicatorsTest::P;

TEST(Indicators, RecorderStaysAsLongAsItsLineNeedsToBeRead) {
    struct Case {
        const char* name;
        std::optional<QString> error, notice;
        int holdMs;
    };
    const Case cases[] = {
        {"no line", std::nullopt, std::nullopt, 0},
        {"error line", QStringLiteral("Keine Verbindung"), std::nullopt, 1600},
        {"notice line", std::nullopt, QStringLiteral("Hinweis"), 4000},
        {"both", QStringLiteral("Fehler"), QStringLiteral("Hinweis"), 4000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        detail_IndicatorsTest::Fixture f;
        f.session->setErrorMessage(k.error);
        f.session->setNoticeMessage(k.notice);
        test::delivery(f.c).finishIdle();
        if (k.holdMs == 0) {
            EXPECT_EQ(f.take(), (QStringList{QStringLiteral("pill-"), QStringLiteral("recorder-")}));
            continue;
        }
        EXPECT_EQ(f.take(), QStringList{QStringLiteral("pill-")});
        f.advance(std::chrono::milliseconds(k.holdMs - 1));
        EXPECT_TRUE(f.take().isEmpty());
        f.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(f.take(), QStringList{QStringLiteral("recorder-")});
    }

    // A new phase cancels a pending hide.
    detail_IndicatorsTest::Fixture f;
    f.session->setErrorMessage(QStringLiteral("Fehler"));
    test::delivery(f.c).scheduleRecorderHide();
    test::delivery(f.c).showIndicator(P::connecting);
    f.advance(std::chrono::seconds(5));
    EXPECT_EQ(f.take(), QStringList{QStringLiteral("recorder+")});
}

TEST(Indicators, OnceRescuingTheLivePillStaysHiddenForTheRun) {
    detail_IndicatorsTest::Fixture f;
    test::admissionWrites(test::runs(f.c)).setOutputMode(DictationOutputMode::direct);
    test::delivery(f.c).showIndicator(P::recording);
    EXPECT_EQ(f.take(), QStringList{QStringLiteral("pill+")});
    test::delivery(f.c).showIndicator(P::rescuing);
    EXPECT_EQ(f.take(), (QStringList{QStringLiteral("pill-"), QStringLiteral("recorder+")}));
    test::delivery(f.c).showIndicator(P::finalizing);
    EXPECT_EQ(f.take(), QStringList{QStringLiteral("pill-")});
}

TEST(Indicators, ADeferredAssistantAnswerIsShownOnceBackAtIdle) {
    detail_IndicatorsTest::Fixture f;
    QStringList shown;
    f.fakes.assistant.on.deliverAnswer = [&](const AssistantReplacement& r) {
        shown << r.answer;
        return true;
    };
    test::deliveryState(f.c).deferredAssistantFallback =
        AssistantReplacement{QStringLiteral("F"), QStringLiteral("A"), false, {}};
    test::delivery(f.c).finishIdle();
    test::delivery(f.c).finishIdle();
    EXPECT_EQ(shown, QStringList{QStringLiteral("A")});
    EXPECT_EQ(f.c.assistantResultTick(), 1);
}

} // namespace zv
