// The names and sections the tester page lists for each setting, and the text form views use.

#include "models/ContentModule.h"
#include "stores/SettingID.h"

#include <gtest/gtest.h>

namespace zv::test {

using Case = SettingID::Case;

TEST(SettingIDLabel, NamesAndSections) {
    const QString medical = ContentModule::all().front().slug;
    struct Row {
        SettingID id;
        const char* title;
        const char* section;
    };
    const Row rows[] = {
        {SettingID::plain(Case::primaryShortcut), "Primäres Kürzel", "Allgemein"},
        {SettingID::plain(Case::quickTriggers), "Weckwort", "Allgemein"},
        {SettingID::plain(Case::menuBarIconVisible), "Symbol in der Leiste ausblenden",
         "Start & Sichtbarkeit"},
        {SettingID::plain(Case::agentBedenkzeit), "Bedenkzeit nach „Warte“", "Agent-Modus"},
        {SettingID::plain(Case::clipboardRestoreDelay), "Verzögerung", "Tester · intern"},
        // One text, two roles.
        {SettingID::plain(Case::translationShortcut), "Live-Übersetzung", "Allgemein"},
        {SettingID::plain(Case::translationEnabled), "Übersetzung aktiv", "Live-Übersetzung"},
        {SettingID::styleOptionOf(StyleGroup::work, StyleOption::fewerCommas), "Weniger Kommas",
         "Messenger beruflich"},
        {SettingID::styleEnabledOf(StyleGroup::work), "Messenger beruflich", "Schreibstil"},
        {SettingID::styleOptionOf(StyleGroup::other, StyleOption::lowercase), "Nur Kleinschreibung",
         "Andere Programme"},
        {SettingID::moduleContextOf(QStringLiteral("gibtsnicht")), "Kontext", "Modul-Einstellungen"},
        {SettingID::moduleRetentionOf(QStringLiteral("gibtsnicht")), "Aufbewahrung", "Modul-Einstellungen"},
        {SettingID::moduleContextOf(medical), "Fachrichtung", "Medizin"},
    };
    for (const Row& row : rows) {
        const SettingID::DisplayLabel label = row.id.displayLabel();
        EXPECT_EQ(label.title, QString::fromUtf8(row.title)) << row.id.toText().toStdString();
        EXPECT_EQ(label.section, QString::fromUtf8(row.section)) << row.id.toText().toStdString();
    }
}

TEST(SettingIDLabel, EveryCatalogueEntryHasANameAndReadsBackFromItsText) {
    const QStringList slugs{ContentModule::all().front().slug, ContentModule::all().back().slug};
    const std::vector<SettingID> all = SettingID::catalogue(slugs, slugs, true, true, true);
    ASSERT_GT(all.size(), 60u);
    for (const SettingID& id : all) {
        EXPECT_FALSE(id.displayLabel().title.isEmpty()) << id.toText().toStdString();
        EXPECT_FALSE(id.displayLabel().section.isEmpty()) << id.toText().toStdString();
        EXPECT_EQ(SettingID::fromText(id.toText()), id) << id.toText().toStdString();
    }
    EXPECT_EQ(SettingID::styleOptionOf(StyleGroup::work, StyleOption::fewerCommas).toText(),
              QStringLiteral("styleOption:work/fewerCommas"));
    for (const char* wrong : {"", "nichts", "primaryShortcut:x", "moduleContext", "styleEnabled:Work",
                              "styleOption:work", "styleOption:work/"})
        EXPECT_FALSE(SettingID::fromText(QString::fromLatin1(wrong))) << wrong;
}

} // namespace zv::test
