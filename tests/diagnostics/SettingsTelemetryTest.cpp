#include "diagnostics/SettingsTelemetry.h"

#include "diagnostics/TelemetryBuffer.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/UserDefaults.h"
#include "platform/loginitems/sim/SimLoginItem.h"
#include "stores/SettingID.h"
#include "stores/SettingsSnapshotSource.h"
#include "stores/SettingsStore.h"
#include "stores/StoreWiring.h"
#include "support/BufferTelemetryRoute.h"
#include "support/StoreFailureCounter.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

namespace zv {

TEST(SettingsSnapshotValues, ValueForms) {
    struct Case {
        QVariant value;
        const char* form;
    };
    const Case cases[] = {
        {QVariant(true), "b1"},
        {QVariant(qint64(-3)), "i-3"},
        {QVariant(std::numeric_limits<quint64>::max()), "i18446744073709551615"},
        {QVariant(0.7), "n0.7"},
        {QVariant(250.0), "n250"},
        {QVariant(-0.0), "n0"},
        {QVariant(1e15), "u"},
        {QVariant(QStringLiteral("topRight")), "stopRight"},
        {QVariant(QString()), "s"},
        {QVariant(QStringLiteral("zwei Worte")), "x10"},
        {QVariant(QStringLiteral("grün")), "x4"},
        {QVariant(QStringLiteral("call1234567")), "x11"}, // identifier-like
        {QVariant(QByteArray("abc")), "d3"},
        {QVariant(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)), "u"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsTelemetry::valueForm(c.value), QLatin1String(c.form)) << c.form;
}

TEST(SettingsSnapshotValues, EntriesMaskFlattenAndLeaveOut) {
    QVariantMap domain;
    domain[QStringLiteral("settings.triggerPhrases")] = QStringList{QStringLiteral("hey du")};
    domain[QStringLiteral("settings.twoPhrases")] = QStringList{QStringLiteral("a b"), QStringLiteral("c d")};
    domain[QStringLiteral("settings.mixed")] =
        QVariantList{QStringLiteral("zeta"), QStringLiteral("alpha"), QStringLiteral("x y")};
    domain[QStringLiteral("settings.long")] = QStringList(60, QStringLiteral("abcdefgh"));
    domain[QStringLiteral("settings.recent.20240101.count")] = qint64(3);
    domain[QStringLiteral("settings.primaryShortcut")] =
        QByteArray(R"({"keyCode":49,"modifiers":["cmd"],"fn":false})");
    domain[QStringLiteral("settings.inputDeviceUID")] = QStringLiteral("BuiltIn");
    domain[QStringLiteral("settings.inputDeviceUID.extra")] = QStringLiteral("x");
    domain[QStringLiteral("settings.inputDeviceUIDs")] = QStringLiteral("kept"); // only "." continues a key
    domain[QStringLiteral("settings.empty")] = QVariantMap{};
    domain[QStringLiteral("appearanceMode")] = QStringLiteral("dark");
    domain[QStringLiteral("agent.autoPause")] = true;
    domain[QStringLiteral("agent.other")] = true;
    domain[QStringLiteral("unrelated")] = qint64(1);
    domain[QStringLiteral("settings.bad key")] = qint64(1);
    QVariantMap many;
    for (int i = 0; i < 30; ++i)
        many[QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0'))] = qint64(i);
    many[QStringLiteral("deep")] = QVariantMap{
        {QStringLiteral("a"),
         QVariantMap{{QStringLiteral("b"),
                      QVariantMap{{QStringLiteral("c"), QVariantMap{{QStringLiteral("d"), 1}}}}}}}};
    domain[QStringLiteral("settings.many")] = many;

    const auto e = SettingsTelemetry::entriesFromDomain(domain);
    EXPECT_EQ(e.at(QStringLiteral("settings.triggerPhrases")), QStringLiteral("a~"));
    EXPECT_EQ(e.at(QStringLiteral("settings.twoPhrases")), QStringLiteral("a~,~"));
    EXPECT_EQ(e.at(QStringLiteral("settings.mixed")), QStringLiteral("aalpha,zeta,~"));
    EXPECT_EQ(e.at(QStringLiteral("settings.long")), QStringLiteral("a#60"));
    EXPECT_EQ(e.at(QStringLiteral("settings.recent.~.count")), QStringLiteral("i3"));
    EXPECT_EQ(e.at(QStringLiteral("settings.primaryShortcut.keyCode")), QStringLiteral("i49"));
    EXPECT_EQ(e.at(QStringLiteral("settings.primaryShortcut.modifiers")), QStringLiteral("acmd"));
    EXPECT_EQ(e.at(QStringLiteral("settings.primaryShortcut.fn")), QStringLiteral("b0"));
    EXPECT_EQ(e.at(QStringLiteral("settings.inputDeviceUIDs")), QStringLiteral("skept"));
    EXPECT_EQ(e.at(QStringLiteral("settings.empty")), QStringLiteral("o"));
    EXPECT_EQ(e.at(QStringLiteral("appearanceMode")), QStringLiteral("sdark"));
    EXPECT_EQ(e.at(QStringLiteral("agent.autoPause")), QStringLiteral("b1"));
    EXPECT_EQ(e.at(QStringLiteral("settings.many.#")), QStringLiteral("i30"));
    EXPECT_TRUE(e.contains(QStringLiteral("settings.many.k23")));
    EXPECT_FALSE(e.contains(QStringLiteral("settings.many.k24")));
    EXPECT_FALSE(e.contains(QStringLiteral("settings.many.deep.a.b.c"))); // too deep: nothing
    for (const auto& [key, value] : e) {
        EXPECT_FALSE(key.startsWith(QLatin1String("settings.inputDeviceUID.")) ||
                     key == QLatin1String("settings.inputDeviceUID"))
            << key.toStdString();
        EXPECT_FALSE(key == QLatin1String("agent.other") || key == QLatin1String("unrelated") ||
                     key.contains(QLatin1Char(' ')));
    }
}

namespace detail_SettingsTelemetryTest {

struct SnapshotFixture : ::testing::Test {
    QString dir = test::makeTempDir(QStringLiteral("settings"));
    UserDefaults defaults{dir + QStringLiteral("/defaults")};
    LanguageEnvironment languages{{QStringLiteral("de-DE")}, {QStringLiteral("de"), QStringLiteral("en")}};
    SettingsStore store{defaults, languages};
    sim::SimLoginItem loginItem;
    std::shared_ptr<TelemetryBuffer> buffer = makeBuffer();
    ZVDiag diag{ZVDiag::Config{dir, ZVDiag::kDefaultMaxFileBytes}, noTelemetryRoute()};
    std::atomic<bool> dictation{false};
    std::atomic<int> idleFlushes{0};
    test::BufferTelemetryRoute route{buffer, &idleFlushes, &dictation};
    SettingsTelemetry telemetry{makeConfig(), route};

    std::shared_ptr<TelemetryBuffer> makeBuffer() {
        TelemetryBuffer::Config c;
        c.path = dir + QStringLiteral("/dq.sqlite");
        c.defaults = std::make_shared<UserDefaults>(dir + QStringLiteral("/telemetry-defaults"));
        return TelemetryBuffer::create(std::move(c), test::unheardStoreFailures());
    }
    SettingsTelemetry::Config makeConfig() {
        SettingsTelemetry::Config c;
        c.diag = &diag;
        c.languages = languages;
        c.appVersion = QStringLiteral("4.0");
        c.build = QStringLiteral("400");
        return c;
    }
    std::size_t storedSnapshots() {
        return buffer->sync([&] { return buffer->fetchSettings(100).size(); }).value();
    }
    int snapshotLines() {
        diag.waitForIo();
        QFile f(dir + QStringLiteral("/diag.log"));
        f.open(QIODevice::ReadOnly);
        return int(f.readAll().count("app.settings_snapshot dev="));
    }
    void settleBuffer() {
        test::scheduler().settle();
        buffer->sync([] {});
    }
};

} // namespace detail_SettingsTelemetryTest

using detail_SettingsTelemetryTest::SnapshotFixture;

TEST_F(SnapshotFixture, SnapshotBodyFingerprintAndDeviations) {
    loginItem.enabled = true;
    const auto a = settingsSnapshot(telemetry, store, loginItem, 1000);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fingerprint.size(), 16);
    const QJsonObject body = QJsonDocument::fromJson(a->body.toUtf8()).object();
    EXPECT_EQ(body.keys(), (QStringList{QStringLiteral("av"), QStringLiteral("bld"), QStringLiteral("dev"),
                                        QStringLiteral("e"), QStringLiteral("fp"), QStringLiteral("te"),
                                        QStringLiteral("ts"), QStringLiteral("tu")}));
    EXPECT_EQ(body.value(QStringLiteral("ts")).toInteger(), 1000);
    EXPECT_EQ(
        body.value(QStringLiteral("e")).toObject().value(QStringLiteral("sys.launchAtLogin")).toString(),
        QStringLiteral("b1"));
    EXPECT_EQ(body.value(QStringLiteral("e")).toObject().value(QStringLiteral("sys.uiLanguage")).toString(),
              QStringLiteral("sde"));
    EXPECT_FALSE(body.value(QStringLiteral("dev")).toArray().contains(QStringLiteral("lowercaseOutput")));

    // Time and version do not enter the fingerprint; a stored setting does.
    EXPECT_EQ(settingsSnapshot(telemetry, store, loginItem, 99999)->fingerprint, a->fingerprint);
    defaults.setString(QStringLiteral("settings.someChoice"), QStringLiteral("x"));
    EXPECT_NE(settingsSnapshot(telemetry, store, loginItem, 1000)->fingerprint, a->fingerprint);
    store.setLowercaseOutput(!store.lowercaseOutput());
    const QJsonObject changed =
        QJsonDocument::fromJson(settingsSnapshot(telemetry, store, loginItem, 1000)->body.toUtf8()).object();
    EXPECT_TRUE(changed.value(QStringLiteral("dev")).toArray().contains(QStringLiteral("lowercaseOutput")));

    EXPECT_EQ(settingSnapshotKey(SettingID::plain(SettingID::Case::pauseOtherAudioWhileDictating)),
              QStringLiteral("pauseOtherAudioWhileDictating"));
    EXPECT_EQ(settingSnapshotKey(SettingID::styleOptionOf(StyleGroup::coding, StyleOption::dropFinalPeriod)),
              QStringLiteral("styleOption.coding.dropFinalPeriod"));
    EXPECT_EQ(settingSnapshotKey(SettingID::moduleRetentionOf(QStringLiteral("medical"))),
              QStringLiteral("moduleRetention.medical"));
}

TEST_F(SnapshotFixture, ManyEntriesAreCutToTheBudgetAndTheBodySize) {
    for (int i = 0; i < 450; ++i)
        defaults.setBool(QStringLiteral("settings.flag%1").arg(i, 3, 10, QLatin1Char('0')), true);
    auto s = settingsSnapshot(telemetry, store, loginItem, 0);
    QJsonObject e = QJsonDocument::fromJson(s->body.toUtf8()).object().value(QStringLiteral("e")).toObject();
    EXPECT_EQ(e.size(), 400);
    EXPECT_EQ(e.value(QStringLiteral("_truncated")).toString(), QStringLiteral("b1"));
    EXPECT_EQ(s->entryCount, 400);

    for (int i = 0; i < 450; ++i)
        defaults.setString(QStringLiteral("settings.aText%1").arg(i, 3, 10, QLatin1Char('0')),
                           QString(60, QLatin1Char('t')));
    s = settingsSnapshot(telemetry, store, loginItem, 0);
    EXPECT_LE(s->body.toUtf8().size(), SettingsTelemetry::kMaxBodyBytes);
    e = QJsonDocument::fromJson(s->body.toUtf8()).object().value(QStringLiteral("e")).toObject();
    EXPECT_EQ(e.size(), 360); // 400 * 9 / 10
}

TEST_F(SnapshotFixture, EvaluationsKeepOnlyChangedOrHeartbeatSnapshots) {
    const auto subscription = connectSettingsTelemetry(telemetry, store, loginItem);
    test::scheduler().advance(std::chrono::seconds(1));
    settleBuffer();
    EXPECT_EQ(storedSnapshots(), 1u);
    EXPECT_EQ(snapshotLines(), 1);
    EXPECT_EQ(idleFlushes.load(), 1);

    telemetry.handleDidBecomeActive(); // nothing changed
    test::scheduler().advance(std::chrono::seconds(1));
    settleBuffer();
    EXPECT_EQ(storedSnapshots(), 1u);

    // Changed and changed back within the debounce: one evaluation, same fingerprint.
    defaults.setBool(QStringLiteral("settings.quick"), true);
    test::scheduler().advance(std::chrono::milliseconds(500));
    defaults.remove(QStringLiteral("settings.quick"));
    test::scheduler().advance(std::chrono::seconds(1));
    settleBuffer();
    EXPECT_EQ(storedSnapshots(), 1u);

    dictation = true;
    defaults.setBool(QStringLiteral("settings.quick"), true);
    test::scheduler().advance(std::chrono::seconds(5)); // retries, one at a time
    settleBuffer();
    EXPECT_EQ(storedSnapshots(), 1u);
    dictation = false;
    test::scheduler().advance(std::chrono::seconds(1));
    settleBuffer();
    EXPECT_EQ(storedSnapshots(), 2u);

    test::scheduler().advance(std::chrono::hours(24 * 30));
    telemetry.handleDidBecomeActive(); // the heartbeat
    test::scheduler().advance(std::chrono::seconds(1));
    settleBuffer();
    EXPECT_EQ(snapshotLines(), 3);
}

} // namespace zv
