// The answer panel's window as the application object builds it, offscreen: it opens at the top
// right of the screen, sizes itself to what the view reports, remembers where the user dragged it
// and is grabbed to PNG in its states.

#include "views/assistant/AnswerPanelWindow.h"
#include "app/Application.h"
#include "assistant/AssistantSessionController.h"
#include "foundation/UserDefaults.h"
#include "support/TestEnvironment.h"
#include "views/assistant/AnswerViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace zv::test {

class AnswerPanelWindowTest : public ::testing::Test {
protected:
    AnswerPanelWindowTest() {
        Application::Options options;
        options.platform = [](const char*) { return PlatformChoice::Sim; };
        app = std::make_unique<Application>(std::move(options));
        scheduler().settle();
    }
    AnswerPresenter& presenter() { return app->assistant().presenter(); }
    AnswerPanelWindow& host() { return *app->answerPanel(); }
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    void settleWindow() {
        QQuickWindow* w = host().window();
        ASSERT_TRUE(w);
        // The window system's events (size, position), then layout and the height report on the
        // window's polish.
        QCoreApplication::processEvents();
        w->grabWindow();
        scheduler().settle();
        QCoreApplication::processEvents();
    }
    void grab(const QString& name) {
        const QString folder = binaryDir() + QStringLiteral("/screenshots/assistant");
        QDir().mkpath(folder);
        const QImage image = host().window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        // On a light desktop background, as the translucent panel is seen.
        QImage shown(image.size(), QImage::Format_ARGB32);
        shown.fill(QColor(236, 236, 240));
        QPainter(&shown).drawImage(0, 0, image);
        shown.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    std::unique_ptr<Application> app;
};

TEST_F(AnswerPanelWindowTest, OpensTopRightSizesToItsContentAndRemembersADrag) {
    ASSERT_TRUE(app->answerPanel());
    EXPECT_FALSE(host().window());
    presenter().show();
    settleWindow();
    QQuickWindow* w = host().window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->width(), 420);
    EXPECT_EQ(w->x() + w->width(), available().right() + 1 - 24);
    EXPECT_EQ(w->y(), available().top() + 24);
    // An empty panel wants 170 pt: the minimum of 200 applies.
    EXPECT_EQ(host().view()->contentHeight(), 170);
    EXPECT_EQ(w->height(), 200);

    // A long conversation grows the panel downwards, at most to 70 % of the screen.
    std::vector<AnswerModel::Turn> turns;
    for (int i = 0; i < 8; ++i)
        turns.push_back({QStringLiteral("Frage %1").arg(i),
                         QString(QStringLiteral("Eine lange Antwort. ")).repeated(20), false});
    presenter().model().showDialog(turns, true);
    settleWindow();
    EXPECT_GT(host().view()->contentHeight(), 600);
    EXPECT_EQ(w->height(), int(available().height() * 0.7));
    EXPECT_EQ(w->y(), available().top() + 24);

    // A drag of 5 pt is not remembered, one of 40 pt is. The window system reports each move as
    // an event.
    const QPoint start = w->position();
    w->setPosition(start + QPoint(-5, 0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(app->userDefaults().contains(QStringLiteral("answerPanel.topLeft")));
    w->setPosition(start + QPoint(-40, 30));
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return app->userDefaults().contains(QStringLiteral("answerPanel.topLeft")); }));
    const auto saved = app->userDefaults().arrayValue(QStringLiteral("answerPanel.topLeft"));
    ASSERT_TRUE(saved);
    const double primaryHeight = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(*saved, (QVariantList{double(start.x() - 40), primaryHeight - (start.y() + 30)}));

    presenter().hide();
    EXPECT_FALSE(host().window());
    presenter().show();
    settleWindow();
    ASSERT_TRUE(host().window());
    EXPECT_EQ(host().window()->position(), start + QPoint(-40, 30));
}

TEST_F(AnswerPanelWindowTest, QuestionFieldSendsAndPanelStatesAreGrabbed) {
    presenter().show();
    presenter().model().showAnswer(
        QStringLiteral("Was heißt **das**?"),
        QStringLiteral("Es heißt **fett** und hat einen [Link](https://example.org)."), true);
    settleWindow();
    grab(QStringLiteral("answer"));

    QStringList sent;
    presenter().onSubmit = [&](const QString& q) { sent.push_back(q); };
    auto* field = host().window()->findChild<QQuickItem*>(QStringLiteral("AnswerInputField"));
    ASSERT_TRUE(field);
    presenter().model().setInput(QStringLiteral("Und weiter?"));
    scheduler().settle();
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Und weiter?"));
    host().view()->submitQuestion();
    EXPECT_EQ(sent, QStringList{QStringLiteral("Und weiter?")});
    EXPECT_EQ(field->property("text").toString(), QString());

    presenter().model().showThinking(QStringLiteral("Und weiter?"));
    settleWindow();
    grab(QStringLiteral("thinking"));
    presenter().model().showError(QStringLiteral("Der Assistent konnte nicht antworten."), [] {});
    settleWindow();
    grab(QStringLiteral("error"));
    presenter().model().clearTransientState();
    presenter().model().setLiveDictation(AnswerModel::LiveDictationState::recording, nullptr);
    presenter().appendToQuestion(QStringLiteral("Diktierte Frage"));
    settleWindow();
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Diktierte Frage"));
    grab(QStringLiteral("live"));
    presenter().endLiveDictation(false);
    host().view()->beginEditingFirst(QStringLiteral("Was heißt **das**?"));
    settleWindow();
    grab(QStringLiteral("editing"));
}

} // namespace zv::test
