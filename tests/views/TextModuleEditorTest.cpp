// The text-module editor behind its page: the German messages for names, bodies and refused
// edits, where the body's fields stand, the choice form's field text, and the editor on a real
// store file (loading, the change test, leaving, names and aliases, the delayed body message,
// saving, the overwrite of a version changed elsewhere, deleting and duplicating, inserting and
// replacing fields in the body's document).

#include "foundation/UserDefaults.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "stores/TextModuleStore.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"
#include "views/textmodules/ChoiceFieldFormModel.h"
#include "views/textmodules/TextModuleEditorModel.h"
#include "views/textmodules/TextModuleEditorTexts.h"
#include "views/textmodules/TextModuleSourceController.h"
#include "views/textmodules/TextModuleSourceScan.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>


namespace zv {

namespace detail_TextModuleEditorTest {

using test::scheduler;
namespace Texts = TextModuleEditorTexts;

QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

std::optional<QString> issue(const char* body) {
    return Texts::bodyIssue(QString::fromUtf8(body));
}

TextModule module(const char* id, const char* title, const char* body = "Hallo [[Name]]",
                  QStringList aliases = {}) {
    TextModule m;
    m.id = QUuid::fromString(QString::fromLatin1(id));
    m.title = QString::fromUtf8(title);
    m.spokenAliases = std::move(aliases);
    m.bodySource = QString::fromUtf8(body);
    m.revision = 3;
    m.updatedAt = WallTime(std::chrono::seconds(1'740'820'500));
    return m;
}

const char* kBefund = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
const char* kBrief = "0A1B2C3D-0000-4000-8000-000000000001";
const char* kKopie = "0A1B2C3D-0000-4000-8000-000000000002";

struct Editor : ::testing::Test {
    QString folder = test::makeTempDir(QStringLiteral("editor"));
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(folder + QStringLiteral("/defaults.plist"));
    SettingsStore settings{*defaults};
    ConfirmCenter confirm;
    std::shared_ptr<sim::SimPasteboard> pasteboard = std::make_shared<sim::SimPasteboard>();
    std::unique_ptr<TextModuleStore> store;
    std::unique_ptr<TextModuleEditorModel> editor;
    int closes = 0;

    void SetUp() override {
        TextModuleStore::Snapshot snapshot;
        snapshot.owner = 42;
        snapshot.confirmed = {module(kBefund, "Befund", "Befund: [[Befund]]\nKM [[*ja|nein]]", list({"befund kurz"})),
                              module(kBrief, "Brief"), module(kKopie, "Brief (Kopie)")};
        QFile file(folder + QStringLiteral("/text-modules-42.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(TextModuleStore::encodeSnapshot(snapshot));
        file.close();
        store = std::make_unique<TextModuleStore>(TextModuleStore::Setup{.defaults = defaults, .directory = folder});
        store->activate(42);
        ASSERT_TRUE(store->isLoaded());
        settings.setMainLanguage(QStringLiteral("de"));
        editor = std::make_unique<TextModuleEditorModel>(*store, confirm, settings, pasteboard);
        QObject::connect(editor.get(), &TextModuleEditorModel::closed, [this] { ++closes; });
    }
    void TearDown() override {
        editor.reset();
        store.reset();
    }
    std::optional<TextModule> stored(const char* id) {
        for (const TextModule& m : store->modules())
            if (m.id == QUuid::fromString(QString::fromLatin1(id)))
                return m;
        return std::nullopt;
    }
    void answer(const QString& label) {
        ASSERT_TRUE(confirm.request());
        for (const auto& action : confirm.request()->actions)
            if (action.label == label) {
                confirm.answer(confirm.request()->id, action.id);
                return;
            }
        FAIL() << "no action " << label.toStdString();
    }
};

} // namespace detail_TextModuleEditorTest

using namespace detail_TextModuleEditorTest;

TEST(TextModuleEditorTexts, BodyMessagesNameTheirLine) {
    const struct {
        const char* body;
        std::optional<const char*> text;
    } cases[] = {
        {"Hallo\nBitte [[Name", "Das Feld „Name“ in Zeile 2 ist nicht geschlossen. Es fehlt „]]“."},
        {"Text ]] mehr", "Zeile 1: „]]“ ohne passendes „[[“."},
        {"a\nb [[", "Ein Feld in Zeile 2 ist nicht geschlossen. Es fehlt „]]“."},
        {"x [[\nName", "Ein Feld in Zeile 1 ist nicht geschlossen. Es fehlt „]]“."},
        {"x [[   ", "Ein Feld in Zeile 1 ist nicht geschlossen. Es fehlt „]]“."},
        {"[[a|b", "Das Feld „a“ in Zeile 1 ist nicht geschlossen. Es fehlt „]]“."},
        {"a\r\nb\r\nc ]]", "Zeile 3: „]]“ ohne passendes „[[“."},
        {"a\rb\rc ]]", "Zeile 1: „]]“ ohne passendes „[[“."},
        {"😀\n😀 ]]", "Zeile 2: „]]“ ohne passendes „[[“."},
        {"[[a|a]]", "Zeile 1: Zwei Optionen der Auswahl sind gleich."},
        {"[[]]", "Zeile 1: Das Feld hat keine Bezeichnung."},
        {"[[*x]]", "Zeile 1: Eine Vorwahl mit „*“ gibt es nur in einer Auswahl."},
        {" \n\u00A0\u2007\u202F ", std::nullopt},
        {"", std::nullopt},
        {"Hallo [[Name]]", std::nullopt},
        {"a\uE000", "Der Text enthält ein Zeichen, das sich nicht speichern lässt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto got = issue(c.body);
        ASSERT_EQ(got.has_value(), c.text.has_value());
        if (got) {
            EXPECT_EQ(*got, QString::fromUtf8(*c.text));
        }
    }
    QString fields;
    for (int i = 0; i < 33; ++i)
        fields += QStringLiteral("[[f%1]]").arg(i);
    EXPECT_EQ(Texts::bodyIssue(fields), QStringLiteral("Zu viele Felder in einem Textbaustein."));
    // The excerpt: 40 characters of a long first line.
    const QString letters(60, u'x');
    EXPECT_EQ(Texts::unclosedFieldExcerpt(QStringLiteral("[[") + letters, 0), QString(40, u'x'));
    EXPECT_EQ(Texts::unclosedFieldExcerpt(QStringLiteral("[["), 0), std::nullopt);
    // Sizes: 20 000 characters pass, one more does not; fewer characters over 65 536 bytes fail.
    EXPECT_EQ(Texts::bodyIssue(QString(20000, u'a')), std::nullopt);
    EXPECT_EQ(Texts::bodyIssue(QString(20001, u'a')), QStringLiteral("Der Text ist zu lang."));
    // Characters are graphemes, not units: 16 000 emoji (32 000 units, 64 000 bytes) pass; one
    // more than 16 384 is over the byte limit with far fewer than 20 000 characters.
    const QString emoji = QStringLiteral("😀").repeated(16000);
    EXPECT_EQ(Texts::bodyIssue(emoji), std::nullopt);
    EXPECT_EQ(Texts::bodyIssue(QStringLiteral("😀").repeated(16385)), QStringLiteral("Der Text ist zu lang."));
}

TEST(TextModuleEditorTexts, NameRulesRefusalsAndKindLines) {
    EXPECT_EQ(Texts::nameRuleMessage(QStringLiteral("reserved_name")),
              QStringLiteral("„Fertig“ und „Abbrechen“ gehen als Name nicht."));
    EXPECT_EQ(Texts::nameRuleMessage(QStringLiteral("duplicate_alias")), QStringLiteral("Zwei Namen sind gleich."));
    EXPECT_EQ(Texts::nameRuleMessage(QStringLiteral("empty_body")), std::nullopt);
    EXPECT_EQ(Texts::nameRuleMessage(QStringLiteral("source_nested_field")), std::nullopt);
    EXPECT_EQ(Texts::nameRuleMessage(QStringLiteral("titles")), std::nullopt);
    using namespace TextModuleEditErrorCase;
    EXPECT_EQ(Texts::editErrorMessage(Invalid{QStringLiteral("empty_body")}),
              QStringLiteral("Der Textbaustein lässt sich so nicht speichern."));
    EXPECT_EQ(Texts::editErrorMessage(Invalid{QStringLiteral("title")}), QStringLiteral("Der Name ist zu lang."));
    EXPECT_EQ(Texts::editErrorMessage(NameTaken{QStringLiteral("brief")}),
              QStringLiteral("Diesen Namen trägt schon ein anderer Textbaustein."));
    EXPECT_EQ(Texts::editErrorMessage(Storage{}),
              QStringLiteral("Nicht gespeichert: Die Ablage auf diesem Computer ist nicht beschreibbar."));
    EXPECT_EQ(Texts::fieldKindLine(TextModuleFieldCase::Jump{QStringLiteral("Datum")}), QStringLiteral("Sprungfeld"));
    EXPECT_EQ(Texts::fieldKindLine(TextModuleFieldCase::Choice{{QStringLiteral("ja"), QStringLiteral("nein")}, {}}),
              QStringLiteral("Auswahl"));
    EXPECT_EQ(Texts::fieldKindLine(TextModuleFieldCase::Choice{{QStringLiteral("ja"), QStringLiteral("nein")}, 1}),
              QStringLiteral("Auswahl, vorgewählt nein"));
}

TEST(TextModuleSourceScan, MarkersContentsAndFields) {
    // "ab [[Befund]]": brackets are markers, the label contents, one field.
    FieldTokenScan scan = scanFieldTokens(QStringLiteral("ab [[Befund]]"));
    EXPECT_EQ(scan.markers, (QList<SourceRange>{{3, 2}, {11, 2}}));
    EXPECT_EQ(scan.contents.size(), 6);
    EXPECT_EQ(scan.fields, (QList<SourceRange>{{3, 10}}));
    // A star after blanks opens an option's default; after other text it is contents.
    scan = scanFieldTokens(QStringLiteral("[[a| *MRT|a*b]]"));
    EXPECT_TRUE(scan.markers.contains(SourceRange{5, 1}));
    EXPECT_TRUE(scan.contents.contains(SourceRange{11, 1}));
    // Escapes: outside a field nothing opens; inside, "\|" is one contents range, no separator.
    scan = scanFieldTokens(QStringLiteral("\\[[x]] [[a\\|b]]"));
    EXPECT_EQ(scan.fields, (QList<SourceRange>{{7, 8}}));
    EXPECT_TRUE(scan.contents.contains(SourceRange{10, 2}));
    EXPECT_FALSE(scan.markers.contains(SourceRange{11, 1}));
    // An unclosed field keeps its "[[" and contents, but is no field.
    scan = scanFieldTokens(QStringLiteral("x [[Name"));
    EXPECT_EQ(scan.markers, (QList<SourceRange>{{2, 2}}));
    EXPECT_EQ(scan.contents.size(), 4);
    EXPECT_TRUE(scan.fields.isEmpty());

    const QString body = QStringLiteral("Mit [[*cCT|MRT]] und [[a|a]].");
    const auto hit = fieldAt(6, body);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->range, (SourceRange{4, 12}));
    EXPECT_EQ(hit->field, TextModuleField(TextModuleFieldCase::Choice{{QStringLiteral("cCT"), QStringLiteral("MRT")}, 0}));
    EXPECT_EQ(fieldAt(15, body)->range.location, 4);  // the last "]"
    EXPECT_EQ(fieldAt(16, body), std::nullopt);        // just past the field
    EXPECT_EQ(fieldAt(23, body), std::nullopt);        // equal options do not parse
    EXPECT_EQ(fieldAt(1, body), std::nullopt);
}

TEST(ChoiceFieldForm, TokensParseBackToTheSameChoice) {
    const struct {
        QStringList options;
        std::optional<int> preset;
        std::optional<const char*> token;
    } cases[] = {
        {list({" ja ", "nein"}), {}, "[[ja|nein]]"},
        {list({"ja", "nein"}), 1, "[[ja|*nein]]"},
        {list({"*b", "c"}), 0, "[[*\\*b|c]]"},
        {list({"*", "b"}), 0, std::nullopt}, // an option without letters or digits
        {list({"a|b", "c"}), {}, "[[a\\|b|c]]"},
        {list({"a", "", "b"}), 1, "[[a|b]]"},
        {list({"a\\b", "[[c]]"}), {}, "[[a\\\\b|\\[[c\\]]]]"},
        {list({"b]", "a"}), {}, "[[b]|a]]"},
        {list({"x", "x "}), {}, std::nullopt},
        {list({"a", "b]"}), {}, std::nullopt},
        {list({"a", ""}), {}, std::nullopt},
        {QStringList{QString(81, u'a'), QStringLiteral("b")}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(u'/').toStdString());
        const auto token = buildChoiceToken(c.options, c.preset);
        ASSERT_EQ(token.has_value(), c.token.has_value());
        if (token) {
            EXPECT_EQ(*token, QString::fromUtf8(*c.token));
        }
    }

    // A lone star is escaped, its default mark in front; the grammar then refuses the option.
    EXPECT_EQ(choiceTokenText(list({"*", "b"}), 0), QStringLiteral("[[*\\*|b]]"));

    ChoiceFieldFormModel fresh(false, {QString(), QString()}, std::nullopt);
    EXPECT_EQ(fresh.title(), QStringLiteral("Auswahl einfügen"));
    EXPECT_EQ(fresh.confirmLabel(), QStringLiteral("Einfügen"));
    EXPECT_FALSE(fresh.canConfirm());
    fresh.togglePreset(1);
    fresh.togglePreset(1);
    EXPECT_EQ(fresh.preset(), std::nullopt);
    for (int i = 2; i < 19; ++i)
        fresh.addOption();
    EXPECT_TRUE(fresh.canAddOption());
    fresh.addOption();
    EXPECT_FALSE(fresh.canAddOption());
    fresh.addOption();
    EXPECT_EQ(fresh.options().size(), 20);

    ChoiceFieldFormModel edit(true, {QStringLiteral("ja"), QStringLiteral("nein")}, 0);
    EXPECT_EQ(edit.title(), QStringLiteral("Auswahl bearbeiten"));
    EXPECT_EQ(edit.confirmLabel(), QStringLiteral("Übernehmen"));
    QString confirmed;
    QObject::connect(&edit, &ChoiceFieldFormModel::confirmed, [&](const QString& t) { confirmed = t; });
    edit.confirm();
    EXPECT_EQ(confirmed, QStringLiteral("[[*ja|nein]]"));
    edit.setOption(0, QString());
    edit.setOption(1, QString());
    EXPECT_FALSE(edit.canConfirm());
    EXPECT_EQ(edit.title(), QStringLiteral("Auswahl bearbeiten"));
}

TEST_F(Editor, LoadsOnceAndLeavesOnlyAfterAConfirmationWhenChanged) {
    editor->openModule(QString::fromLatin1(kBefund));
    EXPECT_EQ(editor->screenTitle(), QStringLiteral("Befund"));
    EXPECT_EQ(editor->body(), QStringLiteral("Befund: [[Befund]]\nKM [[*ja|nein]]"));
    EXPECT_FALSE(editor->hasChanges());
    EXPECT_FALSE(editor->canSave());
    editor->leaveEditor();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(confirm.request());

    editor->openModule(QString::fromLatin1(kBefund));
    editor->setTitle(QStringLiteral("Befundx"));
    editor->setTitle(QStringLiteral("Befund"));
    EXPECT_FALSE(editor->hasChanges());
    // A trailing blank, or swapped aliases, are changes; the screen title does not follow.
    editor->setTitle(QStringLiteral("Befund "));
    EXPECT_TRUE(editor->hasChanges());
    EXPECT_EQ(editor->screenTitle(), QStringLiteral("Befund"));
    editor->leaveEditor();
    ASSERT_TRUE(confirm.request());
    EXPECT_EQ(confirm.request()->title, QStringLiteral("Änderungen verwerfen?"));
    EXPECT_EQ(confirm.request()->cancelLabel, QStringLiteral("Weiter bearbeiten"));
    confirm.dismiss(confirm.request()->id);
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(editor->title(), QStringLiteral("Befund "));
    editor->leaveEditor();
    answer(QStringLiteral("Verwerfen"));
    EXPECT_EQ(closes, 2);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(stored(kBefund)->title, QStringLiteral("Befund"));

    // A store update while open never overwrites the draft; a missing module gives an empty editor.
    editor->openModule(QStringLiteral("{11111111-2222-4333-8444-555555555555}"));
    EXPECT_EQ(editor->screenTitle(), QStringLiteral("Textbaustein"));
    EXPECT_EQ(editor->title(), QString());
    EXPECT_FALSE(editor->hasChanges());
    editor->openNew();
    EXPECT_EQ(editor->screenTitle(), QStringLiteral("Neuer Textbaustein"));
}

TEST_F(Editor, NamesAliasesAndTheCallPhrase) {
    editor->openNew();
    EXPECT_EQ(editor->nameIssue(), std::nullopt);
    EXPECT_EQ(editor->callPhrase(), std::nullopt);
    editor->setTitle(QStringLiteral("  Notiz "));
    EXPECT_EQ(editor->callPhrase(), QStringLiteral("„Textbaustein Notiz“"));
    editor->copyCallPhrase();
    EXPECT_EQ(pasteboard->string(), QStringLiteral("Textbaustein Notiz"));
    settings.setMainLanguage(QStringLiteral("en-US"));
    EXPECT_EQ(editor->callPhrase(), QStringLiteral("“Text block Notiz”"));
    settings.setMainLanguage(QStringLiteral("fr"));
    EXPECT_EQ(editor->callPhrase(), std::nullopt);

    // Hints: another module's title or alias by match key (the first in list order), the rules
    // first, and a name of punctuation alone gets its own text.
    const struct {
        const char* title;
        QStringList aliases;
        std::optional<const char*> hint;
    } cases[] = {
        {"BRIEF!", {}, "Diesen Namen trägt schon „Brief“."},
        {"Notiz", list({"Befund, kurz"}), "Diesen Namen trägt schon „Befund“."},
        {"Fertig!", {}, "„Fertig“ und „Abbrechen“ gehen als Name nicht."},
        {"!!!", {}, "Der Name braucht Buchstaben oder Ziffern."},
        {"Notiz", list({"?"}), "Der Name braucht Buchstaben oder Ziffern."},
        {"Notiz", QStringList{QString(81, u'a')}, "Ein weiterer Name ist zu lang."},
        {"Befund ausgeschrieben", {}, "Ein Name darf nicht auf „ausgeschrieben“ oder „spelled out“ enden."},
        {"Notiz", list({"notiz!"}), "Zwei Namen sind gleich."},
        {"Notiz", list({"a", "b", "c", "d", "e", "f"}), "Höchstens fünf weitere Namen."},
        {"Notiz", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        editor->setTitle(QString::fromUtf8(c.title));
        editor->setAliases(c.aliases);
        const auto hint = editor->nameIssue();
        ASSERT_EQ(hint.has_value(), c.hint.has_value()) << hint.value_or(QString()).toStdString();
        if (hint) {
            EXPECT_EQ(*hint, QString::fromUtf8(*c.hint));
        }
    }
    editor->setAliases({});
    editor->setTitle(QString(81, u'x'));
    EXPECT_EQ(editor->nameIssue(), QStringLiteral("Der Name ist zu lang."));

    // Its own stored names are never a duplicate.
    editor->openModule(QString::fromLatin1(kBefund));
    EXPECT_EQ(editor->nameIssue(), std::nullopt);

    // Aliases: trimmed, not the title's key, not twice, at most five; Escape drops the input.
    editor->openNew();
    editor->setTitle(QStringLiteral("Notiz"));
    const auto commit = [this](const QString& text) {
        editor->setAddingAlias(true);
        editor->setAliasDraft(text);
        editor->commitAlias();
        EXPECT_FALSE(editor->addingAlias());
        EXPECT_EQ(editor->aliasDraft(), QString());
    };
    commit(QStringLiteral("NOTIZ"));
    commit(QStringLiteral("   "));
    commit(QStringLiteral(" eins "));
    commit(QStringLiteral("Eins!"));
    EXPECT_EQ(editor->aliases(), QStringList{QStringLiteral("eins")});
    for (const char* a : {"zwei", "drei", "vier", "fünf"})
        commit(QString::fromUtf8(a));
    EXPECT_FALSE(editor->canAddAlias());
    commit(QStringLiteral("sechs"));
    EXPECT_EQ(editor->aliases().size(), 5);
    editor->removeAlias(QStringLiteral("zwei"));
    EXPECT_TRUE(editor->canAddAlias());
    editor->setAddingAlias(true);
    editor->setAliasDraft(QStringLiteral("weg"));
    editor->cancelAlias();
    EXPECT_EQ(editor->aliases().size(), 4);
    // A stored duplicate goes whole.
    editor->setAliases({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")});
    editor->removeAlias(QStringLiteral("x"));
    EXPECT_EQ(editor->aliases(), QStringList{QStringLiteral("y")});
}

TEST_F(Editor, TheBodyMessageWaitsForAPauseAndFieldsFollowTheBody) {
    editor->openNew();
    editor->setBody(QStringLiteral("Hallo\nBitte [[Name"));
    EXPECT_EQ(editor->fieldsMessage(), QStringLiteral("Felder erscheinen hier, sobald der Text stimmt."));
    scheduler().advance(std::chrono::milliseconds(500));
    editor->setBody(QStringLiteral("Hallo\nBitte [[Name "));
    scheduler().advance(std::chrono::milliseconds(500));
    EXPECT_EQ(editor->shownSourceIssue(), std::nullopt);
    scheduler().advance(std::chrono::milliseconds(200));
    EXPECT_EQ(editor->shownSourceIssue(),
              QStringLiteral("Das Feld „Name“ in Zeile 2 ist nicht geschlossen. Es fehlt „]]“."));
    editor->setBody(QStringLiteral("Hallo\nBitte [[Name]]"));
    EXPECT_EQ(editor->shownSourceIssue(), std::nullopt);

    editor->setBody(QStringLiteral("[[Datum]] [[ja|nein]] [[Datum]]"));
    const QVariantList rows = editor->fieldRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("ja, nein"));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("kind")).toString(), QStringLiteral("Auswahl"));
    EXPECT_EQ(rows[2].toMap().value(QStringLiteral("number")).toInt(), 3);
    EXPECT_EQ(rows[2].toMap().value(QStringLiteral("kind")).toString(), QStringLiteral("Sprungfeld"));
    editor->setBody(QStringLiteral(" "));
    EXPECT_TRUE(editor->fieldRows().isEmpty());
    EXPECT_EQ(editor->fieldsMessage(), QString());

    // Closing cancels a pending message.
    editor->setBody(QStringLiteral("x ]]"));
    editor->close();
    scheduler().advance(std::chrono::seconds(1));
    EXPECT_EQ(editor->shownSourceIssue(), std::nullopt);
}

TEST_F(Editor, CanSaveInItsOrderAndSavesTrimmedNames) {
    editor->openNew();
    EXPECT_FALSE(editor->canSave());
    editor->setTitle(QStringLiteral("  "));
    editor->setBody(QStringLiteral("Text"));
    EXPECT_FALSE(editor->canSave());
    editor->setTitle(QStringLiteral(" Notiz "));
    editor->setBody(QStringLiteral("\n \u00A0"));
    EXPECT_FALSE(editor->canSave());
    editor->setBody(QStringLiteral("x ]]"));
    EXPECT_FALSE(editor->canSave());
    editor->setTitle(QStringLiteral("Brief"));
    editor->setBody(QStringLiteral("\nHallo [[Name]]\n"));
    EXPECT_FALSE(editor->canSave());
    editor->setTitle(QStringLiteral(" Notiz "));
    editor->setAliases({QStringLiteral(" kurz ")});
    editor->setEnabled(false);
    ASSERT_TRUE(editor->canSave());
    editor->save();
    EXPECT_EQ(closes, 1);
    const auto it = std::find_if(store->modules().begin(), store->modules().end(),
                                 [](const TextModule& m) { return m.title == QLatin1String("Notiz"); });
    ASSERT_NE(it, store->modules().end());
    EXPECT_EQ(it->spokenAliases, QStringList{QStringLiteral("kurz")});
    EXPECT_EQ(it->bodySource, QStringLiteral("\nHallo [[Name]]\n"));
    EXPECT_FALSE(it->isEnabled);
    EXPECT_EQ(it->revision, 0);

    // Existing: only after a change, "Duplizieren" only without one.
    editor->openModule(QString::fromLatin1(kBrief));
    EXPECT_FALSE(editor->canSave());
    editor->setEnabled(false);
    EXPECT_TRUE(editor->canSave());
    editor->setEnabled(true);
    EXPECT_FALSE(editor->canSave());
}

TEST_F(Editor, AVersionChangedElsewhereIsOverwrittenOnlyOnTheSecondPress) {
    editor->openModule(QString::fromLatin1(kBrief));
    editor->setBody(QStringLiteral("Mein Text"));
    // Another change lands meanwhile.
    TextModule other = *stored(kBrief);
    other.bodySource = QStringLiteral("Vom Telefon");
    ASSERT_TRUE(store->saveModule(other));
    editor->save();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(editor->overwriteConfirmed());
    EXPECT_EQ(editor->saveLabel(), QStringLiteral("Überschreiben"));
    EXPECT_EQ(editor->saveError(),
              QStringLiteral("Dieser Textbaustein wurde inzwischen auf einem anderen Gerät geändert. "
                             "„Überschreiben“ ersetzt diese Fassung durch deine."));
    EXPECT_EQ(stored(kBrief)->bodySource, QStringLiteral("Vom Telefon"));
    // The notice stays while the user edits on.
    editor->setBody(QStringLiteral("Mein Text!"));
    EXPECT_TRUE(editor->saveError());
    editor->save();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(stored(kBrief)->bodySource, QStringLiteral("Mein Text!"));

    // Gone from the store: saving says so; a refused save's note goes with the next edit.
    editor->openModule(QString::fromLatin1(kBrief));
    editor->setTitle(QStringLiteral("Brief neu"));
    ASSERT_TRUE(store->deleteModule(QUuid::fromString(QString::fromLatin1(kBrief))));
    EXPECT_FALSE(editor->canSave());
    editor->duplicate();
    editor->requestDelete();
    EXPECT_FALSE(confirm.request());
    EXPECT_TRUE(editor->isOpen());
}

TEST_F(Editor, DeletesAfterTheConfirmationAndDuplicatesUnderAFreeName) {
    editor->openModule(QString::fromLatin1(kBrief));
    editor->setTitle(QStringLiteral("Umbenannt"));
    editor->requestDelete();
    ASSERT_TRUE(confirm.request());
    EXPECT_EQ(confirm.request()->title, QStringLiteral("Textbaustein löschen?"));
    EXPECT_EQ(confirm.request()->message, QStringLiteral("„Brief“ wird auf allen deinen Geräten gelöscht."));
    confirm.dismiss(confirm.request()->id);
    EXPECT_TRUE(stored(kBrief));
    editor->requestDelete();
    // Removed meanwhile (another device): not reported as an unwritable store.
    ASSERT_TRUE(store->deleteModule(QUuid::fromString(QString::fromLatin1(kBrief))));
    answer(QStringLiteral("Löschen"));
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(editor->saveError(), QStringLiteral("Dieser Textbaustein wurde inzwischen gelöscht."));

    editor->openModule(QString::fromLatin1(kKopie));
    editor->requestDelete();
    answer(QStringLiteral("Löschen"));
    EXPECT_FALSE(stored(kKopie));
    EXPECT_FALSE(editor->isOpen());

    // A snapshot that cannot be replaced (a folder stands in its place): refused as unwritable.
    editor->openModule(QString::fromLatin1(kBefund));
    const QString snapshot = folder + QStringLiteral("/text-modules-42.json");
    ASSERT_TRUE(QFile::remove(snapshot));
    ASSERT_TRUE(QDir().mkpath(snapshot + QStringLiteral("/x")));
    editor->requestDelete();
    answer(QStringLiteral("Löschen"));
    EXPECT_TRUE(editor->isOpen());
    EXPECT_TRUE(stored(kBefund));
    EXPECT_EQ(editor->saveError(), Texts::storageText());
}

TEST_F(Editor, DuplicatesTheStoredVersion) {
    const TextModule brief = module(kBrief, "Brief");
    // "Brief (Kopie)" is taken: the copy is "Brief (Kopie 2)", without aliases.
    editor->openModule(QString::fromLatin1(kBrief));
    editor->duplicate();
    EXPECT_EQ(closes, 1);
    const auto copy = std::find_if(store->modules().begin(), store->modules().end(),
                                   [](const TextModule& m) { return m.title == QLatin1String("Brief (Kopie 2)"); });
    ASSERT_NE(copy, store->modules().end());
    EXPECT_TRUE(copy->spokenAliases.isEmpty());
    EXPECT_EQ(copy->bodySource, brief.bodySource);
}

TEST_F(Editor, FieldsGoIntoTheBodyAsOneUndoStep) {
    QTextDocument document;
    editor->openModule(QString::fromLatin1(kBefund));
    editor->source()->attachDocument(&document);
    EXPECT_EQ(document.toPlainText(), editor->body());

    // A double-click on the choice opens a fresh form each time.
    const auto hit = fieldAt(25, editor->body());
    ASSERT_TRUE(hit);
    EXPECT_TRUE(editor->source()->handleDoubleClick(25));
    EXPECT_TRUE(editor->choiceOpen());
    const int first = editor->choiceToken();
    ChoiceFieldFormModel* form = editor->choiceForm();
    EXPECT_EQ(form->options(), (QStringList{QStringLiteral("ja"), QStringLiteral("nein")}));
    EXPECT_EQ(form->preset(), 0);
    EXPECT_TRUE(editor->source()->handleDoubleClick(25));
    EXPECT_EQ(editor->choiceToken(), first + 1);
    form = editor->choiceForm();
    form->togglePreset(1);
    form->confirm();
    EXPECT_FALSE(editor->choiceOpen());
    EXPECT_EQ(editor->body(), QStringLiteral("Befund: [[Befund]]\nKM [[ja|*nein]]"));
    EXPECT_TRUE(editor->hasChanges());
    document.undo();
    EXPECT_EQ(editor->body(), QStringLiteral("Befund: [[Befund]]\nKM [[*ja|nein]]"));

    // The choice's range no longer holds it (the text before it changed): nothing is replaced.
    EXPECT_TRUE(editor->source()->handleDoubleClick(25));
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Neu: "));
    const QString shifted = editor->body();
    editor->choiceForm()->confirm();
    EXPECT_EQ(editor->body(), shifted);

    // A new choice and a jump field at the selection (the start, without a text area).
    editor->openNewChoice();
    EXPECT_EQ(editor->choiceForm()->options(), (QStringList{QString(), QString()}));
    editor->choiceForm()->setOption(0, QStringLiteral("a"));
    editor->choiceForm()->setOption(1, QStringLiteral("b"));
    editor->choiceForm()->confirm();
    EXPECT_TRUE(editor->body().startsWith(QStringLiteral("[[a|b]]Neu: ")));
    editor->insertJumpField();
    EXPECT_TRUE(editor->body().startsWith(QStringLiteral("[[Feld]][[a|b]]")));
    document.undo();
    EXPECT_TRUE(editor->body().startsWith(QStringLiteral("[[a|b]]Neu: ")));

    // A double-click outside any field is not taken.
    editor->setBody(QStringLiteral("nur Text"));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("nur Text"));
    EXPECT_FALSE(editor->source()->handleDoubleClick(2));
}

} // namespace zv
