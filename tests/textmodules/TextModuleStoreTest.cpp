// The text-module store's snapshot files in a real folder: the exact stored form and its mode,
// loading per owner, setting aside unreadable and foreign files, the earlier single file, the
// visible list, following the session, and the wipe of a deleted account with its pending list.

#include "stores/TextModuleStore.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/ServiceFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestSessionStore.h"
#include "support/TextModuleStoreProbe.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace detail_TextModuleStoreTest {

using test::scheduler;
using Store = TextModuleStore;
using Kind = TextModuleSyncRules::OpKind;

TextModule module(const char* id, const char* title, int revision = 1) {
    TextModule m;
    m.id = QUuid::fromString(QString::fromLatin1(id));
    m.title = QString::fromUtf8(title);
    m.bodySource = QStringLiteral("Hallo [[Name]]");
    m.revision = revision;
    m.updatedAt = WallTime(std::chrono::seconds(1'740'820'500)); // 2025-03-01T09:15:00Z
    return m;
}

const char* kA = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
const char* kB = "0A1B2C3D-0000-4000-8000-000000000001";

struct Fixture : ::testing::Test {
    test::ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keys{keychain, QStringLiteral("at.qelto.zelvan.zodi")};
    QString folder = test::makeTempDir(QStringLiteral("modules"));
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(folder + QStringLiteral("/defaults.plist"));
    std::unique_ptr<SessionStore> session = test::makeTestSessionStore(keys, *defaults, client);
    std::unique_ptr<Store> store;

    void TearDown() override {
        store.reset();
        session.reset();
    }
    void make() {
        store = std::make_unique<Store>(Store::Setup{.defaults = defaults, .directory = folder});
        store->configure(nullptr, session.get());
    }
    QString file(qint64 owner) { return folder + QStringLiteral("/text-modules-%1.json").arg(owner); }
    void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList entries() {
        QStringList out =
            QDir(folder).entryList({QStringLiteral("text-modules*")}, QDir::Files | QDir::System);
        out.sort();
        return out;
    }
    Store::Snapshot snapshot(qint64 owner) {
        Store::Snapshot s;
        s.owner = owner;
        s.confirmed = {module(kA, "Brief 10"), module(kB, "Brief 2")};
        return s;
    }
};

using TextModuleStoreTest = Fixture;

TEST_F(TextModuleStoreTest, StoredFormAndMode) {
    make();
    test::signInTestUser(*session, QStringLiteral("tok-A"), 42);
    ASSERT_EQ(test::TextModuleStoreProbe::owner(*store), 42);
    EXPECT_FALSE(store->isLoaded());
    store->recordUse(QUuid::fromString(QString::fromLatin1(kA)),
                     WallTime(std::chrono::milliseconds(1'740'820'500'750)));
    const QByteArray bytes = read(file(42));
    EXPECT_EQ(
        bytes,
        QByteArray(R"({"confirmed":[],"conflicts":[],"lastUsed":["E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
                   R"("2025-03-01T09:15:00Z"],"owner":42,"pending":[]})"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file(42)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A full snapshot round-trips; a plain module as "sent" reads as a sent copy of the pending op.
    Store::Snapshot s = snapshot(42);
    s.libraryRevision = 9;
    s.pending[QUuid::fromString(QString::fromLatin1(kB))] = Store::Pending{
        Kind::remove, 1, module(kB, "Brief 2"), Store::Sent{Kind::remove, 1, module(kB, "Brief 2")}};
    s.conflicts[QUuid::fromString(QString::fromLatin1(kA))] =
        Store::Conflict{TextModuleSyncRules::ConflictReason::nameTaken, module(kA, "Brief 10")};
    EXPECT_EQ(Store::decodeSnapshot(Store::encodeSnapshot(s)), s);
    QJsonObject o = QJsonDocument::fromJson(Store::encodeSnapshot(s)).object();
    QJsonArray pending = o.value(QStringLiteral("pending")).toArray();
    QJsonObject op = pending[1].toObject();
    op.insert(QStringLiteral("sent"), op.value(QStringLiteral("module")));
    pending[1] = op;
    o.insert(QStringLiteral("pending"), pending);
    const auto plain = Store::decodeSnapshot(QJsonDocument(o).toJson());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pending.begin()->second.sent, (Store::Sent{Kind::remove, 1, module(kB, "Brief 2")}));
    op.insert(QStringLiteral("sent"), 5);
    pending[1] = op;
    o.insert(QStringLiteral("pending"), pending);
    EXPECT_EQ(Store::decodeSnapshot(QJsonDocument(o).toJson())->pending.begin()->second.sent, std::nullopt);
    // Fractions of a second, a missing "lastUsed" or an odd id map: unreadable.
    QJsonObject broken = QJsonDocument::fromJson(Store::encodeSnapshot(s)).object();
    broken.remove(QStringLiteral("lastUsed"));
    EXPECT_EQ(Store::decodeSnapshot(QJsonDocument(broken).toJson()), std::nullopt);
    broken = QJsonDocument::fromJson(Store::encodeSnapshot(s)).object();
    broken.insert(QStringLiteral("lastUsed"), QJsonArray{QString::fromLatin1(kA)});
    EXPECT_EQ(Store::decodeSnapshot(QJsonDocument(broken).toJson()), std::nullopt);
    EXPECT_EQ(Store::parseDate(QStringLiteral("2025-03-01T09:15:00.5Z")), std::nullopt);
}

TEST_F(TextModuleStoreTest, LoadsPerOwnerAndSetsAsideWhatItCannotUse) {
    Store::Snapshot s = snapshot(42);
    s.pending[QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"))] = Store::Pending{
        Kind::upsert, 0, module("11111111-2222-4333-8444-555555555555", "Anrede"), std::nullopt};
    s.pending[QUuid::fromString(QString::fromLatin1(kB))] =
        Store::Pending{Kind::remove, 1, module(kB, "Brief 2"), {}};
    write(file(42), Store::encodeSnapshot(s));
    make();
    test::signInTestUser(*session, QStringLiteral("tok-A"), 42);
    EXPECT_TRUE(store->isLoaded());
    QStringList titles;
    for (const TextModule& m : store->modules())
        titles << m.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Anrede"), QStringLiteral("Brief 10")}));
    EXPECT_EQ(test::TextModuleStoreProbe::libraryRevision(*store), std::nullopt);

    // A file of user 7 found as the file of user 43: set aside, library empty and not loaded.
    write(file(43), Store::encodeSnapshot(snapshot(7)));
    test::signInTestUser(*session, QStringLiteral("tok-B"), 43);
    EXPECT_FALSE(store->isLoaded());
    EXPECT_TRUE(store->modules().isEmpty());
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("text-modules-42.json"),
                                      QStringLiteral("text-modules-43.corrupt-2026-01-01T00-00-00Z.json")}));

    // Sorting: digits by value.
    Store::Snapshot sorted = snapshot(44);
    write(file(44), Store::encodeSnapshot(sorted));
    test::signInTestUser(*session, QStringLiteral("tok-C"), 44);
    EXPECT_EQ(store->modules()[0].title, QStringLiteral("Brief 2"));

    // Signed out: nothing.
    session->signOut();
    ASSERT_TRUE(
        scheduler().pumpUntil([this] { return !test::TextModuleStoreProbe::owner(*store).has_value(); }));
    EXPECT_TRUE(store->modules().isEmpty());
}

TEST_F(TextModuleStoreTest, EarlierSingleFileIsMigratedOrSetAside) {
    write(folder + QStringLiteral("/text-modules.json"), Store::encodeSnapshot(snapshot(42)));
    make();
    test::signInTestUser(*session, QStringLiteral("tok-A"), 42);
    EXPECT_TRUE(store->isLoaded());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("text-modules-42.json")});

    // Another single file of the same owner while the owner's file exists: set aside.
    write(folder + QStringLiteral("/text-modules.json"), Store::encodeSnapshot(snapshot(42)));
    store->activate(42);
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("text-modules-42.json"),
                                      QStringLiteral("text-modules.corrupt-2026-01-01T00-00-00Z.json")}));
    // A broken one: set aside too (a second later, its own name).
    scheduler().sleepSystem(std::chrono::seconds(1));
    write(folder + QStringLiteral("/text-modules.json"), "{");
    store->activate(42);
    EXPECT_EQ(entries().size(), 3);
    EXPECT_FALSE(entries().contains(QStringLiteral("text-modules.json")));
}

TEST_F(TextModuleStoreTest, AFolderThatCannotBeWrittenFailsTheWrite) {
    // The tests run as root, for whom a read-only mode is no obstacle: the folder is replaced by a
    // plain file, which no one can write into.
    const QString lib = folder + QStringLiteral("/lib");
    ASSERT_TRUE(QDir().mkpath(lib));
    store = std::make_unique<Store>(Store::Setup{.defaults = defaults, .directory = lib});
    store->configure(nullptr, session.get());
    test::signInTestUser(*session, QStringLiteral("tok-A"), 42);
    EXPECT_TRUE(store->saveSnapshot());
    ASSERT_TRUE(QDir(lib).removeRecursively());
    write(lib, "not a folder");
    EXPECT_FALSE(store->saveSnapshot());
    EXPECT_EQ(read(lib), "not a folder");
}

TEST_F(TextModuleStoreTest, DeletedAccountIsWipedAndOnlyOwnFilesLeaveTheWipeList) {
    write(file(42), Store::encodeSnapshot(snapshot(42)));
    write(file(43), Store::encodeSnapshot(snapshot(43)));
    make();
    test::signInTestUser(*session, QStringLiteral("tok-A"), 42);
    NotificationCenter::defaultCenter().post(SettingsStore::authDidClearNotification,
                                             {{QStringLiteral("reason"), QStringLiteral("loggedOut")}});
    scheduler().settle();
    EXPECT_TRUE(QFile::exists(file(42)));
    NotificationCenter::defaultCenter().post(SettingsStore::authDidClearNotification,
                                             {{QStringLiteral("reason"), QStringLiteral("accountDeleted")}});
    scheduler().settle();
    EXPECT_FALSE(QFile::exists(file(42)));
    EXPECT_TRUE(QFile::exists(file(43)));

    // The wipe list at the next start: the store's own file goes; a symlink, a path with "..", a
    // foreign name and a file of another folder are dropped without being touched.
    const QString other = test::makeTempDir(QStringLiteral("other"));
    write(other + QStringLiteral("/text-modules-5.json"), "keep");
    write(folder + QStringLiteral("/notes.json"), "keep");
    write(folder + QStringLiteral("/target.json"), "keep");
    ASSERT_EQ(::symlink(QFile::encodeName(folder + QStringLiteral("/target.json")).constData(),
                        QFile::encodeName(file(44)).constData()),
              0);
    defaults->set(Store::kWipePendingKey,
                  QStringList{file(43), file(44),
                              folder + QStringLiteral("/../") + QDir(folder).dirName() +
                                  QStringLiteral("/text-modules-45.json"),
                              folder + QStringLiteral("/notes.json"),
                              other + QStringLiteral("/text-modules-5.json"),
                              folder + QStringLiteral("/text-modules-x.json")});
    store.reset();
    make();
    EXPECT_FALSE(QFile::exists(file(43)));
    EXPECT_TRUE(QFileInfo(file(44)).isSymLink());
    EXPECT_EQ(read(folder + QStringLiteral("/target.json")), "keep");
    EXPECT_EQ(read(folder + QStringLiteral("/notes.json")), "keep");
    EXPECT_EQ(read(other + QStringLiteral("/text-modules-5.json")), "keep");
    EXPECT_FALSE(defaults->contains(Store::kWipePendingKey));
}

} // namespace detail_TextModuleStoreTest

} // namespace zv
