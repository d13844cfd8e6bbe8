// Triggers and chords: recordings started and stopped by the dictation keys (hold, toggle,
// hybrid), the assistant and translation presses, and which trigger owns a chord pressed while
// a recording runs.

#include "hotkeys/GlobalHotkeyMonitorInternal.h"

namespace zv {

void GlobalHotkeyMonitor::startRecording() {
    std::int64_t token = 0;
    {
        std::lock_guard lock(stateLock_);
        token = ++recordingToken_;
    }
    t_.recording = true;
    postMain([token](GlobalHotkeyMonitor& m) { Q_EMIT m.pressed(token); });
}

void GlobalHotkeyMonitor::stopRecording() {
    t_.recording = false;
    fire(&GlobalHotkeyMonitor::released);
}

void GlobalHotkeyMonitor::handleDictationTrigger(bool isDown, TriggerMode mode, TriggerSource source,
                                                 std::optional<double> physicalPressAt) {
    using detail_GlobalHotkeyMonitor::kTapThreshold;
    bool endedElsewhere = false;
    {
        std::lock_guard lock(stateLock_);
        endedElsewhere = pendingExternalEnds_.erase(recordingToken_) > 0;
    }
    if (endedElsewhere) {
        t_.recording = false;
        t_.firedOnDown = false;
    }
    const auto src = std::size_t(source);
    if (!isDown && t_.chordOwner == source) {
        if (t_.chordOwnershipAccepted) {
            const auto griff = t_.chordGriff;
            t_.chordOwner.reset();
            t_.chordOwnershipAccepted = false;
            t_.pendingOwnedRelease.reset();
            t_.pendingOwnedReleaseAt.reset();
            t_.chordGriff.reset();
            t_.firedOnDown = false;
            reportChordRelease(griff, t_.pressStartedAt[src], uptimeNow());
        } else {
            t_.pendingOwnedRelease = mode;
            t_.pendingOwnedReleaseAt = uptimeNow();
        }
        return;
    }
    if (isDown) {
        double lateBy = 0;
        if (physicalPressAt)
            lateBy = std::max(0.0, absoluteNow() - *physicalPressAt);
        t_.pressStartedAt[src] = uptimeNow() - lateBy;
    }
    switch (mode) {
    case TriggerMode::hold:
        if (isDown && !t_.recording)
            startRecording();
        else if (!isDown && t_.recording)
            stopRecording();
        break;
    case TriggerMode::toggle:
        if (isDown)
            t_.recording ? stopRecording() : startRecording();
        break;
    case TriggerMode::hybrid:
        if (isDown) {
            if (!t_.recording) {
                startRecording();
                t_.firedOnDown = true;
                t_.downTimestamp = physicalPressAt.value_or(eventNow());
            } else {
                t_.firedOnDown = false;
            }
        } else if (!(t_.firedOnDown && eventNow() - t_.downTimestamp < kTapThreshold)) {
            stopRecording();
        }
        break;
    }
}

void GlobalHotkeyMonitor::discardRecording(std::int64_t token) {
    if (!t_.recording || token != currentToken())
        return;
    t_.recording = false;
    t_.firedOnDown = false;
    postMain([token](GlobalHotkeyMonitor& m) { Q_EMIT m.discarded(token); });
}

bool GlobalHotkeyMonitor::claimChord() {
    std::optional<TriggerSource> owner;
    if (t_.recording && (t_.fnHeld[kPrimary] || t_.latched[kPrimary]))
        owner = TriggerSource::primary;
    else if (t_.recording && (t_.fnHeld[kSecondary] || t_.latched[kSecondary]))
        owner = TriggerSource::secondary;
    if (!owner)
        return false;
    t_.chordOwner = owner;
    t_.chordOwnershipAccepted = false;
    t_.pendingOwnedRelease.reset();
    t_.pendingOwnedReleaseAt.reset();
    t_.chordGriff.reset();
    return true;
}

void GlobalHotkeyMonitor::firePressTrigger(bool isDown, PressKind kind) {
    const auto k = std::size_t(kind);
    if (isDown && !claimChord())
        t_.pressAt[k] = uptimeNow();
    else
        t_.pressAt[k].reset();
    t_.pressGriff[k].reset();
    fire(kind == PressKind::assistant ? &GlobalHotkeyMonitor::assistantTriggered
                                      : &GlobalHotkeyMonitor::translationTriggered);
}

void GlobalHotkeyMonitor::releasePressTrigger(PressKind kind) {
    const auto k = std::size_t(kind);
    if (!t_.pressAt[k])
        return;
    const double pressed = *t_.pressAt[k];
    const auto griff = t_.pressGriff[k];
    t_.pressAt[k].reset();
    t_.pressGriff[k].reset();
    reportChordRelease(griff, pressed, uptimeNow());
}

void GlobalHotkeyMonitor::reportChordRelease(std::optional<std::int64_t> griff, std::optional<double> pressed,
                                             double released) {
    if (!griff || !pressed || released - *pressed < detail_GlobalHotkeyMonitor::kTapThreshold)
        return;
    const ChordHoldRelease::Release release{griff, *pressed, released};
    postMain([release](GlobalHotkeyMonitor& m) { Q_EMIT m.chordHeldReleased(release); });
}

void GlobalHotkeyMonitor::noteExternalEnd(std::optional<std::int64_t> token) {
    std::shared_ptr<EventLoopQueue> queue;
    std::int64_t ended = 0;
    {
        std::lock_guard lock(lock_);
        queue = runLoop_;
        if (!queue || !tapRun_)
            return;
    }
    {
        std::lock_guard lock(stateLock_);
        ended = token.value_or(recordingToken_);
        pendingExternalEnds_.insert(ended);
    }
    queue->post([weak = weak_from_this(), ended] {
        auto self = weak.lock();
        if (!self)
            return;
        std::int64_t current = 0;
        {
            std::lock_guard lock(self->stateLock_);
            if (self->pendingExternalEnds_.erase(ended) == 0)
                return;
            current = self->recordingToken_;
        }
        if (ended != current)
            return;
        auto& t = self->t_;
        t.recording = false;
        t.firedOnDown = false;
        t.chordOwner.reset();
        t.chordOwnershipAccepted = false;
        t.pendingOwnedRelease.reset();
        t.pendingOwnedReleaseAt.reset();
        t.chordGriff.reset();
    });
}

void GlobalHotkeyMonitor::resolveChordOwnership(bool accepted, std::optional<std::int64_t> griff,
                                                bool translation) {
    std::shared_ptr<EventLoopQueue> queue;
    std::int64_t generation = 0;
    {
        std::lock_guard lock(lock_);
        queue = runLoop_;
        generation = tapGeneration_;
    }
    if (!queue)
        return;
    queue->post([weak = weak_from_this(), accepted, griff, translation, generation] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->lock_);
            if (self->tapGeneration_ != generation)
                return;
        }
        auto& t = self->t_;
        if (t.chordOwner) {
            const TriggerSource owner = *t.chordOwner;
            const auto parked = t.pendingOwnedRelease;
            const auto parkedAt = t.pendingOwnedReleaseAt;
            t.pendingOwnedReleaseAt.reset();
            if (accepted) {
                t.chordOwnershipAccepted = true;
                t.chordGriff = griff;
                if (parked) {
                    t.chordOwner.reset();
                    t.chordOwnershipAccepted = false;
                    t.chordGriff.reset();
                    t.pendingOwnedRelease.reset();
                    t.firedOnDown = false;
                    if (parkedAt)
                        self->reportChordRelease(griff, t.pressStartedAt[std::size_t(owner)], *parkedAt);
                }
            } else {
                t.chordOwner.reset();
                t.chordOwnershipAccepted = false;
                t.chordGriff.reset();
                t.pendingOwnedRelease.reset();
                if (parked)
                    self->handleDictationTrigger(false, *parked, owner);
            }
            return;
        }
        const auto k = std::size_t(translation ? PressKind::translation : PressKind::assistant);
        if (accepted && griff && t.pressAt[k])
            t.pressGriff[k] = griff;
    });
}

void GlobalHotkeyMonitor::checkTranslationChordBroken(const Snapshot& s) {
    const Snapshot::Key& shortcut = s.keys[kTranslation];
    if (!t_.latched[kTranslation] || t_.translationChordBroken || !shortcut.isFnChord() ||
        shortcut.isPureFn())
        return;
    t_.translationChordBroken = true;
    fire(&GlobalHotkeyMonitor::translationChordBroken);
}

void GlobalHotkeyMonitor::checkFnCombination() {
    const double now = absoluteNow();
    for (std::size_t src = 0; src < t_.fnPress.size(); ++src) {
        auto& press = t_.fnPress[src];
        if (!press || t_.chordOwner == TriggerSource(src) || press->isCombination)
            continue;
        if (now - press->pressedAt >= detail_GlobalHotkeyMonitor::kTapThreshold)
            continue;
        press->isCombination = true;
        if (press->startedToken && t_.recording && currentToken() == *press->startedToken) {
            const std::int64_t token = *press->startedToken;
            t_.recording = false;
            t_.firedOnDown = false;
            postMain([token](GlobalHotkeyMonitor& m) { Q_EMIT m.discarded(token); });
        }
    }
}

} // namespace zv
