// The agent-mode settings page's model: the integrations' texts and last messages, the options
// over the settings store, and the removal behind its confirmation, on a real loop manager.

#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "foundation/UserDefaults.h"
#include "models/AgentSettings.h"
#include "models/RelativeTime.h"
#include "platform/filewatch/sim/SimFileWatcher.h"
#include "stores/ConfirmCenter.h"
#include "stores/SettingsStore.h"
#include "support/AgentLoopFakes.h"
#include "support/AgentLoopState.h"
#include "support/ManualScheduler.h"
#include "support/TestEnvironment.h"
#include "views/settings/AgentModusPageModel.h"

#include <gtest/gtest.h>

namespace zv::test {

namespace detail_AgentModusPageTest {

QVariantMap row(const AgentModusPageModel& model, int index) {
    return model.integrations().at(index).toMap();
}

double nowSeconds() {
    return std::chrono::duration<double>(scheduler().wallNow().time_since_epoch()).count();
}

} // namespace detail_AgentModusPageTest

using namespace detail_AgentModusPageTest;

class AgentModusPageTest : public ::testing::Test {
protected:
    QString dir = makeShortSocketDir();
    UserDefaults defaults{makeTempDir() + QStringLiteral("/d.plist")};
    SettingsStore settings{defaults};
    ConfirmCenter confirm;
    test::TelemetrieSammler telemetrie;
    test::AgentDiktatWeiche diktatWeiche;
    test::AgentPanelWeiche panelWeiche;
    sim::SimFileWatcher fileWatcher;
    std::unique_ptr<AgentLoopManager> loop;
    std::unique_ptr<AgentModusPageModel> model;

    void SetUp() override {
        AgentLoopManager::Config config;
        config.store = std::make_unique<AgentInboxStore>(AgentInboxPersistence{dir},
                                                         AgentCapabilityMatrix::claudeCode(), &defaults);
        AgentIntegrations::Config integrations;
        integrations.home = makeTempDir(QStringLiteral("home"));
        integrations.verzeichnis = dir;
        config.integrations = std::make_unique<AgentIntegrations>(std::move(integrations), telemetrie);
        config.home = makeTempDir(QStringLiteral("home"));
        config.defaults = &defaults;
        loop = std::make_unique<AgentLoopManager>(std::move(config), telemetrie, diktatWeiche, panelWeiche,
                                                  fileWatcher);
        model = std::make_unique<AgentModusPageModel>(settings, defaults, confirm, loop.get(), nullptr);
    }
    void TearDown() override {
        model.reset();
        loop.reset();
        scheduler().settle();
    }
};

TEST(AgentIntegrationTexts, StatusAndLastMessage) {
    using S = AgentIntegrationStatus;
    EXPECT_EQ(agentIntegrationStatusText(S::nichtInstalliert()), QStringLiteral("Nicht eingerichtet"));
    EXPECT_EQ(agentIntegrationStatusText(S::installiert()), QStringLiteral("Aktiv"));
    EXPECT_EQ(agentIntegrationStatusText(S::deaktiviert()), QStringLiteral("Eingerichtet, aber deaktiviert"));
    EXPECT_EQ(agentIntegrationStatusText(S::fehler(QStringLiteral("Codex fehlt."))),
              QStringLiteral("Codex fehlt."));
    EXPECT_EQ(agentIntegrationStatusText(S::fehler(QString())), QString());
    EXPECT_EQ(codexIntegrationStatusText(S::installiert(), false),
              QStringLiteral("Aktiv – Fragen aus Sessions kommen derzeit nicht an"));
    EXPECT_EQ(codexIntegrationStatusText(S::installiert(), true), QStringLiteral("Aktiv"));
    EXPECT_EQ(codexIntegrationStatusText(S::deaktiviert(), false),
              QStringLiteral("Eingerichtet, aber deaktiviert"));

    const QString none = QStringLiteral("Noch keine Meldung – laufende Sessions einmal neu starten");
    EXPECT_EQ(agentLastMessageText(0, 1000, QStringLiteral("de")), none);
    EXPECT_EQ(agentLastMessageText(-5, 1000, QStringLiteral("de")), none);
    EXPECT_EQ(agentLastMessageText(700, 1000, QStringLiteral("de")),
              QStringLiteral("Letzte Meldung vor 5 Minuten"));
    EXPECT_EQ(relativeTimeText(2 * 3600 + 10, QStringLiteral("en")), QStringLiteral("2 hours ago"));
}

TEST_F(AgentModusPageTest, RowsFollowTheInstallersAndRedrawTheLastMessageEvery30Seconds) {
    EXPECT_EQ(row(*model, 0).value(QStringLiteral("status")).toString(),
              QStringLiteral("Nicht eingerichtet"));
    int changes = 0;
    QObject::connect(model.get(), &AgentModusPageModel::changed, [&] { ++changes; });
    loop->integrations().codex().setStatus(AgentIntegrationStatus::installiert());
    EXPECT_GT(changes, 0);
    EXPECT_EQ(row(*model, 1).value(QStringLiteral("title")).toString(), QStringLiteral("Integration Codex"));
    EXPECT_EQ(row(*model, 1).value(QStringLiteral("status")).toString(),
              QStringLiteral("Aktiv – Fragen aus Sessions kommen derzeit nicht an"));
    EXPECT_EQ(row(*model, 1).value(QStringLiteral("lastMessage")).toString(),
              QStringLiteral("Noch keine Meldung – laufende Sessions einmal neu starten"));
    EXPECT_EQ(row(*model, 0).value(QStringLiteral("lastMessage")).toString(), QString())
        << "only when installed";

    model->shown();
    defaults.setDouble(QStringLiteral("agent.letzteMeldung.codex"), nowSeconds() - 90);
    changes = 0;
    scheduler().advance(std::chrono::seconds(AgentModusPageModel::kRefreshSeconds));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(row(*model, 1).value(QStringLiteral("lastMessage")).toString(),
              QStringLiteral("Letzte Meldung vor 2 Minuten"));
    model->hidden();
    changes = 0;
    scheduler().advance(std::chrono::seconds(AgentModusPageModel::kRefreshSeconds));
    EXPECT_EQ(changes, 0);
}

// Switched on where none of the three tools is installed: each row says the tool was not found,
// and the page says that nothing is received and why; switched off, that note goes.
TEST_F(AgentModusPageTest, SwitchingOnWithoutAnyToolSaysWhatWasFoundAndThatNothingIsReceived) {
    loop->inBetriebNehmen();
    model->setAktiv(true);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return !model->empfaengerFehler().isEmpty();
    }));
    EXPECT_EQ(test::stateOf(loop->receiver()).server, nullptr);
    EXPECT_EQ(model->empfaengerFehler(),
              QStringLiteral("Kein Empfang für Agent-Meldungen: Claude Code, Codex und Grok Build sind nicht "
                             "eingerichtet. Richte eines davon ein und schalte den Agent-Modus erneut ein."));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(row(*model, i)
                        .value(QStringLiteral("status"))
                        .toString()
                        .contains(QStringLiteral("nicht gefunden")))
            << row(*model, i).value(QStringLiteral("status")).toString().toStdString();

    model->setAktiv(false);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return model->empfaengerFehler().isEmpty();
    }));
}

TEST_F(AgentModusPageTest, OptionsStartAtTheirDefaultsAndWriteTheStore) {
    EXPECT_EQ(model->vorleseUmfang(), QStringLiteral("kurz"));
    EXPECT_EQ(model->hoerWartezeit(), QStringLiteral("normal"));
    EXPECT_EQ(model->hoerPause(), QStringLiteral("normal"));
    EXPECT_EQ(model->bedenkzeit(), QStringLiteral("normal"));
    EXPECT_EQ(model->stimme(), toRaw(AgentStimme::weiblich1));
    EXPECT_TRUE(model->flag(QStringLiteral("agentAutoPause")));
    EXPECT_FALSE(model->flag(QStringLiteral("agentFreisprechen")));

    model->setHoerPause(QStringLiteral("lang"));
    EXPECT_EQ(defaults.value(QStringLiteral("settings.agentHoerPause")), QVariant(QStringLiteral("lang")));
    model->setFlag(QStringLiteral("agentAutoPause"), false);
    EXPECT_EQ(defaults.value(QStringLiteral("agent.autoPause")), QVariant(false));
    model->setFlag(QStringLiteral("agentModusAktiv"), true); // not one of the plain switches
    EXPECT_FALSE(settings.agentModusAktiv());
    model->setBedenkzeit(QStringLiteral("ewig"));
    EXPECT_EQ(model->bedenkzeit(), QStringLiteral("normal"));

    const QVariantList voices = AgentModusPageModel::stimmeRows();
    ASSERT_EQ(voices.size(), 3);
    EXPECT_EQ(voices.at(2).toMap().value(QStringLiteral("hinweis")).toString(),
              QStringLiteral("Weitere Stimmen folgen"));
    EXPECT_EQ(
        AgentModusPageModel::hoerWartezeitRows().at(1).toMap().value(QStringLiteral("label")).toString(),
        QStringLiteral("Normal (10 s)"));
}

TEST_F(AgentModusPageTest, RemovalAsksFirstAndThenSwitchesOffAndUnregisters) {
    settings.setAgentModusAktiv(true);
    scheduler().settle();
    defaults.setDouble(QStringLiteral("agent.letzteMeldung.grok"), 12345);

    model->requestRemoval();
    ASSERT_TRUE(confirm.request());
    EXPECT_EQ(confirm.request()->title, QStringLiteral("Integration entfernen?"));
    EXPECT_EQ(confirm.request()->cancelLabel, QStringLiteral("Abbrechen"));
    ASSERT_EQ(confirm.request()->actions.size(), 1u);
    EXPECT_EQ(confirm.request()->actions.front().role, ConfirmRequest::Action::Role::destructive);
    confirm.dismiss(confirm.request()->id);
    scheduler().settle();
    EXPECT_TRUE(settings.agentModusAktiv()) << "cancelling changes nothing";
    EXPECT_TRUE(defaults.contains(QStringLiteral("agent.letzteMeldung.grok")));

    model->requestRemoval();
    confirm.answer(confirm.request()->id, confirm.request()->actions.front().id);
    EXPECT_FALSE(model->aktiv()) << "the switch is off at once";
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        scheduler().settle();
        return !test::stateOf(*loop).entfernenLaeuft &&
               !defaults.contains(QStringLiteral("agent.letzteMeldung.grok"));
    }));
    EXPECT_EQ(row(*model, 2).value(QStringLiteral("status")).toString(),
              QStringLiteral("Nicht eingerichtet"));
}

} // namespace zv::test
