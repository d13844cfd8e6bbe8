// Link handling, our inline markdown and its rich text, key caps and the chips' texts.

#include "components/InlineMarkdown.h"
#include "components/KeyCaps.h"
#include "components/Links.h"

#include "support/LinkFakes.h"

#include <gtest/gtest.h>

namespace zv::test {

// An in-app action goes to the owner of the text under its host, whatever the name (none is the
// empty name); outside, only https and mailto addresses are opened.
TEST(Links, ActionsGoToTheirOwnerAndOnlyHttpsAndMailtoOpenOutside) {
    struct Case {
        const char* link;
        LinkDecision expected;
    };
    for (const Case& c : {
             Case{"zvaction://datenschutz", LinkAction{QStringLiteral("datenschutz")}},
             Case{"zvaction://free-fn", LinkAction{QStringLiteral("free-fn")}},
             Case{"zvaction://restore/42", LinkAction{QStringLiteral("restore")}},
             Case{"ZVACTION://datenschutz", LinkIgnored{}},
             Case{"zvaction://unbekannt", LinkAction{QStringLiteral("unbekannt")}},
             Case{"zvaction:", LinkAction{QString()}},
             Case{"zvaction:ohne-host", LinkAction{QString()}},
             Case{"https://zelvan.at/hilfe", LinkOpen{QUrl(QStringLiteral("https://zelvan.at/hilfe"))}},
             Case{"HTTPS://zelvan.at/", LinkOpen{QUrl(QStringLiteral("https://zelvan.at/"))}},
             Case{"mailto:hilfe@zelvan.at", LinkOpen{QUrl(QStringLiteral("mailto:hilfe@zelvan.at"))}},
             Case{"file:///etc/passwd", LinkIgnored{}},
             Case{"http://zelvan.at/", LinkIgnored{}},
             Case{"javascript:alert(1)", LinkIgnored{}},
             Case{"einstellungen", LinkIgnored{}},
         }) {
        EXPECT_EQ(decideLink(QString::fromUtf8(c.link)), c.expected) << c.link;
    }
}

TEST(Links, ActivationOpensOnlyOutsideLinksThroughTheInstalledOpener) {
    RecordingOpener opener;
    QList<QUrl>& opened = opener.opened;
    ZVLinks::setOpener(&opener);
    ZVLinks links;
    EXPECT_EQ(links.activate(QStringLiteral("zvaction://befehle")), QVariant(QStringLiteral("befehle")));
    EXPECT_EQ(links.activate(QStringLiteral("zvaction:")), QVariant(QString())) << "the empty action";
    EXPECT_FALSE(links.activate(QStringLiteral("https://zelvan.at/")).isValid());
    EXPECT_FALSE(links.activate(QStringLiteral("file:///tmp/x")).isValid());
    EXPECT_FALSE(links.activate(QStringLiteral("ZVACTION://datenschutz")).isValid());
    ZVLinks::setOpener(nullptr);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://zelvan.at/"))});
}

TEST(InlineMarkdown, RunsOfTheInlineSyntax) {
    using R = MarkdownRun;
    struct Case {
        const char* markdown;
        std::vector<MarkdownRun> runs;
    };
    for (const Case& c : {
             Case{"**Halten**, während du sprichst.",
                  {R{QStringLiteral("Halten"), true}, R{QStringLiteral(", während du sprichst.")}}},
             Case{"ein *Wort* hier",
                  {R{QStringLiteral("ein ")}, R{QStringLiteral("Wort"), false, true},
                   R{QStringLiteral(" hier")}}},
             Case{"***beides***", {R{QStringLiteral("beides"), true, true}}},
             Case{"nur ** eins", {R{QStringLiteral("nur ** eins")}}},
             Case{"a**b", {R{QStringLiteral("a**b")}}},
             Case{"`**code**`", {R{QStringLiteral("**code**"), false, false, true}}},
             Case{"[Einstellungen](zvaction://datenschutz)",
                  {R{QStringLiteral("Einstellungen"), false, false, false,
                     QStringLiteral("zvaction://datenschutz")}}},
             Case{"[**fett**](https://x.at)",
                  {R{QStringLiteral("fett"), true, false, false, QStringLiteral("https://x.at")}}},
             Case{"![Bild](https://x.at/a.png) danach", {R{QStringLiteral("Bild danach")}}},
             Case{"\\*kein\\* Stern", {R{QStringLiteral("*kein* Stern")}}},
             Case{"<b>roh</b>", {R{QStringLiteral("<b>roh</b>")}}},
             Case{"zwei\nZeilen", {R{QStringLiteral("zwei\nZeilen")}}},
             Case{"[offen](ohne Ende", {R{QStringLiteral("[offen](ohne Ende")}}},
             // Brackets pair by nesting; code spans and escapes hide them.
             Case{"[a [b](x)",
                  {R{QStringLiteral("[a ")},
                   R{QStringLiteral("b"), false, false, false, QStringLiteral("x")}}},
             Case{"[[a]](x)", {R{QStringLiteral("[a]"), false, false, false, QStringLiteral("x")}}},
             Case{"[a `]` b](x)",
                  {R{QStringLiteral("a "), false, false, false, QStringLiteral("x")},
                   R{QStringLiteral("]"), false, false, true, QStringLiteral("x")},
                   R{QStringLiteral(" b"), false, false, false, QStringLiteral("x")}}},
             Case{"\\[a](x)", {R{QStringLiteral("[a](x)")}}},
             // An address in angle brackets ends on its line.
             Case{"[a](<b c>)", {R{QStringLiteral("a"), false, false, false, QStringLiteral("b c")}}},
             Case{"[a](<b\nc>)", {R{QStringLiteral("[a](<b\nc>)")}}},
             // A code span closes only with a run of its own length.
             Case{"``a`b``", {R{QStringLiteral("a`b"), false, false, true}}},
             Case{"`a``", {R{QStringLiteral("`a``")}}},
         }) {
        EXPECT_EQ(parseInlineMarkdown(QString::fromUtf8(c.markdown)), c.runs) << c.markdown;
    }
}

TEST(InlineMarkdown, RichTextEscapesEveryRunAndNeverLoadsImages) {
    const QString html =
        markdownRichText(QStringLiteral("<img src=x onerror=y> **&** ![a](https://x/i.png)"), 300, 600);
    EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x onerror=y&gt;"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:600;\">&amp;"))) << html.toStdString();
    // A link's address cannot break out of its attribute.
    const QString link = linkTextRichText(QStringLiteral("[x](https://a.at/\"onmouseover=\")"), 500, Qt::red);
    EXPECT_FALSE(link.contains(QStringLiteral("\"onmouseover"))) << link.toStdString();
    EXPECT_TRUE(link.contains(QStringLiteral("font-weight:500"))) << link.toStdString();
    // Runs of spaces and line breaks stay as typed.
    EXPECT_EQ(richTextEscaped(QStringLiteral("a  b\nc")), QStringLiteral("a &nbsp;b<br/>c"));
    // Values put into a link text are escaped for markdown first.
    EXPECT_EQ(parseInlineMarkdown(markdownEscaped(QStringLiteral("[x](zvaction://copy) *y*"))),
              std::vector<MarkdownRun>{MarkdownRun{QStringLiteral("[x](zvaction://copy) *y*")}});
}

TEST(InlineMarkdown, AnnouncementBodiesSplitAtEveryPairOfStars) {
    using R = MarkdownRun;
    EXPECT_EQ(emphasizedRuns(QStringLiteral("a**b**c**d")),
              (std::vector<MarkdownRun>{R{QStringLiteral("a")}, R{QStringLiteral("b"), true},
                                        R{QStringLiteral("c")}, R{QStringLiteral("d"), true}}));
    EXPECT_EQ(emphasizedRichText(QStringLiteral("x**<b>**")),
              QStringLiteral("x<span style=\"font-weight:600;\">&lt;b&gt;</span>"));
}

TEST(KeyCaps, CapsOfShortcuts) {
    auto shortcut = [](std::optional<quint16> code, quint64 modifiers, bool fn, const char* display) {
        return DictationShortcut{code, modifiers, fn, QString::fromUtf8(display)};
    };
    auto label = [](const char* text) { return Keycap{KeycapKind::label, QString::fromUtf8(text)}; };
    const Keycap fnCap{KeycapKind::fn, {}}, shiftCap{KeycapKind::shift, {}}, spaceCap{KeycapKind::space, {}};
    struct Case {
        const char* name;
        DictationShortcut shortcut;
        std::vector<Keycap> caps;
    };
    using namespace ModifierFlag;
    for (const Case& c : {
             Case{"Fn only", shortcut(std::nullopt, 0, true, "fn"), {fnCap}},
             Case{"nothing", shortcut(std::nullopt, 0, false, ""), {}},
             Case{"right command", shortcut(54, 0, false, "⌘"), {label("Super rechts")}},
             Case{"right shift", shortcut(60, 0, false, "⇧"), {label("Umschalt rechts")}},
             Case{"option space", shortcut(49, option, false, "⌥Space"), {label("Alt"), spaceCap}},
             Case{"four modifiers and K",
                  shortcut(40, control | option | shift | command, false, "⌃⌥⇧⌘K"),
                  {label("Strg"), label("Alt"), shiftCap, label("Super"), label("K")}},
             Case{"Fn command K",
                  shortcut(40, command | function, false, "Fn⌘K"),
                  {fnCap, label("Super"), label("K")}},
             Case{"only marks", shortcut(40, command, false, "⌘"), {label("Super"), label("")}},
             Case{"escape by its word", shortcut(53, control, false, "⌃⎋"), {label("Strg"), label("Esc")}},
         }) {
        EXPECT_EQ(keycapKinds(c.shortcut), c.caps) << c.name;
    }
    // 0x1E0000 + K: control, option, shift, command.
    EXPECT_EQ(keycapKinds(shortcut(40, 0x1E0000, false, "⌃⌥⇧⌘K")).size(), 5u);
    EXPECT_EQ(compactKeycapText(spaceCap, false), QStringLiteral("Leertaste"));
    EXPECT_EQ(compactKeycapText(spaceCap, true), QStringLiteral("space"));
    // The Menu key plays Fn here; the caps say so, and Shift by the name a Linux keyboard uses.
    EXPECT_EQ(compactKeycapText(fnCap, false), QStringLiteral("Menü"));
    EXPECT_EQ(largeKeycapText(fnCap), QStringLiteral("Menü"));
    EXPECT_EQ(compactKeycapText(shiftCap, false), QStringLiteral("Umschalt"));
    EXPECT_EQ(largeKeycapText(shiftCap), QStringLiteral("Umschalt"));
}

// What a shortcut reads as, wherever it is named (the row's accessible name, the recorder's
// refusals, the start page's empty history): the keys a Linux keyboard prints, not the stored marks.
TEST(KeyCaps, ShortcutsReadWithTheKeysOfALinuxKeyboard) {
    using namespace ModifierFlag;
    struct Case {
        DictationShortcut shortcut;
        const char* label;
    };
    for (const Case& c : {
             Case{{std::nullopt, 0, true, QStringLiteral("Fn")}, "Menü"},
             Case{{std::nullopt, function | shift, true, QStringLiteral("fn⇧")}, "Menü+Umschalt"},
             Case{{quint16(49), function, true, QStringLiteral("fnSpace")}, "Menü+Leertaste"},
             Case{{quint16(0), control | command, false, QStringLiteral("⌃⌘A")}, "Strg+Super+A"},
             Case{{quint16(49), option, false, QStringLiteral("⌥Space")}, "Alt+Leertaste"},
             Case{{quint16(117), shift, false, QStringLiteral("⇧⌦")}, "Umschalt+Entf"},
             Case{{quint16(54), 0, false, QStringLiteral("⌘ rechts")}, "Super rechts"},
             Case{{quint16(60), 0, false, QStringLiteral("⇧ rechts")}, "Umschalt rechts"},
             Case{{quint16(62), 0, false, QStringLiteral("⌃ rechts")}, "Strg rechts"},
             Case{{std::nullopt, 0, false, QString()}, ""},
         }) {
        EXPECT_EQ(shortcutLabel(c.shortcut), QString::fromUtf8(c.label)) << c.shortcut.display.toStdString();
        EXPECT_EQ(shortcutAccessibilityLabel(c.shortcut), shortcutLabel(c.shortcut));
    }
}

TEST(KeyCaps, LargeCapsAreSizedByTheirHeight) {
    EXPECT_NEAR(largeKeycapMetrics(KeycapKind::space, 40).width, 100.8, 1e-9);
    EXPECT_NEAR(largeKeycapMetrics(KeycapKind::shift, 40).width, 67.2, 1e-9);
    // The Menu key's name needs more room than "fn": its text decides, never narrower than square.
    EXPECT_EQ(largeKeycapMetrics(KeycapKind::fn, 40).width, 0);
    EXPECT_EQ(largeKeycapMetrics(KeycapKind::fn, 40).minWidth, 40);
    EXPECT_EQ(largeKeycapMetrics(KeycapKind::label, 40).width, 0) << "its text decides";
    EXPECT_EQ(largeKeycapMetrics(KeycapKind::label, 40).minWidth, 40);
    EXPECT_NEAR(largeKeycapMetrics(KeycapKind::label, 40).radius, 9.6, 1e-9);
}

TEST(Chips, TranslationAndAnchorTexts) {
    EXPECT_EQ(translationChipText(QStringLiteral("de"), false), QStringLiteral("→ DE"));
    EXPECT_EQ(translationChipText(QStringLiteral("de"), true), QStringLiteral("→ Ⅱ"));
    EXPECT_EQ(translationChipDescription(QStringLiteral("en"), false),
              QStringLiteral("Übersetzt nach Englisch"));
    EXPECT_EQ(translationChipDescription(QStringLiteral("xx"), false), QStringLiteral("Übersetzt nach XX"));
    EXPECT_EQ(translationChipDescription(QStringLiteral("en"), true),
              QStringLiteral("Übersetzung im Fachmodus nicht verfügbar."));
    EXPECT_EQ(anchorChipDescription(QString()), QStringLiteral("Diktat ins verankerte Feld: "));
}

} // namespace zv::test
