#include "devices/DictationAudio.h"

#include "audio/AudioInputDevices.h"
#include "audio/CaptureStartOrderPolicy.h"
#include "audio/OtherAudioControl.h"
#include "audio/Tones.h"
#include "devices/DictationMicMatcher.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "platform/audio/SoundServer.h"
#include "platform/audio/TonePlayer.h"
#include <QPointer>

namespace zv {

namespace detail_DictationAudio {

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

} // namespace detail_DictationAudio

DictationAudio::DictationAudio(OtherAudioControl* audio, DictationTones* tones, AudioInputDevices* inputs,
                               std::shared_ptr<SoundServer> server)
    : audio_(audio), tones_(tones), inputs_(inputs), server_(std::move(server)) {
    if (server_ && audio_) {
        for (auto what : {SoundServer::Watch::Sinks, SoundServer::Watch::PlayingStreams})
            if (const std::uint64_t id = server_->watch(what))
                watches_.push_back(id);
        if (!watches_.empty())
            serverChanged_ = QObject::connect(server_.get(), &SoundServer::changed,
                                              [this](SoundServer::Watch) { refreshOutput(); });
    }
    refreshOutput();
}

void DictationAudio::refreshOutput() {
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
                v->running = identity.running;
            }
        });
}

bool DictationAudio::outputMuteInForce() const {
    return otherAudioMuted();
}

void DictationAudio::restoreOutput() {
    if (audio_)
        audio_->restoreOutput();
}

void DictationAudio::muteOutput() {
    // The control looks at the output again and mutes it only while another program still plays.
    if (audio_)
        audio_->muteOutput();
}

void DictationAudio::healPendingUnmutes(const QString& path) {
    if (audio_)
        audio_->healPending(path);
}

std::optional<QString> DictationAudio::defaultOutputUID() const {
    return output_->uid;
}

bool DictationAudio::otherAudioCanBeSilenced() const {
    return output_->canBeMuted;
}

void DictationAudio::muteOtherOutput() {
    muteOutput();
}

bool DictationAudio::captureOrderKnown(const std::optional<QString>& inputDevice) const {
    const std::optional<QString> input =
        inputDevice ? inputDevice : (inputs_ ? inputs_->defaultInputUID() : std::nullopt);
    return CaptureStartOrderPolicy::allowsOverlap(input, output_->uid, output_->wireless);
}

bool DictationAudio::outputMutedForDictation() const {
    return outputMuteInForce();
}

bool DictationAudio::isDefaultOutputRunning() const {
    return output_->running;
}

bool DictationAudio::isDefaultOutputWireless() const {
    return output_->wireless == true;
}

bool DictationAudio::otherAudioMuted() const {
    return audio_ && (audio_->mutedDevice().has_value() || audio_->isMuteInFlight());
}

void DictationAudio::restoreOtherAudio() {
    restoreOutput();
}

void DictationAudio::resumeOtherAudio() {
    restoreOutput();
}

QString DictationAudio::outputRouteLabel() const {
    return audio_->lastRouteLabel();
}

std::optional<double> DictationAudio::playStartTone() {
    TonePlayer* player = detail_DictationAudio::playTone(tones_, true);
    if (!player)
        return std::nullopt;
    return toSeconds(player->duration());
}

void DictationAudio::playEndTone() {
    detail_DictationAudio::playTone(tones_, false);
}

DictationAudio::~DictationAudio() {
    if (warmUpRestore_)
        warmUpRestore_->cancel();
    QObject::disconnect(serverChanged_);
    for (const std::uint64_t id : watches_)
        server_->unwatch(id);
}

TonePlayer* DictationAudio::refusalSound() {
    if (!refusalLoaded_ && tones_) {
        refusalLoaded_ = true;
        refusal_ = tones_->loadPlayer(QStringLiteral("command-refused"), kRefusalVolume);
    }
    return refusal_.get();
}

void DictationAudio::playRefusalSound() {
    if (TonePlayer* player = refusalSound()) {
        player->rewind();
        player->play();
    }
}

void DictationAudio::playRefusalSoundFromStart() {
    playRefusalSound();
}

void DictationAudio::warmUp() {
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

std::optional<bool> DictationAudio::isLidOpen() const {
    return inputs_->isLidOpen();
}

ClamshellAnswer DictationAudio::resolveClamshell(const std::optional<QString>& preferredUID,
                                                 std::optional<bool> lidOpen) const {
    return detail_DictationAudio::clamshellAnswer(inputs_->resolveClamshell(preferredUID, lidOpen));
}

QStringList DictationAudio::connectedInputDeviceUIDs() const {
    QStringList uids;
    for (const AudioInputDevice& device : inputs_->inputDevices())
        uids << device.uid;
    return uids;
}

DeviceMicMatch DictationAudio::matchDictationMic(const DictationDeviceProduct& product) const {
    return detail_DictationAudio::micMatch(DictationMicMatcher::match(
        product.vendorID, product.productName, product.hasMicrophone, inputs_->inputDevices()));
}

} // namespace zv
