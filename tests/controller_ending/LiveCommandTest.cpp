// Spoken edit and text-module commands during a live dictation, judged against the simulated
// field; the handlers of the session's live reports.

#include "ControllerFixture.h"
#include "support/ControllerState.h"
#include "support/SessionFakes.h"

#include "session/DictationSession.h"

namespace zv {

namespace detail_LiveCommandTest {

using namespace Qt::StringLiterals;

class Fixture : public test::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        test::admissionWrites(test::runs(c)).record().editLangMain = u"de"_s;
        test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::direct);
        test::admissionWrites(test::runs(c)).record().commandsActive = true;
        fakes.notices.on.postNotice = [this](const NotificationEvent& e) {
            refusals << e.title.value_or(QString());
        };
    }
    LiveDictationDriver::EpochBarrier barrier(qint64 seq, TextModuleCommand command) {
        LiveDictationDriver::EpochBarrier b;
        b.cmdSeq = seq;
        b.textModule = std::move(command);
        return b;
    }

    QStringList refusals;
};

} // namespace detail_LiveCommandTest

using LiveCommands = detail_LiveCommandTest::Fixture;
using namespace Qt::StringLiterals;

TEST_F(LiveCommands, EditCommandsAreJudgedAgainstTheFocusedField) {
    // A page whose text interface cannot be read: commands cannot tell what they would act on.
    const auto group = desktop->addTextField(window, u"x"_s, u"AXWebArea"_s);
    desktop->setError(group, u"AXSelectedTextRange"_s, ax::kNoValue);
    desktop->addElement(desktop->addWebArea(window, u"https://example.org/"_s), u"AXGroup"_s);
    struct Case {
        const char* name;
        bool textField; // else a plain group: no field class
        qsizetype selected;
        std::optional<QString> overrideRaw;
        QString spoken;
        std::optional<EditCommandAction> expected;
    };
    using A = EditCommandAction;
    const Case cases[] = {
        {"case change with nothing selected", true, 0, {}, u"alles groß"_s, {}},
        {"case change with a selection", true, 3, {}, u"alles groß"_s, A::allCapsSelection},
        {"delete in a text field", true, 0, {}, u"lösch das"_s, A::deleteSelection},
        {"no field class", false, 0, {}, u"lösch das"_s, {}},
        {"no field class, override on", false, 0, u"on"_s, u"lösch das"_s, A::deleteSelection},
        {"no field class, override off", false, 0, u"off"_s, u"lösch das"_s, {}},
        {"undo needs no field", false, 0, {}, u"rückgängig"_s, A::undo},
        {"navigation needs no field", false, 0, {}, u"zum Zeilenende"_s, A::goToLineEnd},
        {"plain words", true, 0, {}, u"Hallo Welt"_s, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        test::admissionWrites(test::runs(c)).nextRunSerial(); // a new run classifies the field again
        if (k.textField) {
            setField(u"abc"_s);
            desktop->setSelection(field, 0, k.selected);
        } else {
            desktop->focus(group);
        }
        test::admissionWrites(test::runs(c)).setEditOverride(std::nullopt);
        if (k.overrideRaw)
            test::admissionWrites(test::runs(c))
                .setEditOverride(EditOverrideRule{u"org.example.Mail"_s, {}, k.overrideRaw, {}, {}});
        const auto request =
            test::liveState(c).commands.resolveEditCommand(k.spoken, k.spoken.toLower(), true);
        EXPECT_EQ(request ? std::optional(request->action) : std::nullopt, k.expected);
    }

    // Outside direct mode no segment is a live command.
    EXPECT_TRUE(test::liveState(c).commands.isLiveEditCommand(u"rückgängig"_s, QString()));
    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::standard);
    EXPECT_FALSE(test::liveState(c).commands.isLiveEditCommand(u"rückgängig"_s, QString()));
}

TEST_F(LiveCommands, ManifestQueuesOnlyCommandsAndAFallbackBarrierActsOncePerSequence) {
    EXPECT_FALSE(test::liveState(c).commands.queueManifestBarrier(u"Hallo Welt"_s, u"hallo welt"_s, 1));
    EXPECT_TRUE(test::liveCommandsState(c).epochBarrierQueue.empty());
    EXPECT_TRUE(test::liveState(c).commands.queueManifestBarrier(u"rückgängig"_s, u"rückgängig"_s, 2));
    ASSERT_EQ(test::liveCommandsState(c).epochBarrierQueue.size(), 1u);
    test::liveCommandsState(c).epochBarrierQueue.clear();

    test::liveCommandsState(c).epochBarrierQueue.push_back(
        barrier(5, TextModuleCommandCase::NotFound{u"Gruß"_s}));
    test::liveCommandsState(c).epochBarrierQueue.push_back(barrier(6, TextModuleCommandCase::Unsure{}));
    test::liveCommandsState(c).epochBarrierQueue.push_back(
        barrier(5, TextModuleCommandCase::NotFound{u"Zweiter"_s}));
    EXPECT_TRUE(test::liveState(c).commands.handleFallbackBarrier(5, u"Baustein Gruß"_s, QString()));
    EXPECT_EQ(refusals, QStringList{u"Textbaustein „Gruß“ nicht gefunden"_s}) << "only the first is acted on";
    ASSERT_EQ(test::liveCommandsState(c).epochBarrierQueue.size(), 1u);
    EXPECT_EQ(test::liveCommandsState(c).epochBarrierQueue.front().cmdSeq, 6);
    EXPECT_TRUE(test::liveState(c).commands.handleFallbackBarrier(5, u"Baustein Gruß"_s, QString()))
        << "already handled";
    EXPECT_EQ(refusals.size(), 1);

    // No barrier, no pending decision, no live coordinator: the segment stays text.
    EXPECT_FALSE(test::liveState(c).commands.handleFallbackBarrier(7, u"rückgängig"_s, QString()));
}

TEST_F(LiveCommands, TextModuleNoticesNameWhatWentWrong) {
    test::liveDriver(c).handleTextModuleCommand(TextModuleCommandCase::NotFound{QString()}, std::nullopt,
                                                std::nullopt, {});
    test::liveDriver(c).handleTextModuleCommand(TextModuleCommandCase::Ambiguous{}, std::nullopt,
                                                std::nullopt, {});
    test::liveDriver(c).handleTextModuleCommand(TextModuleCommandCase::Unsure{}, std::nullopt, std::nullopt,
                                                {});
    test::liveDriver(c).handleTextModuleCommand(TextModuleCommandCase::Literal{u"Gruß"_s}, std::nullopt,
                                                std::nullopt, {});
    EXPECT_EQ(refusals, (QStringList{u"Welcher Textbaustein?"_s, u"Textbaustein nicht eindeutig"_s,
                                     u"Textbaustein nicht erkannt"_s}));
}

TEST_F(LiveCommands, PanelLiveCommitsGoToTheQuestionAsPlainTextUnlessMarkupIsAllowed) {
    QStringList question;
    fakes.assistant.on.appendToQuestion = [&](const QString& t) { question << t; };
    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::panelLive);
    EXPECT_EQ(test::liveDriver(c).commitEpochSegment(u"<u>Wort</u> hier"_s, 1, false),
              EpochTakeover::Inserted);
    EXPECT_EQ(test::liveDriver(c).commitEpochSegment(u"*fett*"_s, 2, true), EpochTakeover::Inserted);
    EXPECT_EQ(question, (QStringList{u"Wort hier"_s, u"*fett*"_s}));
    EXPECT_TRUE(test::current(c).panelLiveDelivered());

    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::direct);
    EXPECT_EQ(test::liveDriver(c).commitEpochSegment(u"Hallo"_s, 3, false), EpochTakeover::Failed)
        << "no live coordinator";
}

TEST_F(LiveCommands, ReadyToneOncePerDictationAndEndToneAfterTheCaptureClosedOrAsNotice) {
    settings->setDictationStartSound(true);
    QStringList played;
    fakes.audio.on.playEndToneSound = [&] { played << u"end"_s; };
    fakes.audio.on.playRefusalSoundFromStart = [&] { played << u"refusal"_s; };
    fakes.audio.on.playStartTone = [&] {
        played << u"ready"_s;
        return std::optional(0.2);
    };
    test::sounds(c).armReadyTone(true);
    test::sounds(c).playReadyTone();
    test::sounds(c).playReadyTone();
    EXPECT_EQ(played, QStringList{u"ready"_s});
    const QStringList ready = diag.lines(u"audio.ready_tone"_s);
    ASSERT_EQ(ready.size(), 1);
    EXPECT_TRUE(ready[0].contains(u"played=1"_s) && ready[0].contains(u"out=none"_s))
        << ready[0].toStdString();
    played.clear();

    test::sounds(c).captureClosed();
    test::scheduler().advance(std::chrono::milliseconds(299));
    EXPECT_TRUE(played.isEmpty());
    test::scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_EQ(played, QStringList{u"end"_s});

    test::sounds(c).captureClosed();
    test::stateOf(test::sounds(c)).endToneReplacedByNotice = true;
    test::scheduler().advance(std::chrono::milliseconds(300));
    EXPECT_EQ(played, (QStringList{u"end"_s, u"refusal"_s}));
    EXPECT_FALSE(test::stateOf(test::sounds(c)).endToneReplacedByNotice);
}

} // namespace zv
