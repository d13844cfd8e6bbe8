// The body grammar, preview, names and match keys, whole-module validation and spoken module
// commands, as tables of examples.

#include "stores/TextModuleRules.h"
#include "stores/TextModuleCommandRules.h"

#include <QJsonArray>

#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace zv {

namespace detail_TextModuleRulesTest {

using Doc = TextModuleDocument;
using Jump = TextModuleFieldCase::Jump;
using Choice = TextModuleFieldCase::Choice;
using PE = TextModuleRules::ParseError;

QString u(const char* text) {
    return QString::fromUtf8(text);
}
Doc::Segment text(const char* t) {
    return Doc::Text{u(t)};
}
Doc::Segment jump(const char* label) {
    return TextModuleField(Jump{u(label)});
}
Doc::Segment choice(std::initializer_list<const char*> options, std::optional<int> defaultIndex) {
    QStringList list;
    for (const char* o : options)
        list << u(o);
    return TextModuleField(Choice{list, defaultIndex});
}

TEST(TextModuleRulesTest, Grammar) {
    struct Row {
        const char* body;
        std::expected<Doc, TextModuleRules::ParseFailure> expected;
    };
    auto fail = [](PE e, qsizetype offset) {
        return std::unexpected(TextModuleRules::ParseFailure{e, offset});
    };
    const QString label80(80, u'a');
    const QByteArray label80Bytes = label80.toUtf8();
    const Row rows[] = {
        {"", Doc{}},
        {"Sehr geehrte [[Anrede]],", Doc{{text("Sehr geehrte "), jump("Anrede"), text(",")}}},
        {"[[Herr|*Frau| Divers ]]", Doc{{choice({"Herr", "Frau", "Divers"}, 1)}}},
        {"[[ * Ja |Nein]]", Doc{{choice({"Ja", "Nein"}, 0)}}},
        {"[[*Ja|*Nein]]", fail(PE::multipleDefaults, 0)},
        {"[[*]]", fail(PE::defaultWithoutChoice, 0)},
        {"[[ *Name]]", fail(PE::defaultWithoutChoice, 0)},
        {"[[\\*]]", Doc{{jump("*")}}},
        {"[[a|\\*b]]", Doc{{choice({"a", "*b"}, std::nullopt)}}},
        {"[[]]", fail(PE::emptyField, 0)},
        {"[[a||b]]", fail(PE::emptyOption, 0)},
        {"[[*|b]]", fail(PE::emptyOption, 0)},
        {"[[a|...]]", fail(PE::emptyOption, 0)},
        {"[[...]]", Doc{{jump("...")}}},
        {"[[Ja|ja!]]", fail(PE::duplicateOption, 0)},
        {"[[Nächstes Feld|x]]", fail(PE::optionIsSessionCommand, 0)},
        {"ab]]", fail(PE::unexpectedClose, 2)},
        {"x [[a", fail(PE::unclosedField, 2)},
        {"[[a [[b]]", fail(PE::nestedField, 0)},
        {"\\[[kein Feld\\]]", Doc{{text("[[kein Feld]]")}}},
        {"C:\\Pfad", Doc{{text("C:\\Pfad")}}},
        {"\\\\[[x]]", Doc{{text("\\"), jump("x")}}},
        {"[[a\\|b]]", Doc{{jump("a|b")}}},
        {"[[a|b\\|c]]", Doc{{choice({"a", "b|c"}, std::nullopt)}}},
        {"[[a\\]]b]]", Doc{{jump("a]]b")}}},
        {"Grüße [[", fail(PE::unclosedField, 6)},
        {"x\\", Doc{{text("x\\")}}},
        {"a\n[[b]]\t", Doc{{text("a\n"), jump("b"), text("\t")}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Doc::parse(u(row.body)), row.expected) << row.body;

    // Limits.
    EXPECT_TRUE(Doc::parse(u"[["_qs + label80 + u"]]"_qs));
    EXPECT_EQ(Doc::parse(u"[["_qs + label80 + u"a]]"_qs).error().error, PE::nameTooLong);
    QString wide; // 80 characters of 8 UTF-8 bytes each
    for (int i = 0; i < 80; ++i)
        wide += u("👍🏽");
    EXPECT_EQ(Doc::parse(u"[["_qs + wide + u"]]"_qs).error().error, PE::nameTooLong);
    QStringList options;
    for (int i = 0; i < 21; ++i)
        options << QStringLiteral("o%1").arg(i);
    EXPECT_EQ(Doc::parse(u"[["_qs + options.join(u'|') + u"]]"_qs).error().error, PE::tooManyOptions);
    EXPECT_TRUE(Doc::parse(u"[["_qs + options.mid(0, 20).join(u'|') + u"]]"_qs));
    const QString fields32 = QStringLiteral("[[f]] ").repeated(32);
    EXPECT_EQ(Doc::parse(fields32)->fields().size(), 32);
    EXPECT_EQ(Doc::parse(fields32 + u"[[g|"_qs).error(),
              (TextModuleRules::ParseFailure{PE::unclosedField, 192}));
    EXPECT_EQ(Doc::parse(fields32 + u"[[g]]"_qs).error(),
              (TextModuleRules::ParseFailure{PE::tooManyFields, 192}));
}

TEST(TextModuleRulesTest, PreviewNamesAndKeys) {
    EXPECT_EQ(Doc::parse(u("Ort: [[Stadt]] [[*Wien|Graz]] [[A|B]]"))->previewText(),
              u("Ort: [Stadt] Wien [A | B]"));
    const char* keys[][2] = {
        {"  Brief an Kunden! ", "brief an kunden"},
        {"Ärzte-Brief", "ärzte brief"},
        {"A\u0308", "ä"},
        {"—", ""},
        {"Nr. 5", "nr 5"},
    };
    for (const auto& k : keys)
        EXPECT_EQ(TextModuleRules::matchKey(u(k[0])), u(k[1])) << k[0];
    EXPECT_FALSE(TextModuleRules::isValidName(u("\u00A0\u2007\u202F\t")));
    EXPECT_TRUE(TextModuleRules::isValidName(QString(80, u'x')));
    EXPECT_FALSE(TextModuleRules::isValidName(QString(81, u'x')));
    EXPECT_EQ(TextModuleRules::trimmed(u("\u2028 a b\u0085")), u("a b"));
}

TEST(TextModuleRulesTest, Validation) {
    struct Row {
        const char* title;
        QStringList aliases;
        QString body;
        int schema;
        std::optional<QString> expected;
    };
    const QString x = QStringLiteral("x");
    const Row rows[] = {
        {"", {}, x, 2, u("schema_unsupported")},
        {"", {}, x, 1, u("title")},
        {"   ", {}, x, 1, u("title")},
        {"Brief", {u("a"), u("b"), u("c"), u("d"), u("e")}, x, 1, std::nullopt},
        {"Brief", {u(""), u(""), u(""), u(""), u(""), u("")}, x, 1, u("too_many_aliases")},
        {"Brief", {u("")}, x, 1, u("alias")},
        {"Brief", {u("?!")}, x, 1, u("alias")},
        {"?!", {}, x, 1, u("alias")},
        {"Brief", {u("Fertig")}, x, 1, u("reserved_name")},
        {"Brief", {u("ABBRECHEN!")}, x, 1, u("reserved_name")},
        {"Brief", {u("Fertig machen")}, x, 1, std::nullopt},
        {"Ausgeschrieben", {}, x, 1, u("literal_suffix")},
        {"Brief", {u("Brief ausgeschrieben")}, x, 1, u("literal_suffix")},
        {"Brief", {u("Letter spelled out")}, x, 1, u("literal_suffix")},
        {"Ausgeschriebener Brief", {u("Briefausgeschrieben")}, x, 1, std::nullopt},
        {"Brief", {u("brief!")}, x, 1, u("duplicate_alias")},
        {"Brief", {u("Ärzte-Brief"), u("ärzte brief")}, x, 1, u("duplicate_alias")},
        {"Brief", {}, QString(20000, u'a'), 1, std::nullopt},
        {"Brief", {}, QString(20001, u'a'), 1, u("body_too_long")},
        {"Brief", {}, u("😀").repeated(20000), 1, u("body_too_long")},
        {"Brief", {}, u(" \n\t "), 1, u("empty_body")},
        {"Brief", {}, u("a\uE000"), 1, u("private_use_char")},
        {"Brief", {}, u("a\uE001\uF8FF"), 1, std::nullopt},
        {"Brief", {}, u("Hallo [[Name"), 1, u("source_unclosed_field")},
        {"Brief", {}, u("[[a|A]]"), 1, u("source_duplicate_option")},
        {"Brief", {u("")}, u(""), 1, u("alias")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TextModuleRules::validate(u(row.title), row.aliases, row.body, row.schema), row.expected)
            << row.title << " " << row.body.left(20).toStdString();

    TextModule m;
    m.title = u("Arztbrief");
    m.spokenAliases = {u("Brief an Arzt"), u("—")};
    m.bodySource = u("ü");
    EXPECT_EQ(textModuleMatchKeys(m), (QStringList{u("arztbrief"), u("brief an arzt"), QString()}));
    EXPECT_EQ(textModuleByteSize(m), 9 + 13 + 3 + 2);
}

TEST(TextModuleRulesTest, StoredForm) {
    TextModule m{QUuid::fromString(u("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")),
                 u("Arztbrief"),
                 {u("Brief")},
                 u("Hallo [[Name]]"),
                 false,
                 1,
                 7,
                 WallTime(std::chrono::seconds(1'767'225'600))};
    auto seconds = [](WallTime t) {
        return QJsonValue(
            double(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count()));
    };
    auto read = [](const QJsonValue& v) -> std::optional<WallTime> {
        if (!v.isDouble())
            return std::nullopt;
        return WallTime(std::chrono::seconds(qint64(v.toDouble())));
    };
    const QJsonObject o = encodeTextModule(m, seconds);
    EXPECT_EQ(o.keys(), (QStringList{u("bodySource"), u("id"), u("isEnabled"), u("revision"),
                                     u("schemaVersion"), u("spokenAliases"), u("title"), u("updatedAt")}));
    EXPECT_EQ(o.value(u("id")), u("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(decodeTextModule(o, read), m);
    for (const QString& key : o.keys()) {
        QJsonObject missing = o;
        missing.remove(key);
        EXPECT_EQ(decodeTextModule(missing, read), std::nullopt) << key.toStdString();
    }
    QJsonObject wrong = o;
    wrong.insert(u("revision"), u("7"));
    EXPECT_EQ(decodeTextModule(wrong, read), std::nullopt);
    wrong = o;
    wrong.insert(u("spokenAliases"), QJsonArray{1});
    EXPECT_EQ(decodeTextModule(wrong, read), std::nullopt);
}

TEST(TextModuleRulesTest, SpokenCommands) {
    using namespace TextModuleCommandCase;
    namespace R = TextModuleCommandRules;
    TextModule arzt;
    arzt.id = QUuid::createUuid();
    arzt.title = u("Arztbrief");
    arzt.spokenAliases = {u("Brief an Arzt")};
    TextModule letter = arzt;
    letter.id = QUuid::createUuid();
    letter.title = u("Cover letter");
    letter.spokenAliases = {};
    const QList<TextModule> modules{arzt, letter};
    struct Row {
        std::optional<const char*> raw;
        const char* delivered;
        const char* language;
        std::optional<TextModuleCommand> expected;
    };
    const Row rows[] = {
        {"Textbaustein Arztbrief.", "", "de", Hit{arzt}},
        {"textbaustein, Arztbrief", "", "de", Hit{arzt}},
        {"Text Baustein Brief an Arzt!", "", "de-AT", Hit{arzt}},
        {"Textbaustein", "", "de", NotFound{QString()}},
        {"Textbaustein Arztbrif!", "", "de", NotFound{u("Arztbrif")}},
        {"Text Baustein Arztbrif!", "", "de", NotFound{u("Arztbrif")}},
        {"Textbaustein Arztbrief ausgeschrieben.", "", "de", Literal{u("Textbaustein Arztbrief")}},
        {"Textbaustein ausgeschrieben", "", "de", Literal{u("Textbaustein")}},
        {"Textbausteine Arztbrief", "", "de", std::nullopt},
        {"Der Textbaustein Arztbrief", "", "de", std::nullopt},
        {"Text block cover letter spelled out", "", "en-US", Literal{u("Text block cover letter")}},
        {"Text block cover letter", "", "en-US", Hit{letter}},
        {"Textbaustein Arztbrief", "", "en-US", std::nullopt},
        {"Textbaustein Arztbrief", "", "fr", std::nullopt},
        {"text block cover letter", "", "de", std::nullopt},
        {"Textbaustein Arztbrief", "", "de_AT", std::nullopt},
        {std::nullopt, "Textbaustein Arztbrief", "de", Unsure{}},
        {"  ", "Textbaustein Arztbrief", "de", Unsure{}},
        {std::nullopt, "Hallo", "de", std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<QString> raw = row.raw ? std::optional(u(*row.raw)) : std::nullopt;
        EXPECT_EQ(R::match(raw, u(row.delivered), u(row.language), modules), row.expected)
            << row.raw.value_or("<none>") << " " << row.language;
    }
    // Ambiguous names; disabled modules never match.
    TextModule other = arzt;
    other.id = QUuid::createUuid();
    other.title = u("Brief");
    TextModule second = other;
    second.id = QUuid::createUuid();
    second.title = u("Anderer");
    second.spokenAliases = {u("Brief")};
    EXPECT_EQ(R::match(u("Textbaustein Brief"), {}, u("de"), {other, second}),
              TextModuleCommand(Ambiguous{}));
    second.isEnabled = false;
    EXPECT_EQ(R::match(u("Textbaustein Brief"), {}, u("de"), {other, second}), TextModuleCommand(Hit{other}));
    arzt.isEnabled = false;
    EXPECT_EQ(R::match(u("Textbaustein Arztbrief"), {}, u("de"), {arzt}),
              TextModuleCommand(NotFound{u("Arztbrief")}));
    const QString longName(100, u'q');
    EXPECT_EQ(R::match(u"Textbaustein "_qs + longName, {}, u("de"), {}),
              TextModuleCommand(NotFound{longName.left(80)}));

    EXPECT_EQ(R::spokenHint(u("de"), u("Arztbrief")), u("\u201ETextbaustein Arztbrief\u201C"));
    EXPECT_EQ(R::spokenHint(u("en"), u("Letter")), u("\u201CText block Letter\u201D"));
    EXPECT_EQ(R::spokenHint(u("fr"), u("Letter")), std::nullopt);
}

TEST(TextModuleRulesTest, SpeechHintsByLastUse) {
    QList<TextModule> modules;
    std::map<QUuid, WallTime> used;
    for (int i = 0; i < 30; ++i) {
        TextModule m;
        m.id = QUuid::createUuid();
        m.title = QStringLiteral("Modul %1").arg(i);
        m.spokenAliases = {QStringLiteral("a%1").arg(i), QStringLiteral("b%1").arg(i),
                           QStringLiteral("c%1").arg(i)};
        m.updatedAt = WallTime(std::chrono::seconds(i));
        if (i % 10 == 0)
            used[m.id] = WallTime(std::chrono::seconds(1000 + i));
        modules.append(m);
    }
    modules[29].isEnabled = false;
    const auto hints = TextModuleCommandRules::speechHints(
        u("de-DE"), modules, [&](const QUuid& id) -> std::optional<WallTime> {
            const auto it = used.find(id);
            return it == used.end() ? std::nullopt : std::optional(it->second);
        });
    EXPECT_EQ(hints.leadWords, (QStringList{u("Textbaustein"), u("Text baustein")}));
    ASSERT_EQ(hints.names.size(), 100);
    // Used ones first (20, 10, 0), then by update time (28 down; 29 is switched off).
    EXPECT_EQ(hints.names.mid(0, 5),
              (QStringList{u("Modul 20"), u("a20"), u("b20"), u("c20"), u("Modul 10")}));
    EXPECT_EQ(hints.names[12], u("Modul 28"));
    EXPECT_FALSE(hints.names.contains(u("Modul 29")));
}

} // namespace detail_TextModuleRulesTest

} // namespace zv
