// The module pickers over a real settings store: the mode and context choices, the retention
// picker's decision between writing at once and asking first (every pair of the five retentions),
// its dialog texts, and the dictation-device key table by the kinds of device connected.

#include "views/settings/ModulePickers.h"
#include "views/settings/DeviceKeyTable.h"

#include "foundation/UserDefaults.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_ModulePickersTest {

struct Pickers : ::testing::Test {
    QString path = makeTempDir() + QStringLiteral("/defaults.plist");
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(path);
    SettingsStore settings{*defaults};
    ConfirmCenter confirm;
    const QString medical = QStringLiteral("medical");

    QJsonObject storedRetention() const {
        return QJsonDocument::fromJson(
                   defaults->value(QStringLiteral("settings.moduleRetention")).toByteArray())
            .object();
    }
    void answer() { confirm.answer(confirm.request()->id, confirm.request()->actions.front().id); }
};

} // namespace detail_ModulePickersTest

using Pickers = detail_ModulePickersTest::Pickers;
using modulepickers::RetentionPick;

TEST_F(Pickers, ModeOffersAdaptiveAndTheModuleAndStoresTheChoice) {
    const ContentModule& module = *ContentModule::find(medical);
    const QVariantList options = modulepickers::modeOptions(module);
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].toMap()[QStringLiteral("label")], QStringLiteral("Adaptiv"));
    EXPECT_EQ(options[1].toMap()[QStringLiteral("label")], QStringLiteral("Medizin"));
    EXPECT_EQ(options[1].toMap()[QStringLiteral("value")], QStringLiteral("vertical:medical"));

    modulepickers::pickMode(settings, QStringLiteral("vertical:medical"));
    EXPECT_EQ(modulepickers::modeSelection(settings), QStringLiteral("vertical:medical"));
    modulepickers::pickMode(settings, QStringLiteral("adaptive"));
    EXPECT_EQ(defaults->stringValue(QStringLiteral("settings.moduleMode")), QStringLiteral("adaptive"));
    // Another module's fixed mode selects neither segment.
    settings.setModuleMode(ModuleModeVertical{QStringLiteral("legal")});
    const QString shown = modulepickers::modeSelection(settings);
    EXPECT_NE(shown, options[0].toMap()[QStringLiteral("value")].toString());
    EXPECT_NE(shown, options[1].toMap()[QStringLiteral("value")].toString());
}

TEST_F(Pickers, ContextShowsTheFirstForAnUnknownKeyUntilTheUserPicks) {
    settings.setSelectedContext(
        {{medical, QStringLiteral("zahnmedizin")}, {QStringLiteral("legal"), QStringLiteral("recht")}});
    EXPECT_EQ(settings.selectedContext(medical), QStringLiteral("allgemein"));
    EXPECT_EQ(settings.selectedContext().value(medical), QStringLiteral("zahnmedizin")); // the entry stays
    modulepickers::pickContext(settings, medical, QStringLiteral("kardiologie"));
    EXPECT_EQ(settings.selectedContext(medical), QStringLiteral("kardiologie"));
    EXPECT_EQ(settings.selectedContext().value(QStringLiteral("legal")), QStringLiteral("recht"));
    const QVariantList rows = modulepickers::contextRows(*ContentModule::find(medical));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3].toMap()[QStringLiteral("label")], QStringLiteral("Nuklearmedizin / Schilddrüse"));
}

TEST_F(Pickers, RetentionMenuTextsInOrder) {
    QStringList labels;
    for (const QVariant& row : modulepickers::retentionRows())
        labels << row.toMap()[QStringLiteral("label")].toString();
    EXPECT_EQ(labels,
              (QStringList{
                  QStringLiteral("Wie allgemeine Einstellung"), QStringLiteral("Unbegrenzt lokal behalten"),
                  QStringLiteral("1 Tag lokal behalten"), QStringLiteral("7 Tage lokal behalten"),
                  QStringLiteral("30 Tage lokal behalten"), QStringLiteral("Nicht lokal speichern")}));
    // Nothing stored: the module's own default is shown.
    EXPECT_EQ(modulepickers::retentionSelection(settings, medical), QStringLiteral("thirtyDays"));
    EXPECT_EQ(modulepickers::pickRetention(settings, confirm, medical, HistoryRetention::thirtyDays),
              RetentionPick::ignored);
    EXPECT_FALSE(defaults->contains(QStringLiteral("settings.moduleRetention")));
}

// Every pair of the module's current retention and the picked one: a shorter keeping asks,
// anything else is written at once.
TEST_F(Pickers, RetentionAsksOnlyWhenItShortensTheKeeping) {
    using R = HistoryRetention;
    const R order[] = {R::unlimited, R::thirtyDays, R::sevenDays, R::oneDay, R::immediate}; // longest first
    for (int from = 0; from < 5; ++from) {
        for (int to = 0; to < 5; ++to) {
            if (from == to)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(toRaw(order[from]), toRaw(order[to])).toStdString());
            settings.setModuleRetention({{medical, RetentionExplicit{order[from]}}});
            confirm.dismiss(confirm.request() ? confirm.request()->id : QUuid());
            const RetentionPick pick = modulepickers::pickRetention(settings, confirm, medical, order[to]);
            if (to > from) {
                ASSERT_EQ(pick, RetentionPick::confirmationRequested);
                EXPECT_EQ(settings.effectiveRetention(medical), order[from]); // nothing written yet
                answer();
            } else {
                EXPECT_EQ(pick, RetentionPick::stored);
                EXPECT_FALSE(confirm.request());
            }
            EXPECT_EQ(settings.effectiveRetention(medical), order[to]);
        }
    }
}

TEST_F(Pickers, RetentionDialogTextsFollowTheRetentionThatWillApply) {
    settings.setModuleRetention({{medical, RetentionExplicit{HistoryRetention::thirtyDays}}});
    ASSERT_EQ(modulepickers::pickRetention(settings, confirm, medical, HistoryRetention::oneDay),
              RetentionPick::confirmationRequested);
    const ConfirmRequest& request = *confirm.request();
    EXPECT_EQ(request.title, QStringLiteral("Auto-Löschung für Medizin-Diktate aktivieren?"));
    EXPECT_EQ(request.message,
              QStringLiteral("Alle medizinischen Diktate auf diesem Gerät, die älter als 1 Tag sind, "
                             "werden gelöscht. Endgültig."));
    EXPECT_EQ(request.cancelLabel, QStringLiteral("Abbrechen"));
    ASSERT_EQ(request.actions.size(), 1u);
    EXPECT_EQ(request.actions[0].label, QStringLiteral("Aktivieren"));
    EXPECT_EQ(request.actions[0].role, ConfirmRequest::Action::Role::destructive);
    // Cancelling writes nothing.
    confirm.dismiss(request.id);
    EXPECT_EQ(modulepickers::retentionSelection(settings, medical), QStringLiteral("thirtyDays"));

    // Following a general retention of "immediate" asks with the immediate texts, and confirming
    // stores the following, not the general value.
    settings.setTranscriptRetention(HistoryRetention::immediate);
    ASSERT_EQ(modulepickers::pickRetention(settings, confirm, medical, std::nullopt),
              RetentionPick::confirmationRequested);
    EXPECT_EQ(confirm.request()->title,
              QStringLiteral("Lokale Speicherung für Medizin-Diktate deaktivieren?"));
    EXPECT_EQ(
        confirm.request()->message,
        QStringLiteral(
            "Alle medizinischen Diktate (Transkripte und Audioaufnahmen) auf diesem Gerät werden sofort "
            "gelöscht. Neue werden gar nicht erst lokal gespeichert. Endgültig."));
    answer();
    EXPECT_EQ(storedRetention()[medical].toObject(),
              (QJsonObject{{QStringLiteral("followsGeneral"), QJsonObject{}}}));
    EXPECT_EQ(modulepickers::retentionSelection(settings, medical), QString());
    // Following "immediate" already: picking "immediate" writes at once.
    EXPECT_EQ(modulepickers::pickRetention(settings, confirm, medical, HistoryRetention::immediate),
              RetentionPick::stored);

    // A longer general retention is followed at once; legal's entry is left alone.
    settings.setModuleRetention({{medical, RetentionExplicit{HistoryRetention::oneDay}},
                                 {QStringLiteral("legal"), RetentionExplicit{HistoryRetention::sevenDays}}});
    settings.setTranscriptRetention(HistoryRetention::unlimited);
    EXPECT_EQ(modulepickers::pickRetention(settings, confirm, medical, std::nullopt), RetentionPick::stored);
    EXPECT_EQ(settings.effectiveRetention(medical), HistoryRetention::unlimited);
    EXPECT_EQ(settings.effectiveRetention(QStringLiteral("legal")), HistoryRetention::sevenDays);
}

TEST_F(Pickers, RetentionOfAnUnknownModuleFollowsTheGeneralAndIgnoresPicks) {
    const QString dental = QStringLiteral("dental");
    EXPECT_EQ(modulepickers::retentionSelection(settings, dental), QString());
    for (const HistoryRetention r : RawCases<HistoryRetention>::all)
        EXPECT_EQ(modulepickers::pickRetention(settings, confirm, dental, r), RetentionPick::ignored);
    EXPECT_FALSE(confirm.request());
    EXPECT_FALSE(defaults->contains(QStringLiteral("settings.moduleRetention")));
}

TEST(DeviceKeyTable, RowsFollowTheKindsOfDeviceConnected) {
    const DictationDeviceProduct speechMike{0x0911, QStringLiteral("SpeechMike Premium"), true};
    const DictationDeviceProduct powerMic{0x0554, QStringLiteral("PowerMic III"), true};
    const DictationDeviceProduct nuanceFoot{0x0554, QStringLiteral("Foot"), false};
    const DictationDeviceProduct foot{0x0911, std::nullopt, false};
    const auto buttons = [](const std::vector<DictationDeviceProduct>& products) {
        QStringList out;
        for (const DeviceKeyRow& row : deviceKeyRows(products))
            out << row.button;
        return out;
    };
    const QStringList all{QStringLiteral("Aufnahme"),
                          QStringLiteral("Stopp, EOL"),
                          QStringLiteral("Vorlauf, Rücklauf"),
                          QStringLiteral("Tab-Tasten"),
                          QStringLiteral("Command"),
                          QStringLiteral("Wiedergabe"),
                          QStringLiteral("Instruktion"),
                          QStringLiteral("Mittleres Pedal"),
                          QStringLiteral("Linkes, rechtes Pedal")};
    const auto pick = [&](std::initializer_list<int> rows) {
        QStringList out;
        for (int r : rows)
            out << all[r - 1];
        return out;
    };
    EXPECT_TRUE(buttons({}).isEmpty());
    EXPECT_EQ(buttons({speechMike}), pick({1, 2, 3, 5, 6, 7}));
    EXPECT_EQ(buttons({powerMic}), pick({1, 4, 5, 6}));
    EXPECT_EQ(buttons({powerMic, speechMike, speechMike}), pick({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(buttons({foot}), pick({8, 9}));
    EXPECT_EQ(buttons({nuanceFoot}), pick({8, 9})); // 0x0554 without a microphone is a foot switch
    const auto rows = deviceKeyRows({speechMike, foot});
    EXPECT_EQ(rows[2].function, QStringLiteral("Nächstes oder vorheriges Feld"));
    EXPECT_EQ(rows.back().function, QStringLiteral("Vorheriges oder nächstes Feld"));
}

TEST(DeviceKeyTable, DeviceRowFallsBackByTheConnectedKind) {
    const DictationDeviceProduct powerMic{0x0554, std::nullopt, true};
    const DictationDeviceProduct foot{0x0911, std::nullopt, false};
    EXPECT_EQ(deviceRowLabel(QStringLiteral("SpeechMike III"), {powerMic}), QStringLiteral("SpeechMike III"));
    EXPECT_EQ(deviceRowLabel(std::nullopt, {}), QStringLiteral("SpeechMike"));
    EXPECT_EQ(deviceRowLabel(std::nullopt, {powerMic}), QStringLiteral("PowerMic"));
    EXPECT_EQ(deviceRowLabel(std::nullopt, {foot}), QStringLiteral("Fußschalter"));
}

} // namespace zv::test
