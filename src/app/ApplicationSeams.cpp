#include "app/ApplicationSeams.h"
#include "controller/DictationController.h"
#include "networking/APIClient.h"

#include "audio/AudioInputDevices.h"
#include "audio/CaptureBlocker.h"
#include "audio/CaptureStartOrderPolicy.h"
#include "audio/OtherAudioControl.h"
#include "audio/Tones.h"
#include "devices/DictationDeviceController.h"
#include "devices/DictationMicMatcher.h"
#include "editing/EditCommandExecutor.h"
#include "editing/EditOverrideService.h"
#include "fields/AppActivation.h"
#include "fields/FieldTextAccessor.h"
#include "fields/FrontmostContext.h"
#include "fields/Interruption.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "models/Language.h"
#include "platform/audio/SoundServer.h"
#include "platform/audio/TonePlayer.h"
#include "platform/relaunch/Relauncher.h"
#include "shell/AppDelegate.h"
#include "shell/PrivacyPanes.h"
#include "stores/AppRouter.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace zv {

namespace detail_ApplicationSeams {

ClamshellAnswer clamshellAnswer(const AudioInputDevices::ClamshellResolution& resolution) {
    if (const auto* switched = std::get_if<AudioInputDevices::Switched>(&resolution))
        return ClamshellAnswer{ClamshellResolution::switched, switched->device.uid, switched->label};
    if (std::holds_alternative<AudioInputDevices::NoCandidate>(resolution))
        return ClamshellAnswer{ClamshellResolution::noCandidate, {}, {}};
    if (std::holds_alternative<AudioInputDevices::Ambiguous>(resolution))
        return ClamshellAnswer{ClamshellResolution::ambiguous, {}, {}};
    return ClamshellAnswer{};
}

DeviceMicMatch micMatch(const DictationMicMatcher::Match& match) {
    using MicMatch = TelemetryEvent::MicMatch;
    if (const auto* matched = std::get_if<DictationMicMatcher::Matched>(&match))
        return {MicMatch::matched, matched->device.uid};
    if (std::holds_alternative<DictationMicMatcher::Unmatched>(match))
        return {MicMatch::unmatched, std::nullopt};
    if (std::holds_alternative<DictationMicMatcher::Ambiguous>(match))
        return {MicMatch::ambiguous, std::nullopt};
    return {MicMatch::noMic, std::nullopt};
}

LiveCommandOutcome commandOutcome(const EditCommandExecutor::Outcome& outcome) {
    using Kind = LiveCommandOutcome::Kind;
    if (const auto* refused = std::get_if<EditCommandExecutor::Refused>(&outcome))
        return {Kind::refused, refused->title, refused->detail};
    if (const auto* unclear = std::get_if<EditCommandExecutor::FailedFieldUnclear>(&outcome))
        return {Kind::fieldUnclear, unclear->title, unclear->detail};
    return {};
}

// Loads the chosen tones and plays one of them from its start; true when it plays.
TonePlayer* playTone(DictationTones* tones, bool start) {
    if (!tones)
        return nullptr;
    tones->loadChosenSound();
    TonePlayer* player = start ? tones->startPlayer() : tones->endPlayer();
    if (!player)
        return nullptr;
    player->rewind();
    player->play();
    return player;
}

} // namespace detail_ApplicationSeams

// ---- front application ----

std::optional<RunningApplication> ApplicationFrontApp::frontmostOther() const {
    return services_.fields ? ::zv::frontmostOtherApplication(*services_.fields) : std::nullopt;
}

std::optional<QString> ApplicationFrontApp::contextKey(const QString& bundleID,
                                                       const std::optional<QString>& host) const {
    return services_.context ? services_.context->map().category(bundleID, host) : std::nullopt;
}

std::function<std::optional<QString>(const RunningApplication&)>
ApplicationFrontApp::contextCategoryReader() const {
    // The read runs on the bounded accessibility queue with its own copy of the table and no reader,
    // so a late answer finds nothing gone.
    if (!services_.context)
        return {};
    return [fx = services_.fields, map = std::make_shared<const AppContextMap>(services_.context->map())](
               const RunningApplication& app) {
        return FrontmostContextReader::contextCategory(*fx, *map, app);
    };
}

std::optional<QString> ApplicationFrontApp::pageHost(const RunningApplication& app) const {
    FrontmostContextReader* context = services_.context;
    if (!context || !context->map().browsers.contains(app.bundleId))
        return std::nullopt;
    context->activateAccessibility(app);
    const std::optional<QString> host = context->pageHost(app.pid);
    return host ? std::optional(host->toLower()) : std::nullopt;
}

std::optional<EditOverrideRule> ApplicationFrontApp::editOverride(const QString& bundleID,
                                                                  const std::optional<QString>& host) const {
    return services_.overrides ? services_.overrides->rule(EditTarget{bundleID, host}) : std::nullopt;
}

void ApplicationFrontApp::prewarmContext() {
    if (services_.context)
        services_.context->prewarm();
}

void ApplicationFrontApp::releaseContextWarmup() {
    if (services_.context)
        services_.context->restore();
}

void ApplicationFrontApp::restoreWokenApps() {
    if (auto waker = services_.waker.lock())
        waker->restoreAll();
}

UserInputSnapshot userInputNow() {
    UserInputObserver* observer = UserInputObserver::shared();
    if (!observer)
        return UserInputSnapshot{};
    const UserInputObserver::Snapshot s = observer->snapshot();
    return UserInputSnapshot{s.keys, s.clicks, s.generation, s.observing};
}

std::optional<UserInputSnapshot> ApplicationFrontApp::inputSnapshot() const {
    return userInputNow();
}

bool ApplicationFrontApp::relaunchApp() {
    return services_.relauncher &&
           UILanguage::relaunchApp(*services_.relauncher, [] { QCoreApplication::quit(); });
}

void ApplicationFrontApp::openMicrophonePrivacySettings() {
    if (services_.privacy)
        ::zv::openMicrophonePrivacySettings(*services_.privacy);
}

void ApplicationFrontApp::openAccessibilityPrivacySettings() {
    if (services_.privacy)
        ::zv::openAccessibilityPrivacySettings(*services_.privacy);
}

// ---- audio ----

ApplicationAudio::ApplicationAudio(OtherAudioControl* audio, DictationTones* tones, AudioInputDevices* inputs,
                                   std::shared_ptr<SoundServer> server)
    : audio_(audio), tones_(tones), inputs_(inputs), server_(std::move(server)) {
    if (server_ && audio_)
        for (auto what : {SoundServer::Watch::Sinks, SoundServer::Watch::PlayingStreams})
            if (const std::uint64_t id = server_->watch(what, [this] { refreshOutput(); }))
                watches_.push_back(id);
    refreshOutput();
}

void ApplicationAudio::refreshOutput() {
    if (!audio_)
        return;
    // The answers may come after this seam is gone: they reach the view it shares.
    audio_->muteCandidate(
        [view = std::weak_ptr<OutputView>(output_)](std::optional<OtherAudioControl::MutedDevice> candidate) {
            if (auto v = view.lock())
                v->canBeMuted = candidate.has_value();
        });
    audio_->defaultOutputIdentity(
        [view = std::weak_ptr<OutputView>(output_)](const OtherAudioControl::OutputIdentity& identity) {
            if (auto v = view.lock()) {
                v->uid = identity.uid;
                v->wireless = identity.isWireless;
            }
        });
}

bool ApplicationAudio::outputMuteInForce() const {
    return otherAudioMuted();
}

void ApplicationAudio::restoreOutput() {
    if (audio_)
        audio_->restoreOutput();
}

void ApplicationAudio::muteOutput() {
    // The control looks at the output again and mutes it only while another program still plays.
    if (audio_)
        audio_->muteOutput();
}

void ApplicationAudio::healPendingUnmutes(const QString& path) {
    if (audio_)
        audio_->healPending(path);
}

std::optional<QString> ApplicationAudio::defaultOutputUID() const {
    return output_->uid;
}

bool ApplicationAudio::otherAudioCanBeSilenced() const {
    return output_->canBeMuted;
}

void ApplicationAudio::muteOtherOutput() {
    muteOutput();
}

bool ApplicationAudio::captureOrderKnown(const std::optional<QString>& inputDevice) const {
    const std::optional<QString> input =
        inputDevice ? inputDevice : (inputs_ ? inputs_->defaultInputUID() : std::nullopt);
    return CaptureStartOrderPolicy::allowsOverlap(input, output_->uid, output_->wireless);
}

bool ApplicationAudio::outputMutedForDictation() const {
    return outputMuteInForce();
}

bool ApplicationAudio::isDefaultOutputWireless() const {
    return output_->wireless == true;
}

bool ApplicationAudio::otherAudioMuted() const {
    return audio_ && (audio_->mutedDevice().has_value() || audio_->isMuteInFlight());
}

void ApplicationAudio::restoreOtherAudio() {
    restoreOutput();
}

void ApplicationAudio::resumeOtherAudio() {
    restoreOutput();
}

QString ApplicationAudio::outputRouteLabel() const {
    return audio_->lastRouteLabel();
}

std::optional<double> ApplicationAudio::playStartTone() {
    TonePlayer* player = detail_ApplicationSeams::playTone(tones_, true);
    if (!player)
        return std::nullopt;
    return toSeconds(player->duration());
}

void ApplicationAudio::playEndTone() {
    detail_ApplicationSeams::playTone(tones_, false);
}

ApplicationAudio::~ApplicationAudio() {
    if (warmUpRestore_)
        warmUpRestore_->cancel();
    for (const std::uint64_t id : watches_)
        server_->unwatch(id);
}

TonePlayer* ApplicationAudio::refusalSound() {
    if (!refusalLoaded_ && tones_) {
        refusalLoaded_ = true;
        refusal_ = tones_->loadPlayer(QStringLiteral("command-refused"), kRefusalVolume);
    }
    return refusal_.get();
}

void ApplicationAudio::playRefusalSound() {
    if (TonePlayer* player = refusalSound()) {
        player->rewind();
        player->play();
    }
}

void ApplicationAudio::playRefusalSoundFromStart() {
    playRefusalSound();
}

void ApplicationAudio::warmUp() {
    if (!tones_)
        return;
    tones_->loadChosenSound();
    // Each player with the volume it gets back.
    std::vector<std::pair<TonePlayer*, float>> players;
    for (TonePlayer* player : {tones_->startPlayer(), tones_->endPlayer(), refusalSound()})
        if (player)
            players.emplace_back(player, player->volume());
    if (players.empty())
        return;
    Duration longest{};
    for (const auto& [player, volume] : players) {
        player->setVolume(0.0f);
        player->rewind();
        player->play();
        longest = std::max(longest, player->duration());
    }
    if (warmUpRestore_)
        warmUpRestore_->cancel();
    // The tones' players are looked up again then: a changed sound set has replaced them meanwhile
    // with players at their own volume.
    warmUpRestore_ = Scheduler::current().after(
        MainQueue::instance(), longest + kWarmUpRestoreMargin,
        [this, tones = QPointer<DictationTones>(tones_), players = std::move(players)] {
            warmUpRestore_.reset();
            for (const auto& [player, volume] : players) {
                const bool present =
                    player == refusal_.get() ||
                    (tones && (player == tones->startPlayer() || player == tones->endPlayer()));
                if (!present)
                    continue;
                player->stop();
                player->rewind();
                player->setVolume(volume);
            }
        });
}

std::optional<bool> ApplicationAudio::isLidOpen() const {
    return inputs_->isLidOpen();
}

ClamshellAnswer ApplicationAudio::resolveClamshell(const std::optional<QString>& preferredUID,
                                                   std::optional<bool> lidOpen) const {
    return detail_ApplicationSeams::clamshellAnswer(inputs_->resolveClamshell(preferredUID, lidOpen));
}

QStringList ApplicationAudio::connectedInputDeviceUIDs() const {
    QStringList uids;
    for (const AudioInputDevice& device : inputs_->inputDevices())
        uids << device.uid;
    return uids;
}

DeviceMicMatch ApplicationAudio::matchDictationMic(const DictationDeviceProduct& product) const {
    return detail_ApplicationSeams::micMatch(DictationMicMatcher::match(
        product.vendorID, product.productName, product.hasMicrophone, inputs_->inputDevices()));
}

// ---- key monitor ----

void ApplicationKeyMonitor::armReturnHold(std::int64_t generation, std::int32_t pid, double limit) {
    if (auto m = monitor_.lock())
        m->beginReturnHold(generation, pid, limit);
}

void ApplicationKeyMonitor::endReturnHold(std::int64_t generation, const QString& reason, bool release) {
    if (auto m = monitor_.lock())
        m->performOnTapThread(
            [monitor = monitor_, generation, reason, release](GlobalHotkeyMonitor::TapRun& run) {
                if (auto held = monitor.lock())
                    held->endReturnHold(run, generation, reason, release);
            });
}

void ApplicationKeyMonitor::writeMainBeat(double uptime) {
    if (auto m = monitor_.lock())
        m->setMainBeat(uptime);
}

// ---- edit commands ----

void ApplicationEditing::runLive(const EditCommandRequest& request, const EditCommandContext& context,
                                 std::function<void(LiveCommandOutcome)> done) {
    executor_->run(request.action, request.arguments, context.pathKey, context.mode, context.capability,
                   [done](EditCommandExecutor::Outcome outcome) {
                       done(detail_ApplicationSeams::commandOutcome(outcome));
                   });
}

void ApplicationEditing::runHeld(EditCommandAction action, const QStringList& arguments, const DictationRun&,
                                 const EditCommandContext& context,
                                 std::function<void(std::optional<CommandRefusal>)> answer) {
    executor_->run(
        action, arguments, context.pathKey, context.mode, context.capability,
        [answer](EditCommandExecutor::Outcome outcome) {
            using Kind = LiveCommandOutcome::Kind;
            const auto result = detail_ApplicationSeams::commandOutcome(outcome);
            if (result.kind == Kind::done)
                return answer(std::nullopt);
            answer(CommandRefusal{result.title, result.detail, result.kind == Kind::refused ? 0 : 1});
        });
}

void ApplicationEditing::clearInsertStack() {
    if (executor_)
        executor_->clearInsertStack();
}

std::optional<OwnInsert> ApplicationEditing::lastOwnInsert() const {
    if (!executor_)
        return std::nullopt;
    const auto last = executor_->lastOwnInsert();
    if (!last)
        return std::nullopt;
    return OwnInsert{last->text, last->element, last->frontmostPID};
}

void ApplicationEditing::recordOwnInsert(const QString& text) {
    if (executor_)
        executor_->recordOwnInsert(text);
}

void ApplicationEditing::clearOwnInsertStack() {
    clearInsertStack();
}

// ---- navigation ----

void ApplicationNavigation::wire(QPointer<AppRouter> router, QPointer<AppDelegate> delegate) {
    router_ = std::move(router);
    delegate_ = std::move(delegate);
    wired_ = true;
}

void ApplicationNavigation::showMainWindow() {
    if (delegate_)
        delegate_->showMainWindow();
}

void ApplicationNavigation::showLogin() {
    if (wired_)
        showMainWindow();
}

void ApplicationNavigation::showAccount() {
    if (!wired_)
        return;
    if (router_)
        router_->showPage(MainDestination::konto);
    showMainWindow();
}

void ApplicationNavigation::showHistory() {
    if (!wired_)
        return;
    if (router_)
        router_->showPage(MainDestination::start);
    showMainWindow();
}

void ApplicationNavigation::showTranslation() {
    if (!wired_)
        return;
    if (router_)
        router_->showPage(MainDestination::uebersetzung);
    showMainWindow();
}

bool ApplicationFrontApp::applicationActive() const {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void ApplicationNavigation::showModuleSetup(const QString& slug) {
    if (!wired_)
        return;
    if (router_)
        router_->setUpModule(slug);
    showMainWindow();
}

void ApplicationNavigation::showMicrophoneSettings() {
    if (!wired_)
        return;
    if (router_)
        router_->openSettings({SettingsCategory::Kind::audioEingang, {}});
    showMainWindow();
}

ControllerSeams ApplicationSeamSet::seams(NoticeSeam* noticesStandIn, FormPanelSeam* formsStandIn) {
    return {noticesStandIn ? *noticesStandIn : *notices,
            *panels,
            formsStandIn ? *formsStandIn : *forms,
            *assistant,
            *dictionary,
            *textModules,
            *agentMode,
            *frontApp,
            *audio,
            telemetry,
            navigation,
            *editing,
            *keyMonitor,
            flow,
            *restore};
}

void ApplicationRestoreService::setRescuer(DictationController* controller) {
    wired_ = controller != nullptr;
    rescuer_ = controller;
}

void ApplicationRestoreService::transcribe(KeptTranscription job, std::function<void(RescueOutcome)> done) {
    if (!wired_) // no rescue route yet: as a transport error
        return done(std::unexpected(RescueFailure(RescueError::transport())));
    // Kept recordings go to the rescue route on the controller's own terms (an earlier job first).
    if (!rescuer_)
        return done(std::unexpected(RescueFailure(RescueCancelled{})));
    rescuer_->transcribeKept(std::move(job), std::move(done));
}

void ApplicationRestoreService::cleanUp(CleanupRequest request, std::function<void(CleanupAnswer)> done) {
    if (!client_)
        return done({CleanupAnswer::Kind::failed, QStringLiteral("no client")});
    client_->cleanupTranscript(request, [done](APIResult<QString> result) {
        if (result)
            return done({CleanupAnswer::Kind::text, *result});
        if (result.error().isUnauthorized())
            return done({CleanupAnswer::Kind::unauthorized, {}});
        done({CleanupAnswer::Kind::failed, result.error().errorDescription()});
    });
}

std::optional<CaptureFailure> ApplicationAudio::captureBlocker() const {
    return microphoneCaptureBlocker();
}

void ApplicationNavigation::quitDeviceCleanup() {
    if (devices_)
        devices_->lightsOff();
}

} // namespace zv
