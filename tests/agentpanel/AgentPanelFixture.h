#pragma once
// The agent panel's view model on a real inbox store and loop manager, with settings read from
// and written to the user defaults (no settings store).

#include "agent/AgentIntegrations.h"
#include "agent/AgentLoopManager.h"
#include "components/Env.h"
#include "foundation/UserDefaults.h"
#include "platform/filewatch/sim/SimFileWatcher.h"
#include "support/AgentLoopFakes.h"
#include "support/AgentLoopState.h"
#include "support/TestEnvironment.h"
#include "views/agentpanel/AgentPanelViewModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

namespace detail_AgentPanelFixture {
inline AgentInboxItem element(AgentEventKind kind, QStringView session,
                              std::optional<AgentRequestState> state = std::nullopt) {
    AgentInboxItem item;
    item.id = QUuid::createUuid();
    item.eventKind = kind;
    item.sessionId = session.toString();
    item.adapter = QStringLiteral("claude_code");
    item.cwd = QStringLiteral("/home/jana/projekt");
    item.observedAt = scheduler().clock().wall();
    item.essence = QStringLiteral("Soll ich die Tests laufen lassen?");
    if (state)
        item.requestState = state;
    else if (kind == AgentEventKind::question || kind == AgentEventKind::permission)
        item.requestState = AgentRequestState::open;
    return item;
}
} // namespace detail_AgentPanelFixture

class AgentPanelFixture : public ::testing::Test {
protected:
    AgentPanelFixture() {
        AgentLoopManager::Config config;
        config.store = std::make_unique<AgentInboxStore>(std::nullopt, AgentCapabilityMatrix::claudeCode());
        AgentIntegrations::Config integrations;
        integrations.home = home;
        config.integrations = std::make_unique<AgentIntegrations>(std::move(integrations), telemetrie);
        config.home = home;
        config.defaults = &defaults;
        manager = std::make_unique<AgentLoopManager>(std::move(config), telemetrie, diktatWeiche, panelWeiche,
                                                     fileWatcher);
        AgentPanelViewModel::Umgebung u;
        u.manager = manager.get();
        u.defaults = &defaults;
        view = std::make_unique<AgentPanelViewModel>(std::move(u));
    }
    ~AgentPanelFixture() override {
        view.reset();
        manager.reset();
        scheduler().settle();
    }

    AgentInboxStore& store() { return manager->store(); }
    AgentInboxItem add(AgentEventKind kind, QStringView session,
                       std::optional<AgentRequestState> state = std::nullopt) {
        const AgentInboxItem item = detail_AgentPanelFixture::element(kind, session, state);
        store().einfuegenOderErsetzen(item);
        return item;
    }

    QString home = makeTempDir(QStringLiteral("home"));
    UserDefaults defaults{makeTempDir(QStringLiteral("defaults")) + QStringLiteral("/defaults")};
    test::TelemetrieSammler telemetrie;
    test::AgentDiktatWeiche diktatWeiche;
    test::AgentPanelWeiche panelWeiche;
    sim::SimFileWatcher fileWatcher;
    std::unique_ptr<AgentLoopManager> manager;
    std::unique_ptr<AgentPanelViewModel> view;
};

} // namespace zv::test
