#pragma once
// The assistant on a simulated desktop (a mail application in front, pid 100, with a text field
// holding "Hello"), the simulated pasteboard and key events, and the development service over
// real HTTP for its language-model requests.

#include "assistant/AssistantSessionController.h"
#include "assistant/SelectionCapture.h"
#include "devservice/DictationRoutes.h"
#include "fields/FieldTextAccessor.h"
#include "networking/APIClient.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/keyboardlayout/sim/SimKeyboardLayout.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "support/OwnPanelFocusFake.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv::test {

inline QByteArray llmAnswer(const QString& text, const std::optional<QString>& hint = std::nullopt) {
    QJsonObject o{{QStringLiteral("success"), true}, {QStringLiteral("text"), text}};
    if (hint)
        o.insert(QStringLiteral("fach_hint"), *hint);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

inline QByteArray llmError(const QString& code) {
    return QJsonDocument(QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), code}})
        .toJson(QJsonDocument::Compact);
}

class AssistantFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dev::installDictationRoutes(server.service());
        desktop = std::make_shared<sim::SimDesktop>(1);
        fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        window = desktop->addWindow(100, QStringLiteral("Inbox"));
        field = desktop->addTextField(window, QStringLiteral("Hello"));
        desktop->focus(field);
        board->externalWrite(QStringLiteral("Benutzer"));
        selection = std::make_unique<SelectionCapture>(*fx, board, sync);
        client = std::make_unique<APIClient>(server.routerURL());
        assistant = std::make_unique<AssistantSessionController>(*client, *fx, *selection, ownPanels);
        assistant->setDictation(std::make_shared<Dictation>(*this));
        QObject::connect(assistant.get(), &AssistantSessionController::panelClosed,
                         [this] { ++panelClosed; });
        QObject::connect(assistant.get(), &AssistantSessionController::cursorPlaceLost,
                         [this] { ++placeLost; });
        assistant->cursor().setScreens(&screens);
    }
    void TearDown() override {
        scheduler().advance(std::chrono::seconds(5));
        assistant.reset();
        selection.reset();
        fx.reset();
    }

    using Outcome = AssistantSessionController::Outcome;
    struct Reported {
        APIError error;
        QString message;
        std::optional<QString> token;
    };
    // The dictation beside the assistant, answered from the fixture's fields.
    struct Dictation final : AssistantDictation {
        explicit Dictation(AssistantFixture& f) : f(f) {}
        AssistantFixture& f;
        void markAssisting() override {}
        void reportError(const APIError& e, const QString& message,
                         const std::optional<QString>& t) override {
            f.reported.push_back({e, message, t});
        }
        std::optional<QString> token() const override { return f.token; }
        bool postsNotices() const override { return f.noticesReach; }
        void notify(const NotificationEvent& e) override { f.notices.push_back(e); }
        std::optional<QUuid> currentDictationID() const override { return std::nullopt; }
        bool fieldContextAllowed() const override { return f.fieldContextAllowed; }
    };

    // Asks about the selection and pumps until the outcome arrives.
    Outcome ask(const QString& question, const std::optional<QString>& fach = std::nullopt,
                std::shared_ptr<AssistantCursorRequest> request = nullptr) {
        auto box = std::make_shared<std::optional<Outcome>>();
        assistant->askAboutSelection(question, *token, fach, std::move(request),
                                     [box](Outcome o) { *box = std::move(o); });
        return pumpOutcome(box);
    }
    Outcome followUp(const QString& question, const std::optional<QString>& fach = std::nullopt) {
        auto box = std::make_shared<std::optional<Outcome>>();
        assistant->askFollowUp(question, *token, fach, nullptr, [box](Outcome o) { *box = std::move(o); });
        return pumpOutcome(box);
    }
    static Outcome pumpOutcome(const std::shared_ptr<std::optional<Outcome>>& box) {
        scheduler().pumpUntil([box] { return box->has_value(); });
        EXPECT_TRUE(box->has_value()) << "no outcome";
        return box->value_or(Outcome(ProcessOutcome::Empty{}));
    }
    // Pumps until `done` holds (a panel request has come back).
    static void pumpUntil(const std::function<bool()>& done) { EXPECT_TRUE(scheduler().pumpUntil(done)); }
    QJsonObject lastBody() { return QJsonDocument::fromJson(server.lastRequest().body).object(); }
    int keyEventsPosted() const { return int(events->posted().size()); }

    ServiceFixture server;
    std::shared_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<FieldTextAccessor> fx;
    sim::SimDesktop::Id window = 0, field = 0;
    std::shared_ptr<sim::SimKeyEvents> events = std::make_shared<sim::SimKeyEvents>();
    std::shared_ptr<sim::SimPasteboard> board = std::make_shared<sim::SimPasteboard>();
    std::shared_ptr<KeySynth> keys =
        std::make_shared<KeySynth>(events, std::make_shared<sim::SimKeyboardLayout>());
    std::shared_ptr<PasteboardSync> sync = std::make_shared<PasteboardSync>(keys);
    std::unique_ptr<SelectionCapture> selection;
    std::unique_ptr<APIClient> client;
    // None of the app's own panels holds the keyboard.
    OwnPanelFocusFake ownPanels;
    // One screen of 1440 × 900; where the mouse is is not known.
    struct Screens final : AssistantScreens {
        std::vector<AssistantCursorRules::Screen> screens() const override {
            return {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}};
        }
        std::optional<QRectF> screenUnderMouse() const override { return std::nullopt; }
    } screens;
    std::unique_ptr<AssistantSessionController> assistant;
    std::optional<QString> token = QStringLiteral("tok-1");
    bool fieldContextAllowed = true;
    // False: no notice reporter, so failures go to the dictation's error report.
    bool noticesReach = true;
    std::vector<NotificationEvent> notices;
    std::vector<Reported> reported;
    int panelClosed = 0;
    int placeLost = 0;
};

} // namespace zv::test
