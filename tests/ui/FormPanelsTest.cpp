// The quick dictionary and the feedback form as the application builds them: on the real
// dictionary store and API client against the development service, with the session's token.

#include "views/forms/FormPanels.h"
#include "app/Application.h"
#include "components/Appearance.h"
#include "components/SchwebePanel.h"
#include "components/ScreenGeometry.h"
#include "controller/DictationPipeline.h"
#include "devservice/DictionaryRoutes.h"
#include "foundation/UserDefaults.h"
#include "networking/AccountTypes.h"
#include "stores/DictionaryStore.h"
#include "stores/SessionStore.h"
#include "support/DictionaryStoreProbe.h"
#include "support/FrontSelectionFakes.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/WindowClick.h"
#include "views/forms/FeedbackPresenter.h"
#include "views/forms/FormPanel.h"
#include "views/forms/QuickDictionaryModel.h"
#include "views/forms/QuickDictionaryPresenter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_FormPanelsTest {

QByteArray signIn(const QString& token) {
    return QStringLiteral(R"({"token":"%1","user":{"id":7,"organisation_id":1,"email":"a@b.c",)"
                          R"("display_name":"A","role":"member"}})")
        .arg(token)
        .toUtf8();
}

// With ZV_FORM_GRABS set, the panel's picture goes there (light and dark, for a look at it).
void grab(QQuickWindow* window, const QString& name) {
    const QString folder = qEnvironmentVariable("ZV_FORM_GRABS");
    if (folder.isEmpty() || !window)
        return;
    QDir().mkpath(folder);
    window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace detail_FormPanelsTest

class FormPanels : public ::testing::Test {
protected:
    void SetUp() override {
        server.service().dictionaries().change(
            QStringLiteral("tok-A"),
            {{QStringLiteral("dictionary"),
              QJsonArray{QJsonObject{{QStringLiteral("word"), QStringLiteral("Pankreas")},
                                     {QStringLiteral("source"), QStringLiteral("manual")},
                                     {QStringLiteral("corrections"), QJsonArray()}}}}});
        Application::Options options;
        options.service = ServiceConfig::fromSetting(server.baseURL());
        options.platform = PlatformResolver::all(PlatformChoice::Sim);
        app = std::make_unique<Application>(std::move(options));
        scheduler().settle();
        ASSERT_TRUE(app->forms());
        signInAs(QStringLiteral("tok-A"));
        ASSERT_TRUE(scheduler().pumpUntil([&] {
            return test::DictionaryStoreProbe::hydratedOwner(app->dictionary()) == 7 &&
                   !app->dictionary().isLoading();
        }));
    }

    void signInAs(const QString& token) {
        const auto reply = decodeAuthResponse(detail_FormPanelsTest::signIn(token));
        ASSERT_TRUE(reply);
        app->session().persistSession(*reply);
        ASSERT_TRUE(scheduler().pumpUntil(
            [&] { return app->session().session() && app->session().session()->token == token; }));
    }

    FormPanelSeam& forms() { return app->dictationPipeline().seams().forms; }
    QuickDictionaryPresenter& quick() { return app->forms()->quickDictionary(); }
    FeedbackPresenter& feedback() { return app->forms()->feedback(); }

    // Opens the quick dictionary, types `text` and commits it.
    QuickDictionaryModel& submit(const QString& text) {
        forms().showQuickDictionary();
        // The selection is read first (the copy fallback answers within its polls).
        scheduler().advance(std::chrono::milliseconds(500));
        QuickDictionaryModel* model = quick().model();
        EXPECT_TRUE(model);
        model->setDraft(text);
        model->commit();
        return *model;
    }

    QStringList serviceWords() {
        QStringList words;
        const QJsonArray list = server.service()
                                    .dictionaries()
                                    .document(QStringLiteral("tok-A"))
                                    .value(QStringLiteral("dictionary"))
                                    .toArray();
        for (const QJsonValue& w : list)
            words << w.toObject().value(QStringLiteral("word")).toString();
        return words;
    }

    ServiceFixture server;
    std::unique_ptr<Application> app;
};

TEST(FormPanelGeometry, CentresAboveTheMiddleOfTheVisibleArea) {
    // A 1440 × 875 visible area above a 25 pt dock; the 468 × 236 form.
    EXPECT_EQ(formPanelOrigin(QRectF(0, 25, 1440, 875), QSizeF(468, 236)), QPointF(486, 449.5));
    EXPECT_EQ(formPanelOrigin(QRectF(1440, 0, 1000, 500), QSizeF(400, 100)), QPointF(1740, 260));

    // A form opens on the display under the pointer (else the main one), as every floating panel
    // chooses it; its window goes where the rule puts it, in the windows' own coordinates.
    struct Screens final : ScreenSource {
        ScreenLayout layout() const override { return current; }
        double primaryTop() const override { return 0; }
        double primaryHeight() const override { return 900; }
        ScreenLayout current;
    } screens;
    screens.current.screens = {
        {QStringLiteral("main"), QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)},
        {QStringLiteral("side"), QRectF(1440, 0, 1000, 500), QRectF(1440, 0, 1000, 500)}};
    screens.current.mainIndex = 0;
    SchwebePanel panel;
    panel.resize(400, 100);
    for (const auto& [mouse, origin] : {std::pair{QPointF(1500, 100), QPointF(1740, 260)},
                                        std::pair{QPointF(5000, 5000), QPointF(520, 517.5)}}) {
        screens.current.mouse = mouse;
        placeFormPanel(panel, screens);
        EXPECT_EQ(panel.position(), QPoint(qRound(origin.x()), qRound(900 - origin.y() - 100)));
    }
}

TEST_F(FormPanels, QuickDictionaryAddsToTheStoreAndAnswersEachOutcome) {
    struct Case {
        QString input;
        QString confirmation;
        QString error;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Alpha, Beta, pankreas"), QStringLiteral("2 hinzugefügt, 1 übersprungen"), {}},
        {QStringLiteral("PANKREAS"), {}, QStringLiteral("Schon im Wörterbuch.")},
        {QStringLiteral("das hier ist ein ganzer Satz"),
         {},
         QStringLiteral("Bitte einzelne Wörter oder kurze Begriffe – keine Sätze.")},
        {QStringLiteral(" , ,,"), {}, QStringLiteral("Bitte einen Begriff eingeben.")},
        // A piece that is only a line break is no requested term.
        {QStringLiteral("Gamma,\n,Delta"), QStringLiteral("2 Begriffe hinzugefügt"), {}},
        {QStringLiteral("Epsilon"), QStringLiteral("Hinzugefügt: Epsilon"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        QuickDictionaryModel& model = submit(c.input);
        EXPECT_EQ(model.confirmation(), c.confirmation);
        EXPECT_EQ(model.error(), c.error);
        EXPECT_TRUE(forms().quickDictionaryVisible());
        if (!c.error.isEmpty()) {
            EXPECT_EQ(model.draft(), c.input) << "kept for correction";
            scheduler().advance(std::chrono::seconds(5));
            EXPECT_TRUE(forms().quickDictionaryVisible()) << "a refusal keeps the panel open";
            model.cancel();
            EXPECT_FALSE(forms().quickDictionaryVisible());
            continue;
        }
        scheduler().advance(std::chrono::milliseconds(899));
        EXPECT_TRUE(forms().quickDictionaryVisible()) << "the confirmation holds";
        scheduler().advance(std::chrono::milliseconds(1));
        EXPECT_FALSE(forms().quickDictionaryVisible());
    }
    for (const char* word : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"})
        EXPECT_TRUE(app->dictionary().manualWords().contains(QString::fromUtf8(word))) << word;
    // The store takes the new words to the service.
    scheduler().advance(std::chrono::seconds(30));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return serviceWords().contains(QStringLiteral("Epsilon")); }))
        << serviceWords().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(serviceWords().contains(QStringLiteral("Alpha")));
}

TEST_F(FormPanels, QuickDictionaryPrefillStaysOneTermUntilEdited) {
    test::FixedFrontSelection selection{QStringLiteral("a, b")};
    quick().setSelection(&selection);
    forms().showQuickDictionary();
    QuickDictionaryModel* model = quick().model();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->draft(), QStringLiteral("a, b"));
    QSignalSpy selectAll(model, &QuickDictionaryModel::selectAllRequested);
    scheduler().advance(std::chrono::milliseconds(80));
    EXPECT_EQ(selectAll.size(), 1) << "typing replaces the prefill";
    model->commit();
    EXPECT_EQ(model->confirmation(), QStringLiteral("Hinzugefügt: a, b"));
    EXPECT_TRUE(app->dictionary().manualWords().contains(QStringLiteral("a, b")));

    // A second show during the hold replaces the finishing panel: the old one leaves the screen and
    // the fresh one is not closed by the old hold.
    QPointer<SchwebePanel> old = quick().panel();
    forms().showQuickDictionary();
    ASSERT_TRUE(quick().model());
    EXPECT_NE(quick().panel(), old.data());
    EXPECT_TRUE(!old || !old->isVisible());
    EXPECT_TRUE(quick().model()->pristinePrefill());
    quick().model()->setDraft(QStringLiteral("c,d"));
    EXPECT_FALSE(quick().model()->pristinePrefill());
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_TRUE(forms().quickDictionaryVisible());

    // Shown again while open and idle: the same panel with the typed text comes forward.
    QuickDictionaryModel* current = quick().model();
    forms().showQuickDictionary();
    EXPECT_EQ(quick().model(), current);
    EXPECT_EQ(current->draft(), QStringLiteral("c,d"));
    current->commit();
    EXPECT_EQ(current->confirmation(), QStringLiteral("2 Begriffe hinzugefügt"));

    // The controller's shut-down closes it at once.
    forms().closeQuickDictionary();
    EXPECT_FALSE(forms().quickDictionaryVisible());
}

TEST_F(FormPanels, FeedbackIsSentWithTheSessionTokenAndConfirmed) {
    forms().showFeedback(FeedbackContext::Settings);
    ASSERT_TRUE(forms().feedbackVisible());
    FeedbackModel& model = feedback().model();
    model.setDraft(QStringLiteral("  \n "));
    EXPECT_FALSE(model.canSend());
    model.setDraft(QStringLiteral("  Die Umlaute fehlen.\n"));
    EXPECT_TRUE(model.canSend());
    const int before = server.count("feedback");
    model.send();
    EXPECT_EQ(model.phase(), FeedbackModel::Phase::Sending);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return model.phase() != FeedbackModel::Phase::Sending; }));
    EXPECT_EQ(model.phase(), FeedbackModel::Phase::Sent);
    ASSERT_EQ(server.count("feedback"), before + 1);
    HttpRequest request;
    for (const HttpRequest& r : server.requests())
        if (r.route() == "feedback")
            request = r;
    EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok-A"));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.value(QStringLiteral("text")).toString(), QStringLiteral("Die Umlaute fehlen."));
    EXPECT_EQ(body.value(QStringLiteral("context")).toString(), QStringLiteral("settings"));
    EXPECT_FALSE(body.value(QStringLiteral("install_id")).toString().isEmpty());
    EXPECT_TRUE(app->userDefaults().timeValue(QStringLiteral("feedbackPrompt.pausedUntil")));

    scheduler().advance(std::chrono::milliseconds(1499));
    EXPECT_TRUE(forms().feedbackVisible());
    scheduler().advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(forms().feedbackVisible());
    EXPECT_TRUE(model.draft().isEmpty()) << "a sent form opens empty";
}

TEST_F(FormPanels, FeedbackKeepsTheDraftUnlessTheSessionReallyEnded) {
    forms().showFeedback(FeedbackContext::Menu);
    FeedbackModel& model = feedback().model();
    model.setDraft(QStringLiteral("Erste Rückmeldung"));
    // A token older than the session's (the service answers 401 to it): the session stays, and so
    // do the draft and the open form, with the failure note.
    struct OlderToken final : FeedbackSending {
        FeedbackSending& session;
        explicit OlderToken(FeedbackSending& s) : session(s) {}
        std::optional<QString> sessionToken() const override { return QStringLiteral("tok-old"); }
        InstallationFacts installationFacts() const override { return session.installationFacts(); }
        void flushTelemetry(const QString& token) override { session.flushTelemetry(token); }
    };
    FeedbackSending* const sessionToken = model.sending();
    OlderToken older(*sessionToken);
    model.setSending(&older);
    server.queue("feedback", HttpReply::json(401, R"({"success":false})"));
    model.send();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return model.phase() == FeedbackModel::Phase::Editing; }));
    EXPECT_TRUE(model.failed());
    EXPECT_EQ(model.draft(), QStringLiteral("Erste Rückmeldung"));
    EXPECT_TRUE(forms().feedbackVisible());
    ASSERT_TRUE(app->session().session());
    EXPECT_EQ(app->session().session()->token, QStringLiteral("tok-A"));
    model.setSending(sessionToken);

    // Closed and opened from the prompt: the draft, its context and the failure note are still there.
    model.cancel();
    EXPECT_FALSE(forms().feedbackVisible());
    forms().showFeedback(FeedbackContext::Prompt);
    EXPECT_EQ(model.context(), FeedbackContext::Menu);
    EXPECT_TRUE(model.failed());

    // A 401 for the current token ends the session and closes the form with its draft.
    server.queue("feedback", HttpReply::json(401, R"({"success":false})"));
    model.send();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !app->session().session(); }));
    EXPECT_FALSE(forms().feedbackVisible());
    EXPECT_TRUE(model.draft().isEmpty());

    // Signed out: nothing is sent, the failure note shows at once.
    forms().showFeedback(FeedbackContext::Menu);
    model.setDraft(QStringLiteral("Noch etwas"));
    const int sent = server.count("feedback");
    model.send();
    EXPECT_TRUE(model.failed());
    EXPECT_EQ(model.phase(), FeedbackModel::Phase::Editing);
    EXPECT_TRUE(server.roundTrip());
    EXPECT_EQ(server.count("feedback"), sent);
}

TEST_F(FormPanels, FeedbackDraftKeepsFourThousandScalarsAndALateAnswerIsDropped) {
    FeedbackModel& model = feedback().model();
    const QString face = QString::fromUcs4(U"\U0001F600", 1);
    model.setDraft(face.repeated(4001));
    EXPECT_EQ(model.draft().toUcs4().size(), 4000);

    forms().showFeedback(FeedbackContext::Menu);
    server.queue("feedback",
                 HttpReply::heldUntilReleased(200, R"({"success":true})", QStringLiteral("late")));
    const int before = int(server.requests().size());
    model.send();
    ASSERT_TRUE(server.waitForRequests(before + 1));
    forms().hideFeedback(); // the disabled controller closes the form with a reset
    server.release(QStringLiteral("late"));
    EXPECT_TRUE(server.roundTrip());
    scheduler().settle();
    EXPECT_EQ(model.phase(), FeedbackModel::Phase::Editing);
    EXPECT_TRUE(model.draft().isEmpty());
    EXPECT_FALSE(model.failed());
}

// Tab leaves the feedback field for the next control and Shift-Tab comes back, as in a form: no
// tab is typed into the draft.
TEST_F(FormPanels, TabInTheFeedbackFieldMovesTheFocus) {
    forms().showFeedback(FeedbackContext::Menu);
    SchwebePanel* panel = feedback().panel();
    ASSERT_TRUE(panel);
    panel->requestActivate();
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
        if (at->objectName() == QLatin1String("TryFieldArea"))
            return at;
        for (QQuickItem* child : at->childItems())
            if (QQuickItem* found = find(child))
                return found;
        return nullptr;
    };
    QQuickItem* field = find(panel->contentItem());
    ASSERT_TRUE(field);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return field->hasActiveFocus(); }));
    sendKey(panel, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    sendKey(panel, Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t"));
    sendKey(panel, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    scheduler().settle();
    EXPECT_EQ(feedback().model().draft(), QStringLiteral("a"));
    ASSERT_TRUE(panel->activeFocusItem());
    EXPECT_FALSE(field->hasActiveFocus());
    EXPECT_EQ(panel->activeFocusItem()->objectName(), QStringLiteral("FeedbackSend"));
    sendKey(panel, Qt::Key_Backtab, Qt::ShiftModifier);
    sendKey(panel, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(field->hasActiveFocus());
    sendKey(panel, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(feedback().model().draft(), QStringLiteral("ab"));
}

TEST_F(FormPanels, PanelsInLightAndDark) {
    using detail_FormPanelsTest::grab;
    test::FixedFrontSelection selection{QStringLiteral("a, b")};
    for (const bool dark : {false, true}) {
        app->appearance().choose(int(dark ? AppearanceMode::dark : AppearanceMode::light));
        scheduler().settle();
        const QString scheme = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        quick().setSelection(&selection);
        forms().showQuickDictionary();
        ASSERT_TRUE(quick().panel());
        EXPECT_EQ(quick().panel()->width(), 468);
        grab(quick().panel(), QStringLiteral("quick-prefill") + scheme);
        const int formHeight = quick().panel()->height();
        const int top = quick().panel()->y();
        quick().model()->setDraft(QStringLiteral("Pankreas"));
        quick().model()->commit();
        EXPECT_GT(quick().panel()->height(), formHeight - 1);
        EXPECT_EQ(quick().panel()->y(), top) << "the panel keeps its top edge";
        grab(quick().panel(), QStringLiteral("quick-error") + scheme);
        quick().model()->setDraft(dark ? QStringLiteral("Theta, Iota") : QStringLiteral("Zeta, Eta"));
        quick().model()->commit();
        EXPECT_LT(quick().panel()->height(), formHeight);
        grab(quick().panel(), QStringLiteral("quick-confirmation") + scheme);
        forms().closeQuickDictionary();

        forms().showFeedback(FeedbackContext::Menu);
        ASSERT_TRUE(feedback().panel());
        EXPECT_EQ(feedback().panel()->width(), 468);
        grab(feedback().panel(), QStringLiteral("feedback-empty") + scheme);
        feedback().model().setDraft(QStringLiteral("Die Umlaute fehlen."));
        server.queue("feedback", HttpReply::json(500, R"({"success":false})"));
        feedback().model().send();
        ASSERT_TRUE(scheduler().pumpUntil([&] { return feedback().model().failed(); }));
        grab(feedback().panel(), QStringLiteral("feedback-failed") + scheme);
        feedback().model().send();
        ASSERT_TRUE(
            scheduler().pumpUntil([&] { return feedback().model().phase() == FeedbackModel::Phase::Sent; }));
        grab(feedback().panel(), QStringLiteral("feedback-sent") + scheme);
        forms().hideFeedback();
    }
}

// Where no compositing manager draws translucent windows, the form panels show only their card:
// the window is cut to its rounded surface, so neither the shadow's margin nor the corners show
// black; with one, the window stays whole.
TEST_F(FormPanels, WithoutACompositingManagerThePanelsShowOnlyTheirCard) {
    struct Reset {
        ~Reset() { SchwebePanel::setCompositingOverride(std::nullopt); }
    } reset;
    for (const bool composited : {false, true}) {
        SCOPED_TRACE(composited ? "composited" : "not composited");
        SchwebePanel::setCompositingOverride(composited);
        forms().showFeedback(FeedbackContext::Menu);
        SchwebePanel* panel = feedback().panel();
        ASSERT_TRUE(panel);
        panel->grabWindow();
        EXPECT_EQ(panel->composited(), composited);
        const QRegion mask = panel->mask();
        if (composited) {
            EXPECT_TRUE(mask.isEmpty());
        } else {
            // The card lies 24 in from the window's edges, with corners of radius 16.
            EXPECT_FALSE(mask.contains(QPoint(2, 2))) << "the shadow's margin";
            EXPECT_FALSE(mask.contains(QPoint(25, 25))) << "the card's rounded corner";
            EXPECT_FALSE(mask.contains(QPoint(panel->width() - 26, panel->height() - 26)));
            EXPECT_TRUE(mask.contains(QPoint(40, 40)));
            EXPECT_TRUE(mask.contains(QPoint(panel->width() / 2, panel->height() / 2)));
            EXPECT_TRUE(mask.contains(QPoint(panel->width() - 40, 30)));
        }
        forms().hideFeedback();
        scheduler().settle();
    }
}

} // namespace zv::test
