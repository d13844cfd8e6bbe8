#include "ControllerFixture.h"
#include "support/ControllerState.h"

namespace zv {

namespace detail_ComposerTest {

using test::ControllerFixture;
using namespace Qt::StringLiterals;

struct Example {
    const char* name;
    QString field;
    qsizetype caret; // negative: the end of the field
    bool web;
    QString language;
    bool spaceAfterInsert;
    QString rawResult; // what the speech service returned, before the clean-up
    QString text;
    QString pasted;
    QString probe; // the boundary_probe line
};

const std::vector<Example> kExamples = {
    {"continuation word after a letter", u"Hallo Welt"_s, -1, false, u"de"_s, false, u"und dann"_s,
     u"Und dann"_s, u" und dann"_s,
     u"insert.boundary_probe dedupe=0 f4b=0 lead=1 nl_guard=0 senk=1 senk_br=ax senk_last=letter "
     u"sp_after=nil "
     u"sp_before=letter sp_br=ax trail=0 web_guard=0"_s},
    {"a sentence end keeps the capital", u"Hallo."_s, -1, false, u"de"_s, false, u"und dann"_s, u"Und dann"_s,
     u" Und dann"_s,
     u"insert.boundary_probe dedupe=0 f4b=0 lead=1 nl_guard=0 senk=0 senk_br=ax senk_last=term sp_after=nil "
     u"sp_before=term sp_br=ax trail=0 web_guard=0"_s},
    {"the field's own closing mark", u". Rest"_s, 0, false, u"de"_s, false, u"gut"_s, u"Gut."_s, u"Gut"_s,
     u"insert.boundary_probe dedupe=1 f4b=0 lead=0 nl_guard=0 senk=0 senk_br=ax senk_last=nil sp_after=term "
     u"sp_before=nil sp_br=ax trail=0 web_guard=0"_s},
    {"a spoken period stays", u". Rest"_s, 0, false, u"de"_s, false, u"gut[[ZV-ZODI-DOT-0001]]"_s, u"Gut."_s,
     u"Gut."_s,
     u"insert.boundary_probe dedupe=0 f4b=0 lead=0 nl_guard=0 senk=0 senk_br=ax senk_last=nil sp_after=term "
     u"sp_before=nil sp_br=ax trail=0 web_guard=0"_s},
    {"an ordinal keeps its period", u"Wir treffen uns Mai"_s, 16, false, u"de"_s, false, u"am dritten"_s,
     u"am 3."_s, u"am 3. "_s,
     u"insert.boundary_probe dedupe=0 f4b=0 lead=0 nl_guard=0 senk=1 senk_br=ax senk_last=letter "
     u"sp_after=letter sp_before=space sp_br=ax trail=1 web_guard=0"_s},
    {"a period in mid-sentence goes", u"Es weiter"_s, 3, false, u"de"_s, false, u"geht"_s, u"geht."_s,
     u"geht "_s,
     u"insert.boundary_probe dedupe=0 f4b=1 lead=0 nl_guard=0 senk=1 senk_br=ax senk_last=letter "
     u"sp_after=letter sp_before=space sp_br=ax trail=1 web_guard=0"_s},
    {"the same in English keeps it", u"Es weiter"_s, 3, false, u"en"_s, false, u"geht"_s, u"geht."_s,
     u"geht. "_s,
     u"insert.boundary_probe dedupe=0 f4b=0 lead=0 nl_guard=0 senk=1 senk_br=ax senk_last=letter "
     u"sp_after=letter sp_before=space sp_br=ax trail=1 web_guard=0"_s},
    {"a web field before a line break", u"Hallo\nWelt"_s, 5, true, u"de"_s, false, u"und dann"_s,
     u"Und dann"_s, u"Und dann"_s,
     u"insert.boundary_probe dedupe=0 f4b=0 lead=0 nl_guard=1 senk=0 senk_br=ax senk_last=letter sp_after=nl "
     u"sp_before=letter sp_br=ax trail=0 web_guard=1"_s},
    {"space after insert at the end of the field", u"Hallo"_s, -1, false, u"de"_s, true, u"welt"_s, u"Welt"_s,
     u" Welt "_s,
     u"insert.boundary_probe dedupe=0 f4b=0 lead=1 nl_guard=0 senk=1 senk_br=ax senk_last=letter "
     u"sp_after=nil "
     u"sp_before=letter sp_br=ax trail=1 web_guard=0"_s},
    {"no space after insert before a space", u"Hallo Welt"_s, 5, false, u"de"_s, true, u"du"_s, u"du"_s,
     u" du"_s,
     u"insert.boundary_probe dedupe=0 f4b=0 lead=1 nl_guard=0 senk=1 senk_br=ax senk_last=letter "
     u"sp_after=space sp_before=letter sp_br=ax trail=0 web_guard=0"_s},
};

} // namespace detail_ComposerTest

using detail_ComposerTest::kExamples;
using test::ControllerFixture;

TEST_F(ControllerFixture, ComposerFitsTheTextToTheCaretAndLogsItsDecision) {
    // The space after an insert is a tester switch: the table's cases are a tester's.
    settings->setTesterUIActive(true);
    for (const auto& e : kExamples) {
        SCOPED_TRACE(e.name);
        if (e.web)
            desktop->set(field, QStringLiteral("AXDOMIdentifier"), AXValue(QStringLiteral("editor")));
        else
            desktop->unset(field, QStringLiteral("AXDOMIdentifier"));
        setField(e.field, e.caret);
        settings->setMainLanguage(e.language);
        settings->setSpaceAfterInsert(e.spaceAfterInsert);
        test::admissionWrites(test::runs(c)).record().cleanupZodiMarkers = true;
        test::resultsWrites(test::runs(c)).outcome().rawResult = e.rawResult;
        const qsizetype before = diag.lines(QStringLiteral("insert.boundary_probe")).size();

        test::delivery(c).composeInsertion(test::sessionResult(c), e.text, std::nullopt, false, std::nullopt,
                                           false);

        EXPECT_EQ(fetchPaste(), e.pasted);
        const QStringList probes = diag.lines(QStringLiteral("insert.boundary_probe"));
        ASSERT_EQ(probes.size(), before + 1);
        EXPECT_EQ(probes.back(), e.probe);
        test::scheduler().advance(std::chrono::seconds(2));
    }
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(test::deliveryState(c).openPasteOutcomes.empty()) << "every latch resolved and forgotten";
}

TEST_F(ControllerFixture, ComposerOutsideTesterModeIgnoresTheStoredTesterSwitches) {
    // A former tester's stored switches (no space after an insert, no clipboard restore, a
    // 3 s delay) no longer apply: the space follows and the clipboard comes back after 0.5 s.
    // English: its continuation words, no German comma or period rule.
    settings->setMainLanguage(QStringLiteral("en"));
    settings->setSpaceAfterInsert(false);
    settings->setRestoreClipboardAfterPaste(false);
    settings->setClipboardRestoreDelay(3.0);
    setField(QStringLiteral("see you,"));
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("And then."), std::nullopt,
                                       false, std::nullopt, false);
    EXPECT_EQ(fetchPaste(), QStringLiteral(" and then. "));
    ASSERT_TRUE(paste.inserter->pendingPromise());
    test::scheduler().advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(paste.inserter->pendingPromise());
    test::scheduler().advance(std::chrono::milliseconds(2));
    EXPECT_FALSE(paste.inserter->pendingPromise()) << "clipboard restored after 0.5 s";
    EXPECT_EQ(ownInserts, QStringList{QStringLiteral(" and then. ")});

    // The same switches take effect again once the tester interface is back.
    settings->setTesterUIActive(true);
    setField(QStringLiteral("see you,"));
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("And then."), std::nullopt,
                                       false, std::nullopt, false);
    EXPECT_EQ(fetchPaste(), QStringLiteral(" and then."));
    test::scheduler().advance(std::chrono::seconds(4));
    EXPECT_TRUE(paste.inserter->pendingPromise()) << "no clipboard restore for the tester";
}

TEST_F(ControllerFixture, ComposerRefusesWhenTheTargetApplicationIsGone) {
    // A restyled result whose stop application is no longer in front is not pasted.
    test::resultsWrites(test::runs(c)).outcome().appliedEnhancement = EnhancementLevel::full;
    test::admissionWrites(test::runs(c)).record().cleanupWireContext = QStringLiteral("email");
    test::admissionWrites(test::runs(c)).setStyleStopApplication(desktop->runningApplication(200));
    const qint64 count = paste.board->changeCount();
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("Text"), std::nullopt, false,
                                       std::nullopt, false);
    EXPECT_EQ(paste.board->changeCount(), count);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Nicht eingefügt"));
    EXPECT_EQ(notices[0].payload, NotificationPayload(NotificationBodyText{QStringLiteral("Text")}));
    EXPECT_EQ(stackClears, 1);
    EXPECT_TRUE(diag.lines(QStringLiteral("insert.boundary_probe")).isEmpty());

    // A live-collection result without a stop target: unknown target, nothing pasted.
    notices.clear();
    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::liveCollection);
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("Text"), std::nullopt, false,
                                       std::nullopt, false);
    EXPECT_EQ(paste.board->changeCount(), count);
    EXPECT_EQ(notices.size(), 1u);

    // A rescued text whose start application ended.
    notices.clear();
    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::standard);
    DictationPipeline::RescueStartTarget start;
    start.app = *desktop->runningApplication(200);
    desktop->terminate(200);
    test::delivery(c).composeInsertion(test::sessionResult(c), QStringLiteral("Text"), start, false,
                                       std::nullopt, false);
    EXPECT_EQ(paste.board->changeCount(), count);
    EXPECT_EQ(notices.size(), 1u);
}

} // namespace zv
