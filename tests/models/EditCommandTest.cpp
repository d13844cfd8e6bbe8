#include "models/EditCommand.h"
#include "models/VoiceCommandReference.h"

#include <gtest/gtest.h>

namespace zv::detail_EditCommandTest {

using namespace Qt::StringLiterals;
using A = EditCommandAction;

TEST(EditCommand, CatalogueAndRawValues) {
    const auto& all = EditCommandSpec::all();
    ASSERT_EQ(all.size(), 15u);
    // Selecting the last insert must be tried before selecting a phrase ("markiere das").
    EXPECT_EQ(all[10].action, A::addToDictionary);
    EXPECT_EQ(all[11].action, A::selectLastInsert);
    EXPECT_EQ(all[12].action, A::selectPhrase);
    for (int i = 0; i <= static_cast<int>(A::insertAfterPhrase); ++i)
        EXPECT_EQ(fromRaw<EditCommandAction>(toRaw(static_cast<A>(i))), static_cast<A>(i));
    EXPECT_EQ(toRaw(A::scratchThat), u"scratchThat"_s);
    EXPECT_FALSE(fromRaw<EditCommandAction>(u"ScratchThat"));
}

TEST(EditCommand, FieldEditActionsAreEveryActionButAddingToTheDictionary) {
    const auto& actions = fieldEditActions();
    EXPECT_EQ(actions.size(), RawCases<EditCommandAction>::all.size() - 1);
    EXPECT_FALSE(actions.contains(A::addToDictionary));
    EXPECT_TRUE(actions.contains(A::undo));
}

TEST(EditCommand, Normalize) {
    const std::vector<std::pair<QString, QString>> cases{
        {u"  Rückgängig!  "_s, u"rückgängig"_s},
        {u"Lösch, das!"_s, u"lösch, das"_s},            // inner punctuation stays
        {u"Ru\u0308ckga\u0308ngig"_s, u"rückgängig"_s}, // decomposed input is composed
        {u"MARKIERE\t die \n  Wörter ..."_s, u"markiere die wörter"_s},
        {u"«\u00a0select 3 items\u2026»"_s, u"select 3 items"_s},
        {u"¿\u00bfQue\u0301?"_s, u"qué"_s},
        {u"...!?"_s, u""_s},
        {u""_s, u""_s},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(EditCommandSpec::normalize(input), expected) << input.toStdString();
}

TEST(EditCommand, LanguageFlags) {
    const std::vector<std::pair<QString, std::pair<bool, bool>>> cases{
        {u"de"_s, {true, false}},   {u"DE-AT"_s, {true, false}},  {u"en-GB"_s, {false, true}},
        {u"EN"_s, {false, true}},   {u"de_AT"_s, {false, false}}, {u"german"_s, {false, false}},
        {u"dex"_s, {false, false}}, {u""_s, {false, false}},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(EditCommandSpec::languageFlags(code), expected) << code.toStdString();
}

TEST(EditCommand, Parse) {
    struct Case {
        QString transcript;
        bool german, english, selection;
        std::optional<EditCommandMatch> expected;
    };
    const auto none = std::optional<EditCommandMatch>{};
    auto plain = [](A a) { return std::optional(EditCommandMatch{a, std::nullopt}); };
    auto with = [](A a, QString arg) { return std::optional(EditCommandMatch{a, std::move(arg)}); };
    const std::vector<Case> cases{
        {u"  Rückgängig!  "_s, true, false, false, plain(A::undo)},
        {u"undo"_s, false, true, false, plain(A::undo)},
        {u"undo"_s, true, false, false, none},
        {u"rückgängig"_s, false, false, false, none}, // no language, no command
        {u"streich das bitte"_s, true, true, true, none},
        {u"Lösch, das!"_s, true, false, true, none},
        {u"Markiere das."_s, true, false, true, plain(A::selectLastInsert)},
        {u"markiere"_s, true, false, true, none},
        {u"Markiere die nächsten drei Wörter bitte."_s, true, false, true,
         with(A::selectPhrase, u"die nächsten drei wörter bitte"_s)},
        {u"markiere die nächsten drei wörter bitte jetzt"_s, true, false, true, none},
        {u"select a b c d e"_s, false, true, true, with(A::selectPhrase, u"a b c d e"_s)},
        {u"select a b c d e f"_s, false, true, true, none},
        {u"selection a"_s, false, true, true, none}, // the phrase must end at a word boundary
        {u"einfügen for dem Datum"_s, true, false, false, with(A::insertBeforePhrase, u"dem datum"_s)},
        {u"einfügen for dem Datum"_s, false, true, false, none},
        {u"insert after the word"_s, true, false, false, none},
        {u"Insert after the word"_s, false, true, false, with(A::insertAfterPhrase, u"the word"_s)},
        {u"lösch das"_s, true, false, false, none}, // selection commands off
        {u"zum Zeilenende"_s, true, false, false, plain(A::goToLineEnd)},
        {u"select that"_s, true, true, true, plain(A::selectLastInsert)},
        {u"select that"_s, true, true, false, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditCommandRequest::parse(c.transcript, c.german, c.english, c.selection), c.expected)
            << c.transcript.toStdString() << " de=" << c.german << " en=" << c.english
            << " sel=" << c.selection;
}

TEST(EditCommand, VocabularyPhrases) {
    EXPECT_EQ(EditCommandSpec::vocabularyPhrases(u"de-DE"_s, false),
              (QStringList{u"streich das"_s, u"streiche das"_s, u"ans absatzende"_s, u"zum absatzende"_s,
                           u"zum zeilenende"_s, u"ans zeilenende"_s}));
    const QStringList en = EditCommandSpec::vocabularyPhrases(u"en"_s, true);
    EXPECT_EQ(en.size(), 17);
    EXPECT_EQ(en.first(), u"undo that"_s);
    EXPECT_EQ(en.last(), u"insert after"_s);
    EXPECT_FALSE(en.contains(u"einfügen for"_s));
    EXPECT_TRUE(EditCommandSpec::vocabularyPhrases(u"fr"_s, true).isEmpty());
}

TEST(EditCommand, Lookup) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {u"Ins Wörterbuch."_s, u"ins wörterbuch"_s},
        {u"select"_s, u"select"_s},
        {u"Einfügen  for"_s, u"einfügen for"_s},
        {u"Komma"_s, u"komma"_s}, // punctuation commands too
        {u"Und-Zeichen"_s, u"und-zeichen"_s},
        {u"Full Stop!"_s, u"full stop"_s},
        {u"Hallo"_s, std::nullopt},
        {u" ?! "_s, std::nullopt},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(EditCommandSpec::lookup(input), expected) << input.toStdString();
}

TEST(VoiceCommandReference, EditRows) {
    auto actions = [](const std::vector<VoiceCommandReference::EditRow>& rows) {
        std::vector<A> result;
        for (const auto& row : rows)
            result.push_back(row.action);
        return result;
    };
    const auto basic = VoiceCommandReference::editRows(false);
    EXPECT_EQ(actions(basic), (std::vector<A>{A::undo, A::scratchThat, A::goToParagraphEnd,
                                              A::goToParagraphStart, A::goToLineEnd, A::goToLineStart,
                                              A::insertBeforePhrase, A::insertAfterPhrase}));
    EXPECT_EQ(basic[1].purpose, VoiceCommandReference::EditPurpose::text);
    EXPECT_EQ(basic[2].purpose, VoiceCommandReference::EditPurpose::cursor);
    // mishearings are not shown
    EXPECT_EQ(basic[6].phrasesDE, QStringList{u"einfügen vor"_s});
    EXPECT_TRUE(basic[7].takesArgument);

    const auto all = VoiceCommandReference::editRows(true);
    ASSERT_EQ(all.size(), 15u);
    EXPECT_EQ(all[5].purpose, VoiceCommandReference::EditPurpose::text); // capitalizeSelection
    EXPECT_EQ(all[11].action, A::selectLastInsert);                      // after addToDictionary
    EXPECT_EQ(all[11].purpose, VoiceCommandReference::EditPurpose::cursor);
}

TEST(VoiceCommandReference, SymbolGroups) {
    auto find = [](const std::vector<VoiceCommandReference::SymbolGroup>& groups,
                   DictationCommandCategory category, const QString& symbol) {
        for (const auto& group : groups)
            if (group.category == category)
                for (const auto& row : group.rows)
                    if (row.symbol == symbol)
                        return row.phrases;
        return QStringList{u"<missing>"_s};
    };
    auto symbols = [](const VoiceCommandReference::SymbolGroup& group) {
        QStringList result;
        for (const auto& row : group.rows)
            result << row.symbol;
        return result;
    };
    const QStringList bracketSymbols{u"("_s, u")"_s, u"["_s, u"]"_s, u"{"_s, u"}"_s,
                                     u"<"_s, u">"_s, u"„"_s, u"“"_s, u"‚"_s, u"’"_s};
    using C = DictationCommandCategory;

    const auto de = VoiceCommandReference::symbolGroups(false);
    ASSERT_EQ(de.size(), 5u);
    EXPECT_EQ(symbols(de[2]), bracketSymbols);
    EXPECT_EQ(find(de, C::satzzeichen, u","_s), (QStringList{u"komma"_s, u"beistrich"_s}));
    EXPECT_EQ(find(de, C::satzzeichen, u";"_s), (QStringList{u"semikolon"_s, u"strichpunkt"_s}));
    EXPECT_EQ(find(de, C::klammern, u"("_s), (QStringList{u"klammer auf"_s, u"runde klammer auf"_s}));
    EXPECT_EQ(
        find(de, C::klammern, u"„"_s),
        (QStringList{u"anführungszeichen auf"_s, u"anführungszeichen unten"_s, u"gänsefüßchen unten"_s}));
    EXPECT_EQ(find(de, C::klammern, u"’"_s),
              (QStringList{u"einfaches anführungszeichen zu"_s, u"apostroph"_s}));
    EXPECT_EQ(symbols(de[4]), (QStringList{u"¶"_s, u"↵"_s, u"⇥"_s, u"␣"_s}));

    const auto en = VoiceCommandReference::symbolGroups(true);
    ASSERT_EQ(en.size(), 5u);
    EXPECT_EQ(symbols(en[2]), bracketSymbols);
    EXPECT_EQ(find(en, C::satzzeichen, u","_s), QStringList{u"comma"_s}); // regional synonyms add nothing
    EXPECT_EQ(find(en, C::klammern, u"’"_s), (QStringList{u"close single quote"_s, u"apostrophe"_s}));
    EXPECT_EQ(symbols(en[4]), (QStringList{u"¶"_s, u"↵"_s, u"⇥"_s, u"␣"_s}));
}

} // namespace zv::detail_EditCommandTest
