// What views and menus read off the controller: each published value notifies when it moves, and
// only then, and reads the same through the meta-object.

#include "CoreFixture.h"

namespace zv::test {

namespace detail_PublishedStateTest {

using P = DictationSession::Phase;

class ControllerPublished : public CoreFixture {
protected:
    void watch() {
        const auto note = [this](const char* name) {
            return [this, name] { notes << QString::fromUtf8(name); };
        };
        QObject::connect(&*c, &DictationPipeline::phaseChanged, &*c, note("phase"));
        QObject::connect(&*c, &DictationPipeline::canStartDictationChanged, &*c, note("canStart"));
        QObject::connect(&*c, &DictationPipeline::enabledChanged, &*c, note("enabled"));
        QObject::connect(&*c, &DictationPipeline::rescueInProgressChanged, &*c, note("rescue"));
        QObject::connect(&*c, &DictationPipeline::lastTranscriptChanged, &*c, note("transcript"));
    }
    QStringList takeNotes() {
        scheduler().settle();
        return std::exchange(notes, {});
    }
    QStringList notes;
};

} // namespace detail_PublishedStateTest

using detail_PublishedStateTest::ControllerPublished;
using detail_PublishedStateTest::P;

TEST_F(ControllerPublished, PhaseStartabilityAndEnabledNotifyAsTheyMove) {
    configure();
    watch();
    EXPECT_FALSE(c->property("canStartDictation").toBool()) << "disabled: no start";

    c->enable();
    EXPECT_EQ(takeNotes(), S({"canStart", "enabled"}));
    EXPECT_TRUE(c->property("enabled").toBool());
    EXPECT_TRUE(c->property("canStartDictation").toBool());

    struct Step {
        P phase;
        QStringList notes;
        bool canStart;
    };
    const Step steps[] = {
        {P::connecting, S({"phase", "canStart"}), false},
        {P::recording, S({"phase"}), false},
        {P::finalizing, S({"phase"}), false},
        {P::rescuing, S({"phase", "canStart"}), true},
        {P::idle, S({"phase"}), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.phase));
        session->setPhase(step.phase);
        EXPECT_EQ(takeNotes(), step.notes);
        EXPECT_EQ(c->property("phase").value<P>(), step.phase);
        EXPECT_EQ(c->property("canStartDictation").toBool(), step.canStart);
    }
    session->setPhase(P::idle);
    EXPECT_TRUE(takeNotes().isEmpty()) << "an unchanged phase notifies nothing";

    test::admission(*c).disable();
    EXPECT_EQ(takeNotes(), S({"canStart", "enabled"}));
    EXPECT_FALSE(c->property("canStartDictation").toBool());
    EXPECT_FALSE(c->property("rescueInProgress").toBool());
    EXPECT_TRUE(c->property("lastTranscript").toString().isEmpty()) << "no history: no transcript";
    EXPECT_TRUE(c->property("anchoredFieldLabel").toString().isEmpty());
}

} // namespace zv::test
