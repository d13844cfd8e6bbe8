#include "foundation/UserDefaults.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/DispatchQueue.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QSize>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
} // namespace detail_UserDefaultsTest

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

TEST(UserDefaults, ACorruptFileStartsEmptyInsteadOfFailing) {
    const QString path = detail_UserDefaultsTest::defaultsPath();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a defaults file");
    f.close();
    UserDefaults d(path);
    EXPECT_TRUE(d.keys().isEmpty());
    d.setInteger(QStringLiteral("n"), 1);
    d.flush();
    EXPECT_EQ(UserDefaults(path).integerValue(QStringLiteral("n")), 1);
}

} // namespace zv
