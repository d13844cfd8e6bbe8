#include "agent/AgentRundenStille.h"
#include "support/StateOf.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace zv {

namespace detail_AgentRundenStilleTest {

using namespace std::chrono_literals;

// The keeper's world: five signals, and the blocker's calls counted.
struct Welt {
    bool schalter = true;
    bool verfuegbar = true;
    bool spricht = true;
    bool runde = true;
    bool mikrofon = false;
    int halten = 0;
    int frei = 0;
    int sofortFrei = 0;
    bool halteGelingt = true;
    struct Peers final : AgentRundenStilleWaechter::Anschluesse {
        Welt& w;
        explicit Peers(Welt& welt) : w(welt) {}
        bool schalterAn() override { return w.schalter; }
        bool verfuegbar() override { return w.verfuegbar; }
        bool spricht() override { return w.spricht; }
        bool rundeOffen() override { return w.runde; }
        bool mikrofonOffen() override { return w.mikrofon; }
        void halte(std::function<void(bool)> fertig) override {
            ++w.halten;
            fertig(w.halteGelingt);
        }
        void gibFrei() override { ++w.frei; }
        void gibFreiSofort() override { ++w.sofortFrei; }
    } peers{*this};
    AgentRundenStilleWaechter waechter{peers, test::scheduler().clock()};
    bool haelt() const { return test::stateOf(waechter).entscheidung.haelt; }
};

} // namespace detail_AgentRundenStilleTest

using namespace std::chrono_literals;
using detail_AgentRundenStilleTest::Welt;

TEST(AgentRundenStille, DecisionTable) {
    using E = AgentRundenStille::Entscheidung;
    using S = AgentRundenStille::Signale;
    struct Case {
        const char* name;
        S signale;
        Duration ausgabeBeginn; // the last output began this long ago
        E erwartet;
    };
    const Case cases[] = {
        {"microphone open keeps the hold even with the switch off",
         {false, true, false, false, true},
         0s,
         E::halten},
        {"switch off releases", {false, true, true, true, false}, 0s, E::freigeben},
        {"speaking keeps", {true, true, true, true, false}, 239s, E::halten},
        {"one output of 240 s releases", {true, true, true, true, false}, 240s, E::freigeben},
        {"silence with the round open keeps at first", {true, true, false, true, false}, 0s, E::halten},
        {"availability takes no part", {true, false, true, true, false}, 0s, E::halten},
    };
    for (const auto& c : cases) {
        AgentRundenStille s;
        s.haelt = true;
        const Duration jetzt = 1000s;
        s.letzterAusgabeBeginn = jetzt - c.ausgabeBeginn;
        EXPECT_EQ(s.entscheiden(c.signale, jetzt), c.erwartet) << c.name;
        EXPECT_EQ(s.haelt, c.erwartet == E::halten) << c.name;
    }
    // Not holding: nothing to do.
    AgentRundenStille leer;
    EXPECT_EQ(leer.entscheiden({false, false, false, false, false}, 5s), E::halten);
    EXPECT_FALSE(leer.haelt);
}

TEST(AgentRundenStille, ReleasesAfterTheRoundWentQuiet) {
    // Open round, nothing spoken: 20 s; speech in between starts the count again.
    Welt w;
    w.waechter.starten();
    ASSERT_EQ(w.halten, 1);
    ASSERT_TRUE(w.haelt());
    w.spricht = false;
    test::scheduler().advance(15s);
    w.spricht = true;
    test::scheduler().advance(1s);
    w.spricht = false;
    test::scheduler().advance(19s);
    EXPECT_TRUE(w.haelt());
    EXPECT_EQ(w.frei, 0);
    test::scheduler().advance(1500ms);
    EXPECT_FALSE(w.haelt());
    EXPECT_EQ(w.frei, 1);
    EXPECT_FALSE(test::stateOf(w.waechter).zeitgeber.has_value());

    // The round closed: 2 s.
    w.spricht = true;
    w.waechter.starten();
    EXPECT_EQ(w.halten, 2);
    w.spricht = false;
    w.runde = false;
    test::scheduler().advance(1750ms);
    EXPECT_TRUE(w.haelt());
    test::scheduler().advance(750ms);
    EXPECT_FALSE(w.haelt());
    EXPECT_EQ(w.frei, 2);
}

TEST(AgentRundenStille, SwitchMicrophoneAndLongOutputs) {
    Welt w;
    w.mikrofon = true;
    w.waechter.starten();
    EXPECT_EQ(w.halten, 0) << "nothing is held while a microphone is open";
    w.mikrofon = false;
    w.waechter.starten();
    ASSERT_TRUE(w.haelt());

    // A dictation opens the microphone: the switch going off does not release until it closes.
    w.mikrofon = true;
    w.schalter = false;
    test::scheduler().advance(10s);
    EXPECT_TRUE(w.haelt());
    w.mikrofon = false;
    test::scheduler().advance(250ms);
    EXPECT_FALSE(w.haelt());
    EXPECT_EQ(w.frei, 1);

    // One long output is released after 240 s; a new output start while holding only refreshes.
    w.schalter = true;
    w.waechter.starten();
    test::scheduler().advance(200s);
    w.waechter.starten();
    EXPECT_EQ(w.halten, 2);
    test::scheduler().advance(200s);
    EXPECT_TRUE(w.haelt());
    test::scheduler().advance(40s);
    EXPECT_FALSE(w.haelt());

    // Stopping releases at once.
    w.waechter.starten();
    w.waechter.stoppen();
    EXPECT_EQ(w.sofortFrei, 1);
    EXPECT_FALSE(w.haelt());
    EXPECT_FALSE(test::stateOf(w.waechter).zeitgeber.has_value());
}

TEST(AgentRundenStille, GivesUpAfterThreeFailedHoldsInARow) {
    Welt w;
    w.halteGelingt = false;
    w.waechter.starten();
    w.waechter.starten();
    EXPECT_FALSE(w.haelt());
    EXPECT_FALSE(test::stateOf(w.waechter).zeitgeber.has_value());
    w.halteGelingt = true;
    w.waechter.starten(); // a success resets the count
    w.waechter.stoppen();
    w.halteGelingt = false;
    for (int i = 0; i < 3; ++i)
        w.waechter.starten();
    EXPECT_EQ(w.halten, 6);
    EXPECT_TRUE(test::stateOf(w.waechter).aufgegeben);
    EXPECT_EQ(w.frei, 0) << "a failed hold is not released";
    w.halteGelingt = true;
    w.waechter.starten();
    EXPECT_EQ(w.halten, 6) << "later outputs no longer try";
}

} // namespace zv
