#include "agent/AgentInboxStore.h"
#include "base/ReferenceDate.h"
#include "foundation/AtomicFile.h"
#include "foundation/UserDefaults.h"
#include "support/StateOf.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace detail_AgentInboxStoreTest {

using namespace std::chrono_literals;

AgentInboxItem makeItem(AgentEventKind kind, const QString& session = QStringLiteral("s1"),
                        std::optional<AgentRequestState> state = std::nullopt, WallTime at = {}) {
    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.eventKind = kind;
    item.sessionId = session;
    item.adapter = QStringLiteral("claude_code");
    item.sourceEvent = QStringLiteral("Test");
    item.observedAt = at == WallTime{} ? test::scheduler().clock().wall() : at;
    item.essence = QStringLiteral("Text");
    item.displayName = session;
    item.requestState = state;
    item.replyCapability = AgentReplyCapability::clipboard;
    return item;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int mode(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

struct Env {
    QString dir = test::makeTempDir(QStringLiteral("inbox")) + QStringLiteral("/agent");
    UserDefaults defaults{test::makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/d.json")};
    AgentInboxPersistence persistence{dir};
    std::unique_ptr<AgentInboxStore> make() {
        return std::make_unique<AgentInboxStore>(persistence, AgentCapabilityMatrix::claudeCode(), &defaults);
    }
};

} // namespace detail_AgentInboxStoreTest

TEST(AgentInboxPersistence, FileRoundTripAndDebouncedWrites) {
    using namespace detail_AgentInboxStoreTest;
    Env env;
    auto store = env.make();
    store->persistenzLaden();
    // Ten changes inside one second: one write, after the second, holding the final state.
    for (int i = 0; i < 10; ++i)
        store->ersetzeMitNeuemElement(
            makeItem(AgentEventKind::question, QStringLiteral("s1"), AgentRequestState::open));
    test::scheduler().advance(999ms);
    EXPECT_FALSE(QFile::exists(env.persistence.filePath()));
    test::scheduler().advance(1ms);
    EXPECT_EQ(mode(env.dir), 0700);
    EXPECT_EQ(mode(env.persistence.filePath()), 0600);
    const auto bytes = readAll(env.persistence.filePath());
    EXPECT_FALSE(bytes.contains('\n'));
    const auto json = nlohmann::json::parse(bytes.toStdString());
    EXPECT_EQ(json["schemaVersion"], 1);
    EXPECT_EQ(json["items"].size(), 10u);

    // Loading in a new store cancels requests that nobody waits for any more; that change is written.
    auto restored = env.make();
    restored->persistenzLaden();
    ASSERT_EQ(restored->items().size(), 10);
    EXPECT_EQ(restored->items().first().requestState, AgentRequestState::cancelled);
    EXPECT_EQ(test::stateOf(*restored).counters.persistenceLoadDiscarded, 0);
    test::scheduler().advance(1s);
    EXPECT_TRUE(readAll(env.persistence.filePath()).contains("\"cancelled\""));

    // Nothing left to change: loading schedules no write.
    const auto timers = test::scheduler().pendingTimers();
    auto third = env.make();
    third->persistenzLaden();
    EXPECT_EQ(third->items().size(), 10);
    EXPECT_EQ(test::scheduler().pendingTimers(), timers + 1); // only the new store's hourly timer
}

TEST(AgentInboxPersistence, UntrustedOrForeignFilesAreDiscarded) {
    using namespace detail_AgentInboxStoreTest;
    Env env;
    AgentInboxItem valid = makeItem(AgentEventKind::turnCompleted);
    const QByteArray good = AgentInboxPersistence::encode({valid});
    QByteArray schema2 = good;
    schema2.replace("\"schemaVersion\":1", "\"schemaVersion\":2");

    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool discarded;
    };
    const QString file = env.persistence.filePath();
    const QString elsewhere = test::makeTempDir() + QStringLiteral("/real.json");
    const Case cases[] = {
        {"missing", [] {}, false},
        {"valid", [&] { writeFileAtomically(file, good); }, false},
        {"schema 2", [&] { writeFileAtomically(file, schema2); }, true},
        {"garbage", [&] { writeFileAtomically(file, "{\"items\":"); }, true},
        {"link to a valid file",
         [&] {
             writeFileAtomically(elsewhere, good);
             QFile::link(elsewhere, file);
         },
         true},
    };
    for (const auto& c : cases) {
        QDir(env.dir).removeRecursively();
        QDir().mkpath(env.dir);
        ::chmod(QFile::encodeName(env.dir).constData(), 0755);
        c.prepare();
        auto store = env.make();
        test::logs().clear();
        store->persistenzLaden();
        EXPECT_EQ(test::stateOf(*store).counters.persistenceLoadDiscarded, c.discarded ? 1 : 0) << c.name;
        EXPECT_EQ(store->items().isEmpty(), std::string(c.name) != "valid") << c.name;
        EXPECT_EQ(test::logs().containsAnywhere(
                      QStringLiteral("inbox.json verworfen (unlesbar oder fremdes Schema).")),
                  c.discarded)
            << c.name;
        if (std::string(c.name) != "missing") {
            EXPECT_EQ(mode(env.dir), 0700) << c.name;
        }
    }
    // The link went aside at its load; the next write makes a regular file.
    auto store = env.make();
    store->persistenzLaden();
    store->ersetzeMitNeuemElement(valid);
    store->persistierenJetzt();
    test::scheduler().settle();
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(readAll(elsewhere), good);
}

// One item that does not decode costs only itself: the others stay, the file as it was is kept
// beside it before the next write replaces it, and the wipe takes that copy too. A file that
// does not read at all is kept the same way.
TEST(AgentInboxPersistence, AnUnreadableItemCostsOnlyItselfAndTheFileIsKeptAside) {
    using namespace detail_AgentInboxStoreTest;
    Env env;
    const AgentInboxItem first = makeItem(AgentEventKind::turnCompleted, QStringLiteral("s1"));
    const AgentInboxItem third = makeItem(AgentEventKind::turnFailed, QStringLiteral("s3"));
    auto json = nlohmann::json::parse(
        AgentInboxPersistence::encode(
            {first, makeItem(AgentEventKind::turnCompleted, QStringLiteral("s2")), third})
            .toStdString());
    json["items"][1].erase("essence");
    const QByteArray damaged = QByteArray::fromStdString(json.dump());
    const QString file = env.persistence.filePath();
    const auto asideCopies = [&] {
        return QDir(env.dir).entryList({QStringLiteral("inbox.json.unreadable-*")}, QDir::Files);
    };
    ASSERT_TRUE(QDir().mkpath(env.dir));
    ASSERT_TRUE(writeFileAtomically(file, damaged));

    auto store = env.make();
    store->persistenzLaden();
    ASSERT_EQ(store->items().size(), 2);
    QSet<QUuid> ids;
    for (const auto& item : store->items())
        ids.insert(item.id);
    EXPECT_EQ(ids, (QSet<QUuid>{first.id, third.id}));
    EXPECT_EQ(test::stateOf(*store).counters.persistenceLoadDiscarded, 0);
    EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("1 unlesbare Einträge verworfen")));
    ASSERT_EQ(asideCopies().size(), 1);
    EXPECT_EQ(mode(env.dir + QLatin1Char('/') + asideCopies()[0]), 0600);
    EXPECT_EQ(readAll(env.dir + QLatin1Char('/') + asideCopies()[0]), damaged);

    // The next write holds the two readable items; the copy stays.
    store->persistierenJetzt();
    test::scheduler().settle();
    EXPECT_EQ(AgentInboxPersistence{env.dir}.load().items.size(), 2);
    ASSERT_EQ(asideCopies().size(), 1);

    // Not readable at all: nothing to keep, but the bytes are kept aside all the same.
    ASSERT_TRUE(writeFileAtomically(file, "{\"items\":"));
    auto other = env.make();
    other->persistenzLaden();
    EXPECT_TRUE(other->items().isEmpty());
    EXPECT_EQ(test::stateOf(*other).counters.persistenceLoadDiscarded, 1);
    EXPECT_EQ(asideCopies().size(), 2);

    other->loeschen(AgentWipeReason::logout);
    test::scheduler().settle();
    EXPECT_TRUE(asideCopies().isEmpty());
}

// A file the store cannot read (a link, another user's file, one too large, one it may not read,
// a named pipe) goes aside as it is, with a log line, before anything is written in its place:
// its items are never written over.
TEST(AgentInboxPersistence, AFileThatCannotBeReadIsSetAsideAsItIs) {
    using namespace detail_AgentInboxStoreTest;
    const AgentInboxItem kept = makeItem(AgentEventKind::turnCompleted, QStringLiteral("kept"));
    const QByteArray good = AgentInboxPersistence::encode({kept});
    struct Case {
        const char* name;
        // Puts the unreadable file at `file`; answers what lstat then tells of it.
        std::function<void(const QString& file)> prepare;
        bool onlyAsUser = false; // root reads a file of mode 0000 all the same
    };
    const QString elsewhere = test::makeTempDir() + QStringLiteral("/real.json");
    const auto native = [](const QString& path) { return QFile::encodeName(path); };
    const Case cases[] = {
        {"link to a valid file",
         [&](const QString& file) {
             writeFileAtomically(elsewhere, good);
             QFile::link(elsewhere, file);
         }},
        {"another user's file",
         [&](const QString& file) {
             writeFileAtomically(file, good);
             ASSERT_EQ(::chown(native(file).constData(), 65534, 65534), 0);
         }},
        {"larger than 64 MB",
         [&](const QString& file) {
             writeFileAtomically(file, good);
             ASSERT_EQ(::truncate(native(file).constData(), (qint64(64) << 20) + 1), 0);
         }},
        {"named pipe", [&](const QString& file) { ASSERT_EQ(::mkfifo(native(file).constData(), 0600), 0); }},
        {"mode 0000",
         [&](const QString& file) {
             writeFileAtomically(file, good);
             ::chmod(native(file).constData(), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onlyAsUser && ::geteuid() == 0)
            continue;
        Env env;
        ASSERT_TRUE(QDir().mkpath(env.dir));
        const QString file = env.persistence.filePath();
        c.prepare(file);
        struct stat before {};
        ASSERT_EQ(::lstat(native(file).constData(), &before), 0);

        auto store = env.make();
        test::logs().clear();
        store->persistenzLaden();
        EXPECT_TRUE(store->items().isEmpty());
        EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("inbox.json beiseitegelegt als")));
        store->ersetzeMitNeuemElement(makeItem(AgentEventKind::turnCompleted, QStringLiteral("new")));
        store->persistierenJetzt();
        test::scheduler().settle();

        // The entry itself moved aside, untouched: the same inode, a link still a link.
        const QStringList aside = QDir(env.dir).entryList({QStringLiteral("inbox.json.unreadable-*")},
                                                          QDir::Files | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        struct stat after {};
        ASSERT_EQ(::lstat(native(env.dir + u'/' + aside[0]).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        // The new file holds the new item only.
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        const auto written = AgentInboxPersistence{env.dir}.load();
        ASSERT_EQ(written.items.size(), 1);
        EXPECT_EQ(written.items[0].sessionId, QStringLiteral("new"));
    }
}

// A repeat count that stands at the largest number in the file stays there when one more event
// of the kind folds into its card, in memory and in the file.
TEST(AgentInboxPersistence, ARepeatCountAtItsLimitStaysThere) {
    using namespace detail_AgentInboxStoreTest;
    Env env;
    AgentInboxItem card = makeItem(AgentEventKind::unknown, QStringLiteral("s1"));
    card.wiederholungen = std::numeric_limits<qint64>::max();
    ASSERT_TRUE(QDir().mkpath(env.dir));
    ASSERT_TRUE(writeFileAtomically(env.persistence.filePath(), AgentInboxPersistence::encode({card})));
    auto store = env.make();
    store->persistenzLaden();
    ASSERT_EQ(store->items().size(), 1);

    const auto result = store->ereignisVerarbeiten(
        wire::AgentHookEvent::lesen(R"({"session_id":"s1","hook_event_name":"Neu"})"),
        QStringLiteral("claude_code"));
    ASSERT_TRUE(std::holds_alternative<AgentNormalizedItem>(result));
    ASSERT_TRUE(store->element(card.id));
    EXPECT_EQ(store->element(card.id)->wiederholungen, std::numeric_limits<qint64>::max());
    store->persistierenJetzt();
    test::scheduler().settle();
    const auto written = AgentInboxPersistence{env.dir}.load();
    ASSERT_EQ(written.items.size(), 1);
    EXPECT_EQ(written.items[0].wiederholungen, std::numeric_limits<qint64>::max());
}

TEST(AgentInboxPersistence, TimesBeyondTheClockAreHeldAtItsBounds) {
    using namespace detail_AgentInboxStoreTest;
    AgentInboxItem item = makeItem(AgentEventKind::question, QStringLiteral("s1"), AgentRequestState::open);
    item.snoozedUntil = item.observedAt;
    auto json = nlohmann::json::parse(AgentInboxPersistence::encode({item}).toStdString());
    json["items"][0]["snoozedUntil"] = 8e27; // seconds: far beyond 64-bit nanoseconds
    json["items"][0]["observedAt"] = -8e27;
    const auto items = AgentInboxPersistence::decode(QByteArray::fromStdString(json.dump()));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1);
    EXPECT_EQ(items->first().snoozedUntil, kLatestWallTime);
    EXPECT_EQ(items->first().observedAt, kEarliestWallTime);
}

TEST(AgentInboxPersistence, LinkedDirectoryRefusesEverything) {
    using namespace detail_AgentInboxStoreTest;
    const QString real = test::makeTempDir(QStringLiteral("real"));
    const QString linked = test::makeTempDir(QStringLiteral("base")) + QStringLiteral("/agent");
    QFile::link(real, linked);
    writeFileAtomically(real + QStringLiteral("/inbox.json"), AgentInboxPersistence::encode({}));
    AgentInboxStore store(AgentInboxPersistence{linked}, AgentCapabilityMatrix::claudeCode());
    store.persistenzLaden();
    EXPECT_EQ(test::stateOf(store).counters.persistenceLoadDiscarded, 1);
    store.persistierenJetzt();
    test::scheduler().settle();
    EXPECT_EQ(test::stateOf(store).counters.persistenceWriteFailures, 1);
    EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("inbox.json konnte nicht geschrieben werden.")));
    store.loeschen(AgentWipeReason::integrationRemoved);
    test::scheduler().settle();
    EXPECT_EQ(test::stateOf(store).counters.persistenceDeleteRefused, 1);
    EXPECT_TRUE(QFile::exists(real + QStringLiteral("/inbox.json")));
}

TEST(AgentInboxPersistence, DrainAndDelete) {
    using namespace detail_AgentInboxStoreTest;
    Env env;
    auto store = env.make();
    store->persistenzLaden();
    store->ersetzeMitNeuemElement(makeItem(AgentEventKind::turnCompleted));
    bool drained = false;
    store->drainPersistence([&] { drained = true; });
    test::scheduler().settle();
    EXPECT_TRUE(drained);
    EXPECT_TRUE(QFile::exists(env.persistence.filePath())); // written at once, not after the delay
    writeFileAtomically(env.dir + QStringLiteral("/inbox.json.tmp-LEFTOVER"), "x");
    EXPECT_TRUE(env.persistence.remove());
    EXPECT_TRUE(QDir(env.dir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE((AgentInboxPersistence{env.dir + QStringLiteral("/missing")}.remove()));
}

TEST(AgentInboxStore, InboxAndVoiceRoundOrder) {
    using namespace detail_AgentInboxStoreTest;
    AgentInboxStore store(std::nullopt, AgentCapabilityMatrix::claudeCode());
    const WallTime t = test::scheduler().clock().wall();
    auto needs = makeItem(AgentEventKind::needsAttention, QStringLiteral("a"), std::nullopt, t - 20s);
    auto permission =
        makeItem(AgentEventKind::permission, QStringLiteral("a"), AgentRequestState::open, t - 10s);
    auto failed = makeItem(AgentEventKind::turnFailed, QStringLiteral("a"), std::nullopt, t - 30s);
    auto doneOld = makeItem(AgentEventKind::turnCompleted, QStringLiteral("a"), std::nullopt, t - 50s);
    auto answered =
        makeItem(AgentEventKind::question, QStringLiteral("a"), AgentRequestState::answered, t - 40s);
    auto unknown = makeItem(AgentEventKind::unknown, QStringLiteral("a"), std::nullopt, t - 60s);
    for (const auto& item : {unknown, doneOld, answered, failed, permission, needs})
        store.einfuegenOderErsetzen(item);
    store.sortieren();
    QList<QUuid> order;
    for (const auto& item : store.items())
        order.append(item.id);
    EXPECT_EQ(order, (QList<QUuid>{needs.id, permission.id, failed.id, answered.id, doneOld.id, unknown.id}));
    EXPECT_TRUE(store.kommtVor(permission.id, needs.id));
    EXPECT_FALSE(store.kommtVor(needs.id, permission.id));
    EXPECT_FALSE(store.kommtVor(QUuid::createUuid(), needs.id));
    EXPECT_FALSE(store.kommtVor(needs.id, QUuid::createUuid()));

    // Equal class and time: the upper-case id text decides.
    auto x = makeItem(AgentEventKind::question, QStringLiteral("b"), AgentRequestState::open, t);
    auto y = x;
    y.id = QUuid::createUuid();
    EXPECT_EQ(AgentInboxStore::listenReihenfolge(x, y), agentIdText(x.id) < agentIdText(y.id));
}

TEST(AgentInboxStore, ProjectKeys) {
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"/private/tmp", QStringLiteral("/tmp")},
        {"/private/tmp/a/", QStringLiteral("/tmp/a")},
        {"/private/tmpx", QStringLiteral("/private/tmpx")},
        {"/private", QStringLiteral("/private")},
        {"/private/Users/a", QStringLiteral("/private/Users/a")},
        {"/", QStringLiteral("/")},
        {"//a/./b/../c", QStringLiteral("/a/c")},
        {"", std::nullopt},
        {"a/b", std::nullopt},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(AgentInboxStore::projektSchluessel(QString::fromUtf8(in)), out) << in;
}

TEST(AgentInboxStore, ExpiryAfterFortyEightHours) {
    using namespace detail_AgentInboxStoreTest;
    AgentInboxStore store(std::nullopt, AgentCapabilityMatrix::claudeCode());
    QList<QUuid> removed;
    QObject::connect(&store, &AgentInboxStore::itemsRemoved,
                     [&](const QList<QUuid>& ids) { removed += ids; });
    const WallTime t = test::scheduler().clock().wall();
    auto edge = makeItem(AgentEventKind::turnCompleted, QStringLiteral("a"), std::nullopt, t - 48h + 1h);
    auto older = makeItem(AgentEventKind::question, QStringLiteral("a"), AgentRequestState::open,
                          t - 48h + 1h - std::chrono::nanoseconds(1));
    store.einfuegenOderErsetzen(edge);
    store.einfuegenOderErsetzen(older);
    // The hourly maintenance runs one hour on: `edge` is then exactly 48 h old and stays.
    test::scheduler().advance(1h);
    EXPECT_EQ(removed, QList<QUuid>{older.id});
    EXPECT_EQ(test::stateOf(store).counters.purgedByTTL, 1);
    ASSERT_EQ(store.items().size(), 1);
}

TEST(AgentInboxStore, TrimmingKeepsWhatSomeoneStillNeeds) {
    using namespace detail_AgentInboxStoreTest;
    AgentInboxStore store(std::nullopt, AgentCapabilityMatrix::claudeCode());
    const WallTime t = test::scheduler().clock().wall();
    QList<QUuid> removed;
    QObject::connect(&store, &AgentInboxStore::itemsRemoved,
                     [&](const QList<QUuid>& ids) { removed += ids; });
    // Oldest first: a flagged item, a draft, a held request snoozed by the user, then plain completions.
    auto flagged = makeItem(AgentEventKind::turnCompleted, QStringLiteral("a"), std::nullopt, t - 100min);
    flagged.nachholen = true;
    auto draft = makeItem(AgentEventKind::turnCompleted, QStringLiteral("a"), std::nullopt, t - 99min);
    draft.antwortEntwurf = QStringLiteral("halb");
    auto held = makeItem(AgentEventKind::question, QStringLiteral("a"), AgentRequestState::open, t - 98min);
    held.snoozedUntil = t + 10min;
    auto oldest = makeItem(AgentEventKind::turnCompleted, QStringLiteral("a"), std::nullopt, t - 97min);
    store.einfuegenOderErsetzen(flagged);
    store.einfuegenOderErsetzen(draft);
    store.einfuegenOderErsetzen(held);
    store.einfuegenOderErsetzen(oldest);
    for (int i = 0; i < 496; ++i)
        store.einfuegenOderErsetzen(makeItem(AgentEventKind::turnCompleted, QStringLiteral("a"), std::nullopt,
                                             t - std::chrono::minutes(90 - i % 60)));
    // The newcomer is older than everything else but protected; the next-oldest removable one goes.
    auto inserted = makeItem(AgentEventKind::turnCompleted, QStringLiteral("a"), std::nullopt, t - 200min);
    store.ersetzeMitNeuemElement(inserted);
    EXPECT_EQ(removed, QList<QUuid>{oldest.id});
    EXPECT_EQ(store.items().size(), 500);

    // With nothing removable the inbox stays above the cap.
    AgentInboxStore full(std::nullopt, AgentCapabilityMatrix::claudeCode());
    for (int i = 0; i < 501; ++i)
        full.einfuegenOderErsetzen(
            makeItem(AgentEventKind::question, QStringLiteral("q"), AgentRequestState::open));
    EXPECT_EQ(full.aufObergrenzeKuerzen(std::nullopt), 0);
}

TEST(AgentInboxStore, RequestStateTransitions) {
    using namespace detail_AgentInboxStoreTest;
    AgentInboxStore store(std::nullopt, AgentCapabilityMatrix::claudeCode());
    struct Step {
        std::optional<AgentRequestState> from;
        AgentReplyCapability capability;
        AgentRequestState to;
        bool accepted;
    };
    using S = AgentRequestState;
    const Step steps[] = {
        {S::open, AgentReplyCapability::syncTool, S::drafting, true},
        {S::submitted, AgentReplyCapability::syncTool, S::drafting, false},
        {S::drafting, AgentReplyCapability::syncTool, S::drafting, false},
        {S::timedOut, AgentReplyCapability::syncTool, S::answered, false},
        {S::drafting, AgentReplyCapability::syncTool, S::cancelled, true},
        {std::nullopt, AgentReplyCapability::sessionMessage, S::answered, true},
        {std::nullopt, AgentReplyCapability::clipboard, S::answered, false},
        {std::nullopt, AgentReplyCapability::sessionMessage, S::cancelled, false},
    };
    for (const auto& s : steps) {
        auto item = makeItem(AgentEventKind::question, QStringLiteral("a"), s.from);
        item.replyCapability = s.capability;
        store.einfuegenOderErsetzen(item);
        EXPECT_EQ(store.markiereBeantwortet(item.id, s.to), s.accepted);
        EXPECT_EQ(store.element(item.id)->requestState, s.accepted ? std::optional(s.to) : s.from);
    }
    EXPECT_FALSE(store.markiereBeantwortet(QUuid::createUuid(), S::answered));

    // An answer equal to the draft (up to surrounding blanks) removes it and the catch-up flag.
    auto q = makeItem(AgentEventKind::question, QStringLiteral("a"), S::open);
    q.antwortEntwurf = QStringLiteral("  Ja, bitte\n");
    q.nachholen = true;
    store.einfuegenOderErsetzen(q);
    // Replacing by id keeps draft and flag but takes the new state.
    auto replacement = q;
    replacement.antwortEntwurf.reset();
    replacement.nachholen.reset();
    replacement.requestState = S::submitted;
    store.einfuegenOderErsetzen(replacement);
    EXPECT_EQ(store.element(q.id)->antwortEntwurf, q.antwortEntwurf);
    EXPECT_EQ(store.element(q.id)->requestState, S::submitted);
    EXPECT_TRUE(store.markiereBeantwortet(q.id, S::answered, QStringLiteral("Ja, bitte")));
    EXPECT_FALSE(store.element(q.id)->antwortEntwurf || store.element(q.id)->nachholen);

    EXPECT_EQ(store.offeneAnfragenSchliessen(S::open), 0);
    auto open = makeItem(AgentEventKind::permission, QStringLiteral("a"), S::open);
    store.einfuegenOderErsetzen(open);
    // Refused steps above left three requests open; all four are closed.
    EXPECT_EQ(store.offeneAnfragenSchliessen(S::cancelled), 4);
    EXPECT_EQ(store.element(open.id)->requestState, S::cancelled);
}

TEST(AgentInboxStore, PermissionNoticesSnoozeAndAttribution) {
    using namespace detail_AgentInboxStoreTest;
    AgentInboxStore store(std::nullopt, AgentCapabilityMatrix::claudeCode());
    const auto event = [&](const char* session, nlohmann::json j) {
        j["session_id"] = session;
        j["cwd"] = "/work/app";
        store.ereignisVerarbeiten(wire::AgentHookEvent::lesen(j.dump()), QStringLiteral("claude_code"));
    };
    const nlohmann::json notice = {{"hook_event_name", "Notification"},
                                   {"notification_type", "permission_prompt"}};
    auto held = makeItem(AgentEventKind::permission, QStringLiteral("s1"), AgentRequestState::open);
    store.ersetzeMitNeuemElement(held);
    event("s1", notice); // discarded: the session has a held request
    EXPECT_EQ(store.items().size(), 1);
    store.markiereBeantwortet(held.id, AgentRequestState::answered);
    event("s1", notice);
    event("s1", notice); // replaces the earlier notice
    EXPECT_EQ(store.items().size(), 2);
    event("s1", {{"hook_event_name", "Stop"}}); // the turn is over: notices go, the request stays
    int notices = 0;
    for (const auto& item : store.items())
        notices += item.eventKind == AgentEventKind::permission && !item.requestState;
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(store.element(held.id));
    EXPECT_EQ(test::stateOf(store).completionMarkers.value(QStringLiteral("claude_code#s1")).size(), 1);

    auto question = makeItem(AgentEventKind::question, QStringLiteral("s1"), AgentRequestState::open);
    store.ersetzeMitNeuemElement(question);
    const auto open = [&] {
        for (const auto& item : store.offeneAnliegen())
            if (item.id == question.id)
                return true;
        return false;
    };
    store.zurueckstellen(question.id);
    EXPECT_FALSE(open());
    test::scheduler().advance(900s);
    EXPECT_TRUE(open());

    EXPECT_EQ(store.einzigeAktiveSession(QStringLiteral("claude_code"), QStringLiteral("/work/app/")),
              QStringLiteral("s1"));
    event("s2", {{"hook_event_name", "SessionStart"}});
    EXPECT_EQ(store.einzigeAktiveSession(QStringLiteral("claude_code"), QStringLiteral("/work/app")),
              std::nullopt);
    event("s2", {{"hook_event_name", "SessionEnd"}});
    event("s2", {{"hook_event_name", "Stop"}}); // activity does not revive an ended session
    EXPECT_EQ(store.sessions().value(QStringLiteral("s2")).sessionState, AgentSessionState::ended);
    EXPECT_EQ(store.einzigeAktiveSession(QStringLiteral("claude_code"), QStringLiteral("/work/app")),
              QStringLiteral("s1"));
}

TEST(AgentInboxStore, ReplyCapabilitiesFollowTheSession) {
    using namespace detail_AgentInboxStoreTest;
    AgentInboxStore store(std::nullopt, AgentCapabilityMatrix::claudeCode());
    const auto codex = [&](nlohmann::json j) {
        j["session_id"] = "c1";
        store.ereignisVerarbeiten(wire::AgentHookEvent::lesen(j.dump()), QStringLiteral("codex"));
    };
    codex({{"hook_event_name", "Stop"}});
    EXPECT_EQ(store.items().first().replyCapability, AgentReplyCapability::clipboard);
    store.setCodexNachrichtMoeglich(true);
    EXPECT_EQ(store.items().first().replyCapability, AgentReplyCapability::sessionMessage);
    store.setCodexNachrichtMoeglich(false);
    EXPECT_EQ(store.items().first().replyCapability, AgentReplyCapability::clipboard);
    codex({{"hook_event_name", "SessionEnd"}});
    EXPECT_EQ(store.items().first().replyCapability, AgentReplyCapability::terminalOnly);
}

TEST(AgentInboxStore, PauseCatchUpAndDrafts) {
    using namespace detail_AgentInboxStoreTest;
    Env env;
    auto store = env.make();
    store->pausieren(AgentPauseGrund::manuell, true);
    store->pausieren(AgentPauseGrund::mikrofon, false);
    store->pauseBeenden(AgentPauseGrund::mikrofon);
    EXPECT_TRUE(store->pausiert());
    EXPECT_EQ(env.defaults.boolValue(QStringLiteral("agent.panelPausiert")), true);
    EXPECT_EQ(env.defaults.boolValue(QStringLiteral("agent.pauseAusgeblendet")), true);
    {
        // A restart restores the manual pause.
        auto again = env.make();
        EXPECT_TRUE(again->pausiert());
        EXPECT_TRUE(again->pauseAusgeblendet());
    }

    // Three flagged items of session A: only the question is read; the others lose their flag.
    const WallTime t = test::scheduler().clock().wall();
    auto done = makeItem(AgentEventKind::turnCompleted, QStringLiteral("A"), std::nullopt, t - 30s);
    done.antwortEntwurf = QStringLiteral("Entwurf");
    auto question = makeItem(AgentEventKind::question, QStringLiteral("A"), AgentRequestState::open, t - 20s);
    auto permission =
        makeItem(AgentEventKind::permission, QStringLiteral("A"), AgentRequestState::open, t - 10s);
    auto answered =
        makeItem(AgentEventKind::question, QStringLiteral("B"), AgentRequestState::answered, t - 50s);
    auto other = makeItem(AgentEventKind::turnFailed, QStringLiteral("C"), std::nullopt, t - 60s);
    for (const auto& item : {done, question, permission, answered, other})
        store->ersetzeMitNeuemElement(item);
    store->zumNachholenVormerken({done.id, question.id, permission.id, answered.id, other.id}, other.id);
    EXPECT_EQ(env.defaults.stringValue(QStringLiteral("agent.nachholVorrang")), agentIdText(other.id));
    EXPECT_EQ(store->nachholUebersicht().sessions, 3);
    // A heard item whose text changed meanwhile stays flagged.
    const auto print = store->element(question.id)->sprechFingerabdruck();
    auto changed = *store->element(question.id);
    changed.essence = QStringLiteral("Neue Frage");
    store->einfuegenOderErsetzen(changed);
    store->nachholenAktualisieren(question.id, print);
    EXPECT_EQ(store->element(question.id)->nachholen, true);

    store->pauseBeenden();
    EXPECT_FALSE(store->pausiert());
    EXPECT_EQ(env.defaults.boolValue(QStringLiteral("agent.panelPausiert")), false);
    const auto plan = store->nachholenBeginnen();
    EXPECT_EQ(plan.lesen, (QList<QUuid>{other.id, question.id})); // the priority session first
    EXPECT_EQ(plan.verworfeneEntwuerfe, QList<QUuid>{done.id});
    EXPECT_FALSE(store->element(answered.id)->nachholen);
    EXPECT_FALSE(store->element(permission.id)->nachholen);
    EXPECT_FALSE(test::stateOf(*store).nachholVorrang);
    EXPECT_FALSE(env.defaults.contains(QStringLiteral("agent.nachholVorrang")));

    // Drafts: typed text is cut to 8000 characters, typed blanks clear, dictated blanks change nothing.
    store->entwurfErsetzen(other.id, QString(9000, QLatin1Char('x')));
    EXPECT_EQ(store->element(other.id)->antwortEntwurf->size(), 8000);
    store->entwurfErsetzen(other.id, QStringLiteral("   "));
    EXPECT_FALSE(store->element(other.id)->antwortEntwurf);
    store->entwurfAnhaengen(other.id, QStringLiteral("Hallo"));
    store->entwurfAnhaengen(other.id, QStringLiteral("  "));
    store->entwurfAnhaengen(other.id, QStringLiteral("Welt"));
    EXPECT_EQ(store->element(other.id)->antwortEntwurf, QStringLiteral("Hallo Welt"));
    // `other` still waits to be read, so its draft is not reported as left over.
    EXPECT_EQ(store->offeneEntwuerfe(), QList<QUuid>{done.id});
}

TEST(AgentInboxStore, MutesAndWipe) {
    using namespace detail_AgentInboxStoreTest;
    Env env;
    auto store = env.make();
    const QString key = QStringLiteral("claude_code#s1");
    EXPECT_TRUE(store->sessionStummSetzen(true, QStringLiteral("claude_code"), QStringLiteral("s1")));
    EXPECT_FALSE(store->sessionStummSetzen(true, QStringLiteral("claude_code"), QStringLiteral("s1")));
    // Activity every ten minutes keeps it muted and renews the stored time about once an hour.
    const auto event = [&](const char* name) {
        const nlohmann::json j = {{"session_id", "s1"}, {"hook_event_name", name}};
        store->ereignisVerarbeiten(wire::AgentHookEvent::lesen(j.dump()), QStringLiteral("claude_code"));
    };
    const WallTime muted = test::stateOf(*store).stummeSessions.value(key);
    for (int i = 0; i < 6 * 24 * 10; ++i) {
        test::scheduler().advance(10min);
        event("SessionStart");
    }
    EXPECT_TRUE(store->istStummSession(std::nullopt, QStringLiteral("claude_code"), QStringLiteral("s1")));
    EXPECT_GT(test::stateOf(*store).stummeSessions.value(key), muted + 9 * 24h);
    EXPECT_TRUE(env.defaults.dictionaryValue(QStringLiteral("agent.stummeSessions"))->contains(key));
    // The session ends: unmuted at once.
    event("SessionEnd");
    EXPECT_FALSE(store->istStummSession(std::nullopt, QStringLiteral("claude_code"), QStringLiteral("s1")));

    // Seven days without a sign of life end a mute; muting again stores a fresh time.
    store->sessionStummSetzen(true, QStringLiteral("codex"), QStringLiteral("c"));
    test::scheduler().advance(8 * 24h);
    EXPECT_FALSE(store->sessionStummAktiv(QStringLiteral("codex#c"), store->now()));
    EXPECT_FALSE(
        test::stateOf(*store).stummeSessions.contains(QStringLiteral("codex#c"))); // the hourly clean-up
    EXPECT_TRUE(store->sessionStummSetzen(true, QStringLiteral("codex"), QStringLiteral("c")));

    // Projects: both the given and the link-resolved key; either form unmutes both; sorted on disk.
    const QString real = test::makeTempDir(QStringLiteral("projekt"));
    const QString link = test::makeTempDir(QStringLiteral("links")) + QStringLiteral("/p");
    QFile::link(real, link);
    EXPECT_TRUE(store->projektStummSetzen(true, link));
    EXPECT_TRUE(store->projektStummSetzen(true, QStringLiteral("/b/x")));
    EXPECT_FALSE(store->projektStummSetzen(true, QStringLiteral("relativ")));
    EXPECT_TRUE(store->stummeProjekte().contains(real));
    auto stored = *env.defaults.stringListValue(QStringLiteral("agent.stummeProjekte"));
    auto sorted = stored;
    sorted.sort();
    EXPECT_EQ(stored, sorted);
    AgentInboxItem inReal = makeItem(AgentEventKind::turnCompleted);
    inReal.cwd = real;
    EXPECT_TRUE(store->istStumm(inReal));
    EXPECT_TRUE(store->projektStummSetzen(false, real));
    EXPECT_EQ(store->stummeProjekte(), QSet<QString>{QStringLiteral("/b/x")});

    // Restoring: a relative entry is dropped; session mute tables with a non-date value are ignored.
    env.defaults.set(QStringLiteral("agent.stummeProjekte"),
                     QStringList{QStringLiteral("rel/x"), QStringLiteral("/private/var/folders/x/")});
    env.defaults.set(QStringLiteral("agent.stummeSessions"),
                     QVariantMap{{QStringLiteral("a#1"), QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC)},
                                 {QStringLiteral("a#2"), QStringLiteral("gestern")}});
    {
        auto again = env.make();
        EXPECT_EQ(again->stummeProjekte(), QSet<QString>{QStringLiteral("/var/folders/x")});
        EXPECT_TRUE(test::stateOf(*again).stummeSessions.isEmpty());
    }
    // A mute exactly seven days old is dropped at construction; one a second younger stays.
    const qint64 nowSecs =
        std::chrono::duration_cast<std::chrono::seconds>(store->now().time_since_epoch()).count();
    env.defaults.set(
        QStringLiteral("agent.stummeSessions"),
        QVariantMap{{QStringLiteral("a#old"), QDateTime::fromSecsSinceEpoch(nowSecs - 604800, Qt::UTC)},
                    {QStringLiteral("a#young"), QDateTime::fromSecsSinceEpoch(nowSecs - 604799, Qt::UTC)}});
    {
        auto again = env.make();
        EXPECT_EQ(test::stateOf(*again).stummeSessions.keys(), QStringList{QStringLiteral("a#young")});
    }

    // The wipe empties everything and reports the former items.
    store->ersetzeMitNeuemElement(inReal);
    store->pausieren(AgentPauseGrund::manuell, false);
    const auto wipes = test::stateOf(*store).counters.wipes;
    const auto ids = store->loeschen(AgentWipeReason::integrationRemoved);
    EXPECT_TRUE(ids.contains(inReal.id));
    EXPECT_TRUE(store->items().isEmpty() && store->sessions().isEmpty() && !store->pausiert());
    EXPECT_TRUE(store->stummeProjekte().isEmpty() && test::stateOf(*store).stummeSessions.isEmpty());
    EXPECT_EQ(test::stateOf(*store).counters.wipes, wipes + 1);
    EXPECT_FALSE(env.defaults.contains(QStringLiteral("agent.stummeProjekte")));
    EXPECT_TRUE(
        test::logs().containsAnywhere(QStringLiteral("Agent-Inbox gelöscht (Grund: integration_removed).")));
    test::scheduler().settle();
    EXPECT_FALSE(QFile::exists(env.persistence.filePath()));
}

} // namespace zv
