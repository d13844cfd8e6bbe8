#include "platform/speech/linux/FliteSpeechSynthesizer.h"

#include "foundation/DispatchQueue.h"
#include "foundation/MainQueue.h"
#include "platform/audio/StreamPlayback.h"
#include "platform/audio/qt/QtStreamPlayback.h"

extern "C" {
#include <flite/flite.h>
}

#include <QLocale>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

#include <dlfcn.h>

#include <optional>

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

Q_LOGGING_CATEGORY(lcSpeech, "at.qelto.zelvan.zodi.Speech")

// The library and its voice. The voice's library (which brings flite's own) is opened with the
// first text spoken: its tables are large, and a run that never speaks maps none of them.
struct Flite {
    decltype(&::flite_text_to_wave) textToWave = nullptr;
    decltype(&::delete_wave) deleteWave = nullptr;
    cst_voice* voice = nullptr;
};

// Opened and registered once; only ever touched on the synthesis queue. None when the library
// is missing.
const Flite* flite() {
    static const std::optional<Flite> opened = []() -> std::optional<Flite> {
        // The handle stays open for the rest of the run.
        void* handle = dlopen("libflite_cmu_us_slt.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qCWarning(lcSpeech).noquote()
                << QStringLiteral("flite fehlt: %1").arg(QString::fromLocal8Bit(dlerror()));
            return std::nullopt;
        }
        const auto init = reinterpret_cast<decltype(&::flite_init)>(dlsym(handle, "flite_init"));
        const auto registerVoice =
            reinterpret_cast<cst_voice* (*)(const char*)>(dlsym(handle, "register_cmu_us_slt"));
        Flite loaded;
        loaded.textToWave =
            reinterpret_cast<decltype(&::flite_text_to_wave)>(dlsym(handle, "flite_text_to_wave"));
        loaded.deleteWave = reinterpret_cast<decltype(&::delete_wave)>(dlsym(handle, "delete_wave"));
        if (!init || !registerVoice || !loaded.textToWave || !loaded.deleteWave) {
            qCWarning(lcSpeech) << "flite ohne seine Funktionen";
            return std::nullopt;
        }
        init();
        loaded.voice = registerVoice(nullptr);
        if (!loaded.voice)
            return std::nullopt;
        return loaded;
    }();
    return opened ? &*opened : nullptr;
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
        if (const auto* flite = detail_FliteSpeechSynthesizer::flite()) {
            if (cst_wave* wave = flite->textToWave(utf8.constData(), flite->voice)) {
                rate = wave->sample_rate;
                samples.resize(std::size_t(std::max(0, wave->num_samples)));
                for (std::size_t i = 0; i < samples.size(); ++i)
                    samples[i] =
                        float(wave->samples[i * std::size_t(std::max(1, wave->num_channels))]) / 32768.0f;
                flite->deleteWave(wave);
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
