#pragma once
// A dictation session on real parts: the capture engine on simulated hardware (virtual time), a
// recording on the audio-file queue, and the speech stream over loopback to the development
// service. Capture moves with advance(); network I/O is brought to rest with pump().

#include "audio/CaptureEngine.h"
#include "audio/DictationRecorder.h"
#include "audio/DictationRecorderFiles.h"
#include "foundation/DispatchQueue.h"
#include "platform/audio/sim/SimAudioCapture.h"
#include "platform/audiofile/AudioFile.h"
#include "session/DictationSession.h"
#include "stream/StreamingClient.h"
#include "support/ManualScheduler.h"
#include "support/ServiceFixture.h"
#include "support/SessionFakes.h"
#include "support/SessionProbe.h"
#include "support/SilentCaptureDiagnostics.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>

namespace zv::test {

struct DiagLine {
    DiagCategory category;
    QString event;
    DiagFields fields;
};

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        sim = std::make_shared<sim::SimAudioCapture>();
        sim->addDevice(microphone);
        sim->setDefaultInput(microphone.id);
        engine = CaptureEngine::create(sim, test::silentCaptureDiagnostics());
        makeSession({});
    }

    // A new session on the same engine; `tweak` may change its dependencies first.
    void makeSession(const std::function<void(DictationSession::Dependencies&)>& tweak) {
        session.reset();
        DictationSession::Dependencies deps;
        deps.engine = engine;
        deps.streamUrl = *StreamingClient::streamUrl(QUrl(fixture.baseURL()));
        deps.recordingQueue = io;
        deps.audioFiles = files;
        deps.microphone = std::make_shared<test::FakeSessionMicrophone>();
        test::diagnosticsOf(deps).log = [this](DiagCategory c, const QString& e, const DiagFields& f) {
            std::lock_guard lock(mutex);
            lines.push_back({c, e, f});
        };
        test::diagnosticsOf(deps).record = [this](const TelemetryEvent& e,
                                                  const std::optional<TelemetryEnvelope>&) {
            std::lock_guard lock(mutex);
            if (const auto* end = std::get_if<TelemetryEvent::DictationEnd>(&e.payload))
                ends.push_back(*end);
        };
        test::diagnosticsOf(deps).count = [](TelemetryCounter) {};
        test::diagnosticsOf(deps).reportFirstDictation = [] {};
        test::diagnosticsOf(deps).envelope = [] { return TelemetryEnvelope{}; };
        if (tweak)
            tweak(deps);
        recordings.captureFile = [folder = folder](std::optional<std::int64_t> user) {
            return newCaptureURL(folder, QStringLiteral("zv-cap-"), user);
        };
        session = DictationSession::create(std::move(deps), test::unavailableSessionPeers(recordings));
        FakeSessionNotices& n = fakeOver<FakeSessionNotices>(*session);
        n.on.post = [this](const NotificationEvent& e) { notices.push_back(e); };
        fakeOver<FakeSessionResults>(*session);
        QObject::connect(session.get(), &DictationSession::finished, [this](const DictationResult& r) {
            if (r.kind == DictationResult::Kind::text)
                results.push_back(r.text);
        });
        auto account = std::make_shared<FakeSessionAccount>();
        account->on.authExpired = [this] { ++authExpired; };
        session->setAccount(account);
        fakeOver<FakeSessionRescue>(*session);
        fakeOver<FakeSessionLiveText>(*session);
    }

    // The session's peers, for a test's hooks.
    FakeSessionRescue& rescuePeer() {
        return static_cast<FakeSessionRescue&>(*test::SessionProbe::rescuePeer(*session));
    }
    FakeSessionLiveText& livePeer() {
        return static_cast<FakeSessionLiveText&>(*test::SessionProbe::liveTextPeer(*session));
    }

    void TearDown() override {
        if (session->phase() != DictationSession::Phase::idle)
            session->cancel(TelemetryEvent::AbortSource::quit, false);
        scheduler().settle();
        session.reset();
        engine->shutdown();
        scheduler().settle();
    }

    DictationSession::StartRequest request(DictationConfig config = {}) {
        DictationSession::StartRequest r;
        r.token = QStringLiteral("token-1");
        r.config = std::move(config);
        r.sourceDictationId = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
        return r;
    }

    // Starts and lets capture run until the engine reports that it started.
    void startRecording(DictationSession::StartRequest r) {
        session->start(std::move(r));
        for (int i = 0; i < 300 && session->phase() == DictationSession::Phase::connecting; ++i)
            scheduler().advance(std::chrono::milliseconds(10));
        ASSERT_EQ(session->phase(), DictationSession::Phase::recording);
    }
    // Starts, records and waits until the configuration is out.
    void startConnected(DictationConfig config = {}) {
        ASSERT_NO_FATAL_FAILURE(startRecording(request(std::move(config))));
        ASSERT_TRUE(pump([&] {
            return test::SessionProbe::attemptStage(*session) >= TelemetryEvent::DictationStage::wsReady;
        }));
    }

    bool pump(const std::function<bool()>& until) { return scheduler().pumpUntil(until); }
    void advance(Duration d) { scheduler().advance(d); }
    dev::DevService& service() { return fixture.service(); }
    dev::StreamConnection connection(std::size_t i) {
        auto all = service().streamConnections();
        return i < all.size() ? all[i] : dev::StreamConnection{};
    }
    void send(const QString& json, int conn = 0) { service().sendToStream(conn, dev::WsMessage::text(json)); }
    std::vector<DiagLine> linesOf(const QString& event) const {
        std::lock_guard lock(mutex);
        std::vector<DiagLine> out;
        for (const DiagLine& l : lines)
            if (l.event == event)
                out.push_back(l);
        return out;
    }
    std::vector<TelemetryEvent::DictationEnd> endRecords() const {
        std::lock_guard lock(mutex);
        return ends;
    }

    ServiceFixture fixture;
    sim::SimInputDevice microphone{.id = 11,
                                   .uid = QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"),
                                   .name = QStringLiteral("Eingebautes Mikrofon"),
                                   .transport = AudioTransport::builtIn,
                                   .inputChannels = 1,
                                   .sampleRate = 48000,
                                   .isBuiltIn = true};
    std::shared_ptr<sim::SimAudioCapture> sim;
    std::shared_ptr<CaptureEngine> engine;
    std::shared_ptr<DispatchQueue> io = DispatchQueue::create(QString::fromLatin1(kAudioIoQueueLabel));
    std::shared_ptr<AudioFiles> files = makeAudioFiles(PlatformChoice::Real);
    QString folder = makeTempDir(QStringLiteral("captures"));
    // Captures go to `folder` unless a test names them otherwise; outlives the session.
    FakeRecordingFiles recordings;
    std::shared_ptr<DictationSession> session;

    mutable std::mutex mutex;
    std::vector<DiagLine> lines;
    std::vector<TelemetryEvent::DictationEnd> ends;
    std::vector<NotificationEvent> notices;
    std::vector<QString> results;
    int authExpired = 0;
};

} // namespace zv::test
