// The small decisions other parts of the controller ask for, and the callbacks the text-module
// starter and the assistant get.

#include "FlowFixture.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"
#include "support/PipelineCollaboratorSet.h"

#include "delivery/DirectDictationCoordinator.h"
#include "diagnostics/TelemetryContext.h"
#include "paste/PastePromise.h"

namespace zv {

using namespace std::chrono_literals;

TEST(ControllerHelpers, SeamCharacterClasses) {
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {std::nullopt, "nil"},
        {QStringLiteral("\n"), "nl"},
        {QStringLiteral("\u2028"), "nl"},
        {QStringLiteral("\u0085"), "nl"},
        {QStringLiteral("ä"), "letter"},
        {QStringLiteral("7"), "digit"},
        {QStringLiteral("\u2026"), "term"},
        {QStringLiteral(":"), "term"},
        {QStringLiteral("?"), "term"},
        {QStringLiteral(";"), "comma"},
        {QStringLiteral("\t"), "space"},
        {QStringLiteral("\u00a0"), "space"},
        {QStringLiteral("-"), "other"},
        {QStringLiteral("😀"), "other"},
    };
    for (const auto& [c, word] : cases)
        EXPECT_EQ(DictationDelivery::seamCharacterClass(c), QLatin1String(word))
            << c.value_or(QStringLiteral("nil")).toStdString();
}

TEST(ControllerHelpers, MicrophoneFieldsBecomeJsonWithNumbersWhereTheyAreNumbers) {
    EXPECT_EQ(DictationDelivery::microphoneFieldsJSON(std::nullopt), std::nullopt);
    EXPECT_EQ(DictationDelivery::microphoneFieldsJSON(DiagFields{}), std::nullopt);
    const DiagFields fields{{QStringLiteral("transport"), QStringLiteral("42")},
                            {QStringLiteral("rate"), QStringLiteral("48000")},
                            {QStringLiteral("gain"), QStringLiteral("0.5")},
                            {QStringLiteral("name"), QStringLiteral("USB")}};
    EXPECT_EQ(DictationDelivery::microphoneFieldsJSON(fields),
              QStringLiteral(R"({"gain":0.5,"name":"USB","rate":48000,"transport":"42"})"));
    // JSON has no NaN or infinity: such values stay text instead of turning into null.
    const DiagFields odd{{QStringLiteral("level"), QStringLiteral("nan")},
                         {QStringLiteral("peak"), QStringLiteral("-inf")},
                         {QStringLiteral("offset"), QStringLiteral("-3")},
                         {QStringLiteral("mic_mod"), QStringLiteral("7")}};
    EXPECT_EQ(DictationDelivery::microphoneFieldsJSON(odd),
              QStringLiteral(R"({"level":"nan","mic_mod":"7","offset":-3,"peak":"-inf"})"));
}

TEST(ControllerHelpers, CommandProbesAreDecidedOnlyForDirectOutput) {
    test::PipelineCollaboratorSet rig;
    test::SeamFakes fakes;
    DictationPipeline c{fakes.seams(), rig.collaborators()};
    const TextModuleCommand literal{TextModuleCommandCase::Literal{QStringLiteral("Brief")}};
    const TextModuleCommand notFound{TextModuleCommandCase::NotFound{QStringLiteral("Brif")}};
    std::optional<TextModuleCommand> matched;
    QStringList notices;
    fakes.textModules.on.textModulesUsable = [] { return true; };
    fakes.textModules.on.textModuleMatcher = [&](const QString&, const std::optional<QString>&,
                                                 const QString&) { return matched; };
    fakes.notices.on.postNotice = [&](const NotificationEvent& e) { notices << e.title.value_or(QString()); };
    test::admissionWrites(test::runs(c)).record().commandsActive = true;
    std::vector<bool> answers;
    const auto answer = [&](bool yes) { answers.push_back(yes); };

    matched = notFound;
    for (const auto mode : {DictationOutputMode::standard, DictationOutputMode::liveCollection}) {
        test::admissionWrites(test::runs(c)).setOutputMode(mode);
        EXPECT_FALSE(test::liveState(c).commands.decideCommandProbe(QStringLiteral("Brief"),
                                                                    QStringLiteral("brief"), answer));
    }
    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::direct);
    EXPECT_FALSE(test::liveState(c).commands.decideCommandProbe(QStringLiteral("Brief"),
                                                                QStringLiteral("brief"), answer));
    matched = literal;
    EXPECT_FALSE(test::liveState(c).commands.decideCommandProbe(QStringLiteral("rückgängig"),
                                                                QStringLiteral("rückgängig"), answer));
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Textbaustein „Brif“ nicht gefunden")});

    // No module command and no live coordinator: not a command.
    matched.reset();
    EXPECT_FALSE(
        test::liveState(c).commands.decideCommandProbe(QStringLiteral("rückgängig"), QString(), answer));
    EXPECT_EQ(answers.back(), false);
}

TEST(ControllerHelpers, TelemetryContextEndsWithTheDictation) {
    TelemetryContext& context = TelemetryContext::shared();
    context.setMode(QStringLiteral("hold"));
    context.setModule(QStringLiteral("medical"));
    context.setLanguage(QStringLiteral("de"));
    context.setTargetCategory(QStringLiteral("email"));
    context.setUserID(QStringLiteral("7"));
    test::PipelineCollaboratorSet rig;
    test::SeamFakes fakes; // the controller's peers, each as if absent; they outlive it
    DictationPipeline c{fakes.seams(), rig.collaborators()};
    test::delivery(c).clearTelemetryContext();
    TelemetryContext::Dynamic expected;
    expected.userID = QStringLiteral("7");
    EXPECT_EQ(context.snapshot(), expected);
    context.setUserID(std::nullopt);
}

using TextModuleCallbacks = test::FlowFixture;

TEST_F(TextModuleCallbacks, InsertionsOfAnEarlierEpochAndPendingPastesAreHonoured) {
    const auto starter = test::results(c).makeTextModuleDelivery();
    EXPECT_FALSE(starter->deliveryPending());

    // While the paste waits for the field to fetch it, nothing else may start delivering.
    int lost = 0;
    const TargetApplication mail{100};
    const auto insert = [&] {
        return starter->insert(
            QStringLiteral("Gruß"), mail, [] { return true; }, [&] { ++lost; });
    };
    EXPECT_EQ(insert(), TextInserter::Outcome::pasted);
    EXPECT_TRUE(starter->deliveryPending());
    EXPECT_EQ(fetchPaste(), QStringLiteral("Gruß"));
    EXPECT_FALSE(starter->deliveryPending());

    // A paste that is never fetched reports its loss, unless the epoch moved on meanwhile.
    EXPECT_EQ(insert(), TextInserter::Outcome::pasted);
    test::admissionWrites(test::runs(c)).nextInsertCallbackEpoch();
    test::scheduler().advance(5s);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(insert(), TextInserter::Outcome::pasted);
    test::scheduler().advance(5s);
    EXPECT_EQ(lost, 1);

    // A card offers the module's text, plain, with its own title.
    starter->presentCard(QStringLiteral("  Mit freundlichen Grüßen\n"), QStringLiteral("Textbaustein"),
                         QStringLiteral("Nicht eingefügt"), std::nullopt);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].title, QStringLiteral("Textbaustein"));
    EXPECT_EQ(posted[0].payload,
              NotificationPayload(NotificationBodyText{QStringLiteral("Mit freundlichen Grüßen")}));
    EXPECT_EQ(posted[0].rootCause, NotificationRootCause::insertUnconfirmed);

    std::vector<QUuid> used;
    fakes.textModules.on.recordTextModuleUse = [&](const QUuid& id, WallTime) { used.push_back(id); };
    const TextModule module{QUuid::createUuid(), QStringLiteral("Gruß")};
    test::results(c).noteTextModuleFinished(module, TextModuleStarter::Card{QStringLiteral("busy")});
    test::results(c).noteTextModuleFinished(module, TextModuleStarter::Inserted{});
    EXPECT_EQ(used, std::vector<QUuid>{module.id});
}

TEST_F(TextModuleCallbacks, AssistantCallbacksFollowTheSession) {
    const auto dictation = test::results(c).makeAssistantDictation();
    EXPECT_EQ(dictation->token(), QStringLiteral("tok-1"));
    ASSERT_NO_FATAL_FAILURE(startRecording(request()));
    // The run takes the session's id of the dictation, as the admission's start writes it.
    test::admissionWrites(test::runs(c)).setDictationID(session->currentDictationID());
    dictation->markAssisting();
    EXPECT_EQ(session->phase(), DictationSession::Phase::recording);
    EXPECT_EQ(dictation->currentDictationID(), session->currentDictationID());
    Q_EMIT test::results(c).assistantAnswered();
    EXPECT_EQ(c->assistantResultTick(), 1);

    // Only the service's refusal of the token ends the sign-in.
    dictation->reportError(APIError::server("quota", 429), QStringLiteral("Kontingent erschöpft"),
                           QStringLiteral("tok-1"));
    EXPECT_EQ(session->errorMessage(), QStringLiteral("Kontingent erschöpft"));
    test::scheduler().settle();
    EXPECT_TRUE(store->session());
    dictation->reportError(APIError::unauthorized(), QStringLiteral("x"), QStringLiteral("tok-1"));
    EXPECT_EQ(session->errorMessage(), QStringLiteral("Sitzung abgelaufen. Bitte erneut anmelden."));
    test::scheduler().settle();
    EXPECT_FALSE(store->session());
}

// The answer panel's "Einfügen" goes through the insertion at the focus: it leaves the field alone
// while one of the app's own input panels shows or a live delivery still delivers, and a paste the
// field never fetched goes back to the panel, which keeps the answer (no notice of the delivery's).
TEST_F(TextModuleCallbacks, AnAnswerIsInsertedOnlyWhereNothingElseHoldsTheField) {
    const auto inserter = test::results(c).makeAnswerInserter();
    bool dictionaryShown = true;
    fakes.forms.on.quickDictionaryPanelVisible = [&dictionaryShown] { return dictionaryShown; };
    int lateFailures = 0;
    const auto late = [&lateFailures] { ++lateFailures; };
    EXPECT_EQ(inserter->insertAnswer(QStringLiteral("Antwort"), late), AnswerInsertResult::notInserted);
    EXPECT_TRUE(test::logged(QStringLiteral("insert_refused reason=input_window")));

    dictionaryShown = false;
    // A delivery that has not completed.
    auto coordinator = DirectDictationCoordinator::create(nullptr, nullptr, test::unavailablePeers);
    test::liveState(c).deliveringCoordinators[1] = coordinator;
    EXPECT_EQ(inserter->insertAnswer(QStringLiteral("Antwort"), late), AnswerInsertResult::notInserted);
    EXPECT_TRUE(test::logged(QStringLiteral("insert_refused reason=live_delivery")));
    EXPECT_EQ(paste.pastes(), 0);

    coordinator.reset();
    EXPECT_EQ(inserter->insertAnswer(QStringLiteral("Antwort"), late), AnswerInsertResult::inserted);
    test::scheduler().advance(100ms);
    EXPECT_EQ(paste.pastes(), 1);
    test::scheduler().advance(2s); // nobody fetches the paste
    EXPECT_EQ(lateFailures, 1);
    EXPECT_TRUE(posted.empty());
}

} // namespace zv
