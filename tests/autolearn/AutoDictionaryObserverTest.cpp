// The watch of a field after a delivery, on virtual time over the simulated desktop, with the real
// dictionary store handing the corrections to the development service's learning check: reads
// after activity, the idle hand-off, the close reasons with their final read, cancelling, the
// hand-off filters, and the stored suggestions in a real defaults file.

#include "services/AutoDictionaryObserver.h"
#include "Print.h"
#include "fields/FieldTextAccessor.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "stores/DictionaryStoreFixture.h"
#include "stores/SettingsStore.h"

#include "foundation/NotificationCenter.h"

#include <QJsonArray>

namespace zv {

namespace detail_AutoDictionaryObserverTest {

using namespace std::chrono_literals;
using test::scheduler;

const QString kDelivered = QStringLiteral("Ich wohne in Neustad an der Küste");
const QString kCorrected = QStringLiteral("Ich wohne in Neustadt an der Küste");

struct Fixture : test::DictionaryStoreFixture {
    test::DictionaryDiagFile diag;
    std::shared_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<FieldTextAccessor> fields;
    std::unique_ptr<AutoDictionaryObserver> observer;
    sim::SimDesktop::Id window = 0, field = 0;
    std::unique_ptr<SettingsStore> settings;

    void SetUp() override {
        desktop = std::make_shared<sim::SimDesktop>(1);
        fields = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        window = desktop->addWindow(100, QStringLiteral("Inbox"));
        field = desktop->addTextField(window, QString());
        desktop->focus(field);
        signIn();
        makeStore();
        observer = std::make_unique<AutoDictionaryObserver>(
            AutoDictionaryObserver::Setup{.defaults = defaults, .fields = fields.get(), .ownPID = 1});
        settings = std::make_unique<SettingsStore>(*defaults);
        observer->configure(store.get(), session.get(), settings.get());
    }
    void TearDown() override {
        observer.reset();
        scheduler().advance(5s);
        fields.reset();
        DictionaryStoreFixture::TearDown();
    }

    void deliver(const QString& text, const QString& id = QStringLiteral("D1"), std::int64_t pid = 100) {
        desktop->setValue(field, desktop->value(field) + text);
        observer->begin(text, pid, id, QStringLiteral("de"));
    }
    // The user edits the field: one editing key press.
    void type(const QString& value) {
        desktop->setValue(field, value);
        observer->noteUserActivity(true, false);
    }
    QStringList lines(const char* event) { return diag.lines(QString::fromLatin1(event)); }
    int posts() { return int(requests("POST", QStringLiteral("learn")).size()); }
    QJsonObject lastPost() {
        return QJsonDocument::fromJson(requests("POST", QStringLiteral("learn")).back().body).object();
    }
    QStringList sentPairs() {
        QStringList out;
        for (const auto& c : lastPost().value(QStringLiteral("candidates")).toArray())
            out << c.toObject().value(QStringLiteral("from")).toString() + u'>' +
                       c.toObject().value(QStringLiteral("to")).toString();
        return out;
    }
    void waitForPosts(int n) {
        ASSERT_TRUE(scheduler().pumpUntil([this, n] { return posts() >= n; }));
    }
};

using AutoDictionaryObserverTest = Fixture;

TEST_F(AutoDictionaryObserverTest, SeenCorrectionIsHandedOnWhenTheUserPauses) {
    deliver(kDelivered);
    EXPECT_EQ(lines("autodict_observation_started").size(), 1);
    scheduler().advance(200ms); // the first read finds the text unchanged
    EXPECT_FALSE(observer->seenCorrection());
    EXPECT_TRUE(lines("autodict_correction_seen").isEmpty());

    type(kCorrected);
    scheduler().advance(199ms);
    EXPECT_FALSE(observer->seenCorrection());
    scheduler().advance(1ms);
    ASSERT_TRUE(observer->seenCorrection());
    EXPECT_EQ(lines("autodict_correction_seen").size(), 1);
    scheduler().advance(3999ms);
    EXPECT_TRUE(lines("autodict_submitted").isEmpty());
    scheduler().advance(1ms);
    EXPECT_EQ(lines("autodict_submitted"),
              QStringList{QStringLiteral("autodict_submitted candidates=3 reason=idle")});
    waitForPosts(1);
    EXPECT_EQ(sentPairs(),
              (QStringList{QStringLiteral("Neustad>Neustadt"), QStringLiteral("in Neustad>in Neustadt"),
                           QStringLiteral("Neustad an>Neustadt an")}));
    EXPECT_TRUE(observer->isObserving()); // the idle hand-off does not close

    // Return closes; the correction already handed on is not handed on again.
    observer->noteUserActivity(true, true);
    EXPECT_FALSE(observer->isObserving());
    EXPECT_EQ(lines("autodict_observation_closed"),
              QStringList{QStringLiteral("autodict_observation_closed corrected=1 reason=editing_finished")});
    scheduler().advance(2s);
    EXPECT_EQ(lines("autodict_submitted").size(), 1);
}

TEST_F(AutoDictionaryObserverTest, ReturnAfterTheReadHandsOnAtOnceWithoutAnotherRead) {
    deliver(kDelivered);
    type(kCorrected);
    scheduler().advance(200ms);
    ASSERT_TRUE(observer->seenCorrection());
    desktop->clearCalls();
    observer->noteUserActivity(true, true);
    scheduler().settle();
    EXPECT_TRUE(desktop->calls().isEmpty());
    EXPECT_EQ(lines("autodict_submitted"),
              QStringList{QStringLiteral("autodict_submitted candidates=3 reason=editing_finished")});
    waitForPosts(1);
    const QJsonObject sent = lastPost();
    EXPECT_EQ(sent.value(QStringLiteral("language")), QStringLiteral("de"));
}

TEST_F(AutoDictionaryObserverTest, ReturnBeforeTheReadWaitsForAQuietMomentThenReads) {
    deliver(kDelivered);
    scheduler().advance(200ms);
    desktop->setValue(field, kCorrected);
    observer->noteUserActivity(true, false);
    scheduler().advance(100ms);
    observer->noteUserActivity(true, true); // Return 0.1 s after the last key
    EXPECT_TRUE(lines("autodict_observation_closed").isEmpty());
    EXPECT_EQ(observer->closingCount(), 1u);
    scheduler().advance(99ms);
    EXPECT_TRUE(lines("autodict_observation_closed").isEmpty());
    scheduler().advance(1ms);
    EXPECT_EQ(lines("autodict_observation_closed"),
              QStringList{QStringLiteral("autodict_observation_closed corrected=1 reason=editing_finished")});
    EXPECT_EQ(observer->closingCount(), 0u);
    waitForPosts(1);
}

TEST_F(AutoDictionaryObserverTest, TypingPastTheFinalReadsDeadlineDropsTheSeenCorrection) {
    deliver(kDelivered);
    type(kCorrected);
    scheduler().advance(200ms);
    ASSERT_TRUE(observer->seenCorrection());
    // The next dictation closes with a final read while the user keeps typing in the field.
    observer->noteUserActivity(true, false);
    observer->close(QStringLiteral("next_dictation"));
    for (int i = 0; i < 12; ++i) {
        observer->noteUserActivity(true, false); // counted: the final read of this application runs
        scheduler().advance(100ms);
    }
    EXPECT_EQ(lines("autodict_read_skipped"),
              QStringList{QStringLiteral("autodict_read_skipped reason=unfinished_edit")});
    EXPECT_EQ(lines("autodict_observation_closed"),
              QStringList{QStringLiteral("autodict_observation_closed corrected=0 reason=next_dictation")});
    scheduler().advance(5s);
    EXPECT_TRUE(lines("autodict_submitted").isEmpty());
}

TEST_F(AutoDictionaryObserverTest, CloseReasons) {
    struct Row {
        const char* reason;
        bool finalRead;
        const char* closed;
    };
    // The field holds the correction but the observer has not read it yet.
    const Row rows[] = {
        {"next_dictation", true, "corrected=1"},
        {"expired", true, "corrected=1"},
        {"own_mutation", false, "corrected=0"},
        {"next_delivery", false, "corrected=0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        desktop->setValue(field, QString());
        deliver(kDelivered, QString::fromLatin1(row.reason));
        desktop->setValue(field, kCorrected);
        desktop->clearCalls();
        observer->close(QString::fromLatin1(row.reason));
        scheduler().advance(1s);
        EXPECT_EQ(desktop->calls().isEmpty(), !row.finalRead);
        EXPECT_EQ(lines("autodict_observation_closed").last(),
                  QStringLiteral("autodict_observation_closed %1 reason=%2")
                      .arg(QLatin1String(row.closed), QLatin1String(row.reason)));
    }
}

TEST_F(AutoDictionaryObserverTest, WindowIsProlongedWhileTheUserWorksThenExpires) {
    deliver(kDelivered);
    scheduler().advance(59s);
    type(kCorrected);
    scheduler().advance(200ms); // seen, pending; the idle hand-off would come at 63.2 s
    scheduler().advance(600ms); // 59.8 s: still observing
    ASSERT_TRUE(observer->isObserving());
    observer->noteUserActivity(false, false); // a click at 59.8 s cancels the idle timer, reads again
    scheduler().advance(200ms);               // 60 s: activity 0.2 s ago with a pending correction
    EXPECT_TRUE(observer->isObserving());
    scheduler().advance(3799ms);
    EXPECT_TRUE(observer->isObserving());
    scheduler().advance(1ms); // 63.8 s: 4 s after the click, before the idle hand-off
    EXPECT_FALSE(observer->isObserving());
    EXPECT_EQ(lines("autodict_observation_closed"),
              QStringList{QStringLiteral("autodict_observation_closed corrected=1 reason=expired")});
    EXPECT_EQ(lines("autodict_submitted"),
              QStringList{QStringLiteral("autodict_submitted candidates=3 reason=expired")});
    waitForPosts(1);
}

TEST_F(AutoDictionaryObserverTest, BlocksAndEachDeliveryOfOneDictationExtendsTheWatch) {
    deliver(QStringLiteral("Ich wohne in "));
    deliver(QStringLiteral("   "));
    deliver(QStringLiteral("Neustad an der Küste"));
    EXPECT_EQ(lines("autodict_observation_started").size(), 1);
    scheduler().advance(59s);
    EXPECT_TRUE(observer->isObserving());
    scheduler().advance(2s);
    EXPECT_FALSE(observer->isObserving());

    // Blank deliveries never start a watch; our own windows are never watched.
    deliver(QStringLiteral("  \n"), QStringLiteral("D2"));
    EXPECT_FALSE(observer->isObserving());
    observer->begin(QStringLiteral("Hallo"), 1, QStringLiteral("D3"), QStringLiteral("de"));
    EXPECT_FALSE(observer->isObserving());
    // Off or signed out: nothing starts.
    settings->setAutoDictionaryLearning(false);
    deliver(QStringLiteral("Hallo"), QStringLiteral("D4"));
    EXPECT_FALSE(observer->isObserving());
    settings->setAutoDictionaryLearning(true);
    // Another application's delivery closes the running watch without a final read.
    deliver(QStringLiteral("Hallo Welt"), QStringLiteral("D5"));
    desktop->addApplication(200, QStringLiteral("org.example.Notes"));
    observer->begin(QStringLiteral("Servus"), 200, QStringLiteral("D5"), QStringLiteral("de"));
    EXPECT_EQ(observer->observationID(), QStringLiteral("D5"));
    EXPECT_EQ(lines("autodict_observation_closed").last(),
              QStringLiteral("autodict_observation_closed corrected=0 reason=next_delivery"));
}

TEST_F(AutoDictionaryObserverTest, UnreadableFieldsAreMisses) {
    // A password field: nothing is read.
    desktop->set(field, QStringLiteral("AXSubrole"), QStringLiteral("AXSecureTextField"));
    desktop->setSecureInput(true);
    deliver(kDelivered);
    type(kCorrected);
    scheduler().advance(200ms);
    EXPECT_FALSE(observer->seenCorrection());
    EXPECT_EQ(lines("autodict_read_miss").size(), 1);
    type(kCorrected + u'!');
    scheduler().advance(200ms);
    EXPECT_EQ(lines("autodict_read_miss").size(), 1); // logged once per observation
    observer->cancel();

    // Another application in front: no read is made at all.
    desktop->set(field, QStringLiteral("AXSubrole"), QStringLiteral("AXTextField"));
    desktop->setSecureInput(false);
    deliver(kDelivered, QStringLiteral("D2"));
    desktop->addApplication(200, QStringLiteral("org.example.Notes"));
    desktop->setFrontmost(200);
    desktop->clearCalls();
    scheduler().advance(1s);
    EXPECT_TRUE(desktop->calls().isEmpty());

    // A slow application: the 0.4 s deadline passes, a miss.
    desktop->setFrontmost(100);
    desktop->setLatency(100, 300ms);
    type(kCorrected);
    scheduler().advance(200ms + 400ms);
    EXPECT_FALSE(observer->seenCorrection());
    EXPECT_EQ(lines("autodict_read_miss").size(), 2);
}

TEST_F(AutoDictionaryObserverTest, CancelDuringTheFinalReadHandsNothingOn) {
    deliver(kDelivered);
    type(kCorrected);
    scheduler().advance(200ms);
    desktop->setLatency(100, 60ms);
    observer->close(QStringLiteral("expired"));
    scheduler().advance(100ms); // the final read runs
    observer->cancel();
    scheduler().advance(2s);
    EXPECT_EQ(lines("autodict_observation_closed"),
              QStringList{QStringLiteral("autodict_observation_closed corrected=1 reason=expired")});
    EXPECT_TRUE(lines("autodict_submitted").isEmpty());
    EXPECT_EQ(observer->closingCount(), 0u);
}

TEST_F(AutoDictionaryObserverTest, RemovedWordsAndUnlearnedPairsBlockTheirGroups) {
    observer->noteForgotten(QStringLiteral("neustadt")); // before the watch: blocks nothing
    scheduler().advance(1s);
    deliver(kDelivered);
    type(kCorrected);
    scheduler().advance(200ms + 4s);
    EXPECT_EQ(lines("autodict_submitted").last(),
              QStringLiteral("autodict_submitted candidates=3 reason=idle"));

    waitForPosts(1);

    deliver(kDelivered, QStringLiteral("D2"));
    desktop->setValue(field, kCorrected + u'\n' + kDelivered);
    scheduler().advance(300ms);
    observer->noteForgotten(QStringLiteral(" Neustadt "));
    observer->noteUnlearned({{QStringLiteral("Küste"), QStringLiteral("Küsten"), QStringLiteral("DE")}});
    type(kCorrected + u'\n' + QStringLiteral("Ich wohne in Neustadt an der Küsten"));
    scheduler().advance(200ms + 4s);
    // Both groups blocked: nothing reaches the store.
    EXPECT_EQ(lines("autodict_submitted").last(),
              QStringLiteral("autodict_submitted candidates=0 reason=idle"));
    scheduler().pumpUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(posts(), 1);
}

TEST_F(AutoDictionaryObserverTest, AccountChangesDropTheWatchAndTheStoredFamily) {
    auto stored = [this] {
        QStringList out;
        for (const QString& key : defaults->keys())
            if (key.startsWith(QStringLiteral("autodict.")))
                out << key;
        out.sort();
        return out;
    };
    const QByteArray suggestions =
        R"([{"from":"Neustad","to":"Neustadt","createdAt":788918400.5},{"from":"FOO","to":"Bar","createdAt":1}])";
    defaults->setInteger(AutoDictionaryObserver::kOwnerKey, 7);
    defaults->set(AutoDictionaryObserver::kSuggestionsKey, suggestions);
    defaults->set(AutoDictionaryObserver::kPairCountsKey, QVariantMap{{QStringLiteral("x"), 1}});
    EXPECT_EQ(observer->suggestions(),
              (QList<std::pair<QString, QString>>{{QStringLiteral("Neustad"), QStringLiteral("Neustadt")},
                                                  {QStringLiteral("FOO"), QStringLiteral("Bar")}}));
    // Case and canonical composition do not matter; resolving twice stores the pair once.
    observer->resolveSuggestion(QStringLiteral("foo"), QStringLiteral("bar"));
    observer->resolveSuggestion(QStringLiteral("FOO"), QStringLiteral("BAR"));
    EXPECT_EQ(defaults->stringListValue(AutoDictionaryObserver::kResolvedPairsKey),
              QStringList{QStringLiteral("foo\u0001bar")});
    observer->resolveSuggestion(QStringLiteral("Neustad"), QStringLiteral("Neustadt"));
    EXPECT_TRUE(observer->suggestions().isEmpty());
    // Stored texts are compared in canonical composition too.
    defaults->set(
        AutoDictionaryObserver::kSuggestionsKey,
        QByteArray(
            R"([{"from":"Mu\u0308ller","to":"Mo\u0308ller","createdAt":3},{"from":"a","to":"b","createdAt":4}])"));
    observer->resolveSuggestion(QStringLiteral("MÜLLER"), QStringLiteral("möller"));
    EXPECT_EQ(observer->storedSuggestions(), (QList<AutoDictionaryObserver::DictionarySuggestion>{
                                                 {QStringLiteral("a"), QStringLiteral("b"), 4.0}}));

    // A suggestion without its date: the whole list reads as empty.
    defaults->set(AutoDictionaryObserver::kSuggestionsKey, QByteArray(R"([{"from":"a","to":"b"}])"));
    EXPECT_TRUE(observer->suggestions().isEmpty());

    // A plain sign-out cancels and keeps the keys; another account's first look wipes them.
    deliver(kDelivered);
    signOut();
    EXPECT_FALSE(observer->isObserving());
    EXPECT_TRUE(observer->suggestions().isEmpty());
    EXPECT_EQ(stored().size(), 4);
    signIn(QStringLiteral("tok-B"), 8);
    defaults->flush();
    EXPECT_TRUE(observer->suggestions().isEmpty());
    EXPECT_EQ(stored(), QStringList{AutoDictionaryObserver::kOwnerKey});
    EXPECT_EQ(defaults->integerValue(AutoDictionaryObserver::kOwnerKey), 8);

    // Account deletion removes all six keys.
    observer->resolveSuggestion(QStringLiteral("a"), QStringLiteral("b"));
    NotificationCenter::defaultCenter().post(SettingsStore::authDidClearNotification,
                                             {{QStringLiteral("reason"), QStringLiteral("accountDeleted")}});
    scheduler().settle();
    EXPECT_TRUE(stored().isEmpty());

    // The keys live in the file: a new run of the program reads the same family.
    observer->resolveSuggestion(QStringLiteral("x"), QStringLiteral("y"));
    defaults->flush();
    UserDefaults reopened(defaultsPath);
    EXPECT_EQ(reopened.stringListValue(AutoDictionaryObserver::kResolvedPairsKey),
              QStringList{QStringLiteral("x\u0001y")});
}

TEST_F(AutoDictionaryObserverTest, LateResultsAfterCancelOrTypingAreDropped) {
    deliver(kDelivered);
    desktop->setLatency(100, 20ms);
    type(kCorrected);
    scheduler().advance(230ms);              // the read runs
    observer->noteUserActivity(true, false); // typing while it runs
    scheduler().advance(100ms);
    EXPECT_FALSE(observer->seenCorrection()); // dropped; the next read is 0.2 s after the key
    scheduler().advance(400ms);
    EXPECT_TRUE(observer->seenCorrection());
    const quint64 before = observer->lifecycle();
    observer->cancel();
    EXPECT_EQ(observer->lifecycle(), before + 1);
    EXPECT_FALSE(observer->isObserving());
    scheduler().advance(10s);
    EXPECT_TRUE(lines("autodict_submitted").isEmpty());
    EXPECT_TRUE(lines("autodict_observation_closed").isEmpty());
}

} // namespace detail_AutoDictionaryObserverTest

} // namespace zv
