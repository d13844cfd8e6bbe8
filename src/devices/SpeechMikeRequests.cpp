// The request/answer protocol of the handheld microphones: identification of the model and the
// check that the device reports in its HID event mode.

#include "devices/Log.h"
#include "devices/SpeechMikeController.h"
#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <algorithm>
#include <set>

namespace zv {

namespace detail_SpeechMikeRequests {

std::uint16_t be16(const QByteArray& b, qsizetype at) {
    return std::uint16_t((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

// Switches the device to its HID event mode (mode 0); never answered.
QByteArray setEventModeReport() {
    QByteArray r(9, '\0');
    r[0] = char(0x0D);
    return r;
}

} // namespace detail_SpeechMikeRequests

QString SpeechMikeController::errorName(SMError error) {
    switch (error) {
    case SMError::noDevice:
        return QStringLiteral("noDevice");
    case SMError::busy:
        return QStringLiteral("busy");
    case SMError::timeout:
        return QStringLiteral("timeout");
    case SMError::shortReport:
        return QStringLiteral("shortReport");
    }
    return {};
}

QString SpeechMikeController::modelLabelForCode(std::uint16_t code) {
    if (code == 6001)
        return QStringLiteral("SpeechOne");
    if (code == 5000)
        return QStringLiteral("SpeechMike Ambient");
    return QStringLiteral("SpeechMike %1").arg(code);
}

std::uint16_t SpeechMikeController::sliderMaskForCode(std::uint16_t code) {
    static const std::set<std::uint16_t> pushSlider = {3210, 3310, 3510, 3610, 3710, 3810, 4010};
    static const std::set<std::uint16_t> stopSlider = {3220, 3520, 3720};
    if (pushSlider.count(code))
        return 0x1700;
    if (stopSlider.count(code))
        return 0x1E00;
    return 0;
}

void SpeechMikeController::request(std::uint8_t code, QUuid generation, const QByteArray& payload,
                                   Duration timeout, std::function<void(Answer)> done) {
    if (activeGeneration_ != generation) {
        done(std::unexpected(SMError::noDevice));
        return;
    }
    if (pending_.count(code)) {
        done(std::unexpected(SMError::busy));
        return;
    }
    const QUuid id = QUuid::createUuid();
    std::weak_ptr<SpeechMikeController> weak = weak_from_this();
    PendingRequest p;
    p.id = id;
    p.continuation = [weak, generation, done](Answer answer) {
        auto self = weak.lock();
        if (answer && (!self || self->activeGeneration_ != generation))
            answer = std::unexpected(SMError::noDevice);
        done(std::move(answer));
    };
    p.timer = Scheduler::current().after(MainQueue::instance(), timeout, [weak, code, id] {
        if (auto self = weak.lock())
            self->requestTimedOut(code, id);
    });
    pending_.emplace(code, std::move(p));
    sendReport(QByteArray(1, char(code)) + payload);
}

void SpeechMikeController::requestTimedOut(std::uint8_t code, QUuid id) {
    const auto it = pending_.find(code);
    if (it == pending_.end() || it->second.id != id)
        return;
    PendingRequest p = std::move(it->second);
    pending_.erase(it);
    p.continuation(std::unexpected(SMError::timeout));
}

// One step of the sequence: a failed request or an answer shorter than `minimum` ends it.
void SpeechMikeController::ask(std::uint8_t code, QUuid generation, qsizetype minimum, Step then) {
    std::weak_ptr<SpeechMikeController> weak = weak_from_this();
    request(code, generation, {}, kRequestTimeout, [weak, generation, minimum, then](Answer answer) {
        auto self = weak.lock();
        if (!self)
            return;
        if (!answer)
            return self->identifyFailed(generation, answer.error());
        if (answer->size() < minimum)
            return self->identifyFailed(generation, SMError::shortReport);
        self->answered(generation, then, *answer);
    });
}

void SpeechMikeController::identify(QUuid generation) {
    ask(0x83, generation, 9, {Step::Kind::first});
}

void SpeechMikeController::answered(QUuid generation, Step step, const QByteArray& a) {
    using detail_SpeechMikeRequests::be16;
    using Kind = Step::Kind;
    switch (step.kind) {
    case Kind::first:
        if (!(quint8(a[8]) & 0x80))
            return ask(0x87, generation, 9, {Kind::codeAt78});
        return ask(0x8B, generation, 2, {Kind::extended});
    case Kind::extended: {
        if (quint8(a[1]) != 0)
            return ask(0x96, generation, 9, {Kind::codeAt78});
        if (a.size() < 8)
            return identifyFailed(generation, SMError::shortReport);
        const std::uint16_t code = std::max({be16(a, 2), be16(a, 4), be16(a, 6)});
        if (code != 4000 && code != 4010)
            return finishIdentification(generation, code);
        return ask(0x91, generation, 6, {Kind::follow, code});
    }
    case Kind::codeAt78:
        return finishIdentification(generation, be16(a, 7));
    case Kind::follow:
        if (quint8(a[5]) != 6)
            return finishIdentification(generation, step.code);
        return ask(0x96, generation, 0, {Kind::second, step.code});
    case Kind::second: {
        std::uint16_t result = step.code;
        if (a.size() >= 7 && be16(a, 5) != 0)
            result = be16(a, 5);
        return finishIdentification(generation, result);
    }
    case Kind::eventMode:
        return eventModeAnswered(generation, quint8(a[8]));
    }
}

void SpeechMikeController::identifyFailed(QUuid generation, SMError error) {
    if (activeGeneration_ != generation)
        return;
    qCWarning(lcSpeechMike).noquote()
        << QStringLiteral("Geräte-Identifikation/Modus-Check fehlgeschlagen (%1) → Plan-B-Hinweis.")
               .arg(errorName(error));
    setEventModeProblem(true);
}

void SpeechMikeController::finishIdentification(QUuid generation, std::uint16_t code) {
    deviceCode_ = code;
    if (!isPowerMic_) {
        sliderMask_ = sliderMaskForCode(code);
        modelLabel_ = modelLabelForCode(code);
        Q_EMIT stateChanged();
    }
    qCDebug(lcSpeechMike).noquote() << QStringLiteral("Geräte-Code %1 (%2), Slider-Maske 0x%3")
                                           .arg(code)
                                           .arg(modelLabel_.value_or(QStringLiteral("?")),
                                                QString::number(sliderMask_, 16));
    // Buttons held during identification: the remembered raw word is split by the new mask.
    const std::uint16_t merged = lastSlider_ | lastButtons_;
    lastSlider_ = merged & sliderMask_;
    lastButtons_ = merged & std::uint16_t(~sliderMask_);
    identified_ = true;
    checkEventMode(generation);
}

void SpeechMikeController::checkEventMode(QUuid generation) {
    ask(0x8D, generation, 9, {Step::Kind::eventMode});
}

void SpeechMikeController::eventModeAnswered(QUuid generation, std::uint8_t mode) {
    if (mode == 0)
        return updateLights(currentPhase());
    qCInfo(lcSpeechMike).noquote()
        << QStringLiteral("Event-Modus %1 ≠ HID → SET_EVENT_MODE(HID); Re-Enumeration erwartet (B.5).")
               .arg(mode);
    sendReport(detail_SpeechMikeRequests::setEventModeReport());
    std::weak_ptr<SpeechMikeController> weak = weak_from_this();
    MainQueue::instance().post([weak, generation] {
        if (auto self = weak.lock())
            self->recheckEventMode(generation);
    });
}

void SpeechMikeController::recheckEventMode(QUuid generation) {
    std::weak_ptr<SpeechMikeController> weak = weak_from_this();
    Scheduler::current().after(MainQueue::instance(), kRecheckDelay, [weak, generation] {
        auto self = weak.lock();
        if (!self || self->activeGeneration_ != generation)
            return;
        self->request(0x8D, generation, {}, kRequestTimeout, [weak, generation](Answer answer) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!answer || answer->size() < 9) {
                if (self->activeGeneration_ == generation) {
                    qCWarning(lcSpeechMike) << "Modus-Nachprüfung fehlgeschlagen → Plan-B-Hinweis.";
                    self->setEventModeProblem(true);
                }
                return;
            }
            const std::uint8_t mode = quint8((*answer)[8]);
            if (mode != 0) {
                qCWarning(lcSpeechMike).noquote()
                    << QStringLiteral("SET_EVENT_MODE wirkungslos (Modus weiterhin %1) → Plan-B-Hinweis.")
                           .arg(mode);
                self->setEventModeProblem(true);
                return;
            }
            self->updateLights(self->currentPhase());
        });
    });
}

void SpeechMikeController::setEventModeProblem(bool problem) {
    if (eventModeProblem_ == problem)
        return;
    eventModeProblem_ = problem;
    Q_EMIT stateChanged();
}

} // namespace zv
