#include "editing/EditOverrideRule.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_EditOverrideRuleTest {

EditOverrideRule rule(std::optional<QString> bundle, std::optional<QString> host, QString editCommands = {}) {
    EditOverrideRule r{std::move(bundle), std::move(host)};
    if (!editCommands.isEmpty())
        r.editCommandsRaw = editCommands;
    return r;
}

std::optional<QString> str(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace detail_EditOverrideRuleTest

TEST(EditOverrideRule, ReadsTheDocumentElementByElement) {
    for (const char* unreadable : {"", "nicht json", "[]", "\"text\"", "{\"overrides\":[}"})
        EXPECT_FALSE(parseEditOverrides(unreadable).has_value()) << unreadable;
    for (const char* empty :
         {"{}", R"({"overrides":null})", R"({"overrides":5})", R"({"overrides":{"a":1}})"})
        EXPECT_EQ(parseEditOverrides(empty), QList<EditOverrideRule>()) << empty;

    const auto rules = parseEditOverrides(R"({"overrides":[
        "text", 3, null, [],
        {"bundleId":"com.a","host":null,"editCommands":"off","selectionPath":7,"directInsert":1,"extra":true},
        {"other":"x"},
        {"host":"Example.ORG","selectionPath":"AX","directInsert":"force-collect"}
    ],"version":2})");
    ASSERT_TRUE(rules);
    using detail_EditOverrideRuleTest::str;
    EXPECT_EQ(*rules, (QList<EditOverrideRule>{
                          {str("com.a"), std::nullopt, str("off"), std::nullopt, std::nullopt},
                          {},
                          {std::nullopt, str("Example.ORG"), std::nullopt, str("AX"), str("force-collect")},
                      }));
    // Typed views accept only the listed spellings.
    EXPECT_EQ((*rules)[0].editCommands(), EditCommandsOverride::off);
    EXPECT_EQ((*rules)[2].selectionPath(), std::nullopt);
    EXPECT_EQ((*rules)[2].directInsert(), DirectInsertOverride::forceCollect);
    EXPECT_FALSE((*rules)[2].permitsDirectInsert());
    EXPECT_TRUE((*rules)[1].permitsDirectInsert());
    const EditOverrideRule views{std::nullopt, std::nullopt, str("OFF"), str("synthesis"), str("on")};
    EXPECT_EQ(views.editCommands(), std::nullopt);
    EXPECT_EQ(views.selectionPath(), SelectionPathOverride::synthesis);
    EXPECT_TRUE(views.permitsDirectInsert());
    EXPECT_FALSE((EditOverrideRule{{}, {}, {}, {}, str("off")}).permitsDirectInsert());
}

TEST(EditOverrideRule, MatchesApplicationAndHost) {
    using detail_EditOverrideRuleTest::rule;
    using detail_EditOverrideRuleTest::str;
    const QString browser = QStringLiteral("org.browser");
    struct Row {
        const char* name;
        EditOverrideRule rule;
        EditTarget target;
        bool matches;
    };
    const Row rows[] = {
        {"app rule, no host given", rule(browser, {}), {browser, {}}, true},
        {"app rule, any host", rule(browser, {}), {browser, str("docs.example.com")}, true},
        {"app rule, other app", rule(browser, {}), {str("org.other"), {}}, false},
        {"app rule, bundle differs in case", rule(browser, {}), {str("Org.Browser"), {}}, false},
        {"app rule, no app given", rule(browser, {}), {{}, str("example.com")}, false},
        {"app and host, both match", rule(browser, str("example.com")), {browser, str("example.com")}, true},
        {"app and host, no host given", rule(browser, str("example.com")), {browser, {}}, false},
        {"app and host, other app", rule(browser, str("example.com")), {str("x"), str("example.com")}, false},
        {"host rule, any app", rule({}, str("example.com")), {str("x"), str("a.b.example.com")}, true},
        {"host rule, no app", rule({}, str("example.com")), {{}, str("example.com")}, true},
        {"host in capitals", rule({}, str("EXAMPLE.com")), {browser, str("mail.example.com")}, true},
        {"tail of a label only", rule({}, str("ample.com")), {browser, str("example.com")}, false},
        {"host not trimmed", rule({}, str("example.com")), {browser, str("example.com:443")}, false},
        {"neither key", rule({}, {}), {browser, str("example.com")}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.rule.matches(row.target), row.matches) << row.name;
}

} // namespace zv
