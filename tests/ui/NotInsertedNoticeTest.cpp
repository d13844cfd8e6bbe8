// The notice about a text that missed its field, as the application object builds and wires it:
// the text it shows and copies, and where its "Einfügen" puts the text.

#include "app/Application.h"
#include "controller/DictationPipeline.h"
#include "paste/TextInserter.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/events/KeyCodes.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/pasteboard/Pasteboard.h"
#include "support/ControllerSeamFakes.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_NotInsertedNoticeTest {

struct NoticeRun {
    ServiceFixture server;
    FakeNotice notices; // before the app: it outlives the controller
    std::vector<NotificationEvent> posted;
    std::unique_ptr<Application> app;
    sim::SimDesktop* desktop = nullptr;
    sim::SimKeyEvents* keys = nullptr;

    NoticeRun() {
        notices.on.postNotice = [this](const NotificationEvent& e) { posted.push_back(e); };
        Application::Options options;
        options.service = ServiceConfig::fromSetting(server.baseURL());
        options.platform = PlatformResolver::all(PlatformChoice::Sim);
        options.notices = &notices;
        app = std::make_unique<Application>(std::move(options));
        scheduler().settle();
        desktop = dynamic_cast<sim::SimDesktop*>(app->platform().workspace.get());
        keys = dynamic_cast<sim::SimKeyEvents*>(app->platform().keyEvents.get());
    }
    ~NoticeRun() { app->stop(); }

    int pasteChords() const {
        int n = 0;
        for (const RawKeyEvent& e : keys->posted())
            n += e.code == keys::V && e.down && (e.flags & eventflags::Command) ? 1 : 0;
        return n;
    }
    std::optional<bool> perform(const NotificationAction& action) {
        std::optional<bool> answer;
        action.perform([&answer](bool ok) { answer = ok; });
        scheduler().advance(std::chrono::seconds(1));
        return answer;
    }
};

QString body(const NotificationEvent& e) {
    const auto* text = std::get_if<NotificationBodyText>(&e.payload);
    return text ? text->text : QString();
}

} // namespace detail_NotInsertedNoticeTest

using detail_NotInsertedNoticeTest::body;
using detail_NotInsertedNoticeTest::NoticeRun;

// "Letztes Transkript einfügen" into a field that takes no paste: the notice shows and copies the
// text as the user reads it, without markup and without the service's punctuation markers, and
// its "Einfügen" goes back to the program the paste was meant for, though the user is elsewhere.
TEST(NotInsertedNotice, APasteThatMissedShowsPlainTextAndInsertsItInItsProgramLater) {
    NoticeRun run;
    ASSERT_TRUE(run.desktop && run.keys);
    DictationPipeline& c = run.app->dictationPipeline();
    run.desktop->addApplication(100, QStringLiteral("org.example.Mail"));
    const auto inbox = run.desktop->addWindow(100, QStringLiteral("Inbox"));
    const auto secret = run.desktop->addTextField(inbox, {}, QStringLiteral("AXSecureTextField"));
    const auto reply = run.desktop->addTextField(inbox, QString());
    run.desktop->focus(secret);

    struct Case {
        QString text;
        bool markup;
        QString shown;
    };
    for (const Case& k :
         {Case{QStringLiteral("Termin **morgen**"), true, QStringLiteral("Termin morgen")},
          Case{QStringLiteral(" Hallo[[ZV-ZODI-COMMA-0001]] du\n"), false, QStringLiteral(" Hallo, du\n")}}) {
        SCOPED_TRACE(k.text.toStdString());
        run.posted.clear();
        c.insertText(k.text, k.markup);
        scheduler().settle();
        ASSERT_EQ(run.posted.size(), 1u);
        EXPECT_EQ(run.posted[0].title, QStringLiteral("Nicht eingefügt"));
        EXPECT_EQ(body(run.posted[0]), k.shown.trimmed());
        ASSERT_EQ(run.posted[0].actions.size(), 2u);
        EXPECT_EQ(run.perform(run.posted[0].actions[1]), true); // "Kopieren"
        EXPECT_EQ(run.app->platform().pasteboard->string(), k.shown);
    }
    EXPECT_EQ(run.pasteChords(), 0);

    // The user writes in another program; the mail's reply field can take the text now.
    run.desktop->setFocusedElement(100, reply);
    run.desktop->addApplication(200, QStringLiteral("org.example.Notes"));
    run.desktop->focus(
        run.desktop->addTextField(run.desktop->addWindow(200, QStringLiteral("Notes")), QString()));
    EXPECT_EQ(run.perform(run.posted[0].actions[0]), true); // "Einfügen"
    EXPECT_EQ(run.desktop->frontmostPid(), 100);
    EXPECT_EQ(run.pasteChords(), 1);
}

// A paste the field never fetched: the late notice offers the text plainly and remembers the
// program of the paste.
TEST(NotInsertedNotice, APasteNobodyFetchedIsOfferedForItsProgram) {
    NoticeRun run;
    ASSERT_TRUE(run.desktop && run.keys);
    DictationPipeline& c = run.app->dictationPipeline();
    run.desktop->addApplication(100, QStringLiteral("org.example.Mail"));
    const auto field =
        run.desktop->addTextField(run.desktop->addWindow(100, QStringLiteral("Inbox")), QString());
    run.desktop->focus(field);

    c.insertText(QStringLiteral("Zweiter[[ZV-ZODI-COMMA-0001]] Versuch"), false);
    scheduler().advance(std::chrono::milliseconds(std::lround(TextInserter::kFetchWatch * 1000) - 100));
    EXPECT_EQ(run.pasteChords(), 1);
    EXPECT_TRUE(run.posted.empty());
    scheduler().advance(std::chrono::milliseconds(200));
    ASSERT_EQ(run.posted.size(), 1u);
    EXPECT_EQ(run.posted[0].title, QStringLiteral("Nicht eingefügt"));
    EXPECT_EQ(body(run.posted[0]), QStringLiteral("Zweiter, Versuch"));

    // Meanwhile the user moved to another program and its field: "Einfügen" brings the mail back.
    run.desktop->addApplication(200, QStringLiteral("org.example.Notes"));
    run.desktop->focus(
        run.desktop->addTextField(run.desktop->addWindow(200, QStringLiteral("Notes")), QString()));
    ASSERT_EQ(run.posted[0].actions.size(), 2u);
    run.perform(run.posted[0].actions[0]);
    EXPECT_EQ(run.desktop->frontmostPid(), 100);
    EXPECT_EQ(run.pasteChords(), 2);
}

// A notice whose program has quit: "Einfügen" with nothing to take the text says why and what to
// do on the same notice, which keeps the text for "Kopieren"; once the user clicked into another
// program's field, "Einfügen" puts the text there.
TEST(NotInsertedNotice, AnInsertWithNowhereToGoSaysSoAndWorksOnceAFieldHasTheFocus) {
    NoticeRun run;
    ASSERT_TRUE(run.desktop && run.keys);
    DictationPipeline& c = run.app->dictationPipeline();
    run.desktop->addApplication(100, QStringLiteral("org.example.Mail"));
    run.desktop->focus(run.desktop->addTextField(run.desktop->addWindow(100, QStringLiteral("Inbox")), {},
                                                 QStringLiteral("AXSecureTextField")));
    c.insertText(QStringLiteral("Ohne Ziel"), false);
    scheduler().settle();
    run.desktop->terminate(100);
    ASSERT_EQ(run.posted.size(), 1u);
    const NotificationEvent notice = run.posted[0];
    EXPECT_EQ(notice.title, QStringLiteral("Nicht eingefügt"));
    EXPECT_FALSE(notice.detail);
    ASSERT_EQ(notice.actions.size(), 2u);

    EXPECT_EQ(run.perform(notice.actions[0]), false); // "Einfügen"
    ASSERT_EQ(run.posted.size(), 2u);
    const NotificationEvent explained = run.posted[1];
    EXPECT_EQ(explained.id, notice.id) << "the same notice, told why";
    EXPECT_EQ(explained.title, QStringLiteral("Nicht eingefügt"));
    EXPECT_EQ(explained.detail,
              std::optional(QStringLiteral(
                  "Kein Ziel für den Text gefunden. Klicke in ein Textfeld und wähle dann noch "
                  "einmal „Einfügen“ – oder „Kopieren“.")));
    EXPECT_EQ(body(explained), QStringLiteral("Ohne Ziel"));
    EXPECT_EQ(explained.dataAtRisk, true);
    ASSERT_EQ(explained.actions.size(), 2u);
    EXPECT_EQ(run.perform(explained.actions[1]), true); // "Kopieren"
    EXPECT_EQ(run.app->platform().pasteboard->string(), QStringLiteral("Ohne Ziel"));
    EXPECT_EQ(run.pasteChords(), 0);

    run.desktop->addApplication(200, QStringLiteral("org.example.Notes"));
    run.desktop->focus(
        run.desktop->addTextField(run.desktop->addWindow(200, QStringLiteral("Notes")), QString()));
    EXPECT_EQ(run.perform(explained.actions[0]), true); // "Einfügen"
    EXPECT_EQ(run.pasteChords(), 1);
    EXPECT_EQ(run.posted.size(), 2u);
}

} // namespace zv::test
