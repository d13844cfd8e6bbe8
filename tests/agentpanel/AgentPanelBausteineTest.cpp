// The panel's small pieces with behaviour of their own: the scroll detector of the card list and
// the hover rule of its buttons.

#include "support/TestEnvironment.h"
#include "views/agentpanel/AgentKnopfHover.h"
#include "views/agentpanel/AgentScrollMelder.h"

#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

using namespace std::chrono_literals;

namespace detail_AgentPanelBausteineTest {
// A real Flickable with room to scroll, moved through its contentY as the user's wheel would.
class Liste {
public:
    Liste() {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nFlickable { width: 100; height: 100; contentHeight: 5000 }\n",
                          QUrl(QStringLiteral("qrc:/test/Liste.qml")));
        objekt.reset(component.create());
    }
    void setContentY(double y) { objekt->setProperty("contentY", y); }
    QObject* get() const { return objekt.get(); }

private:
    QQmlEngine engine;
    std::unique_ptr<QObject> objekt;
};

QList<bool> meldungen(const QSignalSpy& spy) {
    QList<bool> out;
    for (const QList<QVariant>& args : spy)
        out.append(args.at(0).toBool());
    return out;
}
} // namespace detail_AgentPanelBausteineTest

using detail_AgentPanelBausteineTest::Liste;
using detail_AgentPanelBausteineTest::meldungen;

TEST(AgentScrollMelder, AContinuousScrollReportsStartOnceAndRestAFifthOfASecondAfterTheLastMove) {
    Liste liste;
    AgentScrollMelder melder;
    QSignalSpy spy(&melder, &AgentScrollMelder::scrolltGemeldet);
    melder.setFlickable(liste.get());
    scheduler().settle();
    EXPECT_TRUE(spy.isEmpty());

    // Two seconds of movement, a step every 50 ms.
    for (int i = 1; i <= 40; ++i) {
        liste.setContentY(i * 10);
        scheduler().advance(50ms);
    }
    EXPECT_EQ(meldungen(spy), QList<bool>{true});
    scheduler().advance(149ms);
    EXPECT_EQ(meldungen(spy), QList<bool>{true});
    scheduler().advance(1ms);
    EXPECT_EQ(meldungen(spy), (QList<bool>{true, false}));
}

TEST(AgentScrollMelder, ManyMovesBeforeTheQueuedReportRunsGiveOneReport) {
    Liste liste;
    AgentScrollMelder melder;
    QSignalSpy spy(&melder, &AgentScrollMelder::scrolltGemeldet);
    melder.setFlickable(liste.get());
    scheduler().settle();
    for (int i = 1; i <= 25; ++i)
        liste.setContentY(i);
    // A size change without movement reports nothing.
    liste.setContentY(25);
    scheduler().settle();
    EXPECT_EQ(meldungen(spy), QList<bool>{true});
}

TEST(AgentScrollMelder, ANewListReportsTheRestOnceAndLeavingTheWindowReportsNothing) {
    Liste erste;
    Liste zweite;
    AgentScrollMelder melder;
    QSignalSpy spy(&melder, &AgentScrollMelder::scrolltGemeldet);
    melder.setFlickable(erste.get());
    scheduler().settle();
    erste.setContentY(40);
    scheduler().settle();
    ASSERT_EQ(meldungen(spy), QList<bool>{true});

    melder.setFlickable(zweite.get());
    scheduler().settle();
    EXPECT_EQ(meldungen(spy), (QList<bool>{true, false}));
    // The old list no longer counts.
    erste.setContentY(80);
    scheduler().advance(1s);
    EXPECT_EQ(spy.size(), 2);

    zweite.setContentY(10);
    scheduler().settle();
    EXPECT_EQ(spy.size(), 3);
    melder.setImFenster(false);
    scheduler().advance(1s);
    EXPECT_EQ(spy.size(), 3);
    EXPECT_FALSE(melder.verbunden());
}

TEST(AgentKnopfHover, ScrollingClearsHoverUntilThePointerEntersAgain) {
    struct Schritt {
        const char* was;
        std::optional<bool> drinnen;
        std::optional<bool> pause;
        bool hover;
    };
    const Schritt schritte[] = {
        {"enters", true, {}, true},
        {"list starts scrolling", {}, true, false},
        {"list stops, pointer still there", {}, false, false},
        {"leaves", false, {}, false},
        {"enters again", true, {}, true},
        {"scrolling, leaves", false, true, false},
        {"enters while scrolling", true, {}, false},
    };
    AgentKnopfHover latch;
    for (const Schritt& s : schritte) {
        SCOPED_TRACE(s.was);
        if (s.pause)
            latch.setPause(*s.pause);
        if (s.drinnen)
            latch.setDrinnen(*s.drinnen);
        EXPECT_EQ(latch.hover(), s.hover);
    }
}

} // namespace zv::test
