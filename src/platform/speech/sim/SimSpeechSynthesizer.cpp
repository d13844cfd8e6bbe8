#include "platform/speech/sim/SimSpeechSynthesizer.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace zv::sim {

SimSpeechSynthesizer::SimSpeechSynthesizer() {
    installed = {
        {QStringLiteral("sim.de.anna"), QStringLiteral("Anna"), QStringLiteral("de-DE"),
         SpeechVoiceQuality::standard},
        {QStringLiteral("sim.en.alex"), QStringLiteral("Alex"), QStringLiteral("en-US"),
         SpeechVoiceQuality::standard},
    };
}

std::optional<SpeechVoice> SimSpeechSynthesizer::voiceForLanguage(const QString& language) const {
    for (const SpeechVoice& voice : installed)
        if (voice.language.compare(language, Qt::CaseInsensitive) == 0)
            return voice;
    return std::nullopt;
}

std::optional<SpeechVoice> SimSpeechSynthesizer::defaultVoice() const {
    if (auto voice = voiceForLanguage(language))
        return voice;
    if (installed.isEmpty())
        return std::nullopt;
    return installed.front();
}

quint64 SimSpeechSynthesizer::speak(const QString& text, const std::optional<SpeechVoice>& voice) {
    stopNow();
    const quint64 id = ++last_;
    current_ = id;
    spoken.push_back({id, text, voice});
    if (perCharacter > Duration::zero()) {
        QPointer<SimSpeechSynthesizer> self(this);
        timer_ = Scheduler::current().after(MainQueue::instance(),
                                            perCharacter * std::max<qsizetype>(1, text.size()), [self, id] {
                                                if (self)
                                                    self->finish(id);
                                            });
    }
    return id;
}

void SimSpeechSynthesizer::stopNow() {
    if (!current_)
        return;
    ++stops;
    const quint64 id = current_;
    current_ = 0;
    timer_.cancel();
    QMetaObject::invokeMethod(
        this, [this, id] { Q_EMIT cancelled(id); }, Qt::QueuedConnection);
}

void SimSpeechSynthesizer::finishNow() {
    finish(current_);
}

void SimSpeechSynthesizer::finish(quint64 id) {
    if (!id || id != current_)
        return;
    current_ = 0;
    timer_.cancel();
    QMetaObject::invokeMethod(
        this, [this, id] { Q_EMIT finished(id); }, Qt::QueuedConnection);
}

} // namespace zv::sim
