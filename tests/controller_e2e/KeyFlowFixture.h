#pragma once
// A dictation from the key press on: the real key monitor on a scripted keyboard reaches the
// controller's admission, which starts the dictation over the real WebSocket of the development
// speech service; the clean-up goes over real HTTP, the history into a real history.sqlite.

#include "../controller_flow/FlowFixture.h"
#include "support/ControllerState.h"

#include "hotkeys/GlobalHotkeyMonitor.h"
#include "platform/eventtap/sim/SimEventTap.h"
#include "platform/microphone/sim/SimMicrophonePermission.h"
#include "support/HotkeyPeerFakes.h"
#include "support/SessionProbe.h"
#include "support/TapKeys.h"

namespace zv::test {

class KeyFlowFixture : public FlowFixture {
protected:
    static constexpr std::uint16_t kKeyD = 2;
    static constexpr std::uint64_t kCommand = 0x100000;

    void SetUp() override {
        FlowFixture::SetUp();
        // Recordings go where the history finds their dictation, tagged with the user.
        recordings.captureFile = [h = history.get()](std::optional<std::int64_t> user) {
            return h->audioStore().makeCaptureURL(user);
        };

        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::pressed,
                         [this](std::int64_t token) { test::admission(*c).handleHoldKeyPress(token); });
        QObject::connect(monitor.get(), &GlobalHotkeyMonitor::released,
                         [this] { c->handleHoldKeyRelease(true); });
        monitor->setShortcuts(DictationShortcut{kKeyD, kCommand, false, QStringLiteral("k")}, std::nullopt,
                              TriggerMode::hold);
        ASSERT_TRUE(monitor->install());
        scheduler().settle();
    }
    // The dictation key, as the application wires it.
    void addCollaborators(PipelineCollaboratorSet::Given& given) override {
        userDefaults.set(QStringLiteral("hasCompletedOnboarding"), true);
        fakes.audio.on.resolveClamshell = [](const std::optional<QString>&, std::optional<bool>) {
            return ClamshellAnswer{ClamshellResolution::notApplicable, QString(), QString()};
        };
        GlobalHotkeyMonitor::Config config;
        config.tap = tap;
        monitor = GlobalHotkeyMonitor::create(config, hotkeyPeer);
        given.defaults = &userDefaults;
        given.microphonePermission = micPermission;
        given.hotkey = monitor;
    }
    void TearDown() override {
        monitor->uninstall();
        FlowFixture::TearDown();
    }

    void key(bool down) { tapKey(*tap, kKeyD, kCommand, down); }
    // The stream of the dictation that runs (or ran) last.
    dev::StreamConnection latest() {
        const auto all = service().streamConnections();
        return all.empty() ? dev::StreamConnection{} : all.back();
    }
    // Press, speak for `speech` until the service has `messages` audio frames, release: returns
    // once the stop's finalize is on the wire.
    void dictateByKey(Duration speech, int messages = 10) {
        key(true);
        ASSERT_TRUE(test::admissionState(c).keyboardToken) << "the press started the dictation";
        for (int i = 0; i < 300 && session->phase() == DictationSession::Phase::connecting; ++i)
            advance(std::chrono::milliseconds(10));
        ASSERT_EQ(session->phase(), DictationSession::Phase::recording);
        ASSERT_TRUE(pump([&] {
            return test::SessionProbe::attemptStage(*session) >= TelemetryEvent::DictationStage::wsReady;
        }));
        advance(speech);
        ASSERT_TRUE(pump([&] { return latest().audioMessages >= messages; }));
        key(false);
        for (int i = 0; i < 60 && !latest().finalized; ++i) {
            advance(std::chrono::milliseconds(50));
            scheduler().pumpUntil([&] { return latest().finalized; }, std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(latest().finalized);
    }
    // Real I/O runs between small steps of virtual time until `done`.
    void drive(const std::function<bool()>& done) {
        for (int step = 0; step < 400 && !done(); ++step) {
            scheduler().pumpUntil(done, std::chrono::milliseconds(20));
            if (!done())
                advance(std::chrono::milliseconds(250));
        }
        EXPECT_TRUE(done());
    }
    std::optional<DictationRecord> historyRow(const QString& text) {
        std::optional<DictationRecord> found;
        pump([&] {
            scheduler().settle();
            for (const auto& row : history->recent())
                if (row->displayText() == text)
                    found = row->record();
            return found.has_value();
        });
        return found;
    }

    std::shared_ptr<sim::SimEventTap> tap = std::make_shared<sim::SimEventTap>();
    test::FakeHotkeyPeer hotkeyPeer;
    std::shared_ptr<GlobalHotkeyMonitor> monitor;
    std::shared_ptr<sim::SimMicrophonePermission> micPermission =
        std::make_shared<sim::SimMicrophonePermission>();
};

} // namespace zv::test
