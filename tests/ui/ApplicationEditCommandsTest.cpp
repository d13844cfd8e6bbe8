// Voice edit commands through the application object: the controller hands them to the one edit
// executor, which acts on the focused field while the program keeps running; refusals come back
// as notices.

#include "app/Application.h"
#include "controller/DictationPipeline.h"
#include "delivery/DirectDictationCoordinator.h"
#include "editing/EditFixture.h"
#include "fields/FieldTextAccessor.h"
#include "models/Notification.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/TestEnvironment.h"
#include "support/TestSessionStore.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ApplicationEditCommandsTest {

// The application with a mail window in front whose text area follows the program's keys.
struct EditApp {
    EditApp() {
        fakeNotices.on.postNotice = [this](const NotificationEvent& e) { notices.push_back(e); };
        Application::Options options{ServiceConfig{}, PlatformResolver::all(PlatformChoice::Sim)};
        options.notices = &fakeNotices;
        app = std::make_unique<Application>(std::move(options));
        scheduler().settle();
        desktop = dynamic_cast<sim::SimDesktop*>(app->platform().workspace.get());
        auto* events = dynamic_cast<sim::SimKeyEvents*>(app->platform().keyEvents.get());
        EXPECT_TRUE(desktop && events && FieldTextAccessor::shared());
        typist = std::make_unique<KeyFollowingFields>(*desktop, *FieldTextAccessor::shared(), *events);
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        window = desktop->addWindow(100, QStringLiteral("Compose"));
        field = desktop->addTextField(window, QString(), QStringLiteral("AXTextArea"));
        desktop->focus(field);
    }
    ~EditApp() {
        typist.reset();
        app->stop();
    }
    DictationPipeline& controller() { return app->dictationPipeline(); }
    void setText(const QString& text, std::int64_t location, std::int64_t length) {
        desktop->setValue(field, text);
        desktop->setSelection(field, location, length);
    }
    QString text() const { return desktop->value(field); }

    test::FakeNotice fakeNotices; // before the app: it outlives the controller
    std::unique_ptr<Application> app;
    sim::SimDesktop* desktop = nullptr;
    std::unique_ptr<KeyFollowingFields> typist;
    sim::SimDesktop::Id window = 0;
    sim::SimDesktop::Id field = 0;
    std::vector<NotificationEvent> notices;
};

} // namespace detail_ApplicationEditCommandsTest

TEST(ApplicationEditCommands, AFinalCommandActsOnTheFieldAndARefusalIsShown) {
    detail_ApplicationEditCommandsTest::EditApp f;
    DictationPipeline& c = f.controller();
    ASSERT_TRUE(test::stateOf(test::results(c)).runsEditCommands);

    f.setText(QStringLiteral("Hallo Welt"), 6, 4);
    std::vector<int> answers;
    test::results(c).runEditCommand({EditCommandAction::allCapsSelection, {}},
                                    [&](int a) { answers.push_back(a); });
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(answers, std::vector{0});
    EXPECT_EQ(f.text(), QStringLiteral("Hallo WELT"));
    EXPECT_TRUE(f.notices.empty());

    // Nothing selected: refused, with the executor's texts in the notice.
    f.setText(QStringLiteral("Hallo Welt"), 10, 0);
    test::results(c).runEditCommand({EditCommandAction::deleteSelection, {}},
                                    [&](int a) { answers.push_back(a); });
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(answers, (std::vector{0, 1}));
    EXPECT_EQ(f.text(), QStringLiteral("Hallo Welt"));
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices[0].rootCause, NotificationRootCause::editCommandRefused);
    EXPECT_EQ(f.notices[0].title, QStringLiteral("Nichts markiert"));
    EXPECT_EQ(f.notices[0].detail, QStringLiteral("Wähle zuerst den Text aus."));

    // A command held back until the dictation ended takes the same way.
    std::vector<DictationPipeline::HeldCommandResult> held;
    f.setText(QStringLiteral("Hallo Welt"), 0, 5);
    test::delivery(c).runHeldCommand(EditCommandAction::lowercaseSelection, {},
                                     [&](DictationPipeline::HeldCommandResult r) { held.push_back(r); });
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(held, std::vector{DictationPipeline::HeldCommandResult::executed});
    EXPECT_EQ(f.text(), QStringLiteral("hallo Welt"));
}

// The final delivery notes its insert through the controller's editing seam: that is the insert
// "scratch that" removes and the one the next delivery takes its casing from.
TEST(ApplicationEditCommands, ScratchThatRemovesTheInsertOfAFinishedDictation) {
    detail_ApplicationEditCommandsTest::EditApp f;
    DictationPipeline& c = f.controller();
    EditingSeam& editing = c.seams().editing;

    f.setText(QStringLiteral("Liebe Anna, bis morgen."), 23, 0);
    editing.recordOwnInsert(QStringLiteral(" bis morgen."));
    const std::optional<OwnInsert> own = editing.lastOwnInsert();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->text, QStringLiteral(" bis morgen."));
    EXPECT_EQ(own->pid, 100);

    std::vector<int> answers;
    test::results(c).runEditCommand({EditCommandAction::scratchThat, {}},
                                    [&](int a) { answers.push_back(a); });
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(answers, std::vector{0});
    EXPECT_EQ(f.text(), QStringLiteral("Liebe Anna,"));
    EXPECT_TRUE(f.notices.empty());

    // A dictation that ended without its text in the field leaves nothing to scratch.
    f.setText(QStringLiteral("Liebe Anna, bis morgen."), 23, 0);
    editing.recordOwnInsert(QStringLiteral(" bis morgen."));
    editing.clearOwnInsertStack();
    EXPECT_FALSE(editing.lastOwnInsert());
    test::results(c).runEditCommand({EditCommandAction::scratchThat, {}},
                                    [&](int a) { answers.push_back(a); });
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(answers, (std::vector{0, 1}));
    EXPECT_EQ(f.text(), QStringLiteral("Liebe Anna, bis morgen."));
}

// Each dictation looks at the field it starts in: a phrase command of a later dictation searches
// the field in front then, not the one an earlier dictation's command acted on.
TEST(ApplicationEditCommands, EachDictationsCommandActsOnTheFieldItStartedIn) {
    detail_ApplicationEditCommandsTest::EditApp f;
    DictationPipeline& c = f.controller();
    test::signInTestUser(f.app->session());
    scheduler().settle();
    const auto subject = f.desktop->addTextField(f.window, QStringLiteral("Termin am Montag"));
    DictationSession* session = &c.collaborators().session;
    std::vector<DictationPipeline::HeldCommandResult> held;
    const auto dictateCommand = [&](const QString& phrase) {
        test::admission(c).startDictation(false, false, std::nullopt, false, {}, false, false);
        ASSERT_NE(session->phase(), DictationSession::Phase::idle) << "the dictation started";
        test::delivery(c).runHeldCommand(EditCommandAction::insertAfterPhrase, {phrase},
                                         [&](DictationPipeline::HeldCommandResult r) { held.push_back(r); });
        scheduler().advance(std::chrono::seconds(2));
        session->cancel(TelemetryEvent::AbortSource::quit, false);
        for (int i = 0; i < 100 && session->phase() != DictationSession::Phase::idle; ++i)
            scheduler().advance(std::chrono::milliseconds(10));
        ASSERT_EQ(session->phase(), DictationSession::Phase::idle);
    };

    f.setText(QStringLiteral("Hallo Welt"), 10, 0);
    ASSERT_NO_FATAL_FAILURE(dictateCommand(QStringLiteral("hallo")));
    EXPECT_EQ(f.desktop->selection(f.field), std::optional(AXRange{5, 0}));

    f.desktop->focus(subject);
    f.desktop->setSelection(subject, 0, 0);
    ASSERT_NO_FATAL_FAILURE(dictateCommand(QStringLiteral("am")));
    EXPECT_EQ(f.desktop->selection(subject), std::optional(AXRange{9, 0}));
    using R = DictationPipeline::HeldCommandResult;
    EXPECT_EQ(held, (std::vector{R::executed, R::executed}));
    for (const NotificationEvent& notice : f.notices)
        EXPECT_NE(notice.rootCause, NotificationRootCause::editCommandRefused)
            << notice.title.value_or(QString()).toStdString();
}

TEST(ApplicationEditCommands, ALiveCommandIsExecutedInsteadOfTyped) {
    detail_ApplicationEditCommandsTest::EditApp f;
    DictationPipeline& c = f.controller();
    f.setText(QStringLiteral("Hallo Welt"), 6, 4);
    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::direct);
    test::admissionWrites(test::runs(c)).record().editLangMain = QStringLiteral("de");
    const auto coordinator = test::liveSetUp(c).setUpDirectCoordinator(true, std::nullopt, std::nullopt);
    ASSERT_TRUE(test::current(c).record().commandsActive);

    coordinator->submitStreamSegment(QStringLiteral("alles groß"), 0);
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(f.text(), QStringLiteral("Hallo WELT")) << "the command acted, nothing was typed";
    EXPECT_TRUE(coordinator->isIdle()) << "the command has ended";
    const auto summary = coordinator->finish(false);
    EXPECT_TRUE(summary.executedInlineCommand);
    EXPECT_FALSE(summary.typedAnything);
    EXPECT_TRUE(f.notices.empty());
}

} // namespace zv::test
