// The lid state from the ACPI button folders, on fixture folders.

#include "platform/lid/linux/AcpiLidSensor.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AcpiLidSensorTest {

void writeState(const QString& root, const QString& lid, const QByteArray& contents) {
    QDir().mkpath(root + QLatin1Char('/') + lid);
    QFile f(root + QLatin1Char('/') + lid + QStringLiteral("/state"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

} // namespace detail_AcpiLidSensorTest

TEST(AcpiLidSensor, ReadsTheFirstLidFolder) {
    using detail_AcpiLidSensorTest::writeState;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, QByteArray>> lids;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"open", {{"LID0", "state:      open\n"}}, true},
        {"closed", {{"LID", "state:      closed\n"}}, false},
        {"unknown word", {{"LID0", "state:      ajar\n"}}, std::nullopt},
        {"no state line", {{"LID0", "garbage\n"}}, std::nullopt},
        {"empty file", {{"LID0", ""}}, std::nullopt},
        {"first folder by name counts", {{"LID1", "state: open\n"}, {"LID0", "state: closed\n"}}, false},
        {"no lid folder", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = makeTempDir(QStringLiteral("lid"));
        for (const auto& [lid, contents] : c.lids)
            writeState(root, QString::fromLatin1(lid), contents);
        EXPECT_EQ(AcpiLidSensor(root).isLidOpen(), c.expected);
    }
    EXPECT_EQ(AcpiLidSensor(QStringLiteral("/nonexistent/zv-lid")).isLidOpen(), std::nullopt);
    // A folder whose state file is missing tells nothing either.
    const QString root = makeTempDir(QStringLiteral("lid"));
    QDir().mkpath(root + QStringLiteral("/LID0"));
    EXPECT_EQ(AcpiLidSensor(root).isLidOpen(), std::nullopt);
}

} // namespace zv::test
