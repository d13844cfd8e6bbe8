// What the main window lays over its content: which message wins, when it waits (window not
// ready, not yet refreshed this visit, a confirmation, a modal, the version block), dismissals per
// visit, requested module setups and welcomes, cards that end while shown, and what closing
// reports to the account-message store. Real stores; the service answers through fakes.

#include "views/AccountMessagePresenter.h"

#include "foundation/UserDefaults.h"
#include "networking/AppCompatibilityGate.h"
#include "services/AnnouncementService.h"
#include "stores/AccountMessageStore.h"
#include "stores/AppRouter.h"
#include "stores/ConfirmCenter.h"
#include "support/FixedAnnouncementSettings.h"
#include "support/LinkFakes.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AccountMessagePresenterTest {

const QString kM0 = QStringLiteral("00000000000000000000000000000000");
const QString kM1 = QStringLiteral("11111111111111111111111111111111");

QJsonObject card(const QString& id, const QString& type = QStringLiteral("info"),
                 const QString& endsAt = {}) {
    QJsonObject json = announcementCardJson(id);
    json.insert(QStringLiteral("type"), type);
    if (!endsAt.isEmpty())
        json.insert(QStringLiteral("ends_at"), endsAt);
    return json;
}

AccountMessage message(const QString& id, const QJsonObject& content) {
    const auto parsed =
        AccountMessage::fromJson(QJsonObject{{QStringLiteral("id"), id},
                                             {QStringLiteral("kind"), QStringLiteral("announcement_preview")},
                                             {QStringLiteral("content"), content}});
    EXPECT_TRUE(parsed && parsed->isValid());
    return parsed.value_or(AccountMessage{});
}

struct MessagePresenter : ::testing::Test, AccountMessageRoutes {
    UserDefaults defaults{makeTempDir() + QStringLiteral("/d.plist")};
    AppRouter router;
    ConfirmCenter confirm;
    AppCompatibilityGate gate;
    std::unique_ptr<AnnouncementService> announcements;
    std::unique_ptr<AccountMessageStore> messages;
    std::unique_ptr<AccountMessagePresenter> presenter;
    // The service's answer to a fetch of the account's messages; held back while `holdFetch`.
    AccountMessagesResponse response;
    bool holdFetch = false;
    std::vector<Completion<AccountMessagesResponse>> heldFetches;
    QStringList acknowledged;
    RecordingOpener opener;
    RecordingSetupHost setupHost;
    QStringList& setups = setupHost.shown;
    int& hides = setupHost.hides;
    // The way out of the card shown last, as the module setup presenter reports it.
    void closeSetup() { presenter->moduleSetupClosed(); }

    void SetUp() override {
        // Both modules' welcomes were seen, unless a test says otherwise.
        defaults.setBool(QStringLiteral("welcomeShown.medical"), true);
        defaults.setBool(QStringLiteral("welcomeShown.legal"), true);
    }

    void TearDown() override {
        presenter.reset();
        messages.reset();
        announcements.reset();
    }

    // The service's message routes.
    void fetchMessages(const QString&, Completion<AccountMessagesResponse> done) override {
        if (holdFetch)
            heldFetches.push_back(std::move(done));
        else
            done(response);
    }
    void acknowledgeMessage(const QString& key, const QString&, Completion<void> done) override {
        acknowledged.push_back(key);
        // The service no longer lists an acknowledged message.
        std::erase_if(response.messages, [&](const AccountMessage& m) { return m.id == key; });
        done({});
    }

    void make(const QJsonArray& cards = {}) {
        defaults.set(
            AnnouncementService::kCachedPayloadKey,
            QJsonDocument(QJsonObject{{QStringLiteral("cards"), cards}}).toJson(QJsonDocument::Compact));
        announcements = std::make_unique<AnnouncementService>(defaults, AnnouncementService::Config{},
                                                              test::plainAnnouncementSettings());
        announcements->start();
        messages = std::make_unique<AccountMessageStore>(defaults, *this);
        messages->applySession(7, QStringLiteral("tok"));
        scheduler().settle();
        AccountMessagePresenter::Inputs in;
        in.messages = messages.get();
        in.announcements = announcements.get();
        in.router = &router;
        in.confirm = &confirm;
        in.gate = &gate;
        in.defaults = &defaults;
        in.appVersion = QStringLiteral("1.0.0");
        presenter = std::make_unique<AccountMessagePresenter>(std::move(in), opener, setupHost);
        scheduler().settle();
    }

    void visit() {
        presenter->setWindowReady(false);
        scheduler().settle();
        presenter->setWindowReady(true);
        scheduler().settle();
    }

    QString shown() const {
        const auto visible = presenter->visibleMessage();
        return visible ? visible->id : QString();
    }
};

} // namespace detail_AccountMessagePresenterTest

using detail_AccountMessagePresenterTest::MessagePresenter;

TEST_F(MessagePresenter, CriticalFirstThenARequestedSetupDespiteTheDismissalThenTheMessageNextVisit) {
    using namespace detail_AccountMessagePresenterTest;
    response.messages = {message(kM1, card(QStringLiteral("m1card")))};
    make({card(QStringLiteral("i1")), card(QStringLiteral("c1"), QStringLiteral("critical"))});
    // Nothing while the window is not ready.
    EXPECT_EQ(shown(), QString());

    presenter->setWindowReady(true);
    scheduler().settle();
    EXPECT_EQ(shown(), QStringLiteral("announcement:c1"));
    EXPECT_TRUE(presenter->showsCard());
    ASSERT_NE(presenter->card(), nullptr);

    // A setup asked for meanwhile waits behind the critical card, then comes even though the
    // user dismissed something in this visit.
    router.requestModuleSetup(QStringLiteral("medical"), false);
    scheduler().settle();
    EXPECT_EQ(shown(), QStringLiteral("announcement:c1"));
    presenter->dismissPresented(*presenter->visibleMessage());
    scheduler().settle();
    EXPECT_TRUE(messages->dismissedAnnouncements().contains(QStringLiteral("c1")));
    EXPECT_EQ(shown(), QStringLiteral("module:medical:setup"));
    EXPECT_EQ(setups, QStringList{QStringLiteral("medical:setup")});
    EXPECT_TRUE(presenter->showsModuleSetup());

    // An open setup card stays while a confirmation is up.
    ConfirmRequest request;
    request.title = QStringLiteral("Frage");
    confirm.raise(request);
    scheduler().settle();
    EXPECT_EQ(shown(), QStringLiteral("module:medical:setup"));
    confirm.dismiss(confirm.request()->id);

    ASSERT_TRUE(setupHost.up);
    closeSetup();
    scheduler().settle();
    EXPECT_TRUE(defaults.boolValue(QStringLiteral("welcomeShown.medical")).value_or(false));
    EXPECT_FALSE(router.moduleSetupRequest());
    EXPECT_GE(hides, 1);
    // Dismissed in this visit: the account message waits for the next.
    EXPECT_EQ(shown(), QString());

    visit();
    EXPECT_EQ(shown(), kM1);
    presenter->dismissPresented(*presenter->visibleMessage());
    scheduler().settle();
    EXPECT_TRUE(acknowledged.contains(kM1));
    EXPECT_EQ(shown(), QString());

    // The next visit: the remaining announcement.
    visit();
    EXPECT_EQ(shown(), QStringLiteral("announcement:i1"));
}

TEST_F(MessagePresenter, WaitsForTheRefreshAndForEveryGate) {
    using namespace detail_AccountMessagePresenterTest;
    holdFetch = true;
    make({card(QStringLiteral("i1"))});
    presenter->setWindowReady(true);
    scheduler().settle();
    // Not before the account's messages have been fetched afresh for this visit.
    EXPECT_EQ(shown(), QString());
    ASSERT_FALSE(heldFetches.empty());
    for (auto& done : heldFetches)
        done(response);
    heldFetches.clear();
    scheduler().settle();
    EXPECT_EQ(shown(), QStringLiteral("announcement:i1"));

    // A confirmation, a modal of the window and the version block each take it down; it comes
    // back when they are gone, nothing having been dismissed.
    ConfirmRequest request;
    request.title = QStringLiteral("Frage");
    confirm.raise(request);
    scheduler().settle();
    EXPECT_EQ(shown(), QString());
    confirm.dismiss(confirm.request()->id);
    scheduler().settle();
    EXPECT_EQ(shown(), QStringLiteral("announcement:i1"));

    presenter->setHasAccountModal(true);
    scheduler().settle();
    EXPECT_EQ(shown(), QString());
    presenter->setHasAccountModal(false);
    scheduler().settle();
    EXPECT_EQ(shown(), QStringLiteral("announcement:i1"));

    // Leaving the window ends the visit; back again, the fetch comes first.
    presenter->setWindowReady(false);
    scheduler().settle();
    EXPECT_EQ(shown(), QString());
    presenter->setWindowReady(true);
    scheduler().settle();
    EXPECT_EQ(shown(), QString());
}

TEST_F(MessagePresenter, ACardDisappearsWhenItEnds) {
    using namespace detail_AccountMessagePresenterTest;
    // The tests' wall clock starts at 2026-01-01T00:00Z.
    make({card(QStringLiteral("e1"), QStringLiteral("info"), QStringLiteral("2026-01-01T01:00:00Z"))});
    presenter->setWindowReady(true);
    scheduler().settle();
    EXPECT_EQ(shown(), QStringLiteral("announcement:e1"));
    scheduler().advance(std::chrono::minutes(59));
    EXPECT_EQ(shown(), QStringLiteral("announcement:e1"));
    scheduler().advance(std::chrono::minutes(1));
    EXPECT_EQ(shown(), QString());
}

TEST_F(MessagePresenter, EachModuleWelcomesOnceInCatalogueOrder) {
    using namespace detail_AccountMessagePresenterTest;
    defaults.remove(QStringLiteral("welcomeShown.medical"));
    defaults.remove(QStringLiteral("welcomeShown.legal"));
    make();
    presenter->setWindowReady(true);
    scheduler().settle();
    EXPECT_EQ(shown(), QStringLiteral("module:medical:welcome"));
    EXPECT_EQ(setups, QStringList{QStringLiteral("medical:welcome")});
    closeSetup();
    scheduler().settle();
    // The next welcome waits for the next visit.
    EXPECT_EQ(shown(), QString());
    visit();
    EXPECT_EQ(shown(), QStringLiteral("module:legal:welcome"));
    closeSetup();
    visit();
    EXPECT_EQ(shown(), QString());
}

// A message that would come up while a button is held over the window (the click that brings the
// window back) waits for the release: the click goes to what it was meant for.
TEST_F(MessagePresenter, AMessageWaitsForAHeldButtonToBeReleased) {
    using namespace detail_AccountMessagePresenterTest;
    defaults.remove(QStringLiteral("welcomeShown.legal"));
    make();
    QWindow window;
    window.resize(200, 200);
    window.show();
    // The button goes down and up through the window system as a person's would (QTest's own
    // helpers take this program for a widgets application, which it is not).
    const auto button = [&window](bool down, int at) {
        const QPointF pos(50, 50);
        qt_handleMouseEvent(&window, pos, window.mapToGlobal(pos), down ? Qt::LeftButton : Qt::NoButton,
                            Qt::LeftButton, down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                            Qt::NoModifier, at);
        QCoreApplication::processEvents();
    };
    button(true, 1000);
    ASSERT_NE(QGuiApplication::mouseButtons(), Qt::NoButton);
    presenter->setWindowReady(true);
    scheduler().settle();
    scheduler().advance(std::chrono::seconds(2));
    EXPECT_EQ(shown(), QString());
    button(false, 2000);
    scheduler().advance(AccountMessagePresenter::kInsertionPoll);
    EXPECT_EQ(shown(), QStringLiteral("module:legal:welcome"));
}

TEST_F(MessagePresenter, AnIneligibleMessageDoesNotHoldBackTheNextOne) {
    using namespace detail_AccountMessagePresenterTest;
    // The first message's card ended before now; the second is shown.
    response.messages = {message(kM0, card(QStringLiteral("old"), QStringLiteral("info"),
                                           QStringLiteral("2025-06-01T00:00:00Z"))),
                         message(kM1, card(QStringLiteral("new")))};
    make();
    ASSERT_FALSE(response.messages[0].content.isEligible(scheduler().wallNow(), QStringLiteral("1.0.0")));
    presenter->setWindowReady(true);
    scheduler().settle();
    ASSERT_TRUE(messages->pending());
    EXPECT_EQ(messages->pending()->id, kM1);
    EXPECT_EQ(shown(), kM1);
}

} // namespace zv::test
