// The answer panel's window as the application object builds it, offscreen: it opens at the top
// right of the screen, sizes itself to what the view reports, remembers where the user dragged it
// and is grabbed to PNG in its states.

#include "views/assistant/AnswerPanelWindow.h"
#include "app/Application.h"
#include "assistant/AssistantCursor.h"
#include "assistant/AssistantSessionController.h"
#include "components/Env.h"
#include "components/LevelBars.h"
#include "foundation/UserDefaults.h"
#include "models/AudioInput.h"
#include "support/TestEnvironment.h"
#include "views/assistant/AnswerViewModel.h"
#include "views/assistant/AssistantBadgeWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

namespace zv::test {

class AnswerPanelWindowTest : public ::testing::Test {
protected:
    AnswerPanelWindowTest() {
        Application::Options options;
        options.platform = PlatformResolver::all(PlatformChoice::Sim);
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
    void grab(const QString& name, QQuickWindow* window = nullptr) {
        const QString folder = binaryDir() + QStringLiteral("/screenshots/assistant");
        QDir().mkpath(folder);
        const QImage image = (window ? window : host().window())->grabWindow();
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

// The panel's own close button ends its window from inside the button's handler: the window goes
// once the handler has returned, and the panel opens again afterwards.
TEST_F(AnswerPanelWindowTest, ItsCloseButtonClosesThePanel) {
    presenter().show();
    settleWindow();
    QQuickWindow* w = host().window();
    ASSERT_TRUE(w);
    QPointer<QQuickWindow> closed(w);
    QQuickItem* button = nullptr;
    std::function<void(QQuickItem*)> find = [&](QQuickItem* at) {
        if (at->objectName() == QStringLiteral("AnswerClose"))
            button = at;
        for (QQuickItem* child : at->childItems())
            find(child);
    };
    find(w->contentItem());
    ASSERT_TRUE(button);
    ASSERT_TRUE(QMetaObject::invokeMethod(button, "activated"));
    EXPECT_FALSE(host().window());
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed.isNull();
    }));
    presenter().show();
    settleWindow();
    ASSERT_TRUE(host().window());
    EXPECT_TRUE(host().window()->isVisible());
}

TEST_F(AnswerPanelWindowTest, QuestionFieldSendsAndPanelStatesAreGrabbed) {
    presenter().show();
    presenter().model().showAnswer(
        QStringLiteral("Was heißt **das**?"),
        QStringLiteral("Es heißt **fett** und hat einen [Link](https://example.org)."), true);
    settleWindow();
    grab(QStringLiteral("answer"));

    QStringList sent;
    // The question goes to this test alone, not to the application's assistant.
    QObject::disconnect(&presenter(), &AnswerPresenter::submitted, nullptr, nullptr);
    QObject::connect(&presenter(), &AnswerPresenter::submitted, [&](const QString& q) { sent.push_back(q); });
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
    presenter().model().showError(QStringLiteral("Der Assistent konnte nicht antworten."), true);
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

namespace detail_AnswerPanelWindowTest {
// An item of the visual tree by its name (delegates are not QObject children of the window).
QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    return nullptr;
}

// The tallest bar of a row after one frame drawn now.
double tallestBar(LevelBars& bars) {
    bars.frame();
    double tallest = 0;
    for (qreal h : bars.barHeights())
        tallest = std::max(tallest, double(h));
    return tallest;
}
} // namespace detail_AnswerPanelWindowTest

TEST_F(AnswerPanelWindowTest, LevelBarsOfTheInputRowFollowTheDictationsMeter) {
    presenter().show();
    settleWindow();
    auto* bars = host().window()->findChild<LevelBars*>(QStringLiteral("AnswerLevelBars"));
    ASSERT_TRUE(bars);
    LevelMeter meter;
    meter.set(0.9f);

    // Connecting: the slot is there, the bars are not.
    presenter().model().setLiveDictation(AnswerModel::LiveDictationState::connecting, &meter);
    settleWindow();
    EXPECT_FALSE(host().view()->showsLiveLevelBars());
    presenter().markLiveRecording();
    settleWindow();
    EXPECT_TRUE(host().view()->showsLiveLevelBars());
    ASSERT_EQ(bars->meter(), host().view()->liveLevel());
    const double loud = detail_AnswerPanelWindowTest::tallestBar(*bars);
    meter.set(0);
    const double quiet = detail_AnswerPanelWindowTest::tallestBar(*bars);
    EXPECT_GT(loud, quiet);
    meter.set(0.7f);
    presenter().appendToQuestion(QStringLiteral("Wie spät ist"));
    settleWindow();
    // The slot and the bars fade in on the window's animation clock.
    scheduler().pumpUntil([&] { return bars->opacity() >= 1; }, std::chrono::seconds(3));
    grab(QStringLiteral("live-level"));

    // Recording without a meter shows no bars; the end of the dictation drops the meter.
    presenter().model().setLiveDictation(AnswerModel::LiveDictationState::recording, nullptr);
    EXPECT_FALSE(host().view()->showsLiveLevelBars());
    EXPECT_EQ(host().view()->liveLevel()->level(), 0.0f);
    presenter().model().setLiveDictation(AnswerModel::LiveDictationState::recording, &meter);
    EXPECT_TRUE(host().view()->showsLiveLevelBars());
    presenter().endLiveDictation(false);
    EXPECT_FALSE(host().view()->showsLiveLevelBars());
    EXPECT_EQ(host().view()->liveLevel()->meter(), nullptr);
}

TEST_F(AnswerPanelWindowTest, APanelOpenedOnAnAnswerShowsItsQuestion) {
    // The dictated question's answer is in the model before the window is built.
    presenter().model().showAnswer(QStringLiteral("Wie spät ist es in Tokio?"),
                                   QStringLiteral("Es ist Abend."), false);
    presenter().model().showThinking(QStringLiteral("Und in Sydney?"));
    presenter().show();
    settleWindow();
    for (const char* name : {"AnswerQuestionBubble", "AnswerPendingBubble"}) {
        SCOPED_TRACE(name);
        QQuickItem* bubble = detail_AnswerPanelWindowTest::itemNamed(host().window()->contentItem(),
                                                                     QString::fromLatin1(name));
        ASSERT_TRUE(bubble);
        EXPECT_TRUE(bubble->isVisible());
        // Wider than the padding alone, and within the list.
        EXPECT_GT(bubble->width(), 60);
        EXPECT_LE(bubble->width(), 420 - 48 - 48);
        EXPECT_GT(bubble->height(), 20);
    }
    grab(QStringLiteral("opened-on-answer"));
}

TEST_F(AnswerPanelWindowTest, PanelAndBadgeFollowTheStoredAppearance) {
    presenter().model().showAnswer(QStringLiteral("Frage"), QStringLiteral("Antwort"), false);
    presenter().show();
    settleWindow();
    AssistantCursorPresenter& badge = app->assistant().cursor();
    LevelMeter meter;
    meter.set(0.6f);
    ASSERT_TRUE(badge.showAtScreenBottom(AssistantCursorState::listening, &meter));
    scheduler().settle();
    QQuickWindow* badgeWindow = app->badgeWindow()->window();
    ASSERT_TRUE(badgeWindow);
    for (const char* mode : {"light", "dark", "system"}) {
        SCOPED_TRACE(mode);
        app->userDefaults().setString(QStringLiteral("appearanceMode"), QString::fromLatin1(mode));
        scheduler().settle();
        QCoreApplication::processEvents();
        // The offscreen desktop answers no preference: "system" shows light.
        const bool dark = QByteArray(mode) == "dark";
        EXPECT_EQ(ZVEnv::of(host().window())->dark(), dark);
        EXPECT_EQ(ZVEnv::of(badgeWindow)->dark(), dark);
        if (QByteArray(mode) != "system") {
            settleWindow();
            grab(QStringLiteral("answer-%1").arg(QLatin1String(mode)));
            grab(QStringLiteral("badge-listening-%1").arg(QLatin1String(mode)), badgeWindow);
        }
    }
    badge.hide(false);
}

TEST_F(AnswerPanelWindowTest, BadgeShowsItsStatesWithLevelBarsWhileListening) {
    AssistantCursorPresenter& badge = app->assistant().cursor();
    LevelMeter meter;
    meter.set(0.8f);
    ASSERT_TRUE(badge.showAtScreenBottom(AssistantCursorState::listening, &meter));
    scheduler().settle();
    QQuickWindow* w = app->badgeWindow()->window();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    auto* bars = w->findChild<LevelBars*>(QStringLiteral("AssistantBadgeBars"));
    ASSERT_TRUE(bars);
    EXPECT_TRUE(bars->property("shown").toBool());
    // The row redraws on its own while the badge listens, reading the dictation's level.
    QCoreApplication::processEvents();
    const quint64 before = bars->frames();
    scheduler().advance(LevelBarRules::kFrameInterval * 3);
    EXPECT_GE(bars->frames(), before + 3);
    double tallest = 0;
    for (qreal h : bars->barHeights())
        tallest = std::max(tallest, double(h));
    EXPECT_GT(tallest, 6);
    QCoreApplication::processEvents();
    grab(QStringLiteral("badge-listening"), w);

    badge.setState(AssistantCursorState::thinking);
    scheduler().settle();
    EXPECT_FALSE(bars->property("shown").toBool());
    grab(QStringLiteral("badge-thinking"), w);
    badge.showOutcome(AssistantCursorState::inserted, std::nullopt);
    scheduler().settle();
    grab(QStringLiteral("badge-inserted"), w);

    // The animated hide lets the meter go once the badge has faded out.
    scheduler().advance(AssistantCursorPresenter::kOutcomeShown + AssistantCursorPresenter::kFadeOut);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(app->badgeWindow()->levelSource()->meter(), nullptr);

    // Listening without a meter: no bars.
    ASSERT_TRUE(badge.showAtScreenBottom(AssistantCursorState::listening, nullptr));
    scheduler().settle();
    EXPECT_FALSE(bars->property("shown").toBool());
    badge.hide(false);
}

} // namespace zv::test
