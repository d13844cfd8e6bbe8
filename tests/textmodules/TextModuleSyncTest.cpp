// The text-module library kept in step with the development service over real HTTP, on virtual
// time: refreshes by revision, the debounced push, passes over operations changed while in
// flight, back-off of retries, stale, name-conflict and refused answers with their conflicts and
// resolutions, and answers that arrive after the owner changed. Also the edits' checks, caps and
// rollbacks in a real snapshot folder.

#include "devservice/DevService.h"
#include "devservice/TextModuleRoutes.h"
#include "foundation/AtomicFile.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/SessionStore.h"
#include "stores/TextModuleRules.h"
#include "stores/TextModuleStore.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestSessionStore.h"
#include "support/TextModuleStoreProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace detail_TextModuleSyncTest {

using test::scheduler;
using Store = TextModuleStore;
using Kind = TextModuleSyncRules::OpKind;
using Reason = TextModuleSyncRules::ConflictReason;
using namespace std::chrono_literals;
namespace E = TextModuleEditErrorCase;

QString wireID(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toLower();
}

struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("at.qelto.zelvan.zodi")};
    QString folder = test::makeTempDir(QStringLiteral("modules"));
    QString libFolder() const { return folder + QStringLiteral("/lib"); }
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(folder + QStringLiteral("/defaults.plist"));
    std::unique_ptr<SessionStore> session = test::makeTestSessionStore(keys, *defaults, client);
    std::unique_ptr<Store> store;
    const QString token = QStringLiteral("tok-A");

    void TearDown() override {
        store.reset();
        session.reset();
    }
    dev::TextModuleLibrary& library() { return server.service().textModules(); }
    std::vector<dev::RecordedRequest> requests(const QByteArray& method) {
        std::vector<dev::RecordedRequest> out;
        for (auto& r : server.service().requestsFor(QStringLiteral("text_modules"), {}))
            if (r.method == method)
                out.push_back(r);
        return out;
    }
    QJsonObject body(const dev::RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }
    // Until the store is neither fetching nor pushing.
    void idle() {
        ASSERT_TRUE(scheduler().pumpUntil([&] {
            scheduler().settle();
            return !test::TextModuleStoreProbe::isRefreshing(*store) &&
                   !test::TextModuleStoreProbe::isSyncing(*store);
        }));
    }
    // Signs in and waits for the first refresh.
    void start() {
        QDir().mkpath(libFolder());
        store = std::make_unique<Store>(
            Store::Setup{.defaults = defaults, .directory = libFolder(), .client = &client});
        store->configure(nullptr, session.get());
        test::signInTestUser(*session, token, 42);
        idle();
        ASSERT_TRUE(store->isLoaded());
    }
    // A module as another device saved it on the service.
    QUuid onService(const QString& title, QStringList aliases = {}) {
        const QUuid id = QUuid::createUuid();
        library().change(token, wireID(id),
                         {{QStringLiteral("title"), title},
                          {QStringLiteral("aliases"), QJsonArray::fromStringList(aliases)},
                          {QStringLiteral("body_source"), QStringLiteral("Hallo")}});
        return id;
    }
    TextModule shown(const QUuid& id) {
        for (const TextModule& m : store->modules())
            if (m.id == id)
                return m;
        ADD_FAILURE() << "not shown";
        return {};
    }
    bool isShown(const QUuid& id) {
        for (const TextModule& m : store->modules())
            if (m.id == id)
                return true;
        return false;
    }
    TextModule create(const QString& title) {
        const TextModule m = Store::newModule(title, {}, QStringLiteral("Text"), true);
        EXPECT_EQ(store->validateEdit(m, true), std::nullopt);
        auto stored = store->stageUpsert(m, 0);
        EXPECT_TRUE(stored);
        return stored ? *stored : m;
    }
    TextModule retitled(const QUuid& id, const QString& title) {
        TextModule m = shown(id);
        m.title = title;
        auto saved = store->saveModule(m);
        EXPECT_TRUE(saved);
        return saved ? *saved : m;
    }
    // Lets the debounce run out and waits for the push.
    void push() {
        scheduler().advance(Store::kDebounce);
        idle();
    }
    std::optional<Store::Snapshot> file() {
        QFile f(libFolder() + QStringLiteral("/text-modules-42.json"));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return Store::decodeSnapshot(f.readAll());
    }
};

using TextModuleSyncTest = Fixture;

TEST_F(TextModuleSyncTest, RefreshFetchesByRevisionAndDropsSettledDeletes) {
    const QUuid brief = onService(QStringLiteral("Brief"));
    const QUuid gruss = onService(QStringLiteral("Gruß"));
    start();
    EXPECT_EQ(store->modules().size(), 2);
    EXPECT_EQ(test::TextModuleStoreProbe::libraryRevision(*store), library().libraryRevision(token));
    ASSERT_EQ(requests("GET").size(), 1u);
    EXPECT_EQ(requests("GET")[0].queryItem(QStringLiteral("if_library_revision")), QString());
    EXPECT_EQ(file()->confirmed.size(), 2);

    // Unchanged: the revision is kept and asked for again.
    store->appDidBecomeActive();
    idle();
    ASSERT_EQ(requests("GET").size(), 2u);
    EXPECT_EQ(requests("GET")[1].queryItem(QStringLiteral("if_library_revision")),
              QString::number(*test::TextModuleStoreProbe::libraryRevision(*store)));
    EXPECT_EQ(test::TextModuleStoreProbe::libraryRevision(*store), library().libraryRevision(token));

    // Deleted here while another device deleted it too: the next fetch settles it without a request.
    ASSERT_TRUE(store->deleteModule(brief));
    library().remove(token, wireID(brief));
    store->refreshLibrary();
    idle();
    EXPECT_TRUE(test::TextModuleStoreProbe::pending(*store).empty());
    EXPECT_FALSE(isShown(brief));
    EXPECT_TRUE(isShown(gruss));
    push();
    EXPECT_TRUE(requests("DELETE").empty());
    EXPECT_EQ(requests("GET").size(), 3u);
}

// One module whose title is mistyped in the stored file costs only itself: the other modules and
// the edit not yet sent stay, the edit goes out, the file as it was is kept beside it, and the
// module left out comes back from the service though the file named the library's revision.
TEST_F(TextModuleSyncTest, AMistypedModuleInTheStoredFileKeepsThePendingEdit) {
    const QUuid brief = onService(QStringLiteral("Brief"));
    const QUuid kaputt = onService(QStringLiteral("Kaputt"));
    const TextModule anrede = Store::newModule(QStringLiteral("Anrede"), {}, QStringLiteral("Hallo"), true);
    Store::Snapshot stored;
    stored.owner = 42;
    stored.libraryRevision = library().libraryRevision(token);
    TextModule confirmed = Store::newModule(QStringLiteral("Brief"), {}, QStringLiteral("Hallo"), true);
    confirmed.id = brief;
    confirmed.revision = 1;
    TextModule mistyped = Store::newModule(QStringLiteral("Kaputt"), {}, QStringLiteral("Hallo"), true);
    mistyped.id = kaputt;
    mistyped.revision = 1;
    stored.confirmed = {confirmed, mistyped};
    stored.pending[anrede.id] = Store::Pending{Kind::upsert, 0, anrede, std::nullopt};
    QJsonObject o = QJsonDocument::fromJson(Store::encodeSnapshot(stored)).object();
    QJsonArray modules = o.value(QStringLiteral("confirmed")).toArray();
    for (qsizetype i = 0; i < modules.size(); ++i) {
        QJsonObject module = modules[i].toObject();
        if (module.value(QStringLiteral("title")) == QStringLiteral("Kaputt")) {
            module.insert(QStringLiteral("title"), 7);
            modules[i] = module;
        }
    }
    o.insert(QStringLiteral("confirmed"), modules);
    const QByteArray damaged = QJsonDocument(o).toJson(QJsonDocument::Compact);
    QDir().mkpath(libFolder());
    {
        QFile f(libFolder() + QStringLiteral("/text-modules-42.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }

    start();
    EXPECT_TRUE(isShown(anrede.id));
    EXPECT_TRUE(isShown(brief));
    EXPECT_TRUE(isShown(kaputt));
    push();
    ASSERT_EQ(requests("PUT").size(), 1u);
    EXPECT_EQ(body(requests("PUT")[0]).value(QStringLiteral("id")).toString(), wireID(anrede.id));
    EXPECT_TRUE(library().module(token, wireID(anrede.id)));
    EXPECT_TRUE(isShown(anrede.id));
    ASSERT_TRUE(file());
    EXPECT_TRUE(file()->pending.empty());
    const QStringList copies =
        QDir(libFolder()).entryList({QStringLiteral("text-modules-42.corrupt-*.json")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    QFile copy(libFolder() + u'/' + copies[0]);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
}

// A stored library the store cannot read (a link, a folder, a named pipe, a file it may not
// read) goes aside as it is, with a log line, before the service's library is written in its
// place: its pending module is never written over.
TEST_F(TextModuleSyncTest, AStoredLibraryThatCannotBeReadIsSetAsideAsItIs) {
    const TextModule anrede = Store::newModule(QStringLiteral("Anrede"), {}, QStringLiteral("Hallo"), true);
    Store::Snapshot stored;
    stored.owner = 42;
    stored.pending[anrede.id] = Store::Pending{Kind::upsert, 0, anrede, std::nullopt};
    const QByteArray bytes = Store::encodeSnapshot(stored);
    const QString elsewhere = test::makeTempDir() + QStringLiteral("/mine.json");
    const auto native = [](const QString& path) { return QFile::encodeName(path); };
    struct Case {
        const char* name;
        std::function<void(const QString& path)> prepare;
        bool onlyAsUser = false; // root reads a file of mode 0000 all the same
    };
    const Case cases[] = {
        {"link",
         [&](const QString& path) {
             ASSERT_TRUE(writeFileAtomically(elsewhere, bytes));
             ASSERT_TRUE(QFile::link(elsewhere, path));
         }},
        {"folder", [&](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }},
        {"named pipe", [&](const QString& path) { ASSERT_EQ(::mkfifo(native(path).constData(), 0600), 0); }},
        {"mode 0000",
         [&](const QString& path) {
             ASSERT_TRUE(writeFileAtomically(path, bytes));
             ::chmod(native(path).constData(), 0);
         },
         true},
    };
    const QString path = libFolder() + QStringLiteral("/text-modules-42.json");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onlyAsUser && ::geteuid() == 0)
            continue;
        store.reset();
        session->signOut();
        QDir(libFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(libFolder()));
        c.prepare(path);
        struct stat before {};
        ASSERT_EQ(::lstat(native(path).constData(), &before), 0);
        test::logs().clear();

        start(); // fetches the service's library and writes it
        EXPECT_TRUE(
            test::logs().containsAnywhere(QStringLiteral("Textbausteine: Ablage unlesbar, beiseitegelegt")));
        const QStringList aside = QDir(libFolder())
                                      .entryList({QStringLiteral("text-modules-42.corrupt-*.json")},
                                                 QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1);
        struct stat after {};
        ASSERT_EQ(::lstat(native(libFolder() + u'/' + aside[0]).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_TRUE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
        EXPECT_TRUE(file());
    }
    EXPECT_EQ(QFileInfo(elsewhere).size(), bytes.size());
}

TEST_F(TextModuleSyncTest, EditsArePushedOnceAfterTheDebounce) {
    start();
    const TextModule a = create(QStringLiteral("Arztbrief"));
    scheduler().advance(500ms);
    const TextModule b = create(QStringLiteral("Befund"));
    EXPECT_EQ(file()->pending.size(), 2u); // in the file before anything is sent
    scheduler().advance(Store::kDebounce - 1ms);
    scheduler().settle();
    EXPECT_TRUE(requests("PUT").empty());
    push();
    ASSERT_EQ(requests("PUT").size(), 2u);
    // Sent in the order of their ids.
    const bool aFirst = a.id.toString().toUpper() < b.id.toString().toUpper();
    EXPECT_EQ(body(requests("PUT")[0]).value(QStringLiteral("id")).toString(), wireID(aFirst ? a.id : b.id));
    EXPECT_EQ(body(requests("PUT")[0]).value(QStringLiteral("expected_revision")).toInt(), 0);
    EXPECT_TRUE(test::TextModuleStoreProbe::pending(*store).empty());
    EXPECT_EQ(test::TextModuleStoreProbe::confirmed(*store).at(a.id).revision, 1);
    EXPECT_EQ(test::TextModuleStoreProbe::libraryRevision(*store),
              std::nullopt); // the next refresh fetches everything
    EXPECT_EQ(store->syncError(), std::nullopt);
    EXPECT_EQ(test::TextModuleStoreProbe::confirmEpoch(*store), 2u);
    EXPECT_TRUE(file()->pending.empty());

    // A delete goes out against the confirmed revision.
    ASSERT_TRUE(store->deleteModule(a.id));
    push();
    ASSERT_EQ(requests("DELETE").size(), 1u);
    EXPECT_EQ(body(requests("DELETE")[0]).value(QStringLiteral("expected_revision")).toInt(), 1);
    EXPECT_FALSE(test::TextModuleStoreProbe::confirmed(*store).contains(a.id));
    EXPECT_TRUE(library().module(token, wireID(a.id))->value(QStringLiteral("deleted")).toBool());
}

TEST_F(TextModuleSyncTest, ChangesWhileInFlightGoNextAndPassesAreBounded) {
    start();
    const TextModule m = create(QStringLiteral("Brief"));
    // Every answer is held until the user has changed the module once more.
    for (int pass = 1; pass <= Store::kMaxPasses; ++pass) {
        const QString hold = QStringLiteral("pass-%1").arg(pass);
        library().holdNext(token, hold);
        if (pass == 1)
            scheduler().advance(Store::kDebounce);
        ASSERT_TRUE(scheduler().pumpUntil([&] { return requests("PUT").size() == std::size_t(pass); }));
        const QJsonObject sent = body(requests("PUT").back());
        EXPECT_EQ(sent.value(QStringLiteral("expected_revision")).toInt(), pass - 1);
        EXPECT_EQ(sent.value(QStringLiteral("title")).toString(),
                  pass == 1 ? QStringLiteral("Brief") : QStringLiteral("Brief %1").arg(pass - 1));
        retitled(m.id, QStringLiteral("Brief %1").arg(pass));
        // The newer version waits with the copy in flight and the base it had.
        EXPECT_EQ(test::TextModuleStoreProbe::pending(*store).at(m.id).sent->module.title,
                  sent.value(QStringLiteral("title")).toString());
        EXPECT_EQ(test::TextModuleStoreProbe::pending(*store).at(m.id).baseRevision, pass - 1);
        // Its own debounce only asks the running push for one more pass.
        scheduler().advance(Store::kDebounce);
        EXPECT_TRUE(test::TextModuleStoreProbe::isSyncing(*store));
        server.service().release(hold);
    }
    idle();
    // Five passes, each leaving a newer version behind: the rest waits for the retry.
    EXPECT_EQ(requests("PUT").size(), std::size_t(Store::kMaxPasses));
    EXPECT_TRUE(test::TextModuleStoreProbe::isRetryScheduled(*store));
    EXPECT_EQ(test::TextModuleStoreProbe::pending(*store).at(m.id).module.title, QStringLiteral("Brief 5"));
    EXPECT_EQ(test::TextModuleStoreProbe::pending(*store).at(m.id).baseRevision, 5);
    EXPECT_FALSE(test::TextModuleStoreProbe::pending(*store).at(m.id).sent);
    scheduler().advance(Store::kFirstRetryDelay);
    idle();
    EXPECT_EQ(requests("PUT").size(), std::size_t(Store::kMaxPasses + 1));
    EXPECT_TRUE(test::TextModuleStoreProbe::pending(*store).empty());
    EXPECT_EQ(test::TextModuleStoreProbe::confirmed(*store).at(m.id).title, QStringLiteral("Brief 5"));
    EXPECT_EQ(test::TextModuleStoreProbe::retryDelay(*store), Store::kFirstRetryDelay);
}

TEST_F(TextModuleSyncTest, AFetchOvertakenByAFoldedAnswerIsFetchedAgainWhole) {
    start();
    const TextModule m = create(QStringLiteral("Brief"));
    library().holdNext(token, QStringLiteral("put"));
    scheduler().advance(Store::kDebounce);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return requests("PUT").size() == 1; }));
    // A library from before the save is on its way while the save's answer is folded in.
    server.service().script(QStringLiteral("text_modules"), {},
                            dev::Response{.body = R"({"success":true,"modules":[],"library_revision":1})",
                                          .heldUntil = QStringLiteral("get")});
    store->refreshLibrary();
    ASSERT_TRUE(scheduler().pumpUntil([&] { return requests("GET").size() == 2; }));
    server.service().release(QStringLiteral("put"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !test::TextModuleStoreProbe::isSyncing(*store); }));
    EXPECT_EQ(test::TextModuleStoreProbe::confirmEpoch(*store), 1u);
    server.service().release(QStringLiteral("get"));
    idle();
    ASSERT_EQ(requests("GET").size(), 3u);
    EXPECT_EQ(requests("GET")[2].queryItem(QStringLiteral("if_library_revision")), QString());
    EXPECT_EQ(test::TextModuleStoreProbe::confirmed(*store).at(m.id).revision, 1);
    EXPECT_TRUE(isShown(m.id));
    EXPECT_EQ(test::TextModuleStoreProbe::libraryRevision(*store), library().libraryRevision(token));
}

TEST_F(TextModuleSyncTest, FailuresKeepTheSentCopyAndBackOff) {
    start();
    const TextModule m = create(QStringLiteral("Brief"));
    server.service().script(QStringLiteral("text_modules"), {}, dev::Response{.status = 503, .body = "{}"});
    push();
    ASSERT_EQ(store->syncError(), Store::pushFailedText());
    ASSERT_TRUE(test::TextModuleStoreProbe::pending(*store).at(m.id).sent);
    const Store::Sent sent = *test::TextModuleStoreProbe::pending(*store).at(m.id).sent;
    EXPECT_EQ(file()->pending.at(m.id).sent, sent);
    EXPECT_TRUE(test::TextModuleStoreProbe::isRetryScheduled(*store));

    // The waits grow 15, 30, 60, 120, 240, 300, 300 seconds; every retry fetches first.
    const std::vector<int> waits{15, 30, 60, 120, 240, 300, 300};
    for (int wait : waits) {
        server.service().script(QStringLiteral("text_modules"), {},
                                dev::Response{.status = 503, .body = "{}"});
        const std::size_t before = server.service().requestsFor(QStringLiteral("text_modules"), {}).size();
        scheduler().advance(std::chrono::seconds(wait) - 1ms);
        idle();
        EXPECT_EQ(server.service().requestsFor(QStringLiteral("text_modules"), {}).size(), before) << wait;
        scheduler().advance(1ms);
        idle();
        EXPECT_EQ(server.service().requestsFor(QStringLiteral("text_modules"), {}).size(), before + 1)
            << wait;
        EXPECT_EQ(store->syncError(), Store::fetchFailedText());
    }
    EXPECT_EQ(test::TextModuleStoreProbe::retryDelay(*store), Store::kMaxRetryDelay);

    // The next retry fetches and sends the same copy; a clean push resets the delay.
    scheduler().advance(Store::kMaxRetryDelay);
    idle();
    ASSERT_EQ(requests("PUT").size(), 2u);
    EXPECT_EQ(body(requests("PUT")[1]), body(requests("PUT")[0]));
    EXPECT_TRUE(test::TextModuleStoreProbe::pending(*store).empty());
    EXPECT_EQ(store->syncError(), std::nullopt);
    EXPECT_EQ(test::TextModuleStoreProbe::retryDelay(*store), Store::kFirstRetryDelay);
    EXPECT_FALSE(test::TextModuleStoreProbe::isRetryScheduled(*store));
}

TEST_F(TextModuleSyncTest, StaleAnswersBecomeConflictsTheUserSettles) {
    const QUuid brief = onService(QStringLiteral("Brief"));
    const QUuid gruss = onService(QStringLiteral("Gruß"));
    const QUuid notiz = onService(QStringLiteral("Notiz"));
    start();

    // Changed here and on another device: the service's version shows, the user's waits.
    retitled(brief, QStringLiteral("Mein Brief"));
    library().change(token, wireID(brief), {{QStringLiteral("title"), QStringLiteral("Sein Brief")}});
    // Changed here, deleted on another device.
    retitled(gruss, QStringLiteral("Mein Gruß"));
    library().remove(token, wireID(gruss));
    // Deleted here, changed on another device.
    ASSERT_TRUE(store->deleteModule(notiz));
    library().change(token, wireID(notiz), {{QStringLiteral("title"), QStringLiteral("Neue Notiz")}});
    push();

    ASSERT_EQ(store->conflicts().size(), 3u);
    EXPECT_EQ(store->conflicts().at(brief).reason, Reason::changedElsewhere);
    EXPECT_EQ(store->conflicts().at(brief).local.title, QStringLiteral("Mein Brief"));
    EXPECT_EQ(shown(brief).title, QStringLiteral("Sein Brief"));
    EXPECT_EQ(store->conflicts().at(gruss).reason, Reason::deletedElsewhere);
    EXPECT_FALSE(isShown(gruss));
    EXPECT_EQ(store->conflicts().at(notiz).reason, Reason::notDeletedChanged);
    EXPECT_EQ(shown(notiz).title, QStringLiteral("Neue Notiz"));
    EXPECT_TRUE(test::TextModuleStoreProbe::pending(*store).empty());
    EXPECT_EQ(file()->conflicts, store->conflicts());

    // Keep mine over the service's version; keep mine of a deleted module re-creates it.
    auto mine = store->keepMine(brief);
    ASSERT_TRUE(mine);
    EXPECT_EQ(test::TextModuleStoreProbe::pending(*store).at(brief).baseRevision, 2);
    auto again = store->keepMine(gruss);
    ASSERT_TRUE(again);
    EXPECT_NE(again->id, gruss);
    EXPECT_EQ(again->title, QStringLiteral("Mein Gruß"));
    EXPECT_EQ(test::TextModuleStoreProbe::pending(*store).at(again->id).baseRevision, 0);
    // Delete anyway: queued against the service's revision.
    ASSERT_TRUE(store->discardConflict(notiz));
    ASSERT_TRUE(store->deleteModule(notiz));
    EXPECT_EQ(test::TextModuleStoreProbe::pending(*store).at(notiz).kind, Kind::remove);
    EXPECT_EQ(test::TextModuleStoreProbe::pending(*store).at(notiz).baseRevision, 2);
    EXPECT_TRUE(store->conflicts().empty());
    EXPECT_EQ(store->keepMine(brief), std::unexpected(Store::EditError(E::NotLoaded{})));
    push();
    EXPECT_TRUE(test::TextModuleStoreProbe::pending(*store).empty());
    EXPECT_TRUE(store->conflicts().empty());
    EXPECT_EQ(library().module(token, wireID(brief))->value(QStringLiteral("title")).toString(),
              QStringLiteral("Mein Brief"));
    EXPECT_EQ(library().module(token, wireID(again->id))->value(QStringLiteral("title")).toString(),
              QStringLiteral("Mein Gruß"));
    EXPECT_TRUE(library().module(token, wireID(notiz))->value(QStringLiteral("deleted")).toBool());
}

TEST_F(TextModuleSyncTest, RefusedOperationsAreRecordedNotRetried) {
    const QUuid kept = onService(QStringLiteral("Vorlage"));
    start();
    // A name another device took meanwhile.
    const TextModule clash = create(QStringLiteral("Termin"));
    onService(QStringLiteral("Anderer"), {QStringLiteral("Termin")});
    push();
    EXPECT_EQ(store->conflicts().at(clash.id).reason, Reason::nameTaken);
    EXPECT_FALSE(isShown(clash.id));
    EXPECT_TRUE(test::TextModuleStoreProbe::pending(*store).empty());

    // Any other code: rejected, the last confirmed version shows.
    retitled(kept, QStringLiteral("Vorlage neu"));
    library().refuseNext(token, 422, QStringLiteral("text_module_invalid"));
    push();
    EXPECT_EQ(store->conflicts().at(kept).reason, Reason::rejected);
    EXPECT_EQ(store->conflicts().at(kept).local.title, QStringLiteral("Vorlage neu"));
    EXPECT_EQ(shown(kept).title, QStringLiteral("Vorlage"));

    // A refused delete is not put back to be refused forever: it becomes a conflict, and the
    // module the service still has shows again.
    ASSERT_TRUE(store->discardConflict(kept));
    ASSERT_TRUE(store->deleteModule(kept));
    EXPECT_FALSE(isShown(kept));
    library().refuseNext(token, 403, QStringLiteral("text_module_locked"));
    push();
    EXPECT_TRUE(test::TextModuleStoreProbe::pending(*store).empty());
    EXPECT_EQ(store->conflicts().at(kept).reason, Reason::rejected);
    EXPECT_TRUE(isShown(kept));
    EXPECT_FALSE(test::TextModuleStoreProbe::isRetryScheduled(*store));
    const std::size_t sent = requests("DELETE").size();
    push();
    EXPECT_EQ(requests("DELETE").size(), sent);

    // Discarding keeps what the service has.
    ASSERT_TRUE(store->discardConflict(clash.id));
    EXPECT_FALSE(isShown(clash.id));
    EXPECT_EQ(store->conflicts().size(), 1u);
}

TEST_F(TextModuleSyncTest, AnswersAfterTheOwnerChangedAreDropped) {
    start();
    const TextModule m = create(QStringLiteral("Brief"));
    library().holdNext(token, QStringLiteral("late"));
    scheduler().advance(Store::kDebounce);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return requests("PUT").size() == 1; }));
    session->signOut();
    scheduler().settle();
    EXPECT_EQ(test::TextModuleStoreProbe::owner(*store), std::nullopt);
    server.service().release(QStringLiteral("late"));
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return test::TextModuleStoreProbe::runningTasks(*store) == 0; })); // dropped
    EXPECT_TRUE(store->modules().isEmpty());
    EXPECT_EQ(store->syncError(), std::nullopt);
    EXPECT_FALSE(test::TextModuleStoreProbe::isRetryScheduled(*store));
    // The account's file still holds the operation as sent; the next sign-in sends it again and
    // its stale answer settles it.
    ASSERT_TRUE(file()->pending.at(m.id).sent);
    test::signInTestUser(*session, token, 42);
    idle();
    EXPECT_EQ(requests("PUT").size(), 2u);
    EXPECT_TRUE(test::TextModuleStoreProbe::pending(*store).empty());
    EXPECT_EQ(test::TextModuleStoreProbe::confirmed(*store).at(m.id).revision, 1);
}

TEST_F(TextModuleSyncTest, UnauthorizedEndsThePushWithoutMessage) {
    start();
    create(QStringLiteral("Brief"));
    server.service().script(
        QStringLiteral("text_modules"), {},
        dev::Response{.status = 401, .body = R"({"success":false,"error":"unauthorized"})"});
    push();
    EXPECT_EQ(session->session(), std::nullopt);
    EXPECT_EQ(test::TextModuleStoreProbe::owner(*store), std::nullopt);
    EXPECT_EQ(store->syncError(), std::nullopt);
    EXPECT_FALSE(test::TextModuleStoreProbe::isRetryScheduled(*store));
    EXPECT_EQ(file()->pending.size(), 1u);
}

TEST_F(TextModuleSyncTest, EditChecksCapsAndRollback) {
    const QUuid arzt = onService(QStringLiteral("Befund"), {QStringLiteral("ARZTBRIEF!")});
    start();
    // Names clash by match key across titles and aliases.
    EXPECT_EQ(store->validateEdit(
                  Store::newModule(QStringLiteral("Arztbrief"), {}, QStringLiteral("x"), true), true),
              Store::EditError(E::NameTaken{QStringLiteral("arztbrief")}));
    EXPECT_EQ(store->validateEdit(
                  Store::newModule(QStringLiteral("Arzt-Brief"), {}, QStringLiteral("x"), true), true),
              std::nullopt);
    EXPECT_EQ(store->validateEdit(Store::newModule(QStringLiteral(" "), {}, QStringLiteral("x"), true), true),
              Store::EditError(E::Invalid{QStringLiteral("title")}));
    // The editor's test for changes made elsewhere.
    TextModule opened = shown(arzt);
    TextModule edited = opened;
    edited.bodySource = QStringLiteral("Neu");
    library().change(token, wireID(arzt), {{QStringLiteral("body_source"), QStringLiteral("Anders")}});
    store->refreshLibrary();
    idle();
    EXPECT_EQ(store->saveModule(edited, opened), std::unexpected(Store::EditError(E::ChangedSinceOpened{})));
    opened = shown(arzt);
    edited = opened;
    edited.bodySource = QStringLiteral("Neu");
    ASSERT_TRUE(store->saveModule(edited, opened));
    EXPECT_EQ(test::TextModuleStoreProbe::pending(*store).at(arzt).baseRevision, 2);

    // Duplicates take the next free title, also past aliases.
    TextModule brief = create(QStringLiteral("Brief"));
    create(QStringLiteral("Brief (Kopie)"));
    auto copy = store->duplicateModule(brief);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title, QStringLiteral("Brief (Kopie 2)"));
    TextModule aliased = Store::newModule(QStringLiteral("Notiz"), {QStringLiteral("brief kopie 3")},
                                          QStringLiteral("x"), false);
    ASSERT_TRUE(store->stageUpsert(aliased, 0));
    auto third = store->duplicateModule(aliased);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->title, QStringLiteral("Notiz (Kopie)"));
    EXPECT_TRUE(third->spokenAliases.isEmpty());
    EXPECT_FALSE(third->isEnabled);
    auto fourth = store->duplicateModule(brief);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->title, QStringLiteral("Brief (Kopie 4)"));

    // A module created here and never sent is deleted without a request.
    const TextModule fresh = create(QStringLiteral("Entwurf"));
    ASSERT_TRUE(store->deleteModule(fresh.id));
    EXPECT_FALSE(test::TextModuleStoreProbe::pending(*store).contains(fresh.id));
    EXPECT_FALSE(store->deleteModule(fresh.id));
}

TEST_F(TextModuleSyncTest, LibraryCapsAndRollback) {
    // 69 modules of 60 000 bytes each on the service, and a small one to grow.
    const QString euro(20000, QChar(0x20AC));
    for (int i = 0; i < 69; ++i)
        library().change(token, wireID(QUuid::createUuid()),
                         {{QStringLiteral("title"), QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'))},
                          {QStringLiteral("body_source"), euro}});
    const QUuid grow = onService(QStringLiteral("Wachsend"));
    start();
    qsizetype total = 0;
    for (const TextModule& m : store->modules())
        total += textModuleByteSize(m);
    TextModule big = shown(grow);
    const qsizetype room =
        Store::kMaxLibraryBytes - (total - textModuleByteSize(big)) - big.title.toUtf8().size();
    ASSERT_GT(room, 0);
    ASSERT_LT(room, 60000);
    big.bodySource = QString(room / 3, QChar(0x20AC)) + QString(room % 3, QLatin1Char('a'));
    ASSERT_TRUE(store->saveModule(big)); // exactly 4 MiB
    big.bodySource.append(QLatin1Char('a'));
    EXPECT_EQ(store->saveModule(big), std::unexpected(Store::EditError(E::Limit{})));
    push();

    // 200 modules: no new one, no duplicate; a change of one of them passes.
    store.reset();
    for (int i = 0; i < Store::kMaxModules - 70; ++i)
        onService(QStringLiteral("Klein %1").arg(i));
    library().change(token, wireID(grow), {{QStringLiteral("body_source"), QStringLiteral("x")}});
    start();
    ASSERT_EQ(store->modules().size(), Store::kMaxModules);
    TextModule extra = Store::newModule(QStringLiteral("Zuviel"), {}, QStringLiteral("x"), true);
    EXPECT_EQ(store->validateEdit(extra, true), Store::EditError(E::Limit{}));
    extra.title = QStringLiteral("Klein 1"); // over the cap and a clash: the cap is reported
    EXPECT_EQ(store->validateEdit(extra, true), Store::EditError(E::Limit{}));
    EXPECT_EQ(store->duplicateModule(shown(grow)), std::unexpected(Store::EditError(E::Limit{})));
    TextModule off = shown(grow);
    off.isEnabled = false;
    ASSERT_TRUE(store->saveModule(off));
    push();
    EXPECT_TRUE(test::TextModuleStoreProbe::pending(*store).empty());

    // A folder that cannot be written takes every edit back whole; nothing is pushed.
    store->recordUse(grow, WallTime(std::chrono::seconds(1'700'000'000)));
    const auto pendingBefore = test::TextModuleStoreProbe::pending(*store);
    const auto modulesBefore = store->modules();
    ASSERT_TRUE(QDir(libFolder()).removeRecursively());
    {
        QFile blocker(libFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a plain file: not even root writes into it
    }
    TextModule changed = shown(grow);
    changed.title = QStringLiteral("Anders");
    EXPECT_EQ(store->saveModule(changed), std::unexpected(Store::EditError(E::Storage{})));
    EXPECT_FALSE(store->deleteModule(grow));
    EXPECT_EQ(test::TextModuleStoreProbe::pending(*store), pendingBefore);
    EXPECT_EQ(store->modules(), modulesBefore);
    EXPECT_TRUE(store->lastUsed(grow));
    EXPECT_FALSE(test::TextModuleStoreProbe::isSyncScheduled(*store));
}

} // namespace detail_TextModuleSyncTest

} // namespace zv
