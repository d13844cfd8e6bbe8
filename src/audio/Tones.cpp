#include "audio/Tones.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"
#include "foundation/UserDefaults.h"
#include "stores/SettingsKeys.h"

#include <QFile>

namespace zv {

DictationTones::DictationTones(UserDefaults& defaults, std::shared_ptr<TonePlayback> playback,
                               QString resourceFolder)
    : defaults_(defaults), playback_(std::move(playback)), folder_(std::move(resourceFolder)) {}

DictationTones::~DictationTones() {
    if (previewEnd_)
        previewEnd_->cancel();
}

QString DictationTones::resourceName(DiktatKlang sound, bool start) {
    return QStringLiteral("ton-") + toRaw(sound) +
           (start ? QStringLiteral("-start") : QStringLiteral("-end"));
}

DiktatKlang DictationTones::chosenSound() const {
    const auto raw = defaults_.stringValue(SettingsKey::diktatKlang);
    if (!raw)
        return DiktatKlang::sanft;
    return fromRaw<DiktatKlang>(*raw).value_or(DiktatKlang::sanft);
}

void DictationTones::loadChosenSound() {
    const DiktatKlang sound = chosenSound();
    if (loaded_ == sound)
        return;
    loaded_ = sound;
    // Both fields are replaced, even by nothing: the old set must not sound for the new choice.
    start_ = loadPlayer(resourceName(sound, true), 1.0f);
    end_ = loadPlayer(resourceName(sound, false), 1.0f);
}

std::unique_ptr<TonePlayer> DictationTones::loadPlayer(const QString& name, float volume) const {
    const QString path = folder_ + QLatin1Char('/') + name + QStringLiteral(".wav");
    if (!QFile::exists(path))
        return nullptr;
    return playback_->load(path, volume);
}

void DictationTones::preview() {
    if (previewEnd_) {
        previewEnd_->cancel();
        previewEnd_.reset();
    }
    loadChosenSound();
    if (!start_ || !end_)
        return;
    end_->stop();
    start_->rewind();
    start_->play();
    previewEnd_ = Scheduler::current().after(MainQueue::instance(), kPreviewGap, [self = QPointer(this)] {
        if (!self)
            return;
        self->previewEnd_.reset();
        self->loadChosenSound();
        if (self->end_) {
            self->end_->rewind();
            self->end_->play();
        }
    });
}

} // namespace zv
