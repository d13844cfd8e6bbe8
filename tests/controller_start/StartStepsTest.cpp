// The steps of a dictation start on the simulated desktop: the text around the caret, the
// anchored target, and the checks that refuse a start with a notice.

#include "../controller_ending/ControllerFixture.h"
#include "support/AgentCaptureListenerFake.h"
#include "support/ControllerState.h"
#include "support/OwnPanelFocusFake.h"

#include "fields/FieldAnchor.h"

namespace zv::test {

using namespace Qt::StringLiterals;

class StartSteps : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        settings->setFieldContextEnabled(true);
    }
    std::shared_ptr<FieldAnchor> anchorField() {
        auto captured = FieldAnchor::capture(*fx, OwnPanelFocusFake{});
        auto* anchor = std::get_if<std::shared_ptr<FieldAnchor>>(&captured);
        return anchor ? *anchor : nullptr;
    }
};

TEST_F(StartSteps, FieldContextWindows) {
    const QString longText = QString(2000, u'a');
    setField(longText + u" Ende"_s, -1);
    DictationConfig config;
    test::admission(c).captureFieldContext(config, std::nullopt, false, false);
    ASSERT_TRUE(test::current(c).precedingContext());
    EXPECT_EQ(test::current(c).precedingContext()->size(), 1500);
    EXPECT_TRUE(test::current(c).precedingContext()->endsWith(u" Ende"_s));
    ASSERT_TRUE(config.precedingContext);
    EXPECT_EQ(*config.precedingContext, test::current(c).precedingContext()->right(240));
    const QString line = diag.lines(u"app.field_context_snapshot"_s).join(u'\n');
    EXPECT_TRUE(line.contains(u"pre=true"_s)) << line.toStdString();
    EXPECT_TRUE(line.contains(u"fb=false"_s)) << line.toStdString();

    // Windows count characters: an emoji is one, and the cut never falls inside one.
    QString emoji;
    for (int i = 0; i < 300; ++i)
        emoji += QString::fromUtf16(u"\U0001F600");
    const QString before = emoji + u"x"_s;
    const QString after = u"y"_s + emoji;
    setField(before + after, before.size());
    DictationConfig wide;
    test::admission(c).captureFieldContext(wide, std::nullopt, false, false);
    EXPECT_EQ(test::current(c).precedingContext(), before);
    EXPECT_EQ(wide.precedingContext, before.right(2 * 239 + 1));
    EXPECT_EQ(test::current(c).followingContext(), after.left(1 + 2 * 299));
    EXPECT_EQ(wide.followingContext, after.left(1 + 2 * 239));
}

TEST_F(StartSteps, FieldContextIsNotReadWhenItIsNotWanted) {
    struct Case {
        const char* why;
        bool enabled;
        bool markers;
        bool ownInput;
        bool noStartField;
    };
    const Case cases[] = {
        {"setting off", false, true, false, false},
        {"no markers and no module", true, false, false, false},
        {"own input", true, true, true, false},
        {"no start field", true, true, false, true},
    };
    setField(u"Hallo Welt"_s);
    for (const Case& k : cases) {
        settings->setFieldContextEnabled(k.enabled);
        test::admissionWrites(test::runs(c)).setPrecedingContext(u"alt"_s);
        DictationConfig config;
        config.zodiMarkers = k.markers;
        config.precedingContext = u"alt"_s;
        test::admission(c).captureFieldContext(config, std::nullopt, k.ownInput, k.noStartField);
        EXPECT_FALSE(config.precedingContext) << k.why;
        EXPECT_FALSE(test::current(c).precedingContext()) << k.why;
    }
    EXPECT_TRUE(diag.lines(u"app.field_context_snapshot"_s).isEmpty());
}

TEST_F(StartSteps, FieldContextOfAWebAnchorComesFromTheExtension) {
    DictationPipeline::AnchorOrder order;
    order.transport = AnchorTransport::web;
    order.webContext = WebContext{QString(300, u'b'), u"  danach  "_s, 0};
    DictationConfig config;
    test::admission(c).captureFieldContext(config, order, false, false);
    EXPECT_EQ(test::current(c).precedingContext()->size(), 200);
    EXPECT_EQ(config.precedingContext, test::current(c).precedingContext());
    EXPECT_EQ(config.followingContext, u"danach"_s);
    EXPECT_TRUE(diag.lines(u"app.field_context_snapshot"_s).isEmpty()) << "nothing is logged on this path";
}

TEST_F(StartSteps, StageCodesChooseTheirCounter) {
    const std::pair<const char*, TelemetryCounter> cases[] = {
        {"classic", TelemetryCounter::fieldContextOk},
        {"marker", TelemetryCounter::fieldContextOk},
        {"no_focus", TelemetryCounter::fieldContextNoFocus},
        {"timeout", TelemetryCounter::fieldContextTimeout},
        {"subrole_err", TelemetryCounter::fieldContextGateSecure},
        {"no_range", TelemetryCounter::fieldContextGateNonEditor},
        {"marker_phantom", TelemetryCounter::fieldContextGatePhantom},
        {"marker_doclen", TelemetryCounter::fieldContextGateAdapter},
        {"not_source", TelemetryCounter::fieldContextGate},
    };
    for (const auto& [stage, counter] : cases)
        EXPECT_EQ(AdmissionStage::fieldContextCounter(QString::fromLatin1(stage)), counter) << stage;
}

TEST_F(StartSteps, AnchorOrderOfAFocusedFieldCarriesItsBaseline) {
    setField(u"Hallo"_s, 2);
    const auto anchor = anchorField();
    ASSERT_TRUE(anchor);
    test::anchoring(c).publishFieldAnchor(anchor);
    const auto order = test::admission(c).prepareAnchorOrder(false, false, std::nullopt);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->transport, AnchorTransport::paste);
    EXPECT_TRUE(order->focused);
    ASSERT_TRUE(order->baseline);
    EXPECT_EQ(order->baseline->value, u"Hallo"_s);
    EXPECT_EQ(order->baseline->selection, (AXRange{2, 0}));
    EXPECT_TRUE(diag.lines(u"insert.anchor_order"_s).join(u'\n').contains(u"check=ok"_s));

    // No order for an assistant dictation, an agent capture or an exercise.
    EXPECT_FALSE(test::admission(c).prepareAnchorOrder(true, false, std::nullopt));
    EXPECT_FALSE(test::admission(c).prepareAnchorOrder(false, true, std::nullopt));
    EXPECT_FALSE(test::admission(c).prepareAnchorOrder(false, false, u"medizin"_s));
}

TEST_F(StartSteps, AnchorOrderOfAFieldTooLongForABaseline) {
    setField(QString(200001, u'x'));
    const auto anchor = anchorField();
    ASSERT_TRUE(anchor);
    test::anchoring(c).publishFieldAnchor(anchor);
    const auto order = test::admission(c).prepareAnchorOrder(false, false, std::nullopt);
    ASSERT_TRUE(order);
    EXPECT_TRUE(order->focused);
    EXPECT_FALSE(order->baseline);
}

// The baseline of an anchored field is read off the main thread within its budget: a field that
// answers too slowly leaves the order without one, and the start waits no longer than the budget.
TEST_F(StartSteps, AnAnchoredFieldsBaselineKeepsToItsBudget) {
    setField(u"Hallo"_s, 2);
    const auto anchor = anchorField();
    ASSERT_TRUE(anchor);
    test::anchoring(c).publishFieldAnchor(anchor);
    // Each of the two reads answers within its call's time-out, together they take 160 ms.
    desktop->setReadLatency(u"AXValue"_s, std::chrono::milliseconds(80));
    desktop->setReadLatency(u"AXSelectedTextRange"_s, std::chrono::milliseconds(80));
    const Duration start = scheduler().clock().uptime();
    const auto order = test::admission(c).prepareAnchorOrder(false, false, std::nullopt);
    ASSERT_TRUE(order);
    EXPECT_TRUE(order->focused);
    EXPECT_FALSE(order->baseline) << "its value and selection took longer than 0.15 s";
    EXPECT_LE(scheduler().clock().uptime() - start, std::chrono::milliseconds(150));
    desktop->setReadLatency(u"AXValue"_s, Duration{0});
    desktop->setReadLatency(u"AXSelectedTextRange"_s, Duration{0});
    scheduler().settle();
}

// The stop of a collected dictation reads the context again from the field it was collected for,
// each side by its own rule: the text before the caret keeps the line break the caret follows.
TEST_F(StartSteps, ACollectionStopReadsTheContextOfItsField) {
    setField(u"Liebe Anna,\n"_s);
    fakes.frontApp.on.frontmostOtherApplication = [this] { return desktop->runningApplication(100); };
    test::admissionWrites(test::runs(c)).setOutputMode(DictationOutputMode::liveCollection);
    test::admissionWrites(test::runs(c)).record().cleanupZodiMarkers = true;
    test::admission(c).stop({});
    ASSERT_TRUE(test::current(c).collectionStopTarget());
    EXPECT_EQ(test::current(c).precedingContext(), u"Liebe Anna,\n"_s);
    EXPECT_FALSE(test::current(c).followingContext());
}

TEST_F(StartSteps, AWebAnchorWithoutItsExtensionFallsBack) {
    setField(u"Hallo"_s);
    auto anchor = anchorField();
    ASSERT_TRUE(anchor);
    anchor->web = WebFieldAnchor{};
    anchor->axCurrent = false;
    test::anchoring(c).publishFieldAnchor(anchor);
    const auto order = test::admission(c).prepareAnchorOrder(false, false, std::nullopt);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->transport, AnchorTransport::unavailable);
    const QString line = diag.lines(u"insert.web_fallback"_s).join(u'\n');
    EXPECT_TRUE(line.contains(u"result=card"_s)) << line.toStdString();
    EXPECT_TRUE(line.contains(u"reason=ax_stale"_s)) << line.toStdString();
}

TEST_F(StartSteps, NetworkCheckRefusesTheTrigger) {
    int ended = 0;
    std::vector<TelemetryEvent::DeviceRejection> rejections;
    test::agentCapture(c).request(
        AgentVoiceCapture::Request{test::captureListener(nullptr, nullptr, [&] { ++ended; })});
    test::chordState(c).assistantUpgradeWindowUntil = 5;
    // Not known yet: not refused.
    EXPECT_TRUE(test::admission(c).ensureNetworkAvailable(nullptr));
    test::network(c) = false;
    EXPECT_FALSE(test::admission(c).ensureNetworkAvailable(
        [&](std::optional<TelemetryEvent::DeviceRejection> r) { rejections.push_back(*r); }));
    EXPECT_EQ(rejections, std::vector{TelemetryEvent::DeviceRejection::offline});
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(test::agentCapture(c).hasPending());
    EXPECT_EQ(test::chordState(c).assistantUpgradeWindowUntil, 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, u"Keine Internetverbindung"_s);
    EXPECT_EQ(notices[0].historyTarget, NotificationHistoryTarget::selectiveList);
}

TEST_F(StartSteps, LidClosedMicrophoneChoice) {
    using R = ClamshellResolution;
    ClamshellAnswer answer{R::switched, u"usb-1"_s, u"USB Mikro"_s};
    fakes.audio.on.resolveClamshell = [&](const std::optional<QString>&, std::optional<bool>) {
        return answer;
    };
    EXPECT_EQ(test::admission(c).reportClamshellMicrophone(std::nullopt, false),
              (DictationPipeline::MicrophonePick{false, u"usb-1"_s}));
    EXPECT_EQ(test::admission(c).reportClamshellMicrophone(std::nullopt, false),
              (DictationPipeline::MicrophonePick{false, u"usb-1"_s}));
    ASSERT_EQ(notices.size(), 1u) << "the switch is announced once per device";
    EXPECT_EQ(notices[0].title, u"Aufnahme über „USB Mikro“"_s);

    answer = {R::ambiguous, {}, {}};
    EXPECT_TRUE(test::admission(c).reportClamshellMicrophone(std::nullopt, false).blocked);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].detail, u"Das MacBook ist zugeklappt. Wähle ein anderes Mikrofon."_s);
    EXPECT_TRUE(notices[1].actions.empty()) << "no button without a settings callback";

    fakes.navigation.on.onShowMicrophoneSettings = [] {};
    EXPECT_TRUE(test::admission(c).reportClamshellMicrophone(std::nullopt, false).blocked);
    EXPECT_EQ(notices.back().actions.size(), 1u);
}

TEST_F(StartSteps, RefusalSoundRespectsTheSettingsAndAPendingEndTone) {
    int played = 0;
    fakes.audio.on.playRefusalSoundEffect = [&] { ++played; };
    settings->setDictationStartSound(false);
    test::sounds(c).playRefusalTone();
    EXPECT_EQ(played, 0);
    settings->setDictationStartSound(true);
    fakes.audio.on.isDefaultOutputWireless = [] { return true; };
    test::sounds(c).playRefusalTone();
    EXPECT_EQ(played, 0);
    fakes.audio.on.isDefaultOutputWireless = [] { return false; };
    test::stateOf(test::sounds(c)).endTone = Cancellable();
    test::sounds(c).playRefusalTone();
    EXPECT_EQ(played, 0);
    EXPECT_TRUE(test::stateOf(test::sounds(c)).endToneReplacedByNotice);
    test::stateOf(test::sounds(c)).endTone.reset();
    test::sounds(c).playRefusalTone();
    EXPECT_EQ(played, 1);
}

TEST_F(StartSteps, AMicrophonePromptNeverStartsTheDictation) {
    std::vector<TelemetryEvent::DeviceRejection> rejections;
    auto reject = [&](std::optional<TelemetryEvent::DeviceRejection> r) { rejections.push_back(*r); };
    AdmissionStage::handleMicrophonePromptAnswered(reject, &test::admission(c));
    AdmissionStage::handleMicrophoneAccessDenied(&test::admission(c), reject);
    EXPECT_EQ(rejections, (std::vector{TelemetryEvent::DeviceRejection::micPrompt,
                                       TelemetryEvent::DeviceRejection::micDenied}));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, u"Mikrofon-Zugriff fehlt"_s);
    // The owner gone: nothing but the rejection.
    AdmissionStage::handleMicrophoneAccessDenied(nullptr, reject);
    EXPECT_EQ(rejections.size(), 3u);
    EXPECT_EQ(notices.size(), 1u);
}

} // namespace zv::test
