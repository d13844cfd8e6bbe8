#include "platform/speech/linux/FliteSpeechSynthesizer.h"

#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "platform/audio/StreamPlayback.h"
#include "platform/audio/qt/QtStreamPlayback.h"

extern "C" {
#include <flite/flite.h>
cst_voice* register_cmu_us_slt(const char* voxdir);
}

#include <QLocale>
#include <QMetaObject>
#include <QPointer>

namespace zv {

namespace detail_FliteSpeechSynthesizer {

QString languageCode(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return QStringLiteral("en-US");
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

const SpeechVoice& slt() {
    static const SpeechVoice voice{QStringLiteral("flite.slt"), QStringLiteral("slt"),
                                   QStringLiteral("en-US"), SpeechVoiceQuality::standard};
    return voice;
}

// The voice, registered once; only ever touched on the synthesis queue.
cst_voice* fliteVoice() {
    static cst_voice* voice = [] {
        flite_init();
        return register_cmu_us_slt(nullptr);
    }();
    return voice;
}

} // namespace detail_FliteSpeechSynthesizer

using detail_FliteSpeechSynthesizer::slt;

FliteSpeechSynthesizer::FliteSpeechSynthesizer(std::shared_ptr<StreamPlayback> output)
    : playback_(output ? std::move(output) : std::make_shared<QtStreamPlayback>()),
      queue_(DispatchQueue::create(QStringLiteral("at.qelto.zelvan.zodi.speech-synthesis"))) {}

FliteSpeechSynthesizer::~FliteSpeechSynthesizer() {
    current_ = 0;
    if (output_)
        output_->stop();
}

QList<SpeechVoice> FliteSpeechSynthesizer::voices() const {
    return {slt()};
}

QString FliteSpeechSynthesizer::currentLanguageCode() const {
    return detail_FliteSpeechSynthesizer::languageCode(QLocale::system());
}

std::optional<SpeechVoice> FliteSpeechSynthesizer::voiceForLanguage(const QString& language) const {
    if (language.left(2).compare(QLatin1String("en"), Qt::CaseInsensitive) == 0)
        return slt();
    return std::nullopt;
}

std::optional<SpeechVoice> FliteSpeechSynthesizer::defaultVoice() const {
    return slt();
}

quint64 FliteSpeechSynthesizer::speak(const QString& text, const std::optional<SpeechVoice>&) {
    stopNow();
    const quint64 id = ++last_;
    current_ = id;
    QPointer<FliteSpeechSynthesizer> self(this);
    queue_->post([self, id, utf8 = text.toUtf8()] {
        std::vector<float> samples;
        int rate = 16000;
        if (cst_voice* voice = detail_FliteSpeechSynthesizer::fliteVoice()) {
            if (cst_wave* wave = flite_text_to_wave(utf8.constData(), voice)) {
                rate = wave->sample_rate;
                samples.resize(std::size_t(std::max(0, wave->num_samples)));
                for (std::size_t i = 0; i < samples.size(); ++i)
                    samples[i] =
                        float(wave->samples[i * std::size_t(std::max(1, wave->num_channels))]) / 32768.0f;
                delete_wave(wave);
            }
        }
        MainQueue::instance().post([self, id, samples = std::move(samples), rate]() mutable {
            if (self)
                self->play(id, std::move(samples), rate);
        });
    });
    return id;
}

void FliteSpeechSynthesizer::play(quint64 id, std::vector<float> samples, int rate) {
    if (id != current_)
        return;
    if (samples.empty()) {
        end(id, false);
        return;
    }
    QPointer<FliteSpeechSynthesizer> self(this);
    output_ = playback_->makeOutput(rate, nullptr);
    if (!output_->start()) {
        end(id, false);
        return;
    }
    connect(
        output_.get(), &StreamOutput::bufferHeard, output_.get(),
        [self, id] {
            MainQueue::instance().post([self, id] {
                if (self)
                    self->end(id, true);
            });
        },
        Qt::DirectConnection);
    output_->schedule(std::move(samples));
    output_->play();
}

void FliteSpeechSynthesizer::stopNow() {
    if (!current_)
        return;
    const quint64 id = current_;
    if (output_)
        output_->stopPlayer();
    end(id, false);
}

void FliteSpeechSynthesizer::end(quint64 id, bool finished) {
    if (id != current_)
        return;
    current_ = 0;
    if (output_) {
        output_->stop();
        output_.reset();
    }
    QMetaObject::invokeMethod(
        this,
        [this, id, finished] {
            if (finished)
                Q_EMIT this->finished(id);
            else
                Q_EMIT cancelled(id);
        },
        Qt::QueuedConnection);
}

} // namespace zv
