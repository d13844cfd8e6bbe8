// Anchoring a page field through a real bridge socket, with a scripted extension at the other end.

#include "../bridge/BridgeTestPeer.h"
#include "support/ControllerSeamFakes.h"
#include "support/ControllerState.h"
#include "support/CoordinatorFakes.h"
#include "support/SessionFakes.h"

#include "bridge/BrowserBridge.h"
#include "controller/DictationPipeline.h"
#include "delivery/DirectDictationCoordinator.h"
#include "fields/FieldTextAccessor.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "session/DictationSession.h"
#include "support/PipelineCollaboratorSet.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv::test {

// Counts the bridge's events and hands them on to the anchoring, once the controller exists.
class CountedEvents final : public BrowserBridgeEvents {
public:
    explicit CountedEvents(std::atomic<int>& count) : count_(count) {}
    void bridgeEvent(const BrowserBridgeEvent& event) override {
        ++count_;
        if (next)
            next->bridgeEvent(event);
    }
    std::shared_ptr<BrowserBridgeEvents> next;

private:
    std::atomic<int>& count_;
};

// The checks on the bridge's peers, as the test chooses them before it starts the bridge.
struct ChosenPeerChecks final : BrowserPeerChecks {
    std::optional<std::pair<std::int32_t, std::int32_t>> verifyChromePeer(int fd) const override {
        return chosen->verifyChromePeer(fd);
    }
    bool verifySafariRelay(int fd, const QString& expectedIdentifier) const override {
        return chosen->verifySafariRelay(fd, expectedIdentifier);
    }
    std::shared_ptr<const BrowserPeerChecks> chosen;
};

class WebAnchorTest : public ::testing::Test {
public:
    static constexpr std::int64_t kChromePid = 4242; // the browser pid the same-user checks report

    void SetUp() override {
        desktop = std::make_shared<sim::SimDesktop>(1);
        fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
        desktop->addApplication(kChromePid, QStringLiteral("com.google.Chrome"), QStringLiteral("Chrome"));
        const auto window = desktop->addWindow(kChromePid, QStringLiteral("Mail"));
        page = desktop->addWebArea(window, QStringLiteral("https://mail.example/compose"),
                                   QStringLiteral("Compose"));
        field = desktop->addTextField(page, QStringLiteral("Hello"), QStringLiteral("AXTextArea"));
        desktop->set(field, QStringLiteral("AXDescription"), QStringLiteral("To"));
        desktop->setSelection(field, 5, 0);
        desktop->focus(field);

        support = makeShortSocketDir() + QStringLiteral("/s");
        QDir().mkpath(support);
        BrowserBridge::Config config;
        config.bundleIdentifier = QStringLiteral("at.qelto.zelvan.zodi");
        config.applicationSupport = support;
        config.events = bridgeEvents;
        config.checks = peerChecks;
        bridge = std::make_shared<BrowserBridge>(config);

        rig = std::make_unique<PipelineCollaboratorSet>(PipelineCollaboratorSet::Given{
            .fields = fx.get(), .browserBridge = bridge, .chromeAllowedOrigins = allowedOrigins});
        session = rig->sessionHandle();
        controller = std::make_unique<DictationPipeline>(fakes.seams(), rig->collaborators());
        bridgeEvents->next = test::anchoring(*controller).browserBridgeEvents();
        spies.install(*controller);
        test::admissionWrites(test::runs(*controller)).setEnabled(true);
        test::anchoring(*controller).setBridgeRunning(true);
        fakes.notices.on.postNotice = [this](const NotificationEvent& n) { notices.push_back(n); };
    }
    void TearDown() override {
        controller.reset();
        rig.reset();
        bridge.reset();
        scheduler().advance(std::chrono::seconds(5));
    }

    void startBridge(std::shared_ptr<const BrowserPeerChecks> checks = sameUserChecks()) {
        peerChecks->chosen = std::move(checks);
        ASSERT_TRUE(bridge->start());
    }
    // A connected extension that finished its greeting.
    std::unique_ptr<BridgeTestPeer> readyPeer() {
        const auto before = readyCount();
        auto peer = std::make_unique<BridgeTestPeer>(support + QStringLiteral("/agent/browser.sock"));
        EXPECT_TRUE(peer->handshake());
        EXPECT_TRUE(scheduler().pumpUntil([&] { return readyCount() > before; }));
        return peer;
    }
    std::size_t readyCount() const {
        std::size_t n = 0;
        for (const auto& c : bridge->connections())
            n += c.ready ? 1 : 0;
        return n;
    }
    // The reply of a page whose focused field is the sim field.
    QJsonObject okReply(const QJsonObject& query) const {
        return {{QStringLiteral("id"), query.value(u"id")},
                {QStringLiteral("result"), QStringLiteral("ok")},
                {QStringLiteral("token"), query.value(u"token")},
                {QStringLiteral("tabId"), 7},
                {QStringLiteral("frameId"), 0},
                {QStringLiteral("documentId"), QStringLiteral("DOC")},
                {QStringLiteral("label"), QStringLiteral("To")},
                {QStringLiteral("kind"), QStringLiteral("textarea")},
                {QStringLiteral("singleLine"), false},
                {QStringLiteral("page"),
                 QJsonObject{{QStringLiteral("url"), QStringLiteral("https://mail.example/compose")},
                             {QStringLiteral("title"), QStringLiteral("Compose")}}},
                {QStringLiteral("valueLength"), 5},
                {QStringLiteral("selection"),
                 QJsonObject{{QStringLiteral("start"), 5}, {QStringLiteral("end"), 5}}}};
    }
    static QJsonObject patched(QJsonObject o, const QJsonObject& changes) {
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isNull())
                o.remove(it.key());
            else
                o.insert(it.key(), it.value());
        }
        return o;
    }
    // The next request of a type, skipping others.
    static std::optional<QJsonObject> nextOfType(BridgeTestPeer& peer, const QString& type) {
        for (int i = 0; i < 8; ++i) {
            auto m = peer.next();
            if (!m)
                return std::nullopt;
            if (m->value(u"type").toString() == type)
                return m;
        }
        return std::nullopt;
    }
    void settle() { scheduler().settle(); }
    // The attempt has finished when no anchor task is left.
    bool waitAttemptDone() {
        return scheduler().pumpUntil([&] {
            scheduler().settle();
            return !anchoringState(*controller).anchorTask;
        });
    }
    static int linesWith(const QString& fragment) {
        ZVDiag::shared().waitForIo();
        int n = 0;
        for (const auto& line : LogCapture::instance().lines())
            n += line.message.contains(fragment);
        return n;
    }
    // Anchors the focused field with one ready peer answering `reply` to the tag query.
    void anchorWithReply(BridgeTestPeer& peer,
                         const std::function<std::optional<QJsonObject>(const QJsonObject&)>& reply) {
        test::anchoring(*controller).toggleFieldAnchor();
        const auto query = nextOfType(peer, QStringLiteral("tag_query"));
        ASSERT_TRUE(query);
        if (const auto r = reply(*query))
            peer.send(*r);
        ASSERT_TRUE(waitAttemptDone());
    }

    std::shared_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<FieldTextAccessor> fx;
    std::atomic<int> events{0};
    std::shared_ptr<CountedEvents> bridgeEvents = std::make_shared<CountedEvents>(events);
    std::shared_ptr<ChosenPeerChecks> peerChecks = std::make_shared<ChosenPeerChecks>();
    QStringList allowedOrigins;
    QString support;
    std::shared_ptr<BrowserBridge> bridge;
    std::unique_ptr<PipelineCollaboratorSet> rig;
    std::shared_ptr<DictationSession> session;
    SeamFakes fakes; // declared before the controller: they outlive it
    PartSpies spies;
    std::unique_ptr<DictationPipeline> controller;
    sim::SimDesktop::Id page = 0, field = 0;
    std::vector<NotificationEvent> notices;
};

// With Chrome's extension admitted, the anchoring follows its state.
class WebAnchorWithChrome : public WebAnchorTest {
public:
    WebAnchorWithChrome() { allowedOrigins = {QStringLiteral("chrome-extension://abc/")}; }
};

TEST_F(WebAnchorTest, DecisionTableForOneExtension) {
    struct Case {
        const char* name;
        std::function<std::optional<QJsonObject>(const WebAnchorTest&, const QJsonObject&)> reply;
        std::function<void(WebAnchorTest&)> between; // runs after the query arrived
        const char* reason;                          // none: the web anchor is set
    };
    const auto ok = [](const WebAnchorTest& t, const QJsonObject& q) { return std::optional(t.okReply(q)); };
    const auto with = [](QJsonObject changes) {
        return [changes](const WebAnchorTest& t, const QJsonObject& q) {
            return std::optional(patched(t.okReply(q), changes));
        };
    };
    const std::vector<Case> cases{
        {"ok", ok, {}, nullptr},
        {"no script",
         [](const WebAnchorTest&, const QJsonObject& q) {
             return std::optional(QJsonObject{{QStringLiteral("id"), q.value(u"id")},
                                              {QStringLiteral("token"), q.value(u"token")},
                                              {QStringLiteral("result"), QStringLiteral("no_script")}});
         },
         {},
         "no_script"},
        {"textarea claiming one line", with({{QStringLiteral("singleLine"), true}}), {}, "protocol"},
        {"negative tab", with({{QStringLiteral("tabId"), -1}}), {}, "protocol"},
        {"other page",
         with({{QStringLiteral("page"), QJsonObject{{QStringLiteral("url"), QStringLiteral("https://x")}}}}),
         {},
         "page_url"},
        {"other title",
         with({{QStringLiteral("page"),
                QJsonObject{{QStringLiteral("url"), QStringLiteral("https://mail.example/compose")},
                            {QStringLiteral("title"), QStringLiteral("Inbox")}}}}),
         {},
         "page_title"},
        {"other caret",
         with({{QStringLiteral("selection"),
                QJsonObject{{QStringLiteral("start"), 2}, {QStringLiteral("end"), 2}}}}),
         {},
         "selection"},
        {"other length", with({{QStringLiteral("valueLength"), 9}}), {}, "value_length"},
        {"user typed meanwhile", ok, [](WebAnchorTest& t) { t.desktop->pressKey(); }, "focus_or_input"},
        {"no answer", [](const WebAnchorTest&, const QJsonObject&) { return std::optional<QJsonObject>(); },
         [](WebAnchorTest&) { scheduler().advance(std::chrono::milliseconds(2100)); }, "none"},
    };
    startBridge();
    auto peer = readyPeer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::anchoring(*controller).releaseFieldAnchor(AnchorReleaseReason::signedOut, false);
        peer->drain();
        LogCapture::instance().clear();
        notices.clear();

        test::anchoring(*controller).toggleFieldAnchor();
        const auto query = nextOfType(*peer, QStringLiteral("tag_query"));
        ASSERT_TRUE(query);
        EXPECT_EQ(query->value(u"deadline").toDouble() - query->value(u"sentAt").toDouble(), 1500.0);
        if (c.between)
            c.between(*this);
        if (const auto r = c.reply(*this, *query))
            peer->send(*r);
        ASSERT_TRUE(waitAttemptDone());

        const auto anchor = test::anchoring(*controller).fieldAnchor();
        ASSERT_TRUE(anchor); // the field stays anchored either way
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices.front().title, QStringLiteral("Feld verankert: ") + anchor->label());
        EXPECT_TRUE(anchor->label().contains(QStringLiteral("mail.example")));
        if (!c.reason) {
            ASSERT_TRUE(anchor->web);
            EXPECT_EQ(anchor->web->token, query->value(u"token").toString());
            EXPECT_EQ(anchor->web->tabID, 7);
            EXPECT_EQ(linesWith(QStringLiteral("insert.web_anchor error= result=set route=full")), 1);
            continue;
        }
        EXPECT_FALSE(anchor->web);
        EXPECT_EQ(
            linesWith(
                QStringLiteral("insert.web_anchor reason=%1 result=refused").arg(QLatin1String(c.reason))),
            1);
        // The page is told to drop the tag whatever the reason.
        const auto release = nextOfType(*peer, QStringLiteral("release"));
        ASSERT_TRUE(release);
        EXPECT_EQ(release->value(u"token"), query->value(u"token"));
        if (QLatin1String(c.reason) == QLatin1String("no_script"))
            EXPECT_EQ(notices.front().detail,
                      QStringLiteral("Damit Chrome im Hintergrund bleibt, laden Sie die Seite neu."));
        else
            EXPECT_FALSE(notices.front().detail);
    }
}

// The browser process ends: the bridge forgets its connections at once, whatever its companion
// still does, while another browser's connection stays.
TEST_F(WebAnchorTest, AnEndedBrowsersConnectionsAreDropped) {
    startBridge();
    auto peer = readyPeer();
    ASSERT_EQ(bridge->connections().size(), 1u);
    desktop->addApplication(5151, QStringLiteral("com.apple.TextEdit"));
    desktop->terminate(5151);
    settle();
    EXPECT_EQ(bridge->connections().size(), 1u);
    desktop->terminate(kChromePid);
    EXPECT_TRUE(scheduler().pumpUntil([&] { return bridge->connections().empty(); }));
}

TEST_F(WebAnchorTest, SeveralExtensionsAndAnUnverifiedPeer) {
    // The third connection is refused by the peer check: it never becomes a candidate.
    struct FirstTwoChecks final : SameUserPeerChecks {
        std::optional<std::pair<std::int32_t, std::int32_t>> verifyChromePeer(int fd) const override {
            if (++accepted > 2)
                return std::nullopt;
            return SameUserPeerChecks::verifyChromePeer(fd);
        }
        mutable int accepted = 0;
    };
    startBridge(std::make_shared<FirstTwoChecks>());
    auto first = readyPeer();
    auto second = readyPeer();
    BridgeTestPeer intruder(support + QStringLiteral("/agent/browser.sock"));
    ASSERT_TRUE(intruder.waitClosed());
    ASSERT_EQ(bridge->connections().size(), 2u);

    // Both pages claim the field: ambiguous, and both tags are released.
    test::anchoring(*controller).toggleFieldAnchor();
    auto q1 = nextOfType(*first, QStringLiteral("tag_query"));
    auto q2 = nextOfType(*second, QStringLiteral("tag_query"));
    ASSERT_TRUE(q1 && q2);
    first->send(okReply(*q1));
    second->send(okReply(*q2));
    ASSERT_TRUE(waitAttemptDone());
    EXPECT_FALSE(test::anchoring(*controller).fieldAnchor()->web);
    EXPECT_EQ(linesWith(QStringLiteral("detail=ok,ok error= fields= reason=ambiguous")), 1);
    const auto r1 = nextOfType(*first, QStringLiteral("release"));
    const auto r2 = nextOfType(*second, QStringLiteral("release"));
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(r1->value(u"tabId"), 7); // the page's valid address rides along
    EXPECT_EQ(r1->value(u"documentId"), QStringLiteral("DOC"));

    // One page answers, the other stays silent: a silent page could hold the field as well.
    test::anchoring(*controller).releaseFieldAnchor(AnchorReleaseReason::signedOut, false);
    test::anchoring(*controller).toggleFieldAnchor();
    q1 = nextOfType(*first, QStringLiteral("tag_query"));
    q2 = nextOfType(*second, QStringLiteral("tag_query"));
    ASSERT_TRUE(q1 && q2);
    first->send(okReply(*q1));
    // A notice behind the reply on the same connection: once it is through, so is the reply.
    const int seen = events;
    first->send(QJsonObject{{QStringLiteral("event"), QStringLiteral("anchor_lost")},
                            {QStringLiteral("token"), QStringLiteral("NONE")}});
    ASSERT_TRUE(scheduler().pumpUntil([&] { return events > seen; }));
    settle();
    scheduler().advance(std::chrono::milliseconds(2100));
    ASSERT_TRUE(waitAttemptDone());
    EXPECT_EQ(linesWith(QStringLiteral("detail=no_reply,ok error= fields= reason=incomplete")), 1);
    // The silent page's release carries only the token: it gave no address.
    const auto silentRelease = nextOfType(*second, QStringLiteral("release"));
    ASSERT_TRUE(silentRelease);
    EXPECT_FALSE(silentRelease->contains(u"tabId"));
    EXPECT_TRUE(intruder.drain().empty());
}

TEST_F(WebAnchorTest, ReleasesAndTheDeferredReleaseAfterTheLastDelivery) {
    startBridge();
    auto peer = readyPeer();
    anchorWithReply(*peer, [this](const QJsonObject& q) { return std::optional(okReply(q)); });
    const auto anchored = test::anchoring(*controller).fieldAnchor();
    const auto web = *anchored->web;

    // A live delivery still writes to the field: the release waits for it, and is queued once.
    anchoringState(*controller).webDeliveryTargets[7] = web;
    const auto writing = DirectDictationCoordinator::create(nullptr, nullptr, test::unavailablePeers);
    liveState(*controller).deliveringCoordinators[7] = writing;
    test::anchoring(*controller).toggleFieldAnchor(); // the anchored field again: released by the user
    EXPECT_FALSE(test::anchoring(*controller).fieldAnchor());
    EXPECT_EQ(notices.back().title, QStringLiteral("Verankerung gelöst"));
    test::anchoring(*controller).commitFieldAnchor(anchored, false);
    test::anchoring(*controller).releaseFieldAnchor(AnchorReleaseReason::user, false);
    EXPECT_EQ(anchoringState(*controller).deferredWebReleases.size(), 1u);
    settle();
    for (const auto& m : peer->drain())
        EXPECT_NE(m.value(u"type").toString(), QStringLiteral("release"));

    // The delivery ends: now the page drops the tag.
    test::anchoring(*controller).webDeliveryEnded(7);
    EXPECT_TRUE(anchoringState(*controller).deferredWebReleases.empty());
    EXPECT_TRUE(anchoringState(*controller).webDeliveryTargets.empty());
    const auto release = nextOfType(*peer, QStringLiteral("release"));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->value(u"token").toString(), web.token);
    EXPECT_EQ(release->value(u"deadline").toInteger() - release->value(u"sentAt").toInteger(), 1500);

    // The page reports the tab closed: the anchor goes, with that reason.
    anchorWithReply(*peer, [this](const QJsonObject& q) { return std::optional(okReply(q)); });
    const auto token = test::anchoring(*controller).fieldAnchor()->web->token;
    peer->send(QJsonObject{{QStringLiteral("event"), QStringLiteral("anchor_lost")},
                           {QStringLiteral("token"), QStringLiteral("OTHER")},
                           {QStringLiteral("reason"), QStringLiteral("tab_closed")}});
    peer->send(QJsonObject{{QStringLiteral("event"), QStringLiteral("anchor_lost")},
                           {QStringLiteral("token"), token},
                           {QStringLiteral("reason"), QStringLiteral("tab_closed")}});
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        settle();
        return !test::anchoring(*controller).fieldAnchor();
    }));
    EXPECT_EQ(linesWith(QStringLiteral("insert.web_anchor_lost browser=chrome reason=tab_closed")), 1);
    EXPECT_EQ(notices.back().detail, QStringLiteral("Das Feld ist nicht mehr verfügbar."));

    // The connection goes: so does a web anchor on it.
    anchorWithReply(*peer, [this](const QJsonObject& q) { return std::optional(okReply(q)); });
    ASSERT_TRUE(test::anchoring(*controller).fieldAnchor()->web);
    peer->close();
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        settle();
        return !test::anchoring(*controller).fieldAnchor();
    }));
    EXPECT_EQ(linesWith(QStringLiteral("insert.web_anchor_lost browser=chrome reason=connection_lost")), 1);
}

TEST_F(WebAnchorTest, AStepOntoASecureFieldIsRefused) {
    startBridge();
    auto peer = readyPeer();
    anchorWithReply(*peer, [this](const QJsonObject& q) { return std::optional(okReply(q)); });
    ASSERT_TRUE(test::anchoring(*controller).fieldAnchor()->web);
    QString oldToken = test::anchoring(*controller).fieldAnchor()->web->token;
    const auto password = desktop->addTextField(page, QString(), QStringLiteral("AXTextField"));
    desktop->set(password, QStringLiteral("AXSubrole"), QStringLiteral("AXSecureTextField"));

    const auto step = [&](bool secure) {
        test::anchoring(*controller).requestFieldStep(true);
        const auto next = nextOfType(*peer, QStringLiteral("next"));
        EXPECT_TRUE(next);
        if (!next)
            return QString();
        EXPECT_EQ(next->value(u"token").toString(),
                  test::anchoring(*controller).fieldAnchor() ? oldToken : QString());
        desktop->focus(secure ? password : field);
        peer->send(patched(okReply(*next), {{QStringLiteral("newToken"), next->value(u"newToken")}}));
        EXPECT_TRUE(waitAttemptDone());
        return next->value(u"newToken").toString();
    };
    const QString newToken = step(false);
    ASSERT_TRUE(test::anchoring(*controller).fieldAnchor() &&
                test::anchoring(*controller).fieldAnchor()->web);
    EXPECT_EQ(test::anchoring(*controller).fieldAnchor()->web->token, newToken);
    EXPECT_EQ(test::anchoring(*controller).fieldAnchor()->web->state, WebFieldAnchor::State::ready);
    EXPECT_EQ(linesWith(QStringLiteral("insert.web_next ms=0 reason=none result=ok")), 1);

    oldToken = newToken;
    step(true);
    EXPECT_FALSE(test::anchoring(*controller).fieldAnchor());
    EXPECT_EQ(linesWith(QStringLiteral("insert.web_next ms=0 reason=secure result=failed")), 1);
    // Both tokens are dropped at the page.
    const auto first = nextOfType(*peer, QStringLiteral("release"));
    const auto second = nextOfType(*peer, QStringLiteral("release"));
    ASSERT_TRUE(first && second);
}

TEST_F(WebAnchorTest, StepsRunOneAfterTheOtherAndStopAtTheLastField) {
    std::vector<TelemetryCounter> counted;
    fakes.telemetry.on.countTelemetry = [&](TelemetryCounter c) { counted.push_back(c); };
    startBridge();
    auto peer = readyPeer();
    anchorWithReply(*peer, [this](const QJsonObject& q) { return std::optional(okReply(q)); });
    const QString first = test::anchoring(*controller).fieldAnchor()->web->token;

    test::anchoring(*controller).requestFieldStep(true);
    test::anchoring(*controller).requestFieldStep(true);
    test::anchoring(*controller).requestFieldStep(true);
    const auto step1 = nextOfType(*peer, QStringLiteral("next"));
    ASSERT_TRUE(step1);
    EXPECT_EQ(step1->value(u"token").toString(), first);
    EXPECT_FALSE(step1->contains(u"previous"));
    settle();
    EXPECT_TRUE(peer->drain().empty()); // never two steps at once
    EXPECT_EQ(anchoringState(*controller).pendingAnchorSteps, 2);
    peer->send(patched(okReply(*step1), {{QStringLiteral("newToken"), step1->value(u"newToken")}}));

    const auto step2 = nextOfType(*peer, QStringLiteral("next"));
    ASSERT_TRUE(step2);
    EXPECT_EQ(step2->value(u"token"), step1->value(u"newToken"));
    peer->send(QJsonObject{{QStringLiteral("id"), step2->value(u"id")},
                           {QStringLiteral("token"), step2->value(u"token")},
                           {QStringLiteral("result"), QStringLiteral("at_last")}});
    ASSERT_TRUE(waitAttemptDone());
    // The last field: the anchor stays where it was and the rest of the batch is dropped.
    EXPECT_EQ(test::anchoring(*controller).fieldAnchor()->web->token, step1->value(u"newToken").toString());
    EXPECT_EQ(test::anchoring(*controller).fieldAnchor()->web->state, WebFieldAnchor::State::ready);
    EXPECT_EQ(anchoringState(*controller).pendingAnchorSteps, 0);
    EXPECT_EQ(counted, (std::vector<TelemetryCounter>{TelemetryCounter::fieldNavOk,
                                                      TelemetryCounter::fieldNavBoundary}));
    EXPECT_EQ(linesWith(QStringLiteral("insert.web_next ms=0 reason=none result=boundary")), 1);
    settle();
    for (const auto& m : peer->drain())
        EXPECT_NE(m.value(u"type").toString(), QStringLiteral("next"));
}

TEST_F(WebAnchorTest, FocusCommandOnAWebAnchor) {
    startBridge();
    auto peer = readyPeer();
    anchorWithReply(*peer, [this](const QJsonObject& q) { return std::optional(okReply(q)); });
    const QString token = test::anchoring(*controller).fieldAnchor()->web->token;

    const auto focusOnce = [&](bool clickMeanwhile) {
        test::anchoring(*controller).focusFieldAnchorCommand();
        EXPECT_EQ(test::anchoring(*controller).fieldAnchor()->web->state, WebFieldAnchor::State::switching);
        const auto focus = nextOfType(*peer, QStringLiteral("focus"));
        EXPECT_TRUE(focus);
        if (!focus)
            return;
        EXPECT_EQ(focus->value(u"token").toString(), token);
        if (clickMeanwhile)
            desktop->click();
        peer->send(okReply(*focus));
        EXPECT_TRUE(waitAttemptDone());
    };
    focusOnce(false);
    ASSERT_TRUE(test::anchoring(*controller).fieldAnchor());
    EXPECT_EQ(test::anchoring(*controller).fieldAnchor()->web->token, token);
    EXPECT_EQ(linesWith(QStringLiteral("insert.web_anchor reason=none result=focused")), 1);

    // The user clicked before the page answered: the anchor stays, and the user is told.
    notices.clear();
    focusOnce(true);
    ASSERT_TRUE(test::anchoring(*controller).fieldAnchor());
    EXPECT_EQ(test::anchoring(*controller).fieldAnchor()->web->state, WebFieldAnchor::State::ready);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices.front().title, QStringLiteral("Verankertes Feld nicht erreichbar"));
    EXPECT_EQ(linesWith(QStringLiteral("insert.web_anchor reason=focus_mapping result=refused")), 1);
}

TEST_F(WebAnchorWithChrome, ChromeExtensionState) {
    startBridge();
    test::anchoring(*controller).refreshChromeExtensionState();
    EXPECT_EQ(test::anchoring(*controller).chromeExtensionState(),
              FieldAnchoring::ChromeExtensionState::disconnected);

    // An extension speaking another protocol never becomes ready.
    BridgeTestPeer old(support + QStringLiteral("/agent/browser.sock"));
    ASSERT_TRUE(old.next() && old.next()); // hello and app state
    old.send(QJsonObject{{QStringLiteral("event"), QStringLiteral("hello")},
                         {QStringLiteral("protocol"), 2},
                         {QStringLiteral("extensionVersion"), QStringLiteral("0.9")}});
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        settle();
        return test::anchoring(*controller).chromeExtensionState() ==
               FieldAnchoring::ChromeExtensionState::outdated;
    }));
    auto current = readyPeer();
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        settle();
        return test::anchoring(*controller).chromeExtensionState() ==
               FieldAnchoring::ChromeExtensionState::connected;
    }));
    test::anchoring(*controller).setBridgeRunning(false);
    test::anchoring(*controller).refreshChromeExtensionState();
    EXPECT_FALSE(test::anchoring(*controller).chromeExtensionState());
}

} // namespace zv::test
