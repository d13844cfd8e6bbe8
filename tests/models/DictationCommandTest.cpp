#include "models/DictationCommand.h"

#include <gtest/gtest.h>

namespace zv::detail_DictationCommandTest {

using namespace Qt::StringLiterals;

TEST(DictationCommand, CatalogueShape) {
    const auto& groups = DictationCommandGroup::all();
    ASSERT_EQ(groups.size(), 5u);
    const std::vector<std::size_t> sizes{10, 5, 7, 13, 4};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(groups[i].category, static_cast<DictationCommandCategory>(i));
        EXPECT_EQ(groups[i].commands.size(), sizes[i]) << toRaw(groups[i].category).toStdString();
    }
    const auto& all = DictationCommandSpec::all();
    ASSERT_EQ(all.size(), 39u);
    EXPECT_EQ(all.front().id, u"punkt"_s);
    EXPECT_EQ(all.back().id, u"leerzeichen"_s);

    QSet<QString> ids;
    for (const auto& command : all)
        ids.insert(command.id);
    EXPECT_EQ(ids.size(), 39) << "identifiers must be unique";

    auto byId = [&](const QString& id) {
        for (const auto& command : all)
            if (command.id == id)
                return command;
        return DictationCommandSpec{};
    };
    EXPECT_EQ(byId(u"gedankenstrich"_s).symbol, QString(QChar(0x2013)));
    EXPECT_EQ(byId(u"backslash"_s).symbol, u"\\"_s);
    EXPECT_EQ(byId(u"vertikalstrich"_s).symbol, u"|"_s);
    EXPECT_EQ(byId(u"anfuehrung"_s).symbol, u"„ “"_s);
    EXPECT_TRUE(byId(u"strichpunkt"_s).phrasesEN.isEmpty());
}

TEST(DictationCommand, CategoryRawValues) {
    for (const auto& group : DictationCommandGroup::all())
        EXPECT_EQ(fromRaw<DictationCommandCategory>(toRaw(group.category)), group.category);
    EXPECT_EQ(toRaw(DictationCommandCategory::umbruch), u"umbruch"_s);
    EXPECT_FALSE(fromRaw<DictationCommandCategory>(u"Satzzeichen"));
    EXPECT_FALSE(fromRaw<DictationCommandCategory>(u"u"));
}

TEST(DictationCommand, DisabledPhrases) {
    struct Case {
        QSet<QString> ids;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {{}, {}},
        {{u"gibtsnicht"_s}, {}},
        // catalogue order, whatever the set's order
        {{u"klammer_rund"_s, u"komma"_s},
         {u"komma"_s, u"comma"_s, u"klammer auf"_s, u"klammer zu"_s, u"runde klammer auf"_s,
          u"runde klammer zu"_s, u"open paren"_s, u"close paren"_s, u"open parenthesis"_s,
          u"close parenthesis"_s}},
        // synonyms are switched off on their own
        {{u"semikolon"_s}, {u"semikolon"_s, u"semicolon"_s}},
        {{u"strichpunkt"_s, u"gibtsnicht"_s}, {u"strichpunkt"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictationCommandSpec::disabledPhrases(c.ids), c.expected)
            << c.expected.join(u'|').toStdString();
}

} // namespace zv::detail_DictationCommandTest
