// The text-module library as the application object joins it: after sign-in it is fetched from
// the service's text-module route, the dictation's seam sees it ready and names its modules, an
// edit reaches the service after the quiet time, and a dictation start ends module starts in
// progress.

#include "app/Application.h"
#include "controller/DictationPipeline.h"
#include "devservice/TextModuleRoutes.h"
#include "fields/Interruption.h"
#include "networking/AccountTypes.h"
#include "paste/TextModuleStarter.h"
#include "stores/SessionStore.h"
#include "stores/TextModuleStore.h"
#include "support/DeliveryGuardFake.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TextModuleStoreProbe.h"

#include <gtest/gtest.h>

namespace zv::test {

TEST(ApplicationTextModules, FollowTheSessionAndReachTheService) {
    ServiceFixture server;
    const QString token = QStringLiteral("tok-A");
    const QUuid brief = QUuid::createUuid();
    server.service().textModules().change(token, brief.toString(QUuid::WithoutBraces),
                                          {{QStringLiteral("title"), QStringLiteral("Arztbrief")},
                                           {QStringLiteral("body_source"), QStringLiteral("Sehr geehrte")}});
    Application::Options options;
    options.service = ServiceConfig::fromSetting(server.baseURL());
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    auto app = std::make_unique<Application>(std::move(options));
    scheduler().settle();
    TextModuleStore& store = app->textModules();
    DictationPipeline& controller = app->dictationPipeline();
    EXPECT_FALSE(controller.seams().textModules.ready());

    const auto reply = decodeAuthResponse(
        R"({"token":"tok-A","user":{"id":7,"organisation_id":1,"email":"a@b.c","display_name":"A","role":"member"}})");
    ASSERT_TRUE(reply);
    app->session().persistSession(*reply);
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return store.isLoaded() && !test::TextModuleStoreProbe::isRefreshing(store); }));
    ASSERT_EQ(store.modules().size(), 1);
    EXPECT_TRUE(controller.seams().textModules.ready());
    const auto inputs = controller.seams().frontApp.dictationInputs();
    ASSERT_TRUE(inputs);
    ASSERT_TRUE(inputs->textModuleNames);
    EXPECT_TRUE(inputs->textModuleNames->contains(QStringLiteral("Arztbrief")));

    // The seam's new generation ends the module starter's starts in progress.
    const std::int64_t generation = app->textModuleStarter().generation();
    controller.seams().textModules.advanceGeneration();
    EXPECT_EQ(app->textModuleStarter().generation(), generation + 1);
    EXPECT_FALSE(app->textModuleStarter().openGeneration());

    // An edit is in the file at once and on the service after the quiet time.
    const TextModule created =
        TextModuleStore::newModule(QStringLiteral("Befund"), {}, QStringLiteral("Befund:"), true);
    ASSERT_EQ(store.validateEdit(created, true), std::nullopt);
    ASSERT_TRUE(store.stageUpsert(created, 0));
    scheduler().advance(TextModuleStore::kDebounce);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return test::TextModuleStoreProbe::pending(store).empty() &&
               !test::TextModuleStoreProbe::isSyncing(store);
    }));
    EXPECT_TRUE(server.service().textModules().module(token, created.id.toString(QUuid::WithoutBraces)));

    app->stop();
    scheduler().settle();
}

// A spoken module goes into the field when nothing was typed or clicked since the command: the
// starter reads the same input counters that were taken when the command was recognised.
TEST(ApplicationTextModules, AStartReadsTheUsersInputCounters) {
    Application::Options options;
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    auto app = std::make_unique<Application>(std::move(options));
    scheduler().settle();
    UserInputObserver* observer = UserInputObserver::shared();
    ASSERT_TRUE(observer);
    observer->noteTap(true);
    TextModuleStarter& starter = app->textModuleStarter();
    std::vector<TextModuleStarter::Outcome> outcomes;
    QObject::connect(&starter, &TextModuleStarter::finished,
                     [&](const TextModule&, const TextModuleStarter::Outcome& o) { outcomes.push_back(o); });
    // A dictation that pastes at once and shows no cards.
    struct Pasting final : TextModuleDelivery {
        std::vector<QString> inserted;
        bool deliveryPending() override { return false; }
        TextInserter::Outcome insert(const QString& text, const TargetApplication&, std::function<bool()>,
                                     std::function<void()>) override {
            inserted.push_back(text);
            return TextInserter::Outcome::pasted;
        }
        void presentCard(const QString&, const QString&, const std::optional<QString>&,
                         const std::optional<QUuid>&) override {}
    };
    const auto pasting = std::make_shared<Pasting>();
    starter.setDelivery(pasting);
    std::vector<QString>& inserted = pasting->inserted;
    auto request = [&] {
        TextModuleStarter::Request r;
        r.module.title = QStringLiteral("Abschluss");
        r.module.bodySource = QStringLiteral("Mit freundlichen Grüßen");
        r.target = TextModuleStarter::StartField{TargetApplication{}, test::fixedGuard(true)};
        const UserInputObserver::Snapshot now = observer->snapshot();
        r.inputBaseline = {now.keys, now.clicks, now.generation, now.observing};
        r.stillValid = test::fixedGuard(true);
        return r;
    };

    starter.start(request());
    scheduler().settle();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], TextModuleStarter::Outcome(TextModuleStarter::Inserted{}));
    EXPECT_EQ(inserted, std::vector<QString>{QStringLiteral("Mit freundlichen Grüßen")});

    // A key typed after the command keeps the module out of the field.
    starter.start(request());
    observer->noteKeyDown();
    scheduler().settle();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1], TextModuleStarter::Outcome(TextModuleStarter::Card{
                               QStringLiteral("Die Stelle im Text hat sich geändert.")}));
    EXPECT_EQ(inserted.size(), 1u);

    app->stop();
    scheduler().settle();
}

} // namespace zv::test
