// The start page's history texts, day groups and hero decisions: the tables of their rules.

#include "audio/AudioInputDevices.h"
#include "components/InlineMarkdown.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryRowModel.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "stores/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"
#include "views/start/HeroModel.h"
#include "views/start/HistoryGrouping.h"
#include "views/start/HistoryTexts.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_StartPageTextsTest {

WallTime local(int y, int mo, int d, int h, int mi, int s = 0) {
    const QDateTime t(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
    return WallTime(std::chrono::milliseconds(t.toMSecsSinceEpoch()));
}

QString nbsp(const char* text) {
    return QString::fromUtf8(text).replace(QLatin1Char(' '), QChar(0x00A0));
}

std::shared_ptr<HistoryRowModel> row(const char* id, WallTime at) {
    DictationRecord record;
    record.id = QString::fromLatin1(id);
    record.createdAt = at;
    return std::make_shared<HistoryRowModel>(record);
}

DictationRecoveryStore::Item item(const char* id, WallTime at) {
    DictationRecoveryStore::Item i;
    i.id = QString::fromLatin1(id);
    i.candidate.createdAt = at;
    return i;
}

// Our markdown of a fixed text, optionally followed by one action link.
QString md(const char* text, const char* label = nullptr, const char* action = nullptr) {
    QString out = markdownEscaped(QString::fromUtf8(text));
    if (label)
        out += QStringLiteral(" [") + markdownEscaped(QString::fromUtf8(label)) +
               QStringLiteral("](zvaction://") + QString::fromLatin1(action) + QLatin1Char(')');
    return out;
}

} // namespace detail_StartPageTextsTest

TEST(HistoryTexts, LifetimeFigures) {
    using namespace detail_StartPageTextsTest;
    struct Case {
        qint64 seconds;
        AppUILanguage language;
        QString expected;
    };
    const Case cases[] = {
        {-5, AppUILanguage::de, QStringLiteral("wenige Sekunden")},
        {59, AppUILanguage::de, QStringLiteral("wenige Sekunden")},
        {60, AppUILanguage::de, nbsp("1 Min.")},
        {600, AppUILanguage::de, nbsp("10 Min.")},
        {3599, AppUILanguage::de, nbsp("59 Min.")},
        {3600, AppUILanguage::de, nbsp("1 Std.")},
        {18 * 3600 + 17 * 60 + 59, AppUILanguage::de, nbsp("18 Std. 17 Min.")},
        {18 * 3600 + 17 * 60, AppUILanguage::en, nbsp("18 hr 17 min")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(savedDurationText(c.seconds, c.language), c.expected) << c.seconds;

    // 1000 words in 600 s save 1200 − 600 s; 100 words save nothing.
    EXPECT_EQ((LifetimeStats{1, 1000, 0, 600}).savedSeconds(), 600);
    EXPECT_EQ(savedDurationText((LifetimeStats{1, 100, 0, 600}).savedSeconds(), AppUILanguage::de),
              QStringLiteral("wenige Sekunden"));
    EXPECT_EQ(wordsPerMinute(1000, 600), 100);
    EXPECT_EQ(wordsPerMinute(1005, 600), 101);
    EXPECT_EQ(wordsPerMinute(50, 0), 0);
    EXPECT_EQ(groupedNumber(1000, AppUILanguage::de), QStringLiteral("1.000"));
    EXPECT_EQ(groupedNumber(12345, AppUILanguage::de), QStringLiteral("12.345"));
    EXPECT_EQ(groupedNumber(12345, AppUILanguage::en), QStringLiteral("12,345"));

    EXPECT_FALSE(lifetimeFiguresShown({1, 10, 10, 599}, false, false));
    EXPECT_TRUE(lifetimeFiguresShown({1, 10, 10, 600}, false, false));
    EXPECT_FALSE(lifetimeFiguresShown({1, 10, 10, 6000}, true, true));
    EXPECT_TRUE(lifetimeFiguresShown({1, 10, 10, 6000}, true, false));
    EXPECT_TRUE(lifetimeFiguresShown({1, 10, 10, 6000}, false, true));
}

TEST(HistoryTexts, LengthsExportNamesAndProviders) {
    using namespace detail_StartPageTextsTest;
    EXPECT_EQ(dictationLengthText(65432), QStringLiteral("01:05"));
    EXPECT_EQ(dictationLengthText(59999), QStringLiteral("00:59"));
    EXPECT_EQ(dictationLengthText(60000), QStringLiteral("01:00"));
    EXPECT_EQ(dictationLengthText(0), QStringLiteral("00:00"));
    EXPECT_EQ(dictationLengthText(6'000'000), QStringLiteral("100:00"));
    EXPECT_EQ(recordingLengthText(65.99), QStringLiteral("01:05"));
    EXPECT_EQ(recordingLengthText(4500), QStringLiteral("75:00"));

    EXPECT_EQ(
        exportFileName(QStringLiteral("ZelvanVoice"), local(2025, 3, 14, 9, 30, 59), QStringLiteral("m4a")),
        QStringLiteral("ZelvanVoice-Diktat-2025-03-14-0930.m4a"));
    EXPECT_EQ(exportFileName(QStringLiteral("ZelvanVoice"), local(2026, 1, 3, 9, 5), QString()),
              QStringLiteral("ZelvanVoice-Diktat-2026-01-03-0905."));

    const std::pair<std::optional<QString>, QString> providers[] = {
        {std::nullopt, QStringLiteral("–")},
        {QStringLiteral("stt_a"), QStringLiteral("A")},
        {QStringLiteral("stt_e"), QStringLiteral("E")},
        {QStringLiteral("STT_A"), QStringLiteral("Stt_A")},
        {QStringLiteral("foo"), QStringLiteral("Foo")},
        {QStringLiteral("deep gram"), QStringLiteral("Deep Gram")},
    };
    for (const auto& [id, expected] : providers)
        EXPECT_EQ(providerLetter(id), expected) << id.value_or(QStringLiteral("none")).toStdString();
}

TEST(HistoryTexts, EmptyStateNamesTheDictationKey) {
    const DictationShortcut fn{std::nullopt, 0, true, QStringLiteral("Fn")};
    const DictationShortcut fnFlag{std::nullopt, 0x800000, true, QStringLiteral("Fn")};
    const DictationShortcut rightCommand{54, 0, false, QStringLiteral("⌘")};
    const DictationShortcut combo{49, 0x100000, false, QStringLiteral("⌘Space")};
    const DictationShortcut none{std::nullopt, 0, false, QString()};
    // The keys the user presses here: the Menu key for Fn, Linux names for the modifiers.
    EXPECT_EQ(dictationKeyName(fn), QStringLiteral("Menü"));
    EXPECT_EQ(dictationKeyName(fnFlag), QStringLiteral("Menü"));
    EXPECT_EQ(dictationKeyName(rightCommand), QStringLiteral("Super rechts"));
    EXPECT_EQ(dictationKeyName(combo), QStringLiteral("Super+Leertaste"));
    EXPECT_EQ(dictationKeyName(none), std::nullopt);

    using namespace detail_StartPageTextsTest;
    EXPECT_EQ(
        markdownPlainText(historyEmptyMarkdown(false, QStringLiteral("fn"))),
        QStringLiteral("Dein erstes Diktat erscheint hier. Halte fn im Textfeld deiner App und sprich."));
    EXPECT_EQ(parseInlineMarkdown(historyEmptyMarkdown(false, QStringLiteral("fn"))).at(1),
              (MarkdownRun{QStringLiteral("fn"), true, false, false, QString()}));
    EXPECT_EQ(historyEmptyMarkdown(false, std::nullopt), md("Dein erstes Diktat erscheint hier."));
    EXPECT_EQ(historyEmptyMarkdown(true, QStringLiteral("fn")), md("Keine Treffer."));
    // A key name is text, never markup.
    EXPECT_EQ(
        markdownPlainText(historyEmptyMarkdown(false, QStringLiteral("*[x](https://a)"))),
        QStringLiteral("Dein erstes Diktat erscheint hier. Halte *[x](https://a) im Textfeld deiner App und "
                       "sprich."));

    EXPECT_EQ(bulkDeleteMessage(1), QStringLiteral("1 markiertes Diktat wird endgültig vom Gerät entfernt."));
    EXPECT_EQ(bulkDeleteMessage(3),
              QStringLiteral("3 markierte Diktate werden endgültig vom Gerät entfernt."));
}

TEST(HistoryTexts, RecoveryStatusLines) {
    using namespace detail_StartPageTextsTest;
    DictationRecoveryStore::Item bare = item("A", local(2026, 1, 1, 10, 0));
    DictationRecoveryStore::Item partial = bare;
    partial.text = QStringLiteral("Halb");
    DictationRecoveryStore::Item completed = partial;
    completed.completed = true;
    DictationRecoveryStore::Item overCapPartial = partial;
    overCapPartial.candidate.overCap = true;
    DictationRecoveryStore::Item working = bare;
    working.working = true;
    DictationRecoveryStore::Item awaiting = partial;
    awaiting.awaitingConnection = true;
    struct Case {
        DictationRecoveryStore::Item item;
        bool online;
        bool restoreAllowed;
        QString markdown;
        bool fullHeight;
    };
    const Case cases[] = {
        {partial, true, true, md("Unvollständig.", "Vervollständigen", "restore"), true},
        {partial, true, false, md("Unvollständig."), false},
        {partial, false, true, md("Unvollständig – keine Internetverbindung."), true},
        {awaiting, true, true, md("Unvollständig – wird vervollständigt, sobald die Verbindung steht."),
         true},
        {completed, true, true,
         md("Wiederhergestellt – nicht im Verlauf gespeichert.", "Text kopieren", "copy"), true},
        {overCapPartial, true, true,
         md("Diese Aufnahme ist zu groß für die Texterkennung. Du kannst sie anhören oder exportieren."),
         true},
        {bare, true, true, md("Diktat unterbrochen – Aufnahme gesichert.", "Text erkennen", "restore"), true},
        {bare, true, false, md("Diktat unterbrochen – Aufnahme gesichert."), false},
        {bare, false, false, md("Diktat unterbrochen – Aufnahme gesichert. Keine Internetverbindung."),
         false},
        {working, true, true, md("Text wird erkannt …"), true},
    };
    for (const Case& c : cases) {
        const RecoveryStatus status = recoveryStatus(c.item, c.online, c.restoreAllowed);
        EXPECT_EQ(status.markdown, c.markdown);
        EXPECT_EQ(status.fullHeight, c.fullHeight) << c.markdown.toStdString();
    }
    EXPECT_TRUE(recoveryStatus(working, true, true).spinner);
    EXPECT_EQ(recoveryStatus(completed, true, true).links, QStringList{QStringLiteral("copy")});
    EXPECT_TRUE(recoveryStatus(bare, true, false).links.isEmpty());
}

TEST(HistoryTexts, ComparisonMarksAndMenuOrigin) {
    using Marks = std::vector<std::pair<int, int>>;
    // "b" and "d" are new against the earlier stage.
    EXPECT_EQ(comparisonMarks(QStringLiteral("a b c d"), QStringLiteral("a c")), (Marks{{2, 1}, {6, 1}}));
    EXPECT_EQ(comparisonMarks(QStringLiteral("A b c d."), QStringLiteral("a b c")), (Marks{{0, 1}, {6, 2}}));
    EXPECT_TRUE(comparisonMarks(QStringLiteral("a c"), QStringLiteral("a b c")).empty());
    EXPECT_TRUE(comparisonMarks(QStringLiteral("same"), QStringLiteral("same")).empty());
    EXPECT_TRUE(comparisonMarks(QStringLiteral("foo"), std::nullopt).empty());
    EXPECT_TRUE(comparisonMarks(QStringLiteral("foo"), QString()).empty());
    // Two spaces stay two spaces: the empty word between them is kept, never marked.
    EXPECT_EQ(comparisonMarks(QStringLiteral("a  x"), QStringLiteral("a  b")), (Marks{{3, 1}}));

    EXPECT_EQ(rowMenuOrigin(500, 100), QPointF(268, 104));
    EXPECT_EQ(rowMenuOrigin(100, 10).x(), 0);
    EXPECT_EQ(rowMenuOrigin(232, 40), QPointF(0, 44));
}

TEST(HistoryGrouping, DaysNewestFirstWithDictationsBeforeRecordingsAtEqualTimes) {
    using namespace detail_StartPageTextsTest;
    const WallTime now = local(2026, 3, 18, 15, 0);
    const auto a = row("A", local(2026, 3, 18, 9, 0));
    const auto b = row("B", local(2026, 3, 18, 0, 0)); // midnight belongs to the day it starts
    const auto c = row("C", local(2026, 3, 17, 23, 59, 59));
    const auto d = row("D", local(2026, 2, 25, 12, 0));
    const auto twin = row("T", local(2026, 3, 18, 9, 0));
    const std::vector<DictationRecoveryStore::Item> items = {item("R", local(2026, 3, 18, 9, 0)),
                                                             item("S", local(2026, 3, 10, 8, 0))};
    const std::vector<HistoryDayGroup> groups = buildDayGroups({b, a, c, d, twin}, items, now);
    ASSERT_EQ(groups.size(), 4u);
    auto ids = [](const HistoryDayGroup& g) {
        QStringList list;
        for (const HistoryEntry& e : g.items)
            list << e.id();
        return list;
    };
    EXPECT_EQ(ids(groups[0]), (QStringList{QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("R"),
                                           QStringLiteral("B")}));
    // Each entry keeps its own local clock time through the sorting.
    EXPECT_EQ(groups[0].times, (std::vector<QTime>{QTime(9, 0), QTime(9, 0), QTime(9, 0), QTime(0, 0)}));
    EXPECT_EQ(groups[1].times, std::vector<QTime>{QTime(23, 59, 59)});
    EXPECT_EQ(groups[0].dayName, QStringLiteral("Heute"));
    EXPECT_EQ(groups[0].meta, QStringLiteral("18. März"));
    EXPECT_EQ(ids(groups[1]), QStringList{QStringLiteral("C")});
    EXPECT_EQ(groups[1].dayName, QStringLiteral("Gestern"));
    EXPECT_EQ(ids(groups[2]), QStringList{QStringLiteral("S")}); // a recording on a day of its own
    EXPECT_EQ(groups[2].dayName, QStringLiteral("Dienstag"));
    EXPECT_EQ(groups[3].dayName, QStringLiteral("Mittwoch"));
    EXPECT_EQ(groups[3].meta, QStringLiteral("25. Februar"));
    EXPECT_TRUE(buildDayGroups({}, {}, now).empty());
}

TEST(HeroModel, MicrophoneCaption) {
    const AudioInputDevice builtIn{1, QStringLiteral("BI"), QStringLiteral("Eingebautes Mikrofon"), true,
                                   false};
    const AudioInputDevice usb{2, QStringLiteral("USB"), QStringLiteral("USB <b>Mic</b>"), false, false};
    const std::vector<AudioInputDevice> both{builtIn, usb};
    auto inputs = [](std::vector<AudioInputDevice> devices, std::optional<QString> def,
                     AudioInputDevices::ClamshellResolution clamshell = AudioInputDevices::NotApplicable{}) {
        return std::optional<MicrophoneInputs>(
            MicrophoneInputs{std::move(devices), std::move(def), clamshell});
    };
    const QStringList noPriority;
    EXPECT_EQ(microphoneCaption(std::nullopt, AudioInputMode::systemDefault, std::nullopt, noPriority),
              QString());
    EXPECT_EQ(
        microphoneCaption(inputs({}, std::nullopt), AudioInputMode::systemDefault, std::nullopt, noPriority),
        QStringLiteral("Kein Mikrofon gefunden"));
    EXPECT_EQ(microphoneCaption(inputs(both, QStringLiteral("BI")), AudioInputMode::systemDefault,
                                std::nullopt, noPriority),
              QStringLiteral("Eingebautes Mikrofon"));
    EXPECT_EQ(microphoneCaption(inputs(both, QStringLiteral("BI")), AudioInputMode::specificDevice,
                                QStringLiteral("USB"), noPriority),
              QStringLiteral("USB <b>Mic</b>"));
    EXPECT_EQ(microphoneCaption(inputs(both, QStringLiteral("BI")), AudioInputMode::specificDevice,
                                QStringLiteral("GONE"), noPriority),
              QStringLiteral("Mikrofon nicht verbunden"));
    EXPECT_EQ(microphoneCaption(inputs(both, QStringLiteral("BI")), AudioInputMode::priorityList,
                                std::nullopt, QStringList{QStringLiteral("GONE"), QStringLiteral("USB")}),
              QStringLiteral("USB <b>Mic</b>"));
    EXPECT_EQ(microphoneCaption(inputs(both, QStringLiteral("BI")), AudioInputMode::priorityList,
                                std::nullopt, QStringList{QStringLiteral("GONE")}),
              QStringLiteral("Eingebautes Mikrofon"));
    EXPECT_EQ(microphoneCaption(inputs(both, QStringLiteral("BI"),
                                       AudioInputDevices::Switched{usb, QStringLiteral("USB (Deckel)")}),
                                AudioInputMode::systemDefault, std::nullopt, noPriority),
              QStringLiteral("USB (Deckel)"));
    EXPECT_EQ(microphoneCaption(inputs(both, QStringLiteral("BI"), AudioInputDevices::Ambiguous{}),
                                AudioInputMode::systemDefault, std::nullopt, noPriority),
              QStringLiteral("Mikrofon gerade nicht verfügbar"));
    EXPECT_EQ(microphoneCaption(inputs(both, QStringLiteral("NONE")), AudioInputMode::systemDefault,
                                std::nullopt, noPriority),
              QStringLiteral("Kein Mikrofon gefunden"));
}

TEST(HeroModel, ReadinessFollowsPermissionAndShortcutAndRereadsOnActivation) {
    UserDefaults defaults(makeTempDir() + QStringLiteral("/defaults.json"));
    SettingsStore settings(defaults);
    auto permission = std::make_shared<sim::SimMicrophonePermission>();
    permission->setStatus(MicrophoneAuthorization::restricted);
    settings.setPrimaryShortcut(DictationShortcut{std::nullopt, 0, true, QStringLiteral("Fn")});
    HeroModel hero(settings, nullptr, nullptr, nullptr, permission);
    EXPECT_EQ(hero.readinessText(), QStringLiteral("Mikrofon-Zugriff fehlt"));
    // Granted in the system settings: the indicator turns when the app becomes active again.
    permission->setStatus(MicrophoneAuthorization::notDetermined);
    EXPECT_FALSE(hero.ready());
    hero.applicationBecameActive();
    EXPECT_TRUE(hero.ready());
    EXPECT_EQ(hero.readinessText(), QStringLiteral("Bereit zum Diktieren"));
    settings.setPrimaryShortcut(DictationShortcut{std::nullopt, 0, false, QString()});
    EXPECT_EQ(hero.readinessText(), QStringLiteral("Kürzel in den Einstellungen festlegen"));
    permission->setStatus(MicrophoneAuthorization::denied);
    hero.shown();
    EXPECT_EQ(hero.readinessText(), QStringLiteral("Mikrofon-Zugriff fehlt"));
}

TEST(HeroModel, LanguageNameFollowsTheLanguageAndTheInterfaceLocale) {
    UserDefaults defaults(makeTempDir() + QStringLiteral("/defaults.json"));
    SettingsStore settings(defaults);
    HeroModel hero(settings, nullptr, nullptr, nullptr, nullptr);
    const QLocale interfaceLocale;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(interfaceLocale); });
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    settings.setMainLanguage(QStringLiteral("de"));
    EXPECT_EQ(hero.languageName(), QStringLiteral("Deutsch"));
    settings.setMainLanguage(QStringLiteral("en"));
    EXPECT_EQ(hero.languageName(), QStringLiteral("Englisch"));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(hero.languageName(), QStringLiteral("English"));
}

TEST(HeroModel, SnapshotIsTakenOffTheMainThreadAndTheCaptionFollowsTheSettingsAtOnce) {
    UserDefaults defaults(makeTempDir() + QStringLiteral("/defaults.json"));
    SettingsStore settings(defaults);
    auto capture = std::make_shared<sim::SimAudioCapture>();
    capture->addDevice(
        {.id = 1, .uid = QStringLiteral("BI"), .name = QStringLiteral("Eingebautes Mikrofon")});
    capture->addDevice({.id = 2, .uid = QStringLiteral("USB"), .name = QStringLiteral("Headset")});
    capture->setDefaultInput(1);
    settings.setAudioInputMode(AudioInputMode::systemDefault);
    HeroModel hero(settings, nullptr, nullptr, std::make_shared<AudioInputDevices>(capture), nullptr);
    int changes = 0;
    QObject::connect(&hero, &HeroModel::microphoneChanged, [&] { ++changes; });

    // Before the first snapshot the caption is empty; two refreshes in a row apply one result.
    hero.shown();
    hero.refreshMicrophones();
    EXPECT_EQ(hero.microphoneCaption(), QString());
    scheduler().settle();
    EXPECT_EQ(hero.microphoneCaption(), QStringLiteral("Eingebautes Mikrofon"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(hero.microphoneRows().size(), 4) << "system default, divider, two devices";
    EXPECT_EQ(hero.microphoneSelection(), QVariant(QString())) << "the system default is marked";

    // Picking a device changes the caption and the mark at once, though the device set is the same.
    hero.pickMicrophone(QStringLiteral("USB"));
    EXPECT_EQ(hero.microphoneCaption(), QStringLiteral("Headset"));
    EXPECT_EQ(hero.microphoneSelection(), QVariant(QStringLiteral("USB")));
    const int afterPick = changes;
    EXPECT_GE(afterPick, 2);
    scheduler().settle();
    EXPECT_EQ(changes, afterPick) << "an unchanged snapshot causes no update";

    // Back to the system default: the device stays stored for later.
    hero.pickMicrophone(QString());
    EXPECT_EQ(settings.audioInputMode(), AudioInputMode::systemDefault);
    EXPECT_EQ(settings.inputDeviceUID(), std::optional<QString>(QStringLiteral("USB")));
    EXPECT_EQ(hero.microphoneCaption(), QStringLiteral("Eingebautes Mikrofon"));

    // Unplugged while nothing asks: the caption stays until the next refresh.
    settings.setAudioInputMode(AudioInputMode::specificDevice);
    scheduler().settle();
    capture->removeDevice(QStringLiteral("USB"));
    EXPECT_EQ(hero.microphoneCaption(), QStringLiteral("Headset"));
    hero.applicationBecameActive();
    scheduler().settle();
    EXPECT_EQ(hero.microphoneCaption(), QStringLiteral("Mikrofon nicht verbunden"));
    EXPECT_EQ(hero.microphoneRows().size(), 3);
}

} // namespace zv::test
