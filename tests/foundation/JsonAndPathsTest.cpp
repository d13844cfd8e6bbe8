#include "base/JsonDepth.h"
#include "foundation/ApplicationPaths.h"
#include "foundation/Json.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zv {

TEST(Json, StrictReadersKeepIntegersAndDoublesApartAndTreatWrongTypesAsAbsent) {
    const auto o =
        json::parseObject(R"({"i":250,"f":250.5,"w":250.0,"s":"x","b":true,"a":["x","y"],"m":["x",1]})");
    ASSERT_TRUE(o);
    EXPECT_TRUE(json::isInteger(o->value(QStringLiteral("i"))));
    EXPECT_FALSE(json::isInteger(o->value(QStringLiteral("f"))));
    EXPECT_EQ(json::integer(*o, QStringLiteral("i")), 250);
    EXPECT_EQ(json::integer(*o, QStringLiteral("w")), 250); // a whole double still reads as an integer
    EXPECT_EQ(json::integer(*o, QStringLiteral("f")), std::nullopt);
    EXPECT_EQ(json::number(*o, QStringLiteral("f")), 250.5);
    EXPECT_EQ(json::string(*o, QStringLiteral("i")), std::nullopt);
    EXPECT_EQ(json::boolean(*o, QStringLiteral("s")), std::nullopt);
    EXPECT_EQ(json::stringList(*o, QStringLiteral("a")),
              QStringList({QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(json::stringList(*o, QStringLiteral("m")), std::nullopt);
    EXPECT_EQ(json::parseObject("[1]"), std::nullopt);
    EXPECT_EQ(json::parseObject("{broken"), std::nullopt);
}

TEST(Json, DocumentsNestedBeyondTheBoundAreInvalid) {
    const auto nested = [](std::size_t levels) {
        return QByteArray("{\"a\":") + QByteArray(qsizetype(levels), '[') +
               QByteArray(qsizetype(levels), ']') + "}";
    };
    // The object itself is one level.
    EXPECT_TRUE(json::parseObject(nested(kMaxJsonDepth - 1)));
    EXPECT_EQ(json::parseObject(nested(kMaxJsonDepth)), std::nullopt);
    EXPECT_EQ(json::parseDocument(nested(100'000)), std::nullopt);
    const auto array = json::parseDocument("[1,{\"b\":\"[[[\"}]");
    ASSERT_TRUE(array);
    EXPECT_TRUE(array->isArray());
    EXPECT_EQ(json::parseDocument("[1,"), std::nullopt);
}

TEST(Json, EnumerationCasesUseTheUnderscoreZeroForm) {
    const QJsonObject withPayload = json::enumCase(QStringLiteral("custom"), 30);
    EXPECT_EQ(json::compact(withPayload), R"({"custom":{"_0":30}})");
    EXPECT_EQ(json::compact(json::enumCase(QStringLiteral("forever"))), R"({"forever":{}})");
    const auto back = json::readEnumCase(withPayload);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first, QStringLiteral("custom"));
    EXPECT_EQ(json::integer(back->second), 30);
    EXPECT_EQ(json::readEnumCase(QJsonValue(QStringLiteral("custom"))), std::nullopt);
}

TEST(ApplicationPaths, SupportFolderFollowsZvHomeThenXdgDataWithTheBundleOrFallbackName) {
    const QString zvHome = qEnvironmentVariable("ZV_HOME");
    EXPECT_EQ(ApplicationPaths(QStringLiteral("at.qelto.zelvan.zodi")).applicationSupport(), zvHome);

    qunsetenv("ZV_HOME");
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    EXPECT_EQ(ApplicationPaths(QStringLiteral("at.qelto.zelvan.zodi")).applicationSupport(),
              data + QStringLiteral("/at.qelto.zelvan.zodi"));
    const QString fallback = ApplicationPaths().applicationSupport();
    EXPECT_EQ(fallback, data + QStringLiteral("/ZelvanTone"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    qputenv("ZV_HOME", zvHome.toLocal8Bit());
}

} // namespace zv
