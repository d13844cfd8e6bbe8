#include "platform/speech/qt/QtSpeechSynthesizer.h"

#include <QLocale>
#include <QMetaObject>
#include <QTextToSpeech>
#include <QVoice>

namespace zv {

namespace detail_QtSpeechSynthesizer {

QString languageCode(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return QStringLiteral("en-US");
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

SpeechVoice toVoice(const QVoice& voice) {
    const QString language = languageCode(voice.locale());
    return {language + QLatin1Char('/') + voice.name(), voice.name(), language, SpeechVoiceQuality::standard};
}

} // namespace detail_QtSpeechSynthesizer

using detail_QtSpeechSynthesizer::languageCode;
using detail_QtSpeechSynthesizer::toVoice;

QtSpeechSynthesizer::QtSpeechSynthesizer() = default;
QtSpeechSynthesizer::~QtSpeechSynthesizer() = default;

QTextToSpeech* QtSpeechSynthesizer::engine() const {
    if (!engine_) {
        const bool flite = QTextToSpeech::availableEngines().contains(QStringLiteral("flite"));
        engine_ = flite ? std::make_unique<QTextToSpeech>(QStringLiteral("flite"))
                        : std::make_unique<QTextToSpeech>();
        auto* self = const_cast<QtSpeechSynthesizer*>(this);
        QObject::connect(engine_.get(), &QTextToSpeech::stateChanged, self,
                         [self](QTextToSpeech::State state) { self->stateChanged(int(state)); });
    }
    return engine_.get();
}

QList<SpeechVoice> QtSpeechSynthesizer::voices() const {
    if (!voices_) {
        QList<SpeechVoice> all;
        QTextToSpeech* tts = engine();
        if (tts->state() != QTextToSpeech::Error) {
            const QLocale before = tts->locale();
            for (const QLocale& locale : tts->availableLocales()) {
                tts->setLocale(locale);
                for (const QVoice& voice : tts->availableVoices())
                    all << toVoice(voice);
            }
            tts->setLocale(before);
        }
        voices_ = all;
    }
    return *voices_;
}

QString QtSpeechSynthesizer::currentLanguageCode() const {
    return languageCode(QLocale::system());
}

std::optional<SpeechVoice> QtSpeechSynthesizer::voiceForLanguage(const QString& language) const {
    const QList<SpeechVoice> all = voices();
    for (const SpeechVoice& voice : all)
        if (voice.language.compare(language, Qt::CaseInsensitive) == 0)
            return voice;
    const QString prefix = language.left(2);
    for (const SpeechVoice& voice : all)
        if (voice.language.startsWith(prefix, Qt::CaseInsensitive))
            return voice;
    return std::nullopt;
}

std::optional<SpeechVoice> QtSpeechSynthesizer::defaultVoice() const {
    QTextToSpeech* tts = engine();
    if (tts->state() == QTextToSpeech::Error)
        return std::nullopt;
    return toVoice(tts->voice());
}

quint64 QtSpeechSynthesizer::speak(const QString& text, const std::optional<SpeechVoice>& voice) {
    stopNow();
    const quint64 id = ++last_;
    QTextToSpeech* tts = engine();
    if (tts->state() == QTextToSpeech::Error) {
        QMetaObject::invokeMethod(
            this, [this, id] { Q_EMIT cancelled(id); }, Qt::QueuedConnection);
        return id;
    }
    if (voice) {
        const QLocale locale(voice->language);
        if (tts->locale() != locale)
            tts->setLocale(locale);
        for (const QVoice& candidate : tts->availableVoices())
            if (candidate.name() == voice->name) {
                tts->setVoice(candidate);
                break;
            }
    }
    current_ = id;
    started_ = false;
    tts->say(text);
    return id;
}

void QtSpeechSynthesizer::stopNow() {
    if (!current_)
        return;
    const quint64 id = current_;
    current_ = 0;
    if (engine_)
        engine_->stop(QTextToSpeech::BoundaryHint::Immediate);
    QMetaObject::invokeMethod(
        this, [this, id] { Q_EMIT cancelled(id); }, Qt::QueuedConnection);
}

bool QtSpeechSynthesizer::isSpeaking() const {
    return current_ != 0;
}

void QtSpeechSynthesizer::stateChanged(int state) {
    if (!current_)
        return;
    switch (QTextToSpeech::State(state)) {
    case QTextToSpeech::Speaking:
        started_ = true;
        break;
    case QTextToSpeech::Ready:
        if (started_)
            endCurrent(true);
        break;
    case QTextToSpeech::Error:
        endCurrent(false);
        break;
    case QTextToSpeech::Paused:
        break;
    }
}

void QtSpeechSynthesizer::endCurrent(bool finishedWell) {
    const quint64 id = current_;
    current_ = 0;
    started_ = false;
    QMetaObject::invokeMethod(
        this,
        [this, id, finishedWell] {
            if (finishedWell)
                Q_EMIT finished(id);
            else
                Q_EMIT cancelled(id);
        },
        Qt::QueuedConnection);
}

} // namespace zv
