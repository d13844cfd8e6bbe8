// The dictionary as the application object joins it: it follows the signed-in session against the
// service's dictionary route, a dictation takes its manual words and rules, the history's
// recorded dictations reach its learning, and a learnt batch becomes a notice whose undo takes it
// back.

#include "app/Application.h"
#include "controller/DictationPipeline.h"
#include "devservice/DictionaryRoutes.h"
#include "foundation/MainQueue.h"
#include "history/HistoryStore.h"
#include "models/Notification.h"
#include "networking/AccountTypes.h"
#include "stores/DictionaryStore.h"
#include "stores/SessionStore.h"
#include "support/ControllerSeamFakes.h"
#include "support/DictionaryStoreProbe.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace zv::test {

TEST(ApplicationDictionary, FollowsTheSessionAndJoinsTheDictation) {
    ServiceFixture server;
    server.service().dictionaries().change(
        QStringLiteral("tok-A"),
        {{QStringLiteral("dictionary"),
          QJsonArray{QJsonObject{{QStringLiteral("word"), QStringLiteral("Pankreas")},
                                 {QStringLiteral("source"), QStringLiteral("manual")},
                                 {QStringLiteral("corrections"), QJsonArray()}}}},
         {QStringLiteral("word_replacements"),
          QJsonArray{QJsonObject{{QStringLiteral("original"), QStringLiteral("zb")},
                                 {QStringLiteral("replacement"), QStringLiteral("z. B.")},
                                 {QStringLiteral("enabled"), true}},
                     QJsonObject{{QStringLiteral("original"), QStringLiteral("aus")},
                                 {QStringLiteral("replacement"), QStringLiteral("ausgeschaltet.")},
                                 {QStringLiteral("enabled"), false}}}}});
    Application::Options options;
    options.service = ServiceConfig::fromSetting(server.baseURL());
    options.platform = PlatformResolver::all(PlatformChoice::Sim);
    // The notices are seen where they leave the controller; its other seams stay the application's.
    std::vector<NotificationEvent> notices;
    FakeNotice noticeSeam;
    noticeSeam.on.postNotice = [&notices](const NotificationEvent& n) { notices.push_back(n); };
    options.notices = &noticeSeam;
    auto app = std::make_unique<Application>(std::move(options));
    scheduler().settle();
    DictionaryStore& dictionary = app->dictionary();
    DictationPipeline& controller = app->dictationPipeline();

    const auto reply = decodeAuthResponse(
        R"({"token":"tok-A","user":{"id":7,"organisation_id":1,"email":"a@b.c","display_name":"A","role":"member"}})");
    ASSERT_TRUE(reply);
    app->session().persistSession(*reply);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return test::DictionaryStoreProbe::hydratedOwner(dictionary) == 7 && !dictionary.isLoading();
    }));

    const std::optional<DictationConfig::Inputs> taken = controller.seams().frontApp.dictationInputs();
    ASSERT_TRUE(taken);
    const DictationConfig::Inputs& inputs = *taken;
    EXPECT_EQ(inputs.manualWords, QStringList{QStringLiteral("Pankreas")});
    ASSERT_EQ(inputs.replacementRules.size(), 2u);
    EXPECT_FALSE(inputs.replacementRules[1].enabled);
    EXPECT_EQ(controller.seams().dictionary.enabledReplacements(), QStringList{QStringLiteral("z. B.")});
    EXPECT_EQ(controller.seams().dictionary.periodAbbreviationRules(), QStringList{QStringLiteral("z. B.")});

    // A correction after a dictation is checked by the service, learnt, and offered for undo.
    dictionary.submitCorrections(
        QStringLiteral("ich habe das gemacht"), QStringLiteral("ich habe dass gemacht"), QStringLiteral("de"),
        {{QStringLiteral("c1"), QStringLiteral("das"), QStringLiteral("dass"), std::nullopt, false}},
        QStringLiteral("D1"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !notices.empty(); }));
    const NotificationEvent& notice = notices.back();
    EXPECT_EQ(notice.rootCause, NotificationRootCause::dictionaryLearned);
    EXPECT_EQ(notice.title, QStringLiteral("Wörterbuch ergänzt"));
    EXPECT_EQ(notice.payload, NotificationPayload(NotificationBodyText{QStringLiteral("dass")}));
    EXPECT_EQ(notice.persistence, NotificationPersistence(NotificationAutoDismiss{8.0}));
    ASSERT_EQ(notice.actions.size(), 1u);
    EXPECT_EQ(notice.actions[0].label, QStringLiteral("Rückgängig"));
    EXPECT_FALSE(dictionary.correctionsOfWord(QStringLiteral("dass")).isEmpty());
    bool undone = false;
    notice.actions[0].perform([&undone](bool) { undone = true; });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return undone; }));
    EXPECT_TRUE(dictionary.correctionsOfWord(QStringLiteral("dass")).isEmpty());

    // Every dictation the history records reaches the learning: the pairs it applied are known.
    Q_EMIT app->history().recorded(QStringLiteral("das ist gut"), QStringLiteral("dass ist gut"),
                                   QStringLiteral("D2"));
    EXPECT_TRUE(test::DictionaryStoreProbe::appliedPairs(dictionary).contains(QStringLiteral("D2")));

    // Switching dictation off takes the learning state back.
    controller.seams().dictionary.resetLearning();
    EXPECT_TRUE(test::DictionaryStoreProbe::appliedPairs(dictionary).isEmpty());
    app->stop();
    scheduler().settle();
}

} // namespace zv::test
