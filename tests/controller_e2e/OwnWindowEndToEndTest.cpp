// Dictations into this program's own window, such as the practice field of a module's setup card,
// after a dictation into another program: each is pasted where its key was released, not refused
// for the other program no longer being in front.

#include "KeyFlowFixture.h"
#include "support/ControllerState.h"
#include "support/KeySink.h"

#include "../delivery/LiveFixture.h"

#include <QJsonArray>

namespace zv {

using namespace std::chrono_literals;

namespace detail_OwnWindowEndToEndTest {

class OwnWindowFlow : public test::KeyFlowFixture {
protected:
    void SetUp() override {
        KeyFlowFixture::SetUp();
        mail = std::make_unique<test::SimPasteTarget>(desktop, paste, *fx);
        // The application in front at a stop, this program's own windows excepted, as the
        // controller's front-application seam answers it.
        fakes.frontApp.on.frontmostOtherApplication = [this]() -> std::optional<RunningApplication> {
            const auto pid = desktop->frontmostPid();
            if (!pid || *pid == desktop->ownPid())
                return std::nullopt;
            return desktop->runningApplication(*pid);
        };
    }
    void TearDown() override {
        mail.reset();
        KeyFlowFixture::TearDown();
    }
    // The service's answer to the next finalize and to the next clean-up.
    void answer(const QString& spoken, const QString& cleaned) {
        const QJsonArray tokens{
            QJsonObject{{QStringLiteral("text"), spoken}, {QStringLiteral("is_final"), true}},
            QJsonObject{{QStringLiteral("text"), QStringLiteral("<fin>")},
                        {QStringLiteral("is_final"), true}}};
        service().onStreamText(QStringLiteral("\"finalize\""),
                               {{dev::WsMessage::text(QString::fromUtf8(
                                    QJsonDocument(QJsonObject{{QStringLiteral("tokens"), tokens}})
                                        .toJson(QJsonDocument::Compact)))},
                                std::nullopt});
        answerCleanup(cleaned);
    }

    // The mail program: it takes a paste into its focused field.
    std::unique_ptr<test::SimPasteTarget> mail;
};

} // namespace detail_OwnWindowEndToEndTest

using OwnWindowFlow = detail_OwnWindowEndToEndTest::OwnWindowFlow;

TEST_F(OwnWindowFlow, ADictationIntoThisProgramsWindowAfterOneIntoAnotherProgramIsPasted) {
    // Into the mail program first: its stop finds that program in front.
    answer(QStringLiteral("erster satz"), QStringLiteral("Erster Satz."));
    ASSERT_NO_FATAL_FAILURE(dictateByKey(2s));
    drive([&] { return desktop->value(field).contains(QStringLiteral("Erster Satz.")); });
    drive([&] { return session->phase() == DictationSession::Phase::idle; });

    // Then into the practice field of this program's own window, now in front, which takes the
    // paste itself.
    mail.reset();
    const sim::SimDesktop::Id practice = desktop->addTextField(
        desktop->addWindow(desktop->ownPid(), QStringLiteral("ZelvanVoice")), QString());
    desktop->focus(practice);
    ASSERT_EQ(desktop->frontmostPid(), desktop->ownPid());
    test::KeySink ownWindow([&](const RawKeyEvent& e) {
        if (e.down && e.code == keys::V && (e.flags & eventflags::Command))
            if (const auto data = paste.board->fetch())
                desktop->setValue(practice, desktop->value(practice) + QString::fromUtf8(*data));
    });
    const std::unique_ptr<KeyMonitor> monitor = paste.events->addGlobalMonitor(ownWindow);
    answer(QStringLiteral("zweiter satz"), QStringLiteral("Zweiter Satz."));
    ASSERT_NO_FATAL_FAILURE(dictateByKey(2s));
    drive([&] { return desktop->value(practice).contains(QStringLiteral("Zweiter Satz.")); });
    EXPECT_EQ(desktop->value(field).trimmed(), QStringLiteral("Erster Satz."))
        << "nothing more went to the mail";
    EXPECT_FALSE(test::logged(QStringLiteral("reason=app_changed")));
}

} // namespace zv
