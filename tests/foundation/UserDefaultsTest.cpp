#include "foundation/UserDefaults.h"
#include "base/ReferenceDate.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "foundation/StoredDate.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSize>
#include <QtEndian>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zv {

namespace detail_UserDefaultsTest {
QString defaultsPath() {
    return ApplicationPaths(QStringLiteral("at.qelto.zelvan.zodi")).defaultsFile();
}

// Every kind, and what each typed reader answers for it: a value of another kind is absent.
void expectKinds(const UserDefaults& d) {
    EXPECT_EQ(d.boolValue(QStringLiteral("b")), true);
    EXPECT_EQ(d.integerValue(QStringLiteral("i")), 250);
    EXPECT_EQ(d.doubleValue(QStringLiteral("f")), 250.0);
    EXPECT_EQ(d.stringValue(QStringLiteral("s")), QStringLiteral("Grüße"));
    EXPECT_EQ(d.stringListValue(QStringLiteral("sl")),
              QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(d.dataValue(QStringLiteral("d")), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(d.dateValue(QStringLiteral("t")), QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC));
    const auto dict = d.dictionaryValue(QStringLiteral("m"));
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->value(QStringLiteral("n")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(d.arrayValue(QStringLiteral("a"))->size(), 2);

    // Integers and doubles stay apart, and no kind reads as another.
    EXPECT_EQ(d.doubleValue(QStringLiteral("i")), std::nullopt);
    EXPECT_EQ(d.integerValue(QStringLiteral("f")), std::nullopt);
    EXPECT_EQ(d.boolValue(QStringLiteral("i")), std::nullopt);
    EXPECT_EQ(d.integerValue(QStringLiteral("b")), std::nullopt);
    EXPECT_EQ(d.stringValue(QStringLiteral("d")), std::nullopt);
    EXPECT_EQ(d.dataValue(QStringLiteral("s")), std::nullopt);
    EXPECT_EQ(d.stringListValue(QStringLiteral("a")), std::nullopt); // mixed array
    EXPECT_EQ(d.dictionaryValue(QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(d.stringValue(QStringLiteral("missing")), std::nullopt);
}

void storeKinds(UserDefaults& d) {
    d.set(QStringLiteral("b"), true);
    d.set(QStringLiteral("i"), 250);
    d.set(QStringLiteral("f"), 250.0);
    d.set(QStringLiteral("s"), QStringLiteral("Grüße"));
    d.set(QStringLiteral("sl"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    d.set(QStringLiteral("d"), QByteArray("\x00\x01\xff", 3));
    d.set(QStringLiteral("t"), QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC));
    d.set(QStringLiteral("m"), QVariantMap{{QStringLiteral("n"), 3}});
    d.set(QStringLiteral("a"), QVariantList{1, QStringLiteral("x")});
}
// While it lives, this thread reads files as an ordinary user would: without the right to pass
// over file permissions (the tests run as root). Other threads keep theirs.
class WithoutReadOverride {
public:
    WithoutReadOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        ok_ = ::syscall(SYS_capget, &header_, saved_) == 0;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = ok_ && ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutReadOverride() {
        if (ok_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    bool ok() const { return ok_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool ok_ = false;
};

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace detail_UserDefaultsTest

// A file the app may not read, or a link in its place, is not damage: it stays where it is, as it
// is, and nothing of this run is written over it.
TEST(UserDefaults, AFileThatMayNotBeReadOrIsALinkIsLeftAsItIs) {
    using namespace detail_UserDefaultsTest;
    const QByteArray stored = UserDefaults::encode({{QStringLiteral("n"), qint64(1)}});
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link" : "mode 0000");
        test::logs().clear();
        const QString dir = test::makeTempDir();
        const QString path = dir + QStringLiteral("/app.defaults");
        const QString target = link ? test::makeTempDir() + QStringLiteral("/elsewhere.defaults") : path;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stored);
        f.close();
        if (link)
            ASSERT_TRUE(QFile::link(target, path));
        else
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);

        std::optional<UserDefaults> d;
        {
            WithoutReadOverride asUser;
            ASSERT_TRUE(asUser.ok());
            d.emplace(path);
        }
        EXPECT_TRUE(d->keys().isEmpty());
        EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("sie bleibt, wie sie ist")));
        d->setInteger(QStringLiteral("n"), 2);
        d->flush();
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("app.defaults")});
        EXPECT_EQ(QFileInfo(path).isSymLink(), link);
        EXPECT_EQ(readBytes(target), stored);
    }
}

// A key held twice, one copy unreadable: the readable copy is kept whichever comes first, and the
// log says so instead of reporting the key dropped.
TEST(UserDefaults, AKeyHeldTwiceKeepsItsReadableCopyAndSaysSo) {
    const auto bigEndian = [](quint64 v) {
        QByteArray b(8, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    const QDateTime marker(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    // One entry as the file holds it, past the header and the count.
    const auto entry = [](const QVariant& value) {
        return UserDefaults::encode({{QStringLiteral("t"), value}}).mid(12);
    };
    QByteArray unreadable = entry(marker);
    unreadable.replace(bigEndian(quint64(marker.date().toJulianDay())), bigEndian(5373484 + 400));
    const QByteArray readable = entry(qint64(7));
    const QByteArray head = UserDefaults::encode({}).left(8) + QByteArray("\0\0\0\2", 4);
    for (const QByteArray& bytes : {head + unreadable + readable, head + readable + unreadable}) {
        test::logs().clear();
        const QString path = test::makeTempDir() + QStringLiteral("/app.defaults");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        UserDefaults d(path);
        EXPECT_EQ(d.integerValue(QStringLiteral("t")), 7);
        EXPECT_FALSE(test::logs().containsAnywhere(QStringLiteral("Einstellung unlesbar, verworfen: t")));
        EXPECT_TRUE(test::logs().containsAnywhere(
            QStringLiteral("Einstellung doppelt, unlesbare Kopie verworfen, lesbare bleibt: t")));
    }
}

TEST(UserDefaults, KeepsEveryKindApartInMemoryAndAcrossARestart) {
    using namespace detail_UserDefaultsTest;
    {
        UserDefaults d(defaultsPath());
        storeKinds(d);
        expectKinds(d);
        d.flush();
    }
    UserDefaults reopened(defaultsPath()); // what a new process sees
    expectKinds(reopened);
    EXPECT_EQ(reopened.keys().size(), 9);
}

TEST(UserDefaults, RefusesKindsItCannotStore) {
    UserDefaults d(detail_UserDefaultsTest::defaultsPath());
    EXPECT_FALSE(d.set(QStringLiteral("x"), QVariant::fromValue(QSize(1, 2))));
    EXPECT_FALSE(
        d.set(QStringLiteral("y"), QVariantMap{{QStringLiteral("bad"), QVariant::fromValue(QSize())}}));
    // Dates beyond the years the file holds (1 to 9999) would make the whole file unreadable.
    EXPECT_FALSE(d.set(QStringLiteral("far"), QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)));
    EXPECT_TRUE(d.set(QStringLiteral("near"), QDateTime(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC)));
    EXPECT_FALSE(d.contains(QStringLiteral("x")));
    EXPECT_FALSE(d.contains(QStringLiteral("y")));
}

TEST(UserDefaults, RemovalPersistsAndTheFileIsOwnerOnly) {
    const QString path = detail_UserDefaultsTest::defaultsPath();
    {
        UserDefaults d(path);
        d.setString(QStringLiteral("keep"), QStringLiteral("1"));
        d.setString(QStringLiteral("drop"), QStringLiteral("2"));
        d.remove(QStringLiteral("drop"));
        d.flush();
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    UserDefaults reopened(path);
    EXPECT_EQ(reopened.keys(), QStringList{QStringLiteral("keep")});
}

TEST(UserDefaults, ChangeSignalArrivesOnTheMainThreadForSetAndRemove) {
    UserDefaults d(detail_UserDefaultsTest::defaultsPath());
    QSignalSpy spy(&d, &UserDefaults::valueChanged);
    d.setInteger(QStringLiteral("a"), 1);
    d.setInteger(QStringLiteral("a"), 1); // an equal value still notifies
    d.remove(QStringLiteral("a"));
    d.remove(QStringLiteral("a")); // nothing to remove: no signal
    EXPECT_EQ(spy.count(), 3);

    auto q = DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.writer-test"));
    bool deliveredOnMain = false;
    QObject::connect(&d, &UserDefaults::valueChanged, &d, [&] {
        deliveredOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    q->sync([&] { d.setBool(QStringLiteral("b"), true); });
    test::scheduler().settle();
    EXPECT_EQ(spy.count(), 4);
    EXPECT_TRUE(deliveredOnMain);
}

TEST(UserDefaults, ValuesSetAfterTheQueuesShutDownStillReachTheFile) {
    const QString path = detail_UserDefaultsTest::defaultsPath();
    {
        UserDefaults d(path);
        d.setString(QStringLiteral("late"), QStringLiteral("kept"));
        DispatchQueue::shutdownAll(); // the application's exit order: queues first, then the owners
    }
    EXPECT_EQ(UserDefaults(path).stringValue(QStringLiteral("late")), QStringLiteral("kept"));
}

TEST(UserDefaults, AnUnreadableFileIsMovedAsideAndTheDefaultsStartEmpty) {
    const QByteArray header("ZVDF\0\0\0\1", 8);
    const QByteArray key("\0\0\0\6\0k\0e\0y", 10);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not a defaults file", "not a defaults file"},
        // A bit array whose length reads as -1: Qt's own variant loader crashes on these 35 bytes.
        {"35 bytes of a bit array", header + QByteArray("\0\0\0\1", 4) + key +
                                        QByteArray("\0\0\0\x0d\0\xff\xff\xff\xff\xff\xff\xff\xff", 13)},
        {"a list announcing four billion entries",
         header + QByteArray("\0\0\0\1", 4) + key + QByteArray("\0\0\0\x0b\0\xff\xff\xff\xf0", 9)},
        {"a type the writer never stores",
         header + QByteArray("\0\0\0\1", 4) + key + QByteArray("\0\0\0\x27\0", 5)},
        {"larger than any settings file", QByteArray(33 << 20, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = test::makeTempDir();
        const QString path = dir + QStringLiteral("/app.defaults");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();

        UserDefaults d(path);
        EXPECT_TRUE(d.keys().isEmpty());
        const QStringList aside =
            QDir(dir).entryList({QStringLiteral("app.defaults.unreadable-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1);
        QFile kept(dir + QLatin1Char('/') + aside[0]);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        EXPECT_TRUE(test::logs().containsAnywhere(QStringLiteral("beiseitegelegt")));

        d.setInteger(QStringLiteral("n"), 1);
        d.flush();
        EXPECT_EQ(UserDefaults(path).integerValue(QStringLiteral("n")), 1);
    }

    // Not a regular file: moved aside too, and never opened in a way that blocks.
    const QString dir = test::makeTempDir();
    const QString fifo = dir + QStringLiteral("/app.defaults");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    UserDefaults d(fifo);
    EXPECT_TRUE(d.keys().isEmpty());
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("app.defaults.unreadable-*")}, QDir::System).size(), 1);
}

// One value the writer never produces (a date past 9999) among readable ones costs only its own
// key; a file cut short keeps the entries before the cut. The file as it was is kept aside and the
// readable part is written back under the file's name.
TEST(UserDefaults, UnreadableEntriesAreDroppedAndEveryReadableKeyIsKept) {
    const QDateTime marker(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
    const QVariantMap values{
        {QStringLiteral("bad.date"), marker},
        {QStringLiteral("bad.nested"), QVariantMap{{QStringLiteral("at"), marker}}},
        {QStringLiteral("keep.date"), QDateTime(QDate(2300, 1, 1), QTime(0, 0), Qt::UTC)},
        {QStringLiteral("keep.int"), qint64(7)},
        {QStringLiteral("keep.string"), QStringLiteral("x")},
    };
    // The marker date's day number, as the file holds it, moved past 9999-12-31.
    const auto bigEndian = [](quint64 v) {
        QByteArray b(8, '\0');
        qToBigEndian(v, b.data());
        return b;
    };
    QByteArray pastYear9999 = UserDefaults::encode(values);
    pastYear9999.replace(bigEndian(quint64(marker.date().toJulianDay())), bigEndian(5373484 + 400));
    QVariantMap readable = values;
    readable.remove(QStringLiteral("bad.date"));
    readable.remove(QStringLiteral("bad.nested"));
    const QByteArray whole = UserDefaults::encode(readable);

    const struct {
        const char* name;
        QByteArray bytes;
        QStringList kept;
        QStringList dropped;
    } cases[] = {
        {"dates past 9999",
         pastYear9999,
         {QStringLiteral("keep.date"), QStringLiteral("keep.int"), QStringLiteral("keep.string")},
         {QStringLiteral("bad.date"), QStringLiteral("bad.nested")}},
        {"cut short in the last value",
         whole.left(whole.size() - 3),
         {QStringLiteral("keep.date"), QStringLiteral("keep.int")},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::logs().clear();
        const QString dir = test::makeTempDir();
        const QString path = dir + QStringLiteral("/app.defaults");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();

        {
            UserDefaults d(path);
            EXPECT_EQ(d.keys(), c.kept);
            EXPECT_EQ(d.integerValue(QStringLiteral("keep.int")), 7);
            for (const QString& key : c.dropped)
                EXPECT_TRUE(
                    test::logs().containsAnywhere(QStringLiteral("Einstellung unlesbar, verworfen: ") + key));
            const QStringList aside =
                QDir(dir).entryList({QStringLiteral("app.defaults.unreadable-*")}, QDir::Files);
            ASSERT_EQ(aside.size(), 1);
            QFile kept(dir + QLatin1Char('/') + aside[0]);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.bytes);
            d.flush();
        }
        // The next start reads the written-back file whole: nothing more is set aside.
        UserDefaults next(path);
        EXPECT_EQ(next.keys(), c.kept);
        EXPECT_EQ(QDir(dir).entryList({QStringLiteral("app.defaults.unreadable-*")}, QDir::Files).size(), 1);
    }
}

// Dates of every year the file holds become points in time within 1950..2200: "now - then" on a
// date in 2300 or 9999 must not overflow the nanosecond count.
TEST(UserDefaults, StoredDatesOfAnyYearReadAsTimesWithinTheRange) {
    UserDefaults d(detail_UserDefaultsTest::defaultsPath());
    const struct {
        QDateTime stored;
        WallTime expected;
    } cases[] = {
        {QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC), WallTime(std::chrono::seconds(1767225600))},
        {QDateTime::fromMSecsSinceEpoch(1767225600250, Qt::UTC),
         WallTime(std::chrono::milliseconds(1767225600250))},
        {QDateTime(QDate(2300, 1, 1), QTime(0, 0), Qt::UTC), kLatestWallTime},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC), kLatestWallTime},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC), kEarliestWallTime},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), kEarliestWallTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString(Qt::ISODateWithMs).toStdString());
        ASSERT_TRUE(d.set(QStringLiteral("t"), c.stored));
        EXPECT_EQ(d.timeValue(QStringLiteral("t")), c.expected);
    }
    d.setString(QStringLiteral("s"), QStringLiteral("2026-01-01"));
    EXPECT_EQ(d.timeValue(QStringLiteral("s")), std::nullopt);
    EXPECT_EQ(d.timeValue(QStringLiteral("missing")), std::nullopt);
    // Written back, a time keeps its milliseconds.
    EXPECT_EQ(wallTimeFromDateTime(dateTimeFromWallTime(WallTime(std::chrono::milliseconds(1767225600250)))),
              WallTime(std::chrono::milliseconds(1767225600250)));
}

TEST(UserDefaults, NestingIsBoundedWhenSetSoEveryStoredFileReadsBack) {
    QVariant deep = QVariantList{1};
    for (int level = 1; level < 64; ++level) // 64 lists in all
        deep = QVariantList{deep};
    UserDefaults d(detail_UserDefaultsTest::defaultsPath());
    EXPECT_TRUE(d.set(QStringLiteral("ok"), deep));
    EXPECT_FALSE(d.set(QStringLiteral("deep"), QVariantList{deep}));
    d.flush();
    EXPECT_EQ(UserDefaults(d.path()).keys(), QStringList{QStringLiteral("ok")});
}

} // namespace zv
