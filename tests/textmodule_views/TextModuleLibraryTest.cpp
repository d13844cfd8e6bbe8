// The text-module library page: the order and search of its list, the texts of its rows and
// conflict rows, and what its actions do to a real store in a temporary folder (copying,
// deleting through the confirmation, settling conflicts, an unwritable library file).

#include "views/textmodules/TextModuleLibraryModel.h"

#include "foundation/UserDefaults.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_TextModuleLibraryTest {

using Reason = TextModuleSyncRules::ConflictReason;
using Kind = TextModulePreviewRun::Kind;

TextModule module(const QString& title, const QString& body = QStringLiteral("Hallo"),
                  QStringList aliases = {}, bool enabled = true) {
    TextModule m;
    m.id = QUuid::createUuid();
    m.title = title;
    m.spokenAliases = std::move(aliases);
    m.bodySource = body;
    m.isEnabled = enabled;
    m.revision = 1;
    m.updatedAt = WallTime(std::chrono::seconds(1'740'820'500));
    return m;
}

QStringList titles(const std::vector<TextModuleLibraryItem>& items) {
    QStringList out;
    for (const auto& item : items)
        out.push_back(item.module.title);
    return out;
}

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* name : list)
        out.push_back(QString::fromUtf8(name));
    return out;
}

QString plain(const QList<TextModulePreviewRun>& runs) {
    QString out;
    for (const auto& run : runs)
        out += run.text;
    return out;
}

// A store loaded from a snapshot written into a temporary folder, with the page's model over it.
struct Library : ::testing::Test {
    static constexpr qint64 kOwner = 7;
    QString folder = makeTempDir(QStringLiteral("library"));
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(folder + QStringLiteral("/defaults.plist"));
    SettingsStore settings{*defaults};
    ConfirmCenter confirm;
    std::shared_ptr<sim::SimPasteboard> pasteboard = std::make_shared<sim::SimPasteboard>();
    std::unique_ptr<TextModuleStore> store;
    std::unique_ptr<TextModuleLibraryModel> model;
    TextModuleLibraryPageState page;

    void load(const QList<TextModule>& confirmed, std::map<QUuid, TextModuleConflict> conflicts = {}) {
        TextModuleStore::Snapshot snapshot;
        snapshot.owner = kOwner;
        snapshot.confirmed = confirmed;
        snapshot.conflicts = std::move(conflicts);
        QFile file(folder + QStringLiteral("/text-modules-%1.json").arg(kOwner));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TextModuleStore::encodeSnapshot(snapshot));
        file.close();
        store = std::make_unique<TextModuleStore>(
            TextModuleStore::Setup{.defaults = defaults, .directory = folder});
        store->activate(kOwner);
        ASSERT_TRUE(store->isLoaded());
        model = std::make_unique<TextModuleLibraryModel>(*store, confirm, settings, pasteboard,
                                                         QStringLiteral("ZelvanVoice"));
        page.setModel(model.get());
    }

    // The library file can no longer be written: its folder is a plain file now. A write still
    // under way would put its temporary file back into the folder while it goes, so it ends first.
    void breakFolder() {
        scheduler().settle();
        ASSERT_TRUE(QDir(folder).removeRecursively());
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    void TearDown() override {
        page.setModel(nullptr);
        model.reset();
        store.reset();
    }

    QString id(const TextModule& m) const { return m.id.toString(QUuid::WithoutBraces); }
    QVariantMap row(int index) const { return page.rows().at(index).toMap(); }
};

const QString kUnwritable =
    QStringLiteral("Nicht gespeichert: Die Ablage auf diesem Computer ist nicht beschreibbar.");

} // namespace detail_TextModuleLibraryTest

using detail_TextModuleLibraryTest::Library;

TEST(TextModuleLibraryTexts, OrderAndSearchFollowTheCalledNames) {
    using namespace detail_TextModuleLibraryTest;
    const TextModule b10 = module(QStringLiteral("Befund 10"), QStringLiteral("Röntgen Thorax"));
    const TextModule b2 =
        module(QStringLiteral("befund 2"), QStringLiteral("Hallo"), {QStringLiteral("befund kurz")});
    const TextModule arzt = module(QStringLiteral("Arztbrief"), QStringLiteral("Sehr geehrte"),
                                   {QStringLiteral("Brief an Befund-Stelle")});
    const auto items = textModuleLibraryItems({b10, b2, arzt}, {}, QLocale(QLocale::German));
    EXPECT_EQ(titles(items), names({"Arztbrief", "befund 2", "Befund 10"}));

    const struct {
        const char* query;
        std::initializer_list<const char*> found;
    } cases[] = {
        {"", {"Arztbrief", "befund 2", "Befund 10"}},
        {" ?! ", {"Arztbrief", "befund 2", "Befund 10"}},
        {"BEFUND!", {"Arztbrief", "befund 2", "Befund 10"}},
        {"kurz", {"befund 2"}},
        {"befund 1", {"Befund 10"}},
        {"Thorax", {}},
        {"brief an", {"Arztbrief"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(searchTextModules(items, QString::fromUtf8(c.query))), names(c.found)) << c.query;
}

TEST(TextModuleLibraryTexts, ConflictsStandInForTheirModulesOrAreListedWithTheUsersVersion) {
    using namespace detail_TextModuleLibraryTest;
    const TextModule kept = module(QStringLiteral("Brief"));
    TextModule mine = kept;
    mine.title = QStringLiteral("Brief neu");
    const TextModule gone = module(QStringLiteral("Anamnese"));
    std::map<QUuid, TextModuleConflict> conflicts{{kept.id, {Reason::changedElsewhere, mine}},
                                                  {gone.id, {Reason::deletedElsewhere, gone}}};
    const auto items = textModuleLibraryItems({kept, module(QStringLiteral("Zuweisung"))}, conflicts);
    // Each module once; the one deleted elsewhere in title order from the user's version.
    EXPECT_EQ(titles(items), names({"Anamnese", "Brief", "Zuweisung"}));
    ASSERT_TRUE(items[0].conflict);
    EXPECT_EQ(items[0].conflict->reason, Reason::deletedElsewhere);
    ASSERT_TRUE(items[1].conflict);
    EXPECT_EQ(items[1].conflict->local.title, QStringLiteral("Brief neu"));
    EXPECT_FALSE(items[2].conflict);
}

TEST(TextModuleLibraryTexts, RowAndPageTexts) {
    using namespace detail_TextModuleLibraryTest;
    const struct {
        QString body;
        bool enabled;
        QString text;
    } counts[] = {
        {QStringLiteral("Nur Text"), true, QString()},
        {QStringLiteral("Hallo [[Name]]"), true, QStringLiteral("1 Feld")},
        {QStringLiteral("[[Name]] ist [[ja|*nein]]"), true, QStringLiteral("2 Felder")},
        {QStringLiteral("[[Name]] ist [[ja|*nein]]"), false, QStringLiteral("Ausgeschaltet")},
        {QStringLiteral("kaputt [[Name"), true, QString()},
    };
    for (const auto& c : counts)
        EXPECT_EQ(textModuleFieldCountText(module(QStringLiteral("x"), c.body, {}, c.enabled)), c.text)
            << c.body.toStdString();

    EXPECT_EQ(textModuleAliasLine({}), QString());
    EXPECT_EQ(textModuleAliasLine({QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("auch „A“, „B“"));
    EXPECT_EQ(textModuleCountLabel(1), QStringLiteral("1 Textbaustein"));
    EXPECT_EQ(textModuleCountLabel(3), QStringLiteral("3 Textbausteine"));
    EXPECT_EQ(textModuleCountLabel(0), QStringLiteral("0 Textbausteine"));

    EXPECT_EQ(textModuleLibraryHint(QStringLiteral("de"), QStringLiteral("ZelvanVoice")),
              QStringLiteral("Sag beim Diktieren „Textbaustein“ und den Namen. ZelvanVoice fügt den Text an "
                             "dieser Stelle ein."));
    EXPECT_EQ(textModuleLibraryHint(QStringLiteral("en-US"), QStringLiteral("Z")),
              QStringLiteral(
                  "Sag beim Diktieren „Text block“ und den Namen. Z fügt den Text an dieser Stelle ein."));
    EXPECT_EQ(textModuleLibraryHint(QStringLiteral("fr"), QStringLiteral("Z")), std::nullopt);

    // The text of a module once inserted; a body that does not parse as written.
    EXPECT_EQ(
        textModuleCopyText(module(QStringLiteral("x"), QStringLiteral("Guten Tag [[Herr|*Frau]] [[Name]]"))),
        QStringLiteral("Guten Tag Frau [Name]"));
    EXPECT_EQ(textModuleCopyText(module(QStringLiteral("x"), QStringLiteral("a ]] b"))),
              QStringLiteral("a ]] b"));
}

TEST(TextModuleLibraryTexts, PreviewIsOneLineWithWholeFields) {
    using namespace detail_TextModuleLibraryTest;
    // Line breaks of every kind become one space; blank lines leave none.
    EXPECT_EQ(plain(textModulePreviewRuns(QStringLiteral("Eins\r\n\r\nZwei\u2028Drei\n"))),
              QStringLiteral("Eins Zwei Drei"));
    // All options of a choice, default or not; brackets and names as runs of their own.
    EXPECT_EQ(textModulePreviewRuns(QStringLiteral("Ja [[ja|*nein]]")),
              (QList<TextModulePreviewRun>{{Kind::text, QStringLiteral("Ja ")},
                                           {Kind::bracket, QStringLiteral("[")},
                                           {Kind::name, QStringLiteral("ja | nein")},
                                           {Kind::bracket, QStringLiteral("]")}}));
    // 300 characters of text: the first 240.
    EXPECT_EQ(plain(textModulePreviewRuns(QString(300, u'a'))), QString(240, u'a'));
    // A field that starts before the 240th character is shown whole; nothing after it.
    const QString body = QString(239, u'a') + QStringLiteral("[[Langer Name]] Rest");
    EXPECT_EQ(plain(textModulePreviewRuns(body)), QString(239, u'a') + QStringLiteral("[Langer Name]"));
    // Characters as a reader sees them: a flag is one.
    const QString flags = QString(239, u'a') + QStringLiteral("\U0001F1E9\U0001F1EAb");
    EXPECT_EQ(plain(textModulePreviewRuns(flags)),
              QString(239, u'a') + QStringLiteral("\U0001F1E9\U0001F1EA"));
    // A body that does not parse: flattened and cut.
    EXPECT_EQ(plain(textModulePreviewRuns(QStringLiteral("a\nb [["))), QStringLiteral("a b [["));
    EXPECT_TRUE(textModulePreviewRuns(QString()).isEmpty());

    // Every run is escaped before it is styled: a title or body from another device stays text.
    const QString styled =
        textModulePreviewStyled(textModulePreviewRuns(QStringLiteral("<b>x</b> [[<img src=y>]]")),
                                QColor(Qt::gray), QColor(Qt::black));
    EXPECT_FALSE(styled.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(styled.contains(QStringLiteral("<img")));
    EXPECT_TRUE(styled.contains(QStringLiteral("&lt;img src=y&gt;")));
}

TEST(TextModuleLibraryTexts, EachConflictReasonHasItsMessageAndWaysOut) {
    using First = TextModuleConflictTexts::FirstAction;
    const struct {
        detail_TextModuleLibraryTest::Reason reason;
        TextModuleConflictTexts texts;
    } cases[] = {
        {detail_TextModuleLibraryTest::Reason::changedElsewhere,
         {QStringLiteral("Auf einem anderen Gerät geändert. Deine Änderung ist noch nicht gespeichert."),
          QStringLiteral("Meine übernehmen"), First::keepMine, QStringLiteral("Verwerfen")}},
        {detail_TextModuleLibraryTest::Reason::deletedElsewhere,
         {QStringLiteral("Auf einem anderen Gerät gelöscht. Deine Änderung ist noch nicht gespeichert."),
          QStringLiteral("Meine übernehmen"), First::keepMine, QStringLiteral("Verwerfen")}},
        {detail_TextModuleLibraryTest::Reason::notDeletedChanged,
         {QStringLiteral("Auf einem anderen Gerät geändert und deshalb nicht gelöscht."),
          QStringLiteral("Trotzdem löschen"), First::deleteAnyway, QStringLiteral("Behalten")}},
        {detail_TextModuleLibraryTest::Reason::nameTaken,
         {QStringLiteral("Nicht gespeichert: Den Namen trägt schon ein anderer Textbaustein."),
          QStringLiteral("Text kopieren"), First::copy, QStringLiteral("Verwerfen")}},
        {detail_TextModuleLibraryTest::Reason::rejected,
         {QStringLiteral("Nicht gespeichert: Diese Fassung wurde abgelehnt."),
          QStringLiteral("Text kopieren"), First::copy, QStringLiteral("Verwerfen")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textModuleConflictTexts(c.reason), c.texts) << c.texts.message.toStdString();
}

TEST_F(Library, SearchCountAndRowsFollowTheStore) {
    using namespace detail_TextModuleLibraryTest;
    const TextModule brief = module(QStringLiteral("Brief"), QStringLiteral("[[Anrede]] Text"),
                                    {QStringLiteral("Schreiben")}, false);
    load({brief});
    EXPECT_EQ(page.countLabel(), QStringLiteral("1 Textbaustein"));
    ASSERT_EQ(page.rows().size(), 1);
    EXPECT_EQ(row(0).value(QStringLiteral("title")).toString(), QStringLiteral("Brief"));
    EXPECT_EQ(row(0).value(QStringLiteral("aliasLine")).toString(), QStringLiteral("auch „Schreiben“"));
    EXPECT_EQ(row(0).value(QStringLiteral("fieldCount")).toString(), QStringLiteral("Ausgeschaltet"));
    EXPECT_FALSE(row(0).value(QStringLiteral("enabled")).toBool());

    // A query that matches nothing keeps the count of every module.
    page.setQuery(QStringLiteral("xyz"));
    EXPECT_TRUE(page.rows().isEmpty());
    EXPECT_EQ(page.itemCount(), 1);

    // A duplicate made elsewhere appears without any action of the page.
    ASSERT_TRUE(store->duplicateModule(brief));
    ASSERT_TRUE(store->duplicateModule(brief));
    page.setQuery(QString());
    EXPECT_EQ(page.countLabel(), QStringLiteral("3 Textbausteine"));
    EXPECT_TRUE(titles(model->items()).contains(QStringLiteral("Brief (Kopie 2)")));

    // The hint follows the main language.
    settings.setMainLanguage(QStringLiteral("de"));
    EXPECT_TRUE(model->hint().contains(QStringLiteral("„Textbaustein“")));
    settings.setMainLanguage(QStringLiteral("fr"));
    EXPECT_EQ(model->hint(), QString());
}

TEST_F(Library, CopyingPutsTheReadableTextOrTheRefusedSourceOnTheClipboard) {
    using namespace detail_TextModuleLibraryTest;
    const TextModule brief =
        module(QStringLiteral("Brief"), QStringLiteral("Guten Tag [[Herr|*Frau]] [[Name]]"));
    TextModule refused = module(QStringLiteral("Befund"), QStringLiteral("Befund [[Seite|links|rechts]]"));
    load({brief}, {{refused.id, {Reason::rejected, refused}}});

    page.copy(id(brief));
    EXPECT_EQ(pasteboard->string(), QStringLiteral("Guten Tag Frau [Name]"));
    // The version the service refused is kept with its fields, ready to be pasted into a module.
    page.copy(id(refused));
    EXPECT_EQ(pasteboard->string(), QStringLiteral("Befund [[Seite|links|rechts]]"));
    EXPECT_EQ(page.notice(), QString());
}

TEST_F(Library, DeletingAsksFirstAndAModuleGoneMeanwhileIsNoFailure) {
    using namespace detail_TextModuleLibraryTest;
    const TextModule brief = module(QStringLiteral("Brief"));
    const TextModule other = module(QStringLiteral("Notiz"));
    load({brief, other});

    page.requestDelete(id(brief));
    ASSERT_TRUE(confirm.request());
    const ConfirmRequest request = *confirm.request();
    EXPECT_EQ(request.title, QStringLiteral("Textbaustein löschen?"));
    EXPECT_EQ(request.message, QStringLiteral("„Brief“ wird auf allen deinen Geräten gelöscht."));
    EXPECT_EQ(request.cancelLabel, QStringLiteral("Abbrechen"));
    ASSERT_EQ(request.actions.size(), 1u);
    EXPECT_EQ(request.actions[0].label, QStringLiteral("Löschen"));
    EXPECT_EQ(request.actions[0].role, ConfirmRequest::Action::Role::destructive);
    // Cancelling changes nothing.
    confirm.dismiss(request.id);
    EXPECT_EQ(store->modules().size(), 2);

    page.requestDelete(id(brief));
    const ConfirmRequest again = *confirm.request();
    // Meanwhile the module went away (another window, another device).
    ASSERT_TRUE(store->deleteModule(brief.id));
    confirm.answer(again.id, again.actions[0].id);
    EXPECT_EQ(page.notice(), QString());

    // The library file cannot be written: the module stays and the page says why.
    page.requestDelete(id(other));
    breakFolder();
    const ConfirmRequest last = *confirm.request();
    confirm.answer(last.id, last.actions[0].id);
    EXPECT_EQ(page.notice(), kUnwritable);
    EXPECT_EQ(store->modules().size(), 1);
}

TEST_F(Library, ConflictsAreSettledThroughTheStoreAndFailuresStayUntilTheNextAction) {
    using namespace detail_TextModuleLibraryTest;
    const TextModule changed = module(QStringLiteral("Brief"));
    TextModule mine = changed;
    mine.bodySource = QStringLiteral("Meine Fassung");
    const TextModule notDeleted = module(QStringLiteral("Notiz"));
    const TextModule stays = module(QStringLiteral("Zettel"));
    load({changed, notDeleted, stays}, {{changed.id, {Reason::changedElsewhere, mine}},
                                        {notDeleted.id, {Reason::notDeletedChanged, notDeleted}},
                                        {stays.id, {Reason::notDeletedChanged, stays}}});
    ASSERT_EQ(page.rows().size(), 3);
    EXPECT_TRUE(row(0).value(QStringLiteral("conflict")).toBool());
    EXPECT_EQ(row(1).value(QStringLiteral("firstAction")).toString(), QStringLiteral("deleteAnyway"));

    page.keepMine(id(changed));
    EXPECT_EQ(page.notice(), QString());
    EXPECT_FALSE(store->conflicts().contains(changed.id));
    EXPECT_EQ(model->items().front().module.bodySource, QStringLiteral("Meine Fassung"));

    page.deleteAnyway(id(notDeleted));
    EXPECT_EQ(page.notice(), QString());
    EXPECT_EQ(titles(model->items()), names({"Brief", "Zettel"}));

    // "Trotzdem löschen" with an unwritable file: the conflict stays and nothing is deleted.
    breakFolder();
    page.deleteAnyway(id(stays));
    EXPECT_EQ(page.notice(), kUnwritable);
    EXPECT_TRUE(store->conflicts().contains(stays.id));
    // The note stays while the user searches and opens a module.
    page.setQuery(QStringLiteral("Zettel"));
    page.open(id(stays));
    page.closeEditor();
    EXPECT_EQ(page.notice(), kUnwritable);
}

TEST_F(Library, TheEditorOpensForNewModulesOnlyOnceLoaded) {
    using namespace detail_TextModuleLibraryTest;
    const TextModule brief = module(QStringLiteral("Brief"));
    load({brief});
    EXPECT_EQ(page.editing(), QString());
    page.open(id(brief));
    EXPECT_EQ(page.editing(), QStringLiteral("existing"));
    EXPECT_EQ(page.editingID(), id(brief));
    page.closeEditor();
    EXPECT_EQ(page.editing(), QString());
    page.openNew();
    EXPECT_EQ(page.editing(), QStringLiteral("new"));
    page.closeEditor();

    store->clearState();
    page.openNew();
    EXPECT_EQ(page.editing(), QString());
}

} // namespace zv::test
