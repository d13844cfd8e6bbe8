#include "history/DictationRecoveryStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace zv {

namespace detail_DictationRecoveryStoreTest {

using namespace std::chrono_literals;

AudioFileStore::RecoveryCandidate candidate(const QString& name, int minutes) {
    return {QStringLiteral("/rec/") + name + QStringLiteral(".m4a"), 100, 1.0, false,
            WallTime(std::chrono::minutes(minutes))};
}

QStringList names(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* text : texts)
        out << QString::fromLatin1(text);
    return out;
}

struct Fixture {
    DictationRecoveryStore list;
    QStringList removed;
    int released = 0;
    Fixture() {
        QObject::connect(&list, &DictationRecoveryStore::removed,
                         [this](const QString& id) { removed << id; });
        QObject::connect(&list, &DictationRecoveryStore::released, [this] { ++released; });
    }
    QStringList ids() const {
        QStringList out;
        for (const auto& item : list.items())
            out << item.id;
        return out;
    }
};

} // namespace detail_DictationRecoveryStoreTest

// Newest first; an equal date goes after the listed one; a listed id is never added twice.
TEST(DictationRecoveryStore, AddKeepsNewestFirstAndOneItemPerID) {
    using namespace detail_DictationRecoveryStoreTest;
    Fixture f;
    f.list.add(candidate(QStringLiteral("a"), 10), QStringLiteral("A"), QStringLiteral("eins"), false);
    f.list.add(candidate(QStringLiteral("b"), 20), QStringLiteral("B"), {}, false);
    f.list.add(candidate(QStringLiteral("c"), 10), QStringLiteral("C"), {}, true);
    f.list.add(candidate(QStringLiteral("d"), 1), QStringLiteral("D"), {}, false);
    f.list.add(candidate(QStringLiteral("x"), 99), QStringLiteral("A"), QStringLiteral("zwei"), true);
    EXPECT_EQ(f.ids(), names({"B", "A", "C", "D"}));
    const auto* a = f.list.item(QStringLiteral("A"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, QStringLiteral("eins"));
    EXPECT_FALSE(a->working);
    EXPECT_EQ(a->audioURL, a->candidate.url);
    EXPECT_EQ(f.released, 0);
}

// `released` is emitted exactly when an item goes from working to idle, or a listed item leaves.
TEST(DictationRecoveryStore, ReleaseRule) {
    using namespace detail_DictationRecoveryStoreTest;
    Fixture f;
    f.list.add(candidate(QStringLiteral("a"), 1), QStringLiteral("A"), {}, true);
    f.list.markCompleted(QStringLiteral("A"), QStringLiteral("fertig"));
    f.list.markNoTextRecognized(QStringLiteral("A"));
    f.list.markAwaitingConnection(QStringLiteral("A"));
    EXPECT_EQ(f.released, 0);
    EXPECT_TRUE(f.list.item(QStringLiteral("A"))->working);
    f.list.clearWorking(QStringLiteral("A"));
    EXPECT_EQ(f.released, 1);
    f.list.clearWorking(QStringLiteral("A"));
    f.list.stopWorking(QStringLiteral("A"), true);
    EXPECT_EQ(f.released, 1);
    f.list.markStarted(QStringLiteral("A"));
    EXPECT_FALSE(f.list.item(QStringLiteral("A"))->error);
    f.list.markDeleteFailed(QStringLiteral("A"));
    EXPECT_EQ(f.released, 2);
    EXPECT_EQ(f.list.item(QStringLiteral("A"))->error,
              QStringLiteral("Die Aufnahme konnte nicht gelöscht werden."));
    f.list.markStarted(QStringLiteral("A"));
    f.list.update(QStringLiteral("A"), [](DictationRecoveryStore::Item& item) { item.working = false; });
    EXPECT_EQ(f.released, 3);
    // Unknown ids change nothing.
    QSignalSpy changes(&f.list, &DictationRecoveryStore::itemsChanged);
    f.list.markStarted(QStringLiteral("Z"));
    f.list.clearWorking(QStringLiteral("Z"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(f.released, 3);
}

TEST(DictationRecoveryStore, RemovingItems) {
    using namespace detail_DictationRecoveryStoreTest;
    Fixture f;
    f.list.add(candidate(QStringLiteral("a"), 1), QStringLiteral("A"), {}, false);
    f.list.add(candidate(QStringLiteral("b"), 2), QStringLiteral("B"), {}, true);
    f.list.setSelectedID(QStringLiteral("A"));

    f.list.remove(QStringLiteral("Z"), true);
    EXPECT_EQ(f.removed, names({"Z"}));
    EXPECT_EQ(f.released, 0);
    f.list.remove(QStringLiteral("B"), false);
    EXPECT_EQ(f.list.selectedID(), QStringLiteral("A"));
    EXPECT_EQ(f.released, 1);
    f.list.remove(QStringLiteral("A"), true);
    EXPECT_FALSE(f.list.selectedID());
    EXPECT_EQ(f.removed, names({"Z", "A"}));
    EXPECT_EQ(f.released, 2);

    f.list.add(candidate(QStringLiteral("c"), 3), QStringLiteral("C"), {}, true);
    f.list.setSelectedID(QStringLiteral("C"));
    const QString before = f.list.generation();
    f.list.removeAll();
    EXPECT_TRUE(f.list.items().empty());
    EXPECT_FALSE(f.list.selectedID());
    EXPECT_NE(f.list.generation(), before);
    EXPECT_EQ(f.released, 2);
    EXPECT_EQ(f.removed.size(), 2);
}

// Only a completed item's separate audio copy is forgotten when its file was removed.
TEST(DictationRecoveryStore, ReconcileForgetsRemovedAudioCopies) {
    using namespace detail_DictationRecoveryStoreTest;
    Fixture f;
    for (const char* id : {"A", "B", "C"})
        f.list.add(candidate(QString::fromLatin1(id), 1), QString::fromLatin1(id), {}, false);
    const auto copyOf = [](const QString& id) {
        return QStringLiteral("/audio/") + id + QStringLiteral(".m4a");
    };
    f.list.update(QStringLiteral("A"), [&](auto& item) {
        item.completed = true;
        item.audioURL = copyOf(QStringLiteral("A"));
    });
    f.list.update(QStringLiteral("B"), [&](auto& item) { item.audioURL = copyOf(QStringLiteral("B")); });
    f.list.markCompleted(QStringLiteral("C"), {});
    f.list.reconcile({QStringLiteral("A.m4a"), QStringLiteral("B.m4a"), QStringLiteral("C.m4a")});
    EXPECT_FALSE(f.list.item(QStringLiteral("A"))->audioURL);
    EXPECT_EQ(f.list.item(QStringLiteral("B"))->audioURL, copyOf(QStringLiteral("B")));
    EXPECT_EQ(f.list.item(QStringLiteral("C"))->audioURL, QStringLiteral("/rec/C.m4a"));
}

} // namespace zv
