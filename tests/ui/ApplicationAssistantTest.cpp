// The assistant as the application object joins it: the dictation pipeline's seam reaches it,
// its requests carry the signed-in session's token to the service, and a cancel empties it.

#include "app/Application.h"
#include "assistant/AssistantSessionController.h"
#include "controller/DictationPipeline.h"
#include "devservice/DictationRoutes.h"
#include "networking/AccountTypes.h"
#include "stores/SessionStore.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {

TEST(ApplicationAssistant, AnswersThroughTheControllersSeamWithTheSessionsToken) {
    ServiceFixture server;
    dev::installDictationRoutes(server.service());
    Application::Options options;
    options.service = ServiceConfig::fromSetting(server.baseURL());
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    auto app = std::make_unique<Application>(std::move(options));
    scheduler().settle();
    const auto reply = decodeAuthResponse(
        R"({"token":"tok-A","user":{"id":7,"organisation_id":1,"email":"a@b.c","display_name":"A","role":"member"}})");
    ASSERT_TRUE(reply);
    app->session().persistSession(*reply);
    scheduler().settle();

    AssistantSeam& seam = app->dictationPipeline().seams().assistant;
    EXPECT_FALSE(seam.answerPanelExists());
    auto outcome = std::make_shared<std::optional<DictationProcessOutcome>>();
    seam.respondToRequest(QStringLiteral("Wie spät ist es?"), QStringLiteral("tok-A"), std::nullopt,
                          [outcome](DictationProcessOutcome o) { *outcome = std::move(o); });
    // Nothing readable is selected on the empty desktop: the copy is given its time first.
    scheduler().advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return outcome->has_value(); }));
    ASSERT_TRUE(std::holds_alternative<ProcessOutcome::Answer>(**outcome));
    const QString answer = std::get<ProcessOutcome::Answer>(**outcome).text;
    EXPECT_EQ(answer, QStringLiteral("Antwort auf „Wie spät ist es?“"));
    seam.presentDictatedAnswer(answer);
    EXPECT_TRUE(seam.answerPanelExists());
    EXPECT_EQ(seam.answerPanelHasContent(), true);

    // A question typed into the panel goes out with the session's token and continues the dialog.
    AssistantSessionController& assistant = app->assistant();
    assistant.askTypedQuestion(QStringLiteral("Und morgen?"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return assistant.presenter().model().isDialog(); }));
    // The question's request (the app's other requests may come after it).
    HttpRequest last;
    for (const HttpRequest& r : server.requests())
        if (r.body.contains("prompt_id"))
            last = r;
    EXPECT_EQ(last.header("Authorization"), QByteArray("Bearer tok-A"));
    EXPECT_EQ(QJsonDocument::fromJson(last.body).object()[QStringLiteral("prompt_id")].toString(),
              QStringLiteral("conversational"));
    EXPECT_TRUE(seam.appendToQuestion(QStringLiteral("diktiert")));
    EXPECT_EQ(assistant.presenter().model().input(), QStringLiteral("diktiert"));

    // The controller's cancel (as at sign-out) hides the panel and forgets the dialog.
    seam.cancel();
    EXPECT_FALSE(seam.answerPanelExists());
    EXPECT_TRUE(assistant.conversation().isEmpty());

    app->stop();
    scheduler().settle();
}

// The onboarding's assistant practice asks for the selection in a field of this program's own
// window, which the accessibility reads leave out: the focused item itself answers.
TEST(ApplicationAssistant, ReadsTheSelectionOfAFieldInItsOwnWindow) {
    Application::Options options;
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    auto app = std::make_unique<Application>(std::move(options));
    scheduler().settle();
    QQmlComponent component(&app->qmlEngine());
    component.setData("import QtQuick\nWindow { width: 400; height: 200\n"
                      " property alias edit: edit\n"
                      " TextEdit { id: edit; anchors.fill: parent; focus: true;"
                      " text: \"Kommst du am Samstag mit?\" } }\n",
                      QUrl(QStringLiteral("qrc:/test/OwnField.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    window->show();
    window->requestActivate();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return QGuiApplication::focusWindow() == window; }));
    auto* edit = root->property("edit").value<QQuickItem*>();
    ASSERT_TRUE(edit && edit->hasActiveFocus());

    const AssistantSeam& seam = app->dictationPipeline().seams().assistant;
    EXPECT_EQ(seam.readSelectedText(), std::nullopt) << "nothing selected yet";
    QMetaObject::invokeMethod(edit, "select", Q_ARG(int, 6), Q_ARG(int, 24));
    EXPECT_EQ(seam.readSelectedText(), QStringLiteral("du am Samstag mit"));

    root.reset();
    app->stop();
    scheduler().settle();
}

} // namespace zv::test
